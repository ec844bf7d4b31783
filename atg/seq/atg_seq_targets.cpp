// The per-target search of process_fault (see atg_seq_targets.h).
#include "atg/atg_seq_targets.h"

#include "atg/atg_back_frame.h"
#include "atg/atg_dalg.h"
#include "atg/atg_drivab.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_frame_reqs.h"
#include "atg/atg_gate.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_seq_justify.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

namespace {

atg_gate* G(int g) { return gate_buf[g]; }

void release_frontier() {
  while (jfront != nullptr) {
    frontier_rec* f = jfront;
    jfront = f->next;
    G(f->gate)->jmarks = 0;
    f->next = frontier_pool;
    frontier_pool = f;
  }
  jrear = nullptr;
}

void apply_output_fault() {
  if (gate_input_test == 0 && faulty_gate > 0 && faulty_gate < no_gate) {
    G(faulty_gate)->values[1] = static_cast<int8_t>(stuck_val & 0xff);
    seq_add_to_modin(faulty_gate, -1, 0, 1);
  }
}

// The fault site carries the effect (or the combinational generator's D).
bool site_excited() {
  if (faulty_gate < 1 || faulty_gate >= no_gate) return false;
  const int good = G(faulty_gate)->values[0], faulty = seq_value(faulty_gate, 1);
  if ((good == 0 && faulty == 1) || (good == 1 && faulty == 0)) return true;
  return podem_flag && (good == ATG_VD || good == ATG_VDBAR);
}

void make_previous_current() {
  create_vector_back_link();
  if (vector_seq_current != nullptr && vector_seq_current->previous != nullptr)
    vector_seq_current = vector_seq_current->previous;
}

enum class frame_result { complete, next, failed, limit };

// One earlier time frame.
frame_result back_frame() {
  if (sim_interrupt_trapped_flag) sim_interrupt_handler();
  // A frame that needs no backtracking never reaches the justification's
  // time check: the limit is read before each frame as well.
  if (seq_time_limit_reached()) return frame_result::failed;
  set_another_back_frame();
  imply_check();
  if (FAIL) {
    clock_fail_flag = 1;
  } else {
    justify_and_pop();
    if (FAIL) clock_fail_flag = 1;
    if (!FAIL) {
      impose_close_latch_reqs();
      imply_check();
      if (!FAIL) {
        justify_and_pop();
        if (FAIL) clock_fail_flag = 1;
      }
    }
  }
  clear_close_latch_reqs();
  FAIL = DOUBTFUL = 0;
  if (!fault_reached && site_excited()) fault_reached = 1;
  make_previous_current();
  add_new_inp_vals(0);
  if (supp_frame_reqd) {
    transfer_prev_to_supp5();
    justification_completed = 1;
    fault_reached = 1;
    return frame_result::complete;
  }
  xform_prev_to_current_frame();
  imply_check();
  if (FAIL) {
    if (num_backup < 1) return frame_result::failed;
    forced_consis = 1;
    consis_drivec(1);
  } else {
    justify_frame();
  }
  if (implicit_clock_flag) void_vector_if_necessary();
  make_previous_current();
  add_new_inp_vals(1);
  ++back_frames;
  if (FAIL) return frame_result::failed;
  check_just_completion();
  if (justification_completed) return frame_result::complete;
  return back_frames < MAX_BACK_FRAMES ? frame_result::next : frame_result::limit;
}

}  // namespace

void seq_search_targets() {
  bool call_exceeded = false, target_exceeded = false;
  // A target that failed in an earlier time frame is no proof: the
  // search over frames prunes repeated states and restores frames
  // heuristically, so the fault is given up rather than called untestable.
  bool unproven = false;
  int not_at_output = 0;
  mod_link* cursor = tgt_list;
  while (cursor != nullptr) {
    // Set-up of the target.
    justification_completed = fault_reached = forced_consis = back_frames = no_frame_backups = 0;
    backup_count = 0;
    target_exceeded = false;
    clear_frame_backup();
    create_vector_forward_link();
    FAIL = DOUBTFUL = 0;
    clear_list();
    reset_target();  // with the effect marks
    target = cursor->gate;
    not_at_output = cursor->value;
    no_inc = no_dec = 0;
    int machine = 2;
    if (gate_input_test == 0) {
      apply_output_fault();
      if (target == faulty_gate) machine = 0;
    }
    atg_gate* t = G(target);
    t->relation = 1;
    t->values[0] = static_cast<int8_t>(cursor->second == ATG_VD ? 1 : 0);
    t->values[1] = static_cast<int8_t>(cursor->second == ATG_VD ? 0 : 1);
    if (t->type != DLATCH && t->type != DFF1) seq_add_to_modin(target, -1, 1, machine);

    // The fault frame.
    bool complete = false, failed = false;
    imply_check();
    if (!FAIL) {
      justify_frame();
      create_vector_back_link();
      add_new_inp_vals(ff_count == 0 ? 1 : 0);
    }
    if (FAIL) {
      failed = true;
    } else {
      check_just_completion();
      ++back_frames;
      complete = justification_completed != 0;
    }
    // Earlier frames until the state is available.
    while (!complete && !failed) {
      const frame_result r = back_frame();
      if (r == frame_result::complete) complete = true;
      else if (r == frame_result::failed) failed = unproven = true;
      else if (r == frame_result::limit) {
        call_exceeded = target_exceeded = true;
        if (spit_vectors) complete = true;
        else failed = unproven = true;
      }
    }
    if (complete) break;

    // Target failure: the same target once more after a clock decision,
    // else the next one.
    check_just_completion();
    ++back_frames;
    if (clock_decision_used) {
      clock_decision_used = 0;
      clock_decision = 1;
    } else {
      clock_decision = 0;
      cursor = cursor->next;
    }
    spool_vector_seq();
    FAIL = 1;
    release_frontier();
    if (cursor == nullptr || cpu_bound || seq_time_limit_reached()) break;
    FAIL = DOUBTFUL = 0;
  }

  // Completion.
  release_frontier();
  if (justification_completed) termination_code = 'D';
  else if (call_exceeded) termination_code = 'S';
  else if (FAIL == 1 && termination_code == 'D') termination_code = 'U';
  clear_frame_backup();
  if (FAIL && unproven) DOUBTFUL = 1;
  if (FAIL) return;
  if (target_exceeded && !spit_vectors) return;
  apply_vector_sequence(not_at_output);
}
