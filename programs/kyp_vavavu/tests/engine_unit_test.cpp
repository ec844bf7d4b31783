// The cell implication engine on small in-memory circuits (the kernel's
// test model: nets and elements built directly, no files), and the
// combination order of the generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/xpt/xpt_prim.h"
#include "programs/kyp_vavavu/cell_implication.h"
#include "programs/kyp_vavavu/fmd_generator.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"

namespace {

using kernel_test::KernelModel;

int net_value(int n) { return net_array[n].value; }

// Forward implication on a two-input AND: the output and the unknown-input
// count after each step.
TEST(CellEngine, ForwardImplicationKeepsTheUnknownInputCount) {
  KernelModel m(3);
  const int g = m.add(AND_GATE, {1, 2, 3});
  m.connect();
  clear_implication_layer();
  EXPECT_EQ(cell_engine_unknown_inputs(g), 2);
  struct Step {
    int net, value, out, unknown;
  };
  const Step steps[] = {
      {2, LS_A1, LS_AX, 1},  // one input known: still X
      {3, LS_A1, LS_A1, 0},  // both known
      {2, LS_AX, LS_AX, 1},  // X implied back onto a known input
      {2, LS_AX, LS_AX, 1},  // X onto an X input changes nothing
      {2, LS_A0, LS_A0, 0},
  };
  for (const Step& s : steps) {
    update_net(s.net, s.value);
    EXPECT_EQ(net_value(1), s.out) << "net " << s.net << " := " << s.value;
    EXPECT_EQ(el_array[g].pins[0].value, s.out);
    EXPECT_EQ(cell_engine_unknown_inputs(g), s.unknown) << "net " << s.net << " := " << s.value;
  }
}

TEST(CellEngine, SuggestInputGivesTheOneValueOrNone) {
  struct Case {
    int gate, other, wanted, expected;
  };
  const Case cases[] = {
      {AND_GATE, LS_A1, LS_A0, LS_A0},  // only 0 gives 0
      {AND_GATE, LS_A0, LS_A0, LS_AX},  // any value gives 0
      {AND_GATE, LS_A1, LS_A1, LS_A1},
      {AND_GATE, LS_A0, LS_A1, LS_AX},  // nothing gives 1
      {NAND_GATE, LS_A1, LS_A1, LS_A0},
      {BUFIF1, LS_A0, LS_FX, LS_AX},    // disabled: every data value gives Z
  };
  for (const Case& c : cases) {
    KernelModel m(3);
    const int g = m.add(c.gate, {1, 2, 3});
    m.connect();
    el_array[g].pins[2].value = static_cast<uint8_t>(c.other);
    el_array[g].pins[1].value = LS_AX;
    EXPECT_EQ(suggest_input(g, 2, c.wanted), c.expected) << "gate " << c.gate << " other " << c.other;
    EXPECT_EQ(el_array[g].pins[1].value, LS_AX) << "the pin is restored";
  }
  // The enable of a tri-state buffer: only 0 gives Z.
  KernelModel m(3);
  const int g = m.add(BUFIF1, {1, 2, 3});
  m.connect();
  el_array[g].pins[1].value = LS_A1;
  EXPECT_EQ(suggest_input(g, 3, LS_FX), LS_A0);
}

// A DFF1 whose inputs are known but whose output stays X takes 0 or 1 on
// request; Z cannot be justified.
TEST(CellEngine, Dff1OutputTakesALevelButNotZ) {
  struct Case {
    int wanted, result, q;
  };
  const Case cases[] = {{LS_A0, 1, LS_A0}, {LS_A1, 1, LS_A1}, {LS_FX, 0, LS_AX}};
  for (const Case& c : cases) {
    KernelModel m(4);
    const int ff = m.add(DFF1, {1, 2, 3});  // Q, D, CK
    const int inv = m.add(INV, {4, 1});
    m.connect();
    el_array[ff].state = sim_get_dff1_init_state(0, 2);
    clear_implication_layer();
    update_net(2, LS_A0);
    update_net(3, LS_A0);  // no clock edge: the output stays unknown
    ASSERT_EQ(net_value(1), LS_AX);
    ASSERT_EQ(cell_engine_unknown_inputs(ff), 0);
    EXPECT_EQ(element_backtrace(ff, c.wanted), c.result) << "wanted " << c.wanted;
    EXPECT_EQ(net_value(1), c.q);
    if (c.result) {
      EXPECT_EQ(net_value(4), c.q == LS_A0 ? LS_A1 : LS_A0) << "implied forward";
    }
    (void)inv;
  }
}

// Trial values stay apart from the current layer until committed.
TEST(CellEngine, TrialImplicationIsCommittedOrDiscarded) {
  KernelModel m(4);
  const int g = m.add(AND_GATE, {1, 2, 3});
  const int inv = m.add(INV, {4, 1});
  m.connect();
  for (int n : {1, 4}) net_array[n].value = net_array[n].pending_value = LS_AX;  // settled gate outputs
  clear_implication_layer();
  update_net(3, LS_A1);
  ASSERT_EQ(net_value(1), LS_AX);
  EXPECT_EQ(imply_net(2, LS_A1), 0);
  EXPECT_EQ(cell_engine_net_trial(1), LS_A1);
  EXPECT_EQ(cell_engine_net_trial(4), LS_A0);
  EXPECT_EQ(net_value(1), LS_AX);
  reset_implied_net_value(2);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(cell_engine_net_trial(n), LS_AX) << n;
  EXPECT_EQ(net_value(4), LS_AX);

  imply_net(2, LS_A1);
  transfer_net_value(2);
  EXPECT_EQ(net_value(2), LS_A1);
  EXPECT_EQ(net_value(1), LS_A1);
  EXPECT_EQ(net_value(4), LS_A0);
  EXPECT_EQ(cell_engine_unknown_inputs(g), 0);
  EXPECT_EQ(cell_engine_unknown_inputs(inv), 0);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(cell_engine_net_trial(n), LS_AX) << n;
}

// Backtrace through a gate with one unknown input assigns the one input
// value that gives the wanted output, implies it forwards and goes on
// through the input's driver down to an undriven net.
TEST(CellEngine, ElementBacktraceJustifiesThroughTheDriver) {
  KernelModel m(4);
  const int inv = m.add(INV, {2, 4});         // 2 = not 4
  const int g = m.add(NAND_GATE, {1, 2, 3});  // 1 = nand(2, 3)
  m.connect();
  for (int n : {1, 2, 4}) net_array[n].value = net_array[n].pending_value = LS_AX;
  clear_implication_layer();
  update_net(3, LS_A1);
  ASSERT_EQ(net_value(1), LS_AX);
  EXPECT_EQ(element_backtrace(g, LS_A0), 1);
  EXPECT_EQ(net_value(4), LS_A0);
  EXPECT_EQ(net_value(2), LS_A1);
  EXPECT_EQ(net_value(1), LS_A0);
  EXPECT_EQ(cell_engine_unknown_inputs(inv), 0);
  EXPECT_EQ(cell_engine_unknown_inputs(g), 0);
  // Nothing can make a NAND with a known 0 input give 0.
  update_net(3, LS_A0);
  EXPECT_EQ(net_value(1), LS_A1);
  EXPECT_EQ(element_backtrace(g, LS_A0), 1) << "no unknown input: the output is set";
  EXPECT_EQ(net_value(1), LS_A0);
}

// A NAND with an enable and two inverters in a ring: trial implication
// stops once an element passes the visit limit, without recursing per
// visit, and sets the oscillation flag.
TEST(CellEngine, RingOscillatorStopsAtTheVisitLimit) {
  KernelModel m(4);
  const int nand = m.add(NAND_GATE, {2, 1, 4});  // a = nand(en, c)
  m.add(INV, {3, 2});                            // b = not a
  const int last = m.add(INV, {4, 3});           // c = not b
  m.connect();
  clear_implication_layer();
  update_net(1, LS_A1);
  ASSERT_EQ(net_value(2), LS_AX);
  oscillation_flag = 0;
  // The limit is passed deep in the loop, not among b's own fanouts.
  EXPECT_EQ(imply_net(3, LS_A1), 0);
  EXPECT_EQ(oscillation_flag, 1);
  // Every later trial through the same elements stops at once.
  oscillation_flag = 0;
  EXPECT_EQ(imply_net(3, LS_A0), 1);
  EXPECT_EQ(oscillation_flag, 1);
  reset_implied_net_value(3);
  EXPECT_EQ(cell_engine_net_trial(4), LS_AX);
  oscillation_flag = 0;
  (void)nand;
  (void)last;
}

TEST(FmdCombinations, InputsCountInBinaryThenOutputsInBaseThree) {
  const std::vector<std::string> expected = {"000", "001", "00Z", "010", "011", "01Z",
                                             "100", "101", "10Z", "110", "111", "11Z"};
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(fmd_combination_text(2, 1, k), expected[k]) << k;
  EXPECT_EQ(fmd_combination_text(0, 2, 8), "ZZ");
  EXPECT_EQ(fmd_combination_text(3, 0, 5), "101");
}

TEST(FmdCombinations, CountsThatDoNotFitAreReported) {
  std::vector<fmd_port> ports(70);
  for (size_t k = 0; k + 1 < ports.size(); ++k) ports[k].next = &ports[k + 1];
  ports.back().next = nullptr;
  for (fmd_port& p : ports) p.is_output = 0;
  EXPECT_EQ(build_vectors(&ports[ports.size() - 31]), 1ull << 31);
  EXPECT_EQ(build_vectors(&ports[0]), UINT64_MAX);
  ports[ports.size() - 2].is_output = 1;
  EXPECT_EQ(build_vectors(&ports[ports.size() - 3]), 2ull * 3 * 2);
  EXPECT_EQ(build_vectors(nullptr), 1u);
}

}  // namespace
