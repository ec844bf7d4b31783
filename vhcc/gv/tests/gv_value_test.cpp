// Four-valued wide values: the cases their rules single out, which stream
// each internal-error line goes to, and the mended misuse paths.
#include <functional>
#include <string>

#include "vhcc/gv/tests/gv_test_util.h"

namespace {

using namespace vh;
using gvtest::G;
using gvtest::L;
using gvtest::printed;
using gvtest::S;

// Text that gvEQ, gvNE and gvEQZero print on standard error when an operand holds x or z. The
// tests compare it character by character, so its spelling and final newline must match the
// library's.
const char kWarn[] = "Warning: comparisons to a \"don't care or high impedance\" always return fasle\n";

// Makes a record of kind 0, which carries its value in intValue. It starts from G("0") and leaves
// that vector in wbvp, so a function that refuses this record must be looking at kind, not at a
// null wbvp.
Gv* kind0(int value, int attribute = 0) {
  Gv* g = G("0", attribute);
  g->kind = 0;
  g->intValue = value;
  return g;
}

// Radix 7 is outside 0..3, so the record exists with kind 1 but its wbvp is null. This is a third
// misuse case beside a null record and a kind 0 record.
Gv* without_wbv() { return gvNew(7, "01", 0); }

TEST(GvValue, TextsAndCreation) {
  Gv* v = G("1x0z");
  EXPECT_EQ(v->kind, 1);
  EXPECT_EQ(gvLength(v), 4);
  EXPECT_EQ(S(gvToString(0, v)), "1x0z");
  // Hexadecimal and octal group from the least significant end and pad the top group with zeros:
  // 10101 is 0001 0101, giving "15", and 1010 is 001 010, giving "12".
  EXPECT_EQ(S(gvToString(3, G("10101"))), "15");
  EXPECT_EQ(S(gvToString(1, G("1010"))), "12");
  EXPECT_EQ(S(gvToString(2, G("1010"))), "10");
  EXPECT_EQ(S(gvToString(2, gvNew(2, "-6", 0))), "-6");
  // A character the radix does not allow ends the value.
  EXPECT_EQ(L(gvNew(3, "1g", 0)), "0001");
  // A radix outside 0..3 gives a record with no Wbv.
  Gv* bad = without_wbv();
  // This check is fatal because the next lines read through the pointer.
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->kind, 1);
  EXPECT_EQ(bad->wbvp, nullptr);
  EXPECT_EQ(gvNew(0, "1", 5)->attribute, 5);

  // Raw codes, most significant first. The last code, 3, is none of 0, 1, 2 and 255, so the "(3)"
  // in the expected letters shows that gvCreateFromBIT stores codes as given.
  const std::uint8_t codes[] = {1, 0, 2, 255, 3};
  Gv* b = gvCreateFromBIT(codes, 5, 2);
  EXPECT_EQ(L(b), "10xz(3)");
  EXPECT_EQ(b->attribute, 2);
  // A duplicate has its own vector with the same codes and attribute; for a kind 0 record it is
  // intValue that must carry over.
  Gv* d = gvDup(b);
  EXPECT_NE(d->wbvp, b->wbvp);
  EXPECT_EQ(L(d), L(b));
  EXPECT_EQ(d->attribute, 2);
  Gv* k = gvDup(kind0(-7, 3));
  EXPECT_EQ(k->kind, 0);
  EXPECT_EQ(k->intValue, -7);
  EXPECT_EQ(k->attribute, 3);
  // gvInit: a value of `width` zero bits.
  Gv* z = gvInit(9, 0);
  EXPECT_EQ(L(z), "000000000");

  Gv* a = G("1");
  // Keeps the old pointer to show that gvAssign installs a new vector instead of rewriting the
  // present one. Code that holds on to wbvp across gvAssign will not see the new value.
  Wbv* before = a->wbvp;
  gvAssign(a, 3, "f0");
  EXPECT_EQ(L(a), "11110000");
  EXPECT_NE(a->wbvp, before);
  // No expectation follows; these two lines only run gvFree on both kinds of record. FailureLines
  // covers the null record.
  gvFree(gvDup(a));
  gvFree(kind0(1));
}

TEST(GvValue, Comparisons) {
  EXPECT_EQ(gvEQ(G("0001"), G("1")), 1);
  EXPECT_EQ(gvEQ(G("0001"), G("0010")), 0);
  // The value decides, not the width or the first letter: 10 is 2 and 011 is 3, so the first
  // operand is the smaller one.
  EXPECT_EQ(gvGT(G("10"), G("011")), 0);
  EXPECT_EQ(gvLT(G("10"), G("011")), 1);
  EXPECT_EQ(gvGE(G("10"), G("010")), 1);
  EXPECT_EQ(gvLE(G("10"), G("010")), 1);
  EXPECT_EQ(gvLE(G("11"), G("010")), 0);

  // With x or z in an operand both gvEQ and gvNE return 0, so neither can be computed as the
  // negation of the other. Each call prints its own warning, hence two copies.
  auto p = printed([] {
    EXPECT_EQ(gvEQ(G("1x"), G("10")), 0);
    EXPECT_EQ(gvNE(G("1x"), G("10")), 0);
  });
  EXPECT_EQ(p.err, std::string(kWarn) + kWarn);
  EXPECT_EQ(p.out, "");
  // The ordering functions compare stored codes and do not warn: x has code 2, which is above the
  // 0 in the same place, so 1x counts as greater than 10.
  p = printed([] { EXPECT_EQ(gvGT(G("1x"), G("10")), 1); });
  EXPECT_EQ(p.err, "");
  // The x/z test of the first operand comes before the null test.
  p = printed([] { EXPECT_EQ(gvEQ(G("z"), nullptr), 0); });
  EXPECT_EQ(p.err, kWarn);

  EXPECT_EQ(gvEQ(nullptr, nullptr), 1);
  EXPECT_EQ(gvNE(nullptr, nullptr), 0);
  EXPECT_EQ(gvEQ(G("1"), nullptr), 0);
  EXPECT_EQ(gvNE(nullptr, G("1")), 1);
  // The attribute takes part in equality: the same bits with attributes 0 and 1 are unequal.
  EXPECT_EQ(gvEQ(G("101", 0), G("101", 1)), 0);
  EXPECT_EQ(gvNE(G("101", 0), G("101", 1)), 1);
  EXPECT_EQ(gvGT(G("101", 0), G("100", 1)), 1);  // ordering ignores the attribute
  EXPECT_EQ(gvEQ(kind0(5), kind0(5)), 1);
  EXPECT_EQ(gvEQ(kind0(5), kind0(6)), 0);
  EXPECT_EQ(gvNE(kind0(5), kind0(6)), 1);
  // Records of different kinds are unequal even when both stand for the value 1.
  EXPECT_EQ(gvEQ(kind0(1), G("1")), 0);
  EXPECT_EQ(gvNE(kind0(1), G("1")), 1);
  // Two records without a Wbv count as equal, but such a record never equals one that has bits in
  // these cases.
  EXPECT_EQ(gvEQ(without_wbv(), without_wbv()), 1);
  EXPECT_EQ(gvEQ(without_wbv(), G("1")), 0);
  EXPECT_EQ(gvNE(G("1"), without_wbv()), 1);

  // A vector with no bits counts as zero, while a null record gives 0. A result of 0 therefore
  // does not prove that there is a nonzero value.
  EXPECT_EQ(gvEQZero(G("")), 1);
  EXPECT_EQ(gvEQZero(G("000")), 1);
  EXPECT_EQ(gvEQZero(G("010")), 0);
  EXPECT_EQ(gvEQZero(nullptr), 0);
  p = printed([] { EXPECT_EQ(gvEQZero(G("0x0")), 0); });
  EXPECT_EQ(p.err, kWarn);

  // The operands take 21 and 23 bits, and the sum 8888888 needs 24, so the addition has to widen
  // its result by the carry for this to hold.
  Gv* sum = gvAdd(gvNew(2, "1234567", 0), gvNew(2, "7654321", 0));
  EXPECT_EQ(gvEQ(sum, gvNew(2, "8888888", 0)), 1);
}

TEST(GvValue, Arithmetic) {
  Gv* a = G("1100", 3);
  Gv* b = G("1010");
  EXPECT_EQ(L(gvAnd(a, b)), "1000");
  // The result takes its attribute from the first operand, so swapping the operands changes it
  // from 3 to 0 although the bits stay the same.
  EXPECT_EQ(gvAnd(a, b)->attribute, 3);
  EXPECT_EQ(gvAnd(b, a)->attribute, 0);
  EXPECT_EQ(L(gvNand(a, b)), "0111");
  EXPECT_EQ(L(gvOr(a, b)), "1110");
  EXPECT_EQ(L(gvNor(a, b)), "0001");
  EXPECT_EQ(L(gvXor(a, b)), "0110");
  // 12 + 10 = 22 needs a fifth bit for the carry, while the difference 2 keeps the four bits of
  // the operands.
  EXPECT_EQ(L(gvAdd(a, b)), "10110");
  EXPECT_EQ(L(gvSub(a, b)), "0010");
  // The product is as wide as both operands together plus one bit: 4 + 4 + 1 = 9 bits, holding 12
  // * 10 = 120.
  EXPECT_EQ(L(gvMultiply(a, b)), "001111000");
  EXPECT_EQ(L(a), "1100");
  EXPECT_EQ(gvDivide(a, b), nullptr);
  EXPECT_EQ(gvMod(a, b), nullptr);

  Gv* n = G("1x0z");
  // gvNot inverts a copy, turning 0 and 1 around and keeping x and z. gvoldNot below inverts the
  // operand itself and returns a record with the same wbvp, so a later change to those bits shows
  // through both.
  Gv* r = gvNot(n);
  EXPECT_EQ(L(r), "0x1z");
  EXPECT_EQ(L(n), "1x0z");
  EXPECT_NE(r->wbvp, n->wbvp);
  Gv* o = gvoldNot(n);
  EXPECT_EQ(L(n), "0x1z");
  EXPECT_EQ(o->wbvp, n->wbvp);

  // The shorter operand is extended with zeros to 0xx1. A 0 on either side gives 0, x with x gives
  // x, and 1 with 1 gives 1, which makes 0x01.
  EXPECT_EQ(L(gvOldAnd(G("1x01"), G("xx1"))), "0x01");
  // Mended: two z codes give z, not the byte product 1.
  EXPECT_EQ(L(gvOldAnd(G("zz1"), G("z1z"))), "zzz");
}

TEST(GvValue, ShiftsAndElements) {
  Gv* v = G("1011");
  // gvShift changes its record in place and returns nothing, so these cases mostly start from a
  // fresh vector.
  gvShift(v, 'l', 1, 0);
  EXPECT_EQ(L(v), "0110");
  Gv* s = G("1011");
  // Fill 2 asks for sign extension: the top bit is copied into the freed place, so 1011 becomes
  // 1101. The direction letter works in either case.
  gvShift(s, 'R', 1, 2);
  EXPECT_EQ(L(s), "1101");
  Gv* e = G("1011");
  // Sign extension has no meaning for a left shift, so the call is refused and the bits must stay
  // as they were.
  auto p = printed([&] { gvShift(e, 'l', 1, 2); });
  EXPECT_EQ(p.out, "Internal Error in gvShift, sign extension in left shift \n");
  EXPECT_EQ(L(e), "1011");
  Gv* all = G("1011");
  // A count equal to the width is still allowed and replaces all bits by the fill; FailureLines
  // shows that one more is refused.
  gvShift(all, 'r', 4, 0);
  EXPECT_EQ(L(all), "0000");

  Gv* r = G("1000");
  gvRotate(r, 'l', 1);
  EXPECT_EQ(L(r), "0001");
  Gv* rr = G("1000");
  gvRotate(rr, 'r', 1);
  EXPECT_EQ(L(rr), "0100");
  // Rotating by the full width is allowed and brings the same bits back.
  gvRotate(rr, 'r', 4);
  EXPECT_EQ(L(rr), "0100");

  Gv* ls = G("1011");
  // The value is first widened to 8 bits, 00001011, and then shifted left by 2 with ones coming
  // in, giving 00101111.
  gvLongShift(ls, 'l', 2, 1, 8);
  EXPECT_EQ(L(ls), "00101111");
  Gv* ls0 = G("1011");
  // A count equal to the long width gives all zeros although the fill is 1. This differs from
  // wbvLeftShift, where a shift by the full width leaves only fill bits.
  gvLongShift(ls0, 'L', 8, 1, 8);
  EXPECT_EQ(L(ls0), "00000000");

  Gv* g = G("10x");
  // Elements are numbered from 1 at the least significant end. The getter returns a letter, but
  // the setter takes a code: setting element 3 to 255 shows up as a leading z.
  EXPECT_EQ(gvGetElement(g, 1), 'x');
  EXPECT_EQ(gvGetElement(g, 3), '1');
  gvSetElement(g, 1, 0);
  gvSetElement(g, 3, 255);
  EXPECT_EQ(L(g), "z00");
}

// The failure table: each misuse prints its line on its stream and gives
// the neutral result, leaving the operands as they were.
TEST(GvValue, FailureLines) {
  // One misuse. The call checks its own return value, and the loop below compares both streams
  // with out and err in full, so an empty string means that the stream must stay silent.
  struct Row {
    const char* name;
    std::function<void()> call;
    const char* out;
    const char* err;
  };
  // The rows capture this pointer, not a copy of the bits, so all of them work on the same
  // operand.
  Gv* ok = G("101");
  Gv* empty = G("");
  // Some lines name another function than the one called: gvOldAnd reports as gvAnd, gvoldNot as
  // gvNot, gvLongShift as gvShift, and gvNot on an empty vector as gvCreateFromBIT. Only
  // gvToString with no bits or a bad radix writes to standard error; the other rows expect
  // standard output.
  const Row rows[] = {
      {"gvNew null", [] { EXPECT_EQ(gvNew(0, nullptr, 0), nullptr); }, "Internal Error in gvNew, input null string\n", ""},
      {"gvInit 0", [] { EXPECT_EQ(gvInit(0, 0), nullptr); }, "Internal Error in gvInit, input zero length\n", ""},
      {"gvDup null", [] { EXPECT_EQ(gvDup(nullptr), nullptr); }, "Internal Error in gvDup, input null gv\n", ""},
      {"gvCreateFromWBV", [] { EXPECT_EQ(gvCreateFromWBV(nullptr, 0), nullptr); },
       "Internal Error in gvCreateFromWBV, null wbvp\n", ""},
      {"gvCreateFromBIT", [] { EXPECT_EQ(gvCreateFromBIT(nullptr, 0, 0), nullptr); },
       "Internal Error in gvCreateFromBIT, input zero length\n", ""},
      {"gvNot empty", [=] { EXPECT_EQ(gvNot(empty), nullptr); },
       "Internal Error in gvCreateFromBIT, input zero length\n", ""},
      {"gvOldAnd empty", [=] { EXPECT_EQ(gvOldAnd(empty, empty), nullptr); },
       "Internal Error in gvCreateFromBIT, input zero length\n", ""},
      {"gvFree", [] { gvFree(nullptr); }, "Internal Error in gvFree, input null gv\n", ""},
      {"gvToString null", [] { EXPECT_EQ(gvToString(0, nullptr), nullptr); },
       "Internal Error in gvToString, input null gv\n", ""},
      {"gvToString empty", [=] { EXPECT_EQ(gvToString(0, empty), nullptr); }, "",
       "Internal Error: wbvToStr error, wbvp or wbvp->bits is nil\n"},
      {"gvToString no Wbv", [] { EXPECT_EQ(gvToString(0, without_wbv()), nullptr); }, "",
       "Internal Error: wbvToStr error, wbvp or wbvp->bits is nil\n"},
      {"gvToString radix", [=] { EXPECT_EQ(gvToString(4, ok), nullptr); }, "",
       "Internal Error: wbvToStr error, without base \n"},
      {"gvGetElement null", [] { EXPECT_EQ(gvGetElement(nullptr, 1), 0); },
       "Internal Error in gvGetElement, input null gv or not a gv \n", ""},
      {"gvGetElement 4", [=] { EXPECT_EQ(gvGetElement(ok, 4), 0); }, "Internal Error in gvGetElement, overflow \n", ""},
      {"gvGetElement 0", [=] { EXPECT_EQ(gvGetElement(ok, 0), 0); }, "Internal Error in gvGetElement, overflow \n", ""},
      {"gvSetElement null", [] { gvSetElement(nullptr, 1, 1); },
       "Internal Error in gvSetElement, input null gv or not a gv \n", ""},
      {"gvSetElement 0", [=] { gvSetElement(ok, 0, 0); }, "Internal Error in gvSetElement, overflow \n", ""},
      {"gvSetElement -1", [=] { gvSetElement(ok, -1, 0); }, "Internal Error in gvSetElement, overflow \n", ""},
      {"gvSetElement 4", [=] { gvSetElement(ok, 4, 0); }, "Internal Error in gvSetElement, overflow \n", ""},
      {"gvAssign empty", [=] { gvAssign(ok, 0, ""); },
       "Internal Error in gvAssign, input null gv, not a gv or null string \n", ""},
      {"gvAssign null text", [=] { gvAssign(ok, 0, nullptr); },
       "Internal Error in gvAssign, input null gv, not a gv or null string \n", ""},
      {"gvAssign kind 0", [] { gvAssign(kind0(1), 0, "1"); },
       "Internal Error in gvAssign, input null gv, not a gv or null string \n", ""},
      {"gvAnd", [=] { EXPECT_EQ(gvAnd(ok, nullptr), nullptr); },
       "Internal Error in gvAnd, input null operand, gv or not a gv \n", ""},
      {"gvOldAnd", [=] { EXPECT_EQ(gvOldAnd(ok, kind0(1)), nullptr); },
       "Internal Error in gvAnd, input null operand, gv or not a gv \n", ""},
      {"gvAdd", [=] { EXPECT_EQ(gvAdd(without_wbv(), ok), nullptr); },
       "Internal Error in gvAdd, input null operand, gv or not a gv \n", ""},
      {"gvSub kind 0", [=] { EXPECT_EQ(gvSub(ok, kind0(3)), nullptr); },
       "Internal Error in gvSub, input null operand, gv or not a gv \n", ""},
      {"gvNot null", [] { EXPECT_EQ(gvNot(nullptr), nullptr); }, "Internal Error in gvNot, input null gv or not a gv \n",
       ""},
      {"gvNot no Wbv", [] { EXPECT_EQ(gvNot(without_wbv()), nullptr); },
       "Internal Error in gvNot, input null gv or not a gv \n", ""},
      {"gvoldNot kind 0", [] { EXPECT_EQ(gvoldNot(kind0(1)), nullptr); },
       "Internal Error in gvNot, input null gv or not a gv \n", ""},
      {"gvShift null", [] { gvShift(nullptr, 'l', 1, 0); }, "Internal Error in gvShift, input null gv or not a gv \n",
       ""},
      {"gvShift 4", [=] { gvShift(ok, 'l', 4, 0); }, "Internal Error in gvShift, overflow \n", ""},
      {"gvShift -1", [=] { gvShift(ok, 'r', -1, 0); }, "Internal Error in gvShift, overflow \n", ""},
      {"gvLongShift right", [=] { gvLongShift(ok, 'r', 1, 0, 8); }, "Internal Error in gvShift, overflow \n", ""},
      {"gvLongShift sign", [=] { gvLongShift(ok, 'l', 1, 2, 8); },
       "Internal Error in gvShift, sign extension in left shift \n", ""},
      {"gvRotate null", [] { gvRotate(nullptr, 'l', 1); }, "Internal Error in gvRotate, input null gv or not a gv \n",
       ""},
      {"gvRotate 4", [=] { gvRotate(ok, 'l', 4); }, "Internal Error in gvRotate, overflow \n", ""},
      {"gvGT", [=] { EXPECT_EQ(gvGT(nullptr, ok), 0); },
       "Internal Error in gvGT, input null operand, gv or not a gv \n", ""},
      {"gvLE kind 0", [=] { EXPECT_EQ(gvLE(kind0(0), ok), 0); },
       "Internal Error in gvLE, input null operand, gv or not a gv \n", ""},
      {"gvLength null", [] { EXPECT_EQ(gvLength(nullptr), 0); },
       "Internal Error in gvLength, input null gv or not a gv \n", ""},
      {"gvLength kind 0", [] { EXPECT_EQ(gvLength(kind0(9)), 0); },
       "Internal Error in gvLength, input null gv or not a gv \n", ""},
      {"gvLength no Wbv", [] { EXPECT_EQ(gvLength(without_wbv()), 0); },
       "Internal Error in gvLength, input null gv or not a gv \n", ""},
      {"gvToString kind 0", [] { EXPECT_EQ(gvToString(2, kind0(9)), nullptr); },
       "Internal Error in gvToString, input null gv\n", ""},
      {"gvDup no Wbv", [] { EXPECT_EQ(gvDup(without_wbv()), nullptr); }, "Internal Error in gvDup, input null gv\n", ""},
      {"gvEQZero no Wbv", [] { EXPECT_EQ(gvEQZero(without_wbv()), 0); },
       "Internal Error in gvEQZero, input null gv or not a gv \n", ""},
      {"gvEQZero kind 0", [] { EXPECT_EQ(gvEQZero(kind0(0)), 0); },
       "Internal Error in gvEQZero, input null gv or not a gv \n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // GoogleTest reports failures on standard output, so a failed expectation inside the call also
    // ends up in p.out.
    const auto p = printed(row.call);
    EXPECT_EQ(p.out, row.out);
    EXPECT_EQ(p.err, row.err);
    // Checked after each row, since a row that altered the shared operand would falsify the rows
    // after it.
    EXPECT_EQ(L(ok), "101");
  }
  EXPECT_EQ(gvLength(ok), 3);
}

TEST(GvValue, Tests) {
  // checkGV accepts a record only if it is of kind 1 and its vector has at least one bit; the
  // other four cases each break one of these conditions.
  EXPECT_EQ(checkGV(G("1")), 1);
  EXPECT_EQ(checkGV(G("")), 0);
  EXPECT_EQ(checkGV(kind0(1)), 0);
  EXPECT_EQ(checkGV(nullptr), 0);
  EXPECT_EQ(checkGV(without_wbv()), 0);
  EXPECT_EQ(checkXZInGV(G("0101")), 0);
  EXPECT_EQ(checkXZInGV(G("01z1")), 1);
  // The 2 is an integer value here, not the code of x, so a kind 0 record does not count as
  // holding x.
  EXPECT_EQ(checkXZInGV(kind0(2)), 0);
}

// Mended: values over 1024 bits pass through the shared buffers, which grow.
TEST(GvValue, WideValues) {
  // Both end bits are set, so a bit lost or moved at either end shows in the text.
  std::string bits(1100, '0');
  bits[0] = '1';
  bits[1099] = '1';
  Gv* a = G(bits.c_str());
  EXPECT_EQ(S(gvToString(0, a)), bits);
  std::string other = bits;
  other[5] = '1';
  EXPECT_EQ(gvEQ(a, G(bits.c_str())), 1);
  EXPECT_EQ(gvEQ(a, G(other.c_str())), 0);
  // Without its leading 1 the value has 1099 bits; a 0 in front brings it back to 1100, and the
  // two must still be equal.
  EXPECT_EQ(gvEQ(G(bits.substr(1).c_str()), G(("0" + bits.substr(1)).c_str())), 1);
  EXPECT_EQ(gvLT(a, G(other.c_str())), 1);
  Gv* n = gvNot(a);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(gvLength(n), 1100);
  EXPECT_EQ(gvToString(0, n)[0], '0');
  Gv* r = G(bits.c_str());
  gvRotate(r, 'l', 1);
  EXPECT_EQ(S(gvToString(0, r)), bits.substr(1) + "1");
  Gv* o = gvOldAnd(a, G(std::string(2000, '1').c_str()));
  // The result has the wider operand's width: 2000 - 1100 = 900 zeros, then the bits of a, which
  // pass through the ones unchanged.
  EXPECT_EQ(S(gvToString(0, o)), std::string(900, '0') + bits);

  // Mended: a sum over 65535 bits is refused through the null path.
  const std::string ones(65535, '1');
  Gv* big = G(ones.c_str());
  Gv* sum = nullptr;
  // Both streams get a line: wbvAdd reports the refused width on standard error and returns null,
  // and gvCreateFromWBV then reports that null on standard output.
  const auto p = printed([&] { sum = gvAdd(big, G("1")); });
  EXPECT_EQ(sum, nullptr);
  EXPECT_EQ(p.out, "Internal Error in gvCreateFromWBV, null wbvp\n");
  EXPECT_NE(p.err.find("Internal Error in wbvAdd"), std::string::npos);
}

}  // namespace
