// The kernel's invariant checks fire on the faults they state: each case
// damages one structure on purpose (in the death test's own process) and
// expects the check to abort naming the invariant; the intact structures
// pass. Builds without the checks skip.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_invariant.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_kernel_checks.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"
#include "tests/support/kyp_test.h"

namespace {

using kernel_test::KernelModel;

#define REQUIRE_CHECKS() \
  if (!xpt_invariants_checked()) GTEST_SKIP() << "this build does not check invariants (see lib/xpt/xpt_invariant.h)"

// Three nets at 0 with events at times 5 (net 1), 7 (net 2) and one wheel
// length and a half ahead (net 3, in the overflow queue).
struct Scheduled {
  KernelModel m{3};
  Scheduled() {
    m.connect();
    for (int n = 1; n <= 3; ++n) m.net(n)->value = m.net(n)->pending_value = LS_A0;
    assign_net(m.net(1), LS_A1, 5);
    assign_net(m.net(2), LS_A1, 7);
    assign_net(m.net(3), LS_A1, static_cast<uint32_t>(SIM_TIME_WHEEL_SIZE + SIM_TIME_WHEEL_SIZE / 2));
  }
};

struct Damage {
  const char* name;
  std::function<void(Scheduled&)> damage;
  const char* message;  // part of the invariant named
};

TEST(KernelChecks, EventWheelAndQueueDamageIsFound) {
  REQUIRE_CHECKS();
  {
    Scheduled s;
    sim_check_event_wheel();  // intact: passes
    wheel_timestep = 5;
    sim_check_slot_reached(5);
  }
  const std::vector<Damage> cases = {
      {"an event moved to the next slot",
       [](Scheduled&) {
         time_wheel[6].good = time_wheel[5].good;
         time_wheel[5].good = nullptr;
       },
       "waits in the slot or overflow node of its time"},
      {"time moved past a queued event",
       [](Scheduled&) { wheel_timestep = 6; },
       "waits in the slot or overflow node of its time"},
      {"a good event with an owner",
       [](Scheduled&) { time_wheel[5].good->owner = &time_wheel[5]; },
       "good-machine events"},
      {"a created event not counted", [](Scheduled&) { ++events_created; }, "created and not yet deleted"},
      {"a fault list not counted", [](Scheduled&) { ++fault_lists_created; }, "fault-event lists queued"},
      {"an event dropped from its slot but still pending",
       [](Scheduled&) {
         time_wheel[7].good = nullptr;
         ++events_deleted;
       },
       "pending event is queued"},
      {"a queued event no net has pending",
       [](Scheduled& s) { s.m.net(2)->pending = nullptr; },
       "every queued good event is pending on its net"},
      {"the pending value not the first event's",
       [](Scheduled& s) { s.m.net(1)->pending_value = LS_A0; },
       "pending value is its first pending event"},
      {"queue nodes out of order",
       [](Scheduled&) { find_mtq(2.5 * SIM_TIME_WHEEL_SIZE)->time = 1.2 * SIM_TIME_WHEEL_SIZE; },
       "rise strictly"},
      {"a node the next round would pass over",
       [](Scheduled&) {
         macro_tq_hd->time = SIM_TIME_WHEEL_SIZE - 1;
         macro_tq_hd->good_events->time = SIM_TIME_WHEEL_SIZE - 1;
       },
       "before the next round of the wheel"},
      {"no closing node",
       [](Scheduled&) { macro_tq_hd->next->time = 1e15; },
       "closing node at 9e15"},
  };
  for (const Damage& c : cases) {
    EXPECT_DEATH(
        {
          Scheduled s;
          c.damage(s);
          sim_check_event_wheel();
        },
        c.message)
        << c.name;
  }
  // The run loop leaves a slot only when it is empty, and reaches one
  // whose events are due.
  EXPECT_DEATH(
      {
        Scheduled s;
        wheel_timestep = 5;
        sim_check_slot_left(5);
      },
      "leaves a time only when its slot is empty");
  EXPECT_DEATH(
      {
        Scheduled s;
        wheel_timestep = 5;
        sim_check_slot_reached(6);
      },
      "the current time's");
}

TEST(KernelChecks, EventPoolDamageIsFound) {
  REQUIRE_CHECKS();
  {
    Scheduled s;
    // The intact pool: the records made are free or queued. (Earlier
    // tests of this process may have dropped a wheel with its events, so
    // the count starts from what is there now.)
    sim_check_event_pools();
  }
  EXPECT_DEATH(
      {
        Scheduled s;
        event_link* e = alloc_event_link(1, LS_A0);  // taken and never given back
        (void)e;
        sim_check_event_pools();
      },
      "free or queued");
  EXPECT_DEATH(
      {
        Scheduled s;
        event_link* e = alloc_event_link(1, LS_A0);
        for (int twice = 0; twice < 2; ++twice) {
          e->next = event_link_pool;
          event_link_pool = e;
        }
        sim_check_event_pools();
      },
      "no event freed twice");
  EXPECT_DEATH(
      {
        Scheduled s;
        upd_link* u = alloc_upd_link(1);
        u->next = update_link_pool;
        update_link_pool = u;
        u->next = u;
        sim_check_event_pools();
      },
      "no node freed twice");
}

// An AND gate (net 1 = AND(net 2, net 3)) with six faults on its pins and
// effects of faults 0, 1 and 2 at it.
struct WithEffects {
  KernelModel m{3};
  std::vector<fault_origin> origins;
  WithEffects() {
    m.add(AND_GATE, {1, 2, 3});
    m.connect();
    sim_reset_fault_counts();
    sim_reset_fe_pool();
    for (int k = 0; k < 6; ++k) {
      fault_origin o{};
      o.pin = static_cast<int16_t>(k / 2 + 1);
      o.stuck_at = static_cast<uint8_t>(k % 2);
      o.id = make_fault_id(1, k);
      origins.push_back(o);
    }
    m.el(1)->faults = origins.data();
    m.el(1)->fault_count = 6;
    m.el(1)->effects = nullptr;
    hyper_FE_count_limit = 2147483647u;
    for (int k = 0; k < 3; ++k) add(k);
  }
  ~WithEffects() {
    m.el(1)->faults = nullptr;
    m.el(1)->fault_count = 0;
    m.el(1)->effects = nullptr;
    sim_reset_fe_pool();
    sim_reset_fault_counts();
  }
  fault_effect* add(int k) {
    fault_effect* x = sim_get_fe_rec(origins[static_cast<size_t>(k)].id, m.el(1));
    x->first.pin = 2;
    sim_fe_link(m.el(1), x);
    return x;
  }
};

TEST(KernelChecks, FaultEffectDamageIsFound) {
  REQUIRE_CHECKS();
  {
    WithEffects w;
    fault_effect_pin* r = new_fe_pin(w.m.el(1)->effects);
    r->pin = 3;
    r->next = nullptr;
    w.m.el(1)->effects->first.next = r;
    increment_fault_effect_count(w.m.el(1)->effects->id);
    sim_check_fault_effects();  // intact, with a further pin record: passes
    sim_check_fault_effect_pool();
  }
  struct EffectDamage {
    const char* name;
    std::function<void(WithEffects&)> damage;
    const char* message;
  };
  const std::vector<EffectDamage> cases = {
      {"an effect freed while listed",
       [](WithEffects& w) {
         free_fe(w.m.el(1)->effects->next);
       },
       "live record, not a freed slot"},
      {"two effects of one fault", [](WithEffects& w) { w.add(0); }, "at most one fault effect of a fault"},
      {"a fault's count off", [](WithEffects& w) { ++w.origins[4].fe_count; }, "fe_count is its fault effects"},
      {"an effect taken off behind the index",
       [](WithEffects& w) { w.m.el(1)->effects = w.m.el(1)->effects->next; },
       "the index counts"},
      {"an effect of a fault that is not loaded",
       [](WithEffects& w) { w.m.el(1)->effects->id = make_fault_id(1, 9); },
       "names a loaded fault origin"},
      {"a pin record that disagrees",
       [](WithEffects& w) {
         fault_effect* x = w.m.el(1)->effects;
         fault_effect_pin* r = new_fe_pin(x);
         r->pin = 3;
         r->next = nullptr;
         r->state = 1;
         x->first.next = r;
         increment_fault_effect_count(x->id);
       },
       "agree on its output and state"},
  };
  for (const EffectDamage& c : cases) {
    EXPECT_DEATH(
        {
          WithEffects w;
          c.damage(w);
          sim_check_fault_effects();
        },
        c.message)
        << c.name;
  }
  // The pool: a slot given back twice, or an effect given back with a
  // further pin record, is refused as it is given back; the free count
  // must match the slots.
  EXPECT_DEATH(
      {
        WithEffects w;
        fault_effect* x = w.m.el(1)->effects;
        sim_fe_unlink(w.m.el(1), x, nullptr);
        free_fe(x);
        free_fe(x);
      },
      "given back once");
  EXPECT_DEATH(
      {
        WithEffects w;
        fault_effect* x = w.m.el(1)->effects;
        fault_effect_pin* r = new_fe_pin(x);
        r->next = nullptr;
        x->first.next = r;
        sim_fe_unlink(w.m.el(1), x, nullptr);
        free_fe(x);
      },
      "holds no further pin records");
  EXPECT_DEATH(
      {
        WithEffects w;
        ++fe_free_count;
        sim_check_fault_effect_pool();
      },
      "free and in use are the blocks' slots");
}

}  // namespace
