// Stand-ins of the test generator's later stages (see atg_standins.h).
#include "atg/atg_standins.h"

#include <cstdio>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_random_fill.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/atg_standins.h"
#include "sim/control/sim_options.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"

ffb_link* ffb_list = nullptr;
frontier_rec* front = nullptr;
frontier_rec* rear = nullptr;
mod_link* tgt_list = nullptr;
int clock_fail_flag = 0;
int which_ram_used = 0;
int which_ram = 0;
int deferred_scan_used = 0;
int compact_flag = 0;
int atg_mode = 0;
pin_cond* SR_PI_pin_nbr = nullptr;
int ps_join_clocks_flag = 0;

void dep_look_for_loops() {
  sim_xpt_err(2, 301, "Can't find any combinational loops. Will continue normal processing.");
  comb_loops_flag = 0;
}

void cut_all_loops() {}

void create_feedback_list() {}

void comp_drivability() {
  // Nothing measured: an empty target list that proves nothing.
  DOUBTFUL = 1;
}

void process_fault() {
  termination_code = 'D';
  begin_cpu_time = xpt_cpu_time();
  for (num_descr* n = ff_list; n != nullptr; n = n->next)
    if (n->number > 0 && n->number < no_gate) gate_buf[n->number]->ff_drive_mark = 255;
  if (tgt_list == nullptr) return;
  termination_code = 'U';
  DOUBTFUL = 1;
}

void post_process_fault(int, int) {
  if (FAIL) {
    termination_code = 'U';
    return;
  }
  termination_code = 'D';
  // The fault frame of a circuit without state elements: known inputs are
  // written; an unassigned input keeps its previous value, or with
  // -randomize_inps gets a random bit.
  for (int g = no_comp + 1; g <= no_comp + nbr_PI; ++g) {
    const int p = g - no_comp - 1;
    if (p >= nbr_PI + 4) continue;
    switch (gate_buf[g]->values[0]) {
      case ATG_V0: case ATG_VDBAR: incoming_vector_array[p] = '0'; break;
      case ATG_V1: case ATG_VD: incoming_vector_array[p] = '1'; break;
      case ATG_VZ: incoming_vector_array[p] = 'Z'; break;
      default:
        if (!min_changes) incoming_vector_array[p] = rand_one_bit_value() ? '1' : '0';
        break;
    }
  }
  vector_vozo();
}

void vector_vozo() {
  const int start = xpt_cpu_time();
  assert_global_pin_freeze();
  for (int i = 1; i <= in_pin_count; ++i) vector_array[i] = static_cast<char>(convl(incoming_vector_array[i - 1]));
  sim_setup_timepl_for_vector(1);
  sim_load_atg_vector_into_timepl();
  sim_assign_timepl();
  atg_fault_controller();
  for (tri_state_po_rec* t = tri_state_POs; t != nullptr; t = t->next) {
    const int v = sim_get_net_state(t->net);
    if (v == LS_FX || v == LS_F0 || v == LS_F1) {
      ++t->total;
      ++t->run;
    } else {
      t->run = 0;
    }
  }
  for (int i = 1; i <= in_pin_count; ++i) {
    if (incoming_vector_array[i - 1] == '0') ++zeros_count_array[i];
    else if (incoming_vector_array[i - 1] == '1') ++ones_count_array[i];
  }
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
  }
  for (po_transition_rec* p = PO_transition_count_list; p != nullptr; p = p->next) {
    const int v = sim_get_net_active_state(p->net);
    if (v == 1) {
      ++p->vectors1;
      if (p->last == 0) ++p->to1;
    } else if (v == 0) {
      ++p->vectors0;
      if (p->last == 1) ++p->to0;
    }
    p->last = static_cast<int16_t>(v);
  }
  vozo_time += xpt_cpu_time() - start;
  if (vector_count > vector_limit) {
    sim_xpt_err(3, 15, "Vector Count Limit Exceeded.  ATG Terminated \n");
    call_atg_terminate(0);
  }
}

void load_feedback_elems() {}
void classify_flip_flops() {}
void deactivate_SR(int) {}
int vozo_DO_change_these_FFs_to_given_vals(pin_cond**, int) { return 0; }
int ps_deactivate_ffs(pin_cond*) { return 0; }
void ps_enable_or_clock_scanFF(pin_cond*) {}
int flush_faults_in_pscanFFs(int, int) { return 0; }
int process_waiting_scan_in_outs() { return 0; }
void ps_report_on_scan_violations() {}

int forced_consis = 0;
int no_frame_backups = 0;
int clock_decision = 0;
int clock_decision_used = 0;
int fault_reached = 0;
int justification_completed = 0;
int scan_in_values = 0;

void add_new_inp_vals(int) {
  for (int g = no_comp + 1; g <= no_comp + nbr_PI; ++g) {
    const int v = gate_buf[g]->values[0];
    if (v == 0 || v == 1 || v == ATG_VZ) append_vec(g, v);
  }
}

void check_just_completion() {
  if (FAIL) return;
  scan_in_values = 0;
  justification_completed = 1;
  for (int k = 0; k < ff_count; ++k) {
    const atg_gate* r = gate_buf[flip_flop_array[k].gate];
    if (r->values[0] != ATG_VX || r->values[1] != ATG_VX) justification_completed = 0;
  }
}

void spool_vector_seq() {
  for (vector_link* r = vector_seq_head; r != nullptr;) {
    vector_link* next = r->next;
    spool_pin_cond_list(r->conditions);
    r->conditions = nullptr;
    r->previous = nullptr;
    r->next = vector_seq_pool;
    vector_seq_pool = r;
    r = next;
  }
  vector_seq_head = vector_seq_tail = vector_seq_current = nullptr;
}

void create_stimuli() { spool_vector_seq(); }
int discard_partial_scan_stimuli(int pass) { return pass; }
void insert_values() {}
int check_bidirectional_conflicts() { return 0; }

int natg_get_el_out_active_state(int el) {
  const atg_gate* r = gate_buf[el];
  if (r->no_outputs < 1 || r->out_nets == nullptr) return ATG_VX;
  const int v = sim_get_net_active_state(r->out_nets[0]);
  return v == 0 || v == 1 ? v : ATG_VX;
}

void set_initial_relation() {
  for (int g = 1; g < no_gate; ++g) {
    atg_gate* r = gate_buf[g];
    const bool reach = r->drive_d < ATG_IMPOSSIBLE || r->drive_dbar < ATG_IMPOSSIBLE;
    r->relation = static_cast<int8_t>(g <= no_comp && reach ? 0 : 2);
  }
}
