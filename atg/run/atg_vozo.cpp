// Vector application and trial simulation (see atg_vozo.h).
#include "atg/atg_vozo.h"

#include <algorithm>
#include <cstring>

#include "atg/atg_commands.h"
#include "atg/atg_compaction.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_random_fill.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/kernel/sim_state_save.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_vec_reader.h"

int vector_was_created = 0;
int vozo_time = 0;
int random_vec_count = 0;

// -dirad_vozo_test: atg_target_validation_flag (kept only where the
// validation mode runs).

int atg_put_vec_char(int p, char c) {
  if (incoming_vector_array == nullptr || p < 0 || p >= nbr_PI + 4 || p >= in_pin_count + 4) return 0;
  incoming_vector_array[p] = c;
  return 1;
}

char atg_get_vec_char(int p) {
  if (incoming_vector_array == nullptr || p < 0 || p >= nbr_PI + 4 || p >= in_pin_count + 4) return 0;
  return incoming_vector_array[p];
}

int atg_is_supply_position(int p) {
  return is_num_in_num_list(p, VCC_vec_index_list) || is_num_in_num_list(p, GND_vec_index_list);
}

namespace {

// The supply positions among input positions 0 .. in_pin_count + 3, one
// flag each (refilled per use: tests set the supply lists directly).
const std::vector<char>& supply_positions() {
  static std::vector<char> flags;
  atg_mark_supply_positions(flags, in_pin_count + 4, false);
  return flags;
}

}  // namespace

int atg_build_sim_vector() {
  if (vector_array == nullptr || incoming_vector_array == nullptr) return 0;
  copy_to_old_vec();
  assert_global_pin_freeze();
  const std::vector<char>& supply = supply_positions();
  int k = 0;
  for (int p = 0; k < in_pin_count && p < in_pin_count + 4; ++p) {
    if (supply[static_cast<size_t>(p)]) continue;
    vector_array[++k] = static_cast<char>(convl(incoming_vector_array[p]));
  }
  if (old_vector_array == nullptr) return 1;
  return std::memcmp(vector_array + 1, old_vector_array + 1, static_cast<size_t>(in_pin_count > 0 ? in_pin_count : 0)) != 0;
}

atg_trial::atg_trial() : vector_count_(vector_count) {
  trial_lsimg = 1;
  save_ckt_state_on_mem(0);
  if (old_vector_array != nullptr) old_vector_.assign(old_vector_array, old_vector_array + in_pin_count + 1);
}

atg_trial::~atg_trial() {
  restore_ckt_state_on_mem(0);
  vector_count = vector_count_;  // the slot's restore counts a vector 0 as 1
  if (old_vector_array != nullptr && !old_vector_.empty()) std::copy(old_vector_.begin(), old_vector_.end(), old_vector_array);
  trial_lsimg = 0;
}

int trial_vector_vozo() {
  if (!atg_build_sim_vector()) return 0;
  vector_assign();
  // A trial simulates the good machine only; the genetic fill's breeding
  // step is left out so that the trial changes nothing of the run.
  if (trial_lsimg) fault_controller();
  else atg_fault_controller();
  return 1;
}

void trial_atg_vec_setup(vector_link* frame) {
  if (frame == nullptr) return;
  for (pin_cond* c = frame->conditions; c != nullptr; c = c->next) {
    if (c->value == 8) c->value = 42;
    atg_put_vec_char(c->object - no_comp - 1, static_cast<char>('0' + c->value));
  }
}

namespace {

int floating_state(int s) { return s == LS_F0 || s == LS_F1 || s == LS_FX; }

void count_flip_flops() {
  for (int i = 0; i < ff_count && flip_flop_array != nullptr; ++i) {
    flip_flop_rec& f = flip_flop_array[i];
    const int v = sim_get_el_out_active_state(f.gate);
    if (v == 0) {
      ++f.vectors0;
      if (f.last_value == 1) ++f.transitions0;
    } else if (v == 1) {
      ++f.vectors1;
      if (f.last_value == 0) ++f.transitions1;
    }
    f.last_value = static_cast<int8_t>(v);
    if (!scan_flag || f.gate < 1 || f.gate >= no_gate) continue;
    const atg_gate* g = gate_buf[f.gate];
    if (g->no_fanin < 2 || g->in_nets == nullptr) continue;
    const int ck = g->in_nets[1];
    if (ck < 1 || ck > net_count) continue;
    if (sim_get_net_active_state(ck) == 1 ||
        (implicit_clock_flag && net_array[ck].change_time > f.clock_time))
      f.clock_time = wheel_timestep;
  }
}

}  // namespace

void vector_vozo() {
  const int start = xpt_cpu_time();
  // 1, 2. The simulator vector; an unchanged one is not simulated.
  const int changed = atg_build_sim_vector();
  if (!changed && !atg_target_validation_flag && !reading_vector_file) return;
  if (changed) vector_was_created = 1;
  atg_compaction_note_vector();
  // 3. Pending scan operations.
  if (scan_flag || save_use_partial_scan_flag) process_waiting_scan_in_outs();
  // 4. Fault simulation (on the gate model while the fault loop drops
  // faults by its own simulation).
  if (!atg_parallel_drops()) vector_assign();
  atg_fault_controller();
  // 5. Tri-state outputs.
  for (tri_state_po_rec* t = tri_state_POs; t != nullptr; t = t->next) {
    if (floating_state(sim_get_net_state(t->net))) {
      ++t->total;
      ++t->run;
    } else {
      t->run = 0;
    }
  }
  // 6. Inputs: the j-th non-supply input.
  const std::vector<char>& supply = supply_positions();
  int j = 0;
  for (int p = 0; j < in_pin_count && p < in_pin_count + 4; ++p) {
    if (supply[static_cast<size_t>(p)]) continue;
    ++j;
    if (j > nbr_PI) break;
    if (incoming_vector_array[p] == '0') ++zeros_count_array[j];
    else if (incoming_vector_array[p] == '1') ++ones_count_array[j];
  }
  // 7. Flip-flops.
  count_flip_flops();
  // 8. Outputs.
  for (po_transition_rec* p = PO_transition_count_list; p != nullptr; p = p->next) {
    const int v = atg_parallel_drops() ? atg_parallel_net_value(p->net) : sim_get_net_active_state(p->net);
    if (v == 1) {
      ++p->vectors1;
      if (p->last == 0) ++p->to1;
    } else if (v == 0) {
      ++p->vectors0;
      if (p->last == 1) ++p->to0;
    }
    p->last = static_cast<int16_t>(v);
  }
  // 9. The next vector starts with idle clocks.
  if (implicit_clock_flag) {
    for (clock_input_rec* c = clock_input_list; c != nullptr; c = c->next) {
      if (atg_put_vec_char(c->gate - no_comp - 1, c->second) && c->position >= 1 && c->position <= in_pin_count)
        vector_array[c->position] = static_cast<char>(convl(c->second));
    }
  }
  // 10. Time and the vector limit.
  vozo_time += xpt_cpu_time() - start;
  // vector_count is the next vector's number: the run ends right after
  // vector vector_limit + 1.
  // The end of run's own pending scan-in may apply a vector past the limit
  // (a repair of its conflict check): that must not start a second end of
  // run, which would exit before the scan-in observes the held faults.
  // The compaction's kept vectors are never more than the run applied.
  if (vector_count - 1 > vector_limit && !atg_end_of_run_active && !atg_compaction_reapplying()) {
    sim_xpt_err(3, 15, "Vector Count Limit Exceeded.  ATG Terminated \n");
    call_atg_terminate(0);
  }
}
