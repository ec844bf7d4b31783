// The combinational path search on small in-memory circuits: held nets
// block or invert paths, storage elements are reached at their pins but
// never passed, the polarity is the parity of the path, and the work memory
// is rebuilt after a release.
#include <gtest/gtest.h>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/testmode/sim_path_trace.h"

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

}  // namespace
