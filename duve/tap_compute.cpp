// The testability-number computation: seeds, the controllability and
// observability work-list passes, the reduction to six numbers per net and
// the run-once rule (see tap.h).
#include <vector>

#include "duve/duve_data.h"
#include "duve/levelize.h"
#include "duve/tap.h"
#include "duve/tap_internal.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

using namespace tap_detail;

// Turns the loaded circuit into six numbers per net, once per process. compute_tap seeds the
// 18-number table, runs the controllability pass from sources to fanouts, then the observability
// pass from nets back to their drivers, and reduces the table into scoap_data. Both passes share
// one queue, filled by add_to_list and drained by take_first, with tap_visited marking the queued
// nets. tap_data lives only from tap_init_seeds until compute_tap frees it, so the cont_ functions
// have no table to read outside that span.
scoap_rec* scoap_data = nullptr;
tap_rec* tap_data = nullptr;
uint8_t* tap_visited = nullptr;
int tap_computed = 0;
int ram_special = 0;
uint64_t tap_eval_count = 0;

namespace {

// The work list: first in, first out; a net is on it at most once
// (tap_visited). A vector with a moving head keeps its storage between
// passes and is released with the tables.
std::vector<int32_t> tap_queue;
// Index of the next net to take; entries before it are used up but stay in the vector until the
// list runs empty.
size_t tap_queue_head = 0;

int net_index(const sim_net* n) { return static_cast<int>(n - net_array); }

// Calls f(net) for every net of a port vector (bus entries by member).
template <class F>
void for_vec_nets(const sim_vec* vec, F f) {
  if (vec == nullptr) return;
  for (const sim_vec_entry* e = vec->first; e != nullptr; e = e->next) {
    if (e->kind == SIM_VEC_NET) {
      if (e->net != nullptr) f(net_index(e->net));
    } else if (e->bus != nullptr) {
      for (const sim_bus_member* m = e->bus->first; m != nullptr; m = m->next)
        if (m->net != nullptr) f(net_index(m->net));
    }
  }
}

bool valid_type(int t) { return t >= 1 && t <= 127; }
bool is_storage(int t) { return valid_type(t) && kyp_prim[t].storage != 0; }
bool is_memory(int t) { return valid_type(t) && kyp_prim[t].memory != 0; }
// Matches the non-storage branches of the element loop in tap_init_seeds. A type seeded there but
// missing here would not have its output queued at the start of the controllability pass.
bool is_seeded_special(int t) {
  return t == 92 || t == 93 || t == 95 || t == 96 || t == 99 || t == 103 || t == 104;
}

// Overwrites unconditionally, so when two seeds hit the same net the later one wins.
void set_num(int net, int index, uint32_t value) { tap_data[net].v[index] = value; }

void tap_init_seeds() {
  tap_visited = static_cast<uint8_t*>(m_alloc(static_cast<size_t>(net_count) + 1));
  if (tap_flag && net_visited == nullptr)
    net_visited = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * (static_cast<size_t>(net_count) + 1)));
  scoap_data = static_cast<scoap_rec*>(m_alloc(sizeof(scoap_rec) * (static_cast<size_t>(net_count) + 1)));
  tap_data = static_cast<tap_rec*>(m_alloc(sizeof(tap_rec) * (static_cast<size_t>(net_count) + 1)));
  // Infinity is the start value because the passes only lower numbers; whatever no seed or rule
  // reaches stays infinite in the result.
  for (int n = 1; n <= net_count; ++n)
    for (uint32_t& v : tap_data[n].v) v = TAP_INF;
  for_vec_nets(alloutput_vec, [](int n) { set_num(n, CO, 0), set_num(n, SO, 0); });
  // Stops at k = 7 (CCZ and SCZ), so a net that is also an output keeps the CO and SO of 0 set
  // just before.
  auto input_seed = [](int n) {
    for (int k = 0; k < 8; ++k) set_num(n, k, 1), set_num(n, k + 9, 0);
  };
  for_vec_nets(allinput_vec, input_seed);
  for_vec_nets(allbidir_vec, [&](int n) { input_seed(sim_get_bid_input_net_num(n)); });
  for (xpt_supply_net* s = xpt_supply1_nets_ptr; s != nullptr; s = s->next)
    set_num(s->net, CC0A, TAP_INF), set_num(s->net, SC0A, TAP_INF), set_num(s->net, CC1A, 1),
        set_num(s->net, SC1A, 0);
  for (xpt_supply_net* s = xpt_supply0_nets_ptr; s != nullptr; s = s->next)
    set_num(s->net, CC0A, 1), set_num(s->net, SC0A, 0), set_num(s->net, CC1A, TAP_INF),
        set_num(s->net, SC1A, TAP_INF);
  // Sets sequential numbers only; the combinational ones of a storage or memory element come from
  // the element loop below.
  if (pscan_struct.scan_element_count != 0) {
    for (num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) {
      const int o = sim_get_el_out_net_num(d->number);
      if (o > 0) set_num(o, SC0A, 0), set_num(o, SC1A, 0), set_num(o, SO, 0);
    }
  }
  for (int e = 1; e <= element_count; ++e) {
    const int t = el_array[e].type;
    if (!valid_type(t) || el_array[e].outputs == 0) continue;
    const int o = out_net(e);
    if (is_storage(t) || is_memory(t)) {
      set_num(o, CC0A, 1), set_num(o, CC1A, 1), set_num(o, CO, 0);
    } else if (t == 95 || t == 96) {
      // Base-3 code: the remainder is the strength of the 0 output, the quotient that of the 1
      // output (0 active, 1 passive, 2 floating). Strength 5 gives s0 = 2 and s1 = 1, so only W is
      // seeded; 8 gives 2 and 2, so Z is seeded too.
      const int s0 = el_array[e].strength % 3, s1 = el_array[e].strength / 3;
      if (s0 == 2 && s1 == 2) {
        set_num(o, CCW, 1), set_num(o, CCZ, 1), set_num(o, SCW, 0), set_num(o, SCZ, 0);
      } else if (s0 != 0 && s1 != 0) {
        set_num(o, CCW, 1), set_num(o, SCW, 0);
      }
    } else if (t == 92 || t == 93 || t == 99) {
      set_num(o, CCW, 1), set_num(o, SCW, 0);
    } else if (t == 103) {
      set_num(o, CC1P, 1), set_num(o, SC1P, 0), set_num(o, CCW, 1), set_num(o, SCW, 0);
    } else if (t == 104) {
      set_num(o, CC0P, 1), set_num(o, SC0P, 0), set_num(o, CCW, 1), set_num(o, SCW, 0);
    }
  }
}

void start_pass() {
  for (int n = 1; n <= net_count; ++n) tap_visited[n] = 0;
  tap_queue.clear();
  tap_queue_head = 0;
}

// Takes the first net off the list and clears its mark; 0 when empty.
int take_first() {
  if (tap_queue_head == tap_queue.size()) {
    tap_queue.clear();
    tap_queue_head = 0;
    return 0;
  }
  const int n = tap_queue[tap_queue_head++];
  // Cleared before the net's elements are evaluated, so a feedback loop that lowers this net again
  // can queue it again.
  tap_visited[n] = 0;
  return n;
}

void tap_controllability_pass() {
  start_pass();
  for_vec_nets(allinput_vec, add_to_list);
  for_vec_nets(allbidir_vec, [](int n) { add_to_list(sim_get_bid_input_net_num(n)); });
  for (xpt_supply_net* s = xpt_supply1_nets_ptr; s != nullptr; s = s->next) add_to_list(s->net);
  for (xpt_supply_net* s = xpt_supply0_nets_ptr; s != nullptr; s = s->next) add_to_list(s->net);
  // These outputs hold seeds that no input change would announce, so they are queued explicitly.
  for (int e = 1; e <= element_count; ++e) {
    const int t = el_array[e].type;
    if (!valid_type(t) || el_array[e].outputs == 0) continue;
    if (is_storage(t) || is_memory(t) || is_seeded_special(t)) add_to_list(out_net(e));
  }
  for (int n = take_first(); n != 0; n = take_first()) {
    const sim_net& net = net_array[n];
    for (int i = 0; i < net.fanouts; ++i)
      if (net.conn[i].el > 0) eval_cont(net.conn[i].el), ++tap_eval_count;
  }
}

void tap_observability_pass() {
  start_pass();
  for_vec_nets(alloutput_vec, add_to_list);
  for (int e = 1; e <= element_count; ++e) {
    const int t = el_array[e].type;
    if (!valid_type(t) || el_array[e].outputs == 0) continue;
    if (is_storage(t) || is_memory(t)) add_to_list(out_net(e));
  }
  for (int n = take_first(); n != 0; n = take_first()) {
    // An undriven net ends the backward walk.
    if (net_array[n].drivers == 0) continue;
    const int d = sim_get_net_driver_el_num(n);
    if (d > 0) eval_obs(d), ++tap_eval_count;
  }
  // Runs after the queue has drained, so it replaces the memories' CO seed of 0 without being
  // carried to other nets by this pass.
  if (ram_special) {
    for (int e = 1; e <= element_count; ++e) {
      const int t = el_array[e].type;
      if (t >= 65 && t <= 68 && el_array[e].outputs != 0) set_num(out_net(e), CO, TAP_INF), set_num(out_net(e), SO, TAP_INF);
    }
  }
}

void tap_reduce() {
  for (int n = 1; n <= net_count; ++n) {
    scoap_data[n].v[0] = cont_c0(n);
    scoap_data[n].v[1] = cont_c1(n);
    scoap_data[n].v[2] = tap_data[n].v[CO];
    scoap_data[n].v[3] = cont_s0(n);
    scoap_data[n].v[4] = cont_s1(n);
    scoap_data[n].v[5] = tap_data[n].v[SO];
  }
}

}  // namespace

void add_to_list(int net) {
  if (net <= 0 || tap_visited[net]) return;
  tap_visited[net] = 1;
  tap_queue.push_back(net);
}

// The cheapest strength counts: 99999999, 5 and 7 give 5.
uint32_t cont_c0(int n) { return tap_min(tap_min(num(n, CC0A), num(n, CC0P)), num(n, CC0F)); }
uint32_t cont_c1(int n) { return tap_min(tap_min(num(n, CC1A), num(n, CC1P)), num(n, CC1F)); }
uint32_t cont_s0(int n) { return tap_min(tap_min(num(n, SC0A), num(n, SC0P)), num(n, SC0F)); }
uint32_t cont_s1(int n) { return tap_min(tap_min(num(n, SC1A), num(n, SC1P)), num(n, SC1F)); }

void compute_tap() {
  if (tap_computed == 1) return;
  tap_init_seeds();
  tap_controllability_pass();
  tap_observability_pass();
  tap_reduce();
  m_free(tap_data, sizeof(tap_rec) * (static_cast<size_t>(net_count) + 1));
  tap_data = nullptr;
  // Swapping with an empty vector gives the storage back, which clear() need not do.
  std::vector<int32_t>().swap(tap_queue);
  tap_queue_head = 0;
  if (tap_flag) levelize(1);
  // Set last, so 1 means that the numbers, and the levels when tap_flag is set, are complete.
  tap_computed = 1;
}
