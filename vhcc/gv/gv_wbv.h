// Wide bit vectors of the VHDL compiler: the storage layer of its wide values.
//
// A `Wbv` holds up to 65535 bits, one byte per bit, most significant first.
// Bit codes: 0, 1, 2 (x, unknown) and 255 (z, high impedance); every code
// from 3 to 254 also reads as z: the letter map prints "z" for it and every
// operation table looks it up in its z row and column. The parser and the
// tables store z as 255; a code from 3 to 254 is only ever stored when a
// caller passes one (a fill code, `wbvSetBit`).
//
// Bit i, counted from 0 at the least significant end (the numbering of
// `wbvGetBit`, `wbvSetBit` and `wbvFieldExtract`), is `bits[numBits-1-i]`.
//
// Ownership: vectors and their arrays come from the base library's checked
// allocator and are never released (`wbvFree` does nothing), so a vector may
// be shared freely. Operations that return a new vector leave their operands
// as they were; `wbvNot`, the three shifts and `wbvSetBit` change their
// argument and return it.
//
// Result codes: the parser, the shifts, `wbvNot`, `wbvGetBit`, `wbvSetBit`,
// `wbvFieldExtract` (on failure), `wbvToInt`, `wbvSub` and `strToHex` set
// `wbvErrno`; every other routine leaves it as it was.
//
// Width limit: a vector never exceeds 65535 bits (`kWbvMaxBits`). An
// operation whose result would be wider prints an "Internal Error" line on
// standard error and returns null; the binary, octal and hexadecimal parser
// stops at the first character whose bits do not fit and leaves WBV_OVERFLOW
// (-5) in `wbvErrno`; a decimal text whose value does not fit gives the
// empty vector with WBV_OVERFLOW, a count of 0 and the pointer at the text.
//
// Shared text and scratch: every writer returns its text in the shared buffer
// `outputs`, valid until the next writer or decimal parse; the compares align
// their operands in `resultBits` and leave `bits1`/`bits2` until the next
// compare. Both buffers grow with the widest value seen. One thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vh {

inline constexpr std::uint32_t kWbvMaxBits = 65535;

// Bit codes.
inline constexpr std::uint8_t WBV_0 = 0;
inline constexpr std::uint8_t WBV_1 = 1;
inline constexpr std::uint8_t WBV_X = 2;
inline constexpr std::uint8_t WBV_Z = 255;

// Result codes held in `wbvErrno`.
enum : int {
  WBV_OK = 0,
  WBV_ILL_CHAR = -1,
  WBV_ILL_BASE = -2,
  WBV_ILL_SHIFT_COUNT = -3,
  WBV_INVALID_NUMBER = -4,
  WBV_OVERFLOW = -5,
};

// Radix codes shared by the parser, the writers and the wide values.
enum : int { WBV_BINARY = 0, WBV_OCTAL = 1, WBV_DECIMAL = 2, WBV_HEX = 3 };

// The wide bit vector. `numBits` <= `capacity`; `bits` has `capacity` bytes
// (null when `capacity` is 0). The four text arrays exist only while
// `wbvDebugCompile` is on (capacity + 4 bytes each), else they are null.
struct Wbv {
  std::uint8_t sign = 0;      // 1: reads as a negative two's-complement number
  std::uint8_t carry = 0;     // carry / top bit / last bit shifted out
  std::uint32_t numBits = 0;  // bits in use (at most kWbvMaxBits)
  std::uint32_t capacity = 0; // bytes in `bits`
  std::uint8_t* bits = nullptr;
  char* binaryText = nullptr;
  char* octalText = nullptr;
  char* decimalText = nullptr;
  char* hexText = nullptr;
};

// Fixed maps between characters and codes.
extern const std::array<std::uint8_t, 256> mapAsciiToBV;  // "0"->0 "1"->1 "x""X"->2 else 255
extern const std::array<char, 256> mapBVToAscii;          // 0 "0", 1 "1", 2 "x", 3..255 "z"

// Library state (one thread; see the header comment).
extern int wbvErrno;
extern int wbvNumCharParsed;
extern const char* wbvLastCharPtr;
extern int wbvDebugCompile;
extern int lclDebug;
extern std::vector<char> outputs;              // shared text buffer of the writers
extern std::vector<std::uint8_t> resultBits;   // shared alignment scratch
extern const std::uint8_t* bits1;
extern const std::uint8_t* bits2;

// ---- Storage (wide bit vectors) ----

// A new empty vector with room for n bits (n may be 0: no array). Null with
// an internal-error line when n exceeds the width limit.
Wbv* wbvInit(int n);
// A new vector with v's capacity, width, sign and bytes; carry 0.
Wbv* wbvDup(const Wbv* v);
// A zero-filled array of n bytes (null for 0), from the checked allocator.
std::uint8_t* wbvMalloc(std::size_t n);
// A zero-filled array of n bytes holding the first `old_n` bytes of `old`,
// which is released; null `old` gives a plain new array.
std::uint8_t* wbvRealloc(std::uint8_t* old, std::size_t old_n, std::size_t n);
// Does nothing: vectors live until the process ends.
void wbvFree(Wbv* v);
// b * ((a + b - 1) / b).
int roundUp(int a, int b);
// Appends one bit as the new least significant bit; storage grows by 16.
// False (nothing appended) when the vector already has kWbvMaxBits bits.
bool wbvAppendCode(Wbv* v, int code);
// As wbvAppendCode with mapAsciiToBV[c].
bool wbvAppendChar(Wbv* v, int c);
// Grows the storage of v (bits and debug texts, contents kept) in steps of
// 16 until it has room for n bits.
void wbvGrowTo(Wbv* v, std::uint32_t n);
// Right-justified building: stores the code as the new most significant bit
// at the end of the array (the bits sit at the array's end); leftJustify
// moves them to the front. Both return v; wbvPrepend returns null when the
// vector is full (kWbvMaxBits bits).
Wbv* wbvPrepend(Wbv* v, int code);
Wbv* leftJustify(Wbv* v);

// The code of bit i (0: least significant), or 255 with WBV_INVALID_NUMBER.
int wbvGetBit(const Wbv* v, int i);
// Stores the code (unmapped) at bit i and sets `sign` to the top bit; an
// index outside the vector leaves v unchanged with WBV_INVALID_NUMBER.
Wbv* wbvSetBit(Wbv* v, int code, int i);

// The text for the current `wbvErrno` (fixed text).
const char* wbvErrnoToStr();
// Debug shadows: strToHex fills `hexText` (lower-case digits, "?" for a group
// holding x or z, which sets WBV_INVALID_NUMBER) and returns it; the other
// two return v unchanged.
char* strToHex(Wbv* v);
Wbv* strToOctal(Wbv* v);
Wbv* strToDecimal(Wbv* v);
// While `wbvDebugCompile` is on, writes the letters of v into `binaryText`
// and calls strToHex; otherwise does nothing. Called by every operation that
// builds or changes a vector.
void wbvRefreshDebug(Wbv* v);

// ---- Parsing ----

// Reads text in the radix (0 binary, 1 octal, 2 decimal, 3 hexadecimal) into
// a new vector; null for another radix (WBV_ILL_BASE). Sets wbvErrno,
// wbvNumCharParsed and wbvLastCharPtr. The text must not be null.
Wbv* strToWbv(const char* text, int radix);
// Converts decimal text (digits, optional leading "-") into the empty vector
// v; a negative number -N becomes two's complement with one bit more than the
// binary digits of N-1, `sign` 1. Null text: internal-error line, null.
Wbv* decimalToWbv(Wbv* v, const char* text);
// Normal form of decimal text (may write "0" at the text's start).
char* skipLeadingZero(char* text);
// dst = src - 1 for a positive digit string without leading zeros.
void decimalMin1(char* dst, const char* src);
// Adds one to a digit string in place (needs room for one more character).
void decimalPlus1(char* text);
// A new 32-bit vector of the value; `sign` is bit 31.
Wbv* intToWbv(int value);
// 1 when binary (base 2) or hexadecimal (base 16) text fits 32 bits.
int wbvFitsInInt(const char* text, int base);

// ---- Arithmetic, logic, shifts, compares ----
// Operands are aligned at their least significant bits, the narrower one
// read as 0 above its width whatever its sign. The two-operand operations
// expect vectors, not null.

Wbv* wbvAnd(const Wbv* a, const Wbv* b);
Wbv* wbvNand(const Wbv* a, const Wbv* b);
Wbv* wbvOr(const Wbv* a, const Wbv* b);
Wbv* wbvNor(const Wbv* a, const Wbv* b);
Wbv* wbvXor(const Wbv* a, const Wbv* b);
// Complements v in place (x and z stay); `sign` becomes the top bit.
Wbv* wbvNot(Wbv* v);
// a + b in max(na, nb) bits, one more when the final carry is 1 and neither
// operand is signed; `carry` is the final carry.
Wbv* wbvAdd(const Wbv* a, const Wbv* b);
// (a - b) modulo 2^max(na, nb); `carry` is the top bit of the result.
Wbv* wbvSub(const Wbv* a, const Wbv* b);
// The unsigned product in na + nb + 1 bits (empty when a is empty); null
// with an internal-error line when that exceeds the width limit.
Wbv* wbvMultiply(const Wbv* a, const Wbv* b);
// In-place shifts. A count above numBits or below 0 gives null and
// WBV_ILL_SHIFT_COUNT; a null v gives null and WBV_INVALID_NUMBER; a count of
// 0 leaves the bits and `carry` unchanged. The left shift maps a letter or
// digit fill through mapAsciiToBV; the right logical shift writes the fill
// as a code; the arithmetic shift fills with the old top bit.
Wbv* wbvLeftShift(Wbv* v, int count, int fill);
Wbv* wbvRightLogicalShift(Wbv* v, int count, int fill);
Wbv* wbvRightArithmeticShift(Wbv* v, int count);
// A new vector of bits start .. start+size-1 of v; null with
// WBV_INVALID_NUMBER when the field is not inside v.
Wbv* wbvFieldExtract(const Wbv* v, int start, int size);
// Aligns a and b (zero-extending the narrower in `resultBits`), points
// bits1/bits2 at the aligned codes and returns the common width.
int operandLength(const Wbv* a, const Wbv* b);
// Compares of the aligned codes as stored (0 < 1 < x < z codes).
int wbvEQ(const Wbv* a, const Wbv* b);
int wbvGT(const Wbv* a, const Wbv* b);
int wbvGE(const Wbv* a, const Wbv* b);

// ---- Text writers (text in `outputs`) ----

// Text of v in the radix, or null with an internal-error line (null vector,
// no bits, width 0, radix outside 0..3). Octal and hexadecimal keep leading
// zeros; hexadecimal is upper case; decimal is two's complement when `sign`.
const char* wbvToStr(const Wbv* v, int radix);
const char* wbvToBinary(const Wbv* v);
const char* wbvToOctal(const Wbv* v);
const char* wbvToHex(const Wbv* v);
const char* wbvToDecimal(const Wbv* v);
// "0".."9", "A".."F" for 0..15; otherwise an internal-error line and 0.
char valToHexASCII(int value);
// Steps of the decimal writer over codes read most significant first.
int bin2Dec(const std::uint8_t* codes, int n);
int binGE10(std::uint8_t* codes, int n);
int binDiv1010(std::uint8_t* src, const int* dividend_len, std::uint8_t* dst, int* quotient_len);
Wbv* onesComplement(Wbv* v);
Wbv* leftShiftOneBit(Wbv* v);
// The signed 32-bit value of the low 32 bits; WBV_OVERFLOW for x/z among
// them or a nonzero bit above bit 31.
int wbvToInt(const Wbv* v);

}  // namespace vh
