// The typed formatter behind the message tables.
#include "lib/vcmsg/vcfmt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(VcFormat, ConversionsMatchPrintf) {
  EXPECT_EQ(vc::vcformat("`%s', line %d, %s", {"a.v", 12, "ERROR: "}), "`a.v', line 12, ERROR: ");
  EXPECT_EQ(vc::vcformat("bad character %c in sized number", {'q'}), "bad character q in sized number");
  EXPECT_EQ(vc::vcformat("KYP/%-10s  %s", {"VLCC", "x"}), "KYP/VLCC        x");
  EXPECT_EQ(vc::vcformat("%5d|%-4d|%03d|%x|%.2f|%%", {42, 7, 5, 255u, 2.5}), "   42|7   |005|ff|2.50|%");
  EXPECT_EQ(vc::vcformat("%ld %lld %zu", {1L, 2LL, static_cast<std::size_t>(3)}), "1 2 3");
}

TEST(VcFormat, WideIntegersPrintAtFullWidth) {
  std::uint64_t total = 5000000000ULL;
  EXPECT_EQ(vc::vcformat("total of %d bytes allocated", {total}), "total of 5000000000 bytes allocated");
  EXPECT_EQ(vc::vcformat("%d", {INT64_MIN}), "-9223372036854775808");
}

TEST(VcFormat, MismatchedOrMissingArgumentsAreHarmless) {
  const char* null_text = nullptr;
  EXPECT_EQ(vc::vcformat("[%s]", {null_text}), "[(null)]");
  EXPECT_EQ(vc::vcformat("[%s] [%d]", {}), "[] []");
  EXPECT_EQ(vc::vcformat("[%d]", {"12"}), "[12]");
  EXPECT_EQ(vc::vcformat("[%s]", {12}), "[12]");
  EXPECT_EQ(vc::vcformat("[%s]", {std::string("str")}), "[str]");
  EXPECT_EQ(vc::vcformat("50%", {}), "50%");
  EXPECT_EQ(vc::vcformat("%y", {1}), "%y");
}

}  // namespace
