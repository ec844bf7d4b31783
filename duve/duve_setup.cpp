// The advisor's set-up after the circuit is loaded (dft_init_circuit): the
// command groups, the per-net and per-storage-element tables, the scan
// design-rule findings and the scan file's checks, the wired and supply
// flags, the combinational-loop marks; and the on-demand source lists.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_ridovedor.h"
#include "duve/duve_preatg.h"
#include "duve/duve_trace.h"
#include "duve/duve_tarjan.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/model/sim_scan_records.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

// Builds the tables that the rest of the advisor works on and fills in their flags once per loaded
// circuit. dft_init_circuit sizes the tables first, then records rule findings and wired inputs,
// and only then compares the scan file's lists with those flags. Loop marks come last and steer
// the backward walk of the control scores. make_src_lists stands apart: it runs on demand, needs
// the tables and net_visited, and overwrites the marks in net_visited.
std::vector<dft_net_rec> net_data;
std::vector<dft_storage_rec> storage_data;
std::vector<scan_rule_viol*> scan_rule_violations;
float avg_fanout = 0;

// The run flags of the entry, which sets them from its options before the
// advisor starts (duve_advisor.h).
int post_atg = 0;
int simulate_vectors = 0;
int print_summary = 0;
int write_cmd_file = 0;
char* map_file_name = nullptr;

// Reduces the query to exactly 0 or 1 and treats element numbers of 0 or less as having no state,
// so callers can pass a missing driver.
int is_state(int el) { return el > 0 && sim_el_has_state(el) ? 1 : 0; }

// Returns null for a number out of range, before the element table exists and for elements without
// a storage record, so callers must test the result.
dft_storage_rec* dft_storage_of(int el) {
  if (el <= 0 || el > element_count || element_data == nullptr) return nullptr;
  const int s = element_data[el].storage_index;
  return s >= 0 && s < static_cast<int>(storage_data.size()) ? &storage_data[static_cast<size_t>(s)] : nullptr;
}

namespace {

bool is_supply(int net) {
  for (xpt_supply_net* s = xpt_supply0_nets_ptr; s != nullptr; s = s->next)
    if (s->net == net) return true;
  for (xpt_supply_net* s = xpt_supply1_nets_ptr; s != nullptr; s = s->next)
    if (s->net == net) return true;
  return false;
}

void alloc_circuit_data() {
  // Nets are numbered from 1, so the per-net tables have one extra entry and index 0 stays unused.
  if (net_visited == nullptr) net_visited = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * (net_count + 1)));
  net_data.assign(static_cast<size_t>(net_count) + 1, dft_net_rec{});
  dft_build_storage_tables();
  // The size comes from storage_count, so this has to follow dft_build_storage_tables. Record s
  // and storage_elements[s] describe the same element.
  storage_data.assign(static_cast<size_t>(storage_count), dft_storage_rec{});
  for (int s = 0; s < storage_count; ++s) storage_data[static_cast<size_t>(s)].element = storage_elements[s];
  scan_rule_violations.assign(static_cast<size_t>(storage_count), nullptr);
}

void compute_avg_fanout() {
  double sum = 0;
  // Supply nets add nothing to the sum but stay in the divisor: fan-outs 2, 3 and 1 plus one
  // supply net give 6 / 4 = 1.5. add_unsensitized_fault_demand scales its demand by this value.
  for (int n = 1; n <= net_count; ++n)
    if (!is_supply(n)) sum += net_array[n].fanouts;
  avg_fanout = net_count > 0 ? static_cast<float>(sum / net_count) : 0.0f;
}

// Puts the finding at the head of the element's list, which owns it from then on. The element must
// have a storage record, as its index is used unchecked.
void keep(int el, scan_rule_viol* r) {
  const int s = element_data[el].storage_index;
  r->next = scan_rule_violations[static_cast<size_t>(s)];
  scan_rule_violations[static_cast<size_t>(s)] = r;
}

// Sorts each finding into a per-element list and turns it into flags. A finding is either kept or
// freed; if the check returns 0, the whole list is freed and no flag is set.
void collect_rule_findings() {
  for (int s = 0; s < storage_count; ++s) {
    const int el = storage_data[static_cast<size_t>(s)].element;
    scan_rule_viol* list = nullptr;
    const int unsafe = check_scan_design_rules(el, &list);
    for (scan_rule_viol* r = list; r != nullptr;) {
      // Read before the switch, because keep relinks r->next and a finding not kept is freed
      // below.
      scan_rule_viol* next = r->next;
      bool kept = false;
      if (unsafe) {
        dft_storage_rec& me = storage_data[static_cast<size_t>(s)];
        switch (r->kind) {
          case SCAN_VIOL_LATCH:
            if (r->level == 0) me.flags |= DFT_SE_VIOLATES | DFT_SE_EL, keep(el, r), kept = true;
            break;
          case SCAN_VIOL_DRIVEN:
            me.flags |= DFT_SE_VIOLATES;
            // Pin code 1 sets its flag at any level but SCAN_LEVEL_SAFE, while codes 2 and 3 also
            // leave out SCAN_LEVEL_SUPPRESS. DFT_SE_VIOLATES is set in each of these cases.
            if (r->pin_code == 1 && r->level != SCAN_LEVEL_SAFE) me.flags |= DFT_SE_ECKTGT;
            if (r->pin_code == 2 && r->level != SCAN_LEVEL_SAFE && r->level != SCAN_LEVEL_SUPPRESS)
              me.flags |= DFT_SE_ESETTGT;
            if (r->pin_code == 3 && r->level != SCAN_LEVEL_SAFE && r->level != SCAN_LEVEL_SUPPRESS)
              me.flags |= DFT_SE_ECLRTGT;
            keep(el, r), kept = true;
            break;
          case SCAN_VIOL_DRIVES: {
            if (r->level == SCAN_LEVEL_SAFE || r->level == SCAN_LEVEL_UNSAFE) break;
            // This finding is charged to the element at the other end, so both the flags and the
            // list entry go to r->other. Without a storage record there, the finding is dropped
            // and freed.
            dft_storage_rec* other = dft_storage_of(r->other);
            if (other == nullptr) break;
            other->flags |= DFT_SE_VIOLATES;
            if (r->pin_code == 1) other->flags |= DFT_SE_ESRCCK;
            if (r->pin_code == 2) other->flags |= DFT_SE_ESRCSET;
            if (r->pin_code == 3) other->flags |= DFT_SE_ESRCCLR;
            keep(r->other, r), kept = true;
            break;
          }
          case SCAN_VIOL_TRISTATE:
            me.flags |= DFT_SE_VIOLATES | DFT_SE_WSRCTSE;
            keep(el, r), kept = true;
            break;
          default:
            break;
        }
      }
      if (!kept) m_free(r, sizeof(scan_rule_viol));
      r = next;
    }
  }
}

void mark_wired_inputs() {
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    // The type is checked against the table size first, since it is used as an index into
    // kyp_prim.
    if (el.type <= 0 || el.type >= KYP_PRIM_TABLE_SIZE || !kyp_prim[el.type].wired || el.inputs < 1) continue;
    for (int k = 0; k < el.inputs; ++k) {
      const int n = el.pins[el.outputs + k].net;
      if (n > 0 && n <= net_count) net_data[static_cast<size_t>(n)].flags |= DFT_NET_OBS_UNFIT | DFT_NET_TMI_UNFIT;
    }
  }
}

// Only warns: a listed element or net gets its list flag even after a message. The flags it tests
// must already have been set by collect_rule_findings and mark_wired_inputs.
void check_scan_file_lists() {
  for (num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next) {
    dft_storage_rec* s = dft_storage_of(d->number);
    if (s == nullptr) continue;
    if (s->flags & DFT_SE_VIOLATES)
      sim_xpt_err(3, 60101, "Element %s violates a scan rule. It should not be scanned.", sim_get_esc_el_name(d->number));
    if (s->flags & DFT_SE_WSRCTSE)
      sim_xpt_err(2, 60102, "Scanning element %s is a scan rule warning.", sim_get_esc_el_name(d->number));
    s->flags |= DFT_SE_IN_SCAN_LIST;
  }
  for (num_descr* d = pscan_struct.scan_out_nets; d != nullptr; d = d->next) {
    const int n = d->number;
    if (n <= 0 || n > net_count) continue;
    if (net_data[static_cast<size_t>(n)].flags & DFT_NET_OBS_UNFIT)
      sim_xpt_err(2, 60103, "Net %s sources a wired gate. It should not be tied to an observation point.",
                  sim_get_esc_net_name(n));
    net_data[static_cast<size_t>(n)].flags |= DFT_NET_OBS_POINT;
  }
  // Supply nets are marked before the test mode entries are read, so that an entry on a supply net
  // is reported too.
  for (xpt_supply_net* s = xpt_supply0_nets_ptr; s != nullptr; s = s->next)
    if (s->net > 0 && s->net <= net_count) net_data[static_cast<size_t>(s->net)].flags |= DFT_NET_TMI_UNFIT;
  for (xpt_supply_net* s = xpt_supply1_nets_ptr; s != nullptr; s = s->next)
    if (s->net > 0 && s->net <= net_count) net_data[static_cast<size_t>(s->net)].flags |= DFT_NET_TMI_UNFIT;
  for (tm_entry* t = tm_control_struct.entries; t != nullptr; t = t->next) {
    const int n = t->net;
    if (n <= 0 || n > net_count) continue;
    if (net_data[static_cast<size_t>(n)].flags & DFT_NET_TMI_UNFIT)
      sim_xpt_err(2, 60104, "Net %s sources a wired gate. It should not be tied to a test mode input.",
                  sim_get_esc_net_name(n));
    net_data[static_cast<size_t>(n)].flags |= DFT_NET_TMI;
  }
}

// Combinational loops: strongly connected components of the net graph
// whose edges run through non-storage elements.
void mark_combinational_loops() {
  static bool done = false;
  if (done) return;
  done = true;
  // Edges through elements with state are left out, so a feedback path that passes a storage
  // element does not count as a loop.
  std::vector<int32_t> comp = dft_net_components([](int el) { return is_state(el) == 0; });
  std::vector<int32_t> size(static_cast<size_t>(net_count) + 1, 0);
  for (int n = 1; n <= net_count; ++n) ++size[static_cast<size_t>(comp[static_cast<size_t>(n)])];
  for (int n = 1; n <= net_count; ++n) {
    // A component of two or more nets is a loop by definition. A single net is one only if an
    // element it feeds also drives it, which the rest of the body checks.
    if (size[static_cast<size_t>(comp[static_cast<size_t>(n)])] >= 2) {
      net_data[static_cast<size_t>(n)].on_loop = 1;
      continue;
    }
    const sim_net& net = net_array[n];
    for (int i = 0; i < net.fanouts; ++i) {
      const int e = net.conn[i].el;
      if (e <= 0 || is_state(e)) continue;
      const sim_el& el = el_array[e];
      for (int p = 0; p < el.outputs; ++p)
        if (el.pins[p].net == n) net_data[static_cast<size_t>(n)].on_loop = 1;
    }
  }
}

}  // namespace

void dft_init_circuit(int quick) {
  initialize_trace();
  initialize_tap();
  initialize_ridovedor();
  initialize_preatg(quick);
  if (!quick) initialize_postatg();
  // The later steps write flags into these tables, and this call replaces the tables with fresh
  // records, so it has to come before them.
  alloc_circuit_data();
  compute_avg_fanout();
  if (!quick) collect_rule_findings();
  mark_wired_inputs();
  check_scan_file_lists();
  mark_combinational_loops();
}

// Sources of every storage element: the storage elements reached backwards
// from its data and clock (enable) nets, with a depth limit that grows at
// elements of several inputs. An explicit stack keeps the walk's order
// without deep recursion.
void make_src_lists() {
  static bool done = false;
  if (done) return;
  done = true;
  // Old marks of other walks are cleared once. After that each storage element uses its own mark s
  // + 1, so no clearing is needed between elements.
  for (int n = 0; n <= net_count; ++n) net_visited[n] = 0;
  struct frame {
    int driver;
    int pin;    // next pin index to follow
    int depth;  // accumulated depth of this driver
  };
  std::vector<frame> stack;
  for (int s = 0; s < storage_count; ++s) {
    dft_storage_rec& me = storage_data[static_cast<size_t>(s)];
    const int mark = s + 1;
    // Visits a net; pushes its driver when the walk goes on through it.
    auto visit = [&](int net, int depth) {
      if (net <= 0 || net > net_count || net_visited[net] == mark) return;
      net_visited[net] = mark;
      // The net is already marked at this point, so a net first reached too deep is not followed
      // later on a shorter path for the same element.
      if (net_array[net].port_kind == SIM_PORT_INPUT || depth > 10) return;
      const int d = sim_get_net_driver_el_num(net);
      if (d <= 0) return;
      if (is_state(d)) {
        // Elements with state end the walk in either case, but only the storage types among them
        // are recorded as sources.
        if (dft_is_storage_type(el_array[d].type)) me.sources.push_back(d);
        return;
      }
      stack.push_back(frame{d, 0, depth});
    };
    const sim_el& self = el_array[me.element];
    // Only the first two inputs are followed. They share one mark, so a net reached from both is
    // visited once.
    for (int k = 0; k < 2 && k < self.inputs; ++k) {
      visit(self.pins[self.outputs + k].net, 0);
      while (!stack.empty()) {
        frame& f = stack.back();
        const sim_el& el = el_array[f.driver];
        const int total = el.outputs + el.inputs;
        int p = f.pin;
        while (p < total && el.pins[p].direction == SIM_DIR_OUTPUT) ++p;
        if (p >= total) {
          stack.pop_back();
          continue;
        }
        f.pin = p + 1;
        // The depth grows in the frame each time an input is taken, so later inputs start deeper.
        // A three-input gate at depth 0 passes on 1, 2 and 3. An element with more than 20 pins
        // passes on 9 and then 15, and the limit of 10 stops the second.
        if (total > 20) f.depth = f.depth < 3 ? 8 : f.depth + 5;
        if (el.inputs > 1) f.depth += 1;
        const int net = el.pins[p].net;
        // Copied out because visit may push a frame, which can move the stack and leave f
        // dangling.
        const int depth = f.depth;
        visit(net, depth);  // may push; f is not used afterwards
      }
    }
  }
}
