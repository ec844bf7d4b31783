// The drivability measure and the combinational loop analysis on hand-made
// gate models: fault-site costs, propagation, target order, the CPU limit,
// scan flip-flop targets, wide sums; loop components (self loops, loops
// through flip-flops, more than 255 components, a deep path), the cut
// traversal's order and bound, cut-gate insertion and the feedback list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_drivab.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_loops.h"
#include "atg/atg_pools.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"

namespace {

constexpr int INF = ATG_IMPOSSIBLE;
constexpr int PI = ATG_PI_GATE;

struct Gate {
  int type;
  std::vector<int> fanin;
  bool po = false;
  int cc0 = 1, cc1 = 1;
};

// Gate g (1..) drives net g; gate 0 is the constant record. Fan-out lists
// are in ascending reader order, a reader once per input it reads on.
class Model : public testing::Test {
 protected:
  void build(const std::vector<Gate>& gates, int comps) {
    const int n = static_cast<int>(gates.size()) + 1;
    records_.assign(static_cast<size_t>(n), atg_gate{});
    ptrs_.assign(static_cast<size_t>(n), nullptr);
    fanin_.assign(static_cast<size_t>(n), {});
    fanout_.assign(static_cast<size_t>(n), {});
    outs_.assign(static_cast<size_t>(n), {});
    nets_.assign(static_cast<size_t>(n), 0);
    records_[0].type = ATG_CONST_GATE;
    for (int g = 1; g < n; ++g) {
      const Gate& d = gates[static_cast<size_t>(g - 1)];
      atg_gate& r = records_[static_cast<size_t>(g)];
      r.type = static_cast<int16_t>(d.type);
      r.po_mark = d.po ? ATG_PO_MARK : 0;
      r.cc0 = d.cc0;
      r.cc1 = d.cc1;
      fanin_[g] = d.fanin;
      outs_[g] = {g};
      nets_[g] = g;
    }
    for (int g = 1; g < n; ++g)
      for (int f : fanin_[g])
        if (f > 0) fanout_[f].push_back(g);
    for (int g = 0; g < n; ++g) {
      std::sort(fanout_[g].begin(), fanout_[g].end());
      atg_gate& r = records_[static_cast<size_t>(g)];
      r.fanin = fanin_[g].data();
      r.no_fanin = static_cast<int16_t>(fanin_[g].size());
      r.fanout = fanout_[g].data();
      r.no_fanout = static_cast<int32_t>(fanout_[g].size());
      r.out_nets = g > 0 ? outs_[g].data() : nullptr;
      r.no_outputs = g > 0 ? 1 : 0;
      r.values[0] = r.values[1] = ATG_VX;
      ptrs_[g] = &r;
    }
    gate_buf = ptrs_.data();
    no_gate = n;
    no_comp = comps;
    nbr_PI = n - 1 - comps;
    no_net = n - 1;
    net_gate_map = nets_.data();
    spool_mod_link_list(tgt_list);
    tgt_list = nullptr;
    begin_cpu_time = xpt_cpu_time();
    cpu_limit = 1000000;
  }
  void TearDown() override {
    spool_mod_link_list(tgt_list);
    tgt_list = nullptr;
    gate_buf = nullptr;
    net_gate_map = nullptr;
    no_gate = no_net = 0;
    ffb_list = nullptr;
    comb_loops_flag = 0;
  }
  // The target list as (gate, value, cost) triples.
  static std::vector<std::vector<int>> targets() {
    std::vector<std::vector<int>> out;
    for (const mod_link* t = tgt_list; t != nullptr; t = t->next)
      out.push_back({t->gate, t->second,
                     t->second == ATG_VD ? gate_buf[t->gate]->drive_d : gate_buf[t->gate]->drive_dbar, t->value});
    return out;
  }
  static void fault(int gate, int pin, int stuck) {
    faulty_gate = gate;
    gate_input_test = pin == 1 ? 0 : 1;
    fan_no = pin == 1 ? 0 : pin - 2;
    stuck_val = stuck;
  }
  std::vector<atg_gate> records_;
  std::vector<atg_gate*> ptrs_;
  std::vector<std::vector<int>> fanin_, fanout_, outs_;
  std::vector<int32_t> nets_;
};

// ---- drivability ----

using Drivability = Model;

TEST_F(Drivability, FaultSiteCostsByType) {
  // Gate 1 of the type under test reads inputs 2, 3 (and 4, 5 for the
  // state elements); input 2 is faulty; side inputs cc0 = 3, cc1 = 7.
  struct Case {
    int type, inputs, pin, stuck;
    std::vector<int> want;  // fcost0, fcost1, drive_d, drive_dbar
  };
  const std::vector<Case> cases = {
      {AND_GATE, 3, 2, 0, {0, INF, 0, INF}},
      {AND_GATE, 3, 2, 1, {3, 14, INF, 0}},
      {NAND_GATE, 3, 2, 1, {14, 3, 0, INF}},
      {OR_GATE, 3, 2, 0, {6, 7, 0, INF}},
      {NOR_GATE, 3, 2, 0, {7, 6, INF, 0}},
      {NOR_GATE, 3, 2, 1, {0, INF, 0, INF}},
      {INV, 1, 2, 0, {INF, 0, INF, 0}},
      {BUF, 1, 2, 1, {INF, 0, INF, 0}},
      {XOR_GATE, 2, 2, 0, {3, 7, 3, 7}},
      {XNOR_GATE, 2, 2, 0, {7, 3, 7, 3}},
      {TSB, 2, 3, 0, {7, INF, 0, INF}},   // data input faulty, enable b
      {TSI, 2, 3, 1, {INF, 3, INF, 0}},   // data input faulty, enable a
      {TSB, 2, 2, 1, {3, 7, 0, 0}},       // enable stuck on
      {TSB, 2, 2, 0, {INF, INF, 0, 0}},   // enable stuck off
      {NOTIF1, 2, 2, 0, {INF, 7, INF, 0}},
      {PULLUP, 1, 2, 0, {1, 1, INF, INF}},  // nothing set
      {DFF1, 4, 3, 1, {3, 3, 1, 1}},        // clock: C0(3), C0(2)
      {DFF1, 4, 4, 0, {INF, 0, INF, 1}},
      {RAM, 3, 2, 0, {12, INF, 1, INF}},
  };
  for (const Case& c : cases) {
    std::vector<Gate> gates = {{c.type, {}}};
    for (int i = 0; i < c.inputs; ++i) gates[0].fanin.push_back(2 + i), gates.push_back({PI, {}, false, 3, 7});
    build(gates, 1);
    fault(1, c.pin, c.stuck);
    comp_drivability();
    const atg_gate* r = gate_buf[1];
    std::vector<int> got = {r->fcost0, r->fcost1, r->drive_d, r->drive_dbar};
    EXPECT_EQ(got, c.want) << "type " << c.type << " pin " << c.pin << " stuck " << c.stuck;
  }
}

TEST_F(Drivability, OutputFaultOnAnOutputIsATargetOfCostZero) {
  // 1 = AND(3, 4) drives an output; 2 = BUF(3) drives nothing observed.
  build({{AND_GATE, {3, 4}, true}, {BUF, {3}}, {PI, {}}, {PI, {}}}, 2);
  fault(1, 1, 0);
  comp_drivability();
  EXPECT_EQ(targets(), (std::vector<std::vector<int>>{{1, ATG_VD, 0, 0}}));
  // The buffer's effect reaches no observation point.
  fault(2, 1, 1);
  comp_drivability();
  EXPECT_EQ(tgt_list, nullptr);
}

TEST_F(Drivability, PropagationRulesAndTargetOrder) {
  // 1 = NAND(6, 7) po; 2 = XOR(1, 8) po; 3 = INV(1) po; 4 = OR(1, 9);
  // 5 = BUF(4) po. Inputs 6..9: 8 has cc0 2 < cc1 9, 9 has cc0 4.
  build({{NAND_GATE, {6, 7}, true},
         {XOR_GATE, {1, 8}, true},
         {INV, {1}, true},
         {OR_GATE, {1, 9}},
         {BUF, {4}, true},
         {PI, {}, false, 5, 5},
         {PI, {}, false, 5, 5},
         {PI, {}, false, 2, 9},
         {PI, {}, false, 4, 6}},
        5);
  // NAND output stuck-at-1 on 1: D-bar at 1 with cost 0.
  fault(1, 1, 1);
  comp_drivability();
  // XOR: D-bar arrives; side 0 costs 2, side 1 costs 9: D-bar at 2, D at 9.
  EXPECT_EQ(gate_buf[2]->drive_dbar, 2);
  EXPECT_EQ(gate_buf[2]->drive_d, 9);
  EXPECT_EQ(gate_buf[3]->drive_d, 0);  // inverted
  EXPECT_EQ(gate_buf[4]->drive_dbar, 4);
  EXPECT_EQ(gate_buf[5]->drive_dbar, 4);
  EXPECT_EQ(gate_buf[5]->drive_d, INF);
  // Targets cheapest first; with equal cost the one entered first (lower
  // gate number, D before D-bar) stays first.
  EXPECT_EQ(targets(), (std::vector<std::vector<int>>{{1, ATG_VDBAR, 0, 0},
                                                      {3, ATG_VD, 0, 0},
                                                      {2, ATG_VDBAR, 2, 0},
                                                      {5, ATG_VDBAR, 4, 0},
                                                      {2, ATG_VD, 9, 0}}));
}

TEST_F(Drivability, InsertMovesAnExistingTarget) {
  build({{BUF, {3}, true}, {BUF, {3}, true}, {PI, {}}}, 2);
  gate_buf[1]->drive_d = 5;
  gate_buf[2]->drive_d = 5;
  insert_drivab(1, 5, ATG_VD);
  insert_drivab(2, 5, ATG_VD);  // equal cost: after the first
  EXPECT_EQ(targets()[0][0], 1);
  gate_buf[2]->drive_d = 1;
  insert_drivab(2, 1, ATG_VD);  // moved, not duplicated
  EXPECT_EQ(targets(), (std::vector<std::vector<int>>{{2, ATG_VD, 1, 0}, {1, ATG_VD, 5, 0}}));
}

TEST_F(Drivability, ScanFlipFlopIsATargetThenReset) {
  // 1 = DFF1(2, 3, 4, 5) with an observed scan input; 2 = BUF(6).
  build({{DFF1, {2, 3, 4, 5}}, {BUF, {6}}, {PI, {}}, {PI, {}}, {PI, {}}, {PI, {}}}, 2);
  gate_buf[1]->scan_mark = 3;
  fault(2, 1, 0);
  comp_drivability();
  ASSERT_EQ(targets().size(), 1u);
  EXPECT_EQ(tgt_list->gate, 1);
  EXPECT_EQ(tgt_list->second, ATG_VD);
  EXPECT_EQ(tgt_list->value, 1);  // drives no primary output
  EXPECT_EQ(gate_buf[1]->drive_d, INF);
  EXPECT_EQ(gate_buf[1]->drive_dbar, INF);
}

TEST_F(Drivability, MpramInputFourAndCpuLimitLeaveNoTarget) {
  build({{MPRAM, {2, 3, 4, 5, 6, 7}, true}, {PI, {}}, {PI, {}}, {PI, {}}, {PI, {}}, {PI, {}}, {PI, {}}}, 1);
  fault(1, 6, 0);  // input 4
  comp_drivability();
  EXPECT_EQ(tgt_list, nullptr);
  fault(1, 2, 0);  // input 0 reaches the output
  comp_drivability();
  EXPECT_NE(tgt_list, nullptr);
  // A CPU limit already passed: the propagation stops with no target.
  cpu_limit = -1;
  comp_drivability();
  EXPECT_EQ(tgt_list, nullptr);
}

TEST_F(Drivability, WideSumsAreCappedNotWrapped) {
  // An AND of 40 side inputs that cannot be 1: sums of 99999999 each would
  // wrap a 32-bit int to a small or negative cost.
  std::vector<Gate> gates = {{AND_GATE, {}, true}};
  for (int i = 0; i < 41; ++i) gates[0].fanin.push_back(2 + i), gates.push_back({PI, {}, false, 1, INF});
  build(gates, 1);
  fault(1, 2, 1);  // stuck-at-1 on input 0: fcost1 = S1
  comp_drivability();
  EXPECT_EQ(gate_buf[1]->fcost1, INF);
  // An effect through the wide AND: d + the side c1 sum stays impossible.
  std::vector<Gate> g2 = {{BUF, {3}}, {AND_GATE, {}, true}, {PI, {}}};
  g2[1].fanin.push_back(1);
  for (int i = 0; i < 40; ++i) g2[1].fanin.push_back(4 + i), g2.push_back({PI, {}, false, 1, INF});
  build(g2, 2);
  fault(1, 1, 0);
  comp_drivability();
  EXPECT_EQ(gate_buf[2]->drive_d, INF);
  EXPECT_EQ(gate_buf[2]->fcost1, INF);
  EXPECT_EQ(tgt_list, nullptr);
}

TEST_F(Drivability, TypesWithoutARuleAreReportedAndPropagationGoesOn) {
  // 1 = NAND_LATCH(2, 4) drives an output; 2 = BUF(3). An input fault on
  // the latch: 801, and the site's costs stay as they were; an effect from
  // 2 into the latch: 802 there, and the effect passes unchanged.
  build({{NAND_LATCH, {2, 4}, true}, {BUF, {3}}, {PI, {}}, {PI, {}}}, 2);
  fault(1, 2, 0);
  testing::internal::CaptureStdout();
  comp_drivability();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<801>"), std::string::npos) << out;
  EXPECT_NE(out.find("not recognizable."), std::string::npos) << out;
  EXPECT_EQ(tgt_list, nullptr);
  fault(2, 1, 1);
  testing::internal::CaptureStdout();
  comp_drivability();
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<802>"), std::string::npos) << out;
  EXPECT_EQ(gate_buf[1]->drive_dbar, 0);
  EXPECT_EQ(targets(), (std::vector<std::vector<int>>{{1, ATG_VDBAR, 0, 0}}));
}

// ---- loop analysis ----

using Loops = Model;

std::vector<std::vector<int>> components() {
  std::vector<std::vector<int>> out;
  for (const strong_comp& c : strong_comp_list) out.push_back(c.nets);
  return out;
}

TEST_F(Loops, ComponentsSelfLoopsAndFlipFlops) {
  // 1 = NAND(2, 5) and 2 = NAND(1, 6): a loop; 3 = OR(3, 5): a self loop;
  // 4 = DFF1(4 via 7): a loop through a flip-flop only; 7 = BUF(4).
  build({{NAND_GATE, {2, 5}, true},
         {NAND_GATE, {1, 6}},
         {OR_GATE, {3, 5}, true},
         {DFF1, {7, 5, 6, 6}},
         {PI, {}},
         {PI, {}},
         {BUF, {4}, true}},
        4);
  dep_look_for_loops();
  EXPECT_EQ(components(), (std::vector<std::vector<int>>{{2, 1}, {3}}));
  EXPECT_EQ(strong_comp_count, 2);
}

TEST_F(Loops, NoLoopClearsTheOption) {
  build({{AND_GATE, {2, 3}, true}, {PI, {}}, {PI, {}}}, 1);
  comb_loops_flag = 1;
  dep_look_for_loops();
  cut_all_loops();
  create_feedback_list();
  EXPECT_EQ(comb_loops_flag, 0);
  EXPECT_EQ(no_gate, 4);
  EXPECT_EQ(ffb_list, nullptr);
}

TEST_F(Loops, CutGateOpensTheLoopAndJoinsTheFeedbackList) {
  // 1 = NAND(2, 4) po, 2 = NAND(1, 5): a loop; 3 = OR(3, 4) po: a self
  // loop. The start queue holds 3, then 1 (each put in front).
  build({{NAND_GATE, {2, 4}, true}, {NAND_GATE, {1, 5}}, {OR_GATE, {3, 4}, true}, {PI, {}}, {PI, {}}}, 3);
  comb_loops_flag = 1;
  dep_look_for_loops();
  cut_all_loops();
  create_feedback_list();
  EXPECT_EQ(comb_loops_flag, 1);
  EXPECT_EQ(loops_broken, 2);
  ASSERT_EQ(no_gate, 8);
  // The self loop of 3 reads itself through cut gate 6.
  EXPECT_EQ(cut_gate_source(6), 3);
  EXPECT_EQ(std::vector<int>(gate_buf[3]->fanin, gate_buf[3]->fanin + 2), (std::vector<int>{6, 4}));
  EXPECT_EQ(gate_buf[3]->no_fanout, 0);
  // The pair: 1 no longer feeds 2; cut gate 7 carries 1's value into 2.
  const atg_gate* c = gate_buf[7];
  EXPECT_EQ(c->type, ATG_CUT_GATE);
  EXPECT_EQ(c->no_fanin, 0);
  EXPECT_EQ(cut_gate_source(7), 1);
  EXPECT_EQ(c->out_nets[0], 1);
  ASSERT_EQ(c->no_fanout, 1);
  EXPECT_EQ(c->fanout[0], 2);
  EXPECT_EQ(gate_buf[1]->no_fanout, 0);
  EXPECT_EQ(std::vector<int>(gate_buf[2]->fanin, gate_buf[2]->fanin + 2), (std::vector<int>{7, 5}));
  // The last cut first.
  ASSERT_NE(ffb_list, nullptr);
  EXPECT_EQ(ffb_list->gate, 7);
  ASSERT_NE(ffb_list->next, nullptr);
  EXPECT_EQ(ffb_list->next->gate, 6);
  EXPECT_EQ(ffb_list->next->value, 0);
  EXPECT_EQ(ffb_list->next->next, nullptr);
}

TEST_F(Loops, LoopGateReachedTwicePrintsTheErrorLine) {
  // 1 = NAND(2, 4) drives an output and a flip-flop 3; 2 = NAND(1, 4).
  build({{NAND_GATE, {2, 4}, true}, {NAND_GATE, {1, 4}}, {DFF1, {1, 4, 4, 4}}, {PI, {}}}, 3);
  comb_loops_flag = 1;
  dep_look_for_loops();
  testing::internal::CaptureStdout();
  cut_all_loops();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(loops_broken, 1);
  EXPECT_NE(out.find(" ** Error in identifying loops - Gate not in loop\n"), std::string::npos);
  create_feedback_list();
}

TEST_F(Loops, LoopBehindALoopIsNotCut) {
  // 1, 2: a loop seen from output 1; 3, 4: a loop feeding only 2.
  build({{NAND_GATE, {2, 5}, true}, {NAND_GATE, {1, 3}}, {NAND_GATE, {4, 5}}, {NAND_GATE, {3, 5}}, {PI, {}}}, 4);
  comb_loops_flag = 1;
  dep_look_for_loops();
  EXPECT_EQ(strong_comp_count, 2);
  cut_all_loops();
  EXPECT_EQ(loops_broken, 1);
  create_feedback_list();
}

TEST_F(Loops, ManyComponentsKeepTheirOwnTags) {
  // 300 separate two-gate loops, each observed at an output; gate pairs
  // (2k+1, 2k+2), and one AND of two inputs per pair feeding it. With tags
  // of 8 bits the components from the 256th on would share tags (or have
  // none) and stay uncut, and connections outside loops would be cut.
  const int pairs = 300;
  std::vector<Gate> gates;
  const int first_pi = 2 * pairs + 1;
  for (int k = 0; k < pairs; ++k) {
    gates.push_back({NAND_GATE, {2 * k + 2, first_pi}, true});
    gates.push_back({NAND_GATE, {2 * k + 1, first_pi}});
  }
  gates.push_back({PI, {}});
  build(gates, 2 * pairs);
  comb_loops_flag = 1;
  dep_look_for_loops();
  ASSERT_EQ(strong_comp_count, pairs);
  cut_all_loops();
  EXPECT_EQ(loops_broken, pairs);
  // Every cut is inside its own pair: from 2k+1 to 2k+2.
  for (int c = 0; c < pairs; ++c) {
    const int cut = first_pi + 1 + c;
    const int src = cut_gate_source(cut);
    EXPECT_EQ(src % 2, 1) << cut;
    EXPECT_EQ(gate_buf[cut]->fanout[0], src + 1) << cut;
  }
  create_feedback_list();
  EXPECT_EQ(no_gate, first_pi + 1 + pairs);
}

TEST_F(Loops, DeepPathNeedsNoDeepRecursion) {
  // A chain of 300,000 buffers closed into one loop: the recursive visit
  // would go 300,000 calls deep.
  const int n = 300000;
  std::vector<Gate> gates;
  gates.push_back({BUF, {n}, true});
  for (int g = 2; g <= n; ++g) gates.push_back({BUF, {g - 1}});
  build(gates, n);
  comb_loops_flag = 1;
  dep_look_for_loops();
  ASSERT_EQ(strong_comp_count, 1);
  EXPECT_EQ(static_cast<int>(strong_comp_list[0].nets.size()), n);
  EXPECT_EQ(strong_comp_list[0].nets.back(), 1);  // the root is popped last
  cut_all_loops();
  EXPECT_EQ(loops_broken, 1);
  create_feedback_list();
}

}  // namespace
