/*
 * Cuts the next token from the text by trying a fixed chain of rules at the current offset:
 * comments, names, directives, numbers, strings, operators, single characters and white space. A
 * rule that skips text restarts the loop. One that finds too little to match falls through to the
 * rules after it, down to a last one that takes a single character, so the scan keeps moving until
 * the end. Offset and line count are passed on to zVutil as the scan goes, so they are shared
 * state and not private to one scanner.
 */
#include "ridovedor/vr_lex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ridovedor/vreader.h"

namespace rv {
namespace {

const char* const kKeywords[] = {
    "always", "assign", "begin", "case", "defparam", "end", "endcase", "endfunction", "endmodule", "endprimitive",
    "endspecify", "endtable", "endtask", "event", "function", "highz0", "highz1", "initial", "inout", "input",
    "integer", "large", "macromodule", "medium", "module", "output", "parameter", "primitive", "pull0", "pull1",
    "real", "reg", "scalared", "small", "specify", "strong0", "strong1", "supply0", "supply1", "table", "task",
    "time", "tri", "tri0", "tri1", "triand", "trior", "trireg", "vectored", "wand", "weak0", "weak1", "wire", "wor",
};
const char* const kGates[] = {
    "and",  "buf",  "nand",  "nor",   "not",    "or",   "xnor",    "xor",      "bufif0",  "bufif1",   "notif0", "notif1",   "nmos",
    "rnmos", "pmos", "rpmos", "cmos", "rcmos", "pulldown", "pullup", "tran", "rtran", "tranif0", "rtranif0", "tranif1", "rtranif1",
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '$'; }
// strchr also finds the terminating zero, so a zero character in the text has to be ruled out
// first.
bool is_base(char c) { return c != 0 && std::strchr("bBoOdDhH", c) != nullptr; }
bool is_value_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X' || c == 'z' ||
         c == 'Z' || c == '_';
}

}  // namespace

// The kind is tested first because an escaped name such as \module has the text of a keyword but
// is a Tk::Name.
bool Token::kw(const char* k) const { return kind == Tk::Kw && std::strcmp(text, k) == 0; }

void Lexer::check_length(std::size_t len) const {
  if (len > 8191) {
    std::fprintf(stderr, "token too large, exceeds YYLMAX\n");
    std::fflush(stderr);
    std::exit(2);
  }
}

void Lexer::advance(std::size_t len) {
  // The offset changes nowhere else, which keeps charpos_ equal to pos_ after each step.
  pos_ += len;
  zVutil::charpos_ = static_cast<std::int64_t>(pos_);
}

Token Lexer::next() {
  const std::size_t n = s_.size();
  const char* s = s_.data();
  for (;;) {
    Token t;
    t.pos = static_cast<std::int64_t>(pos_);
    // pos_ stays at the end, so further calls return Tk::Eof again. A caller that drops tokens in
    // a loop has to test for it.
    if (pos_ >= n) return t;
    const std::size_t p = pos_;
    const char c = s[p];
    const char c1 = p + 1 < n ? s[p + 1] : 0;
    const bool bol = p == 0 || s[p - 1] == '\n';

    // Comments and pragmas.
    if (c == '/' && c1 == '/') {
      std::size_t eol = s_.find('\n', p);
      if (eol != std::string::npos) {
        // The line end is left in place for the newline branch, where it is counted.
        std::size_t len = eol - p;
        check_length(len);
        advance(len);
        if (s_.compare(p, 15, "//ceStartIgnore") == 0) return t.kind = Tk::StartIgnore, t.text = "//ceStartIgnore", t;
        if (s_.compare(p, 13, "//ceEndIgnore") == 0) return t.kind = Tk::EndIgnore, t.text = "//ceEndIgnore", t;
        continue;
      }
    } else if (c == '/' && c1 == '*') {
      advance(2);
      // Line ends inside a block comment never reach the newline branch, so they are counted here.
      while (pos_ < n && !(s[pos_] == '*' && pos_ + 1 < n && s[pos_ + 1] == '/')) {
        if (s[pos_] == '\n') zVutil::newline();
        advance(1);
      }
      advance(pos_ < n ? 2 : 0);
      continue;
    }

    // Names and keywords.
    if (is_letter(c) || c == '_') {
      std::size_t e = p + 1;
      while (e < n && is_ident_char(s[e])) ++e;
      std::size_t len = e - p;
      check_length(len);
      advance(len);
      // Comparing the length first keeps end from matching endmodule. A word that is neither
      // keyword nor gate becomes a name.
      for (const char* k : kKeywords)
        if (std::strlen(k) == len && s_.compare(p, len, k) == 0) return t.kind = Tk::Kw, t.text = k, t;
      for (const char* k : kGates)
        if (std::strlen(k) == len && s_.compare(p, len, k) == 0) return t.kind = Tk::Gate, t.text = k, t;
      t.text = zVutil::buffer(s + p, len);
      // The kind is settled when the word is scanned, so a primitive must be known by then. A
      // token already read ahead is not looked up again.
      t.kind = zVutil2::is_a_known_udp(t.text) ? Tk::Udp : Tk::Name;
      return t;
    }
    if (c == '\\' || c == '$') {
      std::size_t e = p + 1;
      if (c == '\\')
        while (e < n && !std::strchr(" \t\n\f\r", s[e])) ++e;
      else
        while (e < n && is_ident_char(s[e])) ++e;
      // A backslash or dollar sign with nothing after it is no name and ends up as Tk::Other.
      if (e > p + 1) {
        check_length(e - p);
        advance(e - p);
        t.text = c == '\\' ? zVutil::buffer(s + p + 1, e - p - 1) : zVutil::buffer(s + p, e - p);
        t.kind = zVutil2::is_a_known_udp(t.text) ? Tk::Udp : Tk::Name;
        return t;
      }
    }

    // Directives at a line start.
    if (c == '`' && bol) {
      std::size_t eol = s_.find('\n', p);
      std::size_t e = eol == std::string::npos ? n : eol;
      if (e > p + 1) {
        check_length(e - p);
        advance(e - p);
        // A known directive with other text behind it on its line is dropped like an unknown one.
        auto only_blanks_after = [&](std::size_t from) {
          for (std::size_t i = from; i < e; ++i)
            if (s[i] != ' ' && s[i] != '\t') return false;
          return eol != std::string::npos;
        };
        if (s_.compare(p, 11, "`celldefine") == 0 && only_blanks_after(p + 11))
          return t.kind = Tk::CellDefine, t.text = "`celldefine", t;
        if (s_.compare(p, 14, "`endcelldefine") == 0 && only_blanks_after(p + 14))
          return t.kind = Tk::EndCellDefine, t.text = "`endcelldefine", t;
        continue;
      }
    }

    // Numbers: the longest of the number rules.
    auto based_tail = [&](std::size_t q) -> std::size_t {  // at "'": end of a based number, or 0
      if (q >= n || s[q] != '\'' || q + 1 >= n || !is_base(s[q + 1])) return 0;
      std::size_t e = q + 2;
      while (e < n && s[e] == ' ') ++e;
      if (e < n && (s[e] == '+' || s[e] == '-')) ++e;
      // Marks where the digits must start, after blanks and one sign, so 4'b- without a digit is
      // no based number.
      std::size_t d = e;
      while (e < n && is_value_digit(s[e])) ++e;
      return e > d ? e : 0;
    };
    std::size_t best = 0;
    Tk kind = Tk::Other;
    if (c == '\'') {
      if (std::size_t e = based_tail(p)) best = e - p, kind = Tk::Based;
    } else if (is_digit(c) || ((c == '+' || c == '-') && is_digit(c1))) {
      if (is_digit(c)) {
        std::size_t e = p;
        while (e < n && is_digit(s[e])) ++e;
        while (e < n && s[e] == ' ') ++e;
        // Blanks may stand between size and quote: 8 'hFF is one token of 6 characters, which
        // beats the plain 8.
        if (std::size_t b = based_tail(e)) best = b - p, kind = Tk::Based;
      }
      std::size_t e = p + (is_digit(c) ? 0 : 1) + 1;
      while (e < n && (is_digit(s[e]) || s[e] == '_')) ++e;
      std::size_t int_end = e;
      auto exponent = [&](std::size_t q) -> std::size_t {
        if (q >= n || (s[q] != 'e' && s[q] != 'E')) return 0;
        ++q;
        if (q < n && (s[q] == '+' || s[q] == '-')) ++q;
        std::size_t d = q;
        while (q < n && (is_digit(s[q]) || s[q] == '_')) ++q;
        return q > d ? q : 0;
      };
      std::size_t frac_end = 0;
      if (int_end < n && s[int_end] == '.') {
        std::size_t q = int_end + 1;
        while (q < n && (is_digit(s[q]) || s[q] == '_')) ++q;
        if (q > int_end + 1) frac_end = q;
      }
      // For -12.5e3 the ends lie 7, none, 5 and 3 characters from p, so the first wins and the
      // token is a real. The strict comparison below keeps the earlier rule on a tie.
      std::size_t cand[4] = {frac_end ? exponent(frac_end) : 0, exponent(int_end), frac_end, int_end};
      Tk kinds[4] = {Tk::Real, Tk::Real, Tk::Real, Tk::Dec};
      for (int i = 0; i < 4; ++i)
        if (cand[i] && cand[i] - p > best) best = cand[i] - p, kind = kinds[i];
    }
    if (best > 0) {
      check_length(best);
      advance(best);
      t.kind = kind;
      t.text = zVutil::buffer(s + p, best);
      return t;
    }

    // Strings.
    if (c == '"') {
      std::size_t e = p + 1;
      while (e < n && s[e] != '"' && s[e] != '\n') ++e;
      // An empty string, or one not closed on its line, does not match, and its quote comes out as
      // Tk::Other.
      if (e < n && s[e] == '"' && e > p + 1) {
        check_length(e + 1 - p);
        advance(e + 1 - p);
        t.kind = Tk::String;
        t.text = zVutil::buffer(s + p + 1, e - p - 1);
        return t;
      }
    }

    // Operators of more than one character, and "|" and ">".
    static const char* const kOps[] = {"===", "!==", "~^", "~&", "||", "^~", "^|", ">>", ">=", "==", "<=", "<<", "&&", "!=", "|", ">"};
    // The first match wins, so a longer operator must stand before its own prefix in kOps: ===
    // before ==, || before |, >= before >.
    bool op = false;
    for (const char* o : kOps) {
      std::size_t len = std::strlen(o);
      if (s_.compare(p, len, o) == 0) {
        advance(len);
        t.kind = Tk::Other;
        t.text = o;
        op = true;
        break;
      }
    }
    if (op) return t;
    if (c != 0 && std::strchr("#(),.:;=@[]{}~^?</-+*&%!", c)) {
      advance(1);
      t.kind = Tk::Char;
      t.ch = c;
      t.text = zVutil::buffer(s + p, 1);
      return t;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '\r') {
      std::size_t e = p;
      while (e < n && (s[e] == ' ' || s[e] == '\t' || s[e] == '\f' || s[e] == '\r')) ++e;
      check_length(e - p);
      advance(e - p);
      continue;
    }
    if (c == '\n') {
      advance(1);
      zVutil::newline();
      continue;
    }
    advance(1);
    t.kind = Tk::Other;
    t.text = zVutil::buffer(s + p, 1);
    return t;
  }
}

}  // namespace rv
