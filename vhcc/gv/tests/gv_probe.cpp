// Test probe of the wide-value library: reads one operation per line from
// standard input and prints its result on one line of standard output, for
// the Python oracle (gv_oracle.py) to check.
//
// Operands: "E" the empty vector, else an optional "S" (sign set) and one
// character per bit, most significant first: 0, 1, x (code 2), z (255), and
// 3, 7, 9 for the codes 3, 127 and 254 (all of which read as z). Texts are
// given in hexadecimal bytes ("-" for the empty text).
//
// Results: a vector prints as "<bits> s=<sign> c=<carry>" (bits in the same
// letters, any other code as "(n)"), a missing vector as "null"; most lines
// end with " e=<wbvErrno>".
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "vhcc/gv/gv_value.h"
#include "vhcc/gv/gv_wbv.h"

using namespace vh;

namespace {

std::uint8_t code_of(char c) {
  switch (c) {
    case '0': return 0;
    case '1': return 1;
    case 'x': return 2;
    case 'z': return 255;
    case '3': return 3;
    case '7': return 127;
    case '9': return 254;
    default: return 200;
  }
}

Wbv* operand(const std::string& tok) {
  Wbv* v = strToWbv("", WBV_BINARY);
  if (tok == "E" || tok == "SE") {
    v->sign = tok == "SE";
    return v;
  }
  std::size_t k = 0;
  if (!tok.empty() && tok[0] == 'S') {
    v->sign = 1;
    k = 1;
  }
  for (; k < tok.size(); ++k) wbvAppendCode(v, code_of(tok[k]));
  return v;
}

Gv* gv_operand(const std::string& tok) { return gvCreateFromWBV(operand(tok), 0); }

std::string bits_text(const Wbv* v) {
  std::string s;
  for (std::uint32_t k = 0; k < v->numBits; ++k) {
    const unsigned c = v->bits[k];
    if (c == 0) s += '0';
    else if (c == 1) s += '1';
    else if (c == 2) s += 'x';
    else if (c == 255) s += 'z';
    else s += "(" + std::to_string(c) + ")";
  }
  return s.empty() ? "E" : s;
}

std::string vec(const Wbv* v) {
  if (!v) return "null";
  return bits_text(v) + " s=" + std::to_string(v->sign) + " c=" + std::to_string(v->carry);
}

std::string unhex(const std::string& h) {
  if (h == "-") return "";
  std::string s;
  for (std::size_t k = 0; k + 1 < h.size(); k += 2) s += static_cast<char>(std::stoi(h.substr(k, 2), nullptr, 16));
  return s;
}

std::string hex(const char* text) {
  if (!text) return "null";
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    s += kDigits[c >> 4];
    s += kDigits[c & 15];
  }
  return s.empty() ? "-" : s;
}

std::string e() { return " e=" + std::to_string(wbvErrno); }

// The vector and the result code after the call that made it.
std::string ve(const Wbv* v) {
  std::string s = vec(v);
  s += e();
  return s;
}

std::string run(std::istringstream& in) {
  std::string op;
  in >> op;
  std::string ta, tb;
  if (op == "and" || op == "or" || op == "nand" || op == "nor" || op == "xor" || op == "add" || op == "sub" ||
      op == "mul" || op == "eq" || op == "gt" || op == "ge") {
    in >> ta >> tb;
    Wbv* a = operand(ta);
    Wbv* b = operand(tb);
    wbvErrno = 99;
    if (op == "and") return ve(wbvAnd(a, b));
    if (op == "or") return ve(wbvOr(a, b));
    if (op == "nand") return ve(wbvNand(a, b));
    if (op == "nor") return ve(wbvNor(a, b));
    if (op == "xor") return ve(wbvXor(a, b));
    if (op == "add") return ve(wbvAdd(a, b));
    if (op == "sub") return ve(wbvSub(a, b));
    if (op == "mul") return ve(wbvMultiply(a, b));
    if (op == "eq") return std::to_string(wbvEQ(a, b));
    if (op == "gt") return std::to_string(wbvGT(a, b));
    return std::to_string(wbvGE(a, b));
  }
  if (op == "not") {
    in >> ta;
    return ve(wbvNot(operand(ta)));
  }
  if (op == "lsh" || op == "rlsh" || op == "rash") {
    int count = 0, fill = 0;
    in >> ta >> count;
    if (op != "rash") in >> fill;
    Wbv* a = operand(ta);
    a->carry = 7;  // shows whether a shift by 0 leaves the carry
    Wbv* r = op == "lsh" ? wbvLeftShift(a, count, fill)
             : op == "rlsh" ? wbvRightLogicalShift(a, count, fill)
                            : wbvRightArithmeticShift(a, count);
    return ve(r) + " a=" + vec(a);
  }
  if (op == "fx") {
    int start = 0, size = 0;
    in >> ta >> start >> size;
    Wbv* a = operand(ta);
    wbvErrno = 99;
    return ve(wbvFieldExtract(a, start, size));
  }
  if (op == "toint") {
    in >> ta;
    const int value = wbvToInt(operand(ta));
    std::string s = std::to_string(value);
    return s + e();
  }
  if (op == "parse") {
    int radix = 0;
    std::string h;
    in >> radix >> h;
    const std::string text = unhex(h);
    Wbv* v = strToWbv(text.c_str(), radix);
    return ve(v) + " n=" + std::to_string(wbvNumCharParsed) +
           " p=" + std::to_string(wbvLastCharPtr - text.c_str());
  }
  if (op == "str") {
    int radix = 0;
    in >> radix >> ta;
    return hex(wbvToStr(operand(ta), radix));
  }
  if (op == "gvstr") {
    int radix = 0;
    std::string h;
    in >> radix >> h;
    const std::string text = unhex(h);
    Gv* g = gvNew(radix, text.c_str(), 0);
    return hex(gvToString(radix, g));
  }
  if (op == "gvnot" || op == "gvoldand" || op == "gveq" || op == "gvne" || op == "gvgt" || op == "gvge" ||
      op == "gvlt" || op == "gvle" || op == "gveqz") {
    in >> ta;
    if (op != "gvnot" && op != "gveqz") in >> tb;
    Gv* a = gv_operand(ta);
    if (op == "gvnot") {
      Gv* r = gvNot(a);
      return vec(r ? r->wbvp : nullptr) + " a=" + vec(a->wbvp);
    }
    if (op == "gveqz") return std::to_string(gvEQZero(a));
    Gv* b = gv_operand(tb);
    if (op == "gvoldand") {
      Gv* r = gvOldAnd(a, b);
      return vec(r ? r->wbvp : nullptr);
    }
    if (op == "gveq") return std::to_string(gvEQ(a, b));
    if (op == "gvne") return std::to_string(gvNE(a, b));
    if (op == "gvgt") return std::to_string(gvGT(a, b));
    if (op == "gvge") return std::to_string(gvGE(a, b));
    if (op == "gvlt") return std::to_string(gvLT(a, b));
    return std::to_string(gvLE(a, b));
  }
  if (op == "gvshift" || op == "gvrotate" || op == "gvlong") {
    std::string dir;
    int count = 0, fill = 0, m = 0;
    in >> ta >> dir >> count;
    if (op != "gvrotate") in >> fill;
    if (op == "gvlong") in >> m;
    Gv* a = gv_operand(ta);
    if (op == "gvshift") gvShift(a, dir[0], count, fill);
    else if (op == "gvrotate") gvRotate(a, dir[0], count);
    else gvLongShift(a, dir[0], count, fill, m);
    return vec(a->wbvp);
  }
  return "unknown " + op;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    const std::string out = run(in);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}
