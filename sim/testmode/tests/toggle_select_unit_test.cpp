// The toggle-select strobe gate and table on a small in-memory model: the
// forced-mode table growth, the no-strobe list winning over the force list,
// and "accurate" keeping only strobes that add coverage.
#include <gtest/gtest.h>

#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"
#include "sim/stimulus/sim_run.h"
#include "sim/testmode/sim_toggle.h"

namespace {

using kernel_test::KernelModel;

// An AND gate on nets 1 (out), 2, 3 (input ports): three observed nets.
struct Fixture {
  KernelModel m{3};
  Fixture() {
    m.add(AND_GATE, {1, 2, 3});
    m.connect();
    m.net(2)->port_kind = SIM_PORT_INPUT;
    m.net(3)->port_kind = SIM_PORT_INPUT;
    togs_struct = togs_descr{};
    togs_struct.check_report = 1;
    sim_clear_all_nv_option(&sim_nv_option_set_togs_strobe);
    sim_clear_all_nv_option(&sim_nv_option_no_togs_strobe);
    toggle_strobe_set_option = toggle_strobe_noset_option = 0;
  }
  ~Fixture() {
    sim_clear_all_nv_option(&sim_nv_option_set_togs_strobe);
    sim_clear_all_nv_option(&sim_nv_option_no_togs_strobe);
    toggle_strobe_set_option = toggle_strobe_noset_option = 0;
    togs_struct = togs_descr{};
    vector_count = 0;
  }
  void values(int a, int b, int c) {
    m.net(1)->value = static_cast<uint8_t>(a);
    m.net(2)->value = static_cast<uint8_t>(b);
    m.net(3)->value = static_cast<uint8_t>(c);
  }
};

TEST(ToggleSelectUnit, ForcedTableGrowsByDoublingAndTheNoStrobeListWins) {
  Fixture f;
  sim_nv_option_set_togs_strobe.code = 5;
  sim_add_nv_option_range(&sim_nv_option_set_togs_strobe, 1, 100);
  toggle_strobe_set_option = 1;
  sim_nv_option_no_togs_strobe.code = 4;
  sim_add_nv_option_range(&sim_nv_option_no_togs_strobe, 3, 3);
  toggle_strobe_noset_option = 1;
  togs_struct.strobe_limit = 2;
  f.values(LS_A0, LS_A0, LS_A0);
  std::vector<size_t> sizes;
  for (vector_count = 1; vector_count <= 11; ++vector_count) {
    sim_strobe_togs_faults();
    if (vector_count == 1) sizes.push_back(togs_struct.strobes.size());
    if (togs_struct.strobe_count == 5 || togs_struct.strobe_count == 9) sizes.push_back(togs_struct.strobes.size());
  }
  EXPECT_EQ(togs_struct.observed_net_count, 3);
  // Every vector but 3 is strobed whatever it adds.
  EXPECT_EQ(togs_struct.strobe_count, 10);
  for (int k = 0; k < togs_struct.strobe_count; ++k) EXPECT_NE(togs_struct.strobes[k].vector, 3);
  EXPECT_EQ(sizes, (std::vector<size_t>{5, 9, 17}));
}

TEST(ToggleSelectUnit, AccurateKeepsOnlyStrobesThatAddAndReplacesByTheFirstBetter) {
  Fixture f;
  togs_struct.strobe_limit = 2;
  vector_count = 1;
  f.values(LS_A0, LS_A0, LS_A0);  // 3 zeros
  sim_strobe_togs_faults();
  vector_count = 2;
  sim_strobe_togs_faults();  // adds nothing: not taken
  EXPECT_EQ(togs_struct.strobe_count, 1);
  vector_count = 3;
  f.values(LS_A0, LS_A1, LS_A0);  // one new 1
  sim_strobe_togs_faults();
  EXPECT_EQ(togs_struct.strobe_count, 2);
  EXPECT_EQ(togs_struct.zero_detects + togs_struct.one_detects, 4);
  // Table full: all ones replaces the strobe whose replacement scores best
  // (vector 3, whose only 1 the new one repeats: 6 against 5).
  vector_count = 4;
  f.values(LS_A1, LS_A1, LS_A1);
  sim_strobe_togs_faults();
  EXPECT_EQ(togs_struct.strobes[0].vector, 1);
  EXPECT_EQ(togs_struct.strobes[1].vector, 4);
  EXPECT_EQ(togs_struct.zero_detects + togs_struct.one_detects, 6);
  // Everything covered: later candidates are discarded.
  vector_count = 5;
  f.values(LS_A0, LS_A1, LS_A0);
  sim_strobe_togs_faults();
  EXPECT_EQ(togs_struct.strobes[1].vector, 4);
}

}  // namespace
