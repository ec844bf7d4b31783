// The kernel's debug dumps and the joined-net list on the in-memory model:
// fault-origin lines, event lines only for changing events, fault events
// only at debug level 3 and never cancelled ones, every wheel slot of the
// whole-queue dump, and the net-short list operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_debug_dumps.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_timepl.h"

namespace {

// Captures sim_stdout while alive.
struct Capture {
  // Member initialisers run before the constructor body, so this keeps the old stream before
  // sim_stdout is redirected.
  std::FILE* saved = sim_stdout;
  std::FILE* file = std::tmpfile();
  Capture() { sim_stdout = file; }
  ~Capture() {
    // The old stream goes back first, so sim_stdout never points at a closed file.
    sim_stdout = saved;
    std::fclose(file);
  }
  // Rewinding before each read returns the text from its start, so text() can be called repeatedly
  // on one capture.
  std::string text() {
    std::fflush(file);
    std::rewind(file);
    std::string s;
    for (int c; (c = std::fgetc(file)) != EOF;) s += static_cast<char>(c);
    return s;
  }
};

int count(const std::string& text, const std::string& part) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping occurrences count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DebugDumps, FaultOriginLines) {
  kernel_test::KernelModel m{3};
  m.add(AND_GATE, {1, 2, 3});
  m.connect();
  std::vector<fault_origin> origins(2);
  for (int k = 0; k < 2; ++k) {
    origins[k].pin = 1;
    origins[k].stuck_at = static_cast<uint8_t>(k);
    origins[k].net = 1;
    origins[k].id = make_fault_id(1, k);
    origins[k].faulty_output = static_cast<uint8_t>(k);
  }
  // Only the second origin gets a status and possible detections, so the det:1 and pd:2 expected
  // below can come from no other line.
  origins[1].status = 1;
  origins[1].possible_detections = 2;
  // The model only borrows the vector's storage. The vector is declared after the model and
  // destroyed before it, which is why the pointer and count are cleared at the end of the test.
  m.el(1)->faults = origins.data();
  m.el(1)->fault_count = 2;
  m.net(1)->value = LS_A1;
  {
    Capture c;
    dump_fo(0);
    EXPECT_EQ(c.text(), "");
  }
  Capture c;
  dump_fo(-1);
  char want[256];
  std::snprintf(want, sizeof want, "FO:%s e:1 g:A1 f:A1 fn:1  fe:0 pd:2 det:1 net:%s n:1\n", sim_make_foa_name(origins[1].id),
                sim_get_net_name(1));
  const std::string out = c.text();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(out.rfind("[     0]: Fault Origins\n", 0), 0u) << out;
  EXPECT_NE(out.find(want), std::string::npos) << out;
  EXPECT_EQ(count(out, "FO:"), 2);
  m.el(1)->faults = nullptr;
  m.el(1)->fault_count = 0;
}

TEST(DebugDumps, TimeQueueShowsChangesAndFaultEventsByDebugLevel) {
  kernel_test::KernelModel m{3};
  m.add(AND_GATE, {1, 2, 3});
  m.connect();
  m.net(1)->value = LS_A0;
  m.net(2)->value = LS_A1;
  event_link same{}, change{}, fault{}, cancelled{};
  same.net = 2;
  same.value = LS_A1;  // no change: not listed
  same.time = 5;
  change.net = 1;
  change.value = LS_A1;
  change.time = 5;
  same.next = &change;
  fault.net = 1;
  fault.value = LS_A0;
  fault.time = 5;
  // The copy is taken before fault.next is set, so its own link is null and the chain ends there;
  // copied later, it would carry a link to itself.
  cancelled = fault;
  cancelled.cancelled = 1;
  fault.next = &cancelled;
  for (int level : {0, 3}) {
    debug = static_cast<int8_t>(level);
    Capture c;
    tq_dump_slot(&same, &fault);
    const std::string out = c.text();
    EXPECT_EQ(count(out, "Net events at time      5\n"), 1) << out;
    // Level 0 lists only the change of net 1 from A0 to A1. Level 3 adds the live fault event,
    // although its value A0 equals the value net 1 holds.
    EXPECT_EQ(count(out, " to "), level == 3 ? 2 : 1) << out;
    EXPECT_EQ(count(out, "Fault events at time"), level == 3 ? 1 : 0) << out;
  }
  debug = 0;
  // The whole queue: an event in the current slot, in the last slot and in
  // slot 0 before it are each shown once.
  kernel_test::reset_kernel();
  wheel_timestep = 7;
  // Each slot needs an event of its own, since an event has a single next link. All three keep
  // time 5, so the headers are counted without regard to the slot's own time.
  event_link a = change, b = change, d = change;
  a.next = b.next = d.next = nullptr;
  time_wheel[7].good = &a;
  // Slot 0 lies before the current slot 7, so a dump that ran only from slot 7 to the end of the
  // wheel would miss it.
  time_wheel[SIM_TIME_WHEEL_SIZE - 1].good = &b;
  time_wheel[0].good = &d;
  {
    Capture c;
    tq_dump(1);
    EXPECT_EQ(count(c.text(), "Net events at time"), 3) << c.text();
  }
  {
    Capture c;
    tq_dump(0);
    // With argument 0 only one of the three filled slots is shown.
    EXPECT_EQ(count(c.text(), "Net events at time"), 1);
  }
  // The wheel is global while the events are locals, so the slots must be emptied before the test
  // returns.
  time_wheel[7].good = time_wheel[SIM_TIME_WHEEL_SIZE - 1].good = time_wheel[0].good = nullptr;
  wheel_timestep = 0;
  EXPECT_EQ(init_debug(4), 4);
}

TEST(NetShorts, LookupAddAndDelete) {
  net_short* head = nullptr;
  net_short* tail = nullptr;
  auto make = [](int a, int b) {
    auto* r = static_cast<net_short*>(m_alloc(sizeof(net_short)));
    r->net_a = a;
    r->net_b = b;
    return r;
  };
  net_short* first = make(1, 2);
  net_short* second = make(3, 4);
  sim_add_net_short(first, &head, &tail);
  sim_add_net_short(second, &head, &tail);
  EXPECT_EQ(sim_lookup_net_short(1, 2, head), first);
  // The pair is ordered: a record made as (1, 2) is not found as (2, 1).
  EXPECT_EQ(sim_lookup_net_short(2, 1, head), nullptr);
  // A record that was never added, and then a null one, must leave the list as it was; the head
  // checks after the next two deletions would show a lost record.
  net_short stranger{};
  sim_delete_net_short(&stranger, &head);
  sim_delete_net_short(nullptr, &head);
  sim_delete_net_short(first, &head);
  EXPECT_EQ(head, second);
  sim_delete_net_short(second, &head);
  EXPECT_EQ(head, nullptr);
}

}  // namespace
