// Scan design-rule checks: the latch rule, the backward walk from the
// clock, set and clear pins, and the two forward walks from the output.
#include "sim/model/sim_scan_rules.h"

#include <deque>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/model/sim_scan_records.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/model/sim_scan_clock.h"

namespace {

// A flag array that grows with the model and is cleared in O(1) per walk:
// an entry is set when it holds the current walk's stamp.
struct walk_marks {
  std::vector<uint32_t> stamp;
  uint32_t current = 0;
  void start(int count) {
    if (stamp.size() < static_cast<size_t>(count) + 1) stamp.resize(static_cast<size_t>(count) + 1, 0);
    if (++current == 0) {  // wrapped: really clear
      std::fill(stamp.begin(), stamp.end(), 0);
      current = 1;
    }
  }
  bool test_and_set(int i) {
    if (stamp[static_cast<size_t>(i)] == current) return true;
    stamp[static_cast<size_t>(i)] = current;
    return false;
  }
};

// The three work arrays: elements of the backward walk, nets of each
// forward walk.
walk_marks el_marks, storage_net_marks, tristate_net_marks;

bool prim_flag(int type, uint8_t kyp_prim_rec::*flag) {
  return type > 0 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].*flag != 0;
}
bool is_storage(int type) { return prim_flag(type, &kyp_prim_rec::storage); }
bool is_memory(int type) { return prim_flag(type, &kyp_prim_rec::memory); }

// Highest level of the overrides of `rule` from `source` to `target` (or
// any target).
uint8_t override_level(int16_t rule, int source, int target) {
  uint8_t level = 0;
  for (const scan_override* o = pscan_struct.overrides; o != nullptr; o = o->next)
    if (o->rule == rule && o->source == source && (o->target == target || o->any) && o->level > level)
      level = o->level;
  return level;
}

int16_t pin_rule(int code) {
  return code == 1 ? SCAN_RULE_CLK : code == 2 ? SCAN_RULE_SET : code == 3 ? SCAN_RULE_CLR : 0;
}

// The clock pins of the scan file's chains name this net.
bool is_chain_clock(int net) {
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
    for (const pin_cond* p = c->clocks; p != nullptr; p = p->next)
      if (p->object == net) return true;
  return false;
}

// Some net is declared a scan clock: the scan clock list or a chain's
// clock pin names one.
bool scan_clocks_declared() {
  if (iDefaultClock > 0) return true;
  for (const scan_clock* c = scan_clock_list; c != nullptr; c = c->next)
    if (c->net > 0) return true;
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
    for (const pin_cond* p = c->clocks; p != nullptr; p = p->next)
      if (p->object > 0) return true;
  return false;
}

// An undriven net is a good clock source when the tester controls it as a
// scan clock: a net of the scan clock list or a clock pin of a chain of the
// scan file; when neither declares any clock, every primary input.
bool is_scan_clock_source(int net) {
  if (net <= 0 || net > net_count) return false;
  if (is_valid_scan_clock_net(net) || is_chain_clock(net)) return true;
  return net_array[net].port_kind == SIM_PORT_INPUT && !scan_clocks_declared();
}

// A list of one walk, newest finding first.
struct findings {
  scan_rule_viol* head = nullptr;
  void add(int el, int16_t kind, int code, int level, int other) {
    auto* v = static_cast<scan_rule_viol*>(m_alloc(sizeof(scan_rule_viol)));
    v->element = el;
    v->kind = kind;
    v->pin_code = static_cast<uint8_t>(code);
    v->level = static_cast<uint8_t>(level);
    v->other = other;
    v->next = head;
    head = v;
  }
};

// Backward walk from pin `code` + 2 (clock, set, clear). Returns 1 when a
// finding makes the element unsafe.
int walk_back(int el, int code, findings& out) {
  const int16_t rule = pin_rule(code);
  int unsafe = 0;
  auto finding = [&](int source) {
    const uint8_t level = override_level(rule, source, el);
    out.add(el, SCAN_VIOL_DRIVEN, code, level, source);
    const bool safe = code == 1 ? level == SCAN_LEVEL_SAFE : level == SCAN_LEVEL_SAFE || level == SCAN_LEVEL_SUPPRESS;
    if (!safe) unsafe = 1;
  };
  el_marks.start(element_count);
  const int net = sim_get_el_pin_net_num(el, code + 2);
  const int driver = sim_get_net_driver_el_num(net);
  if (driver <= 0 || driver > element_count) {
    if (code == 1 && !is_scan_clock_source(net)) finding(0);
    return unsafe;
  }
  bool complex = false, parity = false;
  std::deque<int> queue{driver};
  el_marks.test_and_set(driver);
  while (!queue.empty()) {
    const int e = queue.front();
    queue.pop_front();
    const sim_el& rec = el_array[e];
    if (is_storage(rec.type) || is_memory(rec.type)) {
      finding(e);
      parity = false;
      continue;
    }
    if (rec.inputs > 1) {
      complex = true;
      parity = false;
      continue;
    }
    if (rec.type == INV) parity = !parity;
    for (int pin = rec.outputs + rec.inputs; pin > rec.outputs; --pin) {
      const int in_net = rec.pins[pin - 1].net;
      const int d = sim_get_net_driver_el_num(in_net);
      if (d > 0 && d <= element_count) {
        if (!el_marks.test_and_set(d)) queue.push_back(d);
      } else if (code == 1 && !is_scan_clock_source(in_net)) {
        complex = true;
      }
    }
  }
  if (complex || parity) finding(0);
  return unsafe;
}

// Forward walk from the output net to storage and memory pins (kind 3).
int walk_to_storage(int el, findings& out) {
  int unsafe = 0;
  storage_net_marks.start(net_count);
  const int start = sim_get_el_out_net_num(el);
  if (start <= 0) return 0;
  std::deque<int> queue{start};
  storage_net_marks.test_and_set(start);
  while (!queue.empty()) {
    const sim_net& net = net_array[queue.front()];
    queue.pop_front();
    for (int i = net.fanouts - 1; i >= 0; --i) {
      const int target = net.conn[i].el;
      if (target <= 0 || target > element_count) continue;
      const int pin = net.conn[i].pin;
      const int type = el_array[target].type;
      int code = 0;
      int16_t rule = 0;
      if (is_storage(type)) {
        if (pin >= 3) code = pin - 2, rule = pin_rule(code);
      } else if (is_memory(type)) {
        if (pin == 3) code = 1, rule = SCAN_RULE_CLK;
        else if (pin == 5 && (type == MPRAM || type == CMPRAM)) code = 3, rule = SCAN_RULE_CLK;
      } else {
        const int o = sim_get_el_out_net_num(target);
        if (o > 0 && !storage_net_marks.test_and_set(o)) queue.push_back(o);
        continue;
      }
      if (code == 0) continue;
      const uint8_t level = rule != 0 ? override_level(rule, el, target) : 0;
      out.add(el, SCAN_VIOL_DRIVES, code, level, target);
      if (level != SCAN_LEVEL_SAFE && level != SCAN_LEVEL_UNSAFE) unsafe = 1;
    }
  }
  return unsafe;
}

bool is_tristate(int type) {
  return type == TSB || type == TSI || type == BUFIF0 || type == BUFIF1 || type == NOTIF0 || type == NOTIF1;
}

// Forward walk from the output net to tri-state elements feeding wired
// gates (kind 4, warnings only).
void walk_to_tristate(int el, findings& out) {
  tristate_net_marks.start(net_count);
  const int start = sim_get_el_out_net_num(el);
  if (start <= 0) return;
  std::deque<int> queue{start};
  tristate_net_marks.test_and_set(start);
  while (!queue.empty()) {
    const sim_net& net = net_array[queue.front()];
    queue.pop_front();
    for (int i = net.fanouts - 1; i >= 0; --i) {
      const int target = net.conn[i].el;
      if (target <= 0 || target > element_count) continue;
      const int type = el_array[target].type;
      const int o = sim_get_el_out_net_num(target);
      int wired_out = 0;
      if (is_tristate(type) && net.conn[i].pin == 2 && sim_net_drives_wired_gate(o, &wired_out)) {
        out.add(el, SCAN_VIOL_TRISTATE, 1, 0, target);
        continue;
      }
      if (is_storage(type) || is_memory(type)) continue;
      if (o > 0 && !tristate_net_marks.test_and_set(o)) queue.push_back(o);
    }
  }
}

// Appends list b behind list a.
scan_rule_viol* join(scan_rule_viol* a, scan_rule_viol* b) {
  if (a == nullptr) return b;
  scan_rule_viol* t = a;
  while (t->next != nullptr) t = t->next;
  t->next = b;
  return a;
}

}  // namespace

int check_scan_design_rules(int el, scan_rule_viol** list) {
  *list = nullptr;
  const int type = sim_get_el_primitive_type(el);
  if (type != DLATCH && type != DFF1) return 0;
  int unsafe = 0;
  findings latch, back, storage, tristate;
  if (type == DLATCH) {
    uint8_t level = 0;
    for (const scan_override* o = pscan_struct.overrides; o != nullptr; o = o->next)
      if (o->rule == SCAN_RULE_EL && (o->source == el || o->any) && o->level > level) level = o->level;
    latch.add(el, SCAN_VIOL_LATCH, 0, level, 0);
    if (level == 0) unsafe = 1;
  }
  for (int code = 1; code <= 3; ++code) unsafe |= walk_back(el, code, back);
  unsafe |= walk_to_storage(el, storage);
  walk_to_tristate(el, tristate);
  *list = join(latch.head, join(back.head, join(storage.head, tristate.head)));
  return unsafe;
}
