// Values of the number tokens of the scanner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vc {

// Widest based number the scanner converts (bits); a larger size is cut to
// this width.
inline constexpr std::int64_t VC_MAX_NUMBER_WIDTH = 1 << 24;

// The decimal value of `digits` (underscores ignored) in 32-bit two's
// complement arithmetic (larger values wrap).
std::int32_t unsized_value(std::string_view digits);

// The value of a real number written as digits, an optional point with
// digits, and an optional exponent: the digits on both sides of the point
// form one integer I (underscores ignored); with F fraction digits and
// exponent E the value is I x 10^E / 10^F.
double real_value(std::string_view text);

// The bit string of a based number: `size` the digits written before the
// apostrophe (may be empty), `base` the base letter, `digits` the digits
// after it. One character per bit from 0, 1, x, z and ?, most significant
// first. `clipped` is set when the size was above VC_MAX_NUMBER_WIDTH.
std::string based_bits(std::string_view size, char base, std::string_view digits, bool* clipped);

}  // namespace vc
