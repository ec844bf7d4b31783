// The delay-file scanner (see sim_sdf.h).
#include "sim/model/sim_sdf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// Cuts the text of a delay file into token codes, one for each call of lex(). A call skips blanks
// and comments, then tries numbers, words, quoted strings and operators in that order, and falls
// back to a single character that is its own code. finish() copies the token's text and remembers
// whether the token was "("; that flag lasts until the next call, where it decides whether a word
// is looked up as a keyword. Text and values are overwritten by later calls, so a caller copies
// what it wants to keep.
const std::unordered_map<std::string, int>& keywordtab() {
  static const std::unordered_map<std::string, int> tab = {
      {"cell", SDF_CELL}, {"celltype", SDF_CELLTYPE}, {"instance", SDF_INSTANCE}, {"delay", SDF_DELAY},
      {"absolute", SDF_ABSOLUTE}, {"increment", SDF_INCREMENT}, {"width", SDF_WIDTH},
      {"timingcheck", SDF_TIMINGCHECK}, {"setup", SDF_SETUP}, {"hold", SDF_HOLD}, {"iopath", SDF_IOPATH},
      {"cond", SDF_COND}, {"condelse", SDF_CONDELSE}, {"port", SDF_PORT}, {"interconnect", SDF_INTERCONNECT},
      {"netdelay", SDF_NETDELAY}, {"device", SDF_DEVICE}, {"delayfile", SDF_DELAYFILE},
      {"sdfversion", SDF_SDFVERSION}, {"design", SDF_DESIGN}, {"date", SDF_DATE}, {"vendor", SDF_VENDOR},
      {"program", SDF_PROGRAM}, {"version", SDF_VERSION}, {"divider", SDF_DIVIDER}, {"voltage", SDF_VOLTAGE},
      {"process", SDF_PROCESS}, {"temperature", SDF_TEMPERATURE}, {"timescale", SDF_TIMESCALE},
      {"posedge", SDF_POSEDGE}, {"negedge", SDF_NEGEDGE}, {"correlation", SDF_CORRELATION}, {"diff", SDF_DIFF},
      {"globalpathpulse", SDF_GLOBALPATHPULSE}, {"nochange", SDF_NOCHANGE},
      {"pathconstraint", SDF_PATHCONSTRAINT}, {"period", SDF_PERIOD}, {"pathpulse", SDF_PATHPULSE},
      {"recovery", SDF_RECOVERY}, {"setuphold", SDF_SETUPHOLD}, {"skew", SDF_SKEW},
      {"skewconstraint", SDF_SKEWCONSTRAINT}, {"sum", SDF_SUM}, {"timingenv", SDF_TIMINGENV},
      {"periodconstraint", SDF_PERIODCONSTRAINT}, {"arrival", SDF_ARRIVAL}, {"departure", SDF_DEPARTURE},
      {"slack", SDF_SLACK}, {"waveform", SDF_WAVEFORM}, {"exception", SDF_EXCEPTION}, {"name", SDF_NAME},
      {"pathpercent", SDF_PATHPERCENT}, {"removal", SDF_REMOVAL}, {"recrem", SDF_RECREM}, {"scond", SDF_SCOND},
      {"ccond", SDF_CCOND}, {"retain", SDF_RETAIN}};
  return tab;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The cast to unsigned char is needed because isalpha() is undefined for negative values, which
// bytes above 127 give where char is signed.
bool id_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '\\'; }
// Points, slashes and brackets belong to a word, so "u1/a[3]" is one identifier, while "a [3]"
// gives an identifier followed by a separate "[" token.
bool id_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '/' || c == '[' ||
         c == ']' || c == '\\';
}

}  // namespace

int sdf_lexinit_lookup(std::string_view word) {
  // The table's keys are lower case, so a lowered copy is looked up; 0 can mean "no keyword"
  // because keyword codes start at 259.
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = keywordtab().find(lower);
  return it == keywordtab().end() ? 0 : it->second;
}

// Expects pos_ to stand just past the token already. A text of 8191 characters passes, one of 8192
// throws.
int sdf_scanner::finish(int code, size_t start) {
  const size_t len = pos_ - start;
  if (len > SDF_YYLMAX) throw sdf_scan_fatal{"token too large, exceeds YYLMAX"};
  text.assign(in_.substr(start, len));
  keyword_flag_ = code == '(';
  return code;
}

int sdf_scanner::lex() {
  const size_t n = in_.size();
  // Reads as a zero byte past the end, so the look-aheads below need no bounds test of their own.
  auto at = [&](size_t i) { return i < n ? in_[i] : '\0'; };
  // White space and comments.
  for (;;) {
    if (pos_ >= n) {
      text.clear();
      keyword_flag_ = false;  // yywrap
      return 0;
    }
    const char c = in_[pos_];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\b') {
      if (c == '\n') ++line;
      ++pos_;
      continue;
    }
    if (c == '/' && at(pos_ + 1) == '/') {
      while (pos_ < n && in_[pos_] != '\n') ++pos_;
      // The newline itself is left for the blank branch, which counts the line.
      continue;
    }
    if (c == '/' && at(pos_ + 1) == '*') {
      pos_ += 2;
      int depth = 1;
      while (depth > 0) {
        if (pos_ >= n) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "incomplete comment (%d)", line);
          throw sdf_scan_fatal{buf};
        }
        if (in_[pos_] == '\n') ++line;
        if (in_[pos_] == '/' && at(pos_ + 1) == '*') {
          ++depth;
          pos_ += 2;
        } else if (in_[pos_] == '*' && at(pos_ + 1) == '/') {
          --depth;
          pos_ += 2;
        } else {
          ++pos_;
        }
      }
      continue;
    }
    break;
  }
  const size_t start = pos_;
  const char c = in_[pos_];

  // Numbers, scalar constants and the edge words 0z and 1z: the longest of
  // the candidate matches wins.
  {
    size_t p = start;
    if (at(p) == '+' || at(p) == '-') ++p;
    size_t d0 = p;
    while (is_digit(at(p))) ++p;
    // A match ends at least one character after its start, so 0 is free to mean "no match" for all
    // the candidates.
    const size_t int_end = p > d0 ? p : 0;  // end of sign+digits, 0 when no digit
    size_t real_end = 0;
    // A point needs a digit after it: ".5" is a real, while "5." is the integer 5 followed by a
    // "." token.
    if (at(p) == '.' && is_digit(at(p + 1))) {
      size_t q = p + 1;
      while (is_digit(at(q))) ++q;
      real_end = q;
    } else if (int_end != 0) {
      real_end = 0;
    }
    // Exponent on either form.
    auto exponent = [&](size_t q) -> size_t {
      if (at(q) != 'e' && at(q) != 'E') return 0;
      size_t r = q + 1;
      if (at(r) == '+' || at(r) == '-') ++r;
      // Without a digit the exponent is refused, so "10e" gives the integer 10 and leaves "e" for
      // the next token.
      if (!is_digit(at(r))) return 0;
      while (is_digit(at(r))) ++r;
      return r;
    };
    if (real_end != 0) {
      if (size_t e = exponent(real_end)) real_end = e;
    } else if (int_end != 0) {
      if (size_t e = exponent(int_end)) real_end = e;
    }
    // Scalar constant: optional "1", apostrophe, b/B, 0/1.
    size_t scalar_end = 0;
    {
      size_t q = start;
      if (at(q) == '1') ++q;
      if (at(q) == '\'' && (at(q + 1) == 'b' || at(q + 1) == 'B') && (at(q + 2) == '0' || at(q + 2) == '1'))
        scalar_end = q + 3;
    }
    size_t edge_end = 0;
    if ((c == '0' || c == '1') && (at(start + 1) == 'z' || at(start + 1) == 'Z')) edge_end = start + 2;
    // For "1'b0" the integer match covers one character and the scalar match four, so the scalar
    // wins; for "1e3" the real beats the integer in the same way.
    const size_t best = std::max({int_end, real_end, scalar_end, edge_end});
    if (best != 0) {
      pos_ = best;
      if (best == scalar_end) {
        ival = in_[best - 1] - '0';
        return finish(SDF_INTEGER, start);
      }
      if (best == edge_end && edge_end > int_end) return finish(c == '0' ? SDF_POSEDGE : SDF_NEGEDGE, start);
      if (best == real_end) {
        // finish() has to run first, because the conversion reads the text it stores.
        const int code = finish(SDF_REAL, start);
        fval = std::strtof(text.c_str(), nullptr);
        return code;
      }
      const int code = finish(SDF_INTEGER, start);
      ival = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
      return code;
    }
  }

  if (id_start(c)) {
    size_t p = start;
    while (p < n && (p == start || id_char(in_[p]))) {
      if (in_[p] == '\\') {
        // Stepping over two characters keeps an escaped blank or parenthesis inside the word.
        p += 2;  // the escaped character, whatever it is
        continue;
      }
      ++p;
    }
    // A backslash as the last character of the input moves p one past the end.
    pos_ = std::min(p, n);
    // finish() overwrites the flag, so it is saved before the call.
    const bool after_paren = keyword_flag_;
    finish(SDF_IDENTIFIER, start);
    if (after_paren) {
      if (int kw = sdf_lexinit_lookup(text)) return kw;
    }
    return SDF_IDENTIFIER;
  }

  if (c == '"') {
    size_t p = start + 1;
    while (p < n && in_[p] != '"' && in_[p] != '\n') ++p;
    // The stored text keeps both quotes. A string cut off by a newline or the end of input does
    // not match, and its opening quote comes out as a single-character token.
    if (p < n && in_[p] == '"') {
      pos_ = p + 1;
      return finish(SDF_QSTRING, start);
    }
  }

  struct op {
    const char* s;
    int code;
  };
  // Three-character operators stand first, since "===" would otherwise be cut into "==" and "=".
  static const op ops[] = {{"===", SDF_CASEEQ}, {"!==", SDF_CASENE}, {">=", SDF_GE}, {"<=", SDF_LE},
                           {"&&", SDF_LOGAND}, {"||", SDF_LOGOR}, {"==", SDF_EQ}, {"!=", SDF_NE},
                           {"^~", SDF_XNOR}, {"~^", SDF_XNOR}, {"~&", SDF_NAND}, {"~|", SDF_NOR},
                           {"<<", SDF_SHL}, {">>", SDF_SHR}};
  for (const op& o : ops) {
    if (in_.substr(start).starts_with(o.s)) {
      pos_ = start + std::char_traits<char>::length(o.s);
      return finish(o.code, start);
    }
  }
  pos_ = start + 1;
  // The cast keeps bytes above 127 positive and below 257, apart from the named token codes.
  return finish(static_cast<unsigned char>(c), start);
}
