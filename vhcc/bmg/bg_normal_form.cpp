// The sum-of-products form of a logical condition: negations are pushed
// down to the atoms, nand, nor and xor are expanded, and and is distributed
// over or (left operand first). The reordering passes then turn the trees
// into right-nested chains, so that a sum reads as a list of products and a
// product as a list of literals. Atoms are shared with the input tree.
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

slisp_object* operand(slisp_object* e, int n) { return remove_paren(nth(n, e)); }

slisp_object* normalize_not(slisp_object* n);

// The normal form of (and a b): the operands' sums multiplied out, the
// left one distributed first.
slisp_object* normalize_and(slisp_object* a, slisp_object* b) {
  slisp_object* l = normalize(a);
  slisp_object* r = normalize(b);
  if (op(l) == XOR)
    return new_op(XOR, normalize_and(operand(l, 1), r), normalize_and(operand(l, 2), r));
  if (op(r) == XOR)
    return new_op(XOR, normalize_and(l, operand(r, 1)), normalize_and(l, operand(r, 2)));
  return new_op(XAND, l, r);
}

// The normal form of n = (not x).
slisp_object* normalize_not(slisp_object* n) {
  slisp_object* x = operand(n, 1);
  slisp_object* a = operand(x, 1);
  slisp_object* b = operand(x, 2);
  switch (op(x)) {
    case XAND: return new_op(XOR, normalize_not(new_not(a)), normalize_not(new_not(b)));
    case XNAND: return normalize_and(a, b);
    case XNOT: return normalize(a);
    case XOR: return normalize_and(normalize_not(new_not(a)), normalize_not(new_not(b)));
    case XNOR: return new_op(XOR, normalize(a), normalize(b));
    case XXOR: return new_op(XOR, normalize_and(a, b), normalize_and(new_not(a), new_not(b)));
    default: return n;
  }
}

}  // namespace

void set_operand(slisp_object* e, int n, slisp_object* value) {
  cons_cell* c = as_cons(e);
  for (int i = 0; c && i < n; ++i) c = as_cons(c->cdr);
  if (c) c->car = value;
}

slisp_object* normalize(slisp_object* expr) {
  slisp_object* e = remove_paren(expr);
  slisp_object* a = operand(e, 1);
  slisp_object* b = operand(e, 2);
  switch (op(e)) {
    case XAND: return normalize_and(a, b);
    case XNAND: return new_op(XOR, normalize_not(new_not(a)), normalize_not(new_not(b)));
    case XNOT: return normalize_not(e);
    case XOR: return new_op(XOR, normalize(a), normalize(b));
    case XNOR: return normalize_and(new_not(a), new_not(b));
    case XXOR: return new_op(XOR, normalize_and(a, new_not(b)), normalize_and(new_not(a), b));
    default: return e;
  }
}

slisp_object* last_chain_node(slisp_object* e, std::int32_t code) {
  if (op(e) != code) return nullptr;
  for (slisp_object* next = operand(e, 2); op(next) == code; next = operand(e, 2)) e = next;
  return e;
}

slisp_object* reorder(std::int32_t code, slisp_object* e) {
  if (op(e) != code) return e;
  slisp_object* l = operand(e, 1);
  if (op(l) == code) l = reorder(code, l);
  slisp_object* r = operand(e, 2);
  if (op(r) == code) r = reorder(code, r);
  if (op(l) != code) return new_op(code, l, r);
  slisp_object* t = last_chain_node(l, code);
  set_operand(t, 2, new_op(code, operand(t, 2), r));
  return l;
}

slisp_object* second_level_reorder(slisp_object* e) {
  if (op(e) == XOR) return new_op(XOR, second_level_reorder(operand(e, 1)), second_level_reorder(operand(e, 2)));
  return reorder(XAND, e);
}

}  // namespace vh
