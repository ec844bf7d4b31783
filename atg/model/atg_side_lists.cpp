// Start-up side lists of the test generator (see atg_side_lists.h).
#include "atg/atg_side_lists.h"

#include <algorithm>
#include <string>
#include <vector>

#include "atg/atg_gate.h"
#include "atg/atg_sinit.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_timepl.h"

// Walks the finished gate model, the timeplates and the output vector once and leaves the findings
// on global linked lists. Bidirectional ports are matched by name first and by structure second.
// For buses, counting_input picks the tri-state inputs and collect_sources then traces each enable
// back to its sources. Only find_bids resets its list; the other builders prepend to what is
// there, so each must run once. The clock scan also needs the supply index lists filled
// beforehand.
bidir_port_rec* bidir_struct_list_bidis = nullptr;
int bidir_struct_no_bidis = 0;
wire_link* wire_bus_list = nullptr;
wire_link* check_wire_bus_list = nullptr;
clock_input_rec* clock_input_list = nullptr;
int implicit_clock_flag = 0;
int timeplate_forces_clock = 0;
tri_state_po_rec* tri_state_POs = nullptr;
po_transition_rec* PO_transition_count_list = nullptr;

namespace {

template <typename T>
T* new_record() {
  // The zero fill of m_alloc matters: builders leave next, sources, classes and the counters unset
  // and rely on them starting at null or 0.
  return static_cast<T*>(m_alloc(sizeof(T)));
}

// A range test, so it depends on the order of the type constants. DEL lies inside the range, which
// is why is_bus_type takes it out again.
bool is_wired_type(int t) { return t >= WIRED_BUS && t <= WIRED_TRI1; }
bool is_bus_type(int t) { return is_wired_type(t) && t != DEL; }
bool is_state_type(int t) { return t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM; }
// Inputs are numbered directly after the elements: with no_comp 100 and nbr_PI 8 they are gates
// 101 to 108.
bool is_input_gate(int g) { return g > no_comp && g <= no_comp + nbr_PI; }

const char* bidir_text(bool newline) {
  return newline ? "Found a bidirectional port '%s' which does not match specifications.\n"
                   "It will not be treated as a bidirectional port.\n"
                 : "Found a bidirectional port '%s' which does not match specifications.\n"
                   "It will not be treated as a bidirectional port.";
}

// The net name cut at the first "___I" (or else the first "___i"); empty
// when it holds neither.
std::string bidir_stem(const char* name) {
  if (name == nullptr) return {};
  const std::string s = name;
  // The upper-case marker wins even when a lower-case one comes earlier. "data___I" gives "data";
  // a name that starts with the marker gives an empty stem and is skipped like an unmarked one.
  size_t at = s.find("___I");
  if (at == std::string::npos) at = s.find("___i");
  if (at == std::string::npos) return {};
  return s.substr(0, at);
}

// The control net and off value of a tri-state or switch primitive; false
// for any other type.
bool tri_state_control(const atg_gate* r, int* control, uint8_t* off) {
  // The enable is input 1 except for TSB and TSI, where it is input 0. If the primitive lacks that
  // input, control becomes 0, which collect_sources treats as having no sources.
  int pin = 1;
  switch (r->type) {
    case TSB: pin = 0, *off = 0; break;
    case TSI: pin = 0, *off = 1; break;
    case BUFIF1: case NOTIF1: case NMOS: case RNMOS: case CMOS: case RCMOS: *off = 0; break;
    case BUFIF0: case NOTIF0: case PMOS: case RPMOS: *off = 1; break;
    default: return false;
  }
  *control = pin < r->no_fanin ? r->in_nets[pin] : 0;
  return true;
}

// Examines one bus input: true when a tri-state or switch primitive drives
// it, directly or through delay elements, or a delay chain starts at a net
// without a driving element.
bool counting_input(int net, int* control, uint8_t* off) {
  int g = net_gate_map[net];
  int cur_net = net;
  bool through_del = false;
  // A delay chain is walked at most once per element (a loop of delays
  // would otherwise never end).
  for (int steps = 0; steps <= no_comp; ++steps) {
    // This also catches primary inputs, whose gates lie above no_comp. Connected directly they are
    // not counted; behind a delay they are, with the net at the chain's start standing in as the
    // control net.
    if (g < 1 || g > no_comp) {
      if (!through_del) return false;
      *control = cur_net;
      *off = ATG_OFF_UNDRIVEN_DEL;
      return true;
    }
    const atg_gate* r = gate_buf[g];
    if (r->type != DEL) return tri_state_control(r, control, off);
    if (r->no_fanin == 0) return false;
    through_del = true;
    cur_net = r->in_nets[0];
    g = net_gate_map[cur_net];
  }
  return false;
}

// Collects the sources of an enable net: primary inputs and state elements
// reached backwards through combinational logic (an explicit stack, so deep
// logic cannot overflow the call stack).
void collect_sources(int control, std::vector<uint8_t>& visited, wire_driver* d) {
  // The caller's scratch array is reused for every driver, so marks from the previous enable must
  // be wiped first.
  std::fill(visited.begin(), visited.end(), 0);
  auto add = [d](int gate) {
    double_link* l = alloc_double_link();
    l->gate = gate;
    l->next = d->sources;
    d->sources = l;
    // Bit 0 of scan_mark decides the class, so the marks must be final by now. Classes add up as
    // bits: an input plus an unscanned element gives 1 | 4 = 5.
    d->classes |= gate > no_comp ? ATG_SRC_INPUT : (gate_buf[gate]->scan_mark & 1) ? ATG_SRC_SCANNED
                                                                                      : ATG_SRC_UNSCANNED;
  };
  if (control < 1 || control > no_net) return;
  const int first = net_gate_map[control];
  if (is_input_gate(first)) {
    add(first);
    return;
  }
  std::vector<int> stack;
  if (first >= 1 && first <= no_comp) stack.push_back(first);
  while (!stack.empty()) {
    const int e = stack.back();
    stack.pop_back();
    const atg_gate* r = gate_buf[e];
    // An element can be pushed several times before it is popped; marking its first output net
    // lets it be handled once and ends combinational loops.
    if (r->no_outputs > 0) {
      const int out = r->out_nets[0];
      if (visited[out]) continue;
      visited[out] = 1;
    }
    // The trace stops at a state element: it is a source itself, and its own inputs are not
    // followed.
    if (is_state_type(r->type)) {
      add(e);
      continue;
    }
    for (int j = 0; j < r->no_fanin; ++j) {
      const int n = r->in_nets[j];
      if (n < 1 || n > no_net || visited[n]) continue;
      const int g = net_gate_map[n];
      // Inputs are never pushed, so their nets are marked here to keep an input from being listed
      // twice.
      if (is_input_gate(g)) {
        add(g);
        visited[n] = 1;
      } else if (g >= 1 && g <= no_comp) {
        stack.push_back(g);
      }
    }
  }
}

}  // namespace

void find_bids() {
  bidir_struct_list_bidis = nullptr;
  bidir_struct_no_bidis = 0;
  // Appending through the tail pointer keeps the records in input order.
  bidir_port_rec** tail = &bidir_struct_list_bidis;
  for (int g = no_comp + 1; g <= no_comp + nbr_PI; ++g) {
    const atg_gate* in = gate_buf[g];
    const int in_net = in->out_nets[0];
    const std::string stem = bidir_stem(sim_get_net_name(in_net));
    if (stem.empty()) continue;
    int match = -1;
    for (int p = 0; p < nbr_PO && match < 0; ++p) {
      const char* out_name = sim_get_net_name(out_fans[p].net);
      if (out_name != nullptr && xpt_strcaseeq(stem.c_str(), out_name)) match = p;
    }
    if (match < 0) continue;
    const int out_net = out_fans[match].net;
    const char* out_name = sim_get_net_name(out_net);
    // The fanout count is tested first, so fanout[0] is read only when it exists.
    if (in->no_fanout != 1 || gate_buf[in->fanout[0]]->no_fanout < 1) {
      sim_xpt_err(2, 719, bidir_text(false), out_name);
      continue;
    }
    const int first = in->fanout[0];
    if (!is_wired_type(gate_buf[first]->type)) {
      sim_xpt_err(2, 718, bidir_text(true), out_name);
      continue;
    }
    int bus = first;
    int feed = in_net;
    if (gate_buf[first]->type == DEL) {
      // With several delays in a row, feed stays the output net of the first one, while cur moves
      // on to the bus.
      feed = gate_buf[first]->out_nets[0];
      int cur = first;
      bool ok = false;
      // The step limit ends the walk if the delays form a loop; ok then stays false and warning
      // 717 follows.
      for (int steps = 0; steps <= no_comp; ++steps) {
        const atg_gate* r = gate_buf[cur];
        if (r->type != DEL) {
          ok = is_bus_type(r->type);
          break;
        }
        if (r->no_fanout == 0) break;
        cur = r->fanout[0];
      }
      if (!ok) {
        sim_xpt_err(2, 717, bidir_text(true), out_name);
        continue;
      }
      bus = cur;
    }
    auto* rec = new_record<bidir_port_rec>();
    rec->input_gate = g;
    rec->input_net = in_net;
    rec->output_gate = out_fans[match].gate;
    rec->output_net = out_net;
    rec->feed_net = feed;
    rec->bus_gate = bus;
    rec->bus_net = gate_buf[bus]->no_outputs > 0 ? gate_buf[bus]->out_nets[0] : 0;
    *tail = rec;
    tail = &rec->next;
    ++bidir_struct_no_bidis;
  }
}

void find_wire_bus_list() {
  std::vector<uint8_t> visited(static_cast<size_t>(no_net) + 1, 0);
  for (int i = 1; i <= no_comp; ++i) {
    const atg_gate* r = gate_buf[i];
    if (!is_bus_type(r->type)) continue;
    struct counted {
      int net, control;
      uint8_t off;
    };
    // Inputs are gathered before anything is allocated, so an element with fewer than two counted
    // inputs leaves no record behind.
    std::vector<counted> inputs;
    for (int j = 0; j < r->no_fanin; ++j) {
      int control = 0;
      uint8_t off = ATG_OFF_NONE;
      if (counting_input(r->in_nets[j], &control, &off)) inputs.push_back({r->in_nets[j], control, off});
    }
    if (inputs.size() < 2) continue;
    wire_link* bus = alloc_wire_link();
    bus->element = i;
    // A pooled link comes back with only next cleared, so the other fields are set here.
    bus->counter = 0;
    bus->classes = 0;
    bus->drivers = nullptr;
    bus->next = wire_bus_list;
    wire_bus_list = bus;
    for (const counted& c : inputs) {
      auto* d = new_record<wire_driver>();
      d->input_net = c.net;
      d->control_net = c.control;
      d->off_value = c.off;
      d->next = bus->drivers;
      bus->drivers = d;
      collect_sources(c.control, visited, d);
      bus->classes |= d->classes;
    }
  }
  // Both names share the same records; this is no copy.
  check_wire_bus_list = wire_bus_list;
}

void extract_timepl_info() {
  int position = 0;
  for (int g = no_comp + 1; g <= no_comp + nbr_PI; ++g) {
    const int vec_pos = g - no_comp - 1;
    if (is_num_in_num_list(vec_pos, VCC_vec_index_list) || is_num_in_num_list(vec_pos, GND_vec_index_list))
      continue;
    // Tied inputs are skipped before this step, but inputs without a pulse still count. If the
    // second of three inputs is tied, the others get positions 1 and 2.
    ++position;
    int kind = 0;
    if (!sim_get_net_timepl_type(gate_buf[g]->out_nets[0], &kind)) continue;
    // Kinds 4 and 10 pulse to 1 and back to 0, kinds 5 and 11 the reverse; 10 and 11 also set
    // timeplate_forces_clock.
    if (kind != 4 && kind != 5 && kind != 10 && kind != 11) continue;
    auto* rec = new_record<clock_input_rec>();
    rec->gate = g;
    rec->position = position;
    const bool rz = kind == 4 || kind == 10;
    rec->first = rz ? '1' : '0';
    rec->second = rz ? '0' : '1';
    rec->next = clock_input_list;
    clock_input_list = rec;
    implicit_clock_flag = 1;
    if (kind == 10 || kind == 11) timeplate_forces_clock = 1;
  }
}

void create_tri_state_list() {
  if (alloutput_vec == nullptr) return;
  for (const sim_vec_entry* e = alloutput_vec->first; e != nullptr; e = e->next) {
    if (e->net == nullptr) continue;
    const int net = static_cast<int>(e->net - net_array);
    const int driver = sim_get_net_driver_el_num(net);
    if (driver < 1) continue;
    const int t = sim_get_el_primitive_type(driver);
    // Switch primitives such as NMOS do not qualify here, although they count as bus drivers.
    if (t != TSB && t != TSI && t != BUFIF0 && t != BUFIF1 && t != NOTIF0 && t != NOTIF1) continue;
    auto* rec = new_record<tri_state_po_rec>();
    rec->net = net;
    rec->next = tri_state_POs;
    tri_state_POs = rec;
  }
}

void make_PO_transition_count_list() {
  if (alloutput_vec == nullptr) return;
  for (const sim_vec_entry* e = alloutput_vec->first; e != nullptr; e = e->next) {
    auto* rec = new_record<po_transition_rec>();
    // An entry without a net still gets a record, with net 0, so the list keeps one record per
    // output entry.
    rec->net = e->net != nullptr ? static_cast<int>(e->net - net_array) : 0;
    rec->last = 2;
    rec->next = PO_transition_count_list;
    PO_transition_count_list = rec;
  }
}
