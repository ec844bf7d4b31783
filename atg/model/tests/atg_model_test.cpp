// The gate model's value tables against the definition of the five values
// as (good, faulty) pairs, and the flip-flop state store.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "atg/atg_gate.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/sim_model.h"

namespace {

// Table index -> (good, faulty), X as nullopt.
using Bit = std::optional<int>;
std::pair<Bit, Bit> pair_of(int index) {
  switch (index) {
    case 0: return {0, 0};
    case 1: return {1, 1};
    case 3: return {1, 0};  // D
    case 4: return {0, 1};  // D-bar
    default: return {std::nullopt, std::nullopt};
  }
}

// Three-valued gate of one circuit.
Bit and3(Bit a, Bit b) {
  if (a == 0 || b == 0) return 0;
  if (a == 1 && b == 1) return 1;
  return std::nullopt;
}
Bit or3(Bit a, Bit b) {
  if (a == 1 || b == 1) return 1;
  if (a == 0 && b == 0) return 0;
  return std::nullopt;
}
Bit xor3(Bit a, Bit b) {
  if (!a || !b) return std::nullopt;
  return *a ^ *b;
}

// The composite result: a value only when both circuits are determined.
int index_of(Bit good, Bit faulty) {
  if (!good || !faulty) return 2;
  if (*good == *faulty) return *good;
  return *good == 1 ? 3 : 4;
}

TEST(AtgModel, DCalculusTablesFollowTheTwoCircuits) {
  struct Table {
    const char* name;
    const int32_t (*table)[5];
    Bit (*op)(Bit, Bit);
  };
  for (const Table& t : {Table{"D_AND", D_AND, and3}, Table{"D_OR", D_OR, or3}, Table{"D_EXOR", D_EXOR, xor3}}) {
    for (int a = 0; a < 5; ++a) {
      for (int b = 0; b < 5; ++b) {
        const auto [ga, fa] = pair_of(a);
        const auto [gb, fb] = pair_of(b);
        EXPECT_EQ(t.table[a][b], index_of(t.op(ga, gb), t.op(fa, fb))) << t.name << "[" << a << "][" << b << "]";
      }
    }
  }
}

TEST(AtgModel, TranslateTablesGiveTheValueCodes) {
  const std::vector<int8_t> plain = {ATG_V0, ATG_V1, ATG_VX, ATG_VD, ATG_VDBAR, ATG_VX, ATG_VZ};
  const std::vector<int8_t> inverted = {ATG_V1, ATG_V0, ATG_VX, ATG_VDBAR, ATG_VD, ATG_VX, ATG_VZ};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(D_TRANSLATE[i], plain[i]) << i;
    EXPECT_EQ(DN_TRANSLATE[i], inverted[i]) << i;
  }
  // A wired net: an X driver does not override a driving 0 or 1, two
  // opposite drivers conflict, and the start value takes the first driver.
  EXPECT_EQ(W_AND[0][2], 0);
  EXPECT_EQ(W_AND[2][1], 1);
  EXPECT_EQ(W_AND[0][1], 5);
  for (int v = 0; v < 7; ++v) EXPECT_EQ(W_AND[8][v], v == 6 ? 6 : v) << v;
}

// Three gates, two of them state elements, frames 0..2.
class StateStore : public testing::Test {
 protected:
  void SetUp() override {
    records_.assign(3, atg_gate{});
    for (int g = 0; g < 3; ++g) pointers_[g] = &records_[g];
    gate_buf = pointers_;
    no_gate = 3;
    ff_count = 2;
    flips_[0].gate = 1;
    flips_[1].gate = 2;
    flip_flop_array = flips_;
    MAX_BACK_FRAMES = 2;
    back_frames = 0;
    alloc_state_info();
  }
  void set(int g, int good, int faulty, int relation = 0) {
    records_[g].values[0] = static_cast<int8_t>(good);
    records_[g].values[1] = static_cast<int8_t>(faulty);
    records_[g].relation = static_cast<int8_t>(relation);
  }
  std::vector<atg_gate> records_;
  atg_gate* pointers_[3] = {};
  flip_flop_rec flips_[2] = {};
};

TEST_F(StateStore, EncodesComparesAndIgnoresTheRelationBit) {
  ASSERT_NE(state_value, nullptr);
  set(1, 1, 0, 1);
  set(2, 2, 2);
  records_[2].drive_d = records_[2].drive_dbar = ATG_IMPOSSIBLE;  // the fault cannot reach it
  store_state_temp();
  EXPECT_EQ(state_temp[0], 0x02 | 0x08 | 0x40);
  EXPECT_EQ(state_temp[1], 0x04 | 0x20) << "an unreachable faulty X is stored as the good value";
  EXPECT_EQ(compare_states(), 0) << "nothing to compare at frame 0";
  store_state();
  back_frames = 1;
  EXPECT_EQ(compare_states(), 1);
  set(1, 1, 0, 0);  // only the relation differs
  store_state_temp();
  EXPECT_EQ(compare_states(), 1);
  set(1, 1, 1, 0);  // the faulty value differs
  store_state_temp();
  EXPECT_EQ(compare_states(), 0);
  set(2, 2, 0);
  records_[2].drive_d = 5;  // reachable: the faulty value counts
  store_state_temp();
  EXPECT_EQ(state_temp[1], 0x04 | 0x08);
}

TEST(AtgModel, EmptyStateStoreIsNull) {
  ff_count = 0;
  MAX_BACK_FRAMES = 10;
  alloc_state_info();
  EXPECT_EQ(state_value, nullptr);
  EXPECT_EQ(state_temp, nullptr);
}

// An element with two output nets (as behavioural elements have): the
// readers of both nets name it as fan-in, and its fan-out list holds all of
// them, in ascending gate order, without writing past its end.
TEST(AtgModel, FanoutOfAnElementWithTwoOutputNets) {
  std::vector<sim_el> els(4);
  std::vector<sim_net> nets(6);
  std::vector<sim_port> ports(5);
  auto pins = [](std::vector<int> nets_of_pins) {
    auto* p = new sim_el_pin[nets_of_pins.size()]();
    for (size_t k = 0; k < nets_of_pins.size(); ++k) p[k].net = nets_of_pins[k];
    return p;
  };
  els[1].type = 16, els[1].outputs = 2, els[1].inputs = 1, els[1].pins = pins({2, 3, 1});
  els[2].type = 22, els[2].outputs = 1, els[2].inputs = 1, els[2].pins = pins({4, 2});
  els[3].type = 16, els[3].outputs = 1, els[3].inputs = 3, els[3].pins = pins({5, 3, 3, 2});
  ports[1] = {1, 1, 1, 1};
  ports[2] = {4, 2, 2, 2};
  el_array = els.data();
  net_array = nets.data();
  port_array = ports.data();
  element_count = 3, net_count = 5, in_pin_count = 1, out_pin_count = 1;
  xpt_supply0_nets_ptr = xpt_supply1_nets_ptr = nullptr;
  ff_count = max_no_fanin = 0;
  gen_gate_structure_from_vozo();
  ASSERT_EQ(no_gate, 5);
  const atg_gate* g1 = gate_buf[1];
  ASSERT_EQ(g1->no_outputs, 2);
  EXPECT_EQ(std::vector<int32_t>(g1->fanout, g1->fanout + g1->no_fanout), (std::vector<int32_t>{2, 3, 3, 3}));
  EXPECT_EQ(std::vector<int32_t>(gate_buf[3]->fanin, gate_buf[3]->fanin + 3), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(std::vector<int32_t>(gate_buf[4]->fanout, gate_buf[4]->fanout + gate_buf[4]->no_fanout),
            (std::vector<int32_t>{1}));
  EXPECT_EQ(gate_buf[2]->po_mark, ATG_PO_MARK);
  EXPECT_EQ(size_pdcf, 4);
  for (int e = 1; e <= 3; ++e) delete[] els[e].pins;
}

}  // namespace
