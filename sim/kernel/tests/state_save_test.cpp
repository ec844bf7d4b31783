// Circuit state save and restore in process on a small sequential circuit
// (flip-flops, a gate whose delay outlasts the period so that events are
// pending at the save, a RAM): save, run random vectors, restore, run them
// again: the strobed outputs and the memory are identical, the pending
// events come back at their saved times and the counters at their saved
// values; the three slots are independent; the checks report disturbances.
#include <gtest/gtest.h>

#include <cstdarg>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_state_save.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"
#include "sim/sim_ram.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vector_table.h"

namespace {

using kernel_test::KernelModel;

std::vector<int> messages;
// Records the messages but the unsettled-cycle warnings that the slow gate
// gives at every period.
void record(int, int number, const char*, va_list) {
  if (number != 21104 && number != 21105) messages.push_back(number);
}

struct Quiet {
  decltype(sim_links.vmessage) saved = sim_links.vmessage;
  Quiet() {
    messages.clear();
    sim_links.vmessage = record;
  }
  ~Quiet() { sim_links.vmessage = saved; }
};

// Inputs 1..5 (5 the clock); flip-flops on 6 and 8, a slow AND on 9, a RAM
// on 10, an OR on 11.
struct Circuit {
  KernelModel m{11};
  int ram = 0, dff = 0;
  Circuit() {
    dff = m.add(DFF1, {6, 1, 5});
    m.add(XOR_GATE, {7, 1, 6});
    m.add(DFF1, {8, 7, 5});
    const int slow = m.add(AND_GATE, {9, 8, 2});
    ram = m.add(RAM, {10, 3, 4, 8, 1});
    m.add(OR_GATE, {11, 10, 9});
    m.connect();
    for (int i = 0; i < 4; ++i) m.el(slow)->delay[i] = 250;
    uint32_t n = 0;
    EXPECT_EQ(sim_setup_ram(ram, &n), 0);
    kernel_test::reset_kernel();
    init_circuit();
    unstable_cancel_good_events = 0;  // keep the slow gate's events across periods
  }
  ~Circuit() {
    el_supp_array[ram].storage = nullptr;
    unstable_cancel_good_events = 1;
  }

  // Runs `lines`; the strobed values of nets 6 to 11 and the memory.
  std::string run(const std::vector<std::string>& lines) {
    sim_vector_table t;
    t.nets = {1, 2, 3, 4, 5};
    t.lines = lines;
    std::string seen;
    t.strobe = [&](int v) {
      seen += std::to_string(v) + ":";
      for (int n = 6; n <= 11; ++n) seen.push_back(logic_state_chr[net_array[n].value]);
      seen.push_back(' ');
    };
    sim_install_vector_table(std::move(t));
    run_sim();
    for (uint32_t a = 0; a < 4; ++a) seen.push_back(logic_state_chr[sim_get_ram_addr_data(ram, a)]);
    return seen;
  }
};

std::vector<std::string> random_lines(unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string l;
    for (int k = 0; k < 5; ++k) l.push_back(static_cast<char>('0' + rng() % 2));
    lines.push_back(l);
  }
  return lines;
}

struct PendingEvent {
  int net;
  double time;
  int value;
  bool operator==(const PendingEvent&) const = default;
};

std::vector<PendingEvent> pending_events() {
  std::vector<PendingEvent> out;
  for (int n = 1; n <= net_count; ++n)
    for (const event_link* e = net_array[n].pending; e != nullptr; e = e->next_pending) out.push_back({n, e->time, e->value});
  return out;
}

TEST(StateSave, RoundTripsInThreeSlots) {
  Quiet q;
  Circuit c;
  c.run(random_lines(1, 20));
  // Slot 0 here; more vectors; slots 1 and 2 with an event pending.
  save_ckt_state_on_mem(0);
  const std::string from0 = c.run(random_lines(2, 25));
  c.run(random_lines(3, 7));
  // Events pending at the save: at a fractional time and beyond 2^32 units.
  assign_multi_event_net(&net_array[2], LS_A1, 37.5, 1);
  assign_multi_event_net(&net_array[2], LS_A0, 62.25, 1);
  assign_multi_event_net(&net_array[3], LS_A1, 5e9, 1);
  save_ckt_state_on_mem(1);
  save_ckt_state_on_file(2);
  const double time = wheel_timestep;
  const uint64_t created = events_created, deleted = events_deleted;
  const std::vector<PendingEvent> pending = pending_events();
  ASSERT_FALSE(pending.empty());
  const std::string first = c.run(random_lines(4, 30));
  EXPECT_EQ(sim_did_storage_el_change(1, 0, 0, 0), 1);  // something moved in 30 vectors
  restore_ckt_state_on_mem(1);
  EXPECT_EQ(wheel_timestep, time);
  EXPECT_EQ(events_created, created);
  EXPECT_EQ(events_deleted, deleted);
  EXPECT_EQ(pending_events(), pending);
  lochk_compare_ckt_state();
  EXPECT_EQ(sim_did_storage_el_change(1, 0, 1, 1), 0);
  EXPECT_EQ(c.run(random_lines(4, 30)), first);
  restore_ckt_state_on_file(2);
  EXPECT_EQ(c.run(random_lines(4, 30)), first);
  restore_ckt_state_on_mem(0);
  EXPECT_EQ(c.run(random_lines(2, 25)), from0);
  EXPECT_TRUE(messages.empty());
}

TEST(StateSave, ChecksReportDisturbances) {
  Quiet q;
  Circuit c;
  c.run(random_lines(5, 12));
  sim_put_ram_addr_data(c.ram, 1, 2, 0);
  save_ckt_state_on_mem(1);
  EXPECT_EQ(Lsave_state_ff_ovalues(), 0);
  EXPECT_EQ(did_final_state_ff_ovalues_change(), 0);
  // A flip-flop's internal state alone: only a 22406 warning.
  const uint8_t state = c.m.el(c.dff)->state;
  c.m.el(c.dff)->state = static_cast<uint8_t>(state ^ 0x01);
  EXPECT_EQ(sim_did_storage_el_change(1, 0, 1, 1), 0);
  EXPECT_EQ(messages, std::vector<int>{22406});
  // A memory word overwritten: 21904; an address that was X gaining a value is no change.
  messages.clear();
  c.m.el(c.dff)->state = state;
  for (uint32_t a = 0; a < 4; ++a)  // addresses that were X when saved are not compared
    if (sim_get_ram_addr_data(c.ram, a) == LS_AX) sim_put_ram_addr_data(c.ram, 0, a, 0);
  EXPECT_EQ(sim_did_ram_states_change(1, 0), 0);
  sim_put_ram_addr_data(c.ram, 0, 2, 0);
  EXPECT_EQ(sim_did_storage_el_change(1, 0, 1, 0), 1);
  EXPECT_EQ(messages, std::vector<int>{21904});
  // A flip-flop output flipped against a known saved value: 22405.
  messages.clear();
  restore_ckt_state_on_mem(1);
  EXPECT_EQ(sim_get_ram_addr_data(c.ram, 2), 1);
  const int out = net_array[6].value;
  if (out == LS_A0 || out == LS_A1) {
    net_array[6].value = static_cast<uint8_t>(out == LS_A0 ? LS_A1 : LS_A0);
    EXPECT_EQ(sim_did_storage_el_change(1, 0, 1, 0), 1);
    EXPECT_EQ(messages, std::vector<int>{22405});
    EXPECT_EQ(did_final_state_ff_ovalues_change(), 1);
    net_array[6].value = static_cast<uint8_t>(out);
  }
}

// The arrays follow the circuit: a save after the counts grew covers the
// new nets (the test generator's virtual test-mode logic appends nets).
TEST(StateSave, SaveAfterNetsWereAppended) {
  Quiet q;
  Circuit c;
  c.run(random_lines(6, 5));
  const int nets = net_count;
  net_count = nets - 3;  // as if the last nets did not exist yet
  save_ckt_state_on_mem(1);
  net_count = nets;
  save_ckt_state_on_mem(1);
  const uint8_t v = net_array[nets].value;
  net_array[nets].value = static_cast<uint8_t>(v == LS_A0 ? LS_A1 : LS_A0);
  restore_ckt_state_on_mem(1);
  EXPECT_EQ(net_array[nets].value, v);
  lochk_compare_ckt_state();
  EXPECT_TRUE(messages.empty());
}

}  // namespace
