// The fault simulation run loop (see sim_run_vozo.h).
#include "sim/kernel/sim_run_vozo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fanout_update.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_fault_goods.h"
#include "sim/kernel/sim_fault_zone.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_kernel_checks.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_links.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"

namespace {

inline int slot_index(double t) { return static_cast<int>(std::fmod(t, SIM_TIME_WHEEL_SIZE)); }

inline void poll_interrupt() {
  if (sim_interrupt_trapped_flag) sim_run_links.interrupt_handler();
}

inline void collect_if_flagged() {
  if (collect_vozo_garbage_flag) vozo_garbage_collection();
}

inline void set_timestep() { timestep = wheel_timestep * static_cast<uint32_t>(ps_precision); }

void release(event_link* e) {
  e->next = event_link_pool;
  event_link_pool = e;
}

// Calls f on each of the first eight fanout elements of e's net (the
// fanouts a fault event's look-ahead fetches).
template <class F>
void for_fanouts(const event_link* e, F f) {
  constexpr int kFanouts = 8;
  const sim_net& n = net_array[e->net];
  for (int i = std::min(n.fanouts, kFanouts) - 1; i >= 0; --i) f(&el_array[n.conn[i].el]);
}

// Fetches both cache lines an event record may lie across (its net and
// time may sit on the line after its links).
inline void fetch_record(const event_link* e) {
  __builtin_prefetch(e);
  __builtin_prefetch(reinterpret_cast<const char*>(e + 1) - 1);
}

// Fetches ahead along a delta's fault-event list, so that what an event's
// execution reads is on its way while the events before it execute: the
// event record (both its lines) thirteen events ahead, its net nine ahead,
// the net's fanout entries and the event's owner six ahead, the fanout
// elements, their index records and the fault's element four ahead, the
// fault's origin, the fanouts' pins and the index slots of the fault two
// ahead, and the effects those slots name one ahead. Each stage reads only
// what an earlier stage fetched; the record thirteen ahead is named by the
// `ahead` link of the one nine ahead (fetched four events before), so no
// link is waited for. Nothing is changed: the events are executed exactly as
// before. A short look-ahead (fast mode's) stops after the fanout entries
// and the owner: the later stages look up index slots and effects at up to
// eight fanouts per event, which cost fast mode's execution more
// instructions than the waits they saved.
class fault_event_lookahead {
 public:
  fault_event_lookahead(event_link* first, bool deep) : deep_(deep) {
    ring_[0] = first;
    for (size_t k = 1; k <= kRecord; ++k) ring_[k] = ring_[k - 1] != nullptr ? ring_[k - 1]->next : nullptr;
  }

  // Issues the fetches for the events after the current one (at(0)).
  void fetch() const {
    if (const event_link* e = at(kRecord); e != nullptr) fetch_record(e);
    if (const event_link* e = at(9); e != nullptr) __builtin_prefetch(&net_array[e->net]);
    if (const event_link* e = at(6); e != nullptr && !e->cancelled) {
      __builtin_prefetch(net_array[e->net].conn);
      __builtin_prefetch(e->owner);
    }
    if (!deep_) return;
    if (const event_link* e = at(4); e != nullptr && !e->cancelled) {
      if (const int el = fault_element(e); el != 0) __builtin_prefetch(&el_array[el]);
      for_fanouts(e, [](const sim_el* el) {
        __builtin_prefetch(el);
        sim_fe_index_prefetch(el);
      });
    }
    if (const event_link* e = at(2); e != nullptr && !e->cancelled) {
      const fault_id f = fault_element(e) != 0 ? sim_fault_event_fault(e) : 0;
      if (const int el = fault_id_element(f); f != 0 && el_array[el].faults != nullptr && fault_id_origin_index(f) >= 0)
        __builtin_prefetch(el_array[el].faults + fault_id_origin_index(f));
      for_fanouts(e, [f](const sim_el* el) {
        __builtin_prefetch(el->pins);
        sim_fe_index_prefetch_slot(el, f);
      });
    }
    if (const event_link* e = at(1); e != nullptr && !e->cancelled && fault_element(e) != 0) {
      const fault_id f = sim_fault_event_fault(e);
      for_fanouts(e, [f](const sim_el* el) { sim_fe_index_prefetch_effect(el, f); });
    }
  }

  // Moves on to the next event; call once the current one is executed
  // (the events after it are still on the list, unreleased).
  void advance() {
    first_ = (first_ + 1) & kMask;
    const event_link* from = at(kRecord - SIM_FAULT_EVENT_AHEAD);
    event_link* e = nullptr;
    if (from != nullptr && from->ahead != nullptr) e = from->ahead;
    else if (const event_link* last = at(kRecord - 1); last != nullptr) e = last->next;
    ring_[(first_ + kRecord) & kMask] = e;
  }

 private:
  // The position of the record fetch, and the ring that holds the current
  // event and the ones after it up to there.
  static constexpr size_t kRecord = 13, kMask = 15;
  static_assert(kRecord - SIM_FAULT_EVENT_AHEAD >= 9 && kRecord <= kMask);

  const event_link* at(size_t k) const { return ring_[(first_ + k) & kMask]; }

  // The element of the event's fault, or 0 when its owner's record no
  // longer names one (an owner freed since the event was scheduled).
  static int fault_element(const event_link* e) {
    if (e->owner_kind == 2 && is_free_fe(e->owner)) return 0;
    const int at = fault_id_element(sim_fault_event_fault(e));
    return at >= 1 && at <= element_count ? at : 0;
  }

  std::array<event_link*, kMask + 1> ring_{};
  size_t first_ = 0;
  bool deep_;
};

// Off: accurate mode's solving looks up every effect (see
// sim_acc_use_noted_effects).
bool use_noted = true;

// A started fault event of accurate mode keeps in its record, until it is
// solved, the effects its placing noted at its first kNotedFanouts
// fanouts: once it has started, its `next` link (the delta's passes walk
// the array of its events, and release() sets the link again), its
// `ahead` link and its time are read no more, and each is set anew when
// the record is taken for another event.
constexpr int kNotedFanouts = 3;

void keep_noted(event_link* e, fault_effect* const (&x)[kNotedFanouts]) {
  static_assert(sizeof e->time == sizeof x[2]);
  e->next = reinterpret_cast<event_link*>(x[0]);
  e->ahead = reinterpret_cast<event_link*>(x[1]);
  std::memcpy(&e->time, &x[2], sizeof x[2]);
}

void take_noted(const event_link* e, fault_effect* (&x)[kNotedFanouts]) {
  x[0] = reinterpret_cast<fault_effect*>(e->next);
  x[1] = reinterpret_cast<fault_effect*>(e->ahead);
  std::memcpy(&x[2], &e->time, sizeof x[2]);
}

// The solving pass's fetches ahead over the delta's fault events, held in
// an array with the fault each carried (both followed by kPadding nulls):
// the record, its net and fanout entries as fault_event_lookahead fetches
// them, with no list link waited for; then the fault's element, the
// fanout elements and their index records, the effects the placing noted
// (named by the record: no lookup), the fault's origin and the fanouts'
// pins.
class fault_solve_lookahead {
 public:
  // How far ahead each stage works: the records are named by the array,
  // so the first stages reach further than a list walk could.
  static constexpr size_t kRecord = 16, kNet = 10, kFanoutList = 6, kFanouts = 4, kSlots = 2;
  static constexpr size_t kPadding = kRecord + 1;

  fault_solve_lookahead(const std::vector<event_link*>& events, const std::vector<fault_id>& faults)
      : events_(events), faults_(faults) {}

  // Issues the fetches for the events after event k.
  void fetch(size_t k) const {
    if (const event_link* e = events_[k + kRecord]; e != nullptr) fetch_record(e);
    if (const event_link* e = events_[k + kNet]; e != nullptr) __builtin_prefetch(&net_array[e->net]);
    if (const event_link* e = events_[k + kFanoutList]; e != nullptr) __builtin_prefetch(net_array[e->net].conn);
    if (const event_link* e = events_[k + kFanouts]; e != nullptr && faults_[k + kFanouts] != 0) {
      __builtin_prefetch(&el_array[fault_id_element(faults_[k + kFanouts])]);
      for_fanouts(e, [](const sim_el* el) {
        __builtin_prefetch(el);
        sim_fe_index_prefetch(el);
      });
      fault_effect* x[kNotedFanouts];
      take_noted(e, x);
      for (const fault_effect* y : x)
        if (y != nullptr && !sim_noted_is_none(y)) __builtin_prefetch(y);
    }
    if (const event_link* e = events_[k + kSlots]; e != nullptr && faults_[k + kSlots] != 0) {
      const fault_id f = faults_[k + kSlots];
      if (const sim_el& at = el_array[fault_id_element(f)]; at.faults != nullptr && fault_id_origin_index(f) >= 0)
        __builtin_prefetch(at.faults + fault_id_origin_index(f));
      for_fanouts(e, [](const sim_el* el) { __builtin_prefetch(el->pins); });
    }
  }

 private:
  const std::vector<event_link*>& events_;
  const std::vector<fault_id>& faults_;
};

// Jumps to the next breakpoint, or to the earlier first overflow time.
int jump() {
  wheel_timestep = next_breakpnt_timestep;
  if (macro_tq_hd != nullptr && macro_tq_hd->time < wheel_timestep) {
    wheel_timestep = macro_tq_hd->time;
    set_timestep();
    update_tq();
  } else {
    set_timestep();
    if (macro_tq_hd != nullptr && macro_tq_hd->time < std::floor(wheel_timestep) + SIM_TIME_WHEEL_SIZE) update_tq();
  }
  KYP_RUN_CHECK(sim_check_slot_reached(slot_index(wheel_timestep)));
  return slot_index(wheel_timestep);
}

}  // namespace

void process_fault_events_fast(event_link* faults, event_link* goods, bool only_counted) {
  if (faults != nullptr) ++fault_lists_deleted;
  fault_event_lookahead ahead(faults, false);
  for (event_link* e = faults; e != nullptr;) {
    event_link* next = e->next;
    ahead.fetch();
    if (!e->cancelled) propagate_fault_fast(e);
    release(e);
    poll_interrupt();
    ahead.advance();
    e = next;
  }
  sim_fault_goods_fast(goods, only_counted);
}

void process_fault_events_acc(event_link* faults, event_link* goods) {
  if (faults != nullptr) ++fault_lists_deleted;
  // The delta's fault events, in order, for the solving pass. An event's
  // fault is noted before anything of the delta can free its owner: once
  // the event has started, nothing refers to it any more (its owner's
  // pending link was cleared when it started or was cancelled), so its
  // owner field holds its fault from then on, and the array costs no more
  // than a list of the faults would. Each event that is not cancelled
  // (and stays so: nothing refers to it) keeps the effects its placing
  // noted (keep_noted).
  static std::vector<event_link*> events;
  events.clear();
  // An interrupt's handler may run any command: after one, the noted
  // effects are not trusted and the solving pass looks each one up.
  bool trusted = use_noted;
  const auto poll = [&trusted] {
    if (sim_interrupt_trapped_flag) {
      trusted = false;
      sim_run_links.interrupt_handler();
    }
  };
  fault_event_lookahead placing(faults, true);
  for (event_link* e = faults; e != nullptr;) {
    event_link* next = e->next;
    placing.fetch();
    events.push_back(e);
    if (!e->cancelled) {
      const fault_id f = sim_fault_event_fault(e);
      fault_effect* noted[kNotedFanouts] = {};
      propagate_fault_acc(e, noted, kNotedFanouts);
      e->owner = reinterpret_cast<void*>(static_cast<uintptr_t>(f));
      keep_noted(e, noted);
    }
    poll();
    placing.advance();
    e = next;
  }
  for (event_link* e = goods; e != nullptr; e = e->next) {
    sim_fault_goods_acc(e);
    poll();
  }
  // The solving pass, a stretch of kStretch events at a time: the
  // look-ahead takes a stretch's events (and the kPadding events after it)
  // from a small array, and their faults from a second one, each filled
  // kFaultAhead events ahead of the solving (the furthest the look-ahead
  // reads a fault), from an event record the look-ahead has fetched. The
  // events are released as they are solved; only later events are read.
  constexpr size_t kStretch = 4096;
  constexpr size_t kPadding = fault_solve_lookahead::kPadding;
  constexpr size_t kFaultAhead = fault_solve_lookahead::kFanouts;
  static std::vector<event_link*> stretch;
  static std::vector<fault_id> stretch_faults;
  const size_t count = events.size();
  for (size_t base = 0; base < count; base += kStretch) {
    const size_t n = std::min(kStretch, count - base);
    const size_t filled = std::min(n + kPadding, count - base);
    stretch.assign(events.begin() + static_cast<std::ptrdiff_t>(base),
                   events.begin() + static_cast<std::ptrdiff_t>(base + filled));
    stretch.resize(n + kPadding, nullptr);
    stretch_faults.assign(n + kPadding, 0);
    const auto note = [filled](size_t k) {
      if (k < filled && !stretch[k]->cancelled) stretch_faults[k] = reinterpret_cast<uintptr_t>(stretch[k]->owner);
    };
    for (size_t k = 0; k < kFaultAhead; ++k) note(k);
    const fault_solve_lookahead solving(stretch, stretch_faults);
    for (size_t k = 0; k < n; ++k) {
      event_link* e = stretch[k];
      note(k + kFaultAhead);
      solving.fetch(k);
      if (!e->cancelled) {
        fault_effect* noted[kNotedFanouts];
        take_noted(e, noted);
        solve_fault_of(e, stretch_faults[k], noted, trusted ? kNotedFanouts : 0);
      }
      release(e);
      poll();
    }
  }
  for (event_link* e = goods; e != nullptr;) {
    event_link* next = e->next;
    sim_fault_goods_solve(e);
    release(e);
    poll_interrupt();
    e = next;
  }
}

void sim_acc_use_noted_effects(bool on) { use_noted = on; }

void run_vozo() {
  sim_interrupt_trapped_flag = 0;
  sim_run_links.set_each_run_env();
  if (sim_stop_flag) return;
  collect_if_flagged();
  int idx = slot_index(wheel_timestep);
  event_link* G = time_wheel[idx].good;
  event_link* F = time_wheel[idx].fault;
  time_wheel[idx].good = time_wheel[idx].fault = nullptr;
  if (G != nullptr || F != nullptr) ++delta_count;
  if (sim_stop_flag) {
    vozo_garbage_collection();
    return;
  }
  while (sim_stop_flag == 0) {
    // Step 5: the work of this delta.
    bool evaluate_only = false, fault_only = false;
    if (G == nullptr) {
      if (evaluation_list != nullptr) {
        evaluate_only = true;
      } else if (F != nullptr) {
        fault_only = true;
      } else if (time_wheel[idx].good != nullptr || time_wheel[idx].fault != nullptr) {
        ++delta_count;
        if (max_delta != 0 && delta_count > max_delta) {
          set_to_x(1);
          if (time_wheel[idx].good != nullptr || time_wheel[idx].fault != nullptr) {
            sim_stop_flag = SIM_STOP_DELTA_LIMIT;
            return;
          }
        }
        G = time_wheel[idx].good;
        F = time_wheel[idx].fault;
        time_wheel[idx].good = time_wheel[idx].fault = nullptr;
        collect_if_flagged();
        if (G == nullptr) evaluate_only = true;
      } else {
        // Step 9: nothing left at the current time.
        collect_if_flagged();
        if (wheel_timestep >= next_breakpnt_timestep) {
          bool left = false;
          while (time_wheel[idx].good == nullptr) {
            sim_run_links.execute_breakpnt();
            collect_if_flagged();
            if (sim_stop_flag) return;
            if (wheel_timestep < next_breakpnt_timestep) {
              left = true;
              break;
            }
          }
          if (!left) {
            delta_count = 0;
            if (sim_events_pending()) set_timestep();
            else idx = jump();
            continue;
          }
        }
        delta_count = 0;
        if (!sim_events_pending()) {
          idx = jump();
          continue;
        }
        if (time_wheel[idx].good != nullptr || time_wheel[idx].fault != nullptr) {
          set_timestep();
          continue;
        }
        KYP_RUN_CHECK(sim_check_slot_left(idx));
        do {
          wheel_timestep += 1.0;
          if (++idx == SIM_TIME_WHEEL_SIZE) {
            set_timestep();
            idx = 0;
            if (macro_tq_hd != nullptr && macro_tq_hd->time < wheel_timestep + SIM_TIME_WHEEL_SIZE) update_tq();
          }
        } while (wheel_timestep != next_breakpnt_timestep && wheel_timestep < next_breakpnt_timestep &&
                 time_wheel[idx].good == nullptr && time_wheel[idx].fault == nullptr);
        if (wheel_timestep > next_breakpnt_timestep) {
          wheel_timestep = next_breakpnt_timestep;
          idx = slot_index(wheel_timestep);
        }
        KYP_RUN_CHECK(sim_check_slot_reached(idx));
        set_timestep();
        continue;
      }
    }
    // Step 6: good events, by the logic simulator's chain loop; in fast
    // mode only the nets in the zone of the faulty machines count pending
    // fault events.
    const bool zoned = sim_accelerate_vozo_mode != 0 && sim_fault_zone_used();
    sim_chain_faults stage = sim_chain_faults::all;
    event_link* last = nullptr;
    if (!evaluate_only && !fault_only) {
      cycle_stable_time = wheel_timestep;
      last = sim_apply_fault_chain(G, zoned, &stage);
    }
    // Step 7: good evaluation, by the logic simulator's evaluation of the
    // list.
    if (!fault_only) sim_evaluate_list();
    // Step 8: the fault stage. A zoned chain none of whose events counted
    // goes back to the pool whole once the fault events are done (the
    // stage would only pass over it).
    hyper_eval_count_limit = sim_compute_hyper_eval_count_limit(0);
    if (sim_accelerate_vozo_mode != 0) {
      const bool whole = stage == sim_chain_faults::none && last != nullptr;
      process_fault_events_fast(F, whole ? nullptr : G, stage == sim_chain_faults::marked);
      if (whole) {
        last->next = event_link_pool;
        event_link_pool = G;
      }
    } else {
      process_fault_events_acc(F, G);
    }
    sim_fault_zone_end_delta();
    if (output_change && output_all_changes) sim_control_links.print_spt_file(wheel_timestep);
    output_change = 0;
    poll_interrupt();
    G = F = nullptr;
  }
  vozo_garbage_collection();
  KYP_RUN_CHECK(sim_check_kernel_at_boundary());
}

void fault_controller(bool good_machine_only) {
  if (sim_interrupt_trapped_flag) sim_run_links.interrupt_handler();
  sim_stop_flag = 0;
  unstable_flag = 0;
  if (trial_lsimg || good_machine_only) sim_run_links.run_sim();
  else run_vozo();
  switch (sim_stop_flag) {
    case SIM_STOP_NONE: case SIM_STOP_NO_MORE_VECTORS: case SIM_STOP_NO_VECTORS: case SIM_STOP_VECTOR_DONE:
      return;
    default:
      break;
  }
  sim_run_links.print_stop_message();
  if (sim_stop_flag == SIM_STOP_DELTA_LIMIT || sim_stop_flag == SIM_STOP_NOT_STABLE ||
      sim_stop_flag == SIM_STOP_TIME_OVERFLOW) {
    interactive_mode = 0;
    sim_program_hooks().call_atg_terminate(18);
    return;
  }
  sim_stop_flag = 0;
}
