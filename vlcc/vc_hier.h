// Hierarchical references in terminal lists: a connection that names a net
// of another module instance by its dotted name (`top.u1.n`, `u2.bus[3]`,
// `u2.bus[7:4]`). Scalarising the instance connections calls these for
// expression kinds 5 (name), 6 (bit select) and 7 (part select); they append
// the referenced snets to `list` and record which module instance each snet
// belongs to in `hierreftab`. An unresolvable reference appends null
// entries: `width` of them for the module forms.
#pragma once

#include <cstdint>

#include "lib/vcmsg/vclist.h"

namespace vc {

struct vc_id;
struct vc_expr;

// Module forms, for a module instance's connection to a port `width` bits
// wide (width-adjusted with warnings 3 and 4).
void hierid_terminal(vc_id* module, vc_id* instance, list_node* list, const vc_expr* e,
                     std::int64_t width);
void hirebitsel_terminal(vc_id* module, vc_id* instance, list_node* list, const vc_expr* e,
                         std::int64_t width);
void hirepartsel_terminal(vc_id* module, vc_id* instance, list_node* list, const vc_expr* e,
                          std::int64_t width);

// Primitive forms, for gate and UDP terminals (no width, no warnings).
void prim_hierid_terminal(vc_id* module, list_node* list, const vc_expr* e);
void prim_hirebitsel_terminal(vc_id* module, list_node* list, const vc_expr* e);
void prim_hirepartsel_terminal(vc_id* module, list_node* list, const vc_expr* e);

}  // namespace vc
