// The good values a gate can ever take from the present state: flip-flops
// that hold their own value through logic never leave X for the value the
// loop cannot produce, the present state and the set and clear pins make
// values possible, and the implication fails at once on a requirement the
// table rules out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "atg/atg_search_lists.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_seq_reach.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vecseq.h"
#include "atg/tests/atg_seq_model.h"
#include "sim/sim_vec.h"

namespace {

using seq_test::pi;
constexpr int X = ATG_VX;

// Element 1 is a flip-flop DFF1 (D, CK, SET, CLR) fed back through gate 2
// from its own output and input 1; input 2 is the clock. Set and clear
// read input 3, tied to supply 1 unless `pins_free`. Element 3 is a
// second flip-flop loading NAND(Q1, input 1) (gate 4).
struct loop_case {
  const char* name;
  int feedback;    // the type of gate 2
  int present;     // the first flip-flop's present value
  bool pins_free;  // set and clear driven by an input
  bool q1_can0, q1_can1, q2_can0, q2_can1;
};

const loop_case kLoops[] = {
    // AND(Q, x) loads 0 or keeps X: never 1; NAND(Q1, x) is then never 0.
    {"AndHoldsOff1", AND_GATE, X, false, true, false, false, true},
    {"OrHoldsOff0", OR_GATE, X, false, false, true, true, true},
    {"XorNeverKnown", XOR_GATE, X, false, false, false, false, true},
    {"InputAloneLoadsBoth", BUF, X, false, true, true, true, true},
    {"PresentOneIsPossible", AND_GATE, 1, false, true, true, true, true},
    {"SetAndClearPinsForceBoth", XOR_GATE, X, true, true, true, true, true},
};

void PrintTo(const loop_case& c, std::ostream* os) { *os << c.name; }

class SeqReach : public testing::TestWithParam<loop_case> {
 protected:
  void SetUp() override {
    const loop_case& c = GetParam();
    m_.add(DFF1, {2, pi(2), pi(3), pi(3)});                         // 1
    m_.add(c.feedback, c.feedback == BUF ? std::vector<int>{pi(1)}  // 2
                                         : std::vector<int>{1, pi(1)});
    m_.add(DFF1, {4, pi(2), pi(3), pi(3)});  // 3
    m_.add(NAND_GATE, {1, pi(1)});           // 4
    m_.build(3);
    if (c.present != X) m_.present(1, c.present);
    saved_vcc_ = VCC_gate_num_list;
    supply_ = num_descr{0, 0, no_comp + 3, nullptr};
    if (!c.pins_free) VCC_gate_num_list = &supply_;
    ff_count = 2;
  }
  void TearDown() override {
    seq_reach_release();
    VCC_gate_num_list = saved_vcc_;
    ff_count = 0;
  }
  // A fresh frame with gate 2 required at 1, implied.
  void require_gate2_at_1() {
    clear_ms_lists();
    initial_circuit_and_imply_VCCGND();
    set_initial_relation();
    FAIL = DOUBTFUL = 0;
    m_[2].values[0] = 1;
    add_to_modin(2, -1, 1, 0);
    imply_check();
  }
  seq_test::model m_;
  num_descr* saved_vcc_ = nullptr;
  num_descr supply_{};
};

TEST_P(SeqReach, FlipFlopsKeepTheValuesTheirLoadsCanGive) {
  const loop_case& c = GetParam();
  seq_reach_prepare();
  ASSERT_NE(seq_reach_table, nullptr);
  EXPECT_EQ(!seq_reach_rules_out(1, 0), c.q1_can0);
  EXPECT_EQ(!seq_reach_rules_out(1, 1), c.q1_can1);
  EXPECT_EQ(!seq_reach_rules_out(3, 0), c.q2_can0);
  EXPECT_EQ(!seq_reach_rules_out(3, 1), c.q2_can1);
  // Primary inputs and X are never ruled out.
  EXPECT_FALSE(seq_reach_rules_out(no_comp + 1, 0) || seq_reach_rules_out(no_comp + 1, 1));
  EXPECT_FALSE(seq_reach_rules_out(1, X));
}

TEST_P(SeqReach, RequirementTheTableRulesOutFailsTheImplication) {
  const loop_case& c = GetParam();
  // Gate 2 required at 1 (the value it loads into the flip-flop): the
  // implication decides inputs when the value can occur and fails at
  // once when it cannot.
  seq_reach_prepare();
  require_gate2_at_1();
  const bool possible = !seq_reach_rules_out(2, 1);
  EXPECT_EQ(FAIL != 0, !possible);
  if (possible) {
    EXPECT_EQ(m_[no_comp + 1].values[0], c.feedback == AND_GATE || c.feedback == BUF ? 1 : X);
  }
  // Without the table the same requirement is only implied.
  seq_reach_release();
  require_gate2_at_1();
  EXPECT_EQ(FAIL, 0);
}

INSTANTIATE_TEST_SUITE_P(Loops, SeqReach, testing::ValuesIn(kLoops),
                         [](const testing::TestParamInfo<loop_case>& i) { return std::string(i.param.name); });

// With a scan element or in full scan the state changes other than by
// vectors: no table.
TEST(SeqReachModes, ScanLeavesNoTable) {
  seq_test::model m;
  m.add(DFF1, {2, pi(1), pi(1), pi(1)});
  m.add(AND_GATE, {1, pi(1)});
  m.build(1);
  ff_count = 1;
  seq_reach_prepare();
  EXPECT_NE(seq_reach_table, nullptr);
  m[1].scan_mark = 3;
  seq_reach_prepare();
  EXPECT_EQ(seq_reach_table, nullptr);
  m[1].scan_mark = 0;
  scan_flag = 1;
  seq_reach_prepare();
  EXPECT_EQ(seq_reach_table, nullptr);
  scan_flag = 0;
  ff_count = 0;
  seq_reach_release();
}

}  // namespace
