// Stand-ins for the behaviour-model generator (see bmg_standins.h).
#include "vhcc/bmg_standins.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vh {

namespace {

std::string outputs;  // the shared text buffer of gvToString

bool has_x_or_z(const Gv* v) {
  return v->kind == 1 && std::any_of(v->bits.begin(), v->bits.end(),
                                     [](std::uint8_t b) { return b >= 2; });
}

// The decimal text of a vector of 0/1 bits, most significant first, by
// repeated division of the bit string by ten.
std::string decimal_text(std::vector<std::uint8_t> bits) {
  std::string digits;
  for (;;) {
    bool all_zero = true;
    unsigned rem = 0;
    for (std::uint8_t& b : bits) {
      unsigned cur = rem * 2 + b;
      b = static_cast<std::uint8_t>(cur / 10);
      rem = cur % 10;
      if (b) all_zero = false;
    }
    digits.push_back(static_cast<char>('0' + rem));
    if (all_zero) break;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace

int gvEQ(const Gv* a, const Gv* b) {
  if (!a && !b) return 1;
  if (!a || !b) return 0;
  if (has_x_or_z(a) || has_x_or_z(b)) {
    std::fputs("Warning: comparisons to a \"don't care or high impedance\" always return fasle\n",
               stderr);
    return 0;
  }
  if (a->kind != b->kind || a->attribute != b->attribute) return 0;
  if (a->kind == 0) return a->intValue == b->intValue;
  return a->bits == b->bits;
}

const char* gvToString(int radix, const Gv* value) {
  if (!value) {
    std::fputs("Internal Error in gvToString, input null value\n", stdout);
    return nullptr;
  }
  if (value->kind == 0) {
    outputs = std::to_string(value->intValue);
    return outputs.c_str();
  }
  if (radix == 0) {
    outputs.clear();
    for (std::uint8_t b : value->bits) outputs.push_back("01xz"[std::min<int>(b, 3)]);
    return outputs.c_str();
  }
  if (radix == 2) {
    outputs = has_x_or_z(value) ? std::string("x") : decimal_text(value->bits);
    return outputs.c_str();
  }
  std::printf("Internal Error in gvToString, radix %d\n", radix);
  return nullptr;
}

int use_bif() { return 1; }

}  // namespace vh
