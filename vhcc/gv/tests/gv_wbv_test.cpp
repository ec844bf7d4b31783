// Wide bit vectors: storage, parsing, operations and writers on the cases
// their rules single out, the internal-error lines, and the width limits.
#include <cstring>
#include <string>
#include <vector>

#include "vhcc/gv/tests/gv_test_util.h"

namespace {

using namespace vh;
using gvtest::L;
using gvtest::printed;
using gvtest::S;
using gvtest::W;

// Pins when the bit array grows. Code that writes to bits directly depends on capacity, and a
// vector made with size 0 has no array at all until the first append.
TEST(WbvStorage, GrowthBySixteen) {
  Wbv* v = wbvInit(0);
  EXPECT_EQ(v->numBits, 0u);
  EXPECT_EQ(v->capacity, 0u);
  EXPECT_EQ(v->bits, nullptr);
  ASSERT_TRUE(wbvAppendCode(v, 1));
  EXPECT_EQ(v->capacity, 16u);
  // The 31 appends leave one place free. Filling that last place already grows the array by 16, so
  // 32 bits end up with a capacity of 48, not 32.
  Wbv* w = wbvInit(32);
  for (int k = 0; k < 31; ++k) wbvAppendChar(w, k % 2 ? '1' : '0');
  EXPECT_EQ(w->capacity, 32u);
  wbvAppendChar(w, 'x');
  EXPECT_EQ(w->capacity, 48u);
  EXPECT_EQ(w->numBits, 32u);
  EXPECT_EQ(w->bits[31], WBV_X);
  // Appending keeps the bits; a duplicate copies the whole capacity.
  Wbv* d = wbvDup(w);
  EXPECT_EQ(L(d), L(w));
  EXPECT_EQ(d->capacity, 48u);
}

// Right-justified building: bits arrive least significant first and sit at
// the end of the array until leftJustify moves them to the front.
TEST(WbvStorage, PrependAndJustify) {
  Wbv* v = wbvInit(0);
  // The 19 digits pass the first 16 places, so the capacity ends at 32 and the bits held so far
  // must survive the move to the larger array.
  const std::string lsb_first = "1101001110100101110";  // 19 bits: crosses one growth
  for (char c : lsb_first) ASSERT_EQ(wbvPrepend(v, c - '0'), v);
  EXPECT_EQ(v->capacity, 32u);
  EXPECT_EQ(v->numBits, 19u);
  leftJustify(v);
  EXPECT_EQ(L(v), std::string(lsb_first.rbegin(), lsb_first.rend()));
  // The places behind the 19 bits must read 0 after the move; codes left over from the
  // right-justified layout would show here.
  for (std::uint32_t k = v->numBits; k < v->capacity; ++k) EXPECT_EQ(v->bits[k], 0) << k;
  EXPECT_EQ(roundUp(17, 16), 32);
  EXPECT_EQ(roundUp(32, 16), 32);
}

TEST(WbvStorage, SingleBitsAndResultCodes) {
  Wbv* v = W("0110");
  // Starts from a nonzero code to show that a successful wbvGetBit resets it to 0.
  wbvErrno = 9;
  // Bits are numbered from 0 at the least significant end, while gvGetElement counts from 1.
  EXPECT_EQ(wbvGetBit(v, 0), 0);
  EXPECT_EQ(wbvErrno, 0);
  EXPECT_EQ(wbvGetBit(v, 1), 1);
  // The nearest positions outside a 4-bit vector on both sides. The failure value 255 is also the
  // code of z, so only wbvErrno tells a refused read from a z bit. A refused wbvSetBit still
  // returns the vector, unchanged.
  for (int i : {4, -1}) {
    wbvErrno = 0;
    EXPECT_EQ(wbvGetBit(v, i), 255);
    EXPECT_EQ(wbvErrno, WBV_INVALID_NUMBER);
    wbvErrno = 0;
    EXPECT_EQ(wbvSetBit(v, 1, i), v);
    EXPECT_EQ(wbvErrno, WBV_INVALID_NUMBER);
    EXPECT_EQ(L(v), "0110");
  }
  EXPECT_EQ(wbvGetBit(nullptr, 0), 255);
  // Writing a 1 into the top bit also sets the sign.
  wbvSetBit(v, 1, 3);
  EXPECT_EQ(L(v), "1110");
  EXPECT_EQ(v->sign, 1);
  wbvSetBit(v, 7, 0);  // stored as given
  EXPECT_EQ(L(v), "111(7)");

  // The last entry is a code outside the known range, which must give the placeholder text.
  const std::pair<int, const char*> texts[] = {{0, "WBV_OK"},
                                               {-1, "WBV_ILL_CHAR"},
                                               {-2, "WBV_ILL_BASE"},
                                               {-3, "WBV_ILL_SHIFT_COUNT"},
                                               {-4, "WBV_INVALID_NUMBER"},
                                               {-5, "WBV_OVERFLOW"},
                                               {7, "WBV_????????"}};
  for (const auto& [code, text] : texts) {
    wbvErrno = code;
    EXPECT_STREQ(wbvErrnoToStr(), text);
  }
}

TEST(WbvStorage, LetterMaps) {
  // Covers each byte value in both directions. The maps are not inverses: X comes back as x, and a
  // character other than 0, 1, x or X becomes 255 and comes back as z. Text has to be checked
  // before mapping if stray characters matter.
  for (int c = 0; c < 256; ++c) {
    const int expect = c == '0' ? 0 : c == '1' ? 1 : (c == 'x' || c == 'X') ? 2 : 255;
    EXPECT_EQ(mapAsciiToBV[static_cast<std::size_t>(c)], expect) << c;
    EXPECT_EQ(mapBVToAscii[static_cast<std::size_t>(c)], c == 0 ? '0' : c == 1 ? '1' : c == 2 ? 'x' : 'z') << c;
  }
}

TEST(WbvStorage, DebugHexShadow) {
  // This global switch makes vectors keep their text shadows, and the last line turns it off for
  // the other tests. The checks here are all EXPECT, because a fatal ASSERT would return before
  // that reset.
  wbvDebugCompile = 1;
  Wbv* v = wbvInit(0);
  for (char c : std::string("10110")) wbvAppendChar(v, c);
  // Grouped from the low end, 10110 is 0001 0110, which reads "16". In the next case the low group
  // 000x has no hexadecimal digit, so it prints as "?" and sets the result code.
  EXPECT_STREQ(strToHex(v), "16");
  EXPECT_EQ(wbvErrno, 0);
  Wbv* x = wbvInit(0);
  for (char c : std::string("1000x")) wbvAppendChar(x, c);
  EXPECT_STREQ(strToHex(x), "1?");
  EXPECT_EQ(wbvErrno, WBV_INVALID_NUMBER);
  // The parser fills the hex shadow only; a one-bit vector has two digits.
  Wbv* one = strToWbv("1", WBV_BINARY);
  EXPECT_STREQ(one->binaryText, "");
  EXPECT_STREQ(one->hexText, "01");
  wbvSetBit(one, 1, 0);
  EXPECT_STREQ(one->binaryText, "1");
  Wbv* sum = wbvAdd(W("1111"), W("0001"));
  EXPECT_STREQ(sum->binaryText, "10000");
  EXPECT_STREQ(sum->hexText, "10");
  Wbv* dup = wbvDup(sum);
  EXPECT_STREQ(dup->hexText, "10");
  // Turns on the trace of strToHex for this one call. The whole traced line is compared, so any
  // change to its wording or numbers needs a change here.
  lclDebug = 1;
  const auto p = printed([&] { strToHex(v); });
  lclDebug = 0;
  EXPECT_EQ(p.out, "nibbleArray=\":0001.0110\"\n680:hex:\"16\"\n");
  wbvDebugCompile = 0;
}

// ---- Parsing ----

struct ParseCase {
  // 0 is binary, 1 octal, 2 decimal and 3 hexadecimal; 4 and -1 stand for refused values.
  int radix;
  const char* text;
  const char* bits;  // letters, "null" for none
  int sign;
  int err;
  // Expected wbvNumCharParsed; for decimal texts a leading minus is counted too, as "-0" gives 2.
  int count;
  int ptr;  // offset of wbvLastCharPtr
};

TEST(WbvParse, EdgeCases) {
  // In binary and hexadecimal, white space ends the value without an error, while a bad character
  // sets -1 and keeps the bits read so far. In decimal any non-digit, even a trailing space, turns
  // the whole value into a single z with result code 0. Negative numbers take a short two's
  // complement form: -5 is 1011, that is -8 + 2 + 1.
  const ParseCase cases[] = {
      {0, "0101", "0101", 0, 0, 4, 4},     {0, "01 1", "01", 0, 0, 2, 2},      {0, "01a", "01", 0, -1, 2, 2},
      {0, "Zx", "zx", 0, 0, 2, 2},         {0, "01\t", "01", 0, 0, 2, 2},      {1, "7z", "111zzz", 0, 0, 2, 2},
      {1, "1 7", "001111", 0, -1, 1, 2},   {1, "17 ", "001111", 0, 0, 2, 2},   {1, "18", "001", 0, -1, 1, 1},
      {1, "Xx", "xxxxxx", 0, 0, 2, 2},     {3, "aF", "10101111", 0, 0, 2, 2},  {3, "", "", 0, 0, 0, 0},
      {3, "1g", "0001", 0, -1, 1, 1},      {3, "f\n", "1111", 0, 0, 1, 1},     {0, "", "", 0, 0, 0, 0},
      {2, "12", "1100", 0, 0, 2, 2},       {2, "0", "0", 0, 0, 1, 1},          {2, "-0", "0", 0, 0, 2, 2},
      {2, "000", "0", 0, 0, 3, 3},         {2, "", "0", 0, 0, 0, 0},           {2, "-", "0", 0, 0, 1, 1},
      {2, "-1", "11", 1, 0, 2, 2},         {2, "-2", "10", 1, 0, 2, 2},        {2, "-3", "101", 1, 0, 2, 2},
      {2, "-4", "100", 1, 0, 2, 2},        {2, "-5", "1011", 1, 0, 2, 2},      {2, "007", "111", 0, 0, 3, 3},
      {2, "-0012", "10100", 1, 0, 5, 5},   {2, "1a", "z", 0, 0, 1, 1},         {2, "12 ", "z", 0, 0, 2, 2},
      {2, "1-2", "z", 0, 0, 3, 3},         {4, "01", "null", 0, -2, 0, 0},     {-1, "01", "null", 0, -2, 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string("radix ") + std::to_string(c.radix) + " \"" + c.text + "\"");
    // A value that no case expects, so the check fails if strToWbv leaves the result code unset.
    wbvErrno = 77;
    Wbv* v = strToWbv(c.text, c.radix);
    EXPECT_EQ(L(v), c.bits);
    // A refused radix returns null, so there is no sign to check.
    if (v) {
      EXPECT_EQ(v->sign, c.sign);
    }
    EXPECT_EQ(wbvErrno, c.err);
    EXPECT_EQ(wbvNumCharParsed, c.count);
    // The pointer lies inside the caller's text, so it is valid only as long as that text is.
    EXPECT_EQ(wbvLastCharPtr - c.text, c.ptr);
  }
  // x and z are stored as the codes 2 and 255; the z vector of a decimal
  // text with a non-digit has room for 17 bits.
  Wbv* zx = strToWbv("Zx", WBV_BINARY);
  EXPECT_EQ(zx->bits[0], 255);
  EXPECT_EQ(zx->bits[1], 2);
  EXPECT_EQ(strToWbv("1a", WBV_DECIMAL)->capacity, 17u);
}

TEST(WbvParse, DecimalHelpers) {
  auto skip = [](const char* text) {
    // skipLeadingZero takes a writable buffer, so the literal is copied first. The result becomes
    // a string while the buffer is still alive.
    std::vector<char> buf(text, text + std::strlen(text));
    buf.resize(buf.size() + 2, '\0');  // room for "0" and its NUL
    return std::string(skipLeadingZero(buf.data()));
  };
  EXPECT_EQ(skip(""), "0");
  EXPECT_EQ(skip("-"), "0");
  // The sign is dropped when only zeros follow, so there is no negative zero.
  EXPECT_EQ(skip("-000"), "0");
  EXPECT_EQ(skip("000"), "0");
  EXPECT_EQ(skip("-0070"), "-70");
  EXPECT_EQ(skip("0070"), "70");
  EXPECT_EQ(skip("123"), "123");
  char dst[16];
  // A borrow through the leading digit shortens the text, as in 100 to 99, but 1 becomes "0" and
  // not an empty text.
  for (const auto& [src, want] : std::vector<std::pair<const char*, const char*>>{
           {"10", "9"}, {"100", "99"}, {"1", "0"}, {"1000", "999"}, {"25", "24"}, {"301", "300"}}) {
    decimalMin1(dst, src);
    EXPECT_STREQ(dst, want) << src;
  }
  // decimalPlus1 works in place and may lengthen the text by one digit, as in 99 to 100, so the
  // buffer needs that extra place. An empty text counts as zero.
  for (const auto& [src, want] : std::vector<std::pair<const char*, const char*>>{
           {"99", "100"}, {"", "1"}, {"0", "1"}, {"129", "130"}, {"9", "10"}}) {
    char buf[16];
    std::strcpy(buf, src);
    decimalPlus1(buf);
    EXPECT_STREQ(buf, want) << src;
  }
  const auto p = printed([] { EXPECT_EQ(decimalToWbv(wbvInit(0), nullptr), nullptr); });
  EXPECT_EQ(p.err, "Internal Error: decimalToWbv error, convert null string to wide bit vector \n");
  // The caller's text is left as it is.
  char text[] = "-0012";
  decimalToWbv(wbvInit(32), text);
  EXPECT_STREQ(text, "-0012");
}

TEST(WbvParse, IntegersAndFits) {
  Wbv* m1 = intToWbv(-1);
  // The result has 32 bits whatever the value: -1 is all ones with the sign set, and 5 is padded
  // with 29 zeros.
  EXPECT_EQ(L(m1), std::string(32, '1'));
  EXPECT_EQ(m1->sign, 1);
  Wbv* five = intToWbv(5);
  EXPECT_EQ(L(five), std::string(29, '0') + "101");
  EXPECT_EQ(five->sign, 0);
  EXPECT_EQ(five->capacity, 32u);
  // The second argument is the base itself, not a radix code as in strToWbv. What counts is the
  // number of digits: 32 binary or 8 hexadecimal digits fit and one more does not. Base 10 gives 0
  // even for "12".
  EXPECT_EQ(wbvFitsInInt(std::string(32, '1').c_str(), 2), 1);
  EXPECT_EQ(wbvFitsInInt(std::string(33, '1').c_str(), 2), 0);
  EXPECT_EQ(wbvFitsInInt("x0101", 2), 1);
  EXPECT_EQ(wbvFitsInInt("ffffffff", 16), 1);
  EXPECT_EQ(wbvFitsInInt("ffffFFFF0", 16), 0);
  EXPECT_EQ(wbvFitsInInt("12", 10), 0);
}

// ---- Operations ----

TEST(WbvOps, EdgeCases) {
  // The shorter operand is extended with zeros, so this is 1100 and 0011.
  EXPECT_EQ(L(wbvAnd(W("1100"), W("11"))), "0000");
  EXPECT_EQ(L(wbvOr(W("1x0z"), W("0101"))), "1101");
  EXPECT_EQ(L(wbvXor(W("x"), W("1"))), "x");
  // With z against 1, wbvOr gives 1 but wbvNor gives z, so wbvNor is not simply the inverse of
  // wbvOr.
  EXPECT_EQ(L(wbvNor(W("z"), W("1"))), "z");
  EXPECT_EQ(L(wbvOr(W("z"), W("1"))), "1");
  Wbv* n = W("01xz");
  wbvErrno = 5;
  // Works in place and returns its argument. The sign follows the new top bit, which turns from 0
  // to 1.
  EXPECT_EQ(wbvNot(n), n);
  EXPECT_EQ(L(n), "10xz");
  EXPECT_EQ(n->sign, 1);
  EXPECT_EQ(wbvErrno, 0);
  EXPECT_EQ(wbvNot(nullptr), nullptr);
  EXPECT_EQ(wbvErrno, WBV_INVALID_NUMBER);

  // 15 + 1 needs a fifth bit. The capacity is exactly 5, since results are not rounded up to 16 as
  // appended vectors are.
  Wbv* s = wbvAdd(W("1111"), W("0001"));
  EXPECT_EQ(L(s), "10000");
  EXPECT_EQ(s->carry, 1);
  EXPECT_EQ(s->capacity, 5u);
  // With a signed operand the width stays at 4: -1 + 1 gives 0000, and the bit that falls out is
  // found only in carry.
  Wbv* ss = wbvAdd(W("1111", 1), W("0001"));
  EXPECT_EQ(L(ss), "0000");
  EXPECT_EQ(ss->carry, 1);
  // The x stays in its own place and passes no carry on, so the upper bit is still 1 + 0 = 1.
  Wbv* sx = wbvAdd(W("1x"), W("01"));
  EXPECT_EQ(L(sx), "1x");
  EXPECT_EQ(sx->carry, 0);

  wbvErrno = 5;
  // 3 - 5 wraps to 1110, which is -2 in four bits. Only carry shows the borrow, as the sign stays
  // 0.
  Wbv* d = wbvSub(W("0011"), W("0101"));
  EXPECT_EQ(L(d), "1110");
  EXPECT_EQ(d->carry, 1);
  EXPECT_EQ(d->sign, 0);
  EXPECT_EQ(wbvErrno, 0);
  EXPECT_EQ(L(wbvSub(W("1000"), W("1000"))), "0000");
  EXPECT_EQ(L(wbvSub(W("0101"), W("11"))), "0010");

  EXPECT_EQ(L(wbvMultiply(W("11"), W("11"))), "01001");
  EXPECT_EQ(L(wbvMultiply(W(""), W("1"))), "");

  Wbv* l1 = W("1011");
  // The fill may be given as a letter, as here, or as a code, as in the next case. After a shift,
  // carry holds the last bit moved out.
  EXPECT_EQ(L(wbvLeftShift(l1, 1, '0')), "0110");
  EXPECT_EQ(l1->carry, 1);
  Wbv* l4 = W("1011");
  EXPECT_EQ(L(wbvLeftShift(l4, 4, 1)), "1111");
  EXPECT_EQ(l4->carry, 1);
  Wbv* l5 = W("1011");
  // A count over the width returns null and leaves the vector as it was. A caller that overwrites
  // its only pointer with the result loses the vector.
  EXPECT_EQ(wbvLeftShift(l5, 5, 0), nullptr);
  EXPECT_EQ(wbvErrno, WBV_ILL_SHIFT_COUNT);
  EXPECT_EQ(L(l5), "1011");
  Wbv* r1 = W("1011");
  EXPECT_EQ(L(wbvRightLogicalShift(r1, 1, 0)), "0101");
  EXPECT_EQ(r1->carry, 1);
  Wbv* a2 = W("1011");
  // The copied top bit fills both places, so 1011 becomes 1110. Bit 1 is the last to leave and
  // sets carry.
  EXPECT_EQ(L(wbvRightArithmeticShift(a2, 2)), "1110");
  EXPECT_EQ(a2->sign, 1);
  EXPECT_EQ(a2->carry, 1);
  EXPECT_EQ(wbvRightArithmeticShift(nullptr, 1), nullptr);
  EXPECT_EQ(wbvErrno, WBV_INVALID_NUMBER);

  // The start counts from 0 at the least significant end: start 1 and size 3 take bits 3 down to
  // 1. With start 5 and size 4 the field would need 9 bits of 8, which is refused.
  EXPECT_EQ(L(wbvFieldExtract(W("10110010"), 1, 3)), "001");
  EXPECT_EQ(L(wbvFieldExtract(W("10110010"), 4, 4)), "1011");
  EXPECT_EQ(wbvFieldExtract(W("10110010"), 5, 4), nullptr);
  EXPECT_EQ(wbvErrno, WBV_INVALID_NUMBER);

  EXPECT_EQ(wbvEQ(W("0101"), W("101")), 1);
  // The code 2 of x is above the code 1, so x sorts over 1, and two x in the same place are equal.
  EXPECT_EQ(wbvGT(W("1x"), W("11")), 1);
  EXPECT_EQ(wbvGE(W("1x0"), W("1x0")), 1);
  EXPECT_EQ(wbvGT(W("1x0"), W("1x0")), 0);
  EXPECT_EQ(wbvEQ(nullptr, nullptr), 1);
  EXPECT_EQ(wbvEQ(W("1"), nullptr), 0);
  // Codes compare as stored: a z stored as 3 differs from one stored as 255.
  Wbv* z3 = W("1z");
  wbvSetBit(z3, 3, 0);
  EXPECT_EQ(wbvEQ(z3, W("1z")), 0);
  EXPECT_EQ(wbvGT(W("1z"), z3), 1);
}

// Mended: a shift by 0 reads nothing outside the vector and keeps the bits
// and the carry; a negative count is refused like a count over the width.
TEST(WbvOps, ShiftByZeroAndNegativeCount) {
  for (int op = 0; op < 3; ++op) {
    Wbv* v = W("1011");
    // No bit shifted out could leave a 7, so finding it again proves that the carry was not
    // written.
    v->carry = 7;
    Wbv* r = op == 0 ? wbvLeftShift(v, 0, 0) : op == 1 ? wbvRightLogicalShift(v, 0, 0) : wbvRightArithmeticShift(v, 0);
    EXPECT_EQ(r, v);
    EXPECT_EQ(L(v), "1011");
    EXPECT_EQ(v->carry, 7);
    EXPECT_EQ(wbvErrno, 0);
    r = op == 0 ? wbvLeftShift(v, -1, 0) : op == 1 ? wbvRightLogicalShift(v, -3, 0) : wbvRightArithmeticShift(v, -2);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(wbvErrno, WBV_ILL_SHIFT_COUNT);
    EXPECT_EQ(L(v), "1011");
  }
  // For a vector without bits, 0 is the only count that does not exceed the width, and it must
  // return the vector itself.
  Wbv* empty = W("");
  EXPECT_EQ(wbvLeftShift(empty, 0, 0), empty);
  EXPECT_EQ(wbvRightArithmeticShift(empty, 0), empty);
}

// The operations that keep the result code leave it as it was.
TEST(WbvOps, ResultCodeLeftAlone) {
  Wbv* a = W("1010");
  Wbv* b = W("0110");
  // The one check at the end covers all calls, so a failure does not tell which call changed the
  // code. The operands are valid here: a failing wbvFieldExtract does set it. wbvNot and wbvSub
  // are left out because they set it to 0 on success.
  wbvErrno = 42;
  wbvAnd(a, b);
  wbvNand(a, b);
  wbvOr(a, b);
  wbvNor(a, b);
  wbvXor(a, b);
  wbvAdd(a, b);
  wbvMultiply(a, b);
  wbvEQ(a, b);
  wbvGT(a, b);
  wbvGE(a, b);
  wbvToStr(a, WBV_DECIMAL);
  wbvFieldExtract(a, 0, 2);
  wbvInit(3);
  wbvDup(a);
  EXPECT_EQ(wbvErrno, 42);
}

// Mended: widths over 65535 bits are refused, never wrapped.
TEST(WbvOps, WidthLimit) {
  const std::string ones(65535, '1');
  Wbv* big = W(ones.c_str());
  ASSERT_EQ(big->numBits, 65535u);
  Wbv* r = nullptr;
  // The carry runs through all 65535 ones and would need one more bit.
  auto p = printed([&] { r = wbvAdd(big, W("1")); });
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(p.err, "Internal Error in wbvAdd, result of 65536 bits exceeds the limit of 65535 bits\n");
  // A signed operand keeps the width: no refusal.
  Wbv* wrapped = wbvAdd(W(ones.c_str(), 1), W("1"));
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->numBits, 65535u);
  EXPECT_EQ(wrapped->carry, 1);
  // The product width is 40000 + 25535 + 1 = 65536, just one over the limit.
  p = printed([&] { r = wbvMultiply(W(std::string(40000, '1').c_str()), W(std::string(25535, '1').c_str())); });
  EXPECT_EQ(r, nullptr);
  EXPECT_NE(p.err.find("Internal Error in wbvMultiply, result of 65536 bits"), std::string::npos);
  // 65535 bits of difference are fine.
  Wbv* d = wbvSub(big, W("1"));
  EXPECT_EQ(L(d), ones.substr(1) + "0");
  // Appending refuses the 65536th bit.
  EXPECT_FALSE(wbvAppendCode(big, 1));
  EXPECT_EQ(big->numBits, 65535u);
  // Hexadecimal: 16384 digits would be 65536 bits; the parse stops on the
  // last digit with WBV_OVERFLOW.
  const std::string hex(16384, 'f');
  Wbv* h = strToWbv(hex.c_str(), WBV_HEX);
  // Digits are taken whole: 16383 digits of 4 bits make 65532, and the next would pass the limit.
  // The shortened vector is still returned, so a caller must look at wbvErrno to notice the
  // overflow.
  EXPECT_EQ(h->numBits, 65532u);
  EXPECT_EQ(wbvErrno, WBV_OVERFLOW);
  EXPECT_EQ(wbvNumCharParsed, 16383);
  EXPECT_EQ(wbvLastCharPtr, hex.c_str() + 16383);
}

// ---- Writers ----

TEST(WbvText, EdgeCases) {
  Wbv* v = W("0101");
  EXPECT_EQ(S(wbvToStr(v, 0)), "0101");
  // The octal and hexadecimal writers keep leading zero digits: 0101 is padded to 000 101 and
  // prints as "05". The decimal writer drops them.
  EXPECT_EQ(S(wbvToStr(v, 1)), "05");
  EXPECT_EQ(S(wbvToStr(v, 2)), "5");
  EXPECT_EQ(S(wbvToStr(v, 3)), "5");
  EXPECT_EQ(S(wbvToStr(W("101101"), 1)), "55");
  EXPECT_EQ(S(wbvToStr(W("101101"), 3)), "2D");
  EXPECT_EQ(S(wbvToStr(W("0000"), 2)), "0");
  // When the sign is set the bits are read as two's complement, so 1000 is -8 and 11 is -1.
  // Without it the same bits count as a plain positive number.
  EXPECT_EQ(S(wbvToStr(W("1000", 1), 2)), "-8");
  EXPECT_EQ(S(wbvToStr(W("11", 1), 2)), "-1");
  EXPECT_EQ(S(wbvToStr(W("10", 1), 2)), "-2");
  EXPECT_EQ(S(wbvToStr(W("1", 1), 2)), "-1");
  EXPECT_EQ(S(wbvToStr(W("1100100"), 2)), "100");
  EXPECT_EQ(S(wbvToStr(W("01xz"), 0)), "01xz");
  // The expected number is 2 to the power 1024, minus 1.
  EXPECT_EQ(S(wbvToStr(W(std::string(1024, '1').c_str()), 2)),
            "17976931348623159077293051907890247336179769789423065727343008115773267580550096313270847732240753602112011"
            "38798713933576587897688144166224928474306394741243777678934248654852763022196012460941194530829520850057688"
            "381506823424628814739131105408272371633505106845862982399472459384797163048353563296242241372"
            "15");

  // Each x weighs 2, so the group adds up to 16 + 8 + 4 + 2 = 30, which has no digit. A smaller
  // sum passes silently: 0x00 gives 8, so a digit in the text does not prove that its group was
  // free of x.
  auto p = printed([] { EXPECT_EQ(S(wbvToStr(W("xxxx"), 3)), ""); });
  EXPECT_EQ(p.err, "Internal Error in valToHexASCII \n");
  EXPECT_EQ(S(wbvToStr(W("0x00"), 3)), "8");
  // A group above 15 ends the text at its digit.
  p = printed([] { EXPECT_EQ(S(wbvToStr(W("1z0000001"), 3)), "1"); });
  EXPECT_EQ(p.err, "Internal Error in valToHexASCII \n");

  p = printed([] {
    EXPECT_EQ(wbvToStr(nullptr, 0), nullptr);
    EXPECT_EQ(wbvToStr(W(""), 0), nullptr);
    EXPECT_EQ(wbvToStr(W("1"), 7), nullptr);
    EXPECT_EQ(wbvToDecimal(nullptr), nullptr);
  });
  EXPECT_EQ(p.err,
            "Internal Error: wbvToStr error, wbvp or wbvp->bits is nil\n"
            "Internal Error: wbvToStr error, wbvp or wbvp->bits is nil\n"
            "Internal Error: wbvToStr error, without base \n"
            "Internal Error: wbvToDecimal error, convert null wide bit vector \n");
  EXPECT_EQ(p.out, "");
  // wbvToDecimal takes a vector without bits as zero, while wbvToStr refuses it like a null one.
  EXPECT_EQ(S(wbvToDecimal(W(""))), "0");

  p = printed([] {
    // The 0 returned for a value above 15 is a NUL character, which is why such a group ends the
    // hexadecimal text.
    EXPECT_EQ(valToHexASCII(16), 0);
    EXPECT_EQ(valToHexASCII(11), 'B');
  });
  EXPECT_EQ(p.err, "Internal Error in valToHexASCII \n");
}

TEST(WbvText, ToInt) {
  EXPECT_EQ(wbvToInt(W(std::string(32, '1').c_str())), -1);
  EXPECT_EQ(wbvErrno, 0);
  std::string forty(40, '0');
  // Sets bit 35, with index 4 from the front, and the next line sets bit 0. Only the low 32 bits
  // reach the result, so 1 remains and WBV_OVERFLOW reports the lost part.
  forty[40 - 1 - 35] = '1';
  forty[39] = '1';
  EXPECT_EQ(wbvToInt(W(forty.c_str())), 1);
  EXPECT_EQ(wbvErrno, WBV_OVERFLOW);
  // WBV_OVERFLOW also reports an x. The result keeps only what lies below it: nothing in 1x, and
  // the low 1 in x1.
  EXPECT_EQ(wbvToInt(W("1x")), 0);
  EXPECT_EQ(wbvErrno, WBV_OVERFLOW);
  EXPECT_EQ(wbvToInt(W("x1")), 1);
  EXPECT_EQ(wbvErrno, WBV_OVERFLOW);
  EXPECT_EQ(wbvToInt(W("1000", 1)), 8);  // fewer than 32 bits: zero-extended whatever the sign
  EXPECT_EQ(wbvToInt(W("")), 0);
  EXPECT_EQ(wbvErrno, 0);
}

// The steps of the decimal writer against integer division.
TEST(WbvText, DivisionByTenSteps) {
  // Starting at 10 gives every dividend at least four bits, and steps of 7 run through all ten
  // remainders.
  for (unsigned value = 10; value < 20000; value += 7) {
    // The quotient area is filled with 9, so a place that is counted but never written spoils the
    // sum below.
    std::vector<std::uint8_t> a, q(40, 9);
    for (unsigned v = value; v; v >>= 1) a.insert(a.begin(), static_cast<std::uint8_t>(v & 1));
    const int n = static_cast<int>(a.size());
    int qn = 0;
    const int rem = binDiv1010(a.data(), &n, q.data(), &qn);
    ASSERT_EQ(rem, static_cast<int>(value % 10)) << value;
    // Dividing by the four-bit 1010 leaves three bits fewer: 24 is 11000, and its quotient 2 comes
    // out as the two bits 10 with remainder 4.
    ASSERT_EQ(qn, n - 3) << value;
    unsigned quotient = 0;
    for (int k = 0; k < qn; ++k) quotient = quotient * 2 + q[static_cast<std::size_t>(k)];
    ASSERT_EQ(quotient, value / 10) << value;
  }
  const std::uint8_t c[] = {1, 0, 1, 1, 1};
  EXPECT_EQ(bin2Dec(c, 5), 23);
  auto p = printed([&] { EXPECT_EQ(bin2Dec(c, 6), -1); });
  EXPECT_EQ(p.err, "Internal Error in bin2dec, convert 0 or 5 digits \n");
  std::uint8_t w4[] = {1, 1, 0, 1};  // 13 - 10 = 3 into the last three codes
  EXPECT_EQ(binGE10(w4, 4), 1);
  // The difference is written over the trailing codes and the first code is left standing, so a
  // caller must skip that one when it goes on with the remainder.
  EXPECT_EQ(std::vector<int>(w4, w4 + 4), (std::vector<int>{1, 0, 1, 1}));
  std::uint8_t w5[] = {1, 0, 0, 1, 1};  // 19 - 10 = 9
  EXPECT_EQ(binGE10(w5, 5), 1);
  EXPECT_EQ(std::vector<int>(w5, w5 + 5), (std::vector<int>{1, 1, 0, 0, 1}));
  std::uint8_t w9[] = {1, 0, 0, 1};
  EXPECT_EQ(binGE10(w9, 4), 0);
  std::uint8_t big4[] = {2, 2, 2, 2};  // x codes weigh 2 each: 30
  // For real bits the difference is at most 15 - 10 = 5 with four codes. Here it is 20, so the
  // line is printed, yet the result is still 1.
  p = printed([&] { EXPECT_EQ(binGE10(big4, 4), 1); });
  EXPECT_EQ(p.err, "Internal Error in binGE10, difference over 5 for 4 bits \n");
  std::uint8_t big5[] = {2, 0, 0, 0, 0};
  // A remainder below 10 with one more bit is at most 19, so five codes should leave no more than
  // 9. This one weighs 2 * 16 = 32 and leaves 22.
  p = printed([&] { EXPECT_EQ(binGE10(big5, 5), 1); });
  EXPECT_EQ(p.err, "Internal Error in binGE10, difference over 9 for 5 bits \n");
}

// Mended: texts and the decimal work areas grow with the value.
TEST(WbvText, WideTexts) {
  std::string bits(1100, '0');
  // Setting every third bit gives a pattern in which a dropped or shifted bit is visible.
  for (std::size_t k = 0; k < bits.size(); k += 3) bits[k] = '1';
  Wbv* v = W(bits.c_str());
  EXPECT_EQ(S(wbvToStr(v, 0)), bits);
  const std::string hex = S(wbvToStr(v, 3));
  // 1100 bits make 275 groups of four, with no padding.
  EXPECT_EQ(hex.size(), 275u);
  const std::string oct = S(wbvToStr(W(std::string(3300, '1').c_str()), 1));
  EXPECT_EQ(oct, std::string(1100, '7'));
  // 4000 decimal digits of nines parse and print back.
  const std::string nines(4000, '9');
  Wbv* n = strToWbv(nines.c_str(), WBV_DECIMAL);
  EXPECT_EQ(wbvErrno, 0);
  EXPECT_EQ(S(wbvToStr(n, 2)), nines);
  Wbv* m = strToWbv(("-" + nines).c_str(), WBV_DECIMAL);
  EXPECT_EQ(m->sign, 1);
  // The writer has to undo the two's complement over the whole width to get the nines back behind
  // the minus.
  EXPECT_EQ(S(wbvToStr(m, 2)), "-" + nines);
}

}  // namespace
