// Redundant product removal: a product of a sum that another product
// covers, a duplicate, or a pair of relational terms on one variable that
// merge into one term (or into true) leaves the sum before it is printed.
// Each term is compared with the terms after it only; the sum is changed in
// place.
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

// One comparison of a term with the rest of the sum: kept 0 when something
// was removed, and what takes the compared partner's place.
struct redundancy_result {
  std::int32_t kept = 1;
  slisp_object* replacement = nullptr;
};

slisp_object* operand(slisp_object* e, int n) { return remove_paren(nth(n, e)); }

int occurs_in_product(slisp_object* t, slisp_object* p) {
  if (!p) return 0;
  if (op(p) == XAND) return occurs_in_product(t, operand(p, 1)) || occurs_in_product(t, operand(p, 2));
  return check_equality(t, p);
}

int factors_contained_in_product(slisp_object* a, slisp_object* b) {
  if (!a) return 0;
  if (op(a) == XAND)
    return factors_contained_in_product(operand(a, 1), b) && factors_contained_in_product(operand(a, 2), b);
  if (!b) return 0;
  if (op(b) != XAND) return check_equality(a, b);
  return occurs_in_product(a, b);
}

std::int32_t compare_equality_with_term(slisp_object* x, slisp_object* y) {
  if (op(x) != XEQ || !check_constant(operand(x, 2))) return 1;
  value_1 = convert_right_operand_to_string(x);
  slisp_object* v = operand(x, 1);
  if (check_relational(y) && check_equality(operand(y, 1), v) && check_constant(operand(y, 2))) {
    value_2 = convert_right_operand_to_string(y);
    const bool equal_texts = stringComparison(value_1.c_str(), value_2.c_str(), XEQ) != 0;
    if (op(y) == XEQ) {
      if (equal_texts) return 0;
      return check_opposite_bit_variable_assignment(x, y) ? -1 : 1;
    }
    if (op(y) == XNE) return equal_texts ? -1 : 1;
    return 1;
  }
  if (op(y) == XNOT && check_equality(operand(y, 1), v)) {
    if (value_1 == "1") return check_bit_variable(v) ? -1 : 1;
    return value_1 == "0" ? 3 : 1;
  }
  if (check_equality(y, v)) return value_1 == "0" ? -1 : 3;
  return 1;
}

std::int32_t compare_inequality_with_term(slisp_object* x, slisp_object* y) {
  if (op(x) != XNE || !check_constant(operand(x, 2))) return 1;
  value_1 = convert_right_operand_to_string(x);
  slisp_object* v = operand(x, 1);
  if (check_relational(y) && check_equality(operand(y, 1), v) && check_constant(operand(y, 2))) return 1;
  if (op(y) == XNOT && check_equality(operand(y, 1), v)) return value_1 == "0" ? -1 : 2;
  if (check_equality(y, v)) return value_1 == "0" ? 2 : -1;
  return 1;
}

// 1 with the result filled in when the terms x and y merge.
int merge_relational_terms(redundancy_result& result, slisp_object* x, slisp_object* y) {
  slisp_object* xn = remove_paren(convert_operand_to_normal_form(x));
  slisp_object* yn = remove_paren(convert_operand_to_normal_form(y));
  if (check_equality(xn, yn)) {
    result = {0, y};
    return 1;
  }
  std::int32_t code = compare_equality_with_term(xn, yn);
  if (code == 1) code = compare_inequality_with_term(xn, yn);
  switch (code) {
    case 1:
      if (op(xn) == XNOT && check_equality(operand(xn, 1), yn)) {
        result = {0, stdpas_true_id};
        return 1;
      }
      return 0;
    case 0:
    case 3: result = {0, y}; return 1;
    case 2: result = {0, x}; return 1;
    default: result = {0, stdpas_true_id}; return 1;
  }
}

redundancy_result remove_redundant_term(slisp_object* l, slisp_object* r) {
  redundancy_result result;
  if (op(r) == XOR) {
    for (int slot = 1; slot <= 2; ++slot) {
      result = remove_redundant_term(l, operand(r, slot));
      if (!result.kept) {
        set_operand(r, slot, result.replacement);
        break;
      }
    }
    result.replacement = r;
    return result;
  }
  if (l) {
    bool covers = false;
    if (op(l) == XAND)
      covers = factors_contained_in_product(operand(l, 1), r) && factors_contained_in_product(operand(l, 2), r);
    else if (!r)
      covers = false;
    else if (op(r) == XAND)
      covers = occurs_in_product(l, r);
    else
      covers = check_equality(l, r);
    if (covers) return {0, l};
  }
  if (factors_contained_in_product(r, l)) return {0, r};
  if (merge_relational_terms(result, l, r) || merge_relational_terms(result, r, l)) return result;
  return {1, r};
}

}  // namespace

slisp_object* remove_redundant_product(slisp_object* cond) {
  // A condition that is no sum comes back as it was given.
  if (op(remove_paren(cond)) != XOR) return cond;
  cond = remove_paren(cond);
  slisp_object* prev = nullptr;
  slisp_object* cur = cond;
  while (op(cur) == XOR) {
    const redundancy_result r = remove_redundant_term(operand(cur, 1), operand(cur, 2));
    if (r.kept) {
      prev = cur;
      cur = operand(cur, 2);
      continue;
    }
    if (prev)
      set_operand(prev, 2, r.replacement);
    else
      cond = r.replacement;
    cur = r.replacement;
    if (cur == stdpas_true_id) return stdpas_true_id;
  }
  return cond;
}

}  // namespace vh
