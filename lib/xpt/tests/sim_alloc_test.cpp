// The core allocator: byte counting, the reserve, the memory limit, and the
// exhaustion path run for real in a probe process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "tests/support/kyp_test.h"

namespace {

// Looks for the probe next to the running test binary: the link /proc/self/exe names the
// executable, and its directory holds sim_alloc_probe. The working directory therefore does not
// matter, but a Linux proc file system does. The arguments are taken by value because the program
// path is inserted in front of them.
kyp::test::RunResult alloc_probe(std::vector<std::string> args, const kyp::test::RunOptions& opt = {}) {
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  args.insert(args.begin(), (dir / "sim_alloc_probe").string());
  return kyp::test::run(args, opt);
}

// Counts the occupied slots themselves, so that the tests can compare them with the separate
// counter sim_mem_reserve_free.
int reserve_held() {
  int n = 0;
  for (void* b : sim_mem_reserve) n += b != nullptr;
  return n;
}

// Percentages passed to the repartition link, in call order. It sits at namespace scope because
// the lambda that fills it captures nothing.
std::vector<int> repartitions;

class SimAlloc : public ::testing::Test {
 protected:
  // The allocator's state is global and outlives a test, so it is put back here. The reserve size
  // is set to 0 before the reserve is made, which leaves all slots empty. bytes_malloced is not
  // reset: a test either sets it or compares with a value read beforehand.
  void SetUp() override {
    sim_links_reset();
    fault_sim_flag = 0;
    dfta_flag = 0;
    sim_mem_reserve_value = 0;
    sim_new_mem_pool_reserve();
    sim_mem_limit_value = 0;
    repartitions.clear();
    sim_links.process_fep_repartition = [](int percent, int) { repartitions.push_back(percent); };
  }
  void TearDown() override {
    sim_free_mem_pool_reserve();
    sim_links_reset();
    fault_sim_flag = 0;
  }
};

TEST_F(SimAlloc, AllocIsZeroFilledAndCounted) {
  bytes_malloced = 1000;  // m_free subtracts only sizes below the count
  long before = bytes_malloced;
  EXPECT_EQ(m_alloc(0), nullptr);
  EXPECT_EQ(bytes_malloced, before);
  for (size_t size : {1u, 40u, 4096u, 3u << 20}) {
    auto* p = static_cast<unsigned char*>(m_alloc(size));
    ASSERT_NE(p, nullptr);
    // Steps of 97 keep the 3 MB case cheap. The steps can miss the end (for 4096 bytes the last
    // one is 4074), so the last byte is checked separately.
    for (size_t i = 0; i < size; i += 97) ASSERT_EQ(p[i], 0) << size;
    EXPECT_EQ(p[size - 1], 0);
    EXPECT_EQ(bytes_malloced, before + static_cast<long>(size));
    m_free(p, size);
    EXPECT_EQ(bytes_malloced, before);
  }
}

TEST_F(SimAlloc, FreeSubtractsOnlyWhenBelowTheCount) {
  bytes_malloced = 80;
  void* p = m_alloc(8);  // count 88
  bytes_malloced = 80;
  // 100 is not below the count of 80, so nothing is subtracted and the count cannot go negative.
  // The returned pointer is only compared, since its block has been given back.
  EXPECT_EQ(m_free(p, 100), p);
  EXPECT_EQ(bytes_malloced, 80);
  void* q = m_alloc(8);
  // Size 0 is below the count but takes nothing off: 80 + 8 stays 88 although the block is gone.
  // The count follows the sizes that callers pass, not the real block sizes.
  m_free(q, 0);
  EXPECT_EQ(bytes_malloced, 88);
  // A null pointer leaves the count alone even though 5 is below 88.
  EXPECT_EQ(m_free(nullptr, 5), nullptr);
  EXPECT_EQ(bytes_malloced, 88);
}

TEST_F(SimAlloc, ReallocKeepsContentsAndCountsAsSpecified) {
  bytes_malloced = 1000;
  auto* p = static_cast<char*>(m_alloc(16));  // 1016
  // The 16 bytes are 15 characters and the terminator, so the string comparisons after the
  // reallocations are valid.
  std::memcpy(p, "0123456789abcde", 16);
  p = static_cast<char*>(m_realloc(p, 64, 16));  // 1016 + 64 - 16
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "0123456789abcde");
  EXPECT_EQ(bytes_malloced, 1064);
  // An old size not below count + size: the count only grows by size.
  bytes_malloced = 10;
  // 10 + 32 = 42, and the old size 64 is not below 42, so it is not subtracted. The block really
  // has 64 bytes here, and shrinking it to 32 still keeps the 16 bytes of the string.
  p = static_cast<char*>(m_realloc(p, 32, 64));
  EXPECT_EQ(bytes_malloced, 42);
  EXPECT_STREQ(p, "0123456789abcde");
  bytes_malloced = 100;
  // A new size of 0 returns null and takes the stated old size off: 100 - 16 = 84. The old pointer
  // must not be used after this call.
  EXPECT_EQ(m_realloc(p, 0, 16), nullptr);
  EXPECT_EQ(bytes_malloced, 84);
}

// Both layouts are counted exactly as m_alloc counts, so the heap figure of
// the statistics does not depend on which one a model table uses.
TEST_F(SimAlloc, LineAlignedAndPackedBlocksAreZeroFilledAndCountedAsAsked) {
  bytes_malloced = 1000;
  // The sizes lie on both sides of one 64-byte line, plus a large multiple of it (64000), so
  // alignment and zero filling are also tested where the request does not fill its last line.
  for (size_t size : {1u, 64u, 65u, 1000u * 64u}) {
    const long before = bytes_malloced;
    auto* p = static_cast<unsigned char*>(m_alloc_lines(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << size;
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size;
    EXPECT_EQ(bytes_malloced, before + static_cast<long>(size));
    // A line-aligned block has to be accepted by the ordinary m_realloc and m_free. The free
    // passes the grown size, because that is what the count now holds for this block.
    p = static_cast<unsigned char*>(m_realloc(p, size + 64, size));
    ASSERT_NE(p, nullptr);
    m_free(p, size + 64);
  }
  EXPECT_EQ(m_alloc_lines(0), nullptr);
  EXPECT_EQ(m_alloc_packed(0), nullptr);
  // Packed blocks follow each other in call order (a new larger block when
  // one does not fit), never overlap and are zero-filled; sizes 12 and 36
  // are pin arrays of 1 and 3 pins.
  bytes_malloced = 0;
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  // A request of a whole block leaves nothing to carve: the next one starts
  // a fresh block.
  blocks.emplace_back(static_cast<unsigned char*>(m_alloc_packed(65536)), 65536);
  long asked = 65536;
  // Every third request is 12 bytes and the others 36, except number 1500, whose 200000 bytes are
  // more than a 65536-byte block can hold. The total asked for is 65536 + 999 * 12 + 2000 * 36 +
  // 200000 = 349524.
  for (int k = 0; k < 3000; ++k) {
    const size_t size = k == 1500 ? 200000 : (k % 3 == 0 ? 12 : 36);
    auto* p = static_cast<unsigned char*>(m_alloc_packed(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << k;
    // Dirties the block once it has been checked. If a later block overlapped this one, its zero
    // check would find 0xA5.
    std::memset(p, 0xA5, size);
    asked += static_cast<long>(size);
    blocks.emplace_back(p, size);
  }
  // Neither the rounding to 8 bytes nor the unused ends of blocks enter the count; it is the plain
  // sum of the requests, 349524.
  EXPECT_EQ(bytes_malloced, asked);
  // blocks[0] is the whole-block request, so blocks[1] is the first 12-byte one and blocks[2] the
  // first of 36, rounded to 40. These checks rely on call order and must come before the sort.
  EXPECT_EQ(blocks[2].first, blocks[1].first + 16);  // 12 bytes rounded to 8
  EXPECT_EQ(blocks[3].first, blocks[2].first + 40);
  // Sorted by address, it is enough to compare each block with its predecessor to show that no two
  // of them overlap.
  std::sort(blocks.begin(), blocks.end());
  for (size_t k = 1; k < blocks.size(); ++k)
    ASSERT_GE(blocks[k].first, blocks[k - 1].first + blocks[k - 1].second) << k;
}

TEST_F(SimAlloc, ReserveIsMadeClampedAndGivenBackLowestSlotFirst) {
  sim_mem_reserve_value = 3;
  EXPECT_EQ(sim_new_mem_pool_reserve(), 1);
  EXPECT_EQ(reserve_held(), 3);
  EXPECT_NE(sim_mem_reserve[0], nullptr);
  // Slot 0 is emptied first while slot 1 stays filled. sim_mem_reserve_free counts the blocks
  // given back, not those still held, so it goes from 0 to 1 here.
  sim_free_one_reserve_block();
  EXPECT_EQ(sim_mem_reserve[0], nullptr);
  EXPECT_NE(sim_mem_reserve[1], nullptr);
  EXPECT_EQ(sim_mem_reserve_free, 1);
  sim_free_one_reserve_block();
  sim_free_one_reserve_block();
  sim_free_one_reserve_block();  // nothing left: no change
  EXPECT_EQ(sim_mem_reserve_free, 3);
  EXPECT_EQ(reserve_held(), 0);

  // A request for 70 blocks is cut to 64, and the clamped number is written back to
  // sim_mem_reserve_value. Making a new reserve also sets the given-back counter from 3 to 0.
  sim_mem_reserve_value = 70;
  sim_new_mem_pool_reserve();
  EXPECT_EQ(sim_mem_reserve_value, 64);
  EXPECT_EQ(reserve_held(), 64);
  EXPECT_EQ(sim_mem_reserve_free, 0);
  sim_free_mem_pool_reserve();
  EXPECT_EQ(reserve_held(), 0);
}

TEST_F(SimAlloc, ResourceLimitsFollowTheElementCountInFaultSimulationOnly) {
  // Static, so that the lambda can read it without a capture.
  static int elements = 0;
  sim_links.element_count = [] { return elements; };
  // 50000 elements would earn 4 blocks in fault simulation, so an empty reserve here shows that
  // the flag decides and not the count.
  elements = 50000;
  sim_set_resource_limits();
  EXPECT_EQ(reserve_held(), 0) << "not a fault simulation";
  fault_sim_flag = 1;
  // The values on both sides of the steps at 1000, 10000 and 50000 elements, and one far above the
  // last step.
  const std::pair<int, int> table[] = {{0, 1},     {999, 1},   {1000, 2},  {9999, 2},
                                       {10000, 3}, {49999, 3}, {50000, 4}, {2000000, 4}};
  for (auto [count, blocks] : table) {
    elements = count;
    // The call replaces the reserve and does not add to it: after the second row 1 block is held,
    // not 2.
    sim_set_resource_limits();
    EXPECT_EQ(sim_mem_reserve_value, blocks) << count;
    EXPECT_EQ(reserve_held(), blocks) << count;
  }
}

TEST_F(SimAlloc, MemoryLimitRaisesItselfAndShedsFaultEffects) {
  EXPECT_EQ(sim_check_mem_limits(), 0) << "no limit set";
  // With a limit of 6, exactly 6000000 bytes still pass and one byte more trips the check. It then
  // raises the limit by one, to 7, and asks once for a repartition of 20 percent.
  sim_mem_limit_value = 6;
  bytes_malloced = 6000000;
  EXPECT_EQ(sim_check_mem_limits(), 0);
  bytes_malloced = 6000001;
  EXPECT_EQ(sim_check_mem_limits(), 1);
  EXPECT_EQ(sim_mem_limit_value, 7u);
  EXPECT_EQ(repartitions, std::vector<int>{20});

  // The threshold is not simply the limit times a million: with a limit of 10 the check already
  // trips at 4000001 bytes. The comparison is strict here too, and the limit again goes up by one.
  sim_mem_limit_value = 10;
  bytes_malloced = 4000000;
  EXPECT_EQ(sim_check_mem_limits(), 0);
  bytes_malloced = 4000001;
  EXPECT_EQ(sim_check_mem_limits(), 1);
  EXPECT_EQ(sim_mem_limit_value, 11u);
}

TEST_F(SimAlloc, PrintMemUsedOnStandardError) {
  bytes_malloced = 1234;
  testing::internal::CaptureStderr();
  print_mem_used("after load");
  // A null label is printed as "unknown point".
  print_mem_used(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Bytes allocated (after load) = 1234\nBytes allocated (unknown point) = 1234\n");
}

TEST_F(SimAlloc, StrsaveCopiesIntoCountedMemory) {
  long before = bytes_malloced;
  char* s = strsave("net_a");
  EXPECT_STREQ(s, "net_a");
  // Five characters and the terminator make 6 bytes, and m_free must be told the same 6 for the
  // count to come back.
  EXPECT_EQ(bytes_malloced, before + 6);
  m_free(s, 6);
  EXPECT_EQ(strsave(nullptr), nullptr);
}

// The whole recovery sequence under a real shortage: the address space of
// the probe is limited, and it allocates 1 MB blocks until the run ends.
TEST(SimAllocExhaustion, FaultSimulationGivesBackEveryReserveBlockThenEndsTheRun) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer needs a huge address space; an address-space limit "
                  "cannot be used in this build (the exhaustion path is covered by the "
                  "huge-request tests and by the release build)";
#endif
  // The probe gets the mode, the number of reserve blocks and a word that turns on fault
  // simulation.
  auto r = alloc_probe({"limit", "3", "fault"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  // The held numbers show that a block is given back before the repartition is reported: 3 falls
  // to 2, 1 and 0 while the percentage goes from 20 to 40. One more repartition follows with
  // nothing left in reserve, and only then come the error, the ranking of faults and the abort.
  std::string expected_start =
      "reserve held 3\n"
      "repartition 20 1 held 2\n"
      "repartition 20 1 held 1\n"
      "repartition 40 1 held 0\n"
      "repartition 40 1 held 0\n"
      "\nKYP/PROBE <20101> ERROR: Virtual memory exhausted. Printing memory-intensive faults.\n"
      "show (command)hypertrophic 100\n"
      "\nKYP/PROBE <20102> ABORT: Virtual memory exhausted. Allocated ";
  // Only the fixed beginning is compared literally, because the allocated figure that follows
  // depends on how much fitted under the limit.
  EXPECT_EQ(r.out.substr(0, expected_start.size()), expected_start) << r.out;
  // At least seven digits mean that a million bytes or more were counted before the shortage.
  // 1048576 is the 1 MB request that failed.
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(Allocated \d{7,}\. Requested 1048576\.\n)"
                                                  R"(exit_simulation 18 held 0\n$)")))
      << r.out;
}

TEST(SimAllocExhaustion, LogicSimulationEndsTheRunWithoutRankingFaults) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "an address-space limit cannot be used under the address sanitizer";
#endif
  // Without the fault argument there is no repartition and no message 20101, but both reserve
  // blocks are still used up: the last line reports held 0. The pattern is anchored at both ends,
  // so extra output fails the test.
  auto r = alloc_probe({"limit", "2"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_EQ(r.out.find("repartition"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("20101"), std::string::npos) << r.out;
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex(R"(^reserve held 2\n\nKYP/PROBE <20102> ABORT: Virtual memory exhausted\. )"
                        R"(Allocated \d+\. Requested 1048576\.\nexit_simulation 18 held 0\n$)")))
      << r.out;
}

// A refused operator new (any container's block) ends the run as the
// allocator does: one reserve block given back per refusal, then 20101 in
// fault simulation and fatal 20102 with status 18. The handler is called
// directly (as operator new calls it) in every build, and by a real
// shortage where the address space can be limited (next test).
TEST(SimAllocExhaustion, RefusedOperatorNewEndsTheRunAsTheAllocatorDoes) {
  // With 2 reserve blocks, two handler calls return for a retry, leaving 1 and then 0 held, and
  // the third ends the run. A new-handler receives no arguments, so the message can give only 0 as
  // the requested size.
  auto r = alloc_probe({"new-handler", "2", "fault"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_EQ(r.out,
            "reserve held 2\nretry held 1\nretry held 0\n"
            "\nKYP/PROBE <20101> ERROR: Virtual memory exhausted. Printing memory-intensive faults.\n"
            "show (command)hypertrophic 100\n"
            "\nKYP/PROBE <20102> ABORT: Virtual memory exhausted. Allocated 0. Requested 0.\n"
            "exit_simulation 18 held 0\n")
      << r.out;
}

TEST(SimAllocExhaustion, ContainerBlocksUnderAnAddressSpaceLimitEndTheRunAsTheAllocatorDoes) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer's operator new does not call the new-handler and an address-space limit "
                  "cannot be used in this build (RefusedOperatorNewEndsTheRunAsTheAllocatorDoes calls the "
                  "handler directly)";
#endif
  // Requested 0 shows that the run ended through the new-handler; the allocator's own path would
  // report the size it was asked for.
  auto r = alloc_probe({"new-limit", "2"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex(R"(^reserve held 2\n\nKYP/PROBE <20102> ABORT: Virtual memory exhausted\. )"
                        R"(Allocated \d+\. Requested 0\.\nexit_simulation 18 held 0\n$)")))
      << r.out;
}

// An impossible request fails at once, also under the sanitizers.
TEST(SimAllocExhaustion, HugeRequestsEndTheRunWithTheirOwnMessages) {
  kyp::test::RunOptions opt;
  // Makes the address sanitizer return null for a request it cannot serve, as a system allocator
  // does, and turns off its leak report at exit, where blocks may still be held. Other builds
  // ignore the variable.
  opt.env["ASAN_OPTIONS"] = "allocator_may_return_null=1:detect_leaks=0";
  auto r = alloc_probe({"huge", "1"}, opt);
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_NE(r.out.find("<20102> ABORT: Virtual memory exhausted. Allocated 0. Requested "
                       "4611686018427387904.\n"),
            std::string::npos)
      << r.out;

  // The request is 2 to the power 62 bytes again, but through m_realloc, which has its own
  // messages: 20104 and 20105 in place of 20101 and 20102. Allocated 16 is the small block that
  // was to be grown.
  r = alloc_probe({"huge-realloc", "2", "fault"}, opt);
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_NE(r.out.find("repartition 20 1 held 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<20104> INFORMATION: Memory exhausted. Printing memory-intensive faults.\n"
                       "show (command)hypertrophic 100\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("<20105> ABORT: Virtual memory exhausted. Allocated 16. Requested "
                       "4611686018427387904.\nexit_simulation 18 held 0\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
