// Per-fault entry and test completion of the sequential search (see
// atg_seq_fault.h).
#include "atg/atg_seq_fault.h"

#include "atg/atg_conflicts.h"
#include "atg/atg_dalg.h"
#include "atg/atg_drivab.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_frame_memo.h"
#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_justify.h"
#include "atg/atg_seq_reach.h"
#include "atg/atg_seq_targets.h"
#include "atg/atg_settings.h"
#include "atg/atg_this_vector.h"
#include "atg/atg_vecseq.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

int justification_completed = 0;
int fault_reached = 0;
int forced_consis = 0;
int scan_in_values = 0;
int no_frame_backups = 0;
int clock_decision = 0;
int clock_decision_used = 0;

namespace {


bool scan_in_use() { return scan_flag || save_use_partial_scan_flag; }

// The faulty value as every rule reads it: X outside the fault's reach
// reads as the good value.
int effective_faulty(int g) {
  const atg_gate* r = gate_buf[g];
  if (r->values[1] == ATG_VX && r->drive_d >= ATG_IMPOSSIBLE && r->drive_dbar >= ATG_IMPOSSIBLE) return r->values[0];
  return r->values[1];
}

int known(int v) { return v == 0 || v == 1 ? v : ATG_VX; }

// The required good and faulty value of a gate; the combinational search
// keeps both in values[0] (D, D-bar).
void required(int g, int& good, int& faulty) {
  const int v = gate_buf[g]->values[0];
  if (v == ATG_VD || v == ATG_VDBAR) {
    good = v == ATG_VD ? 1 : 0;
    faulty = 1 - good;
    return;
  }
  good = known(v);
  faulty = podem_flag ? good : known(effective_faulty(g));
}

bool fault_site_excited() {
  if (faulty_gate < 1 || faulty_gate >= no_gate) return false;
  const int good = gate_buf[faulty_gate]->values[0];
  const int f = effective_faulty(faulty_gate);
  if ((good == 0 && f == 1) || (good == 1 && f == 0)) return true;
  return podem_flag && (good == ATG_VD || good == ATG_VDBAR);
}

}  // namespace

void process_fault() {
  // 1, 2. Interrupt, the fault's clock and code.
  if (sim_interrupt_trapped_flag) sim_interrupt_handler();
  cpu_bound = 0;
  termination_code = 'D';
  begin_cpu_time = xpt_cpu_time();
  seq_backtracks = 0;
  // 3, 4. Drive marks, clock decisions, no target yet.
  flip_flop_init();
  clock_decision = 0;
  target = -1;
  clock_decision_used = 0;
  // Every fault starts with the completion flags clear: the combinational
  // path returns below and completes through post_process_fault, which
  // must not see the previous fault's success.
  justification_completed = 0;
  fault_reached = 0;
  scan_in_values = 0;
  back_frames = 0;
  frame_memo_clear();
  if (tgt_list == nullptr) return;
  seq_reach_prepare();
  seq_search_targets();
  seq_reach_release();
}

void post_process_fault(int frames_exceeded, int target_frames_exceeded_flag) {
  // 1. The fault frame's inputs go into the current record.
  create_vector_back_link();
  add_new_inp_vals(ff_count == 0 ? 1 : 0);
  check_just_completion();
  // 2, 3. The code.
  if (justification_completed) termination_code = 'D';
  else if (frames_exceeded) termination_code = 'S';
  else if (FAIL == 1 && termination_code == 'D') termination_code = 'U';
  ++back_frames;
  // 4. Apply.
  if (FAIL == 0 && (target_frames_exceeded_flag == 0 || spit_vectors)) {
    apply_vector_sequence(1);
    return;
  }
  // 5. Give up the sequence.
  if (clock_decision_used) {
    clock_decision_used = 0;
    clock_decision = 1;
  } else {
    clock_decision = 0;
  }
  spool_vector_seq();
  FAIL = 1;
}

void apply_vector_sequence(int scan_out) {
  // 1. Scan-in values the search needs.
  atg_links.discard_partial_scan_stimuli(0);
  if (scan_in_values || scan_was_deferred) atg_links.insert_values();
  // 2. Supplementary vectors before the test.
  if (supp_frame_reqd) create_supp_vectors();
  // 3. A new state of the feedback elements.
  if (comb_loops_flag && !try_present_state) create_seq_to_set_new_state();
  // 4. The scan-in.
  if (scan_in_use() && pscan_struct.scan_in_list != nullptr && atg_links.ps_deactivate_ffs(pscan_struct.scan_in_list))
    atg_links.vozo_DO_change_these_FFs_to_given_vals(&pscan_struct.scan_in_list, 1);
  // 5. Conflicts refuse the test.
  if (atg_links.check_bidirectional_conflicts() != 0) {
    spool_vector_seq();
    FAIL = 1;
    return;
  }
  // 6. Pending scan operations.
  if (scan_in_use()) atg_links.process_waiting_scan_in_outs();
  // 7. The records, earliest first.
  create_stimuli();
  // 8. Scan-out.
  vector_seq_head = vector_seq_tail = vector_seq_current = nullptr;
  atg_links.flush_faults_in_pscanFFs(scan_out, 1);
}

void check_just_completion() {
  // 1.
  if (FAIL) return;
  scan_in_values = 0;
  justification_completed = 1;
  // 2.
  if (!fault_reached && fault_site_excited()) fault_reached = 1;
  const fault_id id = make_fault_id(faulty_gate, cur_flt_origin_num);
  bool incomplete = false, held = false;
  const bool reached = fault_reached != 0;
  for (int i = 0; i < ff_count && flip_flop_array != nullptr && !incomplete; ++i) {
    const int el = flip_flop_array[i].gate;
    if (el < 1 || el >= no_gate) continue;
    int g, f;
    required(el, g, f);
    // The simulated good and faulty states are pure queries (the faulty
    // one walks the element's effects): read only where a rule needs them;
    // an element whose required values are both X needs neither.
    int pg_read = -1, pf_read = -1;
    auto pg = [&] { return pg_read >= 0 ? pg_read : (pg_read = natg_get_el_out_active_state(el)); };
    auto pf = [&] { return pf_read >= 0 ? pf_read : (pf_read = natg_get_el_out_fault_state(el, id)); };
    const bool scan = (gate_buf[el]->scan_mark & 1) != 0;
    const bool output_site = el == faulty_gate && gate_input_test == 0;
    if (reached) {
      // 3.
      if (g != ATG_VX && g != pg()) {
        if (!scan) {
          incomplete = true;
          break;
        }
        scan_in_values = 1;
      }
      if (f == ATG_VX || f == g) continue;
      if (f != pf()) {
        if (g != ATG_VX || f != pg()) {
          if (g == ATG_VX && scan) {
            scan_in_values = 1;
            continue;
          }
          incomplete = true;
          break;
        }
        continue;
      }
      if (g != ATG_VX && !output_site) {
        held = true;
        if (scan_in_values) break;
      }
      continue;
    }
    // 4.
    if (g == ATG_VX) {
      if (f == ATG_VX || f == pf() || f == pg()) continue;
    } else if (f == ATG_VX || f == g) {
      if (g == pg()) continue;
    } else {
      if (g != pg() || f != pf()) {
        incomplete = true;
        break;
      }
      if (!output_site) {
        fault_reached = 1;
        held = true;
        if (scan_in_values) break;
      }
      continue;
    }
    if (scan) {
      scan_in_values = 1;
      continue;
    }
    incomplete = true;
  }
  if (incomplete && !reached) fault_reached = 0;
  // 5. A scan-in would destroy a held fault effect.
  if (held && scan_in_values) incomplete = true;
  if (incomplete) justification_completed = 0;
}
