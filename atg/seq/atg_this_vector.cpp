// Sequences for requirement lists (see atg_this_vector.h).
#include "atg/atg_this_vector.h"

#include <cstddef>
#include <utility>

#include "atg/atg_back_frame.h"
#include "atg/atg_conflicts.h"
#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_frame_reqs.h"
#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_loops.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_seq_justify.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/sim_pools.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

namespace {

atg_gate* G(int g) { return gate_buf[g]; }

// The value goes into the slot of one machine (0 good, 1 faulty) before the gate is put on both
// lists; implications start only when the caller runs imply_check.
void impose(int gate, int machine, int value) {
  G(gate)->values[machine] = static_cast<int8_t>(value);
  add_to_setco(gate, machine);
  add_to_modin(gate, gate, 1, machine);
}

// Acts only for a fault on a gate output (gate_input_test 0) with a gate number inside the table.
// It writes machine 1 alone, so the good value of the same gate stays as required.
void apply_output_fault() {
  if (gate_input_test == 0 && faulty_gate > 0 && faulty_gate < no_gate) {
    G(faulty_gate)->values[1] = static_cast<int8_t>(stuck_val & 0xff);
    add_to_modin(faulty_gate, -1, 0, 1);
  }
}

// Each record's successor is read before its next field is reused as the pool link. Clearing
// jmarks belongs to the release, as a gate left marked would still look listed in the next search.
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

// The back frame's clock and enable actions and the close-latch
// requirements; a failure is counted and the frame goes on.
void clock_phase() {
  // Each of the three steps runs only if the earlier ones succeeded, but the close-latch
  // requirements are cleared on every path.
  set_another_back_frame();
  imply_check();
  bool failed = FAIL != 0;
  if (!failed) {
    justify_and_pop();
    failed = FAIL != 0;
  }
  if (!failed) {
    impose_close_latch_reqs();
    imply_check();
    if (!FAIL) justify_and_pop();
    failed = FAIL != 0;
  }
  if (failed) ++clocking_failures;
  clear_close_latch_reqs();
  // Cleared so that a failed clock phase shows up only in clocking_failures and does not end the
  // loop in create_this_vector.
  FAIL = DOUBTFUL = 0;
}

// Adds a back link and steps to it; without a previous record the current one stays current.
void make_previous_current() {
  create_vector_back_link();
  if (vector_seq_current != nullptr && vector_seq_current->previous != nullptr)
    vector_seq_current = vector_seq_current->previous;
}

}  // namespace

// Builds the last frame from the requirements, then adds earlier frames until justification is
// complete, the frame limit is reached or a frame fails. Only then is the whole sequence applied
// or released. The requirement list is only read and stays the caller's.
int create_this_vector(mod_link* requirements) {
  if (requirements == nullptr) return 0;
  create_vector_forward_link();
  forced_consis = justification_completed = no_frame_backups = backup_count = back_frames = 0;
  FAIL = DOUBTFUL = 0;
  fault_reached = 1;
  clear_list();
  clear_frame_backup();
  // The order matters: the requirements go onto the freshly initialized circuit, and the output
  // fault comes after them, so at the faulty gate its stuck value replaces a machine 1
  // requirement. One imply_check then covers them all.
  initial_circuit_and_imply_VCCGND();
  set_initial_relation();
  for (const mod_link* n = requirements; n != nullptr; n = n->next) impose(n->gate, n->second, n->value);
  apply_output_fault();
  imply_check();

  bool frame_limit = false, success = false;
  if (!FAIL) {
    justify_frame();
    create_vector_back_link();
    add_new_inp_vals(0);
  }
  if (!FAIL) {
    check_just_completion();
    // The frame counted once, as the per-fault search counts it.
    ++back_frames;
    for (;;) {
      if (justification_completed) {
        success = true;
        break;
      }
      // back_frames is already 1 for the first frame, so a limit of 3 allows two more passes. At
      // the limit the unfinished sequence still counts as a success if spit_vectors is set.
      if (back_frames >= MAX_BACK_FRAMES) {
        frame_limit = true;
        success = spit_vectors && !FAIL;
        break;
      }
      if (sim_interrupt_trapped_flag) sim_interrupt_handler();
      clock_phase();
      if (!fault_reached && faulty_gate > 0 && faulty_gate < no_gate) {
        // The fault counts as reached once both machines have known and different values at the
        // faulty gate, for example good 1 and faulty 0; an X on either side is not enough.
        const int good = G(faulty_gate)->values[0], faulty = seq_value(faulty_gate, 1);
        if ((good == 0 || good == 1) && (faulty == 0 || faulty == 1) && good != faulty) fault_reached = 1;
      }
      make_previous_current();
      // Each pass fills two records: the clock actions with known inputs only (fill 0), and after
      // the step to the justified earlier frame a data vector (fill 1).
      add_new_inp_vals(0);
      xform_prev_to_current_frame();
      imply_check();
      if (FAIL) {
        // Without a stored backup the contradiction is final and FAIL stays set. Otherwise
        // consis_drivec runs with forced_consis set, and FAIL is tested again only after the
        // vector has been recorded.
        if (num_backup < 1) break;
        forced_consis = 1;
        consis_drivec(1);
      } else {
        justify_frame();
      }
      if (implicit_clock_flag && back_frames > 0) void_vector_if_necessary();
      make_previous_current();
      add_new_inp_vals(1);
      ++back_frames;
      if (FAIL) break;
      check_just_completion();
    }
  }

  release_frontier();
  if (success) {
    termination_code = justification_completed ? 'D' : 'S';
    atg_links.discard_partial_scan_stimuli(0);
    if (scan_in_values || scan_was_deferred) {
      atg_links.insert_values();
      vozo_partial_scan_stimulus();
    }
    // On a conflict the sequence is released unapplied and 1 is returned, while termination_code
    // keeps the 'D' or 'S' set above.
    if (atg_links.check_bidirectional_conflicts() != 0) {
      spool_vector_seq();
      FAIL = 1;
    } else {
      FAIL = 0;
      create_stimuli();
    }
  } else {
    spool_vector_seq();
    FAIL = 1;
    if (justification_completed) termination_code = 'D';
    else if (frame_limit) termination_code = 'S';
    else if (termination_code == 'D') termination_code = 'U';
  }
  // Nothing is lost here, as create_stimuli and spool_vector_seq have both already returned every
  // record to the pool.
  vector_seq_head = vector_seq_tail = vector_seq_current = nullptr;
  clear_frame_backup();
  return FAIL;
}

// The lists are held in locals and the globals emptied, because create_this_vector builds and
// releases a sequence of its own through the same globals. Its result is ignored, so a list that
// fails does not stop the later ones. The lists are put back only so that clear_supp_reqs can
// release them.
void create_supp_vectors() {
  pin_cond* stimuli = pscan_struct.scan_in_list;
  vector_link* head = vector_seq_head;
  vector_link* tail = vector_seq_tail;
  vector_link* current = vector_seq_current;
  const char code = termination_code;
  mod_link* lists[5] = {supp_frame1, supp_frame2, supp_frame3, supp_frame4, supp_frame5};
  pscan_struct.scan_in_list = nullptr;
  vector_seq_head = vector_seq_tail = vector_seq_current = nullptr;
  supp_frame1 = supp_frame2 = supp_frame3 = supp_frame4 = supp_frame5 = nullptr;
  supp_frame_reqd = 0;
  for (mod_link* list : lists) create_this_vector(list);
  supp_frame1 = lists[0], supp_frame2 = lists[1], supp_frame3 = lists[2], supp_frame4 = lists[3];
  supp_frame5 = lists[4];
  clear_supp_reqs();
  pscan_struct.scan_in_list = stimuli;
  vector_seq_head = head;
  vector_seq_tail = tail;
  vector_seq_current = current;
  termination_code = code;
}

void create_seq_to_set_new_state() {
  mod_link* reqs = nullptr;
  for (ffb_link* f = ffb_list; f != nullptr; f = f->next) {
    if (f->value != 0 && f->value != 1) continue;
    const atg_gate* cut = G(f->gate);
    if (cut->no_fanin < 1) continue;
    const int driver = cut->fanin[0];
    int present = ATG_VX;
    if (G(driver)->no_outputs > 0 && G(driver)->out_nets != nullptr) {
      present = sim_get_net_active_state(G(driver)->out_nets[0]);
      if (present != 0 && present != 1) present = ATG_VX;
    }
    // The cut gate takes the present state of the driver's first output net, or the INV_TABLE
    // entry of the recorded value if that state is unknown; the driver takes the recorded value
    // itself.
    const int cut_value = present != ATG_VX ? present : INV_TABLE[static_cast<std::size_t>(f->value)];
    for (const auto& [gate, value] : {std::pair{f->gate, cut_value}, std::pair{driver, f->value}}) {
      mod_link* n = alloc_mod_link();
      n->gate = gate;
      n->second = 0;
      n->value = value;
      n->next = reqs;
      reqs = n;
    }
  }
  for (ffb_link* f = ffb_list; f != nullptr; f = f->next) f->value = ATG_VX;
  if (reqs == nullptr) return;
  pin_cond* stimuli = pscan_struct.scan_in_list;
  vector_link* head = vector_seq_head;
  const char code = termination_code;
  const uint8_t changes = min_changes;
  pscan_struct.scan_in_list = nullptr;
  vector_seq_head = vector_seq_tail = vector_seq_current = nullptr;
  // With min_changes set and no full scan, add_new_inp_vals(1) leaves unknown inputs out instead
  // of filling them with random bits.
  min_changes = 1;
  create_this_vector(reqs);
  pscan_struct.scan_in_list = stimuli;
  vector_seq_head = head;
  termination_code = code;
  min_changes = changes;
  spool_mod_link_list(reqs);
}
