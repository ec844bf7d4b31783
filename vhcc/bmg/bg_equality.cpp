// Expression equality (structural, ordered, through parentheses) and the
// three constant tests of the generator.
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Compares two expressions by shape and answers whether one can be used as a constant, with its
// integer value. check_equality strips parentheses at each step and compares identifiers by name,
// so two different records with one name are equal. Operand order counts: a + b does not equal b +
// a. Two null expressions are equal, while null and anything else are not. The constant tests
// accept different sets: checkConst follows declared constants to their values, whereas
// check_constant also takes boolean constants, true, false and loop control variables.
int check_equality(slisp_object* a, slisp_object* b) {
  // Lists are compared element by element along the cdr chain; only the
  // elements recurse, so long lists take no machine stack.
  for (;;) {
    a = remove_paren(a);
    b = remove_paren(b);
    if (!a) return b ? 0 : 1;
    if (!b) return 0;
    if (a->kind != b->kind) return 0;
    switch (a->kind) {
      case KIND_CONST:
        return equal_constants(static_cast<const_record*>(a), static_cast<const_record*>(b));
      case KIND_ID: {
        const char* x = static_cast<id_record*>(a)->name;
        const char* y = static_cast<id_record*>(b)->name;
        if (!x || !y) return x == y ? 1 : 0;
        return std::strcmp(x, y) == 0 ? 1 : 0;
      }
      case KIND_TYPE:
      case KIND_TOKEN:
      case 5:
        return a == b ? 1 : 0;
      case KIND_CONS: {
        auto* ca = static_cast<cons_cell*>(a);
        auto* cb = static_cast<cons_cell*>(b);
        if (!check_equality(ca->car, cb->car)) return 0;
        a = ca->cdr;
        b = cb->cdr;
        continue;
      }
      default:
        return 0;
    }
  }
}

namespace {

bool signed_head(slisp_object* e) {
  const std::int32_t code = op(e);
  return code == XMINUS || code == XPLUS;
}

}  // namespace

int checkConst(slisp_object* e) {
  // The value of a constant may name another constant, so the chain is followed in a loop; the
  // step limit ends it with 0 should the chain run in a circle.
  for (int guard = 0; e && guard < 100000; ++guard) {
    if (const_record* c = as_const(e)) {
      if (c->wide) return 1;
      return c->const_kind == CK_INTEGER || c->const_kind == CK_ENUMLIT || c->const_kind == CK_ENUMLIT2 ? 1 : 0;
    }
    if (signed_head(e)) {
      e = nth(1, e);
      continue;
    }
    if (id_record* id = as_id(e)) {
      // A variable counts as constant only while binding_stack holds a value for it.
      if (id->id_class == IC_VARIABLE) return get_value(id) ? 1 : 0;
      if (id->id_class == IC_CONSTANT) {
        e = id->value;
        continue;
      }
    }
    return 0;
  }
  return 0;
}

int check_constant(slisp_object* e) {
  while (signed_head(e)) e = nth(1, e);
  if (const_record* c = as_const(e)) {
    if (c->wide) return 1;
    return c->const_kind == CK_BOOLEAN || c->const_kind == CK_INTEGER || c->const_kind == CK_ENUMLIT ||
                   c->const_kind == CK_ENUMLIT2
               ? 1
               : 0;
  }
  if (!e) return 0;
  if ((stdpas_true_id && e == stdpas_true_id) || (stdpas_false_id && e == stdpas_false_id)) return 1;
  std::int32_t value = 0;
  return check_loop_control_var(e, &value);
}

std::int32_t get_constant(slisp_object* e) {
  if (const_record* c = as_const(e)) {
    // Enumeration literals give their position, not the value field.
    if (c->const_kind == CK_ENUMLIT || c->const_kind == CK_ENUMLIT2) return c->position;
    return c->value.i;
  }
  if (stdpas_true_id && e == stdpas_true_id) return 1;
  if (stdpas_false_id && e == stdpas_false_id) return 0;
  std::int32_t value = 0;
  if (check_loop_control_var(e, &value)) return value;
  // Also a possible ordinary value, so the result alone does not show failure; test the expression
  // first.
  return -9999;
}

}  // namespace vh
