// Allocators with retry (driven through the sleep and allocator hooks),
// allocation tracking, and the bit routines.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_memory.h"
#include "tester/util/qrb_timer.h"
#include "tester/util/tests/util_test.h"

namespace {

// The hook functions take no context argument, so the fakes keep their state in globals: the
// seconds of sleep asked for, and how many more allocations are to fail. A test must set both
// before it starts.
int g_sleeps = 0;
int g_failures_left = 0;
void count_sleep(unsigned s) { g_sleeps += static_cast<int>(s); }
void* flaky_malloc(size_t n) {
  if (g_failures_left > 0) {
    --g_failures_left;
    return nullptr;
  }
  return std::malloc(n);
}
void* never_calloc(size_t, size_t) { return nullptr; }

// The C standard lets malloc(0) return null, but these allocators must not. Reading c[0] relies on
// at least one zeroed byte. The blocks are released with plain free.
TEST(QrbMemory, ZeroSizesGiveUsableDistinctBlocks) {
  void* a = XMalloc(0);
  void* b = XMalloc(0);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  auto* c = static_cast<unsigned char*>(XCalloc(0, 16));
  EXPECT_EQ(c[0], 0);
  void* d = XRealloc(nullptr, 0);
  ASSERT_NE(d, nullptr);
  std::free(a);
  std::free(b);
  std::free(c);
  std::free(d);
}

TEST(QrbMemory, RetriesAfterThirtyOneSecondSleeps) {
  qrbtest::HookGuard guard;
  QRBgetHooks().sleep_seconds = count_sleep;
  QRBgetHooks().sys_malloc = flaky_malloc;
  // Two failures mean three calls: each failure prints the message and sleeps 30 seconds, 60 in
  // all, and the third call succeeds.
  g_failures_left = 2;
  g_sleeps = 0;
  testing::internal::CaptureStderr();
  void* p = XMalloc(10);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(p, nullptr);
  std::free(p);
  EXPECT_EQ(g_sleeps, 60);
  const std::string pair = "Unable to allocate memory.\nSleeping for 30 seconds before trying again.\n\n";
  EXPECT_EQ(err, pair + pair);
}

// The hooks are replaced inside the child process, so nothing has to be restored here. The sleeps
// are only counted, so the ten retries take no real time.
TEST(QrbMemory, GivesUpAfterTenRetries) {
  EXPECT_EXIT(
      {
        QRBgetHooks().sleep_seconds = count_sleep;
        QRBgetHooks().sys_calloc = never_calloc;
        XCalloc(4, 4);
      },
      testing::ExitedWithCode(1),
      "^(Unable to allocate memory.\nSleeping for 30 seconds before trying again.\n\n){10}"
      "Still unable to allocate memory.  Exiting.\n\n$");
}

// The timers are held while inside the system allocator: an alarm that
// fires there runs its callback only after the allocator let go.
bool g_in_allocator = false;
// -1 stands for a callback that never ran, so that case cannot pass for 0, a run outside the
// allocator.
int g_callback_inside = -1;
// No real alarm is started, so SIGALRM comes only from the raise in alarming_malloc.
unsigned fake_alarm(unsigned) { return 0; }
void on_timer(int) { g_callback_inside = g_in_allocator ? 1 : 0; }
// raise returns only after the signal's handler has run, so a callback that was not held back
// would still see the flag set.
void* alarming_malloc(size_t n) {
  g_in_allocator = true;
  std::raise(SIGALRM);
  g_in_allocator = false;
  return std::malloc(n);
}

TEST(QrbMemory, AllocatorHoldsTimers) {
  qrbtest::HookGuard guard;
  QRBgetHooks().alarm = fake_alarm;
  ASSERT_EQ(QRBsetTimer(5, on_timer, 0), 0);
  QRBgetHooks().sys_malloc = alarming_malloc;
  void* p = XMalloc(8);
  std::free(p);
  EXPECT_EQ(g_callback_inside, 0);
  // Without the reset, on_timer would stay set for later tests.
  QRBtimerReset();
}

TEST(QrbMemory, TrackerReportsLeaksAndUntrackedFrees) {
  MemSummary = 1;
  testing::internal::CaptureStdout();
  void* a = MallocOk(100, "/src/lib/deep/dir/file.c", 42);
  void* b = CallocOk(3, 8, "x.c", 7);
  b = ReallocOk(b, 48, "x.c", 9);
  FreeOk(a);
  void* plain = XMalloc(4);
  FreeOk(plain);
  MemReport();
  // The first report also empties the tracker, so the second finds nothing although b is still
  // allocated. That is why b is released with plain free.
  MemReport();
  std::string out = testing::internal::GetCapturedStdout();
  std::free(b);
  char untracked[96];
  std::snprintf(untracked, sizeof untracked, "Attempting to free unallocated or untracked memory %lX \n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(plain)));
  char leak[128];
  std::snprintf(leak, sizeof leak, " ...%-30.30s  %8d %16d\n", "x.c", 9, 48);
  char head[128];
  std::snprintf(head, sizeof head, "  %-30.30s     %8s %16s\n", "File:", "Line:", "Amount Allocated:");
  EXPECT_EQ(out, std::string(untracked) + "Memory leaks:\n" + head + leak +
                     "No memory Allocated!\n");
  MemSummary = 0;
  testing::internal::CaptureStdout();
  MemReport();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Memory leakage report disabled: set MemSummary to TRUE to enable.\n");
}

TEST(QrbMemory, LeakReportShortensFileNames) {
  MemSummary = 1;
  // The name is cut from the front and keeps its last four parts, here b/c/d/e.c.
  void* a = MallocOk(5, "/a/b/c/d/e.c", 1);
  testing::internal::CaptureStdout();
  MemReport();
  std::string out = testing::internal::GetCapturedStdout();
  std::free(a);
  MemSummary = 0;
  EXPECT_NE(out.find(" ...b/c/d/e.c "), std::string::npos) << out;
}

// Bits count from 1, lowest first, so bit 9 is the lowest of the second byte and bit 8 the highest
// of the first. The field calls take a start bit and a width: 5 at 1, 3 sets bits 1 and 3.
TEST(QrbBits, SetGetAndFields) {
  unsigned char bits[4] = {0, 0, 0, 0};
  PBbitSet(bits, 9, 1);
  EXPECT_EQ(bits[1], 1);
  EXPECT_EQ(PBbitGet(bits, 8), 0);
  EXPECT_EQ(PBbitGet(bits, 9), 1);
  PBbitSet(bits, 9, 0);
  EXPECT_EQ(bits[1], 0);
  PBbinarySet(bits, 5, 1, 3);
  EXPECT_EQ(PBbitGet(bits, 1), 1);
  EXPECT_EQ(PBbitGet(bits, 2), 0);
  EXPECT_EQ(PBbitGet(bits, 3), 1);
  EXPECT_EQ(PBbinaryGet(bits, 1, 3), 5u);
  // Twelve bits from bit 7 end at bit 18 and touch three bytes; the field in bits 1 to 3 must
  // survive.
  PBbinarySet(bits, 0xABCu, 7, 12);  // across a byte boundary
  EXPECT_EQ(PBbinaryGet(bits, 7, 12), 0xABCu);
  EXPECT_EQ(PBbinaryGet(bits, 1, 3), 5u);
}

TEST(QrbBits, CompareAndColumns) {
  const unsigned char a[] = {1, 200, 3};
  const unsigned char b[] = {1, 100, 9};
  // The first difference decides, and bytes compare as unsigned: 200 is above 100, though as a
  // signed char it would be -56. The 3 against 9 behind it no longer counts.
  EXPECT_EQ(PBmemcmp(a, b, 3), 1);
  EXPECT_EQ(PBmemcmp(b, a, 3), -1);
  EXPECT_EQ(PBmemcmp(a, b, 1), 0);
  EXPECT_EQ(PBmemcmp(a, b, 0), 0);
  // A column holds 4 bits for H, 3 for O and 1 for B, rounded up, so 13 bits need 4 hex columns. D
  // needs the digits of the largest value: 10 bits reach 1023, four digits. Width 40 gives 10
  // columns, the same as width 31.
  struct Case {
    char radix;
    int width;
    int columns;
  };
  for (Case c : {Case{'H', 12, 3}, {'H', 13, 4}, {'O', 4, 2}, {'B', 7, 7}, {'D', 8, 3}, {'D', 1, 1},
                 {'D', 10, 4}, {'D', 31, 10}, {'D', 40, 10}}) {
    EXPECT_EQ(ColumnsRequired(c.radix, c.width), c.columns) << c.radix << c.width;
  }
}

}  // namespace
