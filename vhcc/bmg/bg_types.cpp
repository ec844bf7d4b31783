// Type tests, range readers and vector sizes (width minus one, -1 for a
// scalar) of identifiers and expressions.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

namespace {

// Only the first range is read; a null type, an empty list or an element that is no type yields
// null.
type_record* first_range_of(const type_record* t) {
  cons_cell* r = t ? as_cons(t->ranges) : nullptr;
  return r ? as_type(r->car) : nullptr;
}

bool named_bit_or_boolean(const type_record* t) {
  if (!t || !t->name_id || !t->name_id->name) return false;
  return std::strcmp(t->name_id->name, "bit") == 0 || std::strcmp(t->name_id->name, "boolean") == 0;
}

type_record* element_type_of(const type_record* t) {
  cons_cell* e = t ? as_cons(t->elements) : nullptr;
  return e ? as_type(e->car) : nullptr;
}

// The direction does not matter: 7 and 0 give 7 either way, the size of an eight-bit vector.
// Subtracting in 64 bits keeps bounds of opposite sign from overflowing.
std::int32_t span(std::int32_t a, std::int32_t b) {
  const std::int64_t d = static_cast<std::int64_t>(a) - b;
  return static_cast<std::int32_t>(d < 0 ? -d : d);
}

}  // namespace

int check_bit_or_boolean_type(id_record* id) {
  type_record* t = id ? id->type : nullptr;
  return t && t->type_class == TC_ENUMERATION && named_bit_or_boolean(t) ? 1 : 0;
}

// Wider than check_bit_or_boolean_type, which goes by the type's name: here an enumeration of any
// name passes as long as it has no range.
int check_logic_type(id_record* id) {
  type_record* t = id ? id->type : nullptr;
  return t && t->type_class == TC_ENUMERATION && !t->ranges ? 1 : 0;
}

int check_vector_type(slisp_object* x) {
  id_record* id = as_id(x);
  type_record* t = id ? id->type : nullptr;
  if (!t) return 0;
  // Integers count as vectors here, since their range supplies a size just as an array's does.
  if (t->type_class == TC_INTEGER || t->type_class == TC_ARRAY) return 1;
  if (t->type_class == TC_ENUMERATION) {
    // An enumeration is a vector only when it carries a range, is not named bit or boolean, and
    // check_logic_state_or_bit turns it down.
    if (named_bit_or_boolean(t) || !t->ranges) return 0;
    return check_logic_state_or_bit(id) ? 0 : 1;
  }
  return 0;
}

// A memory is an array whose first element type is itself an array.
int check_memory_type(id_record* id) {
  type_record* t = id ? id->type : nullptr;
  if (!t || t->type_class != TC_ARRAY) return 0;
  type_record* e = element_type_of(t);
  return e && e->type_class == TC_ARRAY ? 1 : 0;
}

void get_vector_range(id_record* id, std::int32_t* left, std::int32_t* right) {
  type_record* r = first_range_of(id ? id->type : nullptr);
  *left = r ? r->left : -1;
  *right = r ? r->right : -1;
}

// Reads the range of one word from the element type, not the range of word addresses, which
// get_vector_range returns for the same identifier.
void get_memory_word_range(id_record* id, std::int32_t* left, std::int32_t* right) {
  type_record* r = first_range_of(element_type_of(id ? id->type : nullptr));
  *left = r ? r->left : -1;
  *right = r ? r->right : -1;
}

int memory_vector_size(slisp_object* x, std::int32_t* left, std::int32_t* right) {
  id_record* id = as_id(x);
  // This exit leaves both outputs untouched, while the later failures leave them at -1. Callers
  // should read them only after a result of 1.
  if (!id || !id->type) return 0;
  *left = *right = -1;
  if (!check_memory_type(id)) return 0;
  type_record* r = first_range_of(element_type_of(id->type));
  if (!r) return 0;
  *left = r->left;
  *right = r->right;
  return 1;
}

std::int32_t extract_vector_size_from_variable(slisp_object* x) {
  if (!check_vector_type(x)) return -1;
  std::int32_t l = 0, r = 0;
  get_vector_range(as_id(x), &l, &r);
  return span(l, r);
}

namespace {

std::int32_t static_span(slisp_object* left, slisp_object* right) {
  // Comes before evaluation so that equal bounds count as a single bit even when they are not
  // static, as with i and i.
  if (check_equality(left, right)) return -1;
  static_value* a = evaluate(left);
  static_value* b = evaluate(right);
  if (a && b && a->tag != SV_WIDE && b->tag != SV_WIDE) return span(a->i, b->i);
  return 30;  // a part whose bounds are not static is taken as 31 bits wide
}

std::int32_t extract_node_vector_size(slisp_object* node) {
  std::int32_t wl = 0, wr = 0;
  // For a memory the size is that of its word, and the bounds at positions 2 and 3 are not looked
  // at.
  if (memory_vector_size(nth(1, node), &wl, &wr)) return span(wl, wr);
  slisp_object* left = nth(2, node);
  slisp_object* right = nth(3, node);
  const_record* lc = as_const(left);
  const_record* rc = as_const(right);
  if (lc && rc) return lc->value.i == rc->value.i ? -1 : span(lc->value.i, rc->value.i);
  return static_span(left, right);
}

std::int32_t array_reference_vector_size(slisp_object* node) {
  std::int32_t wl = 0, wr = 0;
  // Tested before the slice check, because a plain index into a memory selects a whole word,
  // whereas a plain index into a vector selects one bit and gives -1 below.
  if (memory_vector_size(nth(1, node), &wl, &wr)) return span(wl, wr);
  if (!check_vector_slice(node)) return -1;
  slisp_object* range = nth(2, node);
  slisp_object* left = nth(1, range);
  slisp_object* right = nth(2, range);
  const_record* lc = as_const(left);
  const_record* rc = as_const(right);
  if (lc && rc) {
    const std::int32_t code = op(range);
    // Constant bounds count only under to or downto: 7 downto 4 gives 3, which stands for four
    // bits.
    return code == XTO || code == XDOWNTO ? span(lc->value.i, rc->value.i) : -1;
  }
  return static_span(left, right);
}

std::int32_t size_of(slisp_object* e, int depth);

std::int32_t operator_size(slisp_object* e, std::int32_t code, int depth) {
  switch (code) {
    case XAND: case XOR: case XNAND: case XNOR: case XXOR: case XMOD: case XDIV: case XPLUS: case XSTAR:
      // The wider operand decides, and a scalar's -1 loses to any vector: sizes 7 and -1 give 7.
      // No operator adds width, so a product is as wide as its wider factor.
      return std::max(size_of(nth(1, e), depth + 1), size_of(nth(2, e), depth + 1));
    case XMINUS:
      // Two elements, the token and one operand, mean a unary minus; there is no second operand to
      // measure.
      if (length(e) == 2) return size_of(nth(1, e), depth + 1);
      return std::max(size_of(nth(1, e), depth + 1), size_of(nth(2, e), depth + 1));
    case XNOT:
    case XLPAREN:
      return size_of(nth(1, e), depth + 1);
    case XEQ: case XNE: case XLT: case XLE: case XGT: case XGE:
      // A comparison is a scalar however wide its operands are, so they are not visited.
      return -1;
    case XC_or_BIF:
      return use_bif() ? size_of(nth(2, e), depth + 1) : -1;
    case XLBRACKET:
      // Only the message depends on display_error_message; the size is -1 in either case.
      if (display_error_message(9)) xpt_error(kyp_name, software_name, BIF_ERROR, 0, current_line_number);
      return -1;
    default:
      xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "extract_vector_size_from_exp", current_line_number);
      return -1;
  }
}

std::int32_t size_of(slisp_object* e, int depth) {
  // Past the depth limit an operand counts as a scalar, so it cannot widen the expression around
  // it.
  if (!e || depth > 4000) return -1;
  if (const_record* c = as_const(e)) {
    // A constant without a wide value adds no width, so in v + 1 the size comes from v alone. A
    // wide one of length 8 gives 7, and length 1 is a scalar.
    if (!c->wide) return -1;
    const int n = gvLength(c->wide);
    return n == 1 ? -1 : n - 1;
  }
  if (as_id(e)) return extract_vector_size_from_variable(e);
  // The call, extract and array tests must stay ahead of the test for an identifier head further
  // down, which takes the size of the first argument. A call is sized by the type of the
  // function's identifier, not by its arguments.
  if (check_function_call(e)) {
    slisp_object* f = as_cons(e)->car;
    if (!check_vector_type(f)) return -1;
    return extract_vector_size_from_variable(f);
  }
  if (check_extract(e)) return extract_node_vector_size(e);
  if (check_array(e)) return array_reference_vector_size(e);
  cons_cell* c = as_cons(e);
  if (!c) return -1;
  if (as_id(c->car)) {
    slisp_object* first = nth(1, e);
    return first ? size_of(first, depth + 1) : -1;
  }
  if (token_record* t = as_token(c->car)) return operator_size(e, t->code, depth);
  xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "extract_vector_size_from_exp", current_line_number);
  return -1;
}

}  // namespace

// Callers take 0 or more as a vector and -1 as a scalar; create_new_bif_temp_id picks the type of
// a temporary by that sign.
std::int32_t extract_vector_size_from_exp(slisp_object* e) { return size_of(e, 0); }

}  // namespace vh
