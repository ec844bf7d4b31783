// The loaders' invariant checks fire on the faults they state: a small
// model (built in memory as a loader would leave it) passes, and each
// damage to its cross-references aborts naming the invariant. That the
// loaders leave real circuits and fault lists consistent is shown by every
// test that loads one in the checking build. Builds without the checks
// skip.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "lib/xpt/xpt_invariant.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/model/sim_fault_load_checks.h"
#include "sim/sim_fault.h"
#include "sim/sim_load_checks.h"
#include "sim/sim_model.h"
#include "tests/support/kyp_test.h"

namespace {

using kernel_test::KernelModel;

#define REQUIRE_CHECKS() \
  if (!xpt_invariants_checked()) GTEST_SKIP() << "this build does not check invariants (see lib/xpt/xpt_invariant.h)"

// n1 = AND(a, b) (element 1), y = INV(n1) (element 2); nets a = 1, b = 2,
// n1 = 3, y = 4; the fault list: both stuck-at faults on every pin, in
// element order.
struct Loaded {
  KernelModel m{4};
  std::vector<fault_origin> origins;
  int saved_total = fault_total;
  fault_origin* saved_origins = fault_origin_array;
  Loaded() {
    m.add(AND_GATE, {3, 1, 2});
    m.add(INV, {4, 3});
    m.connect();
    for (int e = 1; e <= 2; ++e) {
      const int pins = m.el(e)->outputs + m.el(e)->inputs;
      for (int p = 1; p <= pins; ++p)
        for (int v = 0; v <= 1; ++v) {
          fault_origin o{};
          o.pin = static_cast<int16_t>(p);
          o.stuck_at = static_cast<uint8_t>(v);
          o.net = m.el(e)->pins[p - 1].net;
          origins.push_back(o);
        }
    }
    size_t at = 0;
    for (int e = 1; e <= 2; ++e) {
      const int count = 2 * (m.el(e)->outputs + m.el(e)->inputs);
      m.el(e)->faults = &origins[at];
      m.el(e)->fault_count = static_cast<int16_t>(count);
      for (int k = 0; k < count; ++k) origins[at + static_cast<size_t>(k)].id = make_fault_id(e, k);
      at += static_cast<size_t>(count);
    }
    fault_origin_array = origins.data();
    fault_total = static_cast<int>(origins.size());
  }
  ~Loaded() {
    for (int e = 1; e <= 2; ++e) m.el(e)->faults = nullptr, m.el(e)->fault_count = 0;
    fault_total = saved_total;
    fault_origin_array = saved_origins;
  }
};

struct Damage {
  const char* name;
  std::function<void(Loaded&)> damage;
  const char* message;  // part of the invariant named
};

TEST(LoadChecks, CircuitCrossReferenceDamageIsFound) {
  REQUIRE_CHECKS();
  {
    Loaded l;
    sim_check_circuit_model();  // intact: passes
  }
  const std::vector<Damage> cases = {
      {"a fanout slot naming another element",
       [](Loaded& l) { l.m.net(3)->conn[0].el = 1; },
       "names a pin connected to that net"},
      {"a pin moved to another net without its slot",
       [](Loaded& l) { l.m.el(1)->pins[1].net = 2; },
       "names a pin connected to that net"},
      {"a fanout slot left empty", [](Loaded& l) { l.m.net(1)->conn[0].el = -1; }, "names an element"},
      {"an output pin after the inputs",
       [](Loaded& l) { l.m.el(1)->pins[2].direction = SIM_DIR_OUTPUT; },
       "output pins come first"},
      {"a pin in two slots, another in none",
       [](Loaded& l) { l.m.net(1)->conn[0] = l.m.net(2)->conn[0]; },
       "names a pin connected to that net"},
      {"a pin count beyond the pins",
       [](Loaded& l) { l.m.net(4)->conn[0].pin = 3; },
       "names a pin of its element"},
      {"a pin numbered out of order", [](Loaded& l) { l.m.el(2)->pins[1].pin = 1; }, "numbered from 1 in order"},
      {"a pin on no net", [](Loaded& l) { l.m.el(2)->pins[0].net = 0; }, "connected to a net of the circuit"},
  };
  for (const Damage& c : cases) {
    EXPECT_DEATH(
        {
          Loaded l;
          c.damage(l);
          sim_check_circuit_model();
        },
        c.message)
        << c.name;
  }
}

TEST(LoadChecks, FaultOriginDamageIsFound) {
  REQUIRE_CHECKS();
  {
    Loaded l;
    sim_check_fault_origins();  // intact: passes
  }
  const std::vector<Damage> cases = {
      {"an id naming another element", [](Loaded& l) { l.origins[0].id = make_fault_id(2, 0); }, "names its element"},
      {"a pin beyond the element's", [](Loaded& l) { l.origins[6].pin = 4; }, "pin is a pin of its element"},
      {"the net of another pin", [](Loaded& l) { l.origins[2].net = 4; }, "the net on its pin"},
      {"slices that overlap",
       [](Loaded& l) { l.m.el(2)->faults = &l.origins[2]; },
       "belongs to one element"},
      {"a slice beyond the list", [](Loaded& l) { --fault_total, (void)l; }, "lie in the loaded list"},
      {"an origin no element holds",
       [](Loaded& l) { l.m.el(2)->fault_count = 2; },
       "all the loaded ones"},
      {"a fault stuck at X", [](Loaded& l) { l.origins[3].stuck_at = 2; }, "stuck at 0 or 1"},
  };
  for (const Damage& c : cases) {
    EXPECT_DEATH(
        {
          Loaded l;
          c.damage(l);
          sim_check_fault_origins();
        },
        c.message)
        << c.name;
  }
}

}  // namespace
