// The compilers' arena.
#include "lib/vcmsg/vcmalloc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Makes sure the current block has room for a few small requests.
void room() {
  if (vc::vcarena_free_bytes() < 1024) vc::vcmalloc(8);
}

TEST(VcArena, BlocksAreSixThousandPages) {
  EXPECT_EQ(vc::vcarena_block_size(), static_cast<std::size_t>(getpagesize()) * 6144);
}

TEST(VcArena, ZeroLengthGivesNull) {
  EXPECT_EQ(vc::vcmalloc(0), nullptr);
  EXPECT_EQ(vc::small_alloc(0), nullptr);
  EXPECT_EQ(vc::med_alloc(0), nullptr);
  char old[4] = {1, 2, 3, 4};
  EXPECT_EQ(vc::vcrealloc(old, 4, 0), nullptr);
}

TEST(VcArena, RequestsAreRoundedToEightBytesAndZeroFilled) {
  room();
  auto* a = static_cast<unsigned char*>(vc::vcmalloc(1));
  auto* b = static_cast<unsigned char*>(vc::small_alloc(1));
  auto* c = static_cast<unsigned char*>(vc::med_alloc(13));
  auto* d = static_cast<unsigned char*>(vc::vcmalloc(3));
  EXPECT_EQ(addr(a) % 8, 0u);
  EXPECT_EQ(addr(b) - addr(a), 8u);
  EXPECT_EQ(addr(c) - addr(b), 8u);
  EXPECT_EQ(addr(d) - addr(c), 16u);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(c[i], 0);
}

TEST(VcArena, StringCopiesAndTheEmptyString) {
  room();
  char* s = vc::vcstrdup("abcdefghi");
  EXPECT_STREQ(s, "abcdefghi");
  char* e = vc::vcstrdup("");
  char* after = static_cast<char*>(vc::vcmalloc(1));
  EXPECT_STREQ(e, "");
  EXPECT_EQ(addr(e) - addr(s), 16u);
  EXPECT_EQ(addr(after) - addr(e), 8u);
}

TEST(VcArena, ReallocCopiesTheOldBytesAndKeepsTheOld) {
  room();
  auto* old = static_cast<char*>(vc::vcmalloc(5));
  std::memcpy(old, "hello", 5);
  auto* bigger = static_cast<char*>(vc::vcrealloc(old, 5, 40));
  EXPECT_EQ(std::memcmp(bigger, "hello", 5), 0);
  EXPECT_EQ(std::memcmp(old, "hello", 5), 0);
  // A shrinking copy never reads past the new length's worth of bytes.
  auto* smaller = static_cast<char*>(vc::vcrealloc(old, 5, 2));
  EXPECT_EQ(std::memcmp(smaller, "he", 2), 0);
}

TEST(VcArena, RunningTotalCountsUnroundedLengths) {
  std::uint64_t before = vc::nbytes_vcmalloc;
  vc::vcmalloc(3);
  vc::vcrealloc(nullptr, 0, 10);
  EXPECT_EQ(vc::nbytes_vcmalloc - before, 13u);
}

TEST(VcArena, ARequestOfExactlyTheFreeBytesOpensANewBlock) {
  room();
  auto* last = static_cast<char*>(vc::vcmalloc(8));
  std::size_t f = vc::vcarena_free_bytes();
  ASSERT_EQ(f % 8, 0u);
  auto* p = static_cast<char*>(vc::vcmalloc(f));
  EXPECT_NE(p, last + 8);
  EXPECT_EQ(vc::vcarena_free_bytes(), vc::vcarena_block_size() - f);
  // One byte less than what is free still fits the current block.
  auto* q = static_cast<char*>(vc::vcmalloc(8));
  std::size_t g = vc::vcarena_free_bytes();
  auto* r = static_cast<char*>(vc::vcmalloc(g - 1));
  EXPECT_EQ(r, q + 8);
  EXPECT_EQ(vc::vcarena_free_bytes(), 0u);
}

TEST(VcArena, ARequestLargerThanABlockGetsItsOwnBlock) {
  room();
  auto* before = static_cast<char*>(vc::vcmalloc(8));
  std::size_t big = vc::vcarena_block_size() + 100;
  auto* p = static_cast<unsigned char*>(vc::vcmalloc(big));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[big - 1], 0);
  auto* after = static_cast<char*>(vc::vcmalloc(8));
  EXPECT_EQ(after, before + 8);
}

}  // namespace
