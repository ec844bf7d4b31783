// Assignment records (see vc_assign.h).
#include "vlcc/vc_assign.h"

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"

namespace vc {

vc_lval* make_lval(std::int32_t kind, void* value) {
  auto* l = vcnew<vc_lval>();
  l->kind = kind;
  if (kind >= LV_IDENT && kind <= LV_CONCAT) {
    l->value = value;
  } else {
    vcmsg(SEV_SOURCE_ERROR, 14, "invalid lvalue type in male_lval()");
  }
  return l;
}

vc_assign* make_assignment(vc_lval* lhs, void* control, vc_expr* rhs) {
  auto* a = vcnew<vc_assign>();
  a->lhs = lhs;
  a->control = control;
  a->rhs = rhs;
  return a;
}

vc_stmt* make_stmt(std::int32_t kind, void* value) {
  auto* s = vcnew<vc_stmt>();
  s->kind = kind;
  s->value = value;
  return s;
}

vc_block* make_seq_block(list_node* statements) {
  auto* b = vcnew<vc_block>();
  b->statements = statements;
  return b;
}

}  // namespace vc
