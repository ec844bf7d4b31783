// Evaluation, forward and trial implication, commit and discard, and the
// backtrace of the cell implication engine (see cell_implication.h).
#include "programs/kyp_vavavu/cell_implication.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

void (*cell_engine_exit_hook)() = nullptr;

namespace {

// The trial layer and the per-element counts (the engine's own arrays,
// indexed by net, element and pin offset).
struct implication_layer {
  std::vector<uint8_t> net_trial;   // per net: trial value, X for none
  std::vector<size_t> pin_base;     // per element: offset of its pin 1
  std::vector<uint8_t> pin_trial;   // per pin: trial byte, X for none
  std::vector<uint8_t> pin_flag;    // per input pin: backtrace allowed
  std::vector<int> unknown;         // per element: unknown-input count
  std::vector<int> visits;          // per element: trial visits this combination
  uint64_t changes = 0;             // commits, forward implications, cleared flags
  // The backtraces in progress: element, wanted value, `changes` at entry.
  struct open_backtrace {
    int el, wanted;
    uint64_t changes;
  };
  std::vector<open_backtrace> path;
};
implication_layer layer;

// One net being propagated: its value and the next fanout to look at.
struct net_frame {
  int net;
  int value;
  int next;
};

[[noreturn]] void unknown_type() {
  std::fputs("Unknown element type in the cell \n", stdout);
  std::fflush(stdout);
  if (cell_engine_exit_hook != nullptr) cell_engine_exit_hook();
  std::exit(18);  // no model is written: a failure
}

inline uint8_t& pin_trial(int el, int pin) { return layer.pin_trial[layer.pin_base[el] + static_cast<size_t>(pin - 1)]; }
inline uint8_t& pin_flag(int el, int pin) { return layer.pin_flag[layer.pin_base[el] + static_cast<size_t>(pin - 1)]; }

// The current value of a net; nothing is pending, so the pending value
// (the present output that the storage evaluators read) follows it.
inline void set_net(int net, int value) {
  net_array[net].value = static_cast<uint8_t>(value);
  net_array[net].pending_value = static_cast<uint8_t>(value);
}

// The justification of one element's output (element_backtrace without the
// loop guard).
int backtrace_element(int el, int wanted);

}  // namespace

int evaluate_element(int n) {
  sim_el& e = el_array[n];
  // Memory cells and user-defined primitives have kernel rules, but no
  // place in a cell's IDDQ model.
  if (e.pins == nullptr || e.type == MEMCELL || (e.type >= 4097 && e.type <= 6144)) unknown_type();
  const int r = sim_compute_output(&e);
  if (r == SIM_NO_RULE) unknown_type();
  return r;
}

void clear_implication_layer() {
  implication_layer& L = layer;
  L.net_trial.assign(static_cast<size_t>(net_count) + 1, LS_AX);
  L.pin_base.assign(static_cast<size_t>(element_count) + 2, 0);
  size_t pins = 0;
  for (int e = 1; e <= element_count; ++e) {
    L.pin_base[static_cast<size_t>(e)] = pins;
    pins += static_cast<size_t>(el_array[e].outputs + el_array[e].inputs);
  }
  L.pin_trial.assign(pins, LS_AX);
  L.pin_flag.assign(pins, 1);
  L.unknown.assign(static_cast<size_t>(element_count) + 1, 0);
  L.visits.assign(static_cast<size_t>(element_count) + 1, 0);
  L.path.clear();
  for (int e = 1; e <= element_count; ++e) {
    sim_el& el = el_array[e];
    L.unknown[static_cast<size_t>(e)] = el.inputs;
    const int count = el.outputs + el.inputs;
    for (int k = 0; k < count && el.pins != nullptr; ++k) {
      const int net = el.pins[k].net;
      if (net >= 0 && net <= net_count) el.pins[k].value = net_array[net].value;
    }
  }
}

void update_net(int net, int value) {
  std::vector<net_frame> stack;
  ++layer.changes;
  set_net(net, value);
  stack.push_back({net, value, 0});
  while (!stack.empty()) {
    net_frame& f = stack.back();
    const sim_net& n = net_array[f.net];
    if (f.next >= n.fanouts) {
      stack.pop_back();
      continue;
    }
    const sim_net_conn c = n.conn[f.next++];
    const int v = f.value;
    sim_el& e = el_array[c.el];
    sim_el_pin& pin = e.pins[c.pin - 1];
    int& unknown = layer.unknown[static_cast<size_t>(c.el)];
    if (v == LS_AX) {
      if (pin.value == LS_AX) continue;
      ++unknown;
    } else if (unknown > 0) {
      --unknown;
    }
    pin.value = static_cast<uint8_t>(v);
    const int r = evaluate_element(c.el);
    sim_el_pin& out = e.pins[0];
    if (r == out.value) continue;
    out.value = static_cast<uint8_t>(r);
    set_net(out.net, r);
    stack.push_back({out.net, r, 0});  // f is not used after this
  }
}

int imply_net(int net, int value) {
  std::vector<net_frame> stack;
  layer.net_trial[static_cast<size_t>(net)] = static_cast<uint8_t>(value);
  stack.push_back({net, value, 0});
  while (!stack.empty()) {
    net_frame& f = stack.back();
    const sim_net& n = net_array[f.net];
    if (f.next >= n.fanouts) {
      stack.pop_back();
      continue;
    }
    const sim_net_conn c = n.conn[f.next++];
    const int v = f.value;
    if (layer.visits[static_cast<size_t>(c.el)]++ > CELL_IMPLY_VISIT_LIMIT) {
      // The element keeps changing: stop implying this net. Only the net
      // the caller gave reports it; deeper nets just end their own loop.
      oscillation_flag = 1;
      if (stack.size() == 1) return 1;
      stack.pop_back();
      continue;
    }
    sim_el& e = el_array[c.el];
    sim_el_pin& pin = e.pins[c.pin - 1];
    const uint8_t current = pin.value;
    pin.value = static_cast<uint8_t>(v);
    const int r = evaluate_element(c.el);
    pin.value = current;
    pin_trial(c.el, c.pin) = static_cast<uint8_t>(v);
    uint8_t& out_trial = pin_trial(c.el, 1);
    if (r == out_trial) continue;
    out_trial = static_cast<uint8_t>(r);
    const int out = e.pins[0].net;
    layer.net_trial[static_cast<size_t>(out)] = static_cast<uint8_t>(r);
    stack.push_back({out, r, 0});
  }
  return 0;
}

void transfer_net_value(int net) {
  std::vector<net_frame> stack;
  auto begin = [&](int n) {
    uint8_t& trial = layer.net_trial[static_cast<size_t>(n)];
    if (trial == LS_AX) return;
    ++layer.changes;
    set_net(n, trial);
    trial = LS_AX;
    stack.push_back({n, 0, 0});
  };
  begin(net);
  while (!stack.empty()) {
    net_frame& f = stack.back();
    const sim_net& n = net_array[f.net];
    if (f.next >= n.fanouts) {
      stack.pop_back();
      continue;
    }
    const sim_net_conn c = n.conn[f.next++];
    sim_el& e = el_array[c.el];
    sim_el_pin& pin = e.pins[c.pin - 1];
    uint8_t& trial = pin_trial(c.el, c.pin);
    if (pin.value == trial) {
      trial = LS_AX;
      continue;
    }
    int& unknown = layer.unknown[static_cast<size_t>(c.el)];
    if (unknown > 0) --unknown;
    pin.value = trial;
    trial = LS_AX;
    uint8_t& out_trial = pin_trial(c.el, 1);
    if (out_trial == LS_AX) continue;
    e.pins[0].value = out_trial;
    out_trial = LS_AX;
    begin(e.pins[0].net);  // f is not used after this
  }
}

void reset_implied_net_value(int net) {
  std::vector<int> stack;
  auto begin = [&](int n) {
    uint8_t& trial = layer.net_trial[static_cast<size_t>(n)];
    if (trial == LS_AX) return;
    trial = LS_AX;
    stack.push_back(n);
  };
  begin(net);
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const sim_net& n = net_array[at];
    for (int i = 0; i < n.fanouts; ++i) {
      const sim_net_conn c = n.conn[i];
      pin_trial(c.el, c.pin) = LS_AX;
      uint8_t& out_trial = pin_trial(c.el, 1);
      if (out_trial == LS_AX) continue;
      out_trial = LS_AX;
      begin(el_array[c.el].pins[0].net);
    }
  }
}

int suggest_input(int el, int pin, int wanted) {
  sim_el_pin& p = el_array[el].pins[pin - 1];
  const uint8_t current = p.value;
  auto gives = [&](int v) {
    p.value = static_cast<uint8_t>(v);
    return evaluate_element(el) == wanted;
  };
  int result;
  const bool zero = gives(LS_A0);
  const bool one = gives(LS_A1);
  if (zero)
    result = one || gives(LS_FX) ? LS_AX : LS_A0;
  else if (one)
    result = gives(LS_FX) ? LS_AX : LS_A1;
  else
    result = gives(LS_FX) ? LS_FX : LS_AX;
  p.value = current;
  return result;
}

int net_backtrace(int net, int wanted) {
  const sim_net& n = net_array[net];
  if (n.drivers == 0) return 1;
  return element_backtrace(n.conn[n.fanouts].el, wanted);
}

int element_backtrace(int el, int wanted) {
  // Through a loop the backtrace can come back to an element it is still
  // justifying, with the same request and nothing changed since: that would
  // repeat without end. Such a repeat does nothing; the caller's output
  // check still tells whether the value was reached.
  for (const implication_layer::open_backtrace& o : layer.path)
    if (o.el == el && o.wanted == wanted && o.changes == layer.changes) return 1;
  layer.path.push_back({el, wanted, layer.changes});
  const int result = backtrace_element(el, wanted);
  layer.path.pop_back();
  return result;
}

namespace {

int backtrace_element(int el, int wanted) {
  sim_el& e = el_array[el];
  const size_t ix = static_cast<size_t>(el);
  // 1. Every input known: the output can only be set.
  if (layer.unknown[ix] == 0) {
    if (wanted == LS_U) return 1;
    if (e.type == DFF1 && wanted != LS_A0 && wanted != LS_A1) return 0;
    e.pins[0].value = static_cast<uint8_t>(wanted);
    update_net(e.pins[0].net, wanted);
    return 1;
  }
  // 2. The last unknown input that may still be backtraced.
  bool unknown_met = false;
  for (int pin = e.outputs + e.inputs; pin > e.outputs; --pin) {
    const sim_el_pin& p = e.pins[pin - 1];
    if (p.value != LS_AX) continue;
    unknown_met = true;
    if (!pin_flag(el, pin)) continue;
    const int net = p.net;
    if (layer.unknown[ix] > 1) {
      if (!net_backtrace(net, LS_U)) return 0;
      pin_flag(el, pin) = 0;
      ++layer.changes;
      return element_backtrace(el, LS_U);
    }
    if (wanted != LS_U) {
      const int s = suggest_input(el, pin, wanted);
      if (s == LS_AX) return 1;
      if (imply_net(net, s)) return 0;
      transfer_net_value(net);
      return net_backtrace(net, s);
    }
    // Any known value will do: take the one value whose trial stays within
    // the visit limit.
    int fits = 0, value = LS_AX;
    for (const int v : {static_cast<int>(LS_A0), static_cast<int>(LS_A1), static_cast<int>(LS_FX)}) {
      const bool within = imply_net(net, v) == 0;
      reset_implied_net_value(net);
      if (within) ++fits, value = v;
    }
    if (fits != 1) return net_backtrace(net, LS_U);
    imply_net(net, value);
    transfer_net_value(net);
    if (net_array[net].value == value) return 1;
    return net_backtrace(net, value);
  }
  // 3. Nothing left to backtrace.
  if (unknown_met || wanted == LS_U || e.pins[0].value == wanted) return 1;
  if ((e.type != DLATCH && e.type != DFF1) || (wanted != LS_A0 && wanted != LS_A1)) return 0;
  e.pins[0].value = static_cast<uint8_t>(wanted);
  update_net(e.pins[0].net, wanted);
  return 1;
}

}  // namespace

int cell_engine_unknown_inputs(int el) { return layer.unknown.at(static_cast<size_t>(el)); }
int cell_engine_net_trial(int net) { return layer.net_trial.at(static_cast<size_t>(net)); }
