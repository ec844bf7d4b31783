// The relation between two literals of a product (same, contradictory,
// unrelated, one implying the other), from comparisons with constants and
// the edge-condition table, and the clean-up of a product with it: repeated
// and implied literals leave the product, and a contradiction makes it
// impossible.
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

std::string value_1;
std::string value_2;

// Rows: edge kind of the first literal; columns: edge_column of the second.
const std::int16_t edge_check_table[49] = {
    1, 1,  1,  1,  1,  1,  1,   // not an edge literal
    1, 0,  -1, -1, 2,  2,  -1,  // up_edge(s)
    1, -1, 0,  2,  -1, -1, 2,   // down_edge(s)
    1, -1, 2,  0,  1,  3,  3,   // not up_edge(s)
    1, 2,  -1, 1,  0,  3,  3,   // not down_edge(s)
    0, 0,  0,  0,  0,  0,  0,   //
    0, 0,  0,  0,  0,  0,  0,   //
};

namespace {

slisp_object* operand(slisp_object* e, int n) { return remove_paren(nth(n, e)); }

bool same(slisp_object* a, slisp_object* b) { return check_equality(a, b) != 0; }

// 1 up_edge call, 2 down_edge call, 0 anything else.
int edge_call(slisp_object* x) {
  x = remove_paren(x);
  if (!as_cons(x)) return 0;
  id_record* f = as_id(nth(0, x));
  if (!f || !f->name) return 0;
  if (std::strcmp(f->name, "up_edge") == 0) return 1;
  if (std::strcmp(f->name, "down_edge") == 0) return 2;
  return 0;
}

// The value of a constant operand (true 1, false 0, a bound loop variable,
// an enumeration literal's position, a constant's integer value).
std::int32_t constant_value(slisp_object* c) { return get_constant(remove_paren(c)); }

// Relation of two number texts held in value_1 (c1) and value_2 (c2).
bool c1_eq_c2() { return stringComparison(value_1.c_str(), value_2.c_str(), XEQ) != 0; }
bool lt(const std::string& a, const std::string& b) { return stringComparison(a.c_str(), b.c_str(), XLT) != 0; }
bool le(const std::string& a, const std::string& b) { return stringComparison(a.c_str(), b.c_str(), XLE) != 0; }

// y is a comparison of v with a constant right operand; its text goes to
// value_2.
bool comparison_on(slisp_object* y, slisp_object* v) {
  if (!check_relational(y) || !same(operand(y, 1), v) || !check_constant(operand(y, 2))) return false;
  value_2 = convert_right_operand_to_string(y);
  return true;
}

bool negation_of(slisp_object* y, slisp_object* v) { return op(y) == XNOT && same(operand(y, 1), v); }

std::int32_t one_way(slisp_object* x, slisp_object* y) {
  std::int32_t r = relate_equality_literal(x, y);
  if (r != 1) return r;
  r = relate_inequality_literal(x, y);
  if (r != 1) return r;
  if (x && negation_of(y, x)) return -1;
  const std::int32_t k = edge_kind(x);
  if (k == 0) return 1;
  slisp_object* call = op(x) == XEQ || op(x) == XNOT ? operand(x, 1) : remove_paren(x);
  return edge_check_table[k * 7 + edge_column(y, call)];
}

}  // namespace

std::int32_t relate_equality_literal(slisp_object* x, slisp_object* y) {
  if (op(x) != XEQ || !check_constant(operand(x, 2))) return 1;
  slisp_object* v = operand(x, 1);
  y = remove_paren(y);
  value_1 = convert_right_operand_to_string(x);
  if (comparison_on(y, v)) {
    bool holds = false;
    switch (op(y)) {
      case XEQ: return c1_eq_c2() ? 0 : -1;
      case XGE: holds = le(value_2, value_1); break;
      case XGT: holds = lt(value_2, value_1); break;
      case XLE: holds = le(value_1, value_2); break;
      case XLT: holds = lt(value_1, value_2); break;
      case XNE: holds = !c1_eq_c2(); break;
      default: return 1;
    }
    return holds ? 2 : -1;
  }
  if (negation_of(y, v)) return value_1 == "0" ? 2 : -1;
  if (same(y, v)) return value_1 == "0" ? -1 : 2;
  return 1;
}

std::int32_t relate_inequality_literal(slisp_object* x, slisp_object* y) {
  if (op(x) != XNE || !check_constant(operand(x, 2))) return 1;
  slisp_object* v = operand(x, 1);
  y = remove_paren(y);
  value_1 = convert_right_operand_to_string(x);
  if (comparison_on(y, v)) {
    switch (op(y)) {
      case XEQ: return c1_eq_c2() ? -1 : 3;
      case XGE: return lt(value_1, value_2) ? 3 : 1;
      case XGT: return le(value_1, value_2) ? 3 : 1;
      case XLE: return lt(value_2, value_1) ? 3 : 1;
      case XLT: return le(value_2, value_1) ? 3 : 1;
      case XNE: return c1_eq_c2() ? 0 : 1;
      default: return 1;
    }
  }
  if (negation_of(y, v)) return value_1 == "0" ? -1 : 3;
  if (same(y, v)) return value_1 == "0" ? 2 : 1;
  return 1;
}

std::int32_t edge_kind(slisp_object* l) {
  l = remove_paren(l);
  if (!check_edge(l)) return 0;
  if (const int k = edge_call(l)) return k;
  if (op(l) == XNOT) {
    const int k = edge_call(operand(l, 1));
    return k ? k + 2 : 0;
  }
  if (op(l) == XEQ && check_constant(operand(l, 2))) {
    const int k = edge_call(operand(l, 1));
    if (!k) return 0;
    return constant_value(operand(l, 2)) != 0 ? k : k + 2;
  }
  return 0;
}

std::int32_t edge_column(slisp_object* b, slisp_object* call) {
  b = remove_paren(b);
  slisp_object* s = operand(call, 1);
  slisp_object* own = op(b) == XNOT || op(b) == XEQ ? operand(b, 1) : b;
  if (edge_call(own) && same(operand(own, 1), s)) return edge_kind(b);
  if (same(b, s)) return 5;
  if (negation_of(b, s)) return 6;
  if (op(b) == XEQ && same(operand(b, 1), s)) {
    slisp_object* c = operand(b, 2);
    if (c == stdpas_true_id) return 5;
    if (c == stdpas_false_id) return 6;
    if (check_constant(c)) return constant_value(c) != 0 ? 5 : 6;
    return 5;
  }
  return 0;
}

std::int32_t check(slisp_object* a, slisp_object* b) {
  slisp_object* x = convert_operand_to_normal_form(a);
  slisp_object* y = convert_operand_to_normal_form(b);
  if (same(x, y)) return 0;
  const std::int32_t r = one_way(x, y);
  if (r != 1) return r;
  switch (const std::int32_t back = one_way(y, x)) {
    case 2: return 3;
    case 3: return 2;
    default: return back;
  }
}

slisp_object* clean_up_condition(slisp_object* p) {
  p = remove_paren(p);
  if (op(p) != XAND) return p;
  slisp_object* rest = clean_up_condition(operand(p, 2));
  if (!rest) return nullptr;
  slisp_object* first = operand(p, 1);
  slisp_object* e = rest;
  while (op(e) == XAND) {
    switch (check(first, operand(e, 1))) {
      case 1: e = operand(e, 2); continue;
      case 2: set_operand(e, 1, first); return rest;
      case -1: return nullptr;
      default: return rest;  // 0, 3: first adds nothing
    }
  }
  switch (check(first, e)) {
    case 1: return new_op(XAND, first, rest);
    case 2:
      if (rest == e) return first;
      set_operand(last_chain_node(rest, XAND), 2, first);
      return rest;
    case -1: return nullptr;
    default: return rest;
  }
}

}  // namespace vh
