// Bus and bidirectional-port conflict checks (see atg_conflicts.h).
#include "atg/atg_conflicts.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/stimulus/sim_scan_in.h"

namespace {

// Vectors are simulated within an atg_trial, and ports and internal buses with competing drivers
// are looked for in the result. A bus is repaired by switching drivers off: justify_bus_driver_off
// leaves the input and scan values it found in the global PI_link, and repair_bus collects them
// and empties the list. For a single vector or a scan-in stimulus the fixes are written after the
// trial's scope has closed; for the stored sequence they are forced while it is walked, pass after
// pass. The per-port arrays run parallel to bidir_struct_list_bidis.
std::vector<int> bid_vec_idx;
// 'Z' for a port that conflicted in the latest test_ports, otherwise 0.
std::vector<char> bid_in_Z;
// The last '0' or '1' the vector put on the port; 0 until there was one.
std::vector<char> bid_last;

using fix_list = std::vector<std::pair<int, int>>;  // (gate, value)

// The arrays are filled once, at the first check that finds ports. Their indexes follow the list
// order, so the port list must keep its order and length afterwards.
void ensure_port_arrays() {
  if (!bid_vec_idx.empty() || bidir_struct_list_bidis == nullptr) return;
  for (const bidir_port_rec* b = bidir_struct_list_bidis; b != nullptr; b = b->next) {
    // Input gates are numbered from no_comp + 1, vector positions from 0: with no_comp 10, gate 13
    // has position 2.
    bid_vec_idx.push_back(b->input_gate - no_comp - 1);
    bid_in_Z.push_back(0);
    bid_last.push_back(0);
  }
}

bool driving(int state) {
  const int s = STRENGTH[state];
  return s == LS_STRENGTH_ACTIVE || s == LS_STRENGTH_UNKNOWN_ACTIVE;
}
bool floating(int state) { return state == LS_F0 || state == LS_F1 || state == LS_FX; }
// Drivers that depend on unscanned state elements: their conflicts are counted but do not reject
// or drop a vector.
bool tolerant(const wire_link* w) { return (w->classes & ATG_SRC_UNSCANNED) != 0; }

// The port test (inside a trial): 1 when port i conflicts.
bool port_conflicts(const bidir_port_rec* b, size_t i) {
  const int p = bid_vec_idx[i];
  if (p < 0 || p >= nbr_PI + 4) return false;
  const int c = atg_get_vec_char(p) - '0';
  // Only a port the vector drives with 0 or 1 can conflict. A 'Z' gives 90 - 48 = 42 and passes,
  // so a port already released is not reported again.
  if (c != 0 && c != 1) return false;
  bid_last[i] = static_cast<char>('0' + c);
  const int s = sim_get_net_state(b->bus_net);
  if (s == LS_C) return true;
  if (floating(s) || b->bus_gate < 1 || b->bus_gate >= no_gate) return false;
  const atg_gate* w = gate_buf[b->bus_gate];
  for (int k = 0; k < w->no_fanin; ++k) {
    const int n = w->in_nets[k];
    // Any driving input of the bus gate other than feed_net is a conflict, whatever its value:
    // agreeing with the vector does not excuse it.
    if (n != b->feed_net && n > 0 && n <= net_count && driving(sim_get_net_state(n))) return true;
  }
  return false;
}

// The bus test (inside a trial): the number of driving drivers, or 0 when
// the bus passes.
int bus_drivers_on(const wire_link* w) {
  if (w->drivers == nullptr || w->element < 1 || w->element >= no_gate) return 0;
  const int s = sim_get_el_out_state(w->element);
  // Mode 1 looks only at a bus in state LS_C; mode 2 takes any bus that is not floating. Two
  // drivers with the same value are thus counted in mode 2 only. A result of 1 also passes, since
  // callers act from 2 upwards.
  if (!(s == LS_C || (!floating(s) && conflict_check_mode == 2))) return 0;
  int n = 0;
  for (const wire_driver* d = w->drivers; d != nullptr; d = d->next)
    if (d->input_net > 0 && d->input_net <= net_count && driving(sim_get_net_state(d->input_net))) ++n;
  return n;
}

void empty_PI_link() {
  spool_PI_list(PI_link);
  PI_link = nullptr;
}

// Which entries of PI_link a successful repair collects.
enum collect_kind { COLLECT_INPUTS = 1, COLLECT_SCANNED = 2 };

void collect(int kinds, fix_list* inputs, fix_list* scanned) {
  for (const double_link* l = PI_link; l != nullptr; l = l->next) {
    const int g = l->gate;
    if (g < 1 || g >= no_gate) continue;
    const int v = gate_buf[g]->values[0];
    // Entries the search left without a definite 0 or 1 need no fix.
    if (v != 0 && v != 1) continue;
    if ((kinds & COLLECT_INPUTS) && g > no_comp && inputs != nullptr) inputs->emplace_back(g, v);
    if ((kinds & COLLECT_SCANNED) && g <= no_comp && gate_buf[g]->scan_mark != 0 && scanned != nullptr)
      scanned->emplace_back(g, v);
  }
}

// Repairs one conflicting bus with n driving drivers; returns what is left
// of n (resolved when 1 or less).
int repair_bus(wire_link* w, int n, int mode, int* recheck, int kinds, fix_list* inputs, fix_list* scanned) {
  // One driver may stay on, so the loop ends at n = 1: from 3 driving drivers, two have to be
  // switched off.
  for (wire_driver* d = w->drivers; d != nullptr && n > 1; d = d->next) {
    if (!(d->input_net > 0 && d->input_net <= net_count && driving(sim_get_net_state(d->input_net)))) continue;
    if (justify_bus_driver_off(d, mode, recheck)) {
      collect(kinds, inputs, scanned);
      --n;
    }
    // Done after a failure too, because the search can return with entries still in the list.
    empty_PI_link();
  }
  return n;
}

void write_port_marks_and_fixes(const fix_list& fixes) {
  for (size_t i = 0; i < bid_in_Z.size(); ++i)
    if (bid_in_Z[i] == 'Z') atg_put_vec_char(bid_vec_idx[i], 'Z');
  // Fixes come after the marks, so a fix for a port's own position replaces its 'Z'. Of two fixes
  // for one gate, the later stays.
  for (const auto& [g, v] : fixes) atg_put_vec_char(g - no_comp - 1, static_cast<char>('0' + v));
}

// Tests every port: 'Z' marks; true when one conflicts.
bool test_ports() {
  // The loop does not stop at the first conflict, because each port needs its own fresh mark.
  bool pending = false;
  size_t i = 0;
  for (const bidir_port_rec* b = bidir_struct_list_bidis; b != nullptr; b = b->next, ++i) {
    bid_in_Z[i] = 0;
    if (port_conflicts(b, i)) {
      bid_in_Z[i] = 'Z';
      pending = true;
    }
  }
  return pending;
}

void replace_stimulus(pin_cond* S, const fix_list& fixes) {
  // Only conditions already in the stimulus are changed; a gate that is not in it is not added.
  for (const auto& [g, v] : fixes)
    for (pin_cond* c = S; c != nullptr; c = c->next)
      if (c->object == g) c->value = v;
}

bool nothing_to_check() { return bidir_struct_list_bidis == nullptr && check_wire_bus_list == nullptr; }

// The two scan-in checks; variant 4 simulates the present vector first in
// each trial and never applies the repaired vector.
int scan_in_check(pin_cond** S, bool variant4) {
  if (nothing_to_check()) return 0;
  ensure_port_arrays();
  pin_cond* s = S != nullptr ? *S : nullptr;
  int recheck = 0;
  // The first round may change scanned elements only (mode 2). What it cannot resolve is ignored
  // here, because the second round simulates the changed stimulus and judges again.
  if (check_wire_bus_list != nullptr && conflict_check_mode != 0) {
    fix_list scanned;
    {
      atg_trial trial;
      if (variant4) trial_vector_vozo();
      sim_assign_pscan_vector(s);
      fault_controller();
      for (wire_link* w = check_wire_bus_list; w != nullptr; w = w->next) {
        const int n = bus_drivers_on(w);
        if (n >= 2) repair_bus(w, n, 2, &recheck, COLLECT_SCANNED, nullptr, &scanned);
      }
    }
    // The caller's conditions are changed in place, so the next sim_assign_pscan_vector already
    // loads the repaired values.
    replace_stimulus(s, scanned);
  }
  bool pending = false, failed = false, conflicted = false;
  fix_list inputs, scanned;
  {
    atg_trial trial;
    if (variant4) trial_vector_vozo();
    sim_assign_pscan_vector(s);
    fault_controller();
    pending = test_ports();
    conflicted = pending;
    if (conflict_check_mode != 0) {
      for (wire_link* w = check_wire_bus_list; w != nullptr && !failed; w = w->next) {
        int n = bus_drivers_on(w);
        if (n < 2) continue;
        pending = conflicted = true;
        // Mode 3 leaves both inputs and scanned elements free, so both kinds are collected.
        n = repair_bus(w, n, 3, &recheck, COLLECT_INPUTS | COLLECT_SCANNED, &inputs, &scanned);
        if (n >= 2) {
          ++w->counter;
          if (!tolerant(w)) failed = true;
        }
      }
    }
  }
  replace_stimulus(s, scanned);
  if (failed) return 1;
  if (!pending) return 0;
  write_port_marks_and_fixes(inputs);
  // Variant 4 reports a conflict even if it was repaired. Returning here also ends the nesting:
  // the call of variant 4 below cannot reach that line again.
  if (variant4) return conflicted ? 1 : 0;
  if (timeplate_forces_clock && (check_bidirectional_conflicts2() == 1 || check_bidirectional_conflicts4(S) == 1))
    return 1;
  vector_vozo();
  return 0;
}

}  // namespace

char bid_last_driven(int i) {
  // An index outside the arrays gives 0, as does any index before the first check has filled them.
  return i >= 0 && static_cast<size_t>(i) < bid_last.size() ? bid_last[static_cast<size_t>(i)] : 0;
}

int justify_bus_driver_off(wire_driver* d, int mode, int* recheck) {
  // 1. A clean model.
  empty_PI_link();
  FAIL = DOUBTFUL = 0;
  zap_gate_buf();
  // 2. The enable's driving gate takes the off value.
  if (d->off_value != 0 && d->off_value != 1) return 0;
  if (d->control_net < 1 || d->control_net > no_net) return 0;
  // target is shared with the search, so each return after this point puts the old value back
  // first.
  const int saved_target = target;
  target = net_gate_map[d->control_net];
  // An enable tied to a supply through buffers and inverters cannot be
  // switched off by any input (the driver's input list is empty then).
  inversion_count = 0;
  const int source = find_set_reset_source(target);
  if (is_supply_gate_num(source)) {
    // Example: supply 1 behind one inverter gives 1 ^ 1 = 0. With off value 0 the driver is
    // already off and the work goes on; with off value 1 it can never be switched off.
    const int tied = (is_supply1_gate_num(source) ? 1 : 0) ^ inversion_count;
    if (tied != d->off_value) {
      target = saved_target;
      return 0;
    }
  }
  imply_value(target, d->off_value);
  // 3. The requirement; its own input list is replaced by the driver's.
  generate_consis_s();
  create_PI_list();
  empty_PI_link();
  while (jfront != nullptr) {
    frontier_rec* n = jfront->next;
    // Each record goes back to the pool singly; next is saved first because the push overwrites
    // it.
    jfront->next = frontier_pool;
    frontier_pool = jfront;
    jfront = n;
  }
  jrear = nullptr;
  target = saved_target;
  // A copy of the driver's list: the search relinks the list it works on.
  double_link* tail = nullptr;
  for (const double_link* s = d->sources; s != nullptr; s = s->next) {
    double_link* l = alloc_double_link();
    l->gate = s->gate;
    const atg_gate* g = gate_buf[s->gate];
    const int v = g->no_outputs > 0 && g->out_nets != nullptr ? sim_get_net_active_state(g->out_nets[0]) : ATG_VX;
    l->value = static_cast<int16_t>(v);
    l->previous = tail;
    if (tail != nullptr) tail->next = l;
    else PI_link = l;
    tail = l;
  }
  // 4. Fixed entries are propagated and leave the list.
  double_link* prev = nullptr;
  for (double_link* l = PI_link; l != nullptr;) {
    double_link* next = l->next;
    const int g = l->gate;
    const bool state = g >= 1 && g <= no_comp;
    const bool unscanned = state && gate_buf[g]->scan_mark == 0;
    bool fixed = false;
    // Mode 1 holds all state elements and frees the inputs; mode 2 holds inputs and unscanned
    // elements; mode 3 holds unscanned elements only.
    if (mode == 1) fixed = state;
    else if (mode == 2) fixed = !state || unscanned;
    else fixed = unscanned;
    if (fixed) {
      // The result rests on a state element that is still unknown, so the caller is asked to
      // simulate again.
      if (mode == 1 && state && sim_get_el_out_active_state(g) == ATG_VX && recheck != nullptr) *recheck = 1;
      if (prev != nullptr) prev->next = next;
      else PI_link = next;
      if (next != nullptr) next->previous = prev;
      // spool_PI_list takes a whole chain; without cutting the links, the rest of the working list
      // would go to the pool too.
      l->next = l->previous = nullptr;
      spool_PI_list(l);
      propagate_value(g);
      if (FAIL) return 0;
    } else {
      prev = l;
    }
    l = next;
  }
  // 5. The free entries.
  consistency();
  return FAIL == 0;
}

int check_bidirectional_conflicts2() {
  if (nothing_to_check()) return 0;
  ensure_port_arrays();
  bool pending = false;
  int recheck = 0;
  fix_list fixes;
  {
    atg_trial trial;
    if (!trial_vector_vozo()) return 0;
    pending = test_ports();
    if (conflict_check_mode != 0) {
      for (wire_link* w = check_wire_bus_list; w != nullptr; w = w->next) {
        int n = bus_drivers_on(w);
        if (n < 2) continue;
        pending = true;
        n = repair_bus(w, n, 1, &recheck, COLLECT_INPUTS, &fixes, nullptr);
        if (n >= 2) {
          ++w->counter;
          // Leaves before anything is written, so the vector keeps its old values.
          if (!tolerant(w)) return 1;
        }
      }
    }
  }
  if (pending) write_port_marks_and_fixes(fixes);
  // Only a repair that met an unknown state element needs the second trial, which simulates the
  // repaired vector and counts what remains without repairing.
  if (!recheck || conflict_check_mode == 0) return 0;
  int result = 0;
  atg_trial trial;
  trial_vector_vozo();
  for (wire_link* w = check_wire_bus_list; w != nullptr; w = w->next) {
    if (bus_drivers_on(w) < 2) continue;
    ++w->counter;
    if (!tolerant(w)) result = 1;
  }
  return result;
}

int check_bidirectional_conflicts() {
  if (nothing_to_check()) return 0;
  ensure_port_arrays();
  // 64 bits: 5 x cpu_limit overflows int for a large -time.
  const int64_t bound = cpu_limit < 50 ? 250 : 5 * static_cast<int64_t>(cpu_limit);
  for (int pass = 1;; ++pass) {
    if (static_cast<int64_t>(xpt_cpu_time()) - begin_cpu_time > bound) {
      termination_code = 'T';
      return 1;
    }
    bool repaired = false;
    // The walk moves this global through the sequence; it is put back after each pass.
    vector_link* saved_current = vector_seq_current;
    {
      atg_trial trial;
      for (vector_link* f = vector_seq_head; f != nullptr; f = f->next) {
        trial_atg_vec_setup(f);
        vector_seq_current = f;
        if (!trial_vector_vozo()) continue;
        size_t i = 0;
        for (const bidir_port_rec* b = bidir_struct_list_bidis; b != nullptr; b = b->next, ++i) {
          if (!port_conflicts(b, i)) continue;
          force_vec(b->input_gate, 8);
          repaired = true;
        }
        if (conflict_check_mode == 0) continue;
        for (wire_link* w = check_wire_bus_list; w != nullptr; w = w->next) {
          int n = bus_drivers_on(w);
          if (n < 2) continue;
          bool drop = false;
          // Passes 1 and 2 try repairs. From pass 3 on, vectors with an intolerable conflict are
          // dropped instead, so that repairs undoing each other cannot go on forever.
          if (pass <= 2) {
            int recheck = 0;
            fix_list fixes;
            n = repair_bus(w, n, 1, &recheck, COLLECT_INPUTS, &fixes, nullptr);
            for (const auto& [g, v] : fixes) force_vec(g, v);
            // Set even if the repair failed, so that another pass simulates the outcome.
            repaired = true;
            if (n >= 2 && pass == 2) {
              ++w->counter;
              drop = !tolerant(w);
            }
          } else {
            ++w->counter;
            drop = !tolerant(w);
            // A tolerated conflict does not ask for another pass; otherwise it would keep the loop
            // running until the time bound.
            if (drop) repaired = true;
          }
          if (drop) {
            // Only the conditions go back to the pool. The vector's link stays in the sequence, so
            // the walk can continue from f->next.
            spool_pin_cond_list(f->conditions);
            f->conditions = nullptr;
            break;
          }
        }
      }
    }
    vector_seq_current = saved_current;
    // The loop ends after a complete pass that changed nothing.
    if (!repaired) return 0;
  }
}

int check_bidirectional_conflicts3(pin_cond** S) { return scan_in_check(S, false); }

int check_bidirectional_conflicts4(pin_cond** S) { return scan_in_check(S, true); }
