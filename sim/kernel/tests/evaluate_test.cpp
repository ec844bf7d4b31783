// Gate evaluation: the type table, the pin-to-pin delay choice, the
// oscillation watch, and the good-machine run loop on small circuits (delta
// limit, overflow events across wheel wraps).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_pp_delay.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_logic.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vector_table.h"

namespace {

using kernel_test::KernelModel;

int state_of(char letter) {
  for (int s = 0; s < LOGIC_STATE_COUNT; ++s)
    if (logic_state_chr[s] == letter) return s;
  ADD_FAILURE() << "no state letter " << letter;
  return LS_AX;
}

struct TypeCase {
  const char* name;
  int type;
  int strength;      // drive strength code, or the charge flag of a switch
  const char* in;    // input pin values, pin 2 first
  char out;          // the output pin's present value
  bool weak_cmos;
  char want;         // '-' when nothing is scheduled
};

class TypeTable : public testing::TestWithParam<TypeCase> {};

TEST_P(TypeTable, Evaluate) {
  const TypeCase& c = GetParam();
  const int inputs = static_cast<int>(std::string(c.in).size());
  KernelModel m(inputs + 1);
  std::vector<int> pins = {1};
  for (int i = 0; i < inputs; ++i) pins.push_back(i + 2);
  m.add(c.type, pins, c.strength);
  m.connect();
  sim_el* el = m.el(1);
  for (int i = 0; i < inputs; ++i) el->pins[i + 1].value = static_cast<uint8_t>(state_of(c.in[i]));
  el->pins[0].value = static_cast<uint8_t>(state_of(c.out));
  m.net(1)->value = m.net(1)->pending_value = LS_U;  // every result differs from it
  weak_cmos_x_bhvr_flag = c.weak_cmos;
  evaluate(el);
  weak_cmos_x_bhvr_flag = 0;
  EXPECT_EQ(evaluation_count, 1u);
  if (c.want == '-') {
    EXPECT_EQ(m.net(1)->pending, nullptr);
    return;
  }
  ASSERT_NE(m.net(1)->pending, nullptr);
  EXPECT_EQ(logic_state_chr[m.net(1)->pending_value], c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeTable,
    testing::Values(
        TypeCase{"and_one_input_L", AND_GATE, 0, "L", 'Z', false, '0'},
        TypeCase{"nand_one_input_H", NAND_GATE, 0, "H", 'Z', false, '0'},
        TypeCase{"and_0_dominates_X", AND_GATE, 0, "X0H", 'Z', false, '0'},
        TypeCase{"and_unknown", AND_GATE, 0, "11Z", 'Z', false, 'X'},
        TypeCase{"or_1_dominates", OR_GATE, 0, "XL1", 'Z', false, '1'},
        TypeCase{"nor_pull_strengths", NOR_GATE, 4, "00", 'Z', false, 'H'},
        TypeCase{"xor_three", XOR_GATE, 0, "1H1", 'Z', false, '1'},
        TypeCase{"xnor", XNOR_GATE, 0, "10", 'Z', false, '0'},
        TypeCase{"buf_of_Z", BUF, 0, "Z", 'Z', false, 'X'},
        TypeCase{"inv_of_L", INV, 0, "L", 'Z', false, '1'},
        TypeCase{"tsb_enable_X", TSB, 0, "X1", 'Z', false, 'T'},
        TypeCase{"tsb_enabled", TSB, 0, "10", 'Z', false, '0'},
        TypeCase{"tsb_disabled", TSB, 0, "01", 'Z', false, 'Z'},
        TypeCase{"tsi_enabled_low", TSI, 0, "01", 'Z', false, '1'},
        TypeCase{"tsi_disabled", TSI, 0, "11", 'Z', false, 'Z'},
        TypeCase{"bufif1_on", BUFIF1, 0, "11", 'Z', false, '1'},
        TypeCase{"bufif1_off", BUFIF1, 0, "10", 'Z', false, 'Z'},
        TypeCase{"bufif1_enable_X", BUFIF1, 0, "0X", 'Z', false, 'B'},
        TypeCase{"bufif0_on", BUFIF0, 0, "10", 'Z', false, '1'},
        TypeCase{"notif1_on", NOTIF1, 0, "11", 'Z', false, '0'},
        TypeCase{"notif0_enable_X", NOTIF0, 0, "0X", 'Z', false, 'T'},
        TypeCase{"wired_bus_strong_wins", WIRED_BUS, 0, "L1", 'Z', false, '1'},
        TypeCase{"wired_bus_conflict", WIRED_BUS, 0, "01", 'Z', false, 'C'},
        TypeCase{"wired_bus_one_driver", WIRED_BUS, 0, "ZZ0", 'Z', false, '0'},
        TypeCase{"wired_reg_keeps_charge", WIRED_REG, 0, "ZZ", '1', false, 'A'},
        TypeCase{"wired_tri1_floating", WIRED_TRI1, 0, "ZZ", 'Z', false, 'H'},
        TypeCase{"wired_tri0_floating", WIRED_TRI0, 0, "Z", 'Z', false, 'L'},
        TypeCase{"wired_f0_floating", WIRED_F0, 0, "Z", 'Z', false, 'V'},
        TypeCase{"wired_tri1_driven", WIRED_TRI1, 0, "Z0", 'Z', false, '0'},
        TypeCase{"del_passes", DEL, 0, "L", 'Z', false, 'L'},
        TypeCase{"nmos_gate_X", NMOS, 0, "0X", 'Z', false, 'B'},
        TypeCase{"nmos_gate_X_charge", NMOS, 1, "0X", '0', false, 'G'},
        TypeCase{"nmos_on", NMOS, 0, "11", 'Z', false, '1'},
        TypeCase{"nmos_off", NMOS, 0, "10", '1', false, 'Z'},
        TypeCase{"nmos_off_charge", NMOS, 1, "10", '1', false, 'A'},
        TypeCase{"pmos_on", PMOS, 0, "10", 'Z', false, '1'},
        TypeCase{"rnmos_on", RNMOS, 0, "11", 'Z', false, 'H'},
        TypeCase{"cmos_on", CMOS, 0, "110", 'Z', false, '1'},
        TypeCase{"cmos_off", CMOS, 0, "101", 'Z', false, 'Z'},
        TypeCase{"cmos_half_on_passes", CMOS, 0, "111", 'Z', false, '1'},
        TypeCase{"cmos_half_on_weak_x", CMOS, 0, "111", 'Z', true, 'X'},
        TypeCase{"cmos_unknown", CMOS, 0, "1XX", 'Z', false, 'T'},
        TypeCase{"rcmos_on", RCMOS, 0, "010", 'Z', false, 'L'},
        TypeCase{"buff_keeps_floating", BUFF, 0, "Z", 'Z', false, 'Z'},
        TypeCase{"invf", INVF, 0, "1", 'Z', false, '0'},
        TypeCase{"pullup", PULLUP, 0, "", 'Z', false, '1'},
        TypeCase{"pulldown_pull", PULLDOWN, 4, "", 'Z', false, 'L'},
        TypeCase{"x_gate_nothing", X_GATE, 0, "1", 'Z', false, '-'}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// Two-input AND, NAND, OR and NOR gates take a path of their own in the
// evaluation; whatever it schedules must be what the type rule computes,
// for every pair of input states and every drive strength.
TEST(TypeTable, TwoInputGatesScheduleWhatTheTypeRuleComputes) {
  for (const int type : {AND_GATE, NAND_GATE, OR_GATE, NOR_GATE}) {
    for (int strength = 0; strength < 9; ++strength) {
      KernelModel m(3);
      m.add(type, {1, 2, 3}, strength);
      m.connect();
      sim_el* el = m.el(1);
      for (int a = 0; a < LOGIC_STATE_COUNT; ++a) {
        for (int b = 0; b < LOGIC_STATE_COUNT; ++b) {
          el->pins[1].value = static_cast<uint8_t>(a);
          el->pins[2].value = static_cast<uint8_t>(b);
          m.net(1)->value = m.net(1)->pending_value = LS_U;  // every result differs from it
          const int rule = sim_compute_output(el);
          evaluate(el);
          ASSERT_NE(m.net(1)->pending, nullptr) << type << " " << strength << " " << a << " " << b;
          ASSERT_EQ(m.net(1)->pending_value, rule) << type << " " << strength << " " << a << " " << b;
          delete_all_events(1);
        }
      }
    }
  }
}

// Puts the elements on the evaluation list in this order (the first at
// its head).
void list_in_order(KernelModel& m, const std::vector<int>& els) {
  evaluation_list = nullptr;
  for (auto it = els.rbegin(); it != els.rend(); ++it) {
    sim_el* el = m.el(*it);
    el->on_list = 1;
    el->next_eval = evaluation_list;
    evaluation_list = el;
  }
}

// Inverters, buffers and AND, OR, NAND and NOR gates of up to three inputs
// take a loop of their own when the evaluation list is evaluated; what it
// schedules must be what the type rule computes, for every strength and
// every input state (the third input of three-input gates in a few states).
TEST(EvaluationList, CommonGatesScheduleWhatTheTypeRuleComputes) {
  struct Shape {
    int type, inputs;
  };
  const Shape shapes[] = {{INV, 1},      {BUF, 1},      {AND_GATE, 1}, {NOR_GATE, 1},  {AND_GATE, 2},
                          {NAND_GATE, 2}, {OR_GATE, 2},  {NOR_GATE, 2}, {AND_GATE, 3}, {OR_GATE, 3},
                          {NAND_GATE, 3}, {NOR_GATE, 3}};
  for (const Shape& shape : shapes) {
    for (int strength = 0; strength < 9; strength += 4) {
      KernelModel m(shape.inputs + 1);
      std::vector<int> pins = {1};
      for (int i = 0; i < shape.inputs; ++i) pins.push_back(i + 2);
      m.add(shape.type, pins, strength);
      m.connect();
      sim_el* el = m.el(1);
      const int combos = shape.inputs == 1 ? LOGIC_STATE_COUNT : LOGIC_STATE_COUNT * LOGIC_STATE_COUNT;
      for (int k = 0; k < combos; ++k) {
        for (const int third : {static_cast<int>(LS_A0), static_cast<int>(LS_A1), static_cast<int>(LS_AX),
                                static_cast<int>(LS_F0)}) {
          if (shape.inputs < 3 && third != LS_A0) continue;
          el->pins[1].value = static_cast<uint8_t>(k % LOGIC_STATE_COUNT);
          if (shape.inputs >= 2) el->pins[2].value = static_cast<uint8_t>(k / LOGIC_STATE_COUNT);
          if (shape.inputs >= 3) el->pins[3].value = static_cast<uint8_t>(third);
          m.net(1)->value = m.net(1)->pending_value = LS_U;  // every result differs from it
          const int rule = sim_compute_output(el);
          const uint64_t before = zero_delay_events;
          list_in_order(m, {1});
          sim_evaluate_list();
          const std::string what = std::to_string(shape.type) + "/" + std::to_string(shape.inputs) + " strength " +
                                   std::to_string(strength) + " inputs " + std::to_string(k) + "," +
                                   std::to_string(third);
          ASSERT_NE(m.net(1)->pending, nullptr) << what;
          ASSERT_EQ(m.net(1)->pending_value, rule) << what;
          ASSERT_EQ(el->on_list, 0) << what;
          ASSERT_EQ(el->pending_output, LS_U) << what;
          ASSERT_EQ(zero_delay_events, before + 1) << what;
          delete_all_events(1);
        }
      }
    }
  }
}

// Elements the common loop takes and elements it leaves to the general
// evaluation, interleaved on one list: each is evaluated once, in list
// order, as evaluate would; with the interrupt key held the handler runs
// after every element, the counts brought up to date before it.
TEST(EvaluationList, MixedListEvaluatesEveryElementOnceAcrossInterrupts) {
  for (const bool held : {false, true}) {
    // Inputs on nets 1 (1) and 2 (0); outputs on nets 10 and up.
    KernelModel m(20);
    const int nand = m.add(NAND_GATE, {10, 1, 2});
    const int x = m.add(XOR_GATE, {11, 1, 2});        // a type the common loop does not take
    const int inv = m.add(INV, {12, 2});
    const int slow = m.add(AND_GATE, {13, 1, 1});     // delayed
    const int busy = m.add(NOR_GATE, {14, 1, 2});     // its output has an event pending
    const int and3 = m.add(AND_GATE, {15, 1, 1, 2});
    const int same = m.add(OR_GATE, {16, 1, 2});      // its output holds the new value already
    const int dff = m.add(DFF1, {17, 2, 1, 1, 1});    // a storage element
    const int buf = m.add(BUF, {18, 1});
    m.connect();
    for (int n = 10; n <= 18; ++n) m.net(n)->value = m.net(n)->pending_value = LS_U;
    m.net(16)->value = m.net(16)->pending_value = LS_A1;
    const std::vector<int> order = {nand, x, inv, slow, busy, and3, same, dff, buf};
    for (int n : {1, 2}) m.net(n)->value = m.net(n)->pending_value = n == 1 ? LS_A1 : LS_A0;
    for (const int e : order) {
      sim_el* el = m.el(e);
      for (int p = 1; p < el->outputs + el->inputs; ++p) el->pins[p].value = m.net(el->pins[p].net)->value;
    }
    for (int i = 0; i < 4; ++i) m.el(slow)->delay[i] = 7;
    m.net(14)->flags |= SIM_NET_FORCED;
    assign_net(m.net(14), LS_A1, 3);  // pending at time 3; the evaluation's 0 replaces it
    m.net(14)->flags &= static_cast<uint8_t>(~SIM_NET_FORCED);
    const uint64_t created = events_created;
    const std::vector<uint64_t> counted = kernel_test::counts_at_interrupts(held, evaluation_count, [&] {
      list_in_order(m, order);
      sim_evaluate_list();
    });
    EXPECT_EQ(evaluation_count, order.size());
    if (held)
      EXPECT_EQ(counted, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    else
      EXPECT_TRUE(counted.empty());
    for (const int e : order) EXPECT_EQ(m.el(e)->on_list, 0) << e;
    EXPECT_EQ(evaluation_list, nullptr);
    // Net: the value of its one pending event and that event's time.
    const std::vector<std::pair<int, std::pair<int, double>>> want = {
        {10, {LS_A1, 0}}, {11, {LS_A1, 0}}, {12, {LS_A1, 0}}, {13, {LS_A1, 7}},
        {14, {LS_A0, 0}}, {15, {LS_A0, 0}}, {18, {LS_A1, 0}}};
    for (const auto& [n, event] : want) {
      const sim_net* net = m.net(n);
      ASSERT_NE(net->pending, nullptr) << n;
      EXPECT_EQ(net->pending->next_pending, nullptr) << n;
      EXPECT_EQ(net->pending_value, event.first) << n;
      EXPECT_EQ(net->pending->time, event.second) << n;
    }
    EXPECT_EQ(m.net(16)->pending, nullptr);
    // Each of those nets has one new event (net 14's replaced), and the
    // DFF's output one when it changes.
    EXPECT_EQ(events_created - created, want.size() + (m.net(17)->pending != nullptr ? 1u : 0u));
  }
}

// DFF1 flip-flops take a loop of their own when the evaluation list is
// evaluated, where the rule's table applies; what each schedules, the
// state it keeps and the copy of its state before must be what the rule
// gives, for every state byte and every combination of the levels of D,
// CK, SET, CLR and the present output, at vector 1 and after, with and
// without the Verilog behaviour. The flip-flops the loop leaves to the
// general evaluation (SET or CLR not at 1, vector 1, the Verilog
// behaviour) lie among those it takes, and inverters break the runs.
TEST(EvaluationList, FlipFlopsScheduleWhatTheRuleComputes) {
  const std::string data = "01XL", control = "01X", present = "01X";
  struct Dff {
    int el;
    char d, ck, set, clr, q;
  };
  std::vector<Dff> dffs;
  std::vector<int> invs;
  const int count = static_cast<int>(data.size() * data.size() * control.size() * control.size() * present.size());
  // The inputs' values are set on the pins: every input is on net 1.
  KernelModel m(1 + count + count / 5 + 1);
  std::vector<int> order;
  int net = 2;
  for (const char d : data)
    for (const char ck : data)
      for (const char set : control)
        for (const char clr : control)
          for (const char q : present) {
            if (dffs.size() % 5 == 4) {
              invs.push_back(m.add(INV, {net++, 1}));
              order.push_back(invs.back());
            }
            dffs.push_back({m.add(DFF1, {net++, 1, 1, 1, 1}, dffs.size() % 2 == 0 ? 0 : 4), d, ck, set, clr, q});
            order.push_back(dffs.back().el);
          }
  m.connect();
  for (const int vector : {1, 2}) {
    for (const int vl : {0, 1}) {
      vector_count = vector;
      vl_bhvr_flag = vl;
      for (int state = 0; state < 256; ++state) {
        std::vector<std::pair<int, uint8_t>> want;  // output state, state byte
        for (const Dff& f : dffs) {
          sim_el* el = m.el(f.el);
          const char pins[] = {f.d, f.ck, f.set, f.clr};
          for (int i = 0; i < 4; ++i) el->pins[i + 1].value = static_cast<uint8_t>(state_of(pins[i]));
          el->state = static_cast<uint8_t>(state);
          sim_net* out = m.net(el->pins[0].net);
          out->value = out->pending_value = static_cast<uint8_t>(state_of(f.q));
          uint8_t after = el->state;
          const int level = sim_dff1_by_rule(ACTIVE[state_of(f.d)], ACTIVE[state_of(f.ck)], ACTIVE[state_of(f.set)],
                                             ACTIVE[state_of(f.clr)], ACTIVE[state_of(f.q)], &after);
          want.push_back({STRGCD[el->strength][level], after});
        }
        for (const int i : invs) {
          m.el(i)->pins[1].value = static_cast<uint8_t>(state % LOGIC_STATE_COUNT);
          m.net(m.el(i)->pins[0].net)->value = m.net(m.el(i)->pins[0].net)->pending_value = LS_U;
        }
        const uint64_t evaluations = evaluation_count;
        list_in_order(m, order);
        sim_evaluate_list();
        ASSERT_EQ(evaluation_count - evaluations, order.size());
        for (size_t k = 0; k < dffs.size(); ++k) {
          const Dff& f = dffs[k];
          const sim_el* el = m.el(f.el);
          const sim_net* out = m.net(el->pins[0].net);
          const std::string what = std::string("vector ") + std::to_string(vector) + " vl " + std::to_string(vl) +
                                   " state " + std::to_string(state) + " D CK SET CLR Q " + f.d + f.ck + f.set +
                                   f.clr + f.q;
          ASSERT_EQ(el->state, want[k].second) << what;
          ASSERT_EQ(el->saved_state, state) << what;
          ASSERT_EQ(el->pending_output, state_of(f.q)) << what;
          ASSERT_EQ(el->on_list, 0) << what;
          if (want[k].first == state_of(f.q)) {
            ASSERT_EQ(out->pending, nullptr) << what;
          } else {
            ASSERT_NE(out->pending, nullptr) << what;
            ASSERT_EQ(out->pending_value, want[k].first) << what;
          }
          delete_all_events(el->pins[0].net);
        }
        for (const int i : invs) {
          const sim_net* out = m.net(m.el(i)->pins[0].net);
          ASSERT_NE(out->pending, nullptr);
          ASSERT_EQ(out->pending_value, INV_STRGCD[0][state % LOGIC_STATE_COUNT]);
          delete_all_events(m.el(i)->pins[0].net);
        }
      }
    }
  }
  vector_count = 0;
  vl_bhvr_flag = 0;
}

// A faulty machine's output from eval_fault (which takes the simple gates
// straight from the value array) against the type rule on a copy of the
// pins holding the same values, for every input combination, strength and
// input count; XOR goes the general way and checks the comparison itself.
TEST(TypeTable, FaultyOutputsFollowTheTypeRule) {
  const struct {
    int type, most_inputs;
  } kinds[] = {{AND_GATE, 3}, {NAND_GATE, 3}, {OR_GATE, 3}, {NOR_GATE, 3}, {BUF, 1}, {INV, 1}, {XOR_GATE, 2}};
  for (const auto& kind : kinds)
    for (int inputs = 1; inputs <= kind.most_inputs; ++inputs)
      for (int strength = 0; strength < 9; ++strength) {
        KernelModel m(inputs + 1);
        std::vector<int> pins;
        for (int p = 1; p <= inputs + 1; ++p) pins.push_back(p);
        m.add(kind.type, pins, strength);
        m.connect();
        sim_el* el = m.el(1);
        fault_origin origin{};
        origin.id = make_fault_id(1, 0);
        el->faults = &origin;
        el->fault_count = 1;
        sim_size_fault_val_array(inputs + 1);
        std::vector<sim_el_pin> copy(el->pins, el->pins + inputs + 1);
        int combinations = 1;
        for (int i = 0; i < inputs; ++i) combinations *= LOGIC_STATE_COUNT;
        for (int c = 0; c < combinations; ++c) {
          fault_val_array[0] = LS_U;
          copy[0].value = LS_U;
          for (int i = 1, rest = c; i <= inputs; ++i, rest /= LOGIC_STATE_COUNT) {
            fault_val_array[i] = static_cast<uint8_t>(rest % LOGIC_STATE_COUNT);
            copy[i].value = fault_val_array[i];
          }
          uint8_t s1 = 0, s2 = 0;
          const int rule = sim_compute_fault_output(el, copy.data(), &s1, origin.id);
          ASSERT_EQ(eval_fault(el, &s2, origin.id), rule) << kind.type << " " << inputs << " " << strength << " " << c;
          ASSERT_EQ(s2, s1);
        }
        EXPECT_EQ(origin.activity, static_cast<uint32_t>(combinations));
        el->faults = nullptr;
        el->fault_count = 0;
      }
}

// ---- pin-to-pin delays ----

struct Path {
  int source;     // net; 3 changed at the current time, 4 did not
  int cond;       // -1 none, else the condition root's type (0 holds, 39 else, others fail here)
  bool added;     // an INCREMENT record
  uint32_t d;     // its 0->1 delay
};

struct PathCase {
  const char* name;
  std::vector<Path> paths;
  uint32_t want;
};

class PinToPin : public testing::TestWithParam<PathCase> {};

TEST_P(PinToPin, Delay) {
  const PathCase& c = GetParam();
  KernelModel m(4);
  m.add(AND_GATE, {1, 3, 4});
  m.connect();
  wheel_timestep = 40;
  m.net(1)->value = LS_A0;
  m.net(3)->change_time = 40;
  m.net(4)->change_time = 12;
  std::vector<pp_delay_path> records(c.paths.size());
  std::vector<pp_cond_node> conds(c.paths.size());
  for (size_t i = 0; i < c.paths.size(); ++i) {
    pp_delay_path& r = records[i];
    r = pp_delay_path{};
    r.next = i + 1 < records.size() ? &records[i + 1] : nullptr;
    r.source_net = c.paths[i].source;
    conds[i].type = static_cast<uint8_t>(c.paths[i].cond < 0 ? 0 : c.paths[i].cond);
    // A root marked unsupported never holds: the failing condition.
    if (conds[i].type != 0 && conds[i].type != PP_COND_ELSE) conds[i].flags = PP_COND_UNSUPPORTED;
    r.cond = c.paths[i].cond < 0 ? nullptr : &conds[i];
    r.kind = c.paths[i].added ? 0x40 : 0;
    for (uint32_t& d : r.delay) d = 1000;  // every other transition
    r.delay[0] = c.paths[i].d;             // 01
  }
  sim_set_el_pp_delays(m.el(1), records.empty() ? nullptr : records.data());
  EXPECT_EQ(pin_to_pin_delay(m.el(1), m.net(1), LS_A1), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinToPin,
    testing::Values(
        PathCase{"no_records", {}, 0},
        PathCase{"source_not_changed", {{4, -1, false, 7}}, 0},
        PathCase{"unconditional_minimum", {{3, -1, false, 7}, {3, -1, false, 5}, {4, -1, false, 1}}, 5},
        PathCase{"true_condition_beats_unconditional", {{3, -1, false, 5}, {3, 0, false, 3}}, 3},
        PathCase{"false_condition_ignored", {{3, -1, false, 5}, {3, 12, false, 1}}, 5},
        PathCase{"default_only_with_unconditional", {{3, -1, false, 5}, {3, 39, false, 9}}, 5},
        PathCase{"later_default_replaces", {{3, 39, false, 2}, {3, 39, false, 9}}, 9},
        PathCase{"added_default_on_alternative", {{3, -1, false, 5}, {3, 39, false, 9}, {3, 39, true, 2}}, 7},
        PathCase{"added_true_before_added_default", {{3, 39, false, 9}, {3, 39, true, 2}, {3, 0, true, 4}}, 13},
        PathCase{"added_without_alternative_not_added", {{3, -1, false, 5}, {3, 0, true, 4}}, 5},
        PathCase{"minimum_is_unsigned", {{3, 0, false, 0xFFFFFFF0u}, {3, -1, false, 6}}, 6}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(PinToPinDelay, NoClassChangeGivesZeroAndEvaluateUsesIt) {
  KernelModel m(3);
  m.add(BUF, {1, 3});
  m.connect();
  pp_delay_path r{};
  r.source_net = 3;
  for (uint32_t& d : r.delay) d = 25;
  sim_set_el_pp_delays(m.el(1), &r);
  m.el(1)->delay[LS_DELAY_RISE] = 3;
  EXPECT_EQ(pin_to_pin_delay(m.el(1), m.net(1), LS_FX), 0u);  // Z to Z
  m.net(1)->value = m.net(1)->pending_value = LS_A0;
  m.net(3)->change_time = 0;
  m.el(1)->pins[1].value = LS_A1;
  evaluate(m.el(1));
  ASSERT_NE(m.net(1)->pending, nullptr);
  EXPECT_EQ(m.net(1)->pending->time, 25);  // the path, not the element's rise delay
  // An evaluation back to the current value cancels it (inertial).
  m.el(1)->pins[1].value = LS_A0;
  evaluate(m.el(1));
  EXPECT_EQ(m.net(1)->pending, nullptr);
}

// ---- the oscillation watch ----

TEST(Oscillation, LogsOncePerCycleAndDrivesXWhenAsked) {
  KernelModel m(2);
  m.add(BUF, {1, 2});
  m.connect();
  oscillation_flag = 1;
  osc_threshold = 5;
  max_oscillations = 0;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 5; ++i) evaluate(m.el(1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  evaluate(m.el(1));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Gate name: "), std::string::npos) << log;
  EXPECT_NE(log.find("Oscillation counter = 6\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Pin "), std::string::npos) << log;
  EXPECT_EQ(unstable_flag, 1);
  testing::internal::CaptureStdout();
  evaluate(m.el(1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // With set_to_x the output is driven to X instead of being evaluated.
  oscillation_set_to_x_flag = 1;
  m.el(1)->pins[1].value = LS_A1;
  evaluate(m.el(1));
  ASSERT_NE(m.net(1)->pending, nullptr);
  EXPECT_EQ(m.net(1)->pending_value, LS_AX);
  oscillation_set_to_x_flag = 0;
  oscillation_flag = 0;
  osc_threshold = 0;
}

TEST(OscillationDeathTest, AboveTheLimitEndsWithStatus18) {
  EXPECT_EXIT(
      {
        KernelModel m(2);
        m.add(BUF, {1, 2});
        m.connect();
        oscillation_flag = 1;
        osc_threshold = 2;
        max_oscillations = 4;
        for (int i = 0; i < 5; ++i) evaluate(m.el(1));
      },
      testing::ExitedWithCode(18), "");
}

// ---- the run loop ----

// A zero-delay inverter feeding itself never settles once it is driven to
// a known value: the delta limit cleans the slot and the run goes on, or,
// with the events kept, stops with reason 7.
TEST(RunSim, DeltaLimit) {
  for (int keep : {0, 1}) {
    KernelModel m(1);
    m.add(INV, {1, 1});
    m.connect();
    init_circuit();
    max_delta = 10;
    unstable_cancel_good_events = keep ? 0 : 1;
    sim_vector_table t;
    t.nets = {1};
    t.lines = {"0", "0"};
    std::vector<int> strobes;
    t.strobe = [&](int v) { strobes.push_back(v); };
    sim_install_vector_table(std::move(t));
    testing::internal::CaptureStdout();
    run_sim();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("<21104>"), std::string::npos) << out;
    if (keep) {
      EXPECT_EQ(sim_stop_flag, SIM_STOP_DELTA_LIMIT);
      EXPECT_EQ(wheel_timestep, 0);
    } else {
      EXPECT_EQ(sim_stop_flag, SIM_STOP_NO_MORE_VECTORS);
      EXPECT_EQ(strobes, (std::vector<int>{1, 2}));
    }
    max_delta = 2000;
    unstable_cancel_good_events = 1;
  }
}

// A buffer whose delay exceeds the wheel: its event waits in the overflow
// queue, is moved into the wheel at a wrap and executes at its own time.
// The event outlives many vector cycles, so the end-of-cycle clean-up must
// keep it (it still reports the unsettled cycles).
TEST(RunSim, OverflowEventExecutesAtItsTime) {
  unstable_cancel_good_events = 0;
  KernelModel m(2);
  m.add(BUF, {2, 1});
  m.connect();
  m.el(1)->delay[LS_DELAY_RISE] = 150000;
  m.el(1)->delay[LS_DELAY_FALL] = 150000;
  init_circuit();
  sim_vector_table t;
  t.nets = {1};
  t.lines.assign(1502, "1");
  t.period = 100;
  std::string seen;
  t.strobe = [&](int v) {
    if (v >= 1499) seen += std::to_string(v) + ":" + (m.net(2)->value == LS_A1 ? '1' : '-') + " ";
  };
  sim_install_vector_table(std::move(t));
  run_sim();
  EXPECT_EQ(sim_stop_flag, SIM_STOP_NO_MORE_VECTORS);
  // The initial output until time 150000, then 1.
  EXPECT_EQ(seen, "1499:- 1500:1 1501:1 1502:1 ");
  EXPECT_EQ(events_created, events_deleted);
  unstable_cancel_good_events = 1;
}

}  // namespace

namespace {

// A wired net on the output side of a split bidirectional port: an unknown
// that is not floating-only becomes the level the tester drives.
TEST(Bidirectional, TesterDriveResolvesUnknownWiredOutputs) {
  KernelModel m(3);
  m.add(WIRED_BUS, {1, 2, 3});
  m.connect();
  timepl_chan chan{};
  chan.net = chan.companion = 1;
  chan.in_vec_state = LOGIC_STATE_NONE;
  chan.driven = 1;
  sim_net* out = m.net(1);
  out->chan = &chan;
  out->port_kind = SIM_PORT_OUTPUT;
  out->flags |= SIM_NET_SPLIT_BIDIR;
  out->value = out->pending_value = LS_U;
  m.el(1)->pins[1].value = LS_A0;
  m.el(1)->pins[2].value = LS_A1;
  evaluate(m.el(1));
  EXPECT_EQ(out->pending_value, LS_C);  // the rule is off
  sim_supply_bidir = 1;
  evaluate(m.el(1));
  EXPECT_EQ(out->pending_value, LS_A1);
  chan.driven = LOGIC_STATE_NONE;  // the tester does not drive
  evaluate(m.el(1));
  EXPECT_EQ(out->pending_value, LS_C);
  sim_supply_bidir = 0;
  chan.driven = 0;
  EXPECT_EQ(get_bid_driven_value(out, LS_AX), LS_A0);
  EXPECT_EQ(get_bid_driven_value(out, LS_FX), LS_FX);  // floating-only stays
  EXPECT_EQ(get_bid_driven_value(out, LS_P1), LS_P1);
  out->flags = 0;
  EXPECT_EQ(get_bid_driven_value(out, LS_AX), LS_AX);
}

}  // namespace
