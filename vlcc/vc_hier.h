// Hierarchical names: instance paths (`u1.u2`, `top2.u1`, `mod.u3`) seen
// from a node of an instance tree, as defparams and hierarchical references
// use them; and references in terminal lists, where a connection names a net
// of another module instance by its dotted name (`top.u1.n`, `u2.bus[3]`,
// `u2.bus[7:4]`). Scalarising the instance connections calls the terminal
// operations for expression kinds 5 (name), 6 (bit select) and 7 (part
// select); they append the referenced snets to `list` and record which
// module instance each snet belongs to in `hierreftab`. A reference is
// resolved from the first instance node of the module that holds it. An
// unresolvable reference appends null entries (`width` of them for the
// module forms) and reports nothing.
#pragma once

#include <cstdint>

#include "lib/xpt/xlist.h"

namespace vc {

struct vc_id;
struct vc_expr;
struct snet;
struct xpModInst;
struct vc_toplevel;

// The node that the dotted instance path names, seen from node x: the first
// piece is a child of x, else the name of a top level (its root), else the
// module name of x or of its nearest ancestor with that module; every
// further piece names a child. Null when a piece cannot be resolved.
xpModInst* xpmodinst_by_name(xpModInst* x, const char* path);

// Records in hierreftab that, for references made from `context`, bit net
// `s` belongs to instance `target`; an entry already present for s keeps
// its first target.
void update_hierreftab(xpModInst* context, snet* s, xpModInst* target);

// Module forms, for a module instance's connection to a port `width` bits
// wide (width-adjusted with warnings 3 and 4).
void hierid_terminal(vc_id* module, vc_id* instance, xreflist* list, const vc_expr* e,
                     std::int64_t width);
void hirebitsel_terminal(vc_id* module, vc_id* instance, xreflist* list, const vc_expr* e,
                         std::int64_t width);
void hirepartsel_terminal(vc_id* module, vc_id* instance, xreflist* list, const vc_expr* e,
                          std::int64_t width);

// Primitive forms, for gate and UDP terminals (no width, no warnings).
void prim_hierid_terminal(vc_id* module, xreflist* list, const vc_expr* e);
void prim_hirebitsel_terminal(vc_id* module, xreflist* list, const vc_expr* e);
void prim_hirepartsel_terminal(vc_id* module, xreflist* list, const vc_expr* e);

// Applies the defparams of one top level (vc_defparam.cpp); ends the run
// with abort 15 when one cannot be resolved.
void capture_defparams(vc_toplevel* toplevel);

}  // namespace vc
