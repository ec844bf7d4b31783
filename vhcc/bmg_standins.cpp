// Stand-ins for the behaviour-model generator (see bmg_standins.h).
#include "vhcc/bmg_standins.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "vhcc/vh_predefined.h"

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

namespace {
int bif_optimization_level = 0;
int smart_inc_or_dec = 1;
int line_numbers = 1;

// digits * 10 + add over a most-significant-first bit vector.
void times_ten_plus(std::vector<std::uint8_t>& bits, unsigned add) {
  unsigned carry = add;
  for (auto it = bits.rbegin(); it != bits.rend(); ++it) {
    const unsigned v = *it * 10u + carry;
    *it = static_cast<std::uint8_t>(v & 1u);
    carry = v >> 1;
  }
  while (carry) {
    bits.insert(bits.begin(), static_cast<std::uint8_t>(carry & 1u));
    carry >>= 1;
  }
}
}  // namespace

Gv* gvNew(int radix, const char* digits, int attribute) {
  if (!digits) {
    std::fputs("Internal Error in gvNew, input null string\n", stdout);
    return nullptr;
  }
  auto* v = new Gv;  // lives until the program ends, like every tree object
  v->attribute = attribute;
  const int per_digit = radix == 0 ? 1 : radix == 1 ? 3 : 4;
  if (radix == 2) {
    v->bits = {0};
    for (const char* p = digits; *p; ++p)
      if (*p >= '0' && *p <= '9') times_ten_plus(v->bits, static_cast<unsigned>(*p - '0'));
    while (v->bits.size() > 1 && v->bits.front() == 0) v->bits.erase(v->bits.begin());
    return v;
  }
  for (const char* p = digits; *p; ++p) {
    const char c = *p;
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (radix == 0 && value != 0 && value != 1) {
      v->bits.push_back(c == 'z' || c == 'Z' ? 255 : 2);
      continue;
    }
    if (value < 0) value = 0;
    for (int b = per_digit - 1; b >= 0; --b) v->bits.push_back(static_cast<std::uint8_t>((value >> b) & 1));
  }
  return v;
}

int gvLength(const Gv* value) {
  if (!value) {
    std::fputs("Internal Error in gvLength, input null value\n", stdout);
    return 0;
  }
  return value->kind == 0 ? 32 : static_cast<int>(value->bits.size());
}

void set_bif_optimization_level_option(int level) { bif_optimization_level = level; }
void reset_smart_inc_or_dec_option() { smart_inc_or_dec = 0; }
void no_line_number() { line_numbers = 0; }

int check_bml_state(const slisp_object* object) {
  if (!object || object->kind != KIND_ID) return 0;
  const id_record* id = static_cast<const id_record*>(object);
  for (const id_record* s :
       {stdbml_A0_id, stdbml_A1_id, stdbml_AX_id, stdbml_P0_id, stdbml_P1_id, stdbml_PX_id,
        stdbml_F0_id, stdbml_F1_id, stdbml_FX_id, stdbml_AP0_id, stdbml_AP1_id, stdbml_PF0_id,
        stdbml_PF1_id, stdbml_AF0_id, stdbml_AF1_id, stdbml_PFX_id, stdbml_FPX_id, stdbml_AFX_id,
        stdbml_FAX_id, stdbml_APX_id, stdbml_PAX_id, stdbml_U_id, stdbml_C_id})
    if (s && s == id) return 1;
  return 0;
}

}  // namespace vh
