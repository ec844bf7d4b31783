// Event scheduling and the time wheel: the inertial cases of assign_net,
// the pending lists of assign_multi_event_net and assignBehave, the choice
// between wheel and overflow queue (with the two mended faults: times
// beyond 9e15, and fractional current times), update_tq, delete_event,
// update_pins, init_circuit and set_to_x.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_fault.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/testmode/sim_toggle.h"
#include "tests/support/kyp_test.h"

namespace {

using kernel_test::KernelModel;

// The pending events of a net as "value@time" words.
std::string pending(const sim_net* n) {
  std::string s;
  for (const event_link* e = n->pending; e != nullptr; e = e->next_pending)
    s += (s.empty() ? "" : " ") + std::string(1, logic_state_chr[e->value]) + "@" + std::to_string(static_cast<long long>(e->time));
  return s;
}

uint64_t pending_count() { return events_created - events_deleted; }

struct InertialCase {
  const char* name;
  int current;          // the net's value
  bool forced;
  int first_value;      // -1: nothing pending
  uint32_t first_delay;
  int value;
  uint32_t delay;
  bool fault_sim;
  const char* want;     // pending list afterwards
  int want_pending_value;
  uint64_t want_altered;
};

class Inertial : public testing::TestWithParam<InertialCase> {};

TEST_P(Inertial, AssignNet) {
  const InertialCase& c = GetParam();
  KernelModel m(1);
  m.connect();
  sim_net* n = m.net(1);
  n->value = n->pending_value = static_cast<uint8_t>(c.current);
  if (c.first_value >= 0) {
    n->flags |= SIM_NET_FORCED;
    assign_net(n, c.first_value, c.first_delay);
    n->flags &= static_cast<uint8_t>(~SIM_NET_FORCED);
  }
  if (c.forced) n->flags |= SIM_NET_FORCED;
  fault_sim_flag = c.fault_sim;
  assign_net(n, c.value, c.delay);
  fault_sim_flag = 0;
  EXPECT_EQ(pending(n), c.want);
  EXPECT_EQ(n->pending_value, c.want_pending_value);
  EXPECT_EQ(events_altered, c.want_altered);
  // The counters agree with what is queued.
  EXPECT_EQ(pending_count(), std::string(c.want).empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Inertial,
    testing::Values(
        InertialCase{"nothing_pending_same_value", LS_A0, false, -1, 0, LS_A0, 3, false, "", LS_A0, 0},
        InertialCase{"nothing_pending_forced", LS_A0, true, -1, 0, LS_A0, 3, false, "0@3", LS_A0, 0},
        InertialCase{"nothing_pending_new_value", LS_A0, false, -1, 0, LS_A1, 3, false, "1@3", LS_A1, 0},
        InertialCase{"same_value_pending_earlier", LS_A0, false, LS_A1, 2, LS_A1, 5, false, "1@2", LS_A1, 0},
        InertialCase{"same_value_pending_equal", LS_A0, false, LS_A1, 5, LS_A1, 5, false, "1@5", LS_A1, 0},
        InertialCase{"same_value_pending_later", LS_A0, false, LS_A1, 9, LS_A1, 4, false, "1@4", LS_A1, 0},
        InertialCase{"back_to_current_logic", LS_A0, false, LS_A1, 5, LS_A0, 2, false, "", LS_A0, 0},
        InertialCase{"back_to_current_fault_sim", LS_A0, false, LS_A1, 5, LS_A0, 2, true, "0@5", LS_A0, 1},
        InertialCase{"other_value_same_time", LS_A0, false, LS_A1, 5, LS_AX, 5, false, "X@5", LS_AX, 1},
        InertialCase{"other_value_other_time", LS_A0, false, LS_A1, 5, LS_AX, 2, false, "X@2", LS_AX, 0}),
    [](const testing::TestParamInfo<InertialCase>& info) { return std::string(info.param.name); });

TEST(Scheduling, TrialSimulationDeletesEvenInFaultSimulation) {
  KernelModel m(1);
  m.connect();
  sim_net* n = m.net(1);
  n->value = n->pending_value = LS_A0;
  assign_net(n, LS_A1, 5);
  fault_sim_flag = 1;
  trial_lsimg = 1;
  assign_net(n, LS_A0, 1);
  fault_sim_flag = 0;
  trial_lsimg = 0;
  EXPECT_EQ(pending(n), "");
  EXPECT_EQ(events_deleted, 1u);
  EXPECT_EQ(events_canceled, 1u);
}

TEST(Scheduling, WheelOrOverflowQueueByDelay) {
  KernelModel m(3);
  m.connect();
  const int size = SIM_TIME_WHEEL_SIZE;
  ASSERT_EQ(size, 100000);
  m.net(1)->value = m.net(2)->value = m.net(3)->value = LS_A0;
  assign_net(m.net(1), LS_A1, static_cast<uint32_t>(size - 1));
  assign_net(m.net(2), LS_A1, static_cast<uint32_t>(size));
  assign_net(m.net(3), LS_A1, static_cast<uint32_t>(size));
  ASSERT_NE(time_wheel[size - 1].good, nullptr);
  EXPECT_EQ(time_wheel[size - 1].good->net, 1);
  EXPECT_EQ(time_wheel[0].good, nullptr);
  // Both events at one wheel length share one node, before the closing node.
  ASSERT_EQ(macro_tq_hd->time, size);
  EXPECT_EQ(macro_tq_hd->good_events->net, 3);
  EXPECT_EQ(macro_tq_hd->good_events->next->net, 2);
  EXPECT_EQ(macro_tq_hd->next->time, SIM_MAX_TIME);
  EXPECT_EQ(macro_tq_hd->next->next, nullptr);
  EXPECT_EQ(non_zero_delay_events, 3u);
  // delete_event finds an event in the queue as well as in the wheel.
  delete_event(2, size);
  EXPECT_EQ(pending(m.net(2)), "");
  EXPECT_EQ(m.net(2)->pending_value, LS_A0);
  EXPECT_EQ(macro_tq_hd->good_events->net, 3);
  delete_event(2, size);  // no longer queued: ignored
  EXPECT_EQ(events_deleted, 1u);
}

TEST(Scheduling, UpdateTqAppendsAfterTheSlotsEvents) {
  KernelModel m(3);
  m.connect();
  for (int n = 1; n <= 3; ++n) m.net(n)->value = LS_A0;
  const int size = SIM_TIME_WHEEL_SIZE;
  assign_net(m.net(1), LS_A1, static_cast<uint32_t>(size + 10));  // overflow, time size + 10
  wheel_timestep = 20;
  assign_net(m.net(2), LS_A1, static_cast<uint32_t>(size - 10));  // wheel, the same time
  assign_net(m.net(3), LS_A1, static_cast<uint32_t>(size - 10));
  ASSERT_EQ(macro_tq_hd->time, size + 10);
  wheel_timestep = 10;  // the node's time is not yet within a wheel length
  update_tq();
  ASSERT_EQ(macro_tq_hd->time, size + 10);
  wheel_timestep = size;  // the run loop's wrap
  update_tq();
  EXPECT_EQ(macro_tq_hd->time, SIM_MAX_TIME);
  std::vector<int> order;
  for (const event_link* e = time_wheel[10].good; e != nullptr; e = e->next) order.push_back(e->net);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));  // LIFO slot, the moved node's list last
}

// Mended fault: a time beyond 9e15 used to walk past the closing node of
// the overflow queue. It sets stop reason 10 and the event stays at 9e15.
TEST(Scheduling, TimeBeyondTheLastQueuedTimeStopsAndStaysAt9e15) {
  KernelModel m(2);
  m.connect();
  m.net(1)->value = m.net(2)->value = LS_A0;
  wheel_timestep = SIM_MAX_TIME - 200000;
  assign_net(m.net(1), LS_A1, 1000000);
  EXPECT_EQ(sim_stop_flag, SIM_STOP_TIME_OVERFLOW);
  ASSERT_NE(m.net(1)->pending, nullptr);
  EXPECT_EQ(m.net(1)->pending->time, SIM_MAX_TIME);
  // The queue still ends with the one closing node, which holds the event.
  EXPECT_EQ(macro_tq_hd->time, SIM_MAX_TIME);
  EXPECT_EQ(macro_tq_hd->next, nullptr);
  EXPECT_EQ(macro_tq_hd->good_events, m.net(1)->pending);
  // A second one joins it; the event can still be deleted.
  assign_multi_event_net(m.net(2), LS_A1, 1e16, 1);
  EXPECT_EQ(macro_tq_hd->next, nullptr);
  EXPECT_EQ(m.net(2)->pending->time, SIM_MAX_TIME);
  delete_event(1, SIM_MAX_TIME);
  EXPECT_EQ(pending(m.net(1)), "");
  // Within a wheel length of 9e15 the event waits in the wheel at 9e15.
  sim_stop_flag = 0;
  wheel_timestep = SIM_MAX_TIME - 5;
  assign_net(m.net(1), LS_A1, 1000000);
  EXPECT_EQ(sim_stop_flag, SIM_STOP_TIME_OVERFLOW);
  EXPECT_EQ(m.net(1)->pending->time, SIM_MAX_TIME);
  EXPECT_EQ(macro_tq_hd->next, nullptr);
  // Moving the closing node's events into the wheel keeps the node.
  wheel_timestep = SIM_MAX_TIME - 1;
  update_tq();
  ASSERT_NE(macro_tq_hd, nullptr);
  EXPECT_EQ(macro_tq_hd->next, nullptr);
  EXPECT_EQ(macro_tq_hd->good_events, nullptr);
}

// Mended fault: with a fractional current time, an event just under one
// wheel length ahead would land in the current slot and run a wheel early.
// It goes to the overflow queue instead.
TEST(Scheduling, FractionalTimeJustUnderAWheelAheadGoesToTheQueue) {
  KernelModel m(1);
  m.connect();
  m.net(1)->value = LS_A0;
  const int size = SIM_TIME_WHEEL_SIZE;
  wheel_timestep = 0.5;
  assign_multi_event_net(m.net(1), LS_A1, size - 0.25, 1);  // time size + 0.25
  EXPECT_EQ(time_wheel[0].good, nullptr);
  ASSERT_EQ(macro_tq_hd->time, size + 0.25);
  update_tq();  // not due while the current slot is 0
  EXPECT_EQ(macro_tq_hd->time, size + 0.25);
  EXPECT_EQ(time_wheel[0].good, nullptr);
}

TEST(Scheduling, MultiEventListsKeepTimeOrder) {
  KernelModel m(1);
  m.connect();
  sim_net* n = m.net(1);
  n->value = n->pending_value = LS_A0;
  assign_multi_event_net(n, LS_A1, 10, 1);
  assign_multi_event_net(n, LS_A0, 20, 1);
  assign_multi_event_net(n, LS_AX, 15, 1);
  EXPECT_EQ(pending(n), "1@10 X@15 0@20");
  assign_multi_event_net(n, LS_FX, 15, 1);  // same time: the value changes
  EXPECT_EQ(pending(n), "1@10 Z@15 0@20");
  // keep = 0: everything from the first later event on is replaced.
  assign_multi_event_net(n, LS_A0, 12, 0);
  EXPECT_EQ(pending(n), "1@10 0@12");
  assign_multi_event_net(n, LS_A1, 11, 0);  // the passed event has that value
  EXPECT_EQ(pending(n), "1@10");
  assign_multi_event_net(n, LS_A0, 5, 0);  // nothing passed, the current value
  EXPECT_EQ(pending(n), "");
  EXPECT_EQ(n->pending_value, LS_A0);
  EXPECT_EQ(pending_count(), 0u);
  // assign_net on such a net replaces only the first event.
  assign_multi_event_net(n, LS_A1, 10, 1);
  assign_multi_event_net(n, LS_A0, 20, 1);
  assign_net(n, LS_AX, 3);
  EXPECT_EQ(pending(n), "X@3 0@20");
  EXPECT_EQ(pending_count(), 2u);
}

TEST(Scheduling, AssignBehave) {
  KernelModel m(1);
  m.connect();
  sim_net* n = m.net(1);
  n->value = n->pending_value = LS_A1;
  assignBehave(n, LS_U, 4);  // U becomes 0
  EXPECT_EQ(pending(n), "0@4");
  assignBehave(n, 40, 2);  // out of range: 0, pending later: replaced
  EXPECT_EQ(pending(n), "0@2");
  assignBehave(n, LS_A0, 7);  // pending earlier: stands
  EXPECT_EQ(pending(n), "0@2");
  assignBehave(n, LS_A1, 7);  // another value deletes it; the current value schedules nothing
  EXPECT_EQ(pending(n), "");
  sim_net outside{};
  assignBehave(&outside, LS_A0, 1);  // not a net of the model: ignored
  EXPECT_EQ(events_created, 2u);
}

TEST(Scheduling, UpdatePinsExecutesOntoFanoutPins) {
  // net 1 feeds el 1 (pin 2, sensitive) and el 2 (pin 2 frozen, pin 3 not
  // sensitive); el 3 drives net 1.
  KernelModel m(4);
  const int a = m.add(AND_GATE, {2, 1, 3});
  const int b = m.add(AND_GATE, {3, 1, 1});
  const int d = m.add(BUF, {1, 4});
  m.connect();
  m.el(b)->pins[1].flags |= SIM_PIN_FROZEN;
  m.el(b)->pins[1].value = LS_A1;
  m.el(b)->pins[2].sensitive = 0;
  sim_net* n = m.net(1);
  n->value = n->pending_value = LS_A0;
  assign_net(n, LS_A1, 0);
  event_link* e = n->pending;
  update_pins(e);
  EXPECT_EQ(n->value, LS_A1);
  EXPECT_EQ(n->prev_value, LS_A0);
  EXPECT_EQ(m.el(a)->pins[1].value, LS_A1);
  EXPECT_EQ(m.el(b)->pins[1].value, LS_A1);  // frozen: its own value
  EXPECT_EQ(m.el(b)->pins[2].value, LS_A1);  // not sensitive, but takes the value
  EXPECT_EQ(m.el(d)->pins[0].value, LS_A1);  // the driver's output pin
  // Both elements are listed once (b through its frozen, sensitive pin 2).
  std::vector<int> listed;
  for (sim_el* el = evaluation_list; el != nullptr; el = el->next_eval) listed.push_back(static_cast<int>(el - el_array));
  EXPECT_EQ(listed, (std::vector<int>{b, a}));
  EXPECT_EQ(events_executed, 1u);
}

TEST(Scheduling, AChainListsAnElementReachedTwiceOnceInFirstReachedOrder) {
  // nets 1 and 2 feed el a; net 2 also feeds el c. The chain executes net
  // 2's event, then net 1's (last in, first out): a and c are listed by the
  // first, and a, listed already, stays where it is.
  KernelModel m(4);
  const int a = m.add(AND_GATE, {3, 1, 2});
  const int c = m.add(BUF, {4, 2});
  m.connect();
  for (int n : {1, 2}) m.net(n)->value = m.net(n)->pending_value = LS_A0;
  assign_net(m.net(1), LS_A1, 0);
  assign_net(m.net(2), LS_A1, 0);
  wheel_slot* now = sim_current_slot();
  ASSERT_NE(now, nullptr);
  event_link* chain = now->good;
  now->good = nullptr;
  ASSERT_EQ(chain->net, 2);
  sim_apply_chain(chain);
  std::vector<int> listed;
  for (sim_el* el = evaluation_list; el != nullptr && listed.size() < 4; el = el->next_eval)
    listed.push_back(static_cast<int>(el - el_array));
  EXPECT_EQ(listed, (std::vector<int>{c, a}));
  EXPECT_EQ(events_executed, 2u);
  EXPECT_EQ(m.el(a)->pins[1].value, LS_A1);
  EXPECT_EQ(m.el(a)->pins[2].value, LS_A1);
}

// Events the chain loop's common path takes (a change of a net of at most
// four fanouts) and events it leaves to the general one (a frozen net, a
// net of six fanouts, forced nets, one of them keeping its value),
// interleaved on one chain, one fanout pin not sensitive: each event is
// executed once, in chain order, the one keeping its value as a change;
// with the interrupt key held the handler runs after every event, the
// count brought up to date before it.
TEST(Scheduling, AMixedChainExecutesEveryEventOnceAcrossInterrupts) {
  for (const bool held : {false, true}) {
    KernelModel m(40);
    // Net 1: two fanouts; net 2: one, frozen; net 3: six; net 4: one, its
    // pin not sensitive; net 5: three, forced; net 6: two, forced, its event
    // at the value it holds.
    const std::vector<std::vector<int>> fanouts = {
        {}, {21, 22}, {23}, {24, 25, 26, 27, 28, 29}, {30}, {31, 32, 33}, {34, 35}};
    std::vector<std::vector<int>> els(7);
    for (int n = 1; n <= 6; ++n)
      for (const int out : fanouts[n]) els[n].push_back(m.add(BUF, {out, n}));
    m.connect();
    for (int n = 1; n <= 6; ++n) m.net(n)->value = m.net(n)->pending_value = LS_A0;
    for (int n = 1; n <= 6; ++n)
      for (const int e : els[n]) m.el(e)->pins[1].value = LS_FX;
    desensitize(m.el(els[4][0]), 2);
    for (const int n : {5, 6}) m.net(n)->flags |= SIM_NET_FORCED;
    assign_net(m.net(6), LS_A0, 0);
    for (int n = 5; n >= 1; --n) assign_net(m.net(n), LS_A1, 0);  // last in, first out: net 1 first
    m.net(2)->flags |= SIM_NET_FROZEN;
    wheel_slot* now = sim_current_slot();
    ASSERT_NE(now, nullptr);
    event_link* chain = now->good;
    now->good = nullptr;
    std::vector<int> order;
    std::vector<event_link*> records;
    for (event_link* e = chain; e != nullptr; e = e->next) {
      order.push_back(e->net);
      records.push_back(e);
    }
    ASSERT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    event_link* const pool = event_link_pool;
    const std::vector<uint64_t> counted =
        kernel_test::counts_at_interrupts(held, events_executed, [chain] { sim_apply_chain(chain); });
    EXPECT_EQ(events_executed, 6u);
    EXPECT_EQ(events_deleted, 6u);
    if (held)
      EXPECT_EQ(counted, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
    else
      EXPECT_TRUE(counted.empty());
    for (int n = 1; n <= 6; ++n) {
      EXPECT_EQ(m.net(n)->pending, nullptr) << n;
      const int value = n == 2 || n == 6 ? LS_A0 : LS_A1;
      EXPECT_EQ(m.net(n)->value, value) << n;
      for (const int e : els[n]) EXPECT_EQ(m.el(e)->pins[1].value, n == 2 ? LS_FX : value) << n;
    }
    for (const int n : {5, 6}) EXPECT_EQ(m.net(n)->flags & SIM_NET_FORCED, 0) << n;
    // Listed: every fanout of a changed net with a sensitive pin, once, the
    // last connection of the last event first.
    std::vector<int> listed;
    for (sim_el* el = evaluation_list; el != nullptr && listed.size() < 20; el = el->next_eval)
      listed.push_back(static_cast<int>(el - el_array));
    std::vector<int> want;
    for (const int n : {6, 5, 3, 1})
      for (auto it = els[n].rbegin(); it != els[n].rend(); ++it) want.push_back(*it);
    EXPECT_EQ(listed, want);
    // Every record of the chain, whichever path executed it, is back in the
    // pool once, the last executed first, ahead of the pool as it was.
    std::vector<event_link*> pooled;
    event_link* e = event_link_pool;
    for (; e != nullptr && e != pool && pooled.size() < 10; e = e->next) pooled.push_back(e);
    EXPECT_EQ(e, pool);
    EXPECT_EQ(pooled, std::vector<event_link*>(records.rbegin(), records.rend()));
  }
}

// A chain of common events whose run the interrupt handler turns from
// unwatched to watched and back (the handler runs after every event, the
// key held): each switch starts another chain loop where the last one
// stopped, which reads the chain on from there, so that every event is
// still executed once, in order, and every record goes back to the pool
// once.
TEST(Scheduling, AChainGoesOnOnceWhenTheInterruptHandlerSwitchesItsWatch) {
  KernelModel m(12);
  const int kNets = 6;
  for (int n = 1; n <= kNets; ++n) m.add(BUF, {n + kNets, n});
  m.connect();
  for (int n = 1; n <= kNets; ++n) m.net(n)->value = m.net(n)->pending_value = LS_A0;
  for (int n = kNets; n >= 1; --n) assign_net(m.net(n), LS_A1, 0);  // net 1 first
  wheel_slot* now = sim_current_slot();
  ASSERT_NE(now, nullptr);
  event_link* chain = now->good;
  now->good = nullptr;
  std::vector<event_link*> records;
  for (event_link* e = chain; e != nullptr; e = e->next) records.push_back(e);
  ASSERT_EQ(records.size(), static_cast<size_t>(kNets));
  event_link* const pool = event_link_pool;
  static std::vector<uint64_t> seen;
  seen.clear();
  const auto saved = sim_run_links.interrupt_handler;
  // Watched after the first and third events, unwatched after the second
  // and fourth.
  sim_run_links.interrupt_handler = [] {
    seen.push_back(events_executed);
    output_all_changes = seen.size() % 2;
  };
  sim_interrupt_trapped_flag = 1;
  sim_apply_chain(chain);
  sim_interrupt_trapped_flag = 0;
  sim_run_links.interrupt_handler = saved;
  output_all_changes = 0;
  EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(events_executed, static_cast<uint64_t>(kNets));
  for (int n = 1; n <= kNets; ++n) {
    EXPECT_EQ(m.net(n)->value, LS_A1) << n;
    EXPECT_EQ(m.net(n)->pending, nullptr) << n;
  }
  std::vector<event_link*> pooled;
  event_link* e = event_link_pool;
  for (; e != nullptr && e != pool && pooled.size() < 10; e = e->next) pooled.push_back(e);
  EXPECT_EQ(e, pool);
  EXPECT_EQ(pooled, std::vector<event_link*>(records.rbegin(), records.rend()));
}

TEST(Scheduling, AChangeListsEachFanoutOnceAndCountsOneFaultEventEachForEveryFanoutCount) {
  // Net 1 feeds `k` buffers. Up to four fanouts go in pairs (an odd count
  // repeats a step), more take the look-ahead loop, whose steps past the
  // first 32 ask for the records further ahead: either way every fanout
  // pin takes the value, each element is listed once, the last connection
  // first, and in fault simulation gets exactly one pending fault event.
  for (int k : {1, 2, 3, 4, 5, 6, 32, 33, 70}) {
    for (int fault_sim : {0, 1}) {
      KernelModel m(k + 1);
      std::vector<int> els;
      for (int i = 0; i < k; ++i) els.push_back(m.add(BUF, {i + 2, 1}));
      m.connect();
      sim_net* n = m.net(1);
      ASSERT_EQ(n->fanouts, k);
      n->value = n->pending_value = LS_A0;
      assign_net(n, LS_A1, 0);
      fault_sim_flag = fault_sim;
      update_pins(n->pending);
      fault_sim_flag = 0;
      std::vector<int> expected;
      for (int i = k - 1; i >= 0; --i) expected.push_back(n->conn[i].el);
      std::vector<int> listed;
      for (sim_el* el = evaluation_list; el != nullptr && listed.size() <= static_cast<size_t>(k); el = el->next_eval)
        listed.push_back(static_cast<int>(el - el_array));
      EXPECT_EQ(listed, expected) << k << " fanouts, fault simulation " << fault_sim;
      for (int e : els) {
        EXPECT_EQ(m.el(e)->pins[1].value, LS_A1) << k;
        EXPECT_EQ(m.el(e)->pending_fault_events, fault_sim) << k;
      }
    }
  }
}

TEST(Scheduling, FrozenNetNeverChangesAndNoChangeEventsStillListFanoutsInFaultSimulation) {
  KernelModel m(2);
  const int a = m.add(BUF, {2, 1});
  m.connect();
  sim_net* n = m.net(1);
  n->value = n->pending_value = LS_A0;
  n->flags |= SIM_NET_FROZEN | SIM_NET_FORCED;
  assign_net(n, LS_A1, 0);
  update_pins(n->pending);
  EXPECT_EQ(n->value, LS_A0);
  EXPECT_EQ(n->flags & SIM_NET_FORCED, 0);
  EXPECT_EQ(evaluation_list, nullptr);
  EXPECT_EQ(m.el(a)->pins[1].value, LS_FX);
  // Fault simulation: the no-change event lists the fanout and counts it.
  n->flags = 0;
  fault_sim_flag = 1;
  assign_net(n, LS_A1, 2);
  assign_net(n, LS_A0, 1);  // back to the current value: kept as no-change event
  ASSERT_NE(n->pending, nullptr);
  update_pins(n->pending);
  fault_sim_flag = 0;
  EXPECT_EQ(n->value, LS_A0);
  EXPECT_EQ(evaluation_list, m.el(a));
  EXPECT_EQ(m.el(a)->pending_fault_events, 1);
}

TEST(Scheduling, ForcedEventWithTheSameValueIsAChange) {
  KernelModel m(2);
  const int a = m.add(BUF, {2, 1});
  m.connect();
  sim_net* n = m.net(1);
  n->value = n->pending_value = LS_A1;
  n->flags |= SIM_NET_FORCED;
  assign_net(n, LS_A1, 0);
  update_pins(n->pending);
  EXPECT_EQ(evaluation_list, m.el(a));
  EXPECT_EQ(n->flags & SIM_NET_FORCED, 0);
  EXPECT_EQ(n->change_time, 0);
}

TEST(Scheduling, ToggleCounting) {
  KernelModel m(1);
  m.connect();
  sim_net* n = m.net(1);
  n->toggle_monitored = 1;
  toggle_count_option = 1;
  const int64_t nets0 = total_net_toggled, zero0 = total_toggle_count_zero, one0 = total_toggle_count_one;
  // Z and 1 (a first known value is no toggle), A (Z: no count), 0 and H
  // (toggles), 1 (the same as H: none).
  n->value = n->pending_value = LS_AX;
  for (int v : {LS_FX, LS_A1, LS_F1, LS_A0, LS_P1, LS_A1}) {
    assign_net(n, v, 0);
    ASSERT_NE(n->pending, nullptr);
    update_pins(n->pending);
  }
  toggle_count_option = 0;
  EXPECT_EQ(net_supp_array[1].toggles0, 1);
  EXPECT_EQ(net_supp_array[1].toggles1, 1);
  EXPECT_EQ(total_net_toggled - nets0, 1);
  EXPECT_EQ(total_toggle_count_zero - zero0, 1);
  EXPECT_EQ(total_toggle_count_one - one0, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(toggle_state_table), 23),
            std::string("\0\1\2\0\1\2\10\10\10\0\1\0\1\0\1\2\2\2\2\2\2\2\2", 23));
}

TEST(InitCircuit, InitialOutputsByType) {
  // net 1 undriven; nets 2..6 driven by AND, WIRED_TRI1, PULLUP, NMOS
  // (charge flag set), NMOS (no charge flag); net 7 supply0, net 8 supply1.
  KernelModel m(8);
  m.add(AND_GATE, {2, 1, 1});
  m.add(WIRED_TRI1, {3, 1});
  m.add(PULLUP, {4});
  m.add(NMOS, {5, 1, 1}, 1);
  m.add(NMOS, {6, 1, 1}, 0);
  m.connect();
  m.net(7)->flags |= SIM_NET_SUPPLY0;
  m.net(8)->flags |= SIM_NET_SUPPLY1;
  for (int v : {LS_A1, LS_FX}) {
    kernel_test::reset_kernel();
    for (int n = 1; n <= 8; ++n) m.net(n)->pending = nullptr;
    load_init_state_value = v;
    init_circuit();
    EXPECT_EQ(m.net(1)->pending_value, LS_FX);
    EXPECT_EQ(m.net(2)->pending_value, sim_assign_el_strength(1, v, 1));
    EXPECT_EQ(m.net(3)->pending_value, LS_P1);  // H whatever the setting
    EXPECT_EQ(m.net(4)->pending_value, LS_A1);
    EXPECT_EQ(m.net(5)->pending_value, FLOAT[v]);
    EXPECT_EQ(m.net(6)->pending_value, LS_FX);
    EXPECT_EQ(m.net(7)->pending_value, LS_A0);
    EXPECT_EQ(m.net(8)->pending_value, LS_A1);
    // Every net gets an event at time 0, forced, even where nothing changes.
    EXPECT_EQ(events_created, 8u);
    EXPECT_EQ(zero_delay_events, 8u);
    for (int n = 1; n <= 8; ++n) EXPECT_TRUE(m.net(n)->flags & SIM_NET_FORCED) << n;
  }
  load_init_state_value = LS_FX;
}

TEST(InitCircuit, RandomSeedFromTheElementCountIsKept) {
  KernelModel m(600);
  for (int n = 1; n <= 600; ++n) m.add(BUF, {n, 1});
  m.connect();
  load_init_state_rand_option = 1;
  load_init_state_rand_seed = 0;
  init_circuit();
  EXPECT_EQ(load_init_state_rand_seed, 600 % 557);
  std::string first;
  for (int n = 2; n <= 600; ++n) first += logic_state_chr[m.net(n)->pending_value];
  EXPECT_NE(first.find('0'), std::string::npos);
  EXPECT_NE(first.find('1'), std::string::npos);
  // The same seed again gives the same values.
  kernel_test::reset_kernel();
  for (int n = 1; n <= 600; ++n) m.net(n)->pending = nullptr;
  init_circuit();
  std::string second;
  for (int n = 2; n <= 600; ++n) second += logic_state_chr[m.net(n)->pending_value];
  EXPECT_EQ(first, second);
  load_init_state_rand_option = 0;
  load_init_state_rand_seed = 0;
}

TEST(SetToX, DeltaLimitCleansOnlyTheCurrentSlot) {
  KernelModel m(2);
  m.connect();
  m.net(1)->value = m.net(2)->value = LS_A0;
  wheel_timestep = 7;
  assign_net(m.net(2), LS_A1, 5);  // elsewhere
  testing::internal::CaptureStdout();
  set_to_x(1);  // the current slot is empty: no message
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(pending(m.net(2)), "1@12");
  assign_net(m.net(1), LS_A1, 0);
  testing::internal::CaptureStdout();
  set_to_x(1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<21104> WARNING: Simulation did not stabilize within the maxdelta limit of 2000\nduring vector"), std::string::npos) << out;
  EXPECT_EQ(pending(m.net(1)), "");
  EXPECT_EQ(pending(m.net(2)), "1@12");
  EXPECT_EQ(unstable_flag, 1);
}

TEST(SetToX, EndOfCycleCleansEverySlotAndTheQueue) {
  KernelModel m(3);
  m.connect();
  for (int n = 1; n <= 3; ++n) m.net(n)->value = LS_A0;
  testing::internal::CaptureStdout();
  set_to_x(0);  // nothing pending: nothing printed
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  wheel_timestep = 50;
  assign_net(m.net(1), LS_A1, 3);
  assign_net(m.net(2), LS_A1, static_cast<uint32_t>(SIM_TIME_WHEEL_SIZE - 10));  // wraps to slot 40
  assign_net(m.net(3), LS_A1, static_cast<uint32_t>(SIM_TIME_WHEEL_SIZE + 5));    // overflow
  testing::internal::CaptureStdout();
  set_to_x(0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<21105> WARNING: Simulation did not stabilize by the end of the clock cycle during\nvector"), std::string::npos) << out;
  EXPECT_NE(out.find("There are 3 events still pending."), std::string::npos) << out;
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(pending(m.net(n)), "") << n;
  EXPECT_EQ(events_created, events_deleted);
}

}  // namespace

namespace {

TEST(Scheduling, WheelSizeFollowsTheTimePrecision) {
  const int saved = ps_precision;
  ps_precision = 10;
  sim_alloc_time_wheel();
  EXPECT_EQ(SIM_TIME_WHEEL_SIZE, 1000000);
  ps_precision = 100;
  sim_alloc_time_wheel();
  EXPECT_EQ(SIM_TIME_WHEEL_SIZE, 100000);
  ps_precision = 1000;  // coarser: never fewer than 100000 slots
  sim_alloc_time_wheel();
  EXPECT_EQ(SIM_TIME_WHEEL_SIZE, 100000);
  ps_precision = saved;
  sim_alloc_time_wheel();
}

// Fault events are dropped at the delta limit, and at the end of a cycle
// only when the setting says so; a trial simulation never touches them.
TEST(SetToX, FaultEventsDroppedWhereTheSettingsSay) {
  struct Case {
    int at_delta_limit, drop_setting, trial;
    bool dropped;
  };
  for (const Case& c : {Case{1, 0, 0, true}, Case{0, 1, 0, true}, Case{0, 0, 0, false}, Case{1, 1, 1, false}}) {
    KernelModel m(1);
    m.connect();
    fault_origin origin{};
    origin.id = make_fault_id(1, 0);
    event_link* e = alloc_event_link(1, LS_A1);
    e->owner = &origin;
    e->owner_kind = 1;
    origin.pending = e;
    insert_event_in_tq(e, 0);
    ASSERT_EQ(fault_lists_created, 1);
    unstable_drop_fault_events = c.drop_setting;
    trial_lsimg = static_cast<int8_t>(c.trial);
    testing::internal::CaptureStdout();
    set_to_x(c.at_delta_limit);
    testing::internal::GetCapturedStdout();
    trial_lsimg = 0;
    unstable_drop_fault_events = 1;
    EXPECT_EQ(origin.pending == nullptr, c.dropped) << c.at_delta_limit << c.drop_setting << c.trial;
    EXPECT_EQ(time_wheel[0].fault == nullptr, c.dropped);
    EXPECT_EQ(fault_events_executed, c.dropped ? 1u : 0u);
    EXPECT_EQ(fault_lists_deleted, c.dropped ? 1 : 0);
    time_wheel[0].fault = nullptr;
  }
}

TEST(InitCircuit, RunsTheInitialStateFile) {
  KernelModel m(1);
  m.connect();
  kyp::test::TempDir dir;
  const std::string file = (dir / "init.ins").string();
  kyp::test::write_file(file, "set n1 1\n");
  ins_file_name = const_cast<char*>(file.c_str());
  testing::internal::CaptureStdout();
  init_circuit();
  const std::string out = testing::internal::GetCapturedStdout();
  ins_file_name = nullptr;
  EXPECT_NE(out.find("<21103> INFORMATION: Reading net initial states from file " + file + "."), std::string::npos)
      << out;
  EXPECT_EQ(sim_reading_ins_file, 0);
  // An empty file is not run.
  kyp::test::write_file(file, "");
  ins_file_name = const_cast<char*>(file.c_str());
  testing::internal::CaptureStdout();
  init_circuit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ins_file_name = nullptr;
}

}  // namespace
