// The library's pseudo-random numbers (see xpt_rand in xpt_util.h): two
// multiplicative linear congruential generators (modulus 2147483563,
// multiplier 40014; modulus 2147483399, multiplier 40692) stepped with
// Schrage's decomposition, their bits combined into one 31-bit result.
#include "lib/xpt/xpt_util.h"

namespace {
int64_t s1 = 1;
int64_t s2 = 1;
}  // namespace

void xpt_srand(int32_t seed) {
  if (seed == 0) seed = 3;
  s1 = seed;
  s2 = seed;
}

int32_t xpt_rand() {
  s1 = 40014 * (s1 % 53668) - 12211 * (s1 / 53668);
  if (s1 <= 0) s1 += 2147483563;
  s2 = 40692 * (s2 % 52774) - 3791 * (s2 / 52774);
  if (s2 <= 0) s2 += 2147483399;
  // Bits 15..29 of s1 into bits 16..30, bits 14..29 of s2 into bits 0..15.
  int64_t high = ((s1 >> 15) & 0x7FFF) << 16;
  int64_t low = (s2 >> 14) & 0xFFFF;
  return static_cast<int32_t>(high | low);
}
