// Operand text forms: constants as digit texts, the comparison of digit
// texts, the all-ones and zero constants of an operand's width and the
// writer of that value.
#include <cmath>
#include <cstring>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_opcheck.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {


namespace {

// Passes a name and then a line, which fits hazard rows 0 to 4 only.
void hazard(int code, const char* where) {
  xpt_error(kyp_name, software_name, BIF_HAZARD, code, where, current_line_number);
}

// The size helper yields the highest bit offset, so 7 means 8 bits; a negative result is treated
// as a single bit.
std::int32_t width_of(slisp_object* x) {
  const std::int32_t s = extract_vector_size_from_exp(x);
  return s >= 0 ? s + 1 : 1;
}

// 1 when a <= b (or a < b when strict) for two non-negative digit texts.
int digits_less(const std::string& a, const std::string& b, bool strict) {
  // Without leading zeros a longer text is the larger number: "9" is below "10" although it sorts
  // after it as text. At equal length the character order is the numeric order.
  if (a.size() != b.size()) return a.size() < b.size() ? 1 : 0;
  const int c = a.compare(b);
  if (c != 0) return c < 0 ? 1 : 0;
  return strict ? 0 : 1;
}

}  // namespace

// Gives the text of a constant, or an empty string when there is none, which callers must allow
// for. The radix is a code of the gv functions and not a base: decimal text is passed with code 2.
std::string constString(slisp_object* x, std::int32_t radix) {
  if (!x) {
    hazard(0, "constString");
    return {};
  }
  if (as_cons(x)) {
    std::string inner = constString(nth(1, x), radix);
    // An empty inner text stays empty, so a lone "-" is never returned.
    return op(x) == XMINUS && !inner.empty() ? "-" + inner : inner;
  }
  if (id_record* id = as_id(x)) {
    std::int32_t value = 0;
    // An identifier has a text only while it is the control variable of a loop being unrolled.
    if (check_loop_control_var(id, &value)) return std::to_string(value);
    return {};
  }
  if (const_record* c = as_const(x)) {
    if (c->wide) return gvToString(radix, c->wide);
    // Enumeration literals are written as their position, other narrow constants as their integer
    // value.
    const std::int32_t n = c->const_kind == CK_ENUMLIT || c->const_kind == CK_ENUMLIT2 ? c->position : c->value.i;
    std::string text = std::to_string(n);
    if (radix == 2) return text;
    Gv* g = gvNew(2, text.c_str(), 0);
    if (!g) return text;
    // The text is copied into a string before the number it came from is freed.
    std::string out = gvToString(radix, g);
    gvFree(g);
    return out;
  }
  hazard(1, "constString");
  return {};
}

// Compares values of any length without converting them to integers. Null counts as empty, and
// operators other than the four handled give 0.
int stringComparison(const char* a, const char* b, std::int32_t code) {
  const std::string sa = a ? a : "";
  const std::string sb = b ? b : "";
  if (code == XEQ) return sa == sb;
  if (code == XNE) return sa != sb;
  if (code != XLE && code != XLT) return 0;
  const bool strict = code == XLT;
  const bool na = !sa.empty() && sa[0] == '-';
  const bool nb = !sb.empty() && sb[0] == '-';
  if (na && !nb) return 1;
  if (!na && nb) return 0;
  if (!na) return digits_less(sa, sb, strict);
  // Both are negative, so the magnitudes are compared in swapped order: "-12" < "-5" becomes "5" <
  // "12", which gives 1.
  return digits_less(sb.substr(1), sa.substr(1), strict);
}

// Builds zero for v = 0 and all ones at the operand's width for v = 1. generate_vector_value
// writes the same values as text, so the width cases of both must change together.
const_record* create_vector_value(slisp_object* x, std::int32_t v) {
  if (v == 0) return make_integer(0);
  if (v != 1) {
    std::fputs("\n*************** Internal error in generate_vector_value: bad control value.\n", stdout);
    return make_integer(0);
  }
  const std::int32_t w = width_of(x);
  // Width 8 gives 256 - 1 = 255.
  if (w < 31) return make_integer(static_cast<std::int32_t>(std::pow(2.0, w)) - 1);
  // 2 to the 31st does not fit the 32-bit cast used above, so this width has its own literal.
  if (w == 31) return make_integer(2147483647);
  const std::string ones(static_cast<std::size_t>(w), '1');
  const_record* c = new_const(CK_INTEGER);
  // The record keeps the wide number, so it is not freed here, unlike in the writer below.
  c->wide = gvNew(0, ones.c_str(), 0);
  return c;
}

void generate_vector_value(slisp_object* x, std::int32_t v) {
  if (v == 0) {
    std::fputc('0', main_program_file);
    return;
  }
  // A bad control value writes nothing to the program, while create_vector_value falls back to
  // zero.
  if (v != 1) {
    std::fputs("\n*************** Internal error in generate_vector_value: bad control value.\n", stdout);
    return;
  }
  const std::int32_t w = width_of(x);
  if (w < 31) {
    std::fprintf(main_program_file, "%d", static_cast<std::int32_t>(std::pow(2.0, w)) - 1);
  } else if (w == 31) {
    std::fputs("2147483647", main_program_file);
  } else {
    const std::string ones(static_cast<std::size_t>(w), '1');
    Gv* g = gvNew(0, ones.c_str(), 0);
    std::fputs(gvToString(displayBase, g), main_program_file);
    gvFree(g);
  }
}

}  // namespace vh

namespace vh {

std::string convert_right_operand_to_string(slisp_object* relation) {
  slisp_object* r = nth(2, relation);
  // The predefined truth values are identifiers, for which constString would find no digits.
  if (r == stdpas_true_id) return "1";
  if (r == stdpas_false_id) return "0";
  return constString(remove_paren(r), displayBase);
}

// Absorbs a negation into the relation, moves a constant to the right, and last turns an
// inequality on a two-valued operand into an equality. For a bit b, not (b = 0) becomes b /= 0 and
// then b = 1. Anything else comes back unchanged.
slisp_object* convert_operand_to_normal_form(slisp_object* e) {
  slisp_object* result = e;
  slisp_object* inner = op(e) == XNOT ? remove_paren(nth(1, e)) : nullptr;
  if (inner && check_relational(inner)) {
    std::int32_t negated = 0;
    switch (op(inner)) {
      case XEQ: negated = XNE; break;
      case XNE: negated = XEQ; break;
      case XGE: negated = XLT; break;
      case XLT: negated = XGE; break;
      case XGT: negated = XLE; break;
      case XLE: negated = XGT; break;
      default:
        xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "negate_binary_expr", current_line_number);
        // The result can be null, so callers must test it before use.
        return nullptr;
    }
    result = new_op(negated, remove_paren(nth(1, inner)), remove_paren(nth(2, inner)));
    if (check_constant(nth(1, result))) result = exchange_operands(result);
  } else if (check_relational(e) && check_constant(remove_paren(nth(1, e)))) {
    result = exchange_operands(e);
  }
  if (op(result) == XNE) {
    slisp_object* left = remove_paren(nth(1, result));
    // Only a bit or an edge has a single other value; for a wider operand, differing from 0 does
    // not mean being 1.
    if (check_bit_variable(left) || check_edge(result)) {
      slisp_object* right = nth(2, result);
      if (checkConst(right) && get_constant(right) == 1) return new_op(XEQ, nth(1, result), make_integer(0));
      if (checkConst(right) && get_constant(right) == 0) return new_op(XEQ, nth(1, result), make_integer(1));
    }
  }
  return result;
}

}  // namespace vh

namespace vh {

// Reads the text as binary digits, like the strings of ones above, and rewrites it in the display
// base. Null and unreadable input both give an empty string.
std::string constInAssociation2String(const char* bits) {
  if (!bits) {
    hazard(0, "constInAssociation2String");
    return {};
  }
  Gv* g = gvNew(0, bits, 0);
  if (!g) return {};
  return gvToString(displayBase, g);
}

}  // namespace vh
