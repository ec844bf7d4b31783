// Stand-ins for the predefined environment and type builders (see
// sema_standins.h).
#include "vhcc/sema_standins.h"

#include "vhcc/front_standins.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

type_record* ptr2bit = nullptr;

void environment_init() {
  if (ptr2int) return;
  Init_SLisp();
  init_tokens();
  ptr2int = new_type(TC_INTEGER);
  ptr2int->left = -2147483647 - 1;
  ptr2int->right = 2147483647;
  ptr2bool = new_type(TC_ENUMERATION);
  ptr2bit = new_type(TC_ENUMERATION);
  ptr2bit_vector = new_type(TC_ARRAY);
  ptr2unknown = new_type(TC_UNKNOWN);
  for (int i = 0; i <= 32; ++i) {
    const_record* c = new_const(CK_INTEGER);
    c->value.i = i;
    predefined_const[static_cast<std::size_t>(i)] = c;
  }
  currentscope = pofscope = casescope = nullptr;
  predefined_VHDL_scope = enter_new_scope();
  currentscope = pofscope = nullptr;
}

void program_init() {
  in_model = 0;
  total_program_error_count = {};
}

void program_terminate() {
  while (currentscope && currentscope->level >= 0) leave_old_scope();
}

type_record* build_vector_type(std::int32_t left, std::int32_t right, type_record* base) {
  type_record* t = new_type(TC_ARRAY);
  t->base = base;
  t->element_type = ptr2bit;
  t->elements = new_cons(ptr2bit, nullptr);
  type_record* range = new_type(TC_INTEGER);
  range->left = left;
  range->right = right;
  t->ranges = new_cons(range, nullptr);
  type_record* index = new_type(TC_INDEX);
  index->base = ptr2int;
  t->index_types = new_cons(index, nullptr);
  t->left_const = left == 2147483647 ? nullptr : make_integer(left);
  t->right_const = right == 2147483647 ? nullptr : make_integer(right);
  index->left_const = t->left_const;
  index->right_const = t->right_const;
  return t;
}

}  // namespace vh
