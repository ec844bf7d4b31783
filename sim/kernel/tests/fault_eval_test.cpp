// The faulty output of a two-input AND, NAND, OR or NOR gate by one
// look-up of the combined gate and drive table (two_input_gate_fault_output),
// and of a BUF or INV by the drive alone (one_input_gate_fault_output),
// against the gate rule and the drive applied one after the other
// (small_gate_fault_output, the path of the other simple gates); and of an
// AND, NAND, OR or NOR of three to five inputs from a local copy of its
// pins, its last input and drive by the combined table
// (wide_gate_fault_output), against the same rule read from the evaluation
// scratch (fill_values, simple_gate_fault_output).
#include <gtest/gtest.h>

#include <vector>

#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_fault_eval_inline.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"

namespace {

using kernel_test::KernelModel;
using namespace sim_fault_eval_detail;

// Every pair of the 23 values on the two inputs, at every strength; each
// pair also puts faulty values over the pins, cycling through none, a
// record of either pin, an origin's stuck value at either pin, two
// records under an origin (whose value wins, as in the evaluation), and an
// origin on the output, which leaves the inputs as they are.
TEST(FaultEval, TwoInputGateTableAgreesWithTheRuleAndTheDrive) {
  for (const int type : {AND_GATE, NAND_GATE, OR_GATE, NOR_GATE})
    for (int strength = 0; strength < 9; ++strength) {
      KernelModel m(3);
      m.add(type, {1, 2, 3}, strength);
      m.connect();
      sim_el* el = m.el(1);
      const uint32_t index = two_input_gate_index(el);
      ASSERT_EQ(index, static_cast<uint32_t>(type - AND_GATE));
      ASSERT_TRUE(is_small_gate(el));
      int differ = 0;
      for (int c = 0; c < LOGIC_STATE_COUNT * LOGIC_STATE_COUNT * 6; ++c) {
        el->pins[1].value = static_cast<uint8_t>(c % LOGIC_STATE_COUNT);
        el->pins[2].value = static_cast<uint8_t>(c / LOGIC_STATE_COUNT % LOGIC_STATE_COUNT);
        const int turn = c / (LOGIC_STATE_COUNT * LOGIC_STATE_COUNT);
        const int at = 2 + (c & 1), other = 5 - at;
        fault_effect x{};
        fault_effect_pin second{};
        x.first.pin = static_cast<int16_t>(at);
        x.first.faulty_value = static_cast<uint8_t>((c * 7 + 3) % LOGIC_STATE_COUNT);
        if (turn == 4) {
          second.pin = static_cast<int16_t>(other);
          second.faulty_value = static_cast<uint8_t>((c * 11 + 5) % LOGIC_STATE_COUNT);
          x.first.next = &second;
        }
        fault_origin o{};
        o.pin = static_cast<int16_t>(turn == 5 ? 1 : turn == 4 ? at : other);
        o.stuck_at = static_cast<uint8_t>((c >> 1) & 1);
        const fault_effect* xs = turn == 1 || turn == 2 || turn == 4 ? &x : nullptr;
        const fault_origin* os = turn >= 2 ? &o : nullptr;
        if (two_input_gate_fault_output(index, el, xs, os) != small_gate_fault_output(el, xs, os) && ++differ <= 5)
          ADD_FAILURE() << "type " << type << " strength " << strength << " case " << c;
      }
      EXPECT_EQ(differ, 0);
    }
  // Other shapes are no two-input gate of the table.
  KernelModel m(6);
  m.add(AND_GATE, {1, 2, 3, 4});
  m.add(INV, {5, 2});
  m.add(XOR_GATE, {6, 3, 4});
  m.connect();
  for (int e = 1; e <= 3; ++e) EXPECT_GE(two_input_gate_index(m.el(e)), 4u) << e;
}

// A BUF or INV by one_input_gate_fault_output against the general simple
// gate path: every value at every strength, with no faulty value, a
// record of the input, the origin's stuck value under one, and an origin
// on the output.
TEST(FaultEval, OneInputGateAgreesWithTheSmallGatePath) {
  for (const int type : {BUF, INV})
    for (int strength = 0; strength < 9; ++strength) {
      KernelModel m(2);
      m.add(type, {1, 2}, strength);
      m.connect();
      sim_el* el = m.el(1);
      const uint32_t index = one_input_gate_index(el);
      ASSERT_EQ(index, static_cast<uint32_t>(type - BUF));
      ASSERT_TRUE(is_small_gate(el));
      for (int c = 0; c < LOGIC_STATE_COUNT * 4; ++c) {
        el->pins[1].value = static_cast<uint8_t>(c % LOGIC_STATE_COUNT);
        const int turn = c / LOGIC_STATE_COUNT;
        fault_effect x{};
        x.first.pin = 2;
        x.first.faulty_value = static_cast<uint8_t>((c * 7 + 3) % LOGIC_STATE_COUNT);
        fault_origin o{};
        o.pin = static_cast<int16_t>(turn == 3 ? 1 : 2);
        o.stuck_at = static_cast<uint8_t>(c & 1);
        const fault_effect* xs = turn == 1 || turn == 2 ? &x : nullptr;
        const fault_origin* os = turn >= 2 ? &o : nullptr;
        ASSERT_EQ(one_input_gate_fault_output(index, el, xs, os), small_gate_fault_output(el, xs, os))
            << "type " << type << " strength " << strength << " case " << c;
      }
    }
  KernelModel m(4);
  m.add(AND_GATE, {1, 2});
  m.add(NAND_GATE, {3, 1, 2});
  m.add(BUF, {4, 3, 1});
  m.connect();
  for (int e = 1; e <= 3; ++e) EXPECT_GE(one_input_gate_index(m.el(e)), 2u) << e;
}

// Three to five inputs at every strength, their values from a fixed
// pseudo-random sequence; faulty values over the pins cycle through none,
// a record of one input, two records, an origin's stuck value at an input
// (over a record of the same pin: the origin wins), and an origin on the
// output.
TEST(FaultEval, WideGateAgreesWithTheScratchPath) {
  uint32_t seed = 12345;
  const auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(below));
  };
  for (const int type : {AND_GATE, NAND_GATE, OR_GATE, NOR_GATE})
    for (int inputs = 3; inputs <= 5; ++inputs)
      for (int strength = 0; strength < 9; ++strength) {
        KernelModel m(inputs + 1);
        std::vector<int> nets;
        for (int k = 1; k <= inputs + 1; ++k) nets.push_back(k);
        m.add(type, nets, strength);
        m.connect();
        sim_el* el = m.el(1);
        const uint32_t index = wide_gate_index(el);
        ASSERT_EQ(index, static_cast<uint32_t>(type - AND_GATE));
        for (int c = 0; c < 2000; ++c) {
          for (int k = 1; k <= inputs; ++k) el->pins[k].value = static_cast<uint8_t>(next(LOGIC_STATE_COUNT));
          const int turn = c % 5;
          fault_effect x{};
          fault_effect_pin second{};
          x.first.pin = static_cast<int16_t>(2 + next(inputs));
          x.first.faulty_value = static_cast<uint8_t>(next(LOGIC_STATE_COUNT));
          if (turn == 2 || turn == 3) {
            second.pin = static_cast<int16_t>(2 + next(inputs));
            second.faulty_value = static_cast<uint8_t>(next(LOGIC_STATE_COUNT));
            x.first.next = &second;
          }
          fault_origin o{};
          o.pin = static_cast<int16_t>(turn == 4 ? 1 : turn == 3 ? x.first.pin : 2 + next(inputs));
          o.stuck_at = static_cast<uint8_t>(next(2));
          const fault_effect* xs = turn >= 1 && turn <= 3 ? &x : nullptr;
          const fault_origin* os = turn >= 3 ? &o : nullptr;
          fill_values(el, xs, os, 0);
          ASSERT_EQ(wide_gate_fault_output(index, el, xs, os), simple_gate_fault_output(el))
              << "type " << type << " inputs " << inputs << " strength " << strength << " case " << c;
        }
      }
  // The last input and the drive by one look-up of TWO_INPUT_GATE_TABLE:
  // its rows give the drive of the rule for every value the rule can leave
  // before the last input, at every strength.
  for (uint32_t index = 0; index < 4; ++index) {
    const logic_table& table = index < 2 ? AND_TABLE : OR_TABLE;
    const logic_strength_table& drive = (index & 1) != 0 ? INV_STRGCD : STRGCD;
    for (int a = 0; a < LOGIC_STATE_COUNT; ++a)
      for (int b = 0; b < LOGIC_STATE_COUNT; ++b)
        for (int c = 0; c < LOGIC_STATE_COUNT; ++c)
          for (int strength = 0; strength < 9; ++strength) {
            const int l = table[a][b];
            ASSERT_EQ(TWO_INPUT_GATE_TABLE[index][strength][l][c], drive[strength][table[l][c]])
                << "index " << index << " level " << l << " value " << c << " strength " << strength;
          }
  }
  // Other shapes are no wide gate.
  KernelModel m(8);
  m.add(AND_GATE, {1, 2, 3});
  m.add(OR_GATE, {2, 3, 4, 5, 6, 7, 8});
  m.add(XOR_GATE, {4, 1, 2, 3});
  m.add(BUF, {5, 1, 2, 3});
  m.connect();
  for (int e = 1; e <= 4; ++e) EXPECT_GE(wide_gate_index(m.el(e)), 4u) << e;
}

}  // namespace
