// Combinational path tracing.
#include "sim/model/sim_path_trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_timepl_data.h"

namespace {

// Answers whether one net can reach another, in two ways that share the static tracer.
// sim_find_net_path follows the structure alone, optionally within an instance;
// sim_find_comb_net_path also carries a value, does not pass storage elements and avoids nets held
// constant. The constants are worked out once for a condition list and reused until the list or
// the net count changes. Every search clears the marks it set, which lets the next one start
// without wiping the table, so one search must end before another begins.
constexpr long kStepCap = 9000000;
constexpr uint8_t kFree = LS_AX;  // not held: the net can carry a signal

// State kept between calls. Both tables have net_count + 1 entries and are indexed by net number,
// entry 0 being unused. ready means that constants was computed for the list in conditions, a copy
// the tracer owns.
struct Tracer {
  bool ready = false;
  // Set while a net is on the path being walked or, breadth-first, has been queued.
  std::vector<uint8_t> marks;
  std::vector<uint8_t> constants;
  pin_cond* conditions = nullptr;  // copy of the list the constants belong to
  int target_net = 0, target_el = 0, target_pin = 0, target_value = 1;
  const xpt_nam_inst* instance = nullptr;  // of the instance-restricted search
  long steps = 0;
  int mode = -1;  // 0 breadth-first, 1 depth-first; decided at the first search
  std::vector<int> queue_net;
  std::vector<uint8_t> queue_value;
};
Tracer tracer;

bool valid_net(int n) { return n >= 1 && n <= net_count; }

// Other types evaluate to LS_AX, which ends the spread of constants at them.
bool covered(int type) {
  switch (type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case BUF: case INV: case XOR_GATE: case XNOR_GATE:
    case TSB: case TSI: case WIRED_AND: case WIRED_OR: case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1:
    case WIRED_TRI0: case WIRED_TRI1: case DEL: case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1: case NMOS:
    case PMOS: case RNMOS: case RPMOS: case BUFF: case INVF: case CMOS: case RCMOS:
      return true;
    default:
      return false;
  }
}

// The level of a 23-state value: 0, 1, Z (floating) or X.
int level_of(int v) {
  if (v == LS_F0 || v == LS_F1 || v == LS_FX) return LS_FX;
  if (v == LS_A0 || v == LS_P0 || v == LS_AP0) return LS_A0;
  if (v == LS_A1 || v == LS_P1 || v == LS_AP1) return LS_A1;
  return LS_AX;
}

bool held(int n) { return tracer.constants[n] != kFree; }

// The element's output from the constant table alone.
int evaluate_constant(int el) {
  sim_el& e = el_array[el];
  if (!covered(e.type) || sim_el_has_state(el)) return LS_AX;
  const int pins = e.outputs + e.inputs;
  // Evaluates on a copy so that the element's own pin values stay untouched. Nets without a
  // constant enter as LS_AX, and an AND gate with one input at 0 can still settle to 0.
  std::vector<sim_el_pin> copy(e.pins, e.pins + pins);
  for (int k = 0; k < pins; ++k) {
    const int n = copy[k].net;
    copy[k].value = valid_net(n) ? tracer.constants[n] : static_cast<uint8_t>(LS_AX);
  }
  uint8_t state = 0;
  return level_of(sim_compute_fault_output(&e, copy.data(), &state, 0));
}

// The first value wins: a net that is already held is left alone, so the order of the calls
// decides which source prevails.
void hold(int n, int v) {
  if (n == 0 || !valid_net(n) || (v != LS_A0 && v != LS_A1 && v != LS_FX) || held(n)) return;
  // Iterative propagation; the marks stop combinational loops.
  struct Frame {
    int net;
    int k;
  };
  std::vector<Frame> stack;
  tracer.marks[n] = 1;
  tracer.constants[n] = static_cast<uint8_t>(v);
  stack.push_back({n, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const sim_net& net = net_array[f.net];
    if (f.k >= net.fanouts) {
      tracer.marks[f.net] = 0;
      stack.pop_back();
      continue;
    }
    // k is advanced before the push_back below, which may move the frames and leave f dangling.
    const int el = net.conn[f.k++].el;
    if (el < 1 || el > element_count || sim_el_has_state(el)) continue;
    const int out = sim_get_el_out_net_num(el);
    if (!valid_net(out) || tracer.marks[out] || held(out)) continue;
    const int r = evaluate_constant(el);
    // An unsettled output stays free and can be tried again. An AND gate whose first input becomes
    // 1 gives X; when its second input is held at 1 too, the gate is reached again and gives 1.
    if (r != LS_A0 && r != LS_A1 && r != LS_FX) continue;
    tracer.marks[out] = 1;
    tracer.constants[out] = static_cast<uint8_t>(r);
    stack.push_back({out, 0});
  }
}

// Order does not matter: net 5 at 0 and net 9 at 1 match the same pair listed the other way round.
// A list that names one object with two different states never matches, because only the first
// entry found is compared, and so is recomputed at each call.
bool same_conditions(const pin_cond* list) {
  int a = 0, b = 0;
  for (const pin_cond* p = list; p != nullptr; p = p->next) ++a;
  for (const pin_cond* p = tracer.conditions; p != nullptr; p = p->next) ++b;
  if (a != b) return false;
  for (const pin_cond* p = list; p != nullptr; p = p->next) {
    const pin_cond* q = tracer.conditions;
    while (q != nullptr && q->object != p->object) q = q->next;
    if (q == nullptr || q->state != p->state) return false;
  }
  return true;
}

void compute_constants(pin_cond* list) {
  spool_pin_cond_list(tracer.conditions);
  tracer.conditions = dupl_pin_cond_list(list);
  tracer.constants.assign(static_cast<size_t>(net_count) + 1, kFree);
  tracer.marks.assign(static_cast<size_t>(net_count) + 1, 0);
  // The order sets the priority: supply 0, supply 1, the caller's conditions, then forced states.
  // A condition on a net that a supply has already settled has no effect.
  for (int n = 1; n <= net_count; ++n)
    if (net_array[n].flags & SIM_NET_SUPPLY0) hold(n, LS_A0);
  for (int n = 1; n <= net_count; ++n)
    if (net_array[n].flags & SIM_NET_SUPPLY1) hold(n, LS_A1);
  for (const pin_cond* p = list; p != nullptr; p = p->next)
    if (p->state == LS_A0 || p->state == LS_A1) hold(p->object, p->state);
  for (int n = 1; n <= net_count; ++n) {
    if (held(n) || net_array[n].chan == nullptr) continue;
    const int f = sim_get_net_forced_state(n);
    if (f == LS_A0 || f == LS_A1 || f == LS_FX) hold(n, f);
  }
}

// 1 when entering the element on pin p inverts.
bool inverts(int el, int p) {
  const sim_el& e = el_array[el];
  // With one input constant, a two-input gate acts as a wire or an inverter for the other: XOR
  // inverts when the constant is 1, XNOR when it is 0. The inputs are pins 2 and 3, so the other
  // pin is 3 for p = 2 and 2 otherwise.
  if ((e.type == XOR_GATE || e.type == XNOR_GATE) && e.inputs == 2) {
    const int other = sim_get_el_pin_net_num(el, p == 2 ? 3 : 2);
    const int v = valid_net(other) ? tracer.constants[other] : static_cast<int>(LS_AX);
    if (v == LS_A0 || v == LS_A1) return e.type == XOR_GATE ? v == LS_A1 : v == LS_A0;
  }
  return sim_el_inverts(el, p) != 0;
}

// The rules of one fanout entry: 1 success (target element reached), 0
// follow to *out with *value, -1 skip.
int step(const sim_net_conn& c, int value, int* out, int* nv) {
  const int el = c.el;
  if (el < 1 || el > element_count) return -1;
  const int o = sim_get_el_out_net_num(el);
  if (!valid_net(o) || held(o)) return -1;
  // Compares the value arriving at the element, before any inversion; target pin 0 accepts any
  // pin. This comes before the storage test, so a storage element can be the target although it is
  // never passed. An element whose output is held has already been skipped, target or not.
  if (el == tracer.target_el && (tracer.target_pin == 0 || tracer.target_pin == c.pin) && value == tracer.target_value)
    return 1;
  if (sim_el_has_state(el) || tracer.marks[o]) return -1;
  *out = o;
  *nv = inverts(el, c.pin) ? INV_TABLE[value] : value;
  return 0;
}

bool breadth_first(int start) {
  // The search starts with the value 1 on the start net, so the start itself is the goal only when
  // 1 is wanted.
  if (start == tracer.target_net && tracer.target_value == 1) return true;
  // Every marked net is in the queue: the marks are cleared from it at the
  // end, so a search costs what it visits, not the circuit's size.
  const size_t size = static_cast<size_t>(net_count) + 1;
  if (tracer.queue_net.size() < size) {
    tracer.queue_net.resize(size);
    tracer.queue_value.resize(size);
  }
  size_t head = 0, tail = 0;
  tracer.queue_net[tail] = start;
  tracer.queue_value[tail++] = 1;
  tracer.marks[start] = 1;
  bool found = false;
  while (head < tail && !found) {
    const int n = tracer.queue_net[head];
    const int v = tracer.queue_value[head++];
    tracer.marks[n] = 1;
    const sim_net& net = net_array[n];
    for (int k = 0; k < net.fanouts; ++k) {
      int o = 0, nv = 0;
      const int r = step(net.conn[k], v, &o, &nv);
      if (r == 1) {
        found = true;
        break;
      }
      if (r < 0) continue;
      if (o == tracer.target_net && nv == tracer.target_value) {
        found = true;
        break;
      }
      // From here on the net keeps the value it was first reached with, since step skips marked
      // nets. depth_first unmarks nets as it backs out and can reach them again with the other
      // value.
      tracer.marks[o] = 1;
      if (tail < size) {
        tracer.queue_net[tail] = o;
        tracer.queue_value[tail++] = static_cast<uint8_t>(nv);
      }
    }
  }
  for (size_t k = 0; k < tail; ++k) tracer.marks[static_cast<size_t>(tracer.queue_net[k])] = 0;
  return found;
}

bool depth_first(int start) {
  struct Frame {
    int net, value, k;
  };
  std::vector<Frame> stack;
  const int partner = sim_get_bid_output_net_num(start);
  auto enter = [&](int n, int v) -> int {  // 1 success, 0 pushed
    // Passing the cap also returns 1, which ends the walk; the step count in the final return
    // turns that into not found. The cap is needed because unmarked nets are walked again for
    // every path that leads to them.
    if (++tracer.steps > kStepCap) return 1;
    if (n == tracer.target_net && v == tracer.target_value) return 1;
    tracer.marks[n] = 1;
    stack.push_back({n, v, 0});
    return 0;
  };
  bool found = enter(start, 1) == 1;
  while (!found && !stack.empty()) {
    Frame& f = stack.back();
    const sim_net& net = net_array[f.net];
    if (f.k >= net.fanouts) {
      tracer.marks[f.net] = 0;
      stack.pop_back();
      continue;
    }
    int o = 0, nv = 0;
    const int r = step(net.conn[f.k++], f.value, &o, &nv);
    if (r == 1) {
      found = true;
      break;
    }
    if (r < 0) continue;
    // Of the split bidirectional output nets, only the start's own partner may be entered. The
    // test comes before enter, so it holds for the target net as well.
    if ((net_array[o].flags & SIM_NET_SPLIT_BIDIR) && net_array[o].port_kind == SIM_PORT_OUTPUT && o != partner)
      continue;
    if (enter(o, nv) == 1) found = true;
  }
  // A walk that stops early leaves its path on the stack, and those marks must be cleared for the
  // next search.
  for (const Frame& f : stack) tracer.marks[f.net] = 0;
  return found && tracer.steps < kStepCap;
}

// An element the instance-restricted search may pass: any element without an
// instance; else delay elements, wired nets and the instance's own elements.
bool passable_in_instance(int el) {
  if (tracer.instance == nullptr) return true;
  const int type = el_array[el].type;
  if (type == DEL) return true;
  // The range test guards the index, and the table must have been built by xpt_init_kyp_prim,
  // which sim_find_net_path calls before it searches.
  if (type >= 0 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].wired) return true;
  return sim_is_el_num_in_cinst(el, tracer.instance) != 0;
}

// Depth-first over all simple paths with an explicit stack (a path may be
// as long as the circuit is deep); values, constants and storage elements
// play no part.
bool instance_depth_first(int start) {
  struct Frame {
    int net, k;
  };
  std::vector<Frame> stack;
  bool capped = false;
  auto enter = [&](int n) -> bool {  // true: stop (found or capped)
    if (++tracer.steps > kStepCap) {
      capped = true;
      return true;
    }
    // Also true for the start net itself, so equal start and target nets are connected without
    // passing any element.
    if (n == tracer.target_net) return true;
    tracer.marks[n] = 1;
    stack.push_back({n, 0});
    return false;
  };
  bool stop = enter(start);
  while (!stop && !stack.empty()) {
    Frame& f = stack.back();
    const sim_net& net = net_array[f.net];
    if (f.k >= net.fanouts) {
      tracer.marks[f.net] = 0;
      stack.pop_back();
      continue;
    }
    const int el = net.conn[f.k++].el;
    if (el < 1 || el > element_count || !passable_in_instance(el)) continue;
    const int o = sim_get_el_out_net_num(el);
    if (!valid_net(o) || tracer.marks[o]) continue;
    stop = enter(o);
  }
  for (const Frame& f : stack) tracer.marks[f.net] = 0;
  return stop && !capped && tracer.steps < kStepCap;
}

}  // namespace

int sim_find_net_path(int start_net, int target_net, const xpt_nam_inst* inst) {
  // Until a combinational search sets ready, every call comes through here and refills both
  // tables. Once it is set, the constants are left intact for that search to reuse.
  if (!tracer.ready || tracer.marks.size() != static_cast<size_t>(net_count) + 1) {
    // First search after a release: the marks (and an empty constant table,
    // which only a combinational search fills).
    tracer.marks.assign(static_cast<size_t>(net_count) + 1, 0);
    tracer.constants.assign(static_cast<size_t>(net_count) + 1, kFree);
    spool_pin_cond_list(tracer.conditions);
    tracer.conditions = nullptr;
    // Makes the next combinational search compute its constants instead of using the empty table.
    tracer.ready = false;
  }
  tracer.steps = 0;
  tracer.target_net = target_net;
  tracer.target_el = 0;
  tracer.target_pin = 0;
  tracer.instance = inst;
  xpt_init_kyp_prim();  // the wired flags (built once per process)
  if (!valid_net(start_net) || !valid_net(target_net)) return 0;
  return instance_depth_first(start_net) ? 1 : 0;
}

// Either target is enough. A target net or element of 0 never matches, because both are numbered
// from 1, so a caller can search for just one of them.
void sim_find_comb_net_path(int start_net, int target_net, int target_el, int target_pin, int target_value,
                            pin_cond* conditions, int* found) {
  *found = 0;
  // The environment is read once; sim_free_path_trace_mem does not reset the mode.
  if (tracer.mode < 0) {
    tracer.mode = std::getenv("KYP_TRACE_DFS") != nullptr ? 1 : 0;
    if (tracer.mode == 1) std::fputs("KYP/LSIM <> DEBUG: DFS mode set for tracing.\n", stderr);
  }
  if (!tracer.ready || tracer.constants.size() != static_cast<size_t>(net_count) + 1 || !same_conditions(conditions)) {
    compute_constants(conditions);
    tracer.ready = true;
  }
  tracer.steps = 0;
  tracer.target_net = target_net;
  tracer.target_el = target_el;
  tracer.target_pin = target_pin;
  tracer.target_value = target_value;
  if (!valid_net(start_net)) return;
  *found = (tracer.mode == 1 ? depth_first(start_net) : breadth_first(start_net)) ? 1 : 0;
}

void* sim_free_path_trace_mem(void* arg) {
  // Assigning a new vector gives the storage back, which clear() would not do. The breadth-first
  // queues are kept.
  tracer.marks = std::vector<uint8_t>();
  tracer.constants = std::vector<uint8_t>();
  spool_pin_cond_list(tracer.conditions);
  tracer.conditions = nullptr;
  tracer.ready = false;
  tracer.instance = nullptr;
  return arg;
}
