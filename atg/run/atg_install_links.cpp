// Fills atg_links with the services of the higher floors (see
// atg_install_links.h).
#include "atg/atg_install_links.h"

#include "atg/atg_conflicts.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_links.h"
#include "atg/atg_pscan.h"
#include "atg/atg_random_fill.h"
#include "atg/atg_run.h"
#include "atg/atg_sinit.h"
#include "atg/atg_terminate.h"
#include "atg/atg_vecseq.h"
#include "atg/atg_vozo.h"

namespace {

// ps_deactivate_ffs has a form for number lists too: the table takes the
// stimulus-list one.
int deactivate_stimulus_ffs(pin_cond* list) { return ps_deactivate_ffs(list); }

}  // namespace

// Puts the higher floors' functions behind one table, so that code in the lower floors can call up
// without including these headers. Nothing is called here; the function stores addresses, so it
// needs no run state beforehand, but the table must be filled before a lower floor first calls
// through it.
void atg_install_links() {
  // The whole table is replaced in one assignment: a member not named here falls back to its
  // default initialiser, or to null. Designated initialisers must follow the declaration order of
  // the members.
  atg_links = {
      .vector_vozo = vector_vozo,
      .atg_put_vec_char = atg_put_vec_char,
      .discard_partial_scan_stimuli = discard_partial_scan_stimuli,
      .flush_faults_in_pscanFFs = flush_faults_in_pscanFFs,
      .insert_values = insert_values,
      .process_waiting_scan_in_outs = process_waiting_scan_in_outs,
      .ps_deactivate_ffs = deactivate_stimulus_ffs,
      .vozo_DO_change_these_FFs_to_given_vals = vozo_DO_change_these_FFs_to_given_vals,
      .atg_apply_scan_test = atg_apply_scan_test,
      .check_bidirectional_conflicts = check_bidirectional_conflicts,
      .bid_last_driven = bid_last_driven,
      .atg_mark_supply_positions = atg_mark_supply_positions,
      .natg_assign_join_clocks = natg_assign_join_clocks,
      .atg_combinational_types_only = atg_combinational_types_only,
      .rand_one_bit_value = rand_one_bit_value,
      .call_atg_terminate = call_atg_terminate,
      .load_feedback_elems = load_feedback_elems,
  };
}
