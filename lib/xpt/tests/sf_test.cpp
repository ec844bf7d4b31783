// Checked memory and stream calls: success paths in process, failure paths
// through the probe program (they end the process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "lib/xpt/tests/xpt_test_util.h"
#include "lib/xpt/xpt_sf.h"

using xpt_test::probe;

TEST(SfMemory, MallocZeroFilledAndNullForZero) {
  EXPECT_EQ(sf_malloc(0), nullptr);
  auto* p = static_cast<unsigned char*>(sf_malloc(64));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
  sf_free(p);
  sf_free(nullptr);
}

TEST(SfMemory, ReallocClearsTheGrownBytesAndKeepsTheOld) {
  auto* p = static_cast<char*>(sf_malloc(10));
  std::memset(p, 'a', 10);
  void* q = nullptr;
  ASSERT_EQ(sf_realloc(p, &q, 10, 20), 0);
  auto* c = static_cast<char*>(q);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(c[i], 'a');
  for (int i = 10; i < 20; ++i) EXPECT_EQ(c[i], 0) << i;
  sf_free(q);
}

TEST(SfMemory, ReallocFailureStoresNullAndReturnsMinusOne) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer reports oversized requests instead of failing them";
#endif
  auto* p = sf_malloc(8);
  void* q = p;
  EXPECT_EQ(sf_realloc(p, &q, 8, SIZE_MAX / 2), -1);
  EXPECT_EQ(q, nullptr);
  sf_free(p);  // the old block is still ours
}

TEST(SfStream, ReadsWholeItemsIntoAnUnalignedBuffer) {
  auto r = probe({"sf-fread", "3"}, {.input = "abcdefghijkl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "read\n");
}

TEST(SfStream, ShortTransfersEndTheProcessWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {{"sf-fread", "1"}, "", "Read of 1 items of 4 bytes failed: 0 items read.\n"},          // end of file
      {{"sf-fread", "3"}, "abcdefgh", "Read of 3 items of 4 bytes failed: 2 items read.\n"},  // 2 of 3
      {{"sf-fread", "2"}, "abcdef", "Read of 2 items of 4 bytes failed: 1 items read.\n"},    // half an item
      {{"sf-fwrite-full"}, "", "Write of 4 items of 1 bytes failed: 0 items written.\n"},
      {{"sf-fclose-full"}, "", ""},
      {{"sf-fopen-missing"}, "", ""},
      {{"sf-malloc-huge"}, "", "Attempt to allocate 4611686018427387904 bytes failed.\n"},
  };
  // Under the address sanitizer an impossible request must fail like the
  // system allocator does, not stop the probe.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  asan += (asan.empty() ? "" : ":") + std::string("allocator_may_return_null=1");
  for (const auto& c : cases) {
    auto r = probe(c.args, {.env = {{"ASAN_OPTIONS", asan}}, .input = c.input});
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_FALSE(r.signaled);
    EXPECT_EQ(r.out, c.out) << c.args[0];
  }
}
