// The combinational path search on small in-memory circuits: held nets
// block or invert paths, storage elements are reached at their pins but
// never passed, the polarity is the parity of the path, and the work memory
// is rebuilt after a release.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/model/sim_path_trace.h"

namespace {

int path(int from, int to_net, int el, int pin, int value, pin_cond* cond = nullptr) {
  int found = -1;
  sim_find_comb_net_path(from, to_net, el, pin, value, cond, &found);
  return found;
}

TEST(PathTrace, HeldNetsPolarityAndStorage) {
  // 1,2 inputs; 3 = AND(1,2); 4 = XOR(3,5); 5 input; 6 = NOT(4);
  // 7 = DFF1(d=6, ck=8); 9 = BUF(7).
  kernel_test::KernelModel m(9);
  m.add(AND_GATE, {3, 1, 2});
  m.add(XOR_GATE, {4, 3, 5});
  m.add(INV, {6, 4});
  const int ff = m.add(DFF1, {7, 6, 8, 0, 0});
  m.add(BUF, {9, 7});
  m.connect();
  sim_free_path_trace_mem();
  EXPECT_EQ(path(0, 3, 0, 0, 1), 0);                  // start net 0: never
  EXPECT_EQ(path(3, 3, 0, 0, 1), 1);                  // start = target, value 1
  EXPECT_EQ(path(1, 4, 0, 0, 1), 1);                  // AND, XOR (other input free): non-inverting
  EXPECT_EQ(path(1, 6, 0, 0, 0), 1);                  // then NOT: inverting
  EXPECT_EQ(path(1, 6, 0, 0, 1), 0);
  EXPECT_EQ(path(1, 0, ff, 2, 0), 1);                 // the data pin of the flip-flop
  EXPECT_EQ(path(1, 0, ff, 3, 0), 0);                 // not its clock pin
  EXPECT_EQ(path(1, 9, 0, 0, 1), 0);                  // never through the flip-flop
  // Input 2 held at 0 blocks the AND; input 5 held at 1 makes the XOR invert.
  pin_cond* block = ps_create_pin_cond(2, 0, 0, 0, 0);
  EXPECT_EQ(path(1, 4, 0, 0, 1, block), 0);
  EXPECT_EQ(path(2, 4, 0, 0, 1, block), 0);           // the held net itself carries nothing
  pin_cond* invert = ps_create_pin_cond(5, 0, 0, 1, 0);
  EXPECT_EQ(path(1, 4, 0, 0, 0, invert), 1);
  EXPECT_EQ(path(1, 6, 0, 0, 1, invert), 1);
  // After a release the constants are computed again.
  sim_free_path_trace_mem();
  EXPECT_EQ(path(1, 4, 0, 0, 0, invert), 1);
  sim_free_path_trace_mem();
  spool_pin_cond_list(block);
  spool_pin_cond_list(invert);
}

// A chain of `n` buffers from net 1 to net n+1.
void buffer_chain(kernel_test::KernelModel& m, int n) {
  for (int k = 1; k <= n; ++k) m.add(BUF, {k + 1, k});
}

// A start net 1 whose first fanout enters a ladder of `stages` diamonds
// (two buffers joined by an AND) that ends nowhere, and whose second fanout
// is a buffer to net 2: a depth-first search explores 2^stages paths first.
int ladder(kernel_test::KernelModel& m, int stages) {
  int cur = 1, next = 3;
  const int first = next;
  (void)first;
  for (int s = 0; s < stages; ++s) {
    const int a = next++, b = next++, out = next++;
    m.add(BUF, {a, cur});
    m.add(BUF, {b, cur});
    m.add(AND_GATE, {out, a, b});
    cur = out;
  }
  m.add(BUF, {2, 1});
  return next;
}

// The mode is fixed per process at the first combinational search, so the
// depth-first checks run in a fresh process of their own (the death-test
// machinery re-runs this test alone) with KYP_TRACE_DFS set.
void depth_first_checks() {
  setenv("KYP_TRACE_DFS", "1", 1);
  int bad = 0;
  {
    // Net 1 reaches 3 first through an inverter (1 -> 3) and also through
    // two inverters (1 -> 4 -> 5 -> 3 via OR). Breadth-first keeps the first
    // (inverting) polarity at net 3; depth-first finds the non-inverting one.
    kernel_test::KernelModel m(6);
    m.add(INV, {4, 1});
    m.add(OR_GATE, {3, 2, 6});
    m.add(INV, {2, 1});
    m.add(INV, {6, 5});
    m.add(BUF, {5, 4});
    m.connect();
    sim_free_path_trace_mem();
    bad += path(1, 3, 0, 0, 0) != 1;
    bad += path(1, 3, 0, 0, 1) != 1;
    bad += path(1, 4, 0, 0, 1) != 0;
    sim_free_path_trace_mem();
  }
  {
    kernel_test::KernelModel m(100001);
    buffer_chain(m, 100000);
    m.connect();
    sim_free_path_trace_mem();
    bad += path(1, 100001, 0, 0, 1) != 1;  // no recursion: any depth
    bad += path(1, 100001, 0, 0, 0) != 0;
    sim_free_path_trace_mem();
  }
  {
    kernel_test::KernelModel m(80);
    const int nets = ladder(m, 24);
    (void)nets;
    m.connect();
    sim_free_path_trace_mem();
    bad += path(1, 2, 0, 0, 1) != 0;  // the cap is reached first: no path
    sim_free_path_trace_mem();
  }
  std::exit(bad);
}

TEST(PathTrace, BreadthFirstKeepsTheFirstPolarity) {
  // The circuit of the depth-first check: net 3 is first reached inverted.
  kernel_test::KernelModel m(6);
  m.add(INV, {4, 1});
  m.add(OR_GATE, {3, 2, 6});
  m.add(INV, {2, 1});
  m.add(INV, {6, 5});
  m.add(BUF, {5, 4});
  m.connect();
  sim_free_path_trace_mem();
  if (std::getenv("KYP_TRACE_DFS") != nullptr) GTEST_SKIP() << "KYP_TRACE_DFS is set in this process";
  EXPECT_EQ(path(1, 3, 0, 0, 0), 1);
  EXPECT_EQ(path(1, 3, 0, 0, 1), 0);
  sim_free_path_trace_mem();
}

TEST(PathTrace, DepthFirstModeAllPathsLongChainAndCap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(depth_first_checks(), ::testing::ExitedWithCode(0), "^KYP/LSIM <> DEBUG: DFS mode set for tracing.\n$");
}

TEST(PathTrace, BreadthFirstLongChainAndNoCap) {
  if (std::getenv("KYP_TRACE_DFS") != nullptr) GTEST_SKIP() << "KYP_TRACE_DFS is set in this process";
  {
    kernel_test::KernelModel m(100001);
    buffer_chain(m, 100000);
    m.connect();
    sim_free_path_trace_mem();
    EXPECT_EQ(path(1, 100001, 0, 0, 1), 1);
    sim_free_path_trace_mem();
  }
  kernel_test::KernelModel m(80);
  ladder(m, 24);
  m.connect();
  sim_free_path_trace_mem();
  EXPECT_EQ(path(1, 2, 0, 0, 1), 1);  // breadth-first has no cap
  sim_free_path_trace_mem();
}

TEST(PathTrace, InstanceRestrictedSearch) {
  // 2 = BUF(1) [in the instance], 3 = INV(2) [outside], 4 = DEL(2),
  // 5 = WIRED_AND(4) [wired], 6 = DFF1(d=5, ck=7) [in the instance].
  kernel_test::KernelModel m(7);
  const int b = m.add(BUF, {2, 1});
  m.add(INV, {3, 2});
  m.add(DEL, {4, 2});
  m.add(WIRED_AND, {5, 4});
  const int ff = m.add(DFF1, {6, 5, 7, 0, 0});
  m.connect();
  xpt_nam_gate g2{ff, nullptr};
  xpt_nam_gate g1{b, &g2};
  xpt_nam_inst inst{};
  inst.gates = &g1;
  sim_free_path_trace_mem();
  struct Case {
    int from, to;
    const xpt_nam_inst* inst;
    int want;
  } cases[] = {
      {1, 1, &inst, 1},    // the start net is the target
      {1, 3, nullptr, 1},  // no instance: any element
      {1, 3, &inst, 0},    // the inverter is outside the instance
      {1, 5, &inst, 1},    // delay and wired elements pass
      {1, 6, &inst, 1},    // storage elements pass too
      {6, 1, nullptr, 0},  // forward only
      {0, 1, nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sim_find_net_path(c.from, c.to, c.inst), c.want) << c.from << "->" << c.to;
  sim_free_path_trace_mem();
  // A 100,000-buffer chain inside the instance-free search, then a ladder
  // whose exploration passes the cap before the direct path is tried.
  {
    kernel_test::KernelModel chain(100001);
    buffer_chain(chain, 100000);
    chain.connect();
    sim_free_path_trace_mem();
    EXPECT_EQ(sim_find_net_path(1, 100001, nullptr), 1);
    EXPECT_EQ(sim_find_net_path(100001, 1, nullptr), 0);
    sim_free_path_trace_mem();
  }
  kernel_test::KernelModel lad(80);
  ladder(lad, 24);
  lad.connect();
  sim_free_path_trace_mem();
  EXPECT_EQ(sim_find_net_path(1, 2, nullptr), 0);
  sim_free_path_trace_mem();
}

}  // namespace
