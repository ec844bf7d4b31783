// The fault-effect pool, the pin-record operations, convergence, the fault
// counts and limits, and the toggle-list reader, on small in-memory circuits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_fault_goods.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_fault_zone.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/model/sim_fault_load.h"
#include "sim/sim_logic.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/testmode/sim_toggle.h"
#include "tests/support/kyp_test.h"

namespace {

using kernel_test::KernelModel;

// An AND gate (net 1 = AND(net 2, net 3)) with its six faults.
struct Fixture {
  KernelModel m{3};
  std::vector<fault_origin> origins;
  Fixture() {
    m.add(AND_GATE, {1, 2, 3});
    m.connect();
    sim_reset_fault_counts();
    sim_reset_fe_pool();
    for (int p = 1; p <= 3; ++p)
      for (int v = 0; v <= 1; ++v) {
        fault_origin o{};
        o.pin = static_cast<int16_t>(p);
        o.stuck_at = static_cast<uint8_t>(v);
        o.id = make_fault_id(1, static_cast<int>(origins.size()));
        origins.push_back(o);
      }
    m.el(1)->faults = origins.data();
    m.el(1)->fault_count = static_cast<int16_t>(origins.size());
    m.el(1)->effects = nullptr;
    hyper_FE_count_limit = 2147483647u;
  }
  ~Fixture() {
    m.el(1)->faults = nullptr;
    m.el(1)->fault_count = 0;
  }
  fault_id id(int k) const { return origins[k].id; }
  // A fault effect of fault k at the gate with a first record for `pin`.
  fault_effect* effect(int k, int pin, int value) {
    fault_effect* x = sim_get_fe_rec(id(k), m.el(1));
    x->first.pin = static_cast<int16_t>(pin);
    x->first.faulty_value = static_cast<uint8_t>(value);
    sim_fe_link(m.el(1), x);
    return x;
  }
};

constexpr size_t kSlot = SIM_FAULT_EFFECT_BYTES;

TEST(FaultRecords, FaultIdNamesElementAndOrigin) {
  EXPECT_EQ(make_fault_id(5, 0), 5u + (1ull << 28));
  EXPECT_EQ(fault_id_origin_index(make_fault_id(7, 1022)), 1022);
  EXPECT_EQ(fault_id_element(make_fault_id(0x0FFFFFFF, 3)), 0x0FFFFFFF);
}

TEST(FaultRecords, NewBlockHandsOutSlotsThreeApartAndNewFeLooksNearItsHint) {
  Fixture f;
  auto* a = static_cast<char*>(alloc_fe());
  auto* b = static_cast<char*>(alloc_fe());
  auto* c = static_cast<char*>(alloc_fe());
  EXPECT_EQ(b - a, static_cast<long>(3 * kSlot));
  EXPECT_EQ(c - b, static_cast<long>(3 * kSlot));
  // A hint whose first effect sits in slot 0 gets slot 1.
  fault_effect* head = reinterpret_cast<fault_effect*>(a);
  fault_effect* near = new_fe(&head);
  EXPECT_EQ(reinterpret_cast<char*>(near) - a, static_cast<long>(kSlot));
  EXPECT_EQ(activeFaultEffects(), 4);
  free_fe(near);
  EXPECT_EQ(is_free_fe(near), 1);
  EXPECT_EQ(is_free_fe(new_fe(nullptr)), 0);
  EXPECT_EQ(activeFaultEffects(), 4);
}

// A block hands its slots out in its order 0, 3, 6, ..., 1, 4, ..., 2, 5,
// ... to the end, passing those the look-ahead took (also across the runs'
// ends) and never a guard slot; a slot given back waits for the whole
// block; the free count follows each step.
TEST(FaultRecords, ABlockHandsOutItsWholeOrderPassingTheSlotsTheLookAheadTook) {
  Fixture f;
  auto* base = static_cast<char*>(alloc_fe());
  const int64_t free_after_first = fe_free_count;
  auto slot = [&](int i) { return base + static_cast<size_t>(i) * kSlot; };
  fault_effect* head = reinterpret_cast<fault_effect*>(base);
  ASSERT_EQ(reinterpret_cast<char*>(new_fe(&head)), slot(1));  // the start of the second run
  head = reinterpret_cast<fault_effect*>(slot(1));
  ASSERT_EQ(reinterpret_cast<char*>(new_fe(&head)), slot(2));  // the start of the third
  head = reinterpret_cast<fault_effect*>(slot(2));
  ASSERT_EQ(reinterpret_cast<char*>(new_fe(&head)), slot(3));  // ahead of the order
  auto* given_back = static_cast<char*>(alloc_fe());
  ASSERT_EQ(given_back, slot(6));  // the order passes slot 3
  free_fe(reinterpret_cast<fault_effect*>(given_back));
  EXPECT_EQ(fe_free_count, free_after_first - 3);
  const int handed = FE_BLOCK_SLOTS - FE_GUARD_SLOTS;
  int count = 5;
  for (int run = 0; run < 3; ++run)
    for (int i = run; i < handed; i += 3) {
      if (i <= 3 || i == 6) continue;
      ASSERT_EQ(static_cast<char*>(alloc_fe()), slot(i)) << "slot " << i;
      ++count;
    }
  EXPECT_EQ(count, handed);
  EXPECT_EQ(is_free_fe(given_back), 1);
  EXPECT_EQ(fe_free_count, free_after_first - (handed - 1) + 1);
  // What follows is another block's slot or the given-back one, never a guard slot.
  auto* next = static_cast<char*>(alloc_fe());
  EXPECT_TRUE(next < base || next >= slot(FE_BLOCK_SLOTS) || next == given_back);
}

TEST(FaultRecords, PinRecordsShareSlotsAndFreeingMovesTheSecondIntoThePlaceOfTheFirst) {
  Fixture f;
  fault_effect* x = f.effect(0, 2, LS_A1);
  diverge_mult(f.id(0), LS_A0, 3, 1, 1, 0, x);  // one new slot
  diverge_mult(f.id(0), LS_AX, 4, 1, 1, 0, x);  // the other half of it
  EXPECT_EQ(activeFaultEffects(), 2);
  EXPECT_EQ(f.origins[0].fe_count, 3);
  uint8_t values[4] = {9, 9, 9, 9};
  AssignDivergedPinValues(x, values);
  EXPECT_EQ(values[1], LS_A1);
  EXPECT_EQ(values[2], LS_A0);
  EXPECT_EQ(values[3], LS_AX);
  EXPECT_EQ(AssignPinValue(x, 3, LS_A1), 1);
  EXPECT_EQ(AssignPinValue(x, 9, LS_A1), 0);
  AssignNewOutVal(x, LS_A0);
  PropogateNewOutVal(x);
  AssignState(x, 7);
  for (const fault_effect_pin* r = &x->first; r; r = r->next) {
    EXPECT_EQ(r->faulty_output, LS_A0);
    EXPECT_EQ(r->state, 7);
  }
  // Freeing the first record: the next one takes its place; the effect's
  // step mark (held in the first record) stays.
  const int second_pin = x->first.next->pin;
  x->first.step_mark = 3;
  free_fe_pin(x, &x->first);
  EXPECT_EQ(x->first.pin, second_pin);
  EXPECT_EQ(x->first.step_mark, 3);
  EXPECT_EQ(FaultEffectHasPin(x, 2), 0);
  free_fe_secondary_pins(x);
  EXPECT_EQ(x->first.next, nullptr);
  EXPECT_EQ(activeFaultEffects(), 1);
  // Freeing the only record frees the effect.
  sim_fe_unlink(f.m.el(1), x, nullptr);
  free_fe_pin(x, &x->first);
  EXPECT_EQ(is_free_fe(x), 1);
  EXPECT_EQ(activeFaultEffects(), 0);
}

// The mended fault: any number of further pin records is released (far
// more than the 2,000 that 1,000 slots hold), every slot goes back.
TEST(FaultRecords, FreeingSecondaryPinsHasNoLimit) {
  Fixture f;
  fault_effect* x = f.effect(1, 2, LS_A1);
  const int64_t free_before = fe_free_count;
  for (int p = 3; p < 3 + 5000; ++p) diverge_mult(f.id(1), LS_A0, p, 0, 0, 0, x);
  EXPECT_EQ(activeFaultEffects(), 1 + 2500);
  EXPECT_EQ(f.origins[1].fe_count, 5001);
  free_fe_secondary_pins(x);
  EXPECT_EQ(activeFaultEffects(), 1);
  EXPECT_EQ(f.origins[1].fe_count, 1);
  EXPECT_EQ(active_FE_count, 1u);
  EXPECT_EQ(x->first.next, nullptr);
  EXPECT_GE(fe_free_count, free_before - 1);
}

TEST(FaultRecords, ConvergenceRemovesEqualRecordsAndEmptyEffects) {
  Fixture f;
  f.m.el(1)->pins[1].value = LS_A0;
  f.m.el(1)->pins[2].value = LS_A1;
  fault_effect* x = f.effect(0, 2, LS_A0);            // equal to the good value
  fault_effect* y = f.effect(2, 2, LS_A1);            // differs
  diverge_mult(f.id(2), LS_A1, 3, 0, 0, 0, y);        // equal
  EXPECT_EQ(active_FE_count, 3u);
  // y is the head, x follows it.
  EXPECT_EQ(converge_fault_effect(y, nullptr, f.m.el(1)), y);
  EXPECT_EQ(y->first.next, nullptr);
  EXPECT_EQ(f.origins[2].fe_count, 1);
  EXPECT_EQ(converge_fault_effect(x, y, f.m.el(1)), nullptr);
  EXPECT_EQ(y->next, nullptr);
  EXPECT_EQ(f.origins[0].fe_count, 0);
  EXPECT_EQ(active_FE_count, 1u);
  EXPECT_EQ(activeFaultEffects(), 1);
}

// An evaluation whose effect holds the good value again on a record
// converges it: an effect of one record goes from the list, its successor
// returned and its fault's count and the active count lowered; an effect
// of two records loses the equal one and stays. The faulty outputs are set
// as the gate gives them, so that no fault event is scheduled.
TEST(FaultRecords, EvaluationConvergesTheEqualRecord) {
  Fixture f;
  sim_el* gate = f.m.el(1);
  gate->pins[1].value = LS_A1;
  gate->pins[2].value = LS_A1;
  for (fault_origin* o : {&f.origins[2], &f.origins[4]}) o->faulty_output = o->new_faulty_output = LS_A0;
  fault_effect* y = f.effect(2, 3, LS_A0);      // pin 3 differs
  diverge_mult(f.id(2), LS_A1, 2, 0, 0, 0, y);  // pin 2 equal
  fault_effect* x = f.effect(4, 2, LS_A1);      // pin 2 equal
  fault_effect* z = f.effect(3, 3, LS_A0);      // the head, before x
  ASSERT_EQ(z->next, x);
  ASSERT_EQ(active_FE_count, 4u);
  EXPECT_EQ(sim_evaluate_fe(gate, x, z, false, sim_fault_out_rule::fast), y);
  EXPECT_EQ(z->next, y);
  EXPECT_EQ(f.origins[4].fe_count, 0);
  EXPECT_EQ(active_FE_count, 3u);
  EXPECT_EQ(sim_evaluate_fe(gate, y, z, false, sim_fault_out_rule::fast), y);
  EXPECT_EQ(y->first.next, nullptr);
  EXPECT_EQ(y->first.pin, 3);
  EXPECT_EQ(f.origins[2].fe_count, 1);
  EXPECT_EQ(active_FE_count, 2u);
}

// The index follows a long list through links and unlinks in any place
// (head, middle with or without the predecessor, tail): every listed effect
// is found, a removed one is not, the list keeps its newest-first order,
// and the table goes away once the list is short again. The removals with
// a predecessor go through sim_fe_unlink_free, which returns the successor.
TEST(FaultRecords, IndexFollowsTheListAcrossItsTable) {
  Fixture f;
  sim_el* el = f.m.el(1);
  std::vector<fault_effect*> listed;  // newest first, as on the list
  auto check = [&](const char* when) {
    std::vector<fault_effect*> walk;
    for (fault_effect* x = el->effects; x != nullptr; x = x->next) walk.push_back(x);
    EXPECT_EQ(walk, listed) << when;
    EXPECT_EQ(sim_fe_index_count(el), static_cast<int>(listed.size())) << when;
    EXPECT_TRUE(sim_fe_index_links_agree(el)) << when;
    for (fault_effect* x : listed) EXPECT_EQ(sim_find_fe(el, x->id), x) << when;
  };
  for (int k = 0; k < 3 * kFeIndexFrom; ++k) {
    fault_effect* x = new_fe(&el->effects);
    x->id = make_fault_id(100 + k, 0);
    sim_fe_link(el, x);
    listed.insert(listed.begin(), x);
  }
  EXPECT_TRUE(sim_fe_index_has_table(el));
  check("after the links");
  auto remove = [&](size_t at, bool give_prev) {
    fault_effect* x = listed[at];
    fault_effect* prev = nullptr;
    EXPECT_EQ(sim_find_fe(el, x->id, &prev), x);
    if (give_prev && at > 0) prev = listed[at - 1];
    const fault_id id = x->id;
    fault_effect* const after = at + 1 < listed.size() ? listed[at + 1] : nullptr;
    if (give_prev) {
      EXPECT_EQ(sim_fe_unlink_free(el, x, prev), after);
    } else {
      sim_fe_unlink(el, x, prev);
      free_fe(x);
    }
    listed.erase(listed.begin() + static_cast<long>(at));
    EXPECT_EQ(sim_find_fe(el, id), nullptr);
    EXPECT_TRUE(sim_fe_index_links_agree(el));
  };
  remove(0, false);                     // head
  remove(listed.size() - 1, true);      // tail
  remove(listed.size() / 2, false);     // middle, predecessor unknown
  remove(listed.size() / 3, true);      // middle, predecessor given
  check("after unlinks in every place");
  while (listed.size() >= static_cast<size_t>(kFeIndexUntil)) remove(listed.size() / 2, listed.size() % 2 == 0);
  EXPECT_FALSE(sim_fe_index_has_table(el));
  remove(1, false);
  check("after the table is dropped");
  EXPECT_EQ(sim_find_fe(el, make_fault_id(99, 0)), nullptr);
}

TEST(FaultRecords, HypertrophicLimitAndCounts) {
  Fixture f;
  hyper_FE_count_limit = 3;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) increment_fault_effect_count(f.id(0));
  EXPECT_EQ(f.origins[0].status, UNDETECTED);
  increment_fault_effect_count(f.id(0));
  // Past the limit the fault stays simulated until the vector's strobes.
  EXPECT_EQ(f.origins[0].status, UNDETECTED);
  EXPECT_EQ(collect_vozo_garbage_flag, 0);
  increment_fault_effect_count(f.id(0));
  // One that passes a limit and is then hard detected at the strobe is
  // DETECTED, not hyperactive.
  for (int i = 0; i < 4; ++i) increment_fault_effect_count(f.id(4));
  f.origins[4].detect_mark = 1;
  sim_apply_limit_drops();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.origins[4].status, DETECTED);
  EXPECT_EQ(f.origins[0].status, HYPERACTIVE);
  EXPECT_EQ(hyperactive_faults, 1);
  EXPECT_EQ(collect_vozo_garbage_flag, 1);
  EXPECT_NE(out.find("Dropped by hypertrophic limit fe:5"), std::string::npos) << out;
  EXPECT_EQ(out.find("Dropped by hypertrophic limit fe:4"), std::string::npos) << out;
  // Counting down never goes below 0, active_FE_count by n.
  const uint64_t active = active_FE_count;
  f.origins[1].fe_count = 1;
  decrement_fault_effect_count(f.id(1), 3);
  EXPECT_EQ(f.origins[1].fe_count, 0);
  EXPECT_EQ(active_FE_count, active - 3);
  // A detected fault's drop makes it DETECTED, not hyperactive.
  f.origins[2].detect_mark = 1;
  drop_hyperactive_fault(f.id(2));
  EXPECT_EQ(f.origins[2].status, UNDETECTED);
  sim_apply_limit_drops();
  EXPECT_EQ(f.origins[2].status, DETECTED);
  EXPECT_EQ(total_faults_detdrop, 2);  // origin 4 above and this one
  EXPECT_EQ(f.origins[2].limit_drop, 0);
  // Hyperactive: noted at the limit, dropped at once only past twice it.
  const uint32_t eval_limit = hyper_eval_count_limit;
  hyper_eval_count_limit = 10;
  f.origins[5].activity = 11;
  EXPECT_FALSE(drop_hyperactive_fault(f.id(5)));
  EXPECT_EQ(f.origins[5].status, UNDETECTED);
  f.origins[5].activity = 22;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(drop_hyperactive_fault(f.id(5)));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Dropped by hyperactivity"), std::string::npos);
  EXPECT_EQ(f.origins[5].status, HYPERACTIVE);
  sim_apply_limit_drops();  // nothing more for it
  EXPECT_EQ(f.origins[5].limit_drop, 0);
  hyper_eval_count_limit = eval_limit;
  // Oscillation: nothing without fault effects.
  drop_oscillating_fault(f.id(3), 1);
  EXPECT_EQ(f.origins[3].status, UNDETECTED);
  f.origins[3].fe_count = 2;
  testing::internal::CaptureStdout();
  drop_oscillating_fault(f.id(3), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Dropped by zero-delay oscillation"), std::string::npos);
  EXPECT_EQ(f.origins[3].status, OSCILLATES);
}

TEST(FaultRecords, GarbageCollectionOnlyWhenFaultsWereDropped) {
  Fixture f;
  sim_reset_garbage_memory();
  fault_effect* x = f.effect(0, 2, LS_A1);
  diverge_mult(f.id(0), LS_A0, 3, 0, 0, 0, x);
  f.effect(2, 2, LS_A1);
  f.origins[0].status = DETECTED;
  vozo_garbage_collection();  // no counter changed: nothing happens
  EXPECT_EQ(activeFaultEffects(), 3);
  ++total_faults_detdrop;
  vozo_garbage_collection();
  EXPECT_EQ(activeFaultEffects(), 1);
  EXPECT_EQ(f.origins[0].fe_count, 0);
  EXPECT_EQ(active_FE_count, 1u);
  EXPECT_EQ(f.m.el(1)->effects->id, f.id(2));
}

// Fresh counts, pool and collection memory, and `count` faults on gate 1
// (the caller detaches them before the origins go).
std::vector<fault_origin> collection_faults(KernelModel& m, int count) {
  sim_reset_fault_counts();
  sim_reset_fe_pool();
  sim_reset_garbage_memory();
  hyper_FE_count_limit = 2147483647u;
  std::vector<fault_origin> origins(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) origins[static_cast<size_t>(k)].id = make_fault_id(1, k);
  m.el(1)->faults = origins.data();
  m.el(1)->fault_count = static_cast<int16_t>(count);
  return origins;
}

// A collection looks only for the faults dropped since their last sweep and
// skips elements whose table holds none of them. Gate 1 carries 40 faults;
// gate 2 holds an effect of each but fault 7. A fault swept once that gains an effect
// again (here at gate 2 only, while another fault drops at gate 1) must
// still be found, and the surviving effects keep their order.
TEST(FaultRecords, GarbageCollectionFindsEveryDroppedFaultsEffects) {
  KernelModel m{5};
  m.add(AND_GATE, {1, 2, 3});
  m.add(AND_GATE, {4, 2, 5});
  m.connect();
  constexpr int kFaults = kFeIndexFrom + 16;  // long enough for tables on both gates
  std::vector<fault_origin> origins = collection_faults(m, kFaults);
  auto add = [&](int el, int k) {
    fault_effect* x = sim_get_fe_rec(origins[k].id, m.el(el));
    x->first.pin = 2;
    sim_fe_link(m.el(el), x);
  };
  auto listed = [&](int el) {
    std::vector<int> ks;
    for (const fault_effect* x = m.el(el)->effects; x != nullptr; x = x->next) ks.push_back(fault_id_origin_index(x->id));
    return ks;
  };
  auto drop = [&](int k) {
    origins[k].status = DETECTED;
    ++total_faults_detdrop;
  };
  for (int k = 0; k < kFaults; ++k) add(1, k);
  for (int k = 0; k < kFaults; ++k)
    if (k != 7) add(2, k);
  ASSERT_TRUE(sim_fe_index_has_table(m.el(1)));
  ASSERT_TRUE(sim_fe_index_has_table(m.el(2)));
  std::vector<int> at1 = listed(1), at2 = listed(2);
  auto forget = [](std::vector<int>& v, int k) { v.erase(std::find(v.begin(), v.end(), k)); };

  drop(5);
  vozo_garbage_collection();
  forget(at1, 5);
  forget(at2, 5);
  EXPECT_EQ(listed(1), at1);
  EXPECT_EQ(listed(2), at2);
  EXPECT_EQ(origins[5].fe_count, 0);

  add(2, 5);  // the swept, dropped fault 5 gains an effect at gate 2
  drop(7);
  vozo_garbage_collection();
  forget(at1, 7);
  EXPECT_EQ(listed(1), at1);
  EXPECT_EQ(listed(2), at2) << "fault 5's new effect must go too";
  EXPECT_EQ(origins[5].fe_count, 0);
  EXPECT_EQ(active_FE_count, static_cast<uint64_t>(at1.size() + at2.size()));

  // Back to simulated (its effects may come back), then dropped again.
  origins[5].status = UNDETECTED;
  --total_faults_detdrop;
  vozo_garbage_collection();
  add(1, 5);
  drop(5);
  vozo_garbage_collection();
  EXPECT_EQ(listed(1), at1);
  EXPECT_EQ(static_cast<int>(at1.size()), kFaults - 2);

  // Several faults dropped at once: each found through the tables.
  for (int k : {11, 30, 12}) {
    drop(k);
    forget(at1, k);
    forget(at2, k);
  }
  vozo_garbage_collection();
  EXPECT_EQ(listed(1), at1);
  EXPECT_EQ(listed(2), at2);
  for (int k : {11, 30, 12}) EXPECT_EQ(origins[k].fe_count, 0) << k;
  EXPECT_EQ(active_FE_count, static_cast<uint64_t>(at1.size() + at2.size()));
  m.el(1)->faults = nullptr;
  m.el(1)->fault_count = 0;
  sim_reset_fe_pool();
}

// The collection looks at the origins listed as their effects came. A
// fault that held effects while it was simulated and drops later is found;
// one that drops again after its effects went and came back is found too.
// Origins made anew (a fresh set where an earlier one may have lain, then
// one beside a set still held) are listed afresh: the earlier entries take
// nothing of theirs along and keep nothing of theirs behind.
TEST(FaultRecords, GarbageCollectionFollowsTheListedOrigins) {
  KernelModel m{3};
  m.add(AND_GATE, {1, 2, 3});
  m.connect();
  auto listed = [&] {
    std::vector<int> ks;
    for (const fault_effect* x = m.el(1)->effects; x != nullptr; x = x->next) ks.push_back(fault_id_origin_index(x->id));
    return ks;
  };
  auto round = [&](std::vector<fault_origin>& origins) {
    auto add = [&](int k) {
      fault_effect* x = sim_get_fe_rec(origins[static_cast<size_t>(k)].id, m.el(1));
      x->first.pin = 2;
      sim_fe_link(m.el(1), x);
    };
    auto drop = [&](int k) {
      origins[static_cast<size_t>(k)].status = DETECTED;
      ++total_faults_detdrop;
    };
    for (int k = 0; k < 6; ++k) add(k);
    drop(1);
    vozo_garbage_collection();
    EXPECT_EQ(listed(), (std::vector<int>{5, 4, 3, 2, 0}));
    drop(3);
    drop(4);
    vozo_garbage_collection();
    EXPECT_EQ(listed(), (std::vector<int>{5, 2, 0}));
    // Fault 1 back to simulated, its effect back, dropped again.
    origins[1].status = UNDETECTED;
    --total_faults_detdrop;
    vozo_garbage_collection();
    add(1);
    drop(1);
    vozo_garbage_collection();
    EXPECT_EQ(listed(), (std::vector<int>{5, 2, 0}));
    for (int k : {1, 3, 4}) EXPECT_EQ(origins[static_cast<size_t>(k)].fe_count, 0) << k;
    EXPECT_EQ(active_FE_count, 3u);
    m.el(1)->faults = nullptr;
    m.el(1)->fault_count = 0;
    m.el(1)->effects = nullptr;
  };
  std::vector<fault_origin> first = collection_faults(m, 8);
  round(first);
  first = std::vector<fault_origin>();
  std::vector<fault_origin> second = collection_faults(m, 8);
  round(second);
  std::vector<fault_origin> third = collection_faults(m, 8);
  round(third);
  sim_reset_fe_pool();
}

// Walked tabled lists that lose many effects at once: the one keeping
// enough of them has its table made anew, in step with the list; the one
// losing all has its table dropped.
TEST(FaultRecords, GarbageCollectionWalksTabledListsLosingManyEffects) {
  KernelModel m{5};
  m.add(AND_GATE, {1, 2, 3});
  m.add(AND_GATE, {4, 2, 5});
  m.connect();
  constexpr int kEach = kFeIndexFrom + 16;
  std::vector<fault_origin> origins = collection_faults(m, 2 * kEach);
  auto add = [&](int el, int k) {
    fault_effect* x = sim_get_fe_rec(origins[static_cast<size_t>(k)].id, m.el(el));
    x->first.pin = 2;
    sim_fe_link(m.el(el), x);
  };
  for (int k = 0; k < kEach; ++k) add(1, k);
  for (int k = kEach; k < 2 * kEach; ++k) add(2, k);
  ASSERT_TRUE(sim_fe_index_has_table(m.el(1)));
  ASSERT_TRUE(sim_fe_index_has_table(m.el(2)));
  // More faults dropped than either list holds: both are walked.
  std::vector<int> kept;
  for (int k = kEach - 1; k >= 0; --k)
    if (k % 4 != 1) kept.push_back(k);
  for (int k = 0; k < 2 * kEach; ++k)
    if (k >= kEach || k % 4 == 1) {
      origins[static_cast<size_t>(k)].status = DETECTED;
      ++total_faults_detdrop;
    }
  vozo_garbage_collection();
  std::vector<int> at1;
  for (const fault_effect* x = m.el(1)->effects; x != nullptr; x = x->next) at1.push_back(fault_id_origin_index(x->id));
  EXPECT_EQ(at1, kept);
  EXPECT_TRUE(sim_fe_index_has_table(m.el(1)));
  EXPECT_EQ(sim_fe_index_count(m.el(1)), static_cast<int>(kept.size()));
  EXPECT_EQ(sim_fe_index_table_entries(m.el(1)), static_cast<int>(kept.size()));
  EXPECT_TRUE(sim_fe_index_links_agree(m.el(1)));
  for (int k : {0, 2, kEach - 1}) EXPECT_NE(sim_fe_index_find(m.el(1), origins[static_cast<size_t>(k)].id, nullptr), nullptr) << k;
  EXPECT_EQ(sim_fe_index_find(m.el(1), origins[1].id, nullptr), nullptr);
  EXPECT_EQ(m.el(2)->effects, nullptr);
  EXPECT_FALSE(sim_fe_index_has_table(m.el(2)));
  EXPECT_EQ(sim_fe_index_count(m.el(2)), 0);
  EXPECT_EQ(active_FE_count, static_cast<uint64_t>(kept.size()));
  m.el(1)->faults = nullptr;
  m.el(1)->fault_count = 0;
  sim_reset_fe_pool();
}

// A short list (no table) is walked: each effect's fault is judged as
// simulated or not, for faults among an element's first origins and beyond
// (past the 32nd too, whose drop must not pass for that of an early one).
TEST(FaultRecords, GarbageCollectionWalksAShortList) {
  KernelModel m{3};
  m.add(AND_GATE, {1, 2, 3});
  m.connect();
  std::vector<fault_origin> origins = collection_faults(m, 40);
  for (int k : {35, 33, 19, 18, 17, 16, 15, 3, 2, 1, 0}) {
    fault_effect* x = sim_get_fe_rec(origins[k].id, m.el(1));
    x->first.pin = 2;
    sim_fe_link(m.el(1), x);
  }
  ASSERT_FALSE(sim_fe_index_has_table(m.el(1)));
  for (int k : {3, 15, 16, 18, 33}) {
    origins[k].status = DETECTED;
    ++total_faults_detdrop;
  }
  vozo_garbage_collection();
  std::vector<int> listed;
  for (const fault_effect* x = m.el(1)->effects; x != nullptr; x = x->next) listed.push_back(fault_id_origin_index(x->id));
  EXPECT_EQ(listed, (std::vector<int>{0, 1, 2, 17, 19, 35}));
  for (int k : {3, 15, 16, 18, 33}) EXPECT_EQ(origins[k].fe_count, 0) << k;
  EXPECT_EQ(active_FE_count, 6u);
  m.el(1)->faults = nullptr;
  m.el(1)->fault_count = 0;
  sim_reset_fe_pool();
}

TEST(FaultRecords, LimitsAndFaultNames) {
  Fixture f;
  const int saved_fs = fault_sim_flag;
  fault_sim_flag = 1;
  hypertrophic_limit = -1;
  sim_compute_hyper_limits();  // 3 nets: no limit
  EXPECT_EQ(hyper_FE_count_limit, 2147483647u);
  EXPECT_EQ(hypertrophic_limit, 0);
  hypertrophic_limit = 10;
  dead_net_count = 0;
  sim_compute_hyper_limits();
  EXPECT_EQ(hyper_FE_count_limit, 1u);  // never below 1
  hypertrophic_limit = -1;
  fault_sim_flag = saved_fs;
  EXPECT_EQ(sim_compute_hyper_eval_count_limit(10000), 4294967040u);
  EXPECT_EQ(sim_compute_hyper_eval_count_limit(20000), 100000u);
  EXPECT_EQ(std::string(sim_make_foa_name(0)), "(null).PIN_NAME_UNKNOWN SA2");
  // The working table is process state: put back the mode and table found.
  const int saved_mode = sim_accelerate_vozo_mode;
  logic_int_table saved_table;
  std::memcpy(&saved_table, &FAULT_TABLE, sizeof FAULT_TABLE);
  sim_accelerate_vozo_mode = 0;
  sim_set_vozo_accelerate_mode();
  EXPECT_EQ(FAULT_TABLE[LS_A0][LS_AX], FAULT_TABLE_ACC[LS_A0][LS_AX]);
  sim_accelerate_vozo_mode = 1;
  sim_set_vozo_accelerate_mode();
  EXPECT_EQ(FAULT_TABLE[LS_AX][LS_A0], FAULT_TABLE_FAST[LS_AX][LS_A0]);
  sim_accelerate_vozo_mode = saved_mode;
  std::memcpy(&FAULT_TABLE, &saved_table, sizeof FAULT_TABLE);
}

// The toggle list: comments and dash lines passed over, the long text of
// an unknown net once, a line without a letter and an illegal letter give
// 21711 and status N, a name of 5000 characters is only not found.
TEST(FaultRecords, ToggleList) {
  KernelModel m(3);
  m.add(AND_GATE, {1, 2, 3});
  m.connect();
  sim_symbol s1{}, s2{}, s3{};
  s1.name = const_cast<char*>("a");
  s2.name = const_cast<char*>("b");
  s3.name = const_cast<char*>("c");
  m.net(1)->symbol = &s1;
  m.net(2)->symbol = &s2;
  m.net(3)->symbol = &s3;
  kyp::test::TempDir dir;
  const std::string file = (dir / "t.tog").string();
  kyp::test::write_file(file, "-- comment\n------\na 0\nb\nc x\nnope 1\n" + std::string(5000, 'q') + " 1\nzzz B\n");
  togs_struct.tss_status.assign(4, 9);
  togs_struct.is_set_up = 1;
  togs_struct.selecting_set_up = 1;
  toggle_file_name = const_cast<char*>(file.c_str());
  testing::internal::CaptureStdout();
  read_tgf_file();
  const std::string out = testing::internal::GetCapturedStdout();
  toggle_file_name = nullptr;
  const std::vector<uint8_t> data = togs_struct.tss_status;
  togs_struct.tss_status.clear();
  togs_struct.selecting_set_up = 0;
  EXPECT_EQ(data[1], 1);
  EXPECT_EQ(data[2], 0);
  EXPECT_EQ(data[3], 0);
  EXPECT_EQ(togs_struct.observed_net_count, 3);
  EXPECT_EQ(togs_struct.tss_read, 1);
  EXPECT_EQ(m.net(1)->toggle_monitored, 1);
  EXPECT_NE(out.find("Illegal Fault status   specified for net name b. Status set to N."), std::string::npos) << out;
  EXPECT_NE(out.find("Illegal Fault status x specified for net name c."), std::string::npos);
  EXPECT_NE(out.find("NET nope not found -- ignored. Perhaps"), std::string::npos);
  EXPECT_NE(out.find("NET zzz not found -- ignored.\n"), std::string::npos);
  EXPECT_EQ(out.find("Perhaps", out.find("Perhaps") + 1), std::string::npos);
  // Without toggle data the list is ignored with 21710.
  toggle_file_name = const_cast<char*>(file.c_str());
  testing::internal::CaptureStdout();
  read_tgf_file();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("tssin_file"), std::string::npos);
  toggle_file_name = nullptr;
}

}  // namespace

namespace {

TEST(FaultRunLoop, StopReasonAlreadySetReturnsWithoutCollecting) {
  Fixture f;
  kernel_test::reset_kernel();
  sim_install_run_links();
  sim_stop_flag = SIM_STOP_VECTOR_BREAKPNT;
  collect_vozo_garbage_flag = 1;
  run_vozo();
  EXPECT_EQ(sim_stop_flag, SIM_STOP_VECTOR_BREAKPNT);
  EXPECT_EQ(collect_vozo_garbage_flag, 1);
  sim_stop_flag = 0;
  collect_vozo_garbage_flag = 0;
}

TEST(FaultRunLoop, CancelledFaultEventsGoBackToThePoolUntouched) {
  Fixture f;
  kernel_test::reset_kernel();
  fault_origin& o = f.origins[0];  // output stuck-at-0
  o.faulty_output = LS_A1;
  o.new_faulty_output = LS_A0;
  event_link* e = alloc_event_link(1, LS_A0);
  e->owner = &o;
  e->owner_kind = 1;
  e->cancelled = 1;
  const uint64_t executed = fault_events_executed;
  process_fault_events_fast(e, nullptr);
  EXPECT_EQ(event_link_pool, e);
  EXPECT_EQ(o.faulty_output, LS_A1);  // not executed
  EXPECT_EQ(fault_events_executed, executed);
  // Not cancelled: the origin takes its new faulty output.
  event_link* g = alloc_event_link(1, LS_A0);
  g->owner = &o;
  g->owner_kind = 1;
  o.pending = g;
  process_fault_events_acc(g, nullptr);
  EXPECT_EQ(o.faulty_output, LS_A0);
  EXPECT_EQ(o.pending, nullptr);
  EXPECT_EQ(fault_events_executed, executed + 1);
}

}  // namespace

namespace {

// Without ALLOUTPUTVEC, timeplate or scan mode every net is dead.
TEST(DeadEnds, NoObservationPointLeavesEveryNetDead) {
  KernelModel m(3);
  m.add(AND_GATE, {1, 2, 3});
  m.connect();
  sim_vec* saved = alloutput_vec;
  alloutput_vec = nullptr;
  check_dead_ends();
  alloutput_vec = saved;
  EXPECT_EQ(dead_net_count, 3);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(m.net(n)->dead, 1);
  EXPECT_EQ(dead_logic_count, 1);  // net 1, driven by the gate
  EXPECT_EQ(undriven_net_count, 2);
  EXPECT_EQ(dead_undriven_count, 2);
  EXPECT_EQ(dead_el_inp_count, 2);
}

// The memory test by type code names exactly the primitives the table
// marks memory, over every code and a few outside the table (behaviour
// models, UDPs, negatives).
TEST(DeadEnds, MemoryTypeByCodeMatchesThePrimitiveTable) {
  xpt_init_kyp_prim();
  int memories = 0;
  for (int t = -2; t < KYP_PRIM_TABLE_SIZE + 2; ++t) {
    const bool by_table = t >= 1 && t < KYP_PRIM_TABLE_SIZE && kyp_prim[t].valid && kyp_prim[t].memory;
    EXPECT_EQ(sim_is_memory_type(t), by_table) << "type " << t;
    memories += by_table ? 1 : 0;
  }
  EXPECT_EQ(memories, 4);
  for (int t : {KYP_BML_FIRST, KYP_BML_LAST, KYP_UDP_FIRST, KYP_UDP_LAST}) EXPECT_FALSE(sim_is_memory_type(t));
}

// The fault stage of a good event passes over an element whose origins are
// all quiet (lowering only its pending count), and looks at it again once
// one of its faults is simulated anew.
TEST(FaultRunLoop, QuietOriginsArePassedOverUntilAFaultIsActivated) {
  Fixture f;
  kernel_test::reset_kernel();
  // Good machine: net 2 = 0, net 3 = 1, so net 1 = AND = 0.
  const uint8_t values[4] = {0, LS_A0, LS_A0, LS_A1};
  for (int n = 1; n <= 3; ++n) {
    f.m.net(n)->value = f.m.net(n)->pending_value = values[n];
    f.m.el(1)->pins[n - 1].value = values[n];
  }
  for (fault_origin& o : f.origins) {
    o.status = DETECTED;
    o.faulty_output = o.new_faulty_output = LS_A0;
  }
  fault_origin& sa1 = f.origins[3];  // input pin 2 stuck-at-1
  f.m.el(1)->pending_fault_events = 1;
  sim_fault_goods_fast(alloc_event_link(2, LS_A0));
  EXPECT_EQ(f.m.el(1)->pending_fault_events, 0);
  EXPECT_EQ(f.m.el(1)->effects, nullptr);
  // Activated, the fault's machine gives AND(1, 1) = 1 ...
  sa1.status = SUSPENDED;
  sim_activate_fault_origin(sa1.id);
  EXPECT_EQ(sa1.new_faulty_output, LS_A1);
  // ... and a good change of net 3 to 0 reaches it: AND(1, 0) = 0.
  f.m.net(3)->value = f.m.net(3)->pending_value = LS_A0;
  f.m.el(1)->pins[2].value = LS_A0;
  sim_fault_goods_fast(alloc_event_link(3, LS_A0));
  EXPECT_EQ(sa1.new_faulty_output, LS_A0);
  EXPECT_EQ(sa1.pending, nullptr);  // its event cancelled
  sim_stop_flag = 0;
}

// An element none of whose faults is simulated is noted dormant beside
// the quiet origins: the note is not taken for quiet origins (one whose
// faulty output still waits keeps the element among the holders of
// machines), and a fault simulated again ends it.
TEST(FaultRunLoop, DormantOriginsAreNotedApartFromQuietOnesUntilAFaultIsActivated) {
  Fixture f;
  kernel_test::reset_kernel();
  sim_quiet_origins_forget();
  for (fault_origin& o : f.origins) {
    o.status = DETECTED;
    o.faulty_output = LS_A0;
    o.new_faulty_output = LS_A1;
  }
  const sim_el& gate = *f.m.el(1);
  EXPECT_TRUE(sim_el_holds_machines(1));
  for (int pass = 0; pass < 2; ++pass) {  // found, then taken from the note
    EXPECT_TRUE(sim_el_origins_dormant(gate, 1)) << pass;
    EXPECT_TRUE(sim_el_holds_machines(1)) << pass;
  }
  fault_origin& sa1 = f.origins[3];
  sa1.status = SUSPENDED;
  sim_activate_fault_origin(sa1.id);
  EXPECT_FALSE(sim_el_origins_dormant(gate, 1));
  sim_quiet_origins_forget();
  sim_stop_flag = 0;
}

// The origin last found simulated is noted, and the tests of dormant and
// quiet origins start from it: as the gate's faults drop in an order that
// takes the noted one early, both answers follow the statuses, and the last
// drop leaves the gate dormant and, its origins quiet, without machines.
// A note of an origin array the gate no longer has is not taken.
TEST(FaultRunLoop, OriginNotedSimulatedFollowsTheDrops) {
  Fixture f;
  kernel_test::reset_kernel();
  sim_quiet_origins_forget();
  for (fault_origin& o : f.origins) o.faulty_output = o.new_faulty_output = LS_A0;
  sim_el& gate = *f.m.el(1);
  const std::vector<int> drops = {2, 0, 5, 1, 4, 3};
  for (size_t k = 0; k < drops.size(); ++k) {
    const bool last = k + 1 == drops.size();
    EXPECT_FALSE(sim_el_origins_dormant(gate, 1)) << k;
    EXPECT_TRUE(sim_el_holds_machines(1)) << k;
    f.origins[static_cast<size_t>(drops[k])].status = DETECTED;
    EXPECT_EQ(sim_el_origins_dormant(gate, 1), last) << k;
    EXPECT_EQ(sim_el_holds_machines(1), !last) << k;
  }
  // A copy whose faults have all dropped, after a note of the first array.
  for (fault_origin& o : f.origins) o.status = UNDETECTED;
  sim_quiet_origins_forget();
  EXPECT_FALSE(sim_el_origins_dormant(gate, 1));
  std::vector<fault_origin> copy = f.origins;
  for (fault_origin& o : copy) o.status = DETECTED;
  gate.faults = copy.data();
  EXPECT_TRUE(sim_el_origins_dormant(gate, 1));
  EXPECT_FALSE(sim_el_holds_machines(1));
  gate.faults = f.origins.data();
  sim_quiet_origins_forget();
}

// The zone of the faulty machines follows the drops: while the gate's
// faults are simulated its input nets count pending fault events; once
// every fault is dropped and quiet, the collection has the zone made
// without the gate, whose inputs then count no more; a fault simulated
// again brings the gate and its inputs back at once.
TEST(FaultZone, DroppedFaultsLeaveTheZoneAndAnActivatedOneBringsItBack) {
  Fixture f;
  kernel_test::reset_kernel();
  sim_reset_garbage_memory();
  for (fault_origin& o : f.origins) o.faulty_output = o.new_faulty_output = LS_A0;
  sim_quiet_origins_forget();
  ASSERT_FALSE(sim_fault_zone_ready());  // every net with fanouts counts
  for (int n : {2, 3}) EXPECT_NE(f.m.net(n)->fault_zone & SIM_ZONE_COUNTS, 0) << n;
  for (fault_origin& o : f.origins) o.status = DETECTED;
  total_faults_detdrop += static_cast<int>(f.origins.size());
  vozo_garbage_collection();
  EXPECT_TRUE(sim_fault_zone_ready());
  for (int n : {2, 3}) EXPECT_EQ(f.m.net(n)->fault_zone & SIM_ZONE_COUNTS, 0) << n;
  EXPECT_EQ(f.m.el(1)->fault_zone & SIM_ZONE_IN, 0);
  f.origins[3].status = SUSPENDED;
  sim_activate_fault_origin(f.origins[3].id);
  EXPECT_NE(f.m.el(1)->fault_zone & SIM_ZONE_IN, 0);
  for (int n : {2, 3}) EXPECT_NE(f.m.net(n)->fault_zone & SIM_ZONE_COUNTS, 0) << n;
  sim_quiet_origins_forget();
  sim_reset_fault_counts();
  sim_reset_garbage_memory();
}

// An element with a pin that is not sensitive is in every zone, holding a
// machine or not; the zone follows a pin's sensitivity changed since it was
// last made.
TEST(FaultZone, AnInsensitivePinKeepsItsElementInTheZoneAsTheModelChanges) {
  Fixture f;
  kernel_test::reset_kernel();
  sim_reset_garbage_memory();
  for (fault_origin& o : f.origins) {
    o.faulty_output = o.new_faulty_output = LS_A0;
    o.status = DETECTED;
  }
  sim_quiet_origins_forget();
  total_faults_detdrop += static_cast<int>(f.origins.size());
  vozo_garbage_collection();
  auto in_zone = [&] { return (f.m.el(1)->fault_zone & SIM_ZONE_IN) != 0; };
  ASSERT_TRUE(sim_fault_zone_ready());
  EXPECT_FALSE(in_zone());
  for (const int pin : {3, 1}) {
    desensitize(f.m.el(1), pin);
    EXPECT_FALSE(sim_fault_zone_ready()) << pin;  // the gate's nets are the model's only ones
    EXPECT_TRUE(in_zone()) << pin;
    for (int n : {2, 3}) EXPECT_NE(f.m.net(n)->fault_zone & SIM_ZONE_COUNTS, 0) << pin << ' ' << n;
    sensitize(f.m.el(1), pin);
    EXPECT_TRUE(sim_fault_zone_ready()) << pin;
    EXPECT_FALSE(in_zone()) << pin;
  }
  sim_quiet_origins_forget();
  sim_reset_fault_counts();
  sim_reset_garbage_memory();
}

}  // namespace
