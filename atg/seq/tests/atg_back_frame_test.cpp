// Back-frame justification: one table per routine (flip-flop, latch,
// memory cell, RAM, multi-port RAM), each row an element state, the fault
// at it, the switches and the drivability of its inputs, checked against
// the previous-frame requirements, the clock-request flags and the
// deferred scan-ins; then the supplementary frames of the memories and the
// clock actions set_another_back_frame imposes.
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

#include "atg/atg_back_frame.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/tests/atg_seq_model.h"
#include "lib/xpt/sim_pools.h"
#include "sim/stimulus/sim_run.h"

namespace {

using seq_test::pi;
constexpr int X = ATG_VX;
using req = std::tuple<int, int, int>;  // input index, machine, value

// A bit mask: bit 0 means D can be driven to the input, bit 1 D-bar. The fixture tests the two
// bits separately, so BOTH is 3.
enum reach { NONE = 0, D_ONLY = 1, DBAR_ONLY = 2, BOTH = 3 };

// One table row. The fields up to reach are the set-up, and prev, flags and deferred the expected
// result. g and f are the output values required in the good and faulty machine, and ps is the
// present state.
struct element_case {
  const char* name;
  int type, pins;
  int g, f, ps;
  int site;            // -2 no fault here, -1 output fault, else the faulted input
  int stuck;
  // In this order the switches set scan_mark, maximize_goals, clock_decision, user_clocks and
  // dont_close_latch.
  bool scan, goals, decision, forced, no_close;
  std::vector<int> reach;  // per input (missing: NONE)
  // Compared as an ordered list, so a routine that emits the same requirements in another order
  // fails the row.
  std::vector<req> prev;
  int flags;
  int deferred;            // value recorded for scan-in, -1 none
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const element_case& c, std::ostream* os) { *os << c.name; }

// Installs the element (gate 1) with its inputs (gates 2..) and runs its
// routine.
struct element_fixture {
  seq_test::model m;
  // flip_flop_array points at this member while the fixture lives, so the destructor must clear
  // that pointer.
  flip_flop_rec ff{};
  explicit element_fixture(const element_case& c) {
    std::vector<int> ins;
    // The element is gate 1 and its input i is gate 2 + i, a buffer fed by its own primary input.
    // The tables use the input index, and prev_list and supp_list subtract the 2 again.
    for (int i = 0; i < c.pins; ++i) ins.push_back(2 + i);
    m.add(c.type, ins);
    for (int i = 0; i < c.pins; ++i) m.add(BUF, {pi(i + 1)});
    m.build(c.pins);
    m.reach_from(0);
    m[1].drive_d = m[1].drive_dbar = 1;
    for (size_t i = 0; i < c.reach.size(); ++i) {
      // A reachable D costs 4 and a reachable D-bar 6, so with BOTH the D route is the cheaper
      // one. Inputs missing from the row keep what reach_from left them.
      m[2 + static_cast<int>(i)].drive_d = (c.reach[i] & 1) ? 4 : ATG_IMPOSSIBLE;
      m[2 + static_cast<int>(i)].drive_dbar = (c.reach[i] & 2) ? 6 : ATG_IMPOSSIBLE;
    }
    m[1].values[0] = static_cast<int8_t>(c.g);
    m[1].values[1] = static_cast<int8_t>(c.f);
    m[1].scan_mark = c.scan ? 3 : 0;
    m[1].ff_index = 0;
    if (c.ps != X) m.present(1, c.ps);
    // This gives the rows a known start: clocks and enables are low, and the memory address lines
    // read 0, which is why the RAM rows expect A0 and A1 at 0.
    for (int i = 0; i < c.pins; ++i) m.present(2 + i, 0);  // inputs at 0 in the simulator
    ff.gate = 1;
    flip_flop_array = &ff;
    ff_count = 1;
    // Gate 99 lies outside the small model, so no routine finds the fault at its element. An
    // output fault (-1) keeps gate 1 but clears gate_input_test; a site of 0 or more is the
    // faulted input itself.
    faulty_gate = c.site == -2 ? 99 : 1;
    gate_input_test = c.site >= 0 ? 1 : 0;
    fan_no = c.site >= 0 ? c.site : 0;
    stuck_val = c.stuck;
    maximize_goals = c.goals;
    clock_decision = c.decision;
    clock_decision_used = 0;
    user_clocks = c.forced;
    dont_close_latch = c.no_close;
    almost_full_scan_mode = 1;
    back_frames = 3;
    which_ram = 0;
    which_ram_used = 0;
    // The list is global, so entries left by an earlier test would otherwise make a row with
    // deferred -1 fail.
    clear_deferred_scan_list();
  }
  // The globals outlive the test: a dangling flip_flop_array or a switch left on would leak into
  // the next row.
  ~element_fixture() {
    flip_flop_array = nullptr;
    ff_count = 0;
    maximize_goals = clock_decision = user_clocks = dont_close_latch = 0;
    clear_deferred_scan_list();
    clear_supp_reqs();
  }
  // Walks exactly no_nodes_prev_frame nodes instead of looking for a null end, so the counter
  // decides what belongs to the frame. The supplementary lists below have no such count and are
  // followed to their end.
  static std::vector<req> prev_list() {
    std::vector<req> v;
    mod_link* n = prev_frame;
    for (int i = 0; i < no_nodes_prev_frame; ++i, n = n->next) v.emplace_back(n->gate - 2, n->second, n->value);
    return v;
  }
  static std::vector<req> supp_list(mod_link* head) {
    std::vector<req> v;
    for (mod_link* n = head; n != nullptr; n = n->next) v.emplace_back(n->gate - 2, n->second, n->value);
    return v;
  }
};

// Every routine works on gate 1, where the fixture puts the element. A type not named here falls
// to the multi-port routine.
void run_routine(int type) {
  switch (type) {
    case DFF1: dff_justify(1); break;
    case DLATCH: dlatch_justify(1); break;
    case MEMCELL: memcell_justify(1); break;
    case RAM: ram_justify(1); break;
    default: mpram_justify(1); break;
  }
}

class BackFrame : public testing::TestWithParam<element_case> {};

// One body checks every element type: the requirements in order, the clock-request flags and the
// deferred scan-in. The pointer is asserted before it is read, so a missing entry fails the row
// instead of crashing the run.
TEST_P(BackFrame, Requirements) {
  const element_case& c = GetParam();
  element_fixture fx(c);
  run_routine(c.type);
  EXPECT_EQ(element_fixture::prev_list(), c.prev);
  EXPECT_EQ(fx.ff.clk_req_flags, c.flags);
  if (c.deferred < 0) {
    EXPECT_EQ(deferred_scan_list, nullptr);
  } else {
    ASSERT_NE(deferred_scan_list, nullptr);
    EXPECT_EQ(deferred_scan_list->value, c.deferred);
    EXPECT_EQ(deferred_scan_list->pin, 3);
  }
}

// Input indexes shared by the flip-flop and latch tables. A row's site can be one of them too, so
// SET there means a fault on input 2.
constexpr int D = 0, CK = 1, SET = 2, CLR = 3;
// The two sites that are not inputs: no fault at the element, and a fault on its output.
constexpr int NO = -2, OUT = -1;

// Flip-flop DFF1: D, CK, SET, CLR.
const std::vector<element_case> kDff = {
    {"Nothing", DFF1, 4, X, X, X, NO, 0, false, false, false, false, false, {}, {}, 0, -1},
    {"FaultyValueIsPresentScanRecorded", DFF1, 4, X, 1, 1, NO, 0, true, false, false, false, false, {}, {}, 0, 1},
    {"FaultyValueDeferred", DFF1, 4, X, 0, X, NO, 0, true, false, false, false, false, {}, {}, 0, 0},
    {"FaultyValueLoaded", DFF1, 4, X, 0, X, NO, 0, false, false, false, false, false, {},
     {{CK, 1, 0}, {D, 1, 0}, {SET, 0, 1}, {CLR, 0, 1}}, 2, -1},
    {"FaultyValueOutputFault", DFF1, 4, X, 0, X, OUT, 0, false, false, false, false, false, {}, {}, 0, -1},
    {"FaultyValueSetStuck0", DFF1, 4, X, 0, X, SET, 0, false, false, false, false, false, {}, {}, 0, -1},
    {"FaultyValueClearStuck1", DFF1, 4, X, 0, X, CLR, 1, false, false, false, false, false, {},
     {{CK, 1, 0}, {D, 1, 0}, {SET, 0, 1}, {CLR, 0, 1}}, 2, -1},
    {"GoodValueIsPresent", DFF1, 4, 1, X, 1, NO, 0, false, false, false, false, false, {}, {}, 0, -1},
    {"GoodValueIsPresentWithGoals", DFF1, 4, 1, X, 1, NO, 0, false, true, false, false, false, {},
     {{CK, 0, 0}, {D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}}, 1, -1},
    {"GoodValueLoaded", DFF1, 4, 1, 1, 0, NO, 0, false, false, false, false, false, {},
     {{CK, 0, 0}, {D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}}, 1, -1},
    {"GoodValueForcedClocks", DFF1, 4, 1, 1, 0, NO, 0, false, false, false, true, false, {},
     {{D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}}, 1, -1},
    {"EffectThroughData", DFF1, 4, 1, 0, X, NO, 0, false, false, false, false, false, {D_ONLY},
     {{CK, 0, 0}, {D, 0, 1}, {CK, 1, 0}, {D, 1, 0}, {SET, 0, 1}, {CLR, 0, 1}}, 3, -1},
    {"EffectThroughDataAtTheFaultyInput", DFF1, 4, 0, 1, X, D, 1, false, false, false, false, false, {DBAR_ONLY},
     {{CK, 0, 0}, {D, 0, 0}, {CK, 1, 0}, {SET, 0, 1}, {CLR, 0, 1}}, 3, -1},
    {"EffectThroughClockGoodEdge", DFF1, 4, 1, 0, 0, NO, 0, false, false, false, false, false, {NONE, BOTH},
     {{D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}, {CK, 0, 0}}, 5, -1},
    {"EffectThroughClockFaultyEdge", DFF1, 4, 1, 0, 0, NO, 0, false, false, false, false, false, {NONE, DBAR_ONLY},
     {{D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}, {CK, 1, 0}}, 10, -1},
    {"EffectThroughClockAfterDecision", DFF1, 4, 1, 0, 0, NO, 0, false, false, true, false, false, {NONE, BOTH},
     {{D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}, {CK, 0, 1}, {CK, 1, 0}}, 2, -1},
    {"EffectThroughClockAtTheFaultyGate", DFF1, 4, 1, 0, 0, CK, 0, false, false, false, false, false, {NONE, BOTH},
     {{D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}, {CK, 0, 0}}, 1, -1},
    {"EffectThroughSet", DFF1, 4, 1, 0, 0, NO, 0, false, false, false, false, false, {NONE, NONE, DBAR_ONLY},
     {{SET, 0, 0}, {SET, 1, 1}, {CLR, 0, 1}}, 0, -1},
    {"EffectThroughClear", DFF1, 4, 1, 0, 0, NO, 0, false, false, false, false, false, {NONE, NONE, NONE, D_ONLY},
     {{CK, 0, 0}, {D, 0, 1}, {CLR, 0, 1}, {CLR, 1, 0}, {SET, 0, 1}}, 1, -1},
    {"EffectWithoutPath", DFF1, 4, 1, 0, 0, NO, 0, false, false, false, false, false, {}, {}, 0, -1},
};
// In these rows a plain load sets flag 1 for the good machine, 2 for the faulty one and 3 for
// both, and requires the clock low in the previous frame so that an edge can follow. SET and CLR
// are active low, hence their required 1. With SET stuck at 0 the faulty flip-flop is held at 1,
// so a faulty 0 yields no requirements; CLR stuck at 1 is merely inactive and the load goes on.
// Row names become test names, so they must be unique within a table and free of spaces.
INSTANTIATE_TEST_SUITE_P(Dff, BackFrame, testing::ValuesIn(kDff),
                         [](const testing::TestParamInfo<element_case>& i) { return i.param.name; });

// Latch DLATCH: D, EN, SET, CLR.
const std::vector<element_case> kLatch = {
    {"FaultyValueLoaded", DLATCH, 4, X, 0, X, NO, 0, false, false, false, false, false, {},
     {{CK, 1, 1}, {D, 1, 0}, {SET, 0, 1}, {CLR, 0, 1}}, 2, -1},
    {"GoodValueLoaded", DLATCH, 4, 0, X, 1, NO, 0, false, false, false, false, false, {},
     {{CK, 0, 1}, {D, 0, 0}, {SET, 0, 1}, {CLR, 0, 1}}, 1, -1},
    {"GoodValueDontCloseLatch", DLATCH, 4, 0, X, 1, NO, 0, false, false, false, false, true, {},
     {{CK, 0, 1}, {D, 0, 0}, {SET, 0, 1}, {CLR, 0, 1}}, 0, -1},
    {"EffectThroughEnable", DLATCH, 4, 1, 0, 0, NO, 0, false, false, false, false, false, {NONE, BOTH},
     {{D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}, {CK, 0, 1}, {CK, 1, 0}}, 1, -1},
    {"EffectThroughEnableDbarOnly", DLATCH, 4, 1, 0, 0, NO, 0, false, false, false, false, false, {NONE, DBAR_ONLY},
     {{D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}, {CK, 0, 0}, {CK, 1, 1}}, 2, -1},
    {"EffectThroughTheFaultyEnableBothPolarities", DLATCH, 4, 1, 0, 0, CK, 0, false, false, false, false, false,
     {NONE, BOTH}, {{D, 0, 1}, {SET, 0, 1}, {CLR, 0, 1}, {CK, 0, 1}, {CK, 0, 0}}, 1, -1},
};
// A latch loads by level, so these rows require the enable at 1 where the flip-flop rows require
// the clock at 0. GoodValueDontCloseLatch has the same requirements as GoodValueLoaded, but its
// flags drop from 1 to 0. In EffectThroughEnable the latch holds 0 and its good data is 1: the
// good enable at 1 loads the 1, while the faulty enable at 0 keeps the 0.
INSTANTIATE_TEST_SUITE_P(Latch, BackFrame, testing::ValuesIn(kLatch),
                         [](const testing::TestParamInfo<element_case>& i) { return i.param.name; });

// Memory cell MEMCELL: D.
const std::vector<element_case> kMemcell = {
    {"FaultyValue", MEMCELL, 1, X, 1, X, NO, 0, false, false, false, false, false, {}, {{D, 1, 1}}, 0, -1},
    {"FaultyValueAtTheFaultyGate", MEMCELL, 1, X, 1, X, D, 1, false, false, false, false, false, {}, {}, 0, -1},
    {"GoodValueIsPresent", MEMCELL, 1, 0, 0, 0, NO, 0, false, false, false, false, false, {}, {}, 0, -1},
    {"GoodValue", MEMCELL, 1, 0, X, 1, NO, 0, false, false, false, false, false, {}, {{D, 0, 0}}, 0, -1},
    {"Effect", MEMCELL, 1, 1, 0, X, NO, 0, false, false, false, false, false, {D_ONLY}, {{D, 0, 1}, {D, 1, 0}}, 0,
     -1},
    {"EffectWithoutPath", MEMCELL, 1, 1, 0, X, NO, 0, false, false, false, false, false, {DBAR_ONLY}, {}, 0, -1},
};
// The cell passes its data on uninverted, so a required good 1 and faulty 0 needs D at the input;
// with only D-bar reachable the expected list is empty. When the data input itself is stuck at the
// wanted faulty value, nothing has to be required either.
INSTANTIATE_TEST_SUITE_P(Memcell, BackFrame, testing::ValuesIn(kMemcell),
                         [](const testing::TestParamInfo<element_case>& i) { return i.param.name; });

// RAM with two address lines: DI, WE, A0, A1.
constexpr int DI = 0, WE = 1, A0 = 2, A1 = 3;
// A write needs WE at 1 and sets flag 0x10. In EffectThroughWriteEnableAtThePresentWord the
// addressed word holds 1: the good machine writes 0 with WE at 1, the faulty one has WE at 0 and
// keeps the 1, which gives the required 0 and 1. EffectThroughData instead writes in both
// machines, with data 1 and 0.
const std::vector<element_case> kRam = {
    {"Nothing", RAM, 4, X, X, X, NO, 0, false, false, false, false, false, {}, {}, 0, -1},
    {"FaultyValueOutputFault", RAM, 4, X, 1, X, OUT, 0, false, false, false, false, false, {}, {}, 0x10, -1},
    {"FaultyValueFaultOnWe", RAM, 4, X, 1, X, WE, 0, false, false, false, false, false, {}, {{DI, 1, 1}}, 0x10, -1},
    {"FaultyValue", RAM, 4, X, 1, X, NO, 0, false, false, false, false, false, {}, {{WE, 1, 1}, {DI, 1, 1}}, 0x10,
     -1},
    {"FaultyValueFaultOnDi", RAM, 4, X, 1, X, DI, 0, false, false, false, false, false, {}, {{WE, 1, 1}}, 0x10, -1},
    {"GoodValueIsPresent", RAM, 4, 1, X, 1, NO, 0, false, false, false, false, false, {}, {}, 0, -1},
    {"GoodValue", RAM, 4, 1, 1, 0, NO, 0, false, false, false, false, false, {}, {{WE, 0, 1}, {DI, 0, 1}}, 0x10, -1},
    {"EffectOutputFaultIsPresent", RAM, 4, 1, 0, 1, OUT, 0, false, false, false, false, false, {}, {}, 0, -1},
    {"EffectThroughData", RAM, 4, 1, 0, X, NO, 0, false, false, false, false, false, {D_ONLY},
     {{WE, 0, 1}, {DI, 0, 1}, {WE, 1, 1}, {DI, 1, 0}}, 0x10, -1},
    {"EffectThroughWriteEnableAtThePresentWord", RAM, 4, 0, 1, 1, NO, 0, false, false, false, false, false,
     {NONE, D_ONLY}, {{A0, 0, 0}, {A1, 0, 0}, {DI, 0, 0}, {WE, 0, 1}, {WE, 1, 0}}, 0x10, -1},
    {"EffectThroughWriteEnableDbar", RAM, 4, 0, 1, 1, NO, 0, false, false, false, false, false, {NONE, DBAR_ONLY},
     {{A0, 0, 0}, {A1, 0, 0}, {DI, 0, 0}, {WE, 0, 0}, {WE, 1, 1}}, 0, -1},
};
INSTANTIATE_TEST_SUITE_P(Ram, BackFrame, testing::ValuesIn(kRam),
                         [](const testing::TestParamInfo<element_case>& i) { return i.param.name; });

// Multi-port RAM with one address bit: DIA, WEA, DIB, WEB, REC, AA0, AB0, R0.
constexpr int DIA = 0, WEA = 1, DIB = 2, WEB = 3, AA0 = 5, AB0 = 6, R0 = 7;
// Port A writes with flag 0x10 and port B with 0x20. The write address must match the read
// address, so R0 appears with AA0 or AB0, all at the present 0. In the second row D can reach only
// DIB, which forces port B: both machines write, the good one 1 and the faulty one 0.
const std::vector<element_case> kMpram = {
    {"GoodValueThroughPortA", MPRAM, 8, 1, X, 0, NO, 0, false, false, false, false, false, {},
     {{WEA, 0, 1}, {DIA, 0, 1}, {R0, 0, 0}, {AA0, 0, 0}}, 0x10, -1},
    {"EffectThroughPortBData", MPRAM, 8, 1, 0, X, NO, 0, false, false, false, false, false, {NONE, NONE, D_ONLY},
     {{R0, 0, 0}, {AB0, 0, 0}, {WEB, 0, 1}, {DIB, 0, 1}, {WEB, 1, 1}, {DIB, 1, 0}}, 0x20, -1},
};
INSTANTIATE_TEST_SUITE_P(Mpram, BackFrame, testing::ValuesIn(kMpram),
                         [](const testing::TestParamInfo<element_case>& i) { return i.param.name; });

// Starts from the row that uses port A by default; with which_ram at 1 the same requirement must
// go through port B, with the B pins and flag 0x20.
TEST(BackFrameMemory, MultiPortRamRetryWritesThroughPortB) {
  element_case c = kMpram[0];
  element_fixture fx(c);
  // Must follow the fixture, whose constructor sets which_ram back to 0.
  which_ram = 1;
  mpram_justify(1);
  EXPECT_EQ(element_fixture::prev_list(), (std::vector<req>{{WEB, 0, 1}, {DIB, 0, 1}, {R0, 0, 0}, {AB0, 0, 0}}));
  EXPECT_EQ(fx.ff.clk_req_flags, 0x20);
  EXPECT_EQ(which_ram_used, 0);
  // Only the run that starts with which_ram 0 sets which_ram_used; the run above left it at 0.
  which_ram = 0;
  mpram_justify(1);
  EXPECT_EQ(which_ram_used, 1);
}

// With the present word unknown, keeping the old value in one machine proves nothing until the
// word has been written. The expected address is A0 at its simulated 1 and A1 at a constant_rand
// bit.
TEST(BackFrameMemory, UnknownWordIsWrittenBySupplementaryFrames) {
  const element_case c{"", RAM, 4, 0, 1, X, NO, 0, false, false, false, false, false, {NONE, D_ONLY}, {}, 0, -1};
  element_fixture fx(c);
  fx.m.present(2 + A0, 1);
  fx.m.present(2 + A1, X);  // X: the constant random bit
  // The fixture does not reset this count, so it is cleared here to make sure the 3 below comes
  // from this call.
  supp_frame_reqd = 0;
  ram_justify(1);
  EXPECT_EQ(supp_frame_reqd, 3);
  const auto prev = element_fixture::prev_list();
  // Asserted because the entries are indexed next; a shorter list would be read out of bounds.
  ASSERT_EQ(prev.size(), 5u);
  EXPECT_EQ(prev[0], (req{A0, 0, 1}));
  // The random address bit and the data bit are read from the result, not fixed in advance. What
  // is tested is agreement: the same r in all three lists, and data v in both supplementary frames
  // against 1 - v in the previous frame. With v = 0, prev[2] must ask for DI at 1.
  const int r = std::get<2>(prev[1]);
  EXPECT_EQ(prev[1], (req{A1, 0, r}));
  const int v = 1 - std::get<2>(prev[2]);  // the previous frame writes the complement of the word
  EXPECT_EQ(prev[2], (req{DI, 0, 1 - v}));
  // Lists are newest first: frame 1 writes v with WE 1, frame 2 closes WE.
  EXPECT_EQ(element_fixture::supp_list(supp_frame1),
            (std::vector<req>{{WE, 0, 1}, {DI, 0, v}, {A1, 0, r}, {A0, 0, 1}}));
  EXPECT_EQ(element_fixture::supp_list(supp_frame2),
            (std::vector<req>{{WE, 0, 0}, {DI, 0, v}, {A1, 0, r}, {A0, 0, 1}}));
  EXPECT_EQ(supp_frame3, nullptr);
}

// Neither DI nor WE can carry the effect here, so an address line has to. Both lines are
// reachable, and the lower cost makes ram_justify split A1 between the machines while A0 stays
// equal.
TEST(BackFrameMemory, EffectThroughTheCheapestAddressLine) {
  element_case c{"", RAM, 4, 1, 0, X, NO, 0, false, false, false, false, false, {NONE, NONE, BOTH, D_ONLY}, {}, 0,
                 -1};
  element_fixture fx(c);
  fx.m[2 + A1].drive_d = 2;  // cheaper than A0 (4), D below D-bar: o = 1, t = 0
  fx.m.present(2 + A0, 0);
  // Cleared so that the 1 expected below can come only from ram_justify.
  fault_reached = 0;
  ram_justify(1);
  EXPECT_EQ(supp_frame_reqd, 3);
  EXPECT_EQ(fault_reached, 1);
  EXPECT_EQ(element_fixture::prev_list(),
            (std::vector<req>{{A0, 0, 0}, {A1, 0, 0}, {A1, 1, 0}, {WE, 0, 0}, {WE, 1, 0}}));
  // Read from the end, as the newest entry comes first: the common A0, then A1 at 1 in the good
  // and 0 in the faulty machine, then WE and DI at 1 in both. Only this third supplementary frame
  // writes; the previous frame holds WE at 0 in both machines, so no clock flag is expected.
  EXPECT_EQ(element_fixture::supp_list(supp_frame3),
            (std::vector<req>{{DI, 1, 1}, {WE, 1, 1}, {DI, 0, 1}, {WE, 0, 1}, {A1, 1, 0}, {A1, 0, 1}, {A0, 0, 0}}));
  EXPECT_EQ(fx.ff.clk_req_flags, 0);
}

// The bit must stay the same while vector_count does, because the address requirements of several
// frames are built from separate calls and have to name the same word.
TEST(BackFrameMemory, ConstantRandomBitPerVector) {
  vector_count = 7;
  const int a = constant_rand();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(constant_rand(), a);
  bool changed = false;
  // A new vector may well draw the same bit again, so a single step would prove nothing; one
  // change within 64 vectors is enough.
  for (int i = 0; i < 64 && !changed; ++i) {
    ++vector_count;
    changed = constant_rand() != a;
  }
  EXPECT_TRUE(changed);
}

TEST(BackFrameSetUp, ClockActionsOfTheFlags) {
  // A flip-flop whose clock rises in the good machine only (flags 5) and a
  // latch closed in the good machine (flags 1).
  seq_test::model m;
  // Gates 3 to 7 are the buffers: 3 is the data of both elements, 4 the flip-flop's clock, 7 the
  // latch's enable, and 5 and 6 the shared SET and CLR.
  m.add(DFF1, {3, 4, 5, 6});
  m.add(DLATCH, {3, 7, 5, 6});
  for (int i = 1; i <= 5; ++i) m.add(BUF, {pi(i)});
  m.build(5);
  flip_flop_rec ff[2]{};
  ff[0].gate = 1, ff[1].gate = 2;
  // ff_index ties each gate to its record in ff, where the flags checked below are written.
  m[1].ff_index = 0, m[2].ff_index = 1;
  flip_flop_array = ff;
  ff_count = 2;
  faulty_gate = 99;
  // Required: the flip-flop stores D through its clock, the latch a good 1.
  m[1].values[0] = 1, m[1].values[1] = 0;
  // The effect can arrive only at the clock: gate 4 gets a finite D cost, while both costs of the
  // data gate 3 are set to impossible.
  m[4].drive_d = 3;
  m[3].drive_d = m[3].drive_dbar = ATG_IMPOSSIBLE;
  m[2].values[0] = 1;
  // Both elements hold 0, so the required good 1 is not already present and each needs a real
  // load.
  m.present(1, 0);
  m.present(2, 0);
  // Flags and gate values are both checked because this call first collects the requirements and
  // flags, then resets the model and imposes the clock actions on it.
  set_another_back_frame();
  EXPECT_EQ(ff[0].clk_req_flags, 5);
  EXPECT_EQ(ff[1].clk_req_flags, 1);
  EXPECT_GT(no_nodes_prev_frame, 0);           // kept across the reset
  EXPECT_EQ(m[1].values[0], X);                 // the model was reset
  EXPECT_EQ(m[4].values[0], 1);                 // good clock edge
  EXPECT_EQ(m[4].values[1], 0);                 // faulty clock stays 0
  // Asserted before the entry is read. Closing the latch means its enable, gate 7, at 0.
  ASSERT_NE(close_latch_reqs, nullptr);         // the latch is closed
  EXPECT_EQ(close_latch_reqs->gate, 7);
  EXPECT_EQ(close_latch_reqs->value, 0);
  clear_close_latch_reqs();
  // ff is a local array, so the global pointer must not outlive this test.
  flip_flop_array = nullptr;
  ff_count = 0;
}

}  // namespace
