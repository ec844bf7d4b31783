// Hand-written scanner and precedence parser of spec expressions.
#include "tester/spec/spec_exprparse.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/spec/spec_variable.h"

// Turns expression text into a SpecExpr tree in one pass: next_token scans from g_p, advance keeps
// one token of lookahead in g_tok, and a chain of recursive parse functions consumes it. The
// scanner resolves names against c_ss_current while it reads, so the instance must be set before
// parsing starts. All state is file-level, so one parse must end before another begins. Every new
// node is listed in g_built, and a syntax error unwinds by exception to c_ss_exparse, which
// releases that list.
SpecInstance* c_ss_current = nullptr;
const char* c_ss_entryString = "";
SpecExpr* c_ss_returnExpr = nullptr;
int c_ss_exlineno = 1;
int c_ss_extokenpos = 0;
int c_ss_exfval = 9;
SpecExprLval c_ss_exlval;

namespace {

// The defaults form the end-of-input token, so next_token can return a fresh Token at the
// terminator. Field 9 means no suffix.
struct Token {
  int type = SPEC_TOK_END;
  SpecValue value{};
  SpecSymbol* sym = nullptr;
  int field = 9;
};

struct SyntaxError {};

const char* g_p = "";
std::string g_input;  // the text drawn by c_ss_exrestartLex
Token g_tok;
std::vector<SpecExpr*> g_built;  // every node of this parse, for release on failure

bool blank(char c) { return c == ' ' || c == '\t' || c == '\b' || c == '\f'; }
// strchr also matches the terminating zero of the set, so without the test of c a scan would run
// past the end of the text.
bool in(const char* set, char c) { return c && std::strchr(set, c); }

// A failed parse frees the listed nodes one by one, not as trees. A node left out would leak, and
// one listed twice would be freed twice.
SpecExpr* track(SpecExpr* e) {
  g_built.push_back(e);
  return e;
}

Token lookup_name(const std::string& text) {
  Token t;
  std::string name = text;
  int field = 9;
  // Only the last dotted part can be a suffix: "a.b.min" gives name "a.b" and field 5, while "a.b"
  // stays whole with field 9.
  size_t dot = text.rfind('.');
  if (dot != std::string::npos) {
    std::string suf = text.substr(dot + 1);
    field = suf == "min" ? 5 : suf == "nom" ? 6 : suf == "max" ? 7 : suf == "acq" ? 8 : 9;
    if (field != 9) name = text.substr(0, dot);
  }
  c_ss_exfval = field;
  SpecSymbol* found = nullptr;
  if (c_ss_current) {
    found = ss_findVariable(c_ss_current, name);
    if (!found) {
      SpecSymbol probe;
      // The second lookup uses the full text, suffix included, in case the dotted name is itself a
      // symbol.
      probe.name = text;
      found = static_cast<SpecSymbol*>(lst_hashLookUp(c_ss_current->symbols, &probe));
    }
  }
  if (!found) {
    t.type = SPEC_TOK_UNDEFINED;
    // The new symbol keeps the whole text, suffix included, for later resolution. With no current
    // instance, every name ends here.
    t.sym = sym_create(text.c_str(), SYM_UNRESOLVED, 0, nullptr);
    return t;
  }
  t.sym = found;
  t.field = field;
  switch (found->type) {
    case SYM_VARIABLE: t.type = field == 9 ? SPEC_TOK_VARIABLE : SPEC_TOK_FIELD; break;
    case SYM_CONSTANT: t.type = SPEC_TOK_CONSTANT; break;
    case SYM_FUNCTION1: t.type = SPEC_TOK_FUNCTION1; break;
    case SYM_FUNCTION2: t.type = SPEC_TOK_FUNCTION2; break;
    case SYM_SET: t.type = SPEC_TOK_SETNAME; break;
    case SYM_SHEET: t.type = SPEC_TOK_SHEETNAME; break;
    case SYM_UNRESOLVED: t.type = SPEC_TOK_UNDEFINED; break;
    default: t.type = -1;  // skipped
  }
  return t;
}

// Length of a decimal number with its suffix at p, 0 when none.
size_t decimal_length(const char* p) {
  const char* q = p;
  if (std::isdigit(static_cast<unsigned char>(*q))) {
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    if (*q == '.' && std::isdigit(static_cast<unsigned char>(q[1]))) {
      ++q;
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    }
    // The exponent counts only when a digit follows, so "2e" has length 1 and the "e" starts a
    // name.
    if (*q == 'e' || *q == 'E') {
      const char* r = q + 1;
      if (*r == '+' || *r == '-') ++r;
      if (std::isdigit(static_cast<unsigned char>(*r))) {
        while (std::isdigit(static_cast<unsigned char>(*r))) ++r;
        q = r;
      }
    }
  } else if (*q == '.' && std::isdigit(static_cast<unsigned char>(q[1]))) {
    ++q;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
  } else {
    return 0;
  }
  // At most one letter is taken from each set, in this order: "10MHz" takes M, H and z for a
  // length of 5.
  if (in("GKMPTmnpufa", *q)) ++q;
  if (in("AHSVhsva", *q)) ++q;
  if (*q == 'z' || *q == 'Z') ++q;
  return static_cast<size_t>(q - p);
}

Token next_token() {
  for (;;) {
    Token t;
    char c = *g_p;
    // g_p stays on the terminator, so further calls keep returning the end token.
    if (!c) return t;
    if (c == '\n' || c == '\r') {
      ++g_p;
      ++c_ss_exlineno;
      c_ss_extokenpos = 0;
      continue;
    }
    if (blank(c)) {
      while (blank(*g_p)) ++g_p, ++c_ss_extokenpos;
      continue;
    }
    if (c == '/' && g_p[1] == '/') {
      while (*g_p && *g_p != '\n' && *g_p != '\r') ++g_p;
      continue;
    }
    if (c == '/' && g_p[1] == '*') {
      g_p += 2;
      c_ss_extokenpos += 2;
      while (*g_p && !(g_p[0] == '*' && g_p[1] == '/')) {
        if (*g_p == '\n' || *g_p == '\r') ++c_ss_exlineno;
        ++g_p, ++c_ss_extokenpos;
      }
      // An unclosed comment stops at the terminator; skipping two more characters there would
      // leave the text.
      if (*g_p) g_p += 2, c_ss_extokenpos += 2;
      continue;
    }
    size_t hex = 0;
    if (c == '0' && g_p[1] == 'x') {
      const char* q = g_p + 2;
      while (in("0123456789abcdef", *q)) ++q;
      if (q > g_p + 2) hex = static_cast<size_t>(q - g_p);
    }
    size_t dec = decimal_length(g_p);
    if (hex && hex >= dec) {
      std::string digits(g_p + 2, hex - 2);
      // The digits are cut to 32 bits and read as signed, so 0xffffffff becomes -1 and 0x7fffffff
      // stays 2147483647.
      uint32_t u = static_cast<uint32_t>(std::strtoull(digits.c_str(), nullptr, 16));
      t.type = SPEC_TOK_NUMBER;
      t.value.unit = SPEC_INTEGER;
      t.value.value = static_cast<double>(static_cast<int32_t>(u));
      g_p += hex;
      c_ss_extokenpos += static_cast<int>(hex);
      return t;
    }
    if (dec) {
      std::string text(g_p, dec);
      SpecValue v{};
      v.unit = SPEC_INTEGER;
      v.value = 0;
      ss_stringToValue(text.c_str(), &v);
      // A conversion that gives text or undefined is turned into the undefined value, so a number
      // token never carries text.
      if (v.unit == SPEC_TEXT || v.unit == SPEC_UNDEFINED) {
        std::free(v.text);
        v.unit = SPEC_UNDEFINED;
        v.value = SpecUndefinedValue();
      }
      t.type = SPEC_TOK_NUMBER;
      t.value = v;
      g_p += dec;
      c_ss_extokenpos += static_cast<int>(dec);
      return t;
    }
    static const struct {
      const char* text;
      int type;
    } kTwo[] = {{">=", SPEC_TOK_GE}, {"<=", SPEC_TOK_LE}, {"==", SPEC_TOK_EQ}, {"!=", SPEC_TOK_NE},
                {"&&", SPEC_TOK_AND}, {"||", SPEC_TOK_OR}, {"++", SPEC_TOK_INC}, {"--", SPEC_TOK_DEC}};
    // Pairs are tried before single characters, otherwise ">=" would split into two tokens. It
    // also makes "a--b" a syntax error, while "a - -b" parses.
    for (const auto& op : kTwo)
      if (c == op.text[0] && g_p[1] == op.text[1]) {
        g_p += 2;
        c_ss_extokenpos += 2;
        t.type = op.type;
        return t;
      }
    if (std::isalpha(static_cast<unsigned char>(c))) {
      const char* q = g_p + 1;
      while (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_' || *q == '.') ++q;
      std::string name(g_p, q - g_p);
      c_ss_extokenpos += static_cast<int>(q - g_p);
      g_p = q;
      t = lookup_name(name);
      if (t.type == -1) continue;  // sites, selections, pins: no token
      return t;
    }
    // A closed string becomes one token without its contents; an unclosed quote falls through and
    // is returned as a plain character.
    if (c == '"') {
      const char* q = std::strchr(g_p + 1, '"');
      if (q) {
        for (const char* r = g_p + 1; r < q; ++r)
          if (*r == '\n' || *r == '\r') ++c_ss_exlineno;
        c_ss_extokenpos += static_cast<int>(q + 1 - g_p);
        g_p = q + 1;
        t.type = SPEC_TOK_STRING;
        return t;
      }
    }
    ++g_p;
    ++c_ss_extokenpos;
    // The token type is the character code, which the grammar compares with '(' or '?'. The
    // unsigned cast keeps bytes above 127 from turning negative.
    t.type = static_cast<unsigned char>(c);
    return t;
  }
}

void advance() { g_tok = next_token(); }

[[noreturn]] void syntax(const char* message = "syntax error") {
  c_ss_exerror(message);
  throw SyntaxError{};
}

void expect(int type) {
  if (g_tok.type != type) syntax();
  advance();
}

enum Level { ARITH, EXPRESSION };

struct Result {
  SpecExpr* e;
  Level level;
};

SpecExpr* parse_arith(int depth);
Result parse_expression(int depth);

SpecExpr* node(int kind, SpecSymbol* s, SpecExpr* l, SpecExpr* r) {
  return track(expr_addOperator(kind, s, l, r));
}

void check_depth(int depth) {
  // Depth counts nested calls, not parentheses: one more pair costs 10 levels where a full
  // expression is allowed and 7 where only arithmetic is.
  if (depth > SPEC_PARSE_MAX_DEPTH) syntax("yacc stack overflow");
}

Result primary(int depth, bool exprPos) {
  check_depth(depth);
  Token t = g_tok;
  switch (t.type) {
    case '(': {
      advance();
      // exprPos tells whether the parentheses may hold a logical or conditional. The result
      // inherits the inner level, so "(a && b)" remains an EXPRESSION and "(a + b)" remains ARITH.
      if (exprPos) {
        Result inner = parse_expression(depth + 1);
        expect(')');
        return {node(EXPR_PARENS, nullptr, inner.e, nullptr), inner.level};
      }
      SpecExpr* inner = parse_arith(depth + 1);
      expect(')');
      return {node(EXPR_PARENS, nullptr, inner, nullptr), ARITH};
    }
    case SPEC_TOK_NUMBER:
      advance();
      return {track(expr_addConstant(&t.value)), ARITH};
    case SPEC_TOK_VARIABLE:
      advance();
      return {track(expr_addVariable(t.sym)), ARITH};
    case SPEC_TOK_FIELD:
      advance();
      return {track(expr_addField(t.sym, t.field)), ARITH};
    case SPEC_TOK_CONSTANT:
      advance();
      return {node(EXPR_BUILTIN, t.sym, nullptr, nullptr), ARITH};
    case SPEC_TOK_FUNCTION1: {
      advance();
      expect('(');
      SpecExpr* a = parse_arith(depth + 1);
      expect(')');
      return {node(EXPR_CALL1, t.sym, a, nullptr), ARITH};
    }
    case SPEC_TOK_FUNCTION2: {
      advance();
      expect('(');
      SpecExpr* a = parse_arith(depth + 1);
      expect(',');
      SpecExpr* b = parse_arith(depth + 1);
      expect(')');
      return {node(EXPR_CALL2, t.sym, a, b), ARITH};
    }
    case SPEC_TOK_UNDEFINED:
      advance();
      // An unknown name is reported but does not stop the parse; its EXPR_UNRESOLVED node can be
      // bound later by expr_resolveReference.
      SpecSheetError(13, t.sym->name.c_str(), 1, 0, 0, 0, nullptr);
      return {node(EXPR_UNRESOLVED, t.sym, nullptr, nullptr), ARITH};
    default:
      syntax();
  }
}

Result unary(int depth, bool exprPos) {
  check_depth(depth);
  if (g_tok.type == '-') {
    advance();
    // The sign applies before any binary operator, so "-a^b" groups as (-a)^b.
    Result r = unary(depth + 1, false);
    return {node(EXPR_NEGATE, nullptr, r.e, nullptr), ARITH};
  }
  if (g_tok.type == '+') {
    advance();
    return unary(depth + 1, false);
  }
  return primary(depth, exprPos);
}

int binary_kind(int tok, int level) {
  static const int kLevels[6][4][2] = {
      {{SPEC_TOK_OR, EXPR_OR}},
      {{SPEC_TOK_AND, EXPR_AND}},
      {{SPEC_TOK_EQ, EXPR_EQ}, {SPEC_TOK_NE, EXPR_NE}},
      {{'<', '<'}, {'>', '>'}, {SPEC_TOK_LE, EXPR_LE}, {SPEC_TOK_GE, EXPR_GE}},
      {{'+', '+'}, {'-', '-'}},
      {{'*', '*'}, {'/', '/'}, {'%', '%'}},
  };
  // Zero means the token is no operator at this level. Arithmetic operators, '<' and '>' use their
  // character code as node kind; the rest map to SpecExprKind.
  if (level == 6) return tok == '^' ? '^' : 0;
  for (const auto& p : kLevels[level])
    if (p[0] && p[0] == tok) return p[1];
  return 0;
}

// Levels 0 (||) to 6 (^), all from the left. An operand at expression level
// (a parenthesised logical or conditional) takes no operator.
Result binary(int level, int depth, bool exprPos) {
  check_depth(depth);
  if (level > 6) return unary(depth + 1, exprPos);
  Result left = binary(level + 1, depth + 1, exprPos);
  for (;;) {
    int kind = binary_kind(g_tok.type, level);
    if (!kind) return left;
    if (left.level == EXPRESSION) syntax();
    advance();
    // Parsing the right side one level tighter and looping makes chains group left: "a-b-c" is
    // (a-b)-c. Passing false refuses a parenthesised logical on the right.
    Result right = binary(level + 1, depth + 1, false);
    left = {node(kind, nullptr, left.e, right.e), ARITH};
  }
}

SpecExpr* parse_arith(int depth) {
  // Comparisons and arithmetic only: levels 2 to 6.
  Result r = binary(2, depth, false);
  return r.e;
}

Result parse_expression(int depth) {
  check_depth(depth);
  Result cond = binary(0, depth + 1, true);
  if (g_tok.type != '?') {
    // A chain that used && or || is a logical; it is an expression now.
    bool arith = cond.level == ARITH && cond.e->kind != EXPR_AND && cond.e->kind != EXPR_OR;
    return {cond.e, arith ? ARITH : EXPRESSION};
  }
  advance();
  Result then = parse_expression(depth + 1);
  expect(':');
  // Recursing here makes conditionals group right: "a ? b : c ? d : e" reads as a ? b : (c ? d :
  // e).
  Result otherwise = parse_expression(depth + 1);
  SpecExpr* e = track(expr_addConditional(cond.e, then.e, otherwise.e));
  // expr_addConditional hangs a second node at e->right, which must be listed too or a later error
  // would leak it.
  g_built.push_back(e->right);
  return {e, EXPRESSION};
}

}  // namespace

void c_ss_exerror(const char* message) {
  if (c_ss_exlineno > 1) {
    std::fprintf(stderr, "expression %s: '%s' line %d\n", message, c_ss_entryString, c_ss_exlineno);
    return;
  }
  std::string text = c_ss_entryString ? c_ss_entryString : "";
  std::string shown;
  if (text.empty()) {
    shown = text;
  } else {
    // The position counts characters consumed on the line, so it is the 1-based index of the
    // lookahead token's last character. For "a + * b" it is 5, shown as "a + [*] b".
    size_t pos = c_ss_extokenpos < 1 ? 0 : static_cast<size_t>(c_ss_extokenpos);
    if (pos == 0) shown = "[]" + text;
    else if (pos > text.size()) shown = text + "[]";
    else shown = text.substr(0, pos - 1) + "[" + text[pos - 1] + "]" + text.substr(pos);
  }
  if (std::strcmp(message, "syntax error") != 0) shown = std::string(message) + ": " + shown;
  SpecSheetError(12, shown.c_str(), 1, c_ss_extokenpos - 1, 0, 0, nullptr);
}

int c_ss_exwrap() { return 1; }

size_t c_ss_numberLength(const char* p) { return decimal_length(p); }

const char* lex_syntaxError(const char* message) {
  std::fprintf(stderr, "syntax error:%s line no.%d", message, c_ss_exlineno);
  return message;
}

void* c_ss_exrestartLex(void* any) {
  g_input.clear();
  char chunk[256];
  for (int n; (n = c_ss_getExprChars(chunk, sizeof chunk)) > 0;) g_input.append(chunk, static_cast<size_t>(n));
  // The entry string points into g_input, so it is valid only until the next restart clears that
  // buffer.
  c_ss_entryString = g_input.c_str();
  g_p = c_ss_entryString;
  c_ss_exlineno = 1;
  c_ss_extokenpos = 0;
  return any;
}

int c_ss_exlex() {
  // This shares g_p with the parser but leaves g_tok alone; c_ss_exparse rewinds to the start of
  // the text anyway.
  const Token t = next_token();
  c_ss_exlval.value = t.value;
  c_ss_exlval.symbol = t.sym;
  c_ss_exlval.field = t.field;
  return t.type;
}

int c_ss_exparse() {
  g_p = c_ss_entryString ? c_ss_entryString : "";
  c_ss_exlineno = 1;
  c_ss_extokenpos = 0;
  g_built.clear();
  try {
    advance();
    Result r = parse_expression(0);
    // Leftover tokens are refused, so "a b" fails although "a" alone parses.
    if (g_tok.type != SPEC_TOK_END) syntax();
    // Set only on success, so after a return of 1 it still holds the previous result. Clearing
    // g_built afterwards leaves the tree to the caller.
    c_ss_returnExpr = r.e;
    g_built.clear();
    return 0;
  } catch (const SyntaxError&) {
    // Release every node built by this parse: none is shared yet.
    for (SpecExpr* e : g_built) expr_freeNode(e);
    g_built.clear();
    return 1;
  }
}

SpecExpr* ss_parseExpression(SpecInstance* in, const char* text) {
  c_ss_current = in;
  // The pointer is stored, not copied, and remains set after the return, so the text must outlive
  // any later use of c_ss_entryString.
  c_ss_entryString = text;
  return c_ss_exparse() == 0 ? c_ss_returnExpr : nullptr;
}

