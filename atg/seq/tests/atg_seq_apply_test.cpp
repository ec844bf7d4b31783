// The sequential search's small services on hand-made gate models: the
// random phase's bit generator and budgets, the completion flags of a new
// fault on the combinational path, the input-vector write guard, and the
// termination of tracing and propagation on rings and oscillating loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_drivab.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_init.h"
#include "atg/atg_pools.h"
#include "atg/atg_random_phase.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_settings.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vecseq.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_model.h"

namespace {

TEST(AtgRandomPhase, GeneratorBitsAndBudgets) {
  create_random_generator();
  std::string bits;
  for (int i = 0; i < 16; ++i) bits += static_cast<char>('0' + random_generator_bit());
  EXPECT_EQ(bits, "0110011001100111");
  // A new phase starts the sequence again.
  create_random_generator();
  EXPECT_EQ(random_generator_bit(), 0);
  EXPECT_EQ(random_generator_bit(), 1);
  struct Case {
    int n, b1, b2;
  } cases[] = {{100, 10, 20}, {5, 5, 10}, {0, 0, 0}, {1000, 20, 66}, {150000, 3000, 10000}, {9, 9, 18}};
  for (const Case& c : cases) {
    int b1 = -1, b2 = -1;
    D_random_budgets(c.n, b1, b2);
    EXPECT_EQ(b1, c.b1) << c.n;
    EXPECT_EQ(b2, c.b2) << c.n;
  }
}

// A model of `n` gates (record 0 included), every gate X.
class HandModel : public testing::Test {
 protected:
  void make(int n, int comp, int pis) {
    records_.assign(static_cast<size_t>(n), atg_gate{});
    ptrs_.assign(static_cast<size_t>(n), nullptr);
    fanin_.assign(static_cast<size_t>(n), {});
    fanout_.assign(static_cast<size_t>(n), {});
    for (int g = 0; g < n; ++g) {
      ptrs_[static_cast<size_t>(g)] = &records_[static_cast<size_t>(g)];
      records_[static_cast<size_t>(g)].values[0] = records_[static_cast<size_t>(g)].values[1] = ATG_VX;
      records_[static_cast<size_t>(g)].type = g > comp ? ATG_PI_GATE : BUF;
      records_[static_cast<size_t>(g)].drive_d = records_[static_cast<size_t>(g)].drive_dbar = ATG_IMPOSSIBLE;
    }
    records_[0].type = ATG_CONST_GATE;
    gate_buf = ptrs_.data();
    no_gate = n;
    no_comp = comp;
    nbr_PI = pis;
    ff_count = 0;
    flip_flop_array = nullptr;
  }
  // Gate g of type t reads the listed gates in order.
  void gate(int g, int t, std::vector<int32_t> ins) {
    atg_gate& r = records_[static_cast<size_t>(g)];
    r.type = static_cast<int16_t>(t);
    fanin_[static_cast<size_t>(g)] = ins;
    r.fanin = fanin_[static_cast<size_t>(g)].data();
    r.no_fanin = static_cast<int16_t>(ins.size());
    for (int32_t i : ins) {
      std::vector<int32_t>& fo = fanout_[static_cast<size_t>(i)];
      fo.push_back(g);
      records_[static_cast<size_t>(i)].fanout = fo.data();
      records_[static_cast<size_t>(i)].no_fanout = static_cast<int32_t>(fo.size());
    }
  }
  void TearDown() override {
    spool_PI_list(PI_link);
    PI_link = nullptr;
    gate_buf = nullptr;
    no_gate = no_comp = nbr_PI = 0;
  }
  std::vector<atg_gate> records_;
  std::vector<atg_gate*> ptrs_;
  std::vector<std::vector<int32_t>> fanin_, fanout_;
};

// The combinational path: process_fault returns at its empty target list
// and post_process_fault completes the D-algorithm's result. A success
// must not leak into the next fault's failure.
TEST_F(HandModel, EveryFaultStartsWithTheCompletionFlagsClear) {
  make(1, 0, 0);
  spool_mod_link_list(tgt_list);
  tgt_list = nullptr;
  struct Step {
    int fail;
    char code;
  } steps[] = {{0, 'D'}, {1, 'U'}, {1, 'U'}, {0, 'D'}, {1, 'U'}};
  for (const Step& s : steps) {
    FAIL = 0;
    process_fault();
    EXPECT_EQ(termination_code, 'D');
    EXPECT_EQ(justification_completed, 0);
    FAIL = s.fail;  // the D-algorithm's result
    post_process_fault(0, 0);
    EXPECT_EQ(termination_code, s.code);
    EXPECT_EQ(FAIL, s.fail);
    EXPECT_EQ(justification_completed, s.fail ? 0 : 1);
    EXPECT_EQ(vector_seq_head, nullptr);  // applied or released
    EXPECT_EQ(vector_seq_current, nullptr);
  }
  // The frame limit gives 'S' when the test is not complete.
  FAIL = 0;
  process_fault();
  FAIL = 1;
  post_process_fault(1, 1);
  EXPECT_EQ(termination_code, 'S');
}

TEST_F(HandModel, InputVectorWritesStayInsideTheGuard) {
  make(1, 0, 0);
  const int saved_count = in_pin_count;
  char* const saved = incoming_vector_array;
  std::string buffer(12, '.');  // in_pin_count + 4 bytes
  incoming_vector_array = buffer.data();
  in_pin_count = 8;
  nbr_PI = 8;
  struct Case {
    int p;
    int written;
  } cases[] = {{-1, 0}, {0, 1}, {7, 1}, {8, 1}, {11, 1}, {12, 0}, {1000, 0}};
  for (const Case& c : cases) EXPECT_EQ(atg_put_vec_char(c.p, '1'), c.written) << c.p;
  EXPECT_EQ(buffer, "1......11..1");
  // nbr_PI below the ports: positions from nbr_PI + 4 on are refused.
  nbr_PI = 2;
  EXPECT_EQ(atg_put_vec_char(6, '0'), 0);
  EXPECT_EQ(atg_put_vec_char(5, '0'), 1);
  EXPECT_EQ(atg_get_vec_char(5), '0');
  EXPECT_EQ(atg_get_vec_char(6), 0);
  incoming_vector_array = saved;
  in_pin_count = saved_count;
}

// Buffers and inverters in a ring (a loop kept without -comb_loops): the
// traces stop at the gate met twice.
TEST_F(HandModel, TracingThroughARingOfBuffersEnds) {
  make(6, 4, 1);
  gate(1, BUF, {2});
  gate(2, INV, {3});
  gate(3, BUF, {1});
  gate(4, INV, {5});  // an inverter from the input
  imply_value(1, 1);
  EXPECT_EQ(records_[1].values[0], 1);
  EXPECT_EQ(records_[2].values[0], 1);
  EXPECT_EQ(records_[3].values[0], 0);  // behind the inverter
  EXPECT_EQ(PI_link, nullptr);
  inversion_count = 0;
  const int source = find_set_reset_source(1);
  EXPECT_TRUE(source >= 1 && source <= 3);
  inversion_count = 0;
  EXPECT_EQ(find_set_reset_source(4), 5);
  EXPECT_EQ(inversion_count, 1);
  // Reaching the input puts it on PI_link.
  imply_value(4, 0);
  EXPECT_EQ(records_[5].values[0], 1);
  ASSERT_NE(PI_link, nullptr);
  EXPECT_EQ(PI_link->gate, 5);
  EXPECT_EQ(PI_link->next, nullptr);
  // An undriven input (gate 0) is never assigned.
  gate(3, BUF, {0});
  imply_value(3, 1);
  EXPECT_EQ(records_[0].values[0], ATG_VX);
  imply_value(4, 1);  // the entry takes the new value
  EXPECT_EQ(PI_link->value, 0);
  EXPECT_EQ(PI_link->next, nullptr);
}

// Forward propagation of a present value: an implied value that would flip
// (an oscillating loop) ends with FAIL instead of running for ever; a
// stable loop ends without it; a clash with an assigned value fails.
TEST_F(HandModel, PropagationEndsOnAnOscillatingLoop) {
  // 1 = AND(input 4, 2); 2 = INV(3); 3 = BUF(1): with the input at 1 the
  // loop inverts itself.
  make(5, 3, 1);
  gate(1, AND_GATE, {4, 2});
  gate(2, INV, {3});
  gate(3, BUF, {1});
  records_[2].values[1] = 1;  // implied by an earlier propagation
  FAIL = DOUBTFUL = 0;
  propagate_known_value(4, 1);
  EXPECT_EQ(FAIL, 1);
  EXPECT_EQ(DOUBTFUL, 0);
  // The input at 0 gives a stable loop.
  for (atg_gate& r : records_) r.values[0] = r.values[1] = ATG_VX;
  FAIL = 0;
  propagate_known_value(4, 0);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(records_[1].values[1], 0);
  EXPECT_EQ(records_[3].values[1], 0);
  EXPECT_EQ(records_[2].values[1], 1);
  // A clash with an assigned value.
  for (atg_gate& r : records_) r.values[0] = r.values[1] = ATG_VX;
  records_[3].values[0] = 1;
  propagate_known_value(4, 0);
  EXPECT_EQ(FAIL, 1);
  FAIL = 0;
}

// A frame's input values into the current vector record: known inputs
// only (fill 0); every input of a data vector with -randomize_inps (fill 1),
// set/reset inputs at their inactive value and the others random; the
// minimum-change data vector mentions only the known inputs.
TEST_F(HandModel, FrameInputValuesIntoTheCurrentRecord) {
  make(7, 1, 5);  // inputs 2..6
  const int8_t values[] = {ATG_V0, ATG_VD, ATG_VX, ATG_VZ, ATG_VX};  // inputs 2..6
  auto set_inputs = [&] {
    for (int i = 0; i < 5; ++i) records_[static_cast<size_t>(2 + i)].values[0] = values[i];
  };
  auto entries = [] {
    std::vector<std::pair<int, int>> v;
    for (const pin_cond* c = vector_seq_current->conditions; c != nullptr; c = c->next) v.emplace_back(c->object, c->value);
    std::sort(v.begin(), v.end());
    return v;
  };
  const uint8_t saved_min = min_changes;
  pin_cond sr{};
  sr.object = 5;  // input number 5 (1-based): gate 6
  sr.value = 1;
  pin_cond* const saved_sr = SR_PI_pin_nbr;
  SR_PI_pin_nbr = &sr;
  // Fill 0 and the minimum-change data vector: the known inputs.
  for (const int fill : {0, 1}) {
    set_inputs();
    min_changes = 1;
    create_vector_back_link();
    add_new_inp_vals(fill);
    EXPECT_EQ(entries(), (std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {5, 8}})) << fill;
    spool_vector_seq();
  }
  // -randomize_inps: every input; gate 6 drives a set or reset pin.
  set_inputs();
  min_changes = 0;
  create_vector_back_link();
  add_new_inp_vals(1);
  const auto got = entries();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], std::make_pair(2, 0));
  EXPECT_EQ(got[1], std::make_pair(3, 1));
  EXPECT_EQ(got[2].first, 4);
  EXPECT_TRUE(got[2].second == 0 || got[2].second == 1);
  EXPECT_EQ(got[3], std::make_pair(5, 8));
  EXPECT_EQ(got[4], std::make_pair(6, 1));
  spool_vector_seq();
  EXPECT_EQ(vector_seq_head, nullptr);
  min_changes = saved_min;
  SR_PI_pin_nbr = saved_sr;
}

// The full-scan vector fill: an input left X that drives a set or reset
// pin takes its inactive value; the set/reset records hold 1-based input
// numbers, so each record lands on its own input and no other.
TEST_F(HandModel, ScanVectorFillHoldsSetResetInputsInactive) {
  make(7, 1, 5);  // inputs 1..5 are gates 2..6
  std::vector<pin_cond> sr(5);
  for (int i = 0; i < 5; ++i) {
    sr[static_cast<size_t>(i)].object = i + 1;
    sr[static_cast<size_t>(i)].value = (i + 1) % 2;  // 1 0 1 0 1
    sr[static_cast<size_t>(i)].next = i + 1 < 5 ? &sr[static_cast<size_t>(i) + 1] : nullptr;
  }
  pin_cond* const saved_sr = SR_PI_pin_nbr;
  SR_PI_pin_nbr = sr.data();
  char* const saved_vec = incoming_vector_array;
  std::string buffer(16, 'X');
  incoming_vector_array = buffer.data();
  fill_scan_vector();
  EXPECT_EQ(buffer.substr(0, 5), "10101");
  for (int g = 2; g <= 6; ++g) EXPECT_EQ(records_[static_cast<size_t>(g)].values[0], (g - 1) % 2) << g;
  // An input the generator assigned keeps its value.
  records_[3].values[0] = ATG_V1;
  records_[4].values[0] = ATG_VX;
  fill_scan_vector();
  EXPECT_EQ(buffer.substr(0, 5), "11101");
  incoming_vector_array = saved_vec;
  SR_PI_pin_nbr = saved_sr;
}

// Inputs tied to a supply keep their character: a position on a supply
// position list or an input gate on a supply gate list, whatever else the
// lists hold (numbers outside the inputs, gates that are no inputs).
TEST_F(HandModel, ScanVectorFillLeavesSupplyTiedInputsAlone) {
  make(9, 1, 7);  // inputs 1..7 are gates 2..8, positions 0..6
  for (int g = 2; g <= 8; ++g) records_[static_cast<size_t>(g)].values[0] = g % 2 == 0 ? ATG_V1 : ATG_V0;
  auto list = [](std::vector<int> numbers) {
    num_descr* head = nullptr;
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
      num_descr* c = alloc_num_descr(*it);
      c->next = head;
      head = c;
    }
    return head;
  };
  num_descr* const saved[4] = {VCC_vec_index_list, GND_vec_index_list, VCC_gate_num_list, GND_gate_num_list};
  VCC_vec_index_list = list({1});
  GND_vec_index_list = list({99, 4, -3});
  VCC_gate_num_list = list({1, 7});  // gate 1 is no input; gate 7 is position 5
  GND_gate_num_list = list({0, 40});
  char* const saved_vec = incoming_vector_array;
  std::string buffer(16, 'X');
  incoming_vector_array = buffer.data();
  fill_scan_vector();
  EXPECT_EQ(buffer.substr(0, 7), "1X10XX1");
  std::vector<char> flags;
  atg_mark_supply_positions(flags, 7, false);
  EXPECT_EQ(std::string(flags.begin(), flags.end()), std::string("\0\1\0\0\1\0\0", 7));
  atg_mark_supply_positions(flags, 3, true);
  EXPECT_EQ(std::string(flags.begin(), flags.end()), std::string("\0\1\0", 3));
  incoming_vector_array = saved_vec;
  for (num_descr* l : {VCC_vec_index_list, GND_vec_index_list, VCC_gate_num_list, GND_gate_num_list}) spool_num_list(l);
  VCC_vec_index_list = saved[0];
  GND_vec_index_list = saved[1];
  VCC_gate_num_list = saved[2];
  GND_gate_num_list = saved[3];
}

}  // namespace
