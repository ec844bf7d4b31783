// Internal: conversions between decimal digit strings and 0/1 bit strings
// for the decimal parser and writer. The bits are packed into 32-bit words
// and converted nine decimal digits at a time, so a 65535-bit value costs a
// few million word operations instead of one pass over the bits per digit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vh::gv_detail {

// The binary digits of a decimal digit string (digits only, any leading
// zeros), most significant first, without leading zeros; "0" (or an empty
// text) gives the single bit 0. When `minus_one` is set the value converted
// is the number minus one (the number must then be at least 1).
std::vector<std::uint8_t> decimal_to_bits(const char* digits, std::size_t len, bool minus_one);

// The decimal text of n bits of 0 and 1, most significant first (n may be
// 0: "0"). No leading zeros.
std::string bits_to_decimal(const std::uint8_t* bits, std::size_t n);

}  // namespace vh::gv_detail
