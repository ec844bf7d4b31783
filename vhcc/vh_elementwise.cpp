// Element-wise expressions and concatenation (see vh_elementwise.h).
#include "vhcc/vh_elementwise.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "vhcc/gv/gv_value.h"
#include "vhcc/vh_decl.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_elements.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {

namespace {

// Reports an internal inconsistency and returns, so the callers here still have to hand back a
// null result themselves.
void hazard(const char* what, const char* where) {
  xptMsgManager(package_name, module_name, SEV_HAZARD, 2, what, where);
}

// The bounds of a type's first index range; false when there is none. An
// index without bound constants is open (0 .. INT_MAX).
bool index_bounds(const type_record* type, std::int64_t* left, std::int64_t* right) {
  if (!type) return false;
  cons_cell* indexes = as_cons(type->index_types);
  type_record* index = indexes ? as_type(indexes->car) : nullptr;
  if (index && index->left_const && index->right_const) {
    *left = index->left_const->value.i;
    *right = index->right_const->value.i;
    return true;
  }
  if (index && index->type_class == TC_INTEGER) {
    *left = index->left;
    *right = index->right;
    return true;
  }
  // INT_MAX as the right bound is the mark of an open range; vector_width turns it into an unknown
  // width.
  if (index) {
    *left = 0;
    *right = INT_MAX;
    return true;
  }
  return false;
}

// Index of element i of left..right in written order.
std::int64_t index_of(std::int64_t left, std::int64_t right, int i) {
  // For 7 downto 0 element 3 is 7 - 2 = 5; for 0 to 7 it is 0 + 2 = 2. Equal bounds take the
  // descending branch, which gives the bound itself for i = 1.
  return left < right ? left + (i - 1) : left - (i - 1);
}

slisp_object* nth_element(slisp_object* list, int n) {
  cons_cell* c = as_cons(list);
  for (; c && n > 0; --n) c = as_cons(c->cdr);
  return c ? c->car : nullptr;
}

bool is_predefined_function(const id_record* id) {
  return id && id->id_class == IC_STANDARD_FUNCTION;
}

// One step of replace_expression: the result for `e`; operand cells whose
// element must still be formed in place are pushed on `pending`.
slisp_object* step(slisp_object* e, int i, std::vector<cons_cell*>* pending);

// Forms element i of a node headed by a token. Bitwise operators and single-element parentheses
// are kept and their operand cells queued, so that the caller's loop can overwrite each cell's car
// later; the other forms give their element directly.
slisp_object* simple_step(cons_cell* node, int i, std::vector<cons_cell*>* pending) {
  token_record* t = as_token(node->car);
  cons_cell* first = as_cons(node->cdr);
  switch (t->code) {
    case XC_or_BIF: {
      id_record* temporary = as_id(first ? first->car : nullptr);
      return temporary ? replace_variable(temporary, i) : nullptr;
    }
    case XAND: case XNAND: case XOR: case XNOR: case XXOR:
      for (cons_cell* c = first; c; c = as_cons(c->cdr)) pending->push_back(c);
      return node;
    case XNOT:
      if (first) pending->push_back(first);
      return node;
    case XLPAREN:
      // Parentheses around one expression are kept and the expression inside is reduced, while a
      // longer list already has one entry per element: (lparen a b c) with i = 2 gives b.
      if (first && !first->cdr) {
        pending->push_back(first);
        return node;
      }
      return nth_element(node->cdr, i - 1);
    case XRPAREN:
      return replace_aggregate(node->cdr, i);
    case XMOD: case XDIV: case XEQ: case XGE: case XGT: case XLE: case XLT: case XMINUS: case XNE:
    case XPLUS: case XSTAR:
      return nullptr;
    default:
      hazard("token type", "replace_simple_expression");
      return nullptr;
  }
}

slisp_object* step(slisp_object* e, int i, std::vector<cons_cell*>* pending) {
  if (!e || as_const(e)) return nullptr;
  if (id_record* id = as_id(e)) return replace_variable(id, i);
  cons_cell* node = as_cons(e);
  if (!node) {
    hazard("object", "replace_expression");
    return nullptr;
  }
  // (z_extract V 7 4) with i = 2 becomes (z_extract V 6 6). Both bounds get the same record,
  // because convert_to_sequence recognises a one-bit read by comparing the two pointers. The node
  // is overwritten: a second call with i = 2 would start from 6 and give 5, hence the copies in
  // elements_of.
  if (node->car == z_extract_id) {
    cons_cell* v = as_cons(node->cdr);
    cons_cell* l = v ? as_cons(v->cdr) : nullptr;
    cons_cell* r = l ? as_cons(l->cdr) : nullptr;
    const_record* lc = l ? as_const(l->car) : nullptr;
    const_record* rc = r ? as_const(r->car) : nullptr;
    if (!lc || !rc) return nullptr;
    const_record* k = make_integer(static_cast<std::int32_t>(index_of(lc->value.i, rc->value.i, i)));
    l->car = k;
    r->car = k;
    return node;
  }
  if (node->car == slisp_ArrayRef_id) return replace_signal_or_port(node, i);
  if (as_token(node->car)) return simple_step(node, i, pending);
  if (id_record* f = as_id(node->car)) {
    if (is_predefined_function(f)) return nullptr;
    // A user function call is kept whole for every i, its arguments untouched.
    if (f->id_class == IC_FUNCTION) return node;
    hazard("class", "replace_expression");
    return nullptr;
  }
  hazard("object for Car(cell_ptr)", "replace_expression");
  return nullptr;
}

// The explicit stack replaces recursion. The top node is settled by the first step and its
// operands are filled in afterwards, so an operand without a one-bit form leaves a null car inside
// a non-null result.
slisp_object* run(slisp_object* e, int i) {
  std::vector<cons_cell*> pending;
  slisp_object* result = step(e, i, &pending);
  while (!pending.empty()) {
    cons_cell* cell = pending.back();
    pending.pop_back();
    cell->car = step(cell->car, i, &pending);
  }
  return result;
}

void append(slisp_object** head, cons_cell** tail, slisp_object* object) {
  cons_cell* cell = new_cons(object, nullptr);
  if (*tail) (*tail)->cdr = cell; else *head = cell;
  *tail = cell;
}

void append_list(slisp_object** head, cons_cell** tail, slisp_object* list) {
  for (cons_cell* c = as_cons(list); c; c = as_cons(c->cdr)) append(head, tail, c->car);
}

// replace_expression of a copy of e for i = 1 .. n (nothing beyond the
// dialect's 8192 elements).
slisp_object* elements_of(slisp_object* e, std::int64_t n) {
  if (n <= 0 || n > MAX_VECTOR_ELEMENTS) return nullptr;
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
  // Each element starts from a fresh copy because run rewrites the nodes it is given.
  for (int i = 1; i <= n; ++i) append(&head, &tail, run(copy(e), i));
  return head;
}

}  // namespace

slisp_object* replace_expression(slisp_object* expression, int i) { return run(expression, i); }

// Differs from replace_expression in its first step, where an expression not headed by a token is
// refused; the operands below go through the general step.
slisp_object* replace_simple_expression(slisp_object* expression, int i) {
  cons_cell* node = as_cons(expression);
  if (!node || !as_token(node->car)) return nullptr;
  std::vector<cons_cell*> pending;
  slisp_object* result = simple_step(node, i, &pending);
  while (!pending.empty()) {
    cons_cell* cell = pending.back();
    pending.pop_back();
    cell->car = step(cell->car, i, &pending);
  }
  return result;
}

slisp_object* replace_variable(id_record* id, int i) {
  if (!id) return nullptr;
  if (id->id_class == IC_VARIABLE) {
    type_record* t = id->type;
    if (!t || !t->left_const || !t->right_const) return nullptr;
    const_record* k = make_integer(static_cast<std::int32_t>(index_of(t->left_const->value.i, t->right_const->value.i, i)));
    return new_cons(z_extract_id, new_cons(id, new_cons(k, new_cons(k, nullptr))));
  }
  if (id->id_class == IC_SIGNAL || id->id_class == IC_PORT) {
    if (!id->type) return nullptr;
    if (!is_general_vector_type(id->type)) {
      xptMsgManager(package_name, module_name, SEV_ERROR, 80);
      return nullptr;
    }
    std::int64_t left = 0, right = 0;
    if (!index_bounds(id->type, &left, &right)) {
      cons_cell* r = as_cons(id->type->ranges);
      type_record* range = r ? as_type(r->car) : nullptr;
      if (!range) return nullptr;
      left = range->left;
      right = range->right;
    }
    const std::int64_t k = index_of(left, right, i);
    // The copy is looked up for the element, not for the vector, so the read is recorded on the
    // single bit.
    return search_signal(expand_vector_element(id, static_cast<int>(k)), ACCESS_READ);
  }
  hazard("class", "replace_variable");
  return nullptr;
}

slisp_object* replace_signal_or_port(slisp_object* slice, int i) {
  cons_cell* node = as_cons(slice);
  cons_cell* s = node ? as_cons(node->cdr) : nullptr;
  cons_cell* r = s ? as_cons(s->cdr) : nullptr;
  id_record* signal = s ? as_id(s->car) : nullptr;
  cons_cell* range = r ? as_cons(r->car) : nullptr;
  cons_cell* lo = range ? as_cons(range->cdr) : nullptr;
  cons_cell* hi = lo ? as_cons(lo->cdr) : nullptr;
  const_record* low = lo ? as_const(lo->car) : nullptr;
  const_record* high = hi ? as_const(hi->car) : nullptr;
  if (!signal || !low || !high || (range->car != to_tok && range->car != downto_tok)) return nullptr;
  // The range node holds the lower bound first, so downto counts from the high end: bounds 4 and 7
  // give 4, 5, 6, 7 for to and 7, 6, 5, 4 for downto.
  const std::int64_t k = range->car == to_tok ? low->value.i + i - 1 : high->value.i - i + 1;
  return search_signal(expand_vector_element(signal, static_cast<int>(k)), ACCESS_READ);
}

slisp_object* replace_aggregate(slisp_object* associations, int i) {
  // b is an index of the assignment target, whose bounds are in current_left and current_right, so
  // those must still describe this target when the aggregate is expanded.
  const std::int64_t b = index_of(current_left, current_right, i);
  cons_cell* a = as_cons(associations);
  // A first association with a null car carries the positional elements. For ((null a b) ((others)
  // . c)) i = 1 and 2 give a and b, and i = 3 goes on to the named part.
  if (cons_cell* first = a ? as_cons(a->car) : nullptr; first && !first->car) {
    if (i >= 1 && i <= length(first->cdr)) return nth_element(first->cdr, i - 1);
    a = as_cons(a->cdr);
  }
  for (; a; a = as_cons(a->cdr)) {
    cons_cell* association = as_cons(a->car);
    if (!association) continue;
    // Associations are tried in order and the first match wins, so others placed before a fitting
    // index hides it.
    for (cons_cell* c = as_cons(association->car); c; c = as_cons(c->cdr)) {
      bool match = c->car == others_tok;
      if (const_record* k = as_const(c->car); k && k->const_kind == CK_INTEGER) match = k->value.i == b;
      if (cons_cell* r = as_cons(c->car); r && (r->car == to_tok || r->car == downto_tok)) {
        cons_cell* lo = as_cons(r->cdr);
        cons_cell* hi = lo ? as_cons(lo->cdr) : nullptr;
        const_record* l = lo ? as_const(lo->car) : nullptr;
        const_record* h = hi ? as_const(hi->car) : nullptr;
        // Both ends are included, and the test relies on the lower bound standing first for to and
        // downto alike.
        match = l && h && l->value.i <= b && b <= h->value.i;
      }
      // The association is a dotted pair, so its cdr is the expression itself and not a list
      // holding it.
      if (match) return association->cdr;
    }
  }
  return nullptr;
}

slisp_object* convert_to_sequence(slisp_object* operand) {
  if (const_record* c = as_const(operand)) {
    if (!c->wide) return new_cons(c, nullptr);
    const char* text = gvLength(c->wide) > 0 ? gvToString(2, c->wide) : nullptr;
    if (!text || !*text) return nullptr;
    slisp_object* head = nullptr;
    cons_cell* tail = nullptr;
    int bit = 0;  // a first character other than 0 or 1 counts as 0
    for (const char* p = text; *p; ++p) {
      // After the first character, one that is neither 0 nor 1 repeats the bit before it: 1x0
      // gives 1, 1, 0.
      if (*p == '0' || *p == '1') bit = *p - '0';
      const_record* b = new_const(CK_INTEGER);
      b->value.i = bit;
      b->type = ptr2bit;
      append(&head, &tail, b);
    }
    return head;
  }
  if (id_record* id = as_id(operand)) {
    if (check_logic_state_or_bit(id)) return new_cons(id, nullptr);
    if (check_vector_variable(id) || check_vector_signal(id)) {
      const std::int64_t width = vector_width(id->type);
      // An unknown width is INT_MAX and falls out here with the too wide ones.
      if (width <= 0 || width > MAX_VECTOR_ELEMENTS) return nullptr;
      slisp_object* head = nullptr;
      cons_cell* tail = nullptr;
      for (int i = 1; i <= width; ++i) append(&head, &tail, replace_variable(id, i));
      return head;
    }
    return nullptr;
  }
  cons_cell* node = as_cons(operand);
  if (!node) return nullptr;
  if (node->car == lparen_tok) {
    cons_cell* x = as_cons(node->cdr);
    if (x && !x->cdr && (as_const(x->car) || as_id(x->car))) return convert_to_sequence(x->car);
    return nullptr;
  }
  if (check_signal_slice(node)) {
    cons_cell* range = as_cons(nth_element(node, 2));
    const_record* lo = as_const(nth_element(range, 1));
    const_record* hi = as_const(nth_element(range, 2));
    if (!lo || !hi) return nullptr;
    return elements_of(node, std::llabs(static_cast<std::int64_t>(hi->value.i) - lo->value.i) + 1);
  }
  if (node->car == z_extract_id) {
    slisp_object* l = nth_element(node, 2);
    slisp_object* r = nth_element(node, 3);
    // Identical pointers mean a finished one-bit read, kept as it is. Equal values in two records
    // go on to elements_of, which yields one element as well.
    if (l == r) return new_cons(node, nullptr);
    const_record* lc = as_const(l);
    const_record* rc = as_const(r);
    if (!lc || !rc) return nullptr;
    return elements_of(node, std::llabs(static_cast<std::int64_t>(rc->value.i) - lc->value.i) + 1);
  }
  return nullptr;
}

slisp_object* concat(yystype_record* left, yystype_record* right) {
  slisp_object* l = expression_object(left);
  slisp_object* r = expression_object(right);
  // The right operand's cells are copied by append_list below, so the result does not share its
  // list.
  slisp_object* right_elements = is_aggregate(r) ? as_cons(r)->cdr : convert_to_sequence(r);
  if (is_aggregate(l)) {
    // Extending in place keeps a chain a & b & c one flat list. The walk starts at the lparen_tok
    // cell, so an empty list works too. (lparen 1 0) joined with a vector a of 1 downto 0 gives
    // (lparen 1 0 a(1) a(0)).
    cons_cell* last = as_cons(l);
    while (as_cons(last->cdr)) last = as_cons(last->cdr);
    slisp_object* head = nullptr;
    cons_cell* tail = nullptr;
    append_list(&head, &tail, right_elements);
    last->cdr = head;
    return l;
  }
  slisp_object* head = nullptr;
  cons_cell* tail = nullptr;
  append_list(&head, &tail, convert_to_sequence(l));
  append_list(&head, &tail, right_elements);
  // An operand with no sequence adds nothing, and the node exists even when the list is empty, so
  // callers can read its cdr.
  return new_cons(lparen_tok, head);
}

// INT_MAX means unknown or open, so callers have to test for it before comparing widths.
int vector_width(type_record* type) {
  if (!type) return INT_MAX;
  if (is_memory_type(type)) {
    cons_cell* elements = as_cons(type->elements);
    type_record* word = elements ? as_type(elements->car) : type->element_type;
    return word ? vector_width(word) : INT_MAX;
  }
  std::int64_t left = 0, right = 0;
  if (!index_bounds(type, &left, &right) || left == INT_MAX || right == INT_MAX) return INT_MAX;
  // Counted in 64 bits: 7 downto 0 gives 8, and a range over all int values gives 4294967296,
  // which is cut to INT_MAX instead of wrapping.
  const std::int64_t n = std::llabs(left - right) + 1;
  return n >= INT_MAX ? INT_MAX : static_cast<int>(n);
}

}  // namespace vh
