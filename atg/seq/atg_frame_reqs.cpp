// Frame requirements of the sequential search (see atg_frame_reqs.h).
#include "atg/atg_frame_reqs.h"

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_pscan.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/sim_pools.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_scan_descr.h"

namespace {

// Gives the gate the value in the machine, logged and queued backward with
// itself as origin.
void impose(int gate, int machine, int value) {
  // The value is written without comparing it with what the gate already holds, so of two
  // requirements for one gate and machine the later in the list wins.
  gate_buf[gate]->values[machine] = static_cast<int8_t>(value);
  add_to_setco(gate, machine);
  seq_add_to_modin(gate, gate, 1, machine);
}

}  // namespace

void impose_close_latch_reqs() {
  for (const mod_link* n = close_latch_reqs; n != nullptr; n = n->next) impose(n->gate, n->second, n->value);
}

void xform_prev_to_current_frame() {
  // Read before the resets below, so the loop does not depend on what they do to the count.
  const int count = no_nodes_prev_frame;
  clear_ms_lists();
  reset_frame();
  // This has to follow reset_frame, which would otherwise wipe the value. With an input fault the
  // gate's output is not fixed, so nothing is set here.
  if (gate_input_test == 0 && faulty_gate > 0 && faulty_gate < no_gate) {
    gate_buf[faulty_gate]->values[1] = static_cast<int8_t>(stuck_val & 0xff);
    seq_add_to_modin(faulty_gate, -1, 0, 1);
  }
  const mod_link* n = prev_frame;
  // The count, not the end of the list, says how many links are live: clearing the requirements
  // only zeroes the count and leaves the links in place.
  for (int i = 0; i < count && n != nullptr; ++i, n = n->next) impose(n->gate, n->second, n->value);
  no_nodes_prev_frame = 0;
  sol_num = 0;
  // Zeroing no_setco drops the log entries impose just made, so undo_log cannot take the
  // requirements back; their queue entries stay for the next implication.
  no_inc = no_dec = no_setco = 0;
}

void transfer_prev_to_supp5() {
  const mod_link* n = prev_frame;
  for (int i = 0; i < no_nodes_prev_frame && n != nullptr; ++i, n = n->next)
    add_to_supp_frame(n->gate, n->second, n->value, 5);
  no_nodes_prev_frame = 0;
}

void void_vector_if_necessary() {
  if (!implicit_clock_flag || vector_seq_current == nullptr) return;
  // This first pass only tests, so one differing entry on an input that is no clock leaves both
  // model and record untouched.
  for (const pin_cond* e = vector_seq_current->conditions; e != nullptr; e = e->next)
    if (e->value != gate_buf[e->object]->values[0] && get_clk_ptr(e->object) == nullptr) return;
  for (const pin_cond* e = vector_seq_current->conditions; e != nullptr; e = e->next) {
    if (e->value == gate_buf[e->object]->values[0]) continue;
    // Cannot be null here: the first pass returned for a differing entry without a clock.
    const clock_input_rec* c = get_clk_ptr(e->object);
    // The clock's value is kept as a digit character, so '1' becomes 1.
    gate_buf[e->object]->values[0] = static_cast<int8_t>(c->first - '0');
  }
  spool_pin_cond_list(vector_seq_current->conditions);
  vector_seq_current->conditions = nullptr;
}

void vozo_partial_scan_stimulus() {
  if (!scan_flag && !save_use_partial_scan_flag) return;
  if (pscan_struct.scan_in_list == nullptr) return;
  if (atg_links.ps_deactivate_ffs(pscan_struct.scan_in_list))
    atg_links.vozo_DO_change_these_FFs_to_given_vals(&pscan_struct.scan_in_list, 1);
}
