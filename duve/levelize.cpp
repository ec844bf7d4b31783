// The net levelizer (see levelize.h): a breadth-first pass from the level
// sources, then evaluation levels for the nets it cannot reach (feedback
// loops and what lies behind them).
#include "duve/levelize.h"

#include <cstdio>
#include <deque>
#include <vector>

#include "duve/duve_data.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

level_rec* level_data = nullptr;

namespace {

int out_net(int el) { return el_array[el].outputs != 0 ? el_array[el].pins[0].net : 0; }
int in_net(int el, int k) { return el_array[el].pins[el_array[el].outputs + k - 1].net; }

// The driving element of a net (its first driver), 0 when none.
int driver_of(int net) {
  const int d = sim_get_net_driver_el_num(net);
  return d > 0 ? d : 0;
}

// Evaluation levels: longest driver chains where the drivers are known,
// elements on loops from the largest known driver level. The element
// levels are computed with a work list (each element once its last
// unknown driver becomes known), which reaches the same levels as
// repeated passes in element order.
std::vector<int32_t> evaluation_levels() {
  std::vector<int32_t> lv(static_cast<size_t>(element_count) + 1, -1);
  std::vector<int32_t> pending(static_cast<size_t>(element_count) + 1, 0);
  std::deque<int> ready;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    bool any_driver = false;
    for (int k = 1; k <= el.inputs; ++k) any_driver |= driver_of(in_net(e, k)) != 0;
    if (dft_is_storage_type(el.type) || el.inputs == 0 || !any_driver) lv[e] = 0;
  }
  for (int e = 1; e <= element_count; ++e) {
    if (lv[e] != -1) continue;
    for (int k = 1; k <= el_array[e].inputs; ++k) {
      const int d = driver_of(in_net(e, k));
      if (d != 0 && lv[d] == -1) ++pending[e];
    }
    if (pending[e] == 0) ready.push_back(e);
  }
  int32_t running_max = 1;
  auto largest_driver = [&](int e, bool& any) {
    int32_t b = 0;
    any = false;
    for (int k = 1; k <= el_array[e].inputs; ++k) {
      const int d = driver_of(in_net(e, k));
      if (d != 0 && lv[d] >= 0) b = any ? std::max(b, lv[d]) : lv[d], any = true;
    }
    return b;
  };
  while (!ready.empty()) {
    const int e = ready.front();
    ready.pop_front();
    bool any = false;
    const int32_t b = largest_driver(e, any);
    lv[e] = b + 1;
    running_max = std::max(running_max, b);
    // Elements fed by this element's output net (when it is that net's driver).
    const int o = out_net(e);
    if (o <= 0 || driver_of(o) != e) continue;
    const sim_net& net = net_array[o];
    for (int i = 0; i < net.fanouts; ++i) {
      const int f = net.conn[i].el;
      if (f > 0 && lv[f] == -1 && --pending[f] == 0) ready.push_back(f);
    }
  }
  // One pass over what is left (elements on loops), in element order; the
  // running maximum is that of the pass above and is not updated here.
  for (int e = 1; e <= element_count; ++e) {
    if (lv[e] != -1) continue;
    bool any = false, unknown = false;
    const int32_t b = largest_driver(e, any);
    for (int k = 1; k <= el_array[e].inputs; ++k) {
      const int d = driver_of(in_net(e, k));
      unknown |= d != 0 && lv[d] == -1;
    }
    lv[e] = any ? b + (unknown ? 2 : 1) : running_max + 1;
  }
  if (debug >= 7) {
    int32_t highest = 0;
    for (int e = 1; e <= element_count; ++e) highest = std::max(highest, lv[e]);
    std::printf("highest_eval_level = %d\n", highest);
    for (int e = 1; e <= element_count; ++e) std::printf("Element %d  eval_level %d\n", e, lv[e]);
    std::fflush(stdout);
  }
  return lv;
}

int net_index(const sim_net* n) { return static_cast<int>(n - net_array); }

}  // namespace

void free_level_data() {
  if (level_data != nullptr) m_free(level_data, sizeof(level_rec) * (static_cast<size_t>(net_count) + 1));
  level_data = nullptr;
}

void levelize(int flag) {
  if (flag) dft_build_storage_tables();
  if (net_visited == nullptr)
    net_visited = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * (static_cast<size_t>(net_count) + 1)));
  free_level_data();
  level_data = static_cast<level_rec*>(m_alloc(sizeof(level_rec) * (static_cast<size_t>(net_count) + 1)));
  for (int n = 0; n <= net_count; ++n) level_data[n] = {0, LEVEL_NONE}, net_visited[n] = 0;

  std::deque<int> queue;
  auto queue_fanouts = [&](int n) {
    const sim_net& net = net_array[n];
    for (int i = net.fanouts - 1; i >= 0; --i) {
      const int e = net.conn[i].el;
      if (e <= 0) continue;
      const int o = out_net(e);
      if (o <= 0 || level_data[o].level != LEVEL_NONE || net_visited[o]) continue;
      net_visited[o] = 1;
      queue.push_back(e);
    }
  };
  auto seed = [&](int n, int32_t level) {
    if (n <= 0 || n > net_count) return;
    level_data[n].level = level;
    queue_fanouts(n);
  };
  if (in_vec != nullptr) {
    for (const sim_vec_entry* e = in_vec->first; e != nullptr; e = e->next) {
      if (e->kind == SIM_VEC_NET) {
        if (e->net != nullptr) seed(net_index(e->net), 1);
      } else if (e->bus != nullptr) {
        for (const sim_bus_member* m = e->bus->first; m != nullptr; m = m->next)
          if (m->companion != nullptr) seed(net_index(m->companion), 1);
      }
    }
  }
  for (xpt_supply_net* s = xpt_supply1_nets_ptr; s != nullptr; s = s->next) seed(s->net, 0);
  for (xpt_supply_net* s = xpt_supply0_nets_ptr; s != nullptr; s = s->next) seed(s->net, 0);
  for (int n = 1; n <= net_count; ++n)
    if (net_array[n].drivers == 0 && net_array[n].port_kind != SIM_PORT_INPUT) seed(n, 0);
  if (pscan_struct.scan_element_count != 0) {
    for (num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) {
      const int o = out_net(d->number);
      if (o <= 0) continue;
      level_data[o].fixed = 1;
      seed(o, 0);
    }
  }
  const std::vector<int32_t> eval_level = evaluation_levels();
  while (!queue.empty()) {
    const int e = queue.front();
    queue.pop_front();
    const int o = out_net(e);
    net_visited[o] = 0;
    int32_t m = 0;
    bool unreached = false;
    for (int k = 1; k <= el_array[e].inputs; ++k) {
      const int32_t l = level_data[in_net(e, k)].level;
      if (l == LEVEL_NONE) unreached = true;
      else m = std::max(m, l);
    }
    if (unreached || level_data[o].fixed) continue;
    level_data[o].level = el_array[e].inputs < 2 ? m : m + 1;
    queue_fanouts(o);
  }
  for (int n = 1; n <= net_count; ++n) {
    if (level_data[n].level != LEVEL_NONE) continue;
    const int d = driver_of(n);
    if (d != 0) level_data[n].level = eval_level[d];
  }
}
