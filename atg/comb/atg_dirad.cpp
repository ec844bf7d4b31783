// The combinational test generator's entry: prepares the gate model for one
// target fault, derives its primitive D-cubes, runs the D-algorithm and,
// with combinational-loop processing, a second attempt without the feedback
// values followed by the re-justification of the loop state.
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "atg/atg_dirad.h"

#include "atg/atg_dalg.h"
#include "atg/atg_drivab.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_loops.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/sim_pools.h"

int GAVE_UP_LOOP = 0;
int set_fback_values_flag = 0;
void (*dirad_observer)() = nullptr;

namespace {

atg_gate* G(int g) { return gate_buf[g]; }

void free_frontier(frontier_rec*& head, frontier_rec*& tail) {
  while (head != nullptr) {
    frontier_rec* f = head->next;
    head->next = frontier_pool;
    frontier_pool = head;
    head = f;
  }
  tail = nullptr;
}

void free_wire_list() {
  while (reached_wire_list != nullptr) {
    wire_link* l = reached_wire_list->next;
    reached_wire_list->next = wire_link_pool;
    wire_link_pool = reached_wire_list;
    reached_wire_list = l;
  }
}

// The clean-up after each search: both frontiers and the wired gates met.
void clean_search_lists() {
  free_frontier(front, rear);
  free_frontier(jfront, jrear);
  free_wire_list();
}

// Gives the gate its value, logs it and queues its fan-out.
void set_logged(int g, int v) {
  G(g)->values[0] = static_cast<int8_t>(v);
  add_to_setco(g, 0);
  aug_modin(g, g);
}

}  // namespace

void set_new_state() {
  const int total = no_comp + nbr_PI;
  for (int g = 1; g <= total; ++g) G(g)->values[1] = ATG_VX;
  // The loop values the found test needs, kept aside: the model reset
  // below clears both value bytes of every gate, the cut gates' included.
  std::vector<std::pair<const ffb_link*, int8_t>> wanted;
  for (const ffb_link* f = ffb_list; f != nullptr; f = f->next) {
    const int8_t v = G(f->gate)->values[0];
    if (v == ATG_VX) continue;
    G(f->gate)->values[1] = v;
    wanted.emplace_back(f, v);
  }
  if (wanted.empty()) return;
  clear_list();
  free_frontier(jfront, jrear);
  for (int g = 1; g <= total; ++g) {
    G(g)->values[0] = ATG_VX;
    G(g)->assigned = 0;
  }
  initial_circuit_and_imply_VCCGND();
  set_fback_values_flag = 1;
  for (const auto& [f, v] : wanted) {
    const int d = cut_gate_source(f->gate);
    if (d > 0) set_logged(d, v);
    set_logged(f->gate, f->value);
    target = d;
    G(f->gate)->values[1] = ATG_VX;
    jint = -1;
    sol_num = 0;
    FAIL = 0;
    D_back_imply();
    if (!FAIL) D_forward_imply(0);
    if (!FAIL) consis_drive();
    if (FAIL) break;
  }
  if (FAIL) GAVE_UP_LOOP = 1;
}

void Dirad(int gate, int net, int stuck_value, int pin, int limit, pin_cond* freeze) {
  cpu_limit = limit;
  target = -1;
  no_tgts = 0;
  spool_mod_link_list(tgt_list);
  tgt_list = nullptr;
  GAVE_UP_B = FAIL = GAVE_UP_LOOP = GAVE_UP_F = 0;
  cpu_bound = 0;
  const int w = stuck_value == 0 ? ATG_VD : ATG_VDBAR;
  fault = stuck_value;

  // The fault site; a net read on several inputs (or driven on several
  // outputs) gives the last of its positions.
  const atg_gate* r = G(gate);
  if (pin == 1) {
    gate_input_test = 0;
    fan_no = 0;
    for (int i = r->no_outputs - 1; i >= 0; --i)
      if (r->out_nets[i] == net) {
        fan_no = i;
        break;
      }
  } else {
    gate_input_test = 1;
    fan_no = pin - 2;
    for (int i = r->no_fanin - 1; i >= 0; --i)
      if (r->in_nets[i] == net) {
        fan_no = i;
        break;
      }
  }

  clear_list();
  free_frontier(jfront, jrear);
  for (int g = 1; g <= no_comp; ++g) {
    if (G(g)->assigned) {
      G(g)->values[0] = ATG_VX;
      G(g)->assigned = 0;
    }
  }
  reset_combinational_circuit();
  for (const pin_cond* p = freeze; p != nullptr; p = p->next) {
    const int g = p->object + 1;
    if (g <= 0 || g >= no_gate) continue;
    G(g)->values[0] = static_cast<int8_t>(p->value & 1);
    // The queue stays in ascending gate order, which the implication needs.
    aug_modin(g, -1);
  }
  D_forward_imply(gate);
  gen_pdcf_m(gate, w);
  clear_list();
  if (comb_loops_flag > 0) atg_links.load_feedback_elems();

  dalg(gate, stuck_value);
  clean_search_lists();
  set_fback_values_flag = 0;

  if (FAIL && comb_loops_flag > 0) {
    for (const ffb_link* f = ffb_list; f != nullptr; f = f->next) G(f->gate)->values[0] = ATG_VX;
    FAIL = GAVE_UP_B = GAVE_UP_F = 0;
    dalg(gate, stuck_value);
    clean_search_lists();
    if (!FAIL) set_new_state();
  }
  if (dirad_observer != nullptr) dirad_observer();
}

namespace {

int times(int l, int k) { return l > INT_MAX / k ? INT_MAX : l * k; }

// A search stopped at a limit proves nothing; the necessary values of a
// test may still contradict one another. True when they do: the give-up
// flags are then cleared (FAIL stays 1).
bool proven_after_give_up(int gate, int stuck_value) {
  if (!justify_proves_untestable(gate, gate_input_test, fan_no, stuck_value)) return false;
  GAVE_UP_B = GAVE_UP_F = 0;
  cpu_bound = 0;
  giveup_cause = GIVEUP_NONE;
  return true;
}

}  // namespace

void Dirad_deeper_on_give_up(int gate, int net, int stuck_value, int pin, int limit, pin_cond* freeze) {
  if (!FAIL || cpu_bound || !(GAVE_UP_B || GAVE_UP_F)) return;
  if (proven_after_give_up(gate, stuck_value)) return;
  const int saved_backup = max_backup, saved_forward = max_forward;
  max_backup = times(saved_backup, 4);
  max_forward = times(saved_forward, 4);
  Dirad(gate, net, stuck_value, pin, limit, freeze);
  max_backup = saved_backup;
  max_forward = saved_forward;
}

void Dirad_with_forward_retry(int gate, int net, int stuck_value, int pin, int limit, pin_cond* freeze) {
  const int base = max_forward;
  max_forward = times(base, 8);
  Dirad(gate, net, stuck_value, pin, limit, freeze);
  max_forward = base;
  if (!FAIL) return;
  // Past the lower limit the search at that limit had given up there and
  // been judged by the proof before its second run, this one.
  if (forward_peak > base || (!cpu_bound && (GAVE_UP_B || GAVE_UP_F))) proven_after_give_up(gate, stuck_value);
}
