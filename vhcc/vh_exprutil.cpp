// Expression and string utilities (see vh_exprutil.h).
#include "vhcc/vh_exprutil.h"

#include <cstring>
#include <string>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// Gives 0 for an expression that is no list or whose head is no token, so remove_paren can test
// whatever it has reached and stop there.
std::int32_t op(slisp_object* expression) {
  cons_cell* cell = as_cons(expression);
  if (!cell) return 0;
  token_record* head = as_token(cell->car);
  return head ? head->code : 0;
}

// Builds the list (token a b). Only the two-operand codes below have a token here; any other code
// gives null, so a caller must be ready for that. Negation has one operand and goes through
// new_not.
slisp_object* new_op(std::int32_t code, slisp_object* a, slisp_object* b) {
  token_record* token = nullptr;
  switch (code) {
    case XAND: token = and_tok; break;
    case XNAND: token = nand_tok; break;
    case XOR: token = or_tok; break;
    case XNOR: token = nor_tok; break;
    case XXOR: token = xor_tok; break;
    case XEQ: token = eq_tok; break;
    case XGE: token = ge_tok; break;
    case XGT: token = gt_tok; break;
    case XLE: token = le_tok; break;
    case XLT: token = lt_tok; break;
    case XNE: token = ne_tok; break;
    default: return nullptr;
  }
  return new_cons(token, new_cons(a, new_cons(b, nullptr)));
}

slisp_object* new_not(slisp_object* a) { return new_cons(not_tok, new_cons(a, nullptr)); }

// Loops because wrappers can nest: each pass replaces the expression by one of its operands, until
// the head is neither of the two codes.
slisp_object* remove_paren(slisp_object* expression) {
  for (;;) {
    const std::int32_t code = op(expression);
    if (code == XLPAREN) {
      expression = nth(1, expression);
    } else if (code == XC_or_BIF) {
      // This node holds two alternatives, and use_bif() decides which operand is followed.
      expression = nth(use_bif() ? 2 : 1, expression);
    } else {
      return expression;
    }
  }
}

namespace {

char* converted(const char* text, char from, char to) {
  if (!text) return nullptr;
  char* copy = save_string(text);
  for (char* p = copy; *p; ++p)
    if (*p >= from && *p <= static_cast<char>(from + 25)) *p = static_cast<char>(*p - from + to);
  return copy;
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

char* lower_string(const char* text) { return converted(text, 'A', 'a'); }
char* upper_string(const char* text) { return converted(text, 'a', 'A'); }

// Folds the case of name only, so key must already be lower case to match. A key that is a proper
// prefix gives -1: "ab" against "ABC".
int strleftcmp(const char* key, const char* name) {
  for (;; ++key, ++name) {
    const char n = lowered(*name);
    if (*key == '\0') return n == '\0' ? 0 : -1;
    if (n == '\0') return 1;
    if (*key != n)
      return static_cast<signed char>(*key) - static_cast<signed char>(n);
  }
}

// Turns "data__07" into "data(7)". A name that does not fit comes back as the same pointer, not a
// copy.
char* underscore_to_index(char* name) {
  if (!name) return name;
  const std::size_t length = std::strlen(name);
  std::size_t digits = length;
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  // At least three characters before the digits keep the index stem - 1 below from going under 0.
  if (digits == length || digits < 3) return name;
  // name[digits-2..digits-1] must be "__", preceded by a non-underscore.
  if (name[digits - 1] != '_' || name[digits - 2] != '_') return name;
  const std::size_t stem = digits - 2;
  if (name[stem - 1] == '_') return name;
  // The number as a decimal int; leading zeros dropped, overflow wraps as
  // the conversion of a long digit run would.
  long long value = 0;
  for (std::size_t i = digits; i < length; ++i) {
    value = value * 10 + (name[i] - '0');
    // Keeping value below 2^32 at each step stops the next multiplication from overflowing;
    // 4294967296 becomes 0.
    if (value > 0x7fffffffLL) value %= 0x100000000LL;
  }
  std::string out(name, stem);
  out += '(';
  out += std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
  out += ')';
  return save_string(out.c_str());
}

int dbxtool_on() { return 0; }

}  // namespace vh
