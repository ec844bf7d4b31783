// The VHDL scanner (see vh_scanner.h).
//
// A hand-written longest-match scanner: in the normal state every rule that
// can start at the current character is measured, the longest match wins and
// the first rule wins a tie. The input is held in a buffer that grows with
// the lookahead and shrinks as it is consumed, so lexemes of any length are
// read whole; pushed-back text goes in front of the unread input.
#include "vhcc/vh_scanner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_types.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_types.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {

// When this is null, peek reads from stdin instead. lexinit does not touch it or yylineno, so a
// caller that switches sources has to set both itself.
std::FILE* yyin = nullptr;
int yylineno = 0;
// The value of the token last returned. The token paths clear it through init_yylval before
// filling it, because helpers such as init_integer_token and init_bit_string set only the token
// and the constant.
yystype_record yylval{};
std::FILE* yyout = stdout;
std::string yytext;
int procedure_call_ok = 0;
id_record* current_funcid = nullptr;
// The bounds of the parser's value stack, which the scanner only reads. The top points at the last
// pushed value itself, not one past it, since depth 0 must yield that value. Both have to follow
// the stack if it moves; while either is null, no position counts as the start of a statement.
yystype_record* yyvs_base = nullptr;
yystype_record* yyvs_top = nullptr;

namespace {

enum class State { normal, comment, off_region, skip_body };
State state = State::normal;

// ---- Input -----------------------------------------------------------------

std::string buffer;       // unread input starts at `pos`
std::size_t pos = 0;
bool input_ended = false;  // the stream gave its end; sticky until lexinit

constexpr int END = -1;

// The character k places ahead (0: the next one), or END.
int peek(std::size_t k) {
  while (pos + k >= buffer.size()) {
    if (input_ended) return END;
    // Dropping the consumed part only when it exceeds both 65536 bytes and half of the buffer
    // keeps the cost of moving the remaining bytes small compared with the input already read.
    if (pos > 65536 && pos * 2 > buffer.size()) {
      buffer.erase(0, pos);
      pos = 0;
    }
    char chunk[65536];
    std::FILE* in = yyin ? yyin : stdin;
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, in);
    if (n == 0) {
      input_ended = true;
      return END;
    }
    buffer.append(chunk, n);
  }
  // The cast keeps bytes of 128 and above positive; as a signed char, byte 255 would equal END and
  // stop the scan early.
  return static_cast<unsigned char>(buffer[pos + k]);
}

// Consumes the next character (counting newlines).
int get() {
  const int c = peek(0);
  if (c != END) {
    ++pos;
    if (c == '\n') ++yylineno;
  }
  return c;
}

// Consumes n characters into yytext.
void take(std::size_t n) {
  // Looking at the last wanted character first loads the whole lexeme and lets any compaction
  // happen before pos is used to copy it. The characters then go through get so that newlines
  // inside the lexeme are counted.
  peek(n - 1);
  yytext.assign(buffer, pos, n);
  for (std::size_t i = 0; i < n; ++i) get();
}

// Puts text back in front of the unread input (uncounting newlines).
void unput(std::string_view text) {
  for (char c : text)
    if (c == '\n') --yylineno;
  // If enough consumed bytes still lie before pos, the text overwrites them and nothing has to
  // shift. Otherwise, for instance just after a compaction, it is inserted at pos. In both cases
  // the next peek(0) sees the first character of the text.
  if (pos >= text.size()) {
    pos -= text.size();
    buffer.replace(pos, text.size(), text);
  } else {
    buffer.insert(pos, text);
  }
}

// ---- Character classes -----------------------------------------------------

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f'; }
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// ---- Normal-state rule lengths (0: no match at the current position) -------

std::size_t run(std::size_t k, bool (*cls)(int)) {
  while (cls(peek(k))) ++k;
  return k;
}

std::size_t identifier_length() {
  if (!is_letter(peek(0))) return 0;
  std::size_t k = 1;
  for (int c = peek(k); is_letter(c) || is_digit(c) || c == '_' || c == '$'; c = peek(++k)) {
  }
  return k;
}

// "0b", "0c", "0x" integers: the prefix letter (either case) and digits.
std::size_t c_integer_length(char letter, bool (*cls)(int)) {
  // At least one digit must follow the prefix: "0x1F" gives 4, while a bare "0x" gives 0 and is
  // scanned as the number 0 followed by the identifier x.
  if (peek(0) != '0' || lower(peek(1)) != letter) return 0;
  const std::size_t k = run(2, cls);
  return k > 2 ? k : 0;
}

bool is_binary(int c) { return c == '0' || c == '1'; }
bool is_octal(int c) { return c >= '0' && c <= '7'; }

// Hexadecimal digits, each after the first optionally preceded by one "_",
// starting at k; the end, or 0 when no digit starts there.
std::size_t underscored_hex(std::size_t k) {
  // Zero can mean failure because callers start at 2 or later. In "F__F" the scan stops after the
  // first F, so the caller finds no closing delimiter there and rejects the literal.
  if (!is_hex(peek(k))) return 0;
  ++k;
  for (;;) {
    if (is_hex(peek(k))) ++k;
    else if (peek(k) == '_' && is_hex(peek(k + 1))) k += 2;
    else return k;
  }
}

// Hexadecimal digits are accepted after every prefix, so b"12" is still one lexeme.
// bit_string_literal then reports the digit that does not fit the base, rather than the text
// falling apart into an identifier and a string.
std::size_t bit_string_length() {  // rule 8
  const char b = lower(peek(0));
  if ((b != 'b' && b != 'o' && b != 'x') || peek(1) != '"') return 0;
  const std::size_t k = underscored_hex(2);
  return k && peek(k) == '"' ? k + 1 : 0;
}

std::size_t binary_string_length() {  // rule 9
  if (peek(0) != '"') return 0;
  const std::size_t k = run(1, is_binary);
  return k > 1 && peek(k) == '"' ? k + 1 : 0;
}

std::size_t based_length(std::size_t digits) {  // rule 10
  if (!digits || peek(digits) != '#') return 0;
  const std::size_t k = underscored_hex(digits + 1);
  return k && peek(k) == '#' ? k + 1 : 0;
}

std::size_t real_length(std::size_t digits) {  // rule 11
  // Requiring a digit after the point keeps "1..5" from being taken as a real.
  if (!digits || peek(digits) != '.' || !is_digit(peek(digits + 1))) return 0;
  std::size_t k = run(digits + 1, is_digit);
  // The exponent is included only when a digit follows it, after an optional sign. "1.5e-3" has
  // length 6, but "1.5e" gives 3 and leaves the e to the next token.
  if (lower(peek(k)) == 'e') {
    std::size_t e = k + 1;
    if (peek(e) == '+' || peek(e) == '-') ++e;
    if (is_digit(peek(e))) k = run(e, is_digit);
  }
  return k;
}

std::size_t char_literal_length() {  // rule 12
  if (peek(0) != '\'' || peek(2) != '\'') return 0;
  const int c = peek(1);
  // The restricted character set matters for qualified expressions: in t'('0') the first quote is
  // followed by a parenthesis and another quote, and must become quote_tok rather than start a
  // character literal.
  return c == '$' || c == '*' || c == '-' || is_digit(c) || is_letter(c) ? 3 : 0;
}

// Two-character delimiters are tried before single ones, so ":=" is not split into a colon and an
// equals sign. A length of 0 with a null token takes the rule out of the contest in normal_token.
token_record* delimiter(std::size_t* length) {
  const int a = peek(0), b = peek(1);
  *length = 2;
  if (a == ':' && b == '=') return assignment_tok;
  if (a == '=' && b == '>') return eg_tok;
  if (a == '*' && b == '*') return exp_tok;
  if (a == '>' && b == '=') return ge_tok;
  if (a == '<' && b == '=') return le_tok;
  if (a == '/' && b == '=') return ne_tok;
  *length = 1;
  switch (a) {
    case '|': return bar_tok;
    case ':': return colon_tok;
    case ',': return comma_tok;
    case '&': return concat_tok;
    case '/': return div_tok;
    case '.': return dot_tok;
    case '=': return eq_tok;
    case '>': return gt_tok;
    case '(': return lparen_tok;
    case '<': return lt_tok;
    case '-': return minus_tok;
    case '+': return plus_tok;
    case '\'': return quote_tok;
    case ')': return rparen_tok;
    case ';': return semicolon_tok;
    case '*': return star_tok;
    default: *length = 0; return nullptr;
  }
}

// ---- Pragmas ---------------------------------------------------------------

enum class Pragma { none, off, on, function_attribute };

// Matches `word` at k exactly (or, with fold, with the case of letters
// ignored); the position after it or 0.
std::size_t word_at(std::size_t k, std::string_view word, bool fold = false) {
  for (char w : word) {
    const int c = peek(k);
    if (c == END || (fold ? lower(c) != lower(w) : c != w)) return 0;
    ++k;
  }
  return k;
}

// A pragma prefix, white space and a keyword at the current position: its
// effect and length.
Pragma match_pragma(std::size_t* length) {
  static constexpr std::string_view prefixes[] = {"pragma", "synopsys", "compass", "ombrel"};
  for (std::string_view prefix : prefixes) {
    std::size_t k = word_at(0, prefix);
    if (!k) continue;
    const std::size_t after_prefix = k;
    while (is_space(peek(k))) ++k;
    if (k == after_prefix) return Pragma::none;
    for (std::string_view w : {"compile_off", "synthesis_off", "translate_off"}) {
      if (std::size_t e = word_at(k, w)) {
        *length = e;
        return Pragma::off;
      }
    }
    for (std::string_view w : {"compile_on", "synthesis_on", "translate_on"}) {
      if (std::size_t e = word_at(k, w)) {
        *length = e;
        return Pragma::on;
      }
    }
    if (prefix != "compass") {
      if (std::size_t e = word_at(k, "built_in")) {
        std::size_t b = e;
        while (peek(b) == ' ' || peek(b) == '\t') ++b;
        if (b > e) {
          if (std::size_t f = word_at(b, "SYN_FEED_THRU")) {
            *length = f;
            return Pragma::function_attribute;
          }
        }
      }
    }
    if (prefix == "ombrel") {
      if (std::size_t e = word_at(k, "LOGIC_TYPE_CONVERSION", true)) {
        *length = e;
        return Pragma::function_attribute;
      }
    }
    return Pragma::none;
  }
  return Pragma::none;
}

// The function attribute: marks the current function and skips its body.
// Returns true when there was a function.
bool function_attribute() {
  if (!current_funcid) return false;
  putprop(current_funcid, make_integer(1), pkey_function_attr);
  state = State::skip_body;
  return true;
}

// In the skipped function body: END; or END name; (name = the current
// function's, case included) at the current position; its length or 0.
std::size_t body_end_length() {
  // A bare "end;" matches whatever it closes. With a name, only the current function's is
  // accepted, so "end if;" or "end loop;" gives 0 and skipping continues past it.
  std::size_t k = word_at(0, "end", true);
  if (!k) return 0;
  const std::size_t after_end = k;
  while (is_space(peek(k))) ++k;
  if (peek(k) == ';') return k + 1;
  if (k == after_end || !current_funcid || !current_funcid->name) return 0;
  std::string name;
  for (int c = peek(k); c != END && !is_space(c) && c != ';'; c = peek(++k))
    name.push_back(static_cast<char>(c));
  while (is_space(peek(k))) ++k;
  if (peek(k) != ';' || name != current_funcid->name) return 0;
  return k + 1;
}

// ---- Values ---------------------------------------------------------------

const yystype_record* value_below_top(int depth) {
  // The distance test rejects a depth beyond the bottom of the stack. With only one value present,
  // depth 0 yields it and depth 1 yields null.
  if (!yyvs_base || !yyvs_top || yyvs_top < yyvs_base || yyvs_top - yyvs_base < depth)
    return nullptr;
  return yyvs_top - depth;
}

bool starts_statement(const yystype_record* v) {
  if (!v) return false;
  const token_record* t = v->token;
  return t && (t == begin_tok || t == select_tok || t == loop_tok || t == then_tok ||
               t == else_tok || t == colon_tok || t == semicolon_tok);
}

// begin_of_statement for the value `depth` below the top.
bool statement_start_at(int depth) {
  const yystype_record* v = value_below_top(depth);
  if (!v) return false;
  if (starts_statement(v)) return true;
  const yystype_record* below = value_below_top(depth + 1);
  // Covers the alternatives of a case statement: a choices value lying directly on a when value
  // also opens a statement. This needs one more stack entry than the plain test, so it fails when
  // there is none.
  return v->token == choices_tok && below && below->token == when_tok;
}

const char* saved_text() { return save_string(yytext.c_str()); }

void report(int code) { xptMsgManager(package_name, module_name, SEV_ERROR, code); }

std::string without_underscores(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '_') out.push_back(c);
  return out;
}

// The value of the digits in the base, up to the first digit not valid in
// it (32 bits kept); `stop` gets its index.
std::int32_t convert(const std::string& digits, int base, std::size_t* stop) {
  // Accumulating in an unsigned value makes overflow wrap instead of being undefined. For example,
  // "1F" in base 16 gives 1 * 16 + 15 = 31 with stop 2, and "12" in base 2 gives 1 with stop 1.
  std::uint32_t value = 0;
  std::size_t i = 0;
  for (; i < digits.size(); ++i) {
    const char c = lower(static_cast<unsigned char>(digits[i]));
    const int d = is_digit(c) ? c - '0' : (c >= 'a' && c <= 'z') ? c - 'a' + 10 : 99;
    if (d >= base) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
  }
  *stop = i;
  return static_cast<std::int32_t>(value);
}

int identifier() {
  init_yylval(&yylval);
  token_record* word = lookup_reserved_word(yytext.c_str());
  // The word null is a statement of its own only where a statement can begin; elsewhere the code
  // of null_tok is returned through the ordinary path below.
  if (word == null_tok && begin_of_statement()) return XNULLSTATE;
  if (word == ident_tok) {
    // The scope lookup that tells a procedure name from a plain identifier runs only while the
    // parser permits it, and only at the start of a statement or after a dot, as in a selected
    // name. A name that is not found, or is of another class, stays XIDENT.
    if (procedure_call_ok && (begin_of_statement() || after_dot())) {
      id_record* id = search_all_IDtrees(pofscope, yytext.c_str(), 0);
      if (id && (id->id_class == IC_PROCEDURE || id->id_class == IC_STANDARD_PROCEDURE)) {
        yylval.token = procname_tok;
        yylval.id = id;
        return XPROCNAME;
      }
    }
    // Each identifier gets its own token record holding a saved copy of the text, because yytext
    // is overwritten by the next lexeme.
    word = new_token(XIDENT, saved_text());
  }
  yylval.token = word;
  return word->code;
}

int normal_token() {
  const int c = peek(0);
  // Measure every rule that can start here; the longest wins, the first on a tie.
  const std::size_t digits = is_digit(c) ? run(0, is_digit) : 0;
  std::size_t delim_length = 0;
  token_record* delim = delimiter(&delim_length);
  // The order of the entries is the priority order and index r stands for rule r + 2, so entries
  // cannot be moved without adapting the switch. For the input "101" with its quotes, rule 9
  // measures 5 and beats rule 13 with 1; for "102" rule 9 gives 0 and the general string rule
  // takes over.
  const std::size_t lengths[] = {
      /* 2 */ (c == '-' && peek(1) == '-') ? 2u : 0u,
      /* 3 */ identifier_length(),
      /* 4 */ c_integer_length('b', is_binary),
      /* 5 */ c_integer_length('c', is_octal),
      /* 6 */ digits,
      /* 7 */ c_integer_length('x', is_hex),
      /* 8 */ bit_string_length(),
      /* 9 */ binary_string_length(),
      /* 10 */ based_length(digits),
      /* 11 */ real_length(digits),
      /* 12 */ char_literal_length(),
      /* 13 */ c == '"' ? 1u : 0u,
      /* 14 */ delim_length,
  };
  int rule = 15;
  std::size_t best = 0;
  for (int r = 0; r < 13; ++r) {
    // The strict comparison lets the earlier rule keep a tie. If no rule measures anything, rule
    // stays 15 and one character is taken, which guarantees progress.
    if (lengths[r] > best) {
      best = lengths[r];
      rule = r + 2;
    }
  }
  if (rule == 15) best = 1;
  take(best);
  switch (rule) {
    case 2:
      state = State::comment;
      // A negative result means that no token was produced; yylex then goes round its loop again
      // in the possibly changed state.
      return -1;
    case 3:
      return identifier();
    case 4:
    case 5:
    case 7: {
      std::size_t stop;
      init_yylval(&yylval);
      // The first two characters are the prefix and are dropped. The returned stop needs no check,
      // since the length rule admitted only digits of this base.
      init_integer_token(convert(yytext.substr(2), rule == 4 ? 2 : rule == 5 ? 8 : 16, &stop));
      return XINTEGER;
    }
    case 6:
      init_yylval(&yylval);
      // A decimal above 2147483647 does not fit the 32-bit conversion and is kept as a wide
      // constant made from its text. The token code is XNUMBER either way.
      if (big_integer(yytext.c_str(), 10)) {
        init_big_integer_token(0, yytext.c_str(), 2);
      } else {
        std::size_t stop;
        init_integer_token(convert(yytext, 10, &stop));
      }
      return XNUMBER;
    case 8:
      return bit_string_literal(yytext.c_str());
    case 9:
      return string_literal(yytext.c_str());
    case 10:
      return based_literal_atoi(yytext.c_str());
    case 11: {
      init_yylval(&yylval);
      const_record* real = new_const(CK_REAL);
      real->value.d = std::strtod(yytext.c_str(), nullptr);
      real_tok->text = saved_text();
      yylval.token = real_tok;
      yylval.constant = real;
      return XREAL;
    }
    case 12:
      init_yylval(&yylval);
      // '0' and '1' become bit constants with their own tokens, while other characters only set
      // the text of char_tok. The code is XCHAR for all of them, so the token record tells them
      // apart.
      if (yytext[1] == '0' || yytext[1] == '1') {
        init_bit_token(yytext[1] - '0');
      } else {
        char* text = save_string(" ");
        text[0] = yytext[1];
        char_tok->text = text;
        yylval.token = char_tok;
      }
      return XCHAR;
    case 13:
      // take has already consumed the opening quote, so the reader starts at the first character
      // of the content.
      return read_string_literal('"');
    case 14:
      init_yylval(&yylval);
      // The same two characters mean signal assignment or less-or-equal, so the token is chosen
      // from the parser's stack.
      yylval.token = delim == le_tok ? signal_or_le_tok() : delim;
      return yylval.token->code;
    default:
      if (is_space(c)) {  // white space: skipped with the rest of its run
        while (is_space(peek(0))) get();
        return -1;
      }
      report(148);
      return -1;
  }
}

}  // namespace

// ---- Interfaces ------------------------------------------------------------

void lexinit() {
  state = State::normal;
  buffer.clear();
  pos = 0;
  input_ended = false;
}

void procedure_call_allowed() { procedure_call_ok = 1; }
void procedure_call_not_allowed() { procedure_call_ok = 0; }

int begin_of_statement() { return statement_start_at(0) ? 1 : 0; }

int after_dot() {
  const yystype_record* v = value_below_top(0);
  return v && v->token == dot_tok ? 1 : 0;
}

// Looks one below the top because the left operand already lies on the stack when the operator is
// scanned. In "begin a <= b;" the value under a is begin_tok, giving sigassign_tok; in "if a <= b"
// it is not a statement opener, giving le_tok.
token_record* signal_or_le_tok() { return statement_start_at(1) ? sigassign_tok : le_tok; }

int yylex() {
  for (;;) {
    const int c = peek(0);
    // The end of the stream returns 0 in every state, even inside a skipped region or body.
    if (c == END) return 0;
    switch (state) {
      case State::normal: {
        if (is_space(c)) {
          while (is_space(peek(0))) get();
          continue;
        }
        const int code = normal_token();
        if (code >= 0) return code;
        continue;
      }
      case State::comment: {
        std::size_t length = 0;
        const Pragma p = match_pragma(&length);
        if (p == Pragma::off) {
          take(length);
          state = State::off_region;
        } else if (p == Pragma::function_attribute && current_funcid) {
          take(length);
          function_attribute();
        } else if (get() == '\n') {
          state = State::normal;
        }
        continue;
      }
      case State::off_region: {
        std::size_t length = 0;
        const Pragma p = match_pragma(&length);
        if (p == Pragma::on) {
          take(length);
          state = State::normal;
        } else if (p == Pragma::function_attribute && current_funcid) {
          take(length);
          function_attribute();
        } else if (p != Pragma::none) {
          take(length);
        } else {
          get();
        }
        continue;
      }
      case State::skip_body: {
        if (const std::size_t length = body_end_length()) {
          take(length);
          // The real end of the body has been consumed, so an empty body is supplied in its place
          // and the parser still sees a complete function.
          unput("begin end;");
          state = State::normal;
        } else {
          get();
        }
        continue;
      }
    }
  }
}

int big_integer(const char* digits, int base) {
  const char* largest = nullptr;
  switch (base) {
    case 10: largest = "2147483647"; break;
    case 2: largest = "1111111111111111111111111111111"; break;
    case 8: largest = "17777777777"; break;
    case 16: largest = "7FFFFFFF"; break;
    default: return 0;
  }
  const std::size_t n = std::strlen(digits), limit = std::strlen(largest);
  // Strings of different length are decided by length alone; at equal length, character order
  // gives numeric order. 2147483647 returns 0 and 2147483648 returns 1.
  if (n != limit) return n > limit ? 1 : 0;
  return std::strcmp(digits, largest) > 0 ? 1 : 0;
}

void init_integer_token(std::int32_t value) {
  // integer_tok is one shared record, so its text is that of the latest integer only. The value
  // belonging to this occurrence travels in yylval.constant.
  integer_tok->text = saved_text();
  yylval.token = integer_tok;
  const_record* c = make_integer(value);
  // The type is filled in only when missing, since make_integer can hand out a shared constant
  // that already carries one.
  if (c && !c->type) c->type = ptr2int;
  yylval.constant = c;
}

// The radix is a code, not a base: 0 is binary, 1 octal, 2 decimal and 3 hexadecimal, as chosen in
// based_literal_atoi. The value is held in wide, not in the 32-bit field.
void init_big_integer_token(int /*ignored*/, const char* digits, int radix) {
  integer_tok->text = saved_text();
  yylval.token = integer_tok;
  const_record* c = new_const(CK_INTEGER);
  c->wide = gvNew(radix, digits, 0);
  c->type = ptr2int;
  yylval.constant = c;
}

int based_literal_atoi(const char* text) {
  init_yylval(&yylval);
  const char* first = std::strchr(text, '#');
  const char* second = first ? std::strchr(first + 1, '#') : nullptr;
  if (!first || !second) {  // not a based literal; only the rule makes one
    init_integer_token(0);
    return XNUMBER;
  }
  // The base as a decimal number; absurd bases stay absurd without overflow.
  long base = 0;
  // Clamping at 1000 on every step keeps a long base from overflowing while leaving it outside the
  // accepted range.
  for (const char* p = text; p < first; ++p) base = std::min(base * 10 + (*p - '0'), 1000L);
  const std::string digits = without_underscores(std::string_view(first + 1, second));
  std::size_t stop = 0;
  // Bases the conversion accepts are 2 to 36, and 0, which reads the digits
  // as octal after a leading 0 and as decimal otherwise; any other stops at
  // once.
  const int read_base = base == 0 ? (!digits.empty() && digits[0] == '0' ? 8 : 10)
                                  : static_cast<int>(base);
  const std::int32_t value =
      read_base >= 2 && read_base <= 36 ? convert(digits, read_base, &stop) : 0;
  // An invalid digit is reported before an unusual base. 2#12# gives message 141 for the 2 and
  // value 1; 7#10# converts completely to 7 and gives message 142. Both still deliver an integer
  // token, so parsing can go on.
  if (stop < digits.size()) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 141, digits[stop]);
    init_integer_token(value);
  } else if (base != 2 && base != 8 && base != 10 && base != 16) {
    report(142);
    init_integer_token(value);
  } else {
    const int radix = base == 2 ? 0 : base == 8 ? 1 : base == 10 ? 2 : 3;
    if (big_integer(digits.c_str(), static_cast<int>(base)))
      init_big_integer_token(0, digits.c_str(), radix);
    else
      init_integer_token(value);
  }
  return XNUMBER;
}

namespace {

// The vector type width-1 downto 0 of a bit-string or string value.
void vector_value(std::int32_t width) {
  type_record* t = build_vector_type(width - 1, 0, ptr2bit_vector);
  if (yylval.constant) yylval.constant->type = t;
  yylval.vtype = t;
  yylval.vleft = width - 1;
  yylval.vright = 0;
}

}  // namespace

int bit_string_literal(const char* text) {
  init_yylval(&yylval);
  const char b = lower(static_cast<unsigned char>(text[0]));
  const int base = b == 'b' ? 2 : b == 'o' ? 8 : 16;
  const int per_digit = b == 'b' ? 1 : b == 'o' ? 3 : 4;
  const char* open = std::strchr(text, '"');
  const char* close = open ? std::strchr(open + 1, '"') : nullptr;
  const std::string digits =
      open && close ? without_underscores(std::string_view(open + 1, close)) : std::string();
  std::size_t stop = 0;
  const std::int32_t value = convert(digits, base, &stop);
  if (stop < digits.size()) {
    xptMsgManager(package_name, module_name, SEV_ERROR, 141, digits[stop]);
    init_integer_token(value);
    return XBITSTRING;
  }
  init_bit_string(digits.c_str(), base == 2 ? 0 : base == 8 ? 1 : 3);
  // Each digit adds the bits of its base and leading zeros count: x"0F" is 8 bits wide and gets
  // the range 7 downto 0, o"17" gets 5 downto 0.
  vector_value(static_cast<std::int32_t>(digits.size()) * per_digit);
  return XBITSTRING;
}

// Handles quoted text made only of 0 and 1, which therefore arrives as XBITSTRING and not XSTRING.
// "101" becomes a binary value with the range 2 downto 0.
int string_literal(const char* text) {
  init_yylval(&yylval);
  const std::string_view t(text);
  const std::string digits(t.substr(1, t.size() >= 2 ? t.size() - 2 : 0));
  init_bit_string(digits.c_str(), 0);
  vector_value(static_cast<std::int32_t>(digits.size()));
  return XBITSTRING;
}

void init_bit_string(const char* digits, int radix) {
  bitstring_tok->text = saved_text();
  yylval.token = bitstring_tok;
  const_record* c = new_const(CK_WIDE);
  c->wide = gvNew(radix, digits, 0);
  yylval.constant = c;
}

void init_bit_token(int bit) {
  yylval.token = bit ? one_tok : zero_tok;
  // A fresh constant is needed here: make_integer shares the constants 0 and 1, and setting the
  // bit type on those would change them for every other user.
  const_record* c = new_const(CK_INTEGER);
  c->value.i = bit;
  c->type = ptr2bit;
  yylval.constant = c;
}

int read_string_literal(int quote) {
  init_yylval(&yylval);
  std::string text;
  for (;;) {
    const int c = get();
    if (c == quote) {
      // A doubled quote stands for one quote inside the string, so the content a""b is stored as
      // a"b.
      if (peek(0) == quote) {
        get();
        text.push_back(static_cast<char>(quote));
        continue;
      }
      break;
    }
    if (c == '\n' || c == END) {
      // The newline goes back before the message, which returns the line count to the string's own
      // line and leaves the newline for normal scanning. The text read so far still becomes a
      // token.
      if (c == '\n') unput("\n");
      report(13);
      break;
    }
    text.push_back(static_cast<char>(c));
  }
  // The lexeme is rebuilt from the content because take left only the opening quote in yytext, and
  // init_string_token saves yytext as the token's text.
  yytext = "\"" + text + "\"";
  return init_string_token(XSTRING, text.c_str());
}

int init_string_token(int code, const char* text) {
  if (!*text) report(146);
  string_tok->text = saved_text();
  yylval.token = string_tok;
  const_record* c = make_string(save_string(text));
  // The constant carries the text twice, as a string and as a value read with the binary radix
  // code, so it can also serve as a vector with one element per character.
  c->wide = gvNew(0, text, 0);
  yylval.constant = c;
  vector_value(static_cast<std::int32_t>(std::strlen(text)));
  return code;
}

}  // namespace vh
