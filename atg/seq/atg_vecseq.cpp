// Vector-sequence construction (see atg_vecseq.h).
#include "atg/atg_vecseq.h"

#include <cstring>

#include "atg/atg_conflicts.h"
#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_init.h"
#include "atg/atg_links.h"
#include "atg/atg_loops.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_random_fill.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_pools.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_timepl.h"

namespace {

// The good value of a gate as an input value: 0, 1, 8 (Z), or -1 unknown.
int known_good(int g) {
  // A fault effect counts by its good half: D gives 1 and D-bar gives 0. Any value not listed
  // gives -1, which the callers treat as unknown.
  switch (gate_buf[g]->values[0]) {
    case ATG_V0: case ATG_VDBAR: return 0;
    case ATG_V1: case ATG_VD: return 1;
    case ATG_VZ: return 8;
    default: return -1;
  }
}

bool on_list(int el, const num_descr* list) { return is_num_in_num_list(el, list) != 0; }

// Applies one record: its entries into the input vector and vector_vozo.
void apply_record(vector_link* r) {
  // The entries are detached first, so the record can go to the pool without still pointing at
  // them. Without scan, an empty record returns here and no vector is simulated.
  pin_cond* entries = r->conditions;
  r->conditions = nullptr;
  if (entries == nullptr && !(scan_flag || save_use_partial_scan_flag)) return;
  for (pin_cond* c = entries; c != nullptr; c = c->next) {
    // Z is stored as 8, and '0' + 42 is the character 'Z'; 0 and 1 become '0' and '1'. Primary
    // inputs are numbered from no_comp + 1, hence position 0 for the first.
    const int v = c->value == 8 ? 42 : c->value;
    atg_links.atg_put_vec_char(c->object - no_comp - 1, static_cast<char>('0' + v));
  }
  spool_pin_cond_list(entries);
  atg_links.vector_vozo();
}

}  // namespace

void add_new_inp_vals(int fill) {
  const int first = no_comp + 1, last = no_comp + nbr_PI;
  // 1. Joined clocks carry consistent values in the model.
  if (join_flag_array != nullptr)
    for (int g = first; g <= last; ++g) {
      const int p = g - no_comp - 1;
      const int v = known_good(g);
      // Runs before any input is recorded, since the steps below read the gate values. Only 0 and
      // 1 are passed on; a clock at Z or unknown is left alone. The bound matches the length
      // cleared in update_join_flag_array.
      if (p < in_pin_count + 4 && join_flag_array[p] && (v == 0 || v == 1)) atg_links.natg_assign_join_clocks(g, v, nullptr, 1);
    }
  // 2. Known inputs only.
  if (fill == 0) {
    for (int g = first; g <= last; ++g)
      if (const int v = known_good(g); v >= 0) append_vec(g, v);
    return;
  }
  // 3. A data vector.
  if (scan_flag || !min_changes) {
    // Inputs of this list that are still X get their listed value in the model first, so the loop
    // below finds them known and does not give them a random bit.
    for (const pin_cond* r = SR_PI_pin_nbr; r != nullptr; r = r->next) {
      const int g = r->object + no_comp;  // input number, from 1
      if (g >= first && g <= last && gate_buf[g]->values[0] == ATG_VX) gate_buf[g]->values[0] = static_cast<int8_t>(r->value);
    }
    for (int g = first; g <= last; ++g) {
      const int v = known_good(g);
      append_vec(g, v >= 0 ? v : atg_links.rand_one_bit_value());
    }
    return;
  }
  // i is the port's place in the list and advances for skipped ports too, because bid_last_driven
  // is indexed by it.
  int i = 0;
  for (const bidir_port_rec* b = bidir_struct_list_bidis; b != nullptr; b = b->next, ++i) {
    // Only ports still at X are handled here; known ones are recorded by the loop below, so no
    // input gets two entries. A last driven character other than 0, 1 or Z leaves the port without
    // an entry.
    if (b->input_gate < first || b->input_gate > last || gate_buf[b->input_gate]->values[0] != ATG_VX) continue;
    const char c = atg_links.bid_last_driven(i);
    if (c == '0' || c == '1') append_vec(b->input_gate, c - '0');
    else if (c == 'Z') append_vec(b->input_gate, 8);
  }
  for (int g = first; g <= last; ++g)
    if (const int v = known_good(g); v >= 0) append_vec(g, v);
}

// Each record is applied while it is still the head and goes to the pool afterwards, its entries
// already released by apply_record. An empty sequence still processes the waiting scan operations.
void create_stimuli() {
  if (scan_flag || save_use_partial_scan_flag) atg_links.process_waiting_scan_in_outs();
  while (vector_seq_head != nullptr) {
    vector_link* r = vector_seq_head;
    apply_record(r);
    vector_seq_head = r->next;
    r->next = vector_seq_pool;
    r->previous = nullptr;
    vector_seq_pool = r;
  }
  vector_seq_tail = vector_seq_current = nullptr;
}

void atg_vec_setup() {
  vector_link* r = vector_seq_head;
  if (r == nullptr) return;
  for (pin_cond* c = r->conditions; c != nullptr; c = c->next) {
    const int v = c->value == 8 ? 42 : c->value;
    atg_links.atg_put_vec_char(c->object - no_comp - 1, static_cast<char>('0' + v));
  }
  // The record itself stays in the sequence but without entries, so a later release cannot return
  // them to the pool twice.
  spool_pin_cond_list(r->conditions);
  r->conditions = nullptr;
}

// Entries go back before their record, whose next field becomes the pool link. An empty sequence
// is fine.
void spool_vector_seq() {
  while (vector_seq_head != nullptr) {
    vector_link* r = vector_seq_head;
    vector_seq_head = r->next;
    spool_pin_cond_list(r->conditions);
    r->conditions = nullptr;
    r->previous = nullptr;
    r->next = vector_seq_pool;
    vector_seq_pool = r;
  }
  vector_seq_head = vector_seq_tail = vector_seq_current = nullptr;
}

void set_initial_relation() {
  for (int g = no_comp + 1; g <= no_comp + nbr_PI && g < no_gate; ++g) gate_buf[g]->relation = 2;
  for (int g = 1; g <= no_comp; ++g) {
    atg_gate* r = gate_buf[g];
    // One finite number is enough: drive_d 4 with drive_dbar at ATG_IMPOSSIBLE gives 0, and only
    // two impossible values give 2.
    r->relation = r->drive_d < ATG_IMPOSSIBLE || r->drive_dbar < ATG_IMPOSSIBLE ? 0 : 2;
  }
}

void update_join_flag_array() {
  if (join_flag_array == nullptr) return;
  // Old marks are wiped first, so the array reflects only the present pairs. A net whose mapped
  // gate is not a primary input is skipped; with no_comp 10, a net mapped to gate 12 marks
  // position 1.
  std::memset(join_flag_array, 0, static_cast<size_t>(in_pin_count) + 4);
  for (const net_short* e = sim_join_clocks_list; e != nullptr; e = e->next)
    for (const int net : {e->net_a, e->net_b}) {
      if (net < 1 || net > no_net) continue;
      const int p = net_gate_map[net] - no_comp - 1;
      if (net_gate_map[net] > no_comp && p < in_pin_count + 4) join_flag_array[p] = 1;
    }
}

// An element on both the SET and the CLR list reads X whatever its value: 1 is rejected by the CLR
// test and 0 by the SET test.
int natg_get_el_out_active_state(int el) {
  const int v = sim_get_el_out_active_state(el);
  if (on_list(el, pscan_struct.unsafe_el_clk)) return 2;
  if (v != 1 && on_list(el, pscan_struct.unsafe_set)) return 2;
  if (v != 0 && on_list(el, pscan_struct.unsafe_clr)) return 2;
  return v;
}

int natg_get_el_out_fault_state(int el, fault_id f) {
  if (on_list(el, pscan_struct.unsafe_el_clk) || on_list(el, pscan_struct.unsafe_set) ||
      on_list(el, pscan_struct.unsafe_clr))
    return 2;
  return sim_get_el_out_fault_state(el, f);
}

void load_feedback_elems() {
  for (ffb_link* r = ffb_list; r != nullptr; r = r->next) {
    const atg_gate* g = gate_buf[r->gate];
    // An absent first input gives X. The value comes straight from the simulator, so the UNSAFE
    // overrides of natg_get_el_out_active_state do not apply here.
    r->value = g->no_fanin > 0 && g->fanin[0] > 0 ? sim_get_el_out_active_state(g->fanin[0]) : 2;
  }
}

void unload_feedback_elems() {
  // With every value at 2, create_seq_to_set_new_state skips all entries and searches nothing.
  for (ffb_link* r = ffb_list; r != nullptr; r = r->next) r->value = 2;
}

void flip_flop_init() {
  // Entries outside 1..no_gate-1 are skipped, so a stray number cannot index past gate_buf.
  for (num_descr* n = ff_list; n != nullptr; n = n->next)
    if (n->number > 0 && n->number < no_gate) gate_buf[n->number]->ff_drive_mark = 255;
}
