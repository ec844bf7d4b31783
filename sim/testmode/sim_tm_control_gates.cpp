// The additions of the virtual test-mode logic: free names, one gate with
// its output net spliced into the connection lists, and the four building
// steps (pin inputs, observation tree, group decoders, control gates).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_tm_control.h"
#include "sim/testmode/sim_tm_control_internal.h"

namespace {

constexpr int kNameTries = 5000;

// `base` when no symbol of any kind has that name, else the first free
// `base`_I<k>; k reaching 5000 ends the run with `fatal`.
std::string free_name(const std::string& base, int fatal) {
  if (sim_lookup_any_type(base.c_str()) == nullptr) return base;
  for (int k = 1;; ++k) {
    std::string name = base + "_I" + std::to_string(k);
    if (k >= kNameTries)
      sim_xpt_err(4, fatal, "Failed to find free TM net name %s. Cannot continue.", name.c_str());
    if (sim_lookup_any_type(name.c_str()) == nullptr) return name;
  }
}

// Makes room for one more fanout entry on `net`: the free entry is placed
// after the fanout entries, the driver entries move behind it. The list
// grows by doubling (its allocated size kept in `c.capacity` for the
// build), so a pin net feeding every decoder gate of a 16-pin group costs
// linear time.
void add_fanout_slot(tm_counters& c, int net) {
  sim_net& n = net_array[net];
  const int fanouts = n.fanouts, drivers = n.drivers;
  if (c.capacity.size() <= static_cast<size_t>(net)) c.capacity.resize(static_cast<size_t>(net_count) + 1, 0);
  int& cap = c.capacity[static_cast<size_t>(net)];
  if (cap < fanouts + drivers) cap = fanouts + drivers;  // not grown by this build yet: exact size
  if (fanouts + 1 + drivers > cap) {
    const int grown = std::max(fanouts + 1 + drivers, 2 * cap);
    auto* conn = static_cast<sim_net_conn*>(m_alloc(sizeof(sim_net_conn) * static_cast<size_t>(grown)));
    for (int i = 0; i < fanouts + drivers; ++i) conn[i] = n.conn[i];
    if (n.conn != nullptr) m_free(n.conn, sizeof(sim_net_conn) * static_cast<size_t>(cap));
    n.conn = conn;
    cap = grown;
  }
  for (int i = drivers - 1; i >= 0; --i) n.conn[fanouts + 1 + i] = n.conn[fanouts + i];
  n.conn[fanouts] = sim_net_conn{-1, -1};
  n.fanouts = fanouts + 1;
  n.fanout_cursor = fanouts;
}

struct gate_nets {
  int net;
  int el;
};

// Adds one element with one output of primitive `type` named `el_name`,
// whose new output net `net_name` takes over all loads of `split` (when
// non-zero; `split` keeps only its driver) or gets `fanouts` free slots,
// and whose inputs are `inputs` in order (pins 2, 3, ...).
gate_nets sim_tm_add_gate(tm_counters& c, const std::string& net_name, const std::string& el_name, int split,
                          int fanouts, int type, const std::vector<int>& inputs) {
  const int el = ++c.el;
  sim_el& e = el_array[el];
  std::memset(static_cast<void*>(&e), 0, sizeof e);
  el_supp_array[el] = sim_el_supp{};
  el_supp_array[el].symbol = sim_install(el_name.c_str(), SIM_SYM_ELEMENT, sim_symbol_value(int64_t{el}));
  e.type = static_cast<int16_t>(type);
  e.inputs = static_cast<int16_t>(inputs.size());
  e.outputs = 1;
  e.pins = alloc_pin_array(static_cast<int>(inputs.size()) + 1);

  const int net = ++c.net;
  std::memset(static_cast<void*>(&net_array[net]), 0, sizeof(sim_net));
  net_supp_array[net] = sim_net_supp{};
  if (split != 0) {
    sim_net& s = net_array[split];
    const int loads = s.fanouts;
    sim_init_net(net, 1, loads, SIM_NET_WIRE, net_name.c_str());
    sim_net& n = net_array[net];
    for (int i = 0; i < loads; ++i) {
      n.conn[i] = s.conn[i];
      el_array[s.conn[i].el].pins[s.conn[i].pin - 1].net = net;
    }
    n.fanout_cursor = loads;
    sim_net_conn* kept = nullptr;
    if (s.drivers > 0) {
      kept = static_cast<sim_net_conn*>(m_alloc(sizeof(sim_net_conn) * s.drivers));
      for (int i = 0; i < s.drivers; ++i) kept[i] = s.conn[loads + i];
    }
    size_t held = static_cast<size_t>(loads + s.drivers);
    if (static_cast<size_t>(split) < c.capacity.size()) {
      held = std::max(held, static_cast<size_t>(c.capacity[static_cast<size_t>(split)]));
      c.capacity[static_cast<size_t>(split)] = 0;
    }
    if (s.conn != nullptr) m_free(s.conn, sizeof(sim_net_conn) * held);
    s.conn = kept;
    s.fanouts = 0;
    s.fanout_cursor = 0;
  } else {
    sim_init_net(net, 1, fanouts, SIM_NET_WIRE, net_name.c_str());
  }
  sim_connect_pin(net, el, 1, SIM_DIR_OUTPUT);
  for (size_t i = 0; i < inputs.size(); ++i) {
    add_fanout_slot(c, inputs[i]);
    sim_connect_pin(inputs[i], el, static_cast<int>(i) + 2, SIM_DIR_INPUT);
  }
  max_el_npins = std::max(max_el_npins, static_cast<int>(inputs.size()) + 1);
  return {net, el};
}

std::string name_of(int net) { return sim_get_net_name(net); }

}  // namespace

void tm_build_pin_inputs(tm_counters& c) {
  for (tm_pin* p = tm_control_struct.pins; p != nullptr; p = p->next) {
    const int net = ++c.net;
    std::memset(static_cast<void*>(&net_array[net]), 0, sizeof(sim_net));
    net_supp_array[net] = sim_net_supp{};
    sim_init_net(net, 0, 0, SIM_NET_WIRE, p->name);
    p->pin_net = net;
    const int port = ++c.port;
    port_array[port] = sim_port{net, port, port, SIM_PORT_INPUT};
    net_array[net].port_kind = SIM_PORT_INPUT;
    const std::string pin = p->name;
    std::string net_name = free_name("TMI_" + pin + "_NET_BUF", 22132);
    p->buf_net = sim_tm_add_gate(c, net_name, free_name("TMI_" + pin + "_ELE_BUF", 22132), 0, 0, BUF, {net}).net;
    net_name = free_name("TMI_" + pin + "_NET_INV", 22132);
    p->inv_net = sim_tm_add_gate(c, net_name, free_name("TMI_" + pin + "_ELE_INV", 22132), 0, 0, INV, {net}).net;
  }
}

void tm_build_observation_tree(tm_counters& c, const std::vector<int>& obs) {
  if (obs.empty()) return;
  auto gate = [&c](int number, int type, const std::vector<int>& inputs) {
    const std::string net_name = free_name("TPO_NET_" + std::to_string(number), 22130);
    return sim_tm_add_gate(c, net_name, free_name("TPO_ELE_" + std::to_string(number), 22130), 0, 0, type, inputs)
        .net;
  };
  int root = 0;
  if (obs.size() == 1) {
    root = gate(0, BUF, {obs[0]});
  } else {
    int number = static_cast<int>(obs.size()) - 2;
    std::vector<int> level = obs, next;
    while (level.size() > 1) {
      next.clear();
      size_t i = 0;
      for (; i + 1 < level.size(); i += 2) next.push_back(gate(number--, XOR_GATE, {level[i], level[i + 1]}));
      if (i < level.size()) next.push_back(level[i]);
      level.swap(next);
    }
    root = level[0];
  }
  const int port = ++c.port;
  port_array[port] = sim_port{root, port, port, SIM_PORT_OUTPUT};
  net_array[root].port_kind = SIM_PORT_OUTPUT;
}

void tm_build_group_decoders(tm_counters& c) {
  for (tm_group* g = tm_control_struct.groups; g != nullptr; g = g->next) {
    if (!g->flag) continue;
    const int k = g->pin_count;
    int32_t* buf = tm_group_table(g, TM_GROUP_BUF);
    int32_t* inv = tm_group_table(g, TM_GROUP_INV);
    int i = 0;
    for (tm_group_pin* gp = g->pins; gp != nullptr && i < k; gp = gp->next, ++i) {
      const tm_pin* p = sim_lookup_tm_pin(gp->name);
      buf[i] = p->buf_net;
      inv[i] = p->inv_net;
    }
    const std::string group = g->name;
    std::vector<int> inputs(static_cast<size_t>(k));
    for (int j = 0; j < g->run_ints[0]; ++j) {
      // The first listed pin is the most significant bit of the code.
      for (int b = 0; b < k; ++b) inputs[static_cast<size_t>(b)] = ((j >> (k - 1 - b)) & 1) ? buf[b] : inv[b];
      const std::string code = std::to_string(j);
      for (int sense : {1, 0}) {
        const std::string prefix = "TMI_GROUP_" + group + "_" + std::to_string(sense) + "_";
        const std::string net_name = free_name(prefix + "NET_" + code, 22133);
        const int out = sim_tm_add_gate(c, net_name, free_name(prefix + "ELE_" + code, 22133), 0, 0,
                                        sense ? AND_GATE : NAND_GATE, inputs)
                            .net;
        tm_group_table(g, sense ? TM_GROUP_AND : TM_GROUP_NAND)[j] = out;
      }
    }
  }
}

void tm_build_control_gates(tm_counters& c) {
  // TM 1 (OR) before TM 0 (AND): on a net with both, the OR gate ends
  // nearest the loads and wins when both controls are active.
  struct pass {
    int single, value, type, digit, fatal;
  };
  constexpr pass passes[4] = {
      {1, 1, OR_GATE, 1, 0}, {0, 1, OR_GATE, 1, 22128}, {1, 0, AND_GATE, 0, 0}, {0, 0, AND_GATE, 1, 22129}};
  for (const pass& ps : passes) {
    for (tm_entry* e = tm_control_struct.entries; e != nullptr; e = e->next) {
      if (e->single != ps.single || e->value != ps.value) continue;
      int control = 0;
      if (e->single) {
        const tm_pin* p = sim_lookup_tm_pin(e->pin_name);
        control = p ? (ps.value ? p->buf_net : p->inv_net) : 0;
      } else {
        tm_group* g = sim_lookup_tm_group(e->group_name);
        const int32_t* table = g ? tm_group_table(g, ps.value ? TM_GROUP_AND : TM_GROUP_NAND) : nullptr;
        control = table != nullptr && e->code >= 0 && e->code < g->run_ints[0] ? table[e->code] : 0;
        if (control == 0)
          sim_xpt_err(4, ps.fatal, "Cannot build decoder for %s. Cannot continue.", e->group_name);
      }
      const std::string base = name_of(control) + "_" + std::to_string(ps.digit) + "_";
      const std::string controlled = name_of(e->net);
      const std::string net_name = free_name(base + "NET_" + controlled, 22131);
      sim_tm_add_gate(c, net_name, free_name(base + "ELE_" + controlled, 22131), e->net, 0, ps.type,
                      {e->net, control});
    }
  }
}
