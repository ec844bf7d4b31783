// Phases of the compiler that are not built yet. Each operation gives the
// result it has for a design in which nothing more is done: the modules and
// UDPs are parsed and filed in their dictionaries, but no top level is
// chosen, so a run ends at the choice of the top levels (abort 16, or 15
// after errors, or 11 with -top). Every phase's own module removes its
// operations from this file when it is built.
#include <cstdio>

#include "vlcc/vc_eval.h"
#include "vlcc/vc_hier.h"
#include "vlcc/vc_phases.h"
#include "vlcc/vc_tree.h"

namespace vc {


// Hierarchical references: every reference is taken as unresolved, which
// leaves its bits unconnected (null entries of the scalar connection list).
namespace {
void nulls(list_node* list, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) vc::list_append(nullptr, list);
}
}  // namespace
void hierid_terminal(vc_id*, vc_id*, list_node* list, const vc_expr*, std::int64_t width) {
  nulls(list, width);
}
void hirebitsel_terminal(vc_id*, vc_id*, list_node* list, const vc_expr*, std::int64_t width) {
  nulls(list, width);
}
void hirepartsel_terminal(vc_id*, vc_id*, list_node* list, const vc_expr*, std::int64_t width) {
  nulls(list, width);
}
void prim_hierid_terminal(vc_id*, list_node* list, const vc_expr*) { nulls(list, 1); }
void prim_hirebitsel_terminal(vc_id*, list_node* list, const vc_expr*) { nulls(list, 1); }
void prim_hirepartsel_terminal(vc_id*, list_node* list, const vc_expr* e) {
  const auto* ps = static_cast<const vc_portpartselect*>(e->a.p);
  const std::int64_t d = static_cast<std::int64_t>(vc_eval_expr(ps->left)) - vc_eval_expr(ps->right);
  nulls(list, (d < 0 ? -d : d) + 1);
}

void capture_defparams(vc_toplevel*) {}

std::int32_t iTranifToGate(vc_id*, std::int32_t, std::int32_t) { return 0; }
void put_sdf(vc_id*, const char*) {}

}  // namespace vc
