// Circuit initialisation services (see atg_sinit.h).
#include "atg/atg_sinit.h"

#include <cstdio>
#include <vector>

#include "atg/atg_commands.h"
#include "atg/atg_conflicts.h"
#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_init.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"

int VCC_gate_num = 0, VCC_pin_num = 0, VCC_vec_index = -1;
int GND_gate_num = 0, GND_pin_num = 0, GND_vec_index = -1;
num_descr* VCC_pin_num_list = nullptr;
num_descr* GND_pin_num_list = nullptr;
int inversion_count = 0;
int inputs_assignable = 0;

namespace {

atg_gate* G(int g) { return gate_buf[g]; }

bool is_input_gate(int g) { return g > no_comp && g < no_gate; }

void push(num_descr*& list, int number) {
  num_descr* c = alloc_num_descr(number);
  c->next = list;
  list = c;
}

int port_of(int gate) { return gate > no_comp && gate <= no_comp + nbr_PI ? PI_pin_map[gate - no_comp] : 0; }

// One polarity of identify_VCC_GND_clr_vectors.
void identify_supply(int net, const xpt_supply_net* nets, char ch, int& gate, int& pin, int& index,
                     num_descr*& net_list, num_descr*& pin_list, num_descr*& gate_list, num_descr*& index_list) {
  gate = 0, pin = 0, index = -1;
  if (net <= 0 || net > no_net) return;
  gate = net_gate_map[net];
  pin = port_of(gate);
  index = gate - no_comp - 1;
  if (gate > no_comp && index <= nbr_PI) atg_put_vec_char(index, ch);
  for (const xpt_supply_net* s = nets; s != nullptr; s = s->next) {
    if (s->net <= 0 || s->net > no_net) continue;
    const int g = net_gate_map[s->net];
    push(net_list, s->net);
    push(pin_list, port_of(g));
    push(gate_list, g);
  }
  for (const num_descr* c = gate_list; c != nullptr; c = c->next) {
    const int p = c->number - no_comp - 1;
    if (c->number <= no_comp) continue;
    push(index_list, p);
    if (p <= nbr_PI) atg_put_vec_char(p, ch);
  }
}

// Gates met by the present trace (epoch stamps; no clearing per call).
std::vector<uint32_t> seen_stamp;
uint32_t seen_epoch = 0;

void new_trace() {
  if (seen_stamp.size() != static_cast<size_t>(no_gate)) seen_stamp.assign(static_cast<size_t>(no_gate), 0);
  if (++seen_epoch == 0) {
    std::fill(seen_stamp.begin(), seen_stamp.end(), 0);
    seen_epoch = 1;
  }
}

// Marks the gate; false when the present trace met it before.
bool first_visit(int g) {
  if (seen_stamp[static_cast<size_t>(g)] == seen_epoch) return false;
  seen_stamp[static_cast<size_t>(g)] = seen_epoch;
  return true;
}

bool is_buffer_like(int t) { return t == BUF || t == DEL || t == BUFF || t == PULLUP || t == PULLDOWN; }
bool is_inverting(int t) { return t == INV || t == INVF; }

bool is_tri_or_switch(int t) {
  switch (t) {
    case TSB: case TSI: case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1:
    case NMOS: case PMOS: case RNMOS: case RPMOS: case CMOS: case RCMOS:
      return true;
    default:
      return false;
  }
}

bool is_state_kind(int t) { return t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM; }

int join_steps = 0;

}  // namespace

void atg_mark_supply_positions(std::vector<char>& flags, int size, bool gates) {
  flags.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
  for (const num_descr* list : {VCC_vec_index_list, GND_vec_index_list})
    for (const num_descr* c = list; c != nullptr; c = c->next)
      if (c->number >= 0 && c->number < size) flags[static_cast<size_t>(c->number)] = 1;
  if (!gates) return;
  for (const num_descr* list : {VCC_gate_num_list, GND_gate_num_list})
    for (const num_descr* c = list; c != nullptr; c = c->next) {
      const int p = c->number - no_comp - 1;
      if (p >= 0 && p < size) flags[static_cast<size_t>(p)] = 1;
    }
}

void identify_VCC_GND_clr_vectors() {
  for (int p = 0; p <= in_pin_count; ++p)
    if (incoming_vector_array != nullptr && p < in_pin_count + 4) incoming_vector_array[p] = 'X';
  for (num_descr** l : {&VCC_net_num_list, &VCC_pin_num_list, &VCC_gate_num_list, &VCC_vec_index_list,
                        &GND_net_num_list, &GND_pin_num_list, &GND_gate_num_list, &GND_vec_index_list}) {
    spool_num_list(*l);
    *l = nullptr;
  }
  identify_supply(VCC_net_num, xpt_supply1_nets_ptr, '1', VCC_gate_num, VCC_pin_num, VCC_vec_index, VCC_net_num_list,
                  VCC_pin_num_list, VCC_gate_num_list, VCC_vec_index_list);
  identify_supply(GND_net_num, xpt_supply0_nets_ptr, '0', GND_gate_num, GND_pin_num, GND_vec_index, GND_net_num_list,
                  GND_pin_num_list, GND_gate_num_list, GND_vec_index_list);
}

void sinit_input() {
  // 1. Forced input values.
  for (int p = 0; p < nbr_PI; ++p) atg_put_vec_char(p, '1');
  if (GND_gate_num_list != nullptr)
    for (const num_descr* c = GND_vec_index_list; c != nullptr; c = c->next)
      if (c->number <= nbr_PI) atg_put_vec_char(c->number, '0');
  if (implicit_clock_flag)
    for (const clock_input_rec* c = clock_input_list; c != nullptr; c = c->next)
      atg_put_vec_char(c->gate - no_comp - 1, c->second);
  // 2. Nothing to initialise.
  if (ff_count == 0 && init_vectors == 0) return;
  // 3. State-element order and classes.
  reorder_ff_list();
  classify_flip_flops();
  // 4, 5. Seed vectors.
  if (init_vectors) atg_vector_read();
  if (usr_fault_simed_afile) {
    usr_fault_simed_afile = 0;
    return;
  }
  // A seed file that could not be simulated still ends in the report, also
  // on a circuit without state elements ("ALL FLIP-FLOPS INITIALIZED").
  // 6. The strategy sequence and its report.
  circuit_RESET();
  print_uninitialized_ff_list();
  get_toggle_tests_for_pscan_chain();
  print_fault_coverage();
}

void natg_assign_join_clocks(int gate, int value, const net_short* from, int target) {
  if (from == nullptr) join_steps = 0;
  if (gate < 1 || gate >= no_gate || G(gate)->no_outputs < 1 || G(gate)->out_nets == nullptr) return;
  const int net = G(gate)->out_nets[0];
  for (const net_short* e = sim_join_clocks_list; e != nullptr; e = e->next) {
    if (e == from) continue;
    int partner;
    if (e->net_a == net) partner = e->net_b;
    else if (e->net_b == net) partner = e->net_a;
    else continue;
    if (++join_steps > 2000) {
      sim_xpt_err(4, 18, "Recursive join_signals at vector %d.\nDo not create a loop on cascaded join_signals cmds.",
                  vector_count);
      return;
    }
    if (partner < 1 || partner > no_net) continue;
    const int v = e->inverted == 1 && (value == 0 || value == 1) ? 1 - value : value;
    const int pg = net_gate_map[partner];
    const int p = pg - no_comp - 1;
    if (target) {
      if (pg > 0 && pg < no_gate) G(pg)->values[0] = static_cast<int8_t>(v);
    } else if (!(pg > no_comp && atg_put_vec_char(p, static_cast<char>('0' + v)))) {
      continue;
    }
    if (pg > no_comp && p >= 0 && p < nbr_PI + 4) natg_assign_join_clocks(pg, v, e, target);
  }
}

int make_vector_from_PI_list(const double_link* list) {
  int changed = 0;
  for (const double_link* l = list; l != nullptr; l = l->next) {
    const int g = l->gate;
    if (g <= no_comp || g >= no_gate || is_supply_gate_num(g)) continue;
    const int v = l->value;
    if (v != 0 && v != 1) continue;
    const int p = g - no_comp - 1;
    if (p >= nbr_PI + 4) continue;
    const char c = static_cast<char>('0' + v);
    if (atg_get_vec_char(p) == c) continue;
    atg_put_vec_char(p, c);
    if (join_flag_array != nullptr && p < in_pin_count + 4 && join_flag_array[p]) natg_assign_join_clocks(g, v, nullptr, 0);
    changed = 1;
  }
  return changed || vector_count < 2;
}

void zap_gate_buf() {
  for (int g = 0; g < no_gate; ++g) G(g)->values[0] = G(g)->values[1] = ATG_VX;
}

void zap_jfront() {
  for (int g = 0; g < no_gate; ++g) G(g)->jmarks = 0;
}

int find_set_reset_source(int gate) {
  new_trace();
  int g = gate;
  while (g > 0 && g <= no_comp && first_visit(g) && G(g)->no_fanin > 0) {
    const int t = G(g)->type;
    if (is_inverting(t)) inversion_count ^= 1;
    else if (!is_buffer_like(t)) break;
    g = G(g)->fanin[0];
  }
  return g;
}

void imply_value(int gate, int value) {
  new_trace();
  int g = gate, v = value;
  // Gate 0 (an undriven input) stays X.
  while (g > 0 && g < no_gate && first_visit(g)) {
    atg_gate* r = G(g);
    r->values[0] = static_cast<int8_t>(v);
    if (is_input_gate(g)) {
      double_link* l = PI_link;
      while (l != nullptr && l->gate != g) l = l->next;
      if (l != nullptr) l->value = static_cast<int16_t>(v);
      else insert_into_PI_list(g, 0);
      return;
    }
    if (r->no_fanin < 1) return;
    if (is_inverting(r->type)) v = v == 0 || v == 1 ? 1 - v : v;
    else if (!is_buffer_like(r->type)) return;
    g = r->fanin[0];
  }
}

void propagate_value(int gate) {
  if (gate < 1 || gate >= no_gate) return;
  const atg_gate* src = G(gate);
  int v;
  if (is_input_gate(gate)) v = src->no_outputs > 0 ? sim_get_net_active_state(src->out_nets[0]) : ATG_VX;
  else v = sim_get_el_out_active_state(gate);
  propagate_known_value(gate, v);
}

void propagate_known_value(int gate, int v) {
  if (v != 0 && v != 1) return;
  // A present value against the value required of the gate itself.
  const int assigned = G(gate)->values[0];
  if ((assigned == 0 || assigned == 1) && assigned != v) {
    FAIL = 1;
    return;
  }
  G(gate)->values[0] = static_cast<int8_t>(v);
  std::vector<int> queue{gate};
  for (size_t k = 0; k < queue.size(); ++k) {
    const int g = queue[k];
    const atg_gate* r = G(g);
    for (int i = r->no_fanout - 1; i >= 0; --i) {
      const int f = r->fanout[i];
      atg_gate* fo = G(f);
      if (is_state_kind(fo->type)) continue;
      const int res = consis_eval(f);
      if ((res != 0 && res != 1) || res == fo->values[1]) continue;
      const bool clash = (fo->values[0] == 0 || fo->values[0] == 1) && fo->values[0] != res;
      // A known implied value that would flip: the loop oscillates.
      const bool flip = fo->values[1] == 0 || fo->values[1] == 1;
      if (clash || flip) {
        FAIL = 1;
        if (is_tri_or_switch(fo->type) || is_tri_or_switch(r->type)) DOUBTFUL = 1;
        return;
      }
      fo->values[1] = static_cast<int8_t>(res);
      queue.push_back(f);
    }
  }
}

num_descr* propagate_DFF_values() {
  num_descr* removed = nullptr;
  double_link* prev = nullptr;
  for (double_link* l = PI_link; l != nullptr;) {
    double_link* next = l->next;
    if (l->gate >= 1 && l->gate <= no_comp) {
      if (prev != nullptr) prev->next = next;
      else PI_link = next;
      if (next != nullptr) next->previous = prev;
      push(removed, l->gate);
      l->next = l->previous = nullptr;
      spool_PI_list(l);
    } else {
      prev = l;
    }
    l = next;
  }
  for (const num_descr* c = removed; c != nullptr; c = c->next) propagate_value(c->number);
  if (PI_link == nullptr) inputs_assignable = 0;
  else if (removed != nullptr) inputs_assignable = 1;
  return removed;
}

void atg_apply_vector() {
  if (check_bidirectional_conflicts2() == 0) vector_vozo();
}
