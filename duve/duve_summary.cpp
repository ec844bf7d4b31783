// The circuit summary: computation (once per run) and report. Every walk
// keeps an explicit stack in the order a recursive walk would visit, so
// paths of any depth are safe.
#include "duve/duve_summary.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_undetectables.h"
#include "duve/tap.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"

// Computes figures about the loaded circuit once and prints them as a text report: loops,
// initialisation and monostable classes, latches, ripple chains, potencies, the longest path and
// the largest cone. compute_summary runs the steps in a fixed order; they leave their results in
// the globals below, in summary_data and in the storage_data records, and print_report formats the
// totals. Nets and elements are numbered from 1, and 0 stands for none. Walks go from net to net
// through the first output of an element, and the loop, path and cone walks stop at state
// elements. Several steps share the scratch vector visit, so each clears it before relying on its
// marks.
std::vector<summary_rec> summary_data;
int strong_comp_count = 0;
std::vector<strong_comp> strong_comp_list;
// The three counts are disjoint: an element that fails for both values is counted in uninit_count
// only.
int uninit_count = 0, uninit_0_count = 0, uninit_1_count = 0;
int certain_mono0_count = 0, certain_mono1_count = 0, potential_mono0_count = 0, potential_mono1_count = 0;
int coupled_latch_count = 0, nand_latch_count = 0, nor_latch_count = 0;
// Two element numbers per coupled pair, the lower one first, so the size is twice
// coupled_latch_count.
std::vector<int32_t> latch_list;
int ripple_cntr_count = 0;
// Each chain runs from the element that starts the clocking to the last one clocked.
std::vector<ripple_chain> ripple_cntr_list;
int long_ripple_length = 0;
int high_pot_net = 0, high_0_pot_net = 0, high_1_pot_net = 0;
// Nets in path order with the start first. longest_length is their number, so the path crosses
// longest_length - 1 gates.
std::vector<int32_t> longest_path;
int longest_length = 0;
int largest_cone_net = 0;
int summary_undetectable_count = 0, summary_advisor_undetectable_count = 0;

namespace {

bool summary_done = false;
// Holds element numbers in find_monostables, start nets in compute_potencies and path lengths in
// find_longest_path. All of these start at 1, so 0 can mean untouched. It has storage only while
// compute_summary runs.
std::vector<int32_t> visit;  // per-net work word, meaning depends on the step

size_t ix(int n) { return static_cast<size_t>(n); }

// Returns 0 for an element number out of range, an element without outputs or one without pins, so
// callers need only test the result for > 0. Further outputs of a multi-output element are not
// followed.
int first_out(int el) {
  if (el <= 0 || el > element_count) return 0;
  const sim_el& e = el_array[el];
  return e.outputs > 0 && e.pins != nullptr ? e.pins[0].net : 0;
}

// Net of the element's k-th input (from 0).
int input_net(const sim_el& e, int k) { return e.pins[e.outputs + k].net; }

// Accepts any number, while is_supply below indexes net_array directly and needs a valid net.
bool is_dead(int n) { return n > 0 && n <= net_count && net_array[n].dead != 0; }
bool is_supply(int n) { return (net_array[n].flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

// Calls f(net) for every net of a port vector (bus entries by member).
template <typename F>
void for_vec_nets(const sim_vec* vec, F f) {
  if (vec == nullptr) return;
  for (const sim_vec_entry* e = vec->first; e != nullptr; e = e->next) {
    if (e->kind == SIM_VEC_NET) {
      // The pointer difference is the net's number in net_array. An entry without a net is still
      // reported, as 0, so vec_size counts it and find_longest_path stops on it.
      f(e->net != nullptr ? static_cast<int>(e->net - net_array) : 0);
    } else if (e->bus != nullptr) {
      for (const sim_bus_member* m = e->bus->first; m != nullptr; m = m->next)
        f(m->net != nullptr ? static_cast<int>(m->net - net_array) : 0);
    }
  }
}

// Members of a port vector (a bus counts its members).
int vec_size(const sim_vec* vec) {
  int count = 0;
  for_vec_nets(vec, [&](int) { ++count; });
  return count;
}

// ---- Strongly connected components (Tarjan over nets) ----

void find_strong_components() {
  // index is the discovery number of a net, 0 while undiscovered; low is the smallest discovery
  // number known to be reachable within the open part. For nets 1 to 2 to 3 and back to 2, the
  // numbers are 1, 2, 3 and low of net 3 becomes 2, so nets 3 and 2 come off the stack together as
  // one loop and net 1 is dropped.
  std::vector<int32_t> index(ix(net_count) + 1, 0), low(ix(net_count) + 1, 0);
  std::vector<uint8_t> on_stack(ix(net_count) + 1, 0);
  std::vector<int32_t> stack;
  struct frame {
    int net;
    int conn;  // next fanout connection
  };
  std::vector<frame> calls;
  int counter = 0;
  // Pushing onto calls can move its storage, so a frame reference taken before open must not be
  // used after it.
  auto open = [&](int n) {
    index[ix(n)] = low[ix(n)] = ++counter;
    stack.push_back(n);
    on_stack[ix(n)] = 1;
    calls.push_back(frame{n, 0});
  };
  for (int start = 1; start <= net_count; ++start) {
    if (index[ix(start)] != 0) continue;
    open(start);
    while (!calls.empty()) {
      frame& f = calls.back();
      const sim_net& net = net_array[f.net];
      if (f.conn < net.fanouts) {
        const int e = net.conn[f.conn++].el;
        // A state element breaks the loop, so only purely combinational cycles are found.
        if (e <= 0 || is_state(e)) continue;
        const int w = first_out(e);
        if (w <= 0) continue;
        if (index[ix(w)] == 0) {
          open(w);
        } else if (on_stack[ix(w)]) {
          // Only nets still on the stack can share a component with this one; a net already taken
          // off belongs to a finished component and must not lower the value.
          low[ix(f.net)] = std::min(low[ix(f.net)], index[ix(w)]);
        }
        continue;
      }
      const int v = f.net;
      calls.pop_back();
      // Hands the finished net's low value to the net it was entered from, as the return of a
      // recursive call would.
      if (!calls.empty()) low[ix(calls.back().net)] = std::min(low[ix(calls.back().net)], low[ix(v)]);
      // Equal numbers mark v as the first discovered net of its component, and everything above it
      // on the stack belongs to it. Otherwise the nets stay stacked for an earlier root.
      if (low[ix(v)] != index[ix(v)]) continue;
      strong_comp comp;
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        on_stack[ix(w)] = 0;
        comp.nets.push_back(w);
      } while (w != v);
      // A lone net is a component too, but it is a loop only if a combinational element reads it
      // and drives it as well, which the scan below checks.
      bool keep = comp.nets.size() >= 2;
      if (!keep) {
        const sim_net& vn = net_array[v];
        for (int i = 0; i < vn.fanouts && !keep; ++i) {
          const int e = vn.conn[i].el;
          keep = e > 0 && !is_state(e) && first_out(e) == v;
        }
      }
      if (keep) strong_comp_list.push_back(std::move(comp));
    }
  }
  strong_comp_count = static_cast<int>(strong_comp_list.size());
}

// ---- Initialisation classes ----

void classify_initialisation() {
  // An element counts as unable to take a value when the matching scoap_data entry of its output
  // is at or above TAP_INF, with v[3] for 0 and v[4] for 1. An element without an output net falls
  // into class 1. compute_summary runs this after compute_tap.
  for (int s = 0; s < storage_count; ++s) {
    dft_storage_rec& rec = storage_data[ix(s)];
    const int o = first_out(storage_elements[s]);
    const bool inf0 = o <= 0 || scoap_data[o].v[3] >= TAP_INF;
    const bool inf1 = o <= 0 || scoap_data[o].v[4] >= TAP_INF;
    rec.init_class = 0;
    if (inf0 && inf1) {
      rec.init_class = 1, ++uninit_count;
    } else if (inf0) {
      rec.init_class = 2, ++uninit_0_count;
    } else if (inf1) {
      rec.init_class = 3, ++uninit_1_count;
    }
  }
}

// ---- Cross-coupled NAND/NOR pairs ----

void find_coupled_latches() {
  for (int e = 1; e <= element_count; ++e) {
    const int t = el_array[e].type;
    if (t != NAND_GATE && t != NOR_GATE) continue;
    const int o = first_out(e);
    if (o <= 0) continue;
    const sim_net& on = net_array[o];
    for (int i = 0; i < on.fanouts; ++i) {
      const int c = on.conn[i].el;
      if (c <= 0 || el_array[c].type != t) continue;
      const int oc = first_out(c);
      if (oc <= 0) continue;
      const sim_net& cn = net_array[oc];
      for (int j = 0; j < cn.fanouts; ++j) {
        // Each pair is met from both sides, and e < c keeps only the visit from the lower number:
        // gates 7 and 12 are stored as 7, 12 and never as 12, 7. A gate feeding itself has e equal
        // to c and is left out.
        if (cn.conn[j].el != e || e >= c) continue;
        latch_list.push_back(e);
        latch_list.push_back(c);
        ++coupled_latch_count;
        if (t == NAND_GATE) ++nand_latch_count;
        else ++nor_latch_count;
      }
    }
  }
}

// ---- Monostables ----

bool all_inputs_on(const sim_el& e, int net) {
  // Also true for an element without inputs.
  for (int k = 0; k < e.inputs; ++k)
    if (input_net(e, k) != net) return false;
  return true;
}

// The monostable class of storage element `se`: a walk from its output
// through at most 6 counted levels to its own SET (pin 4) or CLR (pin 5).
int classify_monostable(int start_net, int se) {
  // polarity is 1 while the output arrives as it is, -1 when inverted and 0 when unknown after an
  // XOR. direct holds as long as nothing on the way depends on another net. The results are 4 and
  // 3 for a certain hit on SET and CLR, 2 and 1 for a potential one, and 0 for none, so taking the
  // maximum prefers certain hits.
  struct frame {
    int net;
    int polarity;
    bool direct;
    int depth;
    int conn;  // next connection, counting down
    int result;
  };
  std::vector<frame> calls;
  int returned = 0;
  // Enters a net; false when the net gives 0 at once.
  auto enter = [&](int net, int polarity, bool direct, int depth) {
    // The element number serves as the mark, so visit needs no clearing between elements, and each
    // net is expanded at most once per element. This also ends the walk on loops.
    if (depth >= 6 || net <= 0 || visit[ix(net)] == se) return false;
    visit[ix(net)] = se;
    calls.push_back(frame{net, polarity, direct, depth, net_array[net].fanouts - 1, 0});
    return true;
  };
  // Ends the top level with `value`, handing it to the level below.
  auto leave = [&](int value) {
    // The pop comes first, so calls.back() is then the caller's level; with no level left, the
    // value is the final answer.
    calls.pop_back();
    if (calls.empty()) returned = value;
    else calls.back().result = std::max(calls.back().result, value);
  };
  if (!enter(start_net, 1, true, 0)) return 0;
  while (!calls.empty()) {
    frame& f = calls.back();
    if (f.conn < 0) {
      leave(f.result);
      continue;
    }
    const sim_net_conn& cn = net_array[f.net].conn[f.conn--];
    const int c = cn.el, p = cn.pin;
    if (c <= 0) continue;
    // The walk is back at its own storage element and does not pass through it. A pin or polarity
    // that gives no hit only moves on to the next connection.
    if (c == se) {
      int value = 0;
      // An inverter from the output to pin 5 gives polarity -1 with direct still set, hence 3. A
      // two-input AND with a foreign second input on the way to pin 4 clears direct, hence 2.
      // Without direct, an unknown polarity of 0 matches either pin.
      if (f.direct) {
        if (f.polarity == 1 && p == 4) value = 4;
        else if (f.polarity == -1 && p == 5) value = 3;
      } else {
        if (f.polarity >= 0 && p == 4) value = 2;
        else if (f.polarity <= 0 && p == 5) value = 1;
      }
      if (value != 0) leave(value);
      continue;
    }
    const sim_el& el = el_array[c];
    const int out = first_out(c);
    const int pol = f.polarity, inv = -f.polarity;
    // One-input elements are passed without counting a level, so a long buffer chain does not use
    // up the limit of 6.
    const bool one = el.inputs == 1;
    bool call = true;
    int npol = pol, ndepth = f.depth;
    bool ndirect = f.direct;
    switch (el.type) {
      case AND_GATE: case OR_GATE: case WIRED_AND: case WIRED_OR: case WIRED_BUS: case WIRED_REG:
      case WIRED_F0: case WIRED_F1: case WIRED_TRI0: case WIRED_TRI1:
        // The increment also raises the depth of the current frame, so connections tried later
        // from the same net start from the higher count. direct survives only if all inputs of the
        // gate are tied to this net.
        if (!one) ndepth = ++f.depth, ndirect = f.direct && all_inputs_on(el, f.net);
        break;
      case NAND_GATE: case NOR_GATE:
        npol = inv;
        if (!one) ndepth = ++f.depth, ndirect = f.direct && all_inputs_on(el, f.net);
        break;
      case BUF: case DEL: case BUFF:
        break;
      case INV: case INVF:
        npol = inv;
        break;
      case XOR_GATE: case XNOR_GATE:
        if (one) {
          // With a single input, an XNOR acts as an inverter and an XOR as a buffer.
          if (el.type == XNOR_GATE) npol = inv;
        } else {
          // The output depends on the other inputs, so neither the polarity nor certainty can be
          // kept.
          ndepth = ++f.depth, npol = 0, ndirect = false;
        }
        break;
      case TSB: case TSI:
        // Only a connection at pin 3 leads on here, and only one at pin 2 for the types below. The
        // other pins have a say in the output, so direct is dropped.
        if (p == 3) ndepth = ++f.depth, ndirect = false;
        else call = false;
        break;
      case BUFIF0: case BUFIF1: case NMOS: case PMOS: case RNMOS: case RPMOS: case CMOS: case RCMOS:
        if (p == 2) ndepth = ++f.depth, ndirect = false;
        else call = false;
        break;
      case NOTIF0: case NOTIF1:
        if (p == 2) ndepth = ++f.depth, npol = inv, ndirect = false;
        else call = false;
        break;
      default:
        call = false;
    }
    // A refused net adds no frame and contributes nothing. After a successful enter, f may dangle,
    // so nothing may use it past this point.
    if (call) enter(out, npol, ndirect, ndepth);
  }
  return returned;
}

void find_monostables() {
  // The marks are element numbers, so any number left from earlier use could make a net look
  // visited.
  std::fill(visit.begin(), visit.end(), 0);
  for (int s = 0; s < storage_count; ++s) {
    const int el = storage_elements[s];
    const int cls = classify_monostable(first_out(el), el);
    storage_data[ix(s)].monostable = static_cast<uint8_t>(cls);
    if (cls == 4) ++certain_mono1_count;
    else if (cls == 3) ++certain_mono0_count;
    else if (cls == 2) ++potential_mono1_count;
    else if (cls == 1) ++potential_mono0_count;
  }
}

// ---- Ripple chains ----

// One input, or two or three inputs all on one net.
bool passes_clock(const sim_el& e) {
  if (e.inputs == 1) return true;
  if (e.inputs != 2 && e.inputs != 3) return false;
  return all_inputs_on(e, input_net(e, 0));
}

void find_ripple_chains() {
  // Seen marks of the clock walk (a ring of buffers never ends otherwise).
  std::vector<int32_t> seen(ix(net_count) + 1, 0);
  // First pass: follows the clock of each storage element back through buffers and tied gates to
  // whatever drives it. If that is another storage element, chain_link records its storage index
  // plus 1, leaving 0 free for no link.
  for (int s = 0; s < storage_count; ++s) {
    const sim_el& se = el_array[storage_elements[s]];
    // pins counts from 0, so pins[2] is pin 3, the pin followed as the clock. Elements with fewer
    // than three pins are skipped.
    if (se.outputs + se.inputs < 3) continue;
    int net = se.pins[2].net;
    int d = net > 0 ? sim_get_net_driver_el_num(net) : 0;
    while (d > 0 && !is_state(d) && passes_clock(el_array[d])) {
      net = input_net(el_array[d], 0);
      // The mark is s + 1 because 0 means never seen. It changes with each element, so the marks
      // of one walk do not stop the next.
      if (net <= 0 || seen[ix(net)] == s + 1) {
        d = 0;
        break;
      }
      seen[ix(net)] = s + 1;
      d = sim_get_net_driver_el_num(net);
    }
    if (d > 0 && dft_is_storage_type(el_array[d].type)) {
      dft_storage_rec* src = dft_storage_of(d);
      storage_data[ix(s)].chain_link = element_data[d].storage_index + 1;
      if (src != nullptr) src->ripple_source = 1;
    }
  }
  std::vector<int32_t> met(ix(storage_count), 0);
  for (int s = 0; s < storage_count; ++s) {
    const dft_storage_rec& end = storage_data[ix(s)];
    // Only elements that clock no other one end a chain, so chains are built from their ends. With
    // A clocking B and B clocking C, only C qualifies and the chain becomes A, B, C with length 3.
    // A closed ring has no such end and gives no chain.
    if (end.chain_link == 0 || end.ripple_source) continue;
    // Back along the links; a ring of elements clocking each other stops
    // at the first element met twice.
    ripple_chain chain;
    chain.elements.push_back(storage_elements[s]);
    met[ix(s)] = s + 1;
    int cur = s;
    while (storage_data[ix(cur)].chain_link != 0) {
      const int prev = storage_data[ix(cur)].chain_link - 1;
      if (met[ix(prev)] == s + 1) break;
      met[ix(prev)] = s + 1;
      chain.elements.push_back(storage_elements[prev]);
      cur = prev;
    }
    // The links lead from the end to the source, so the list is turned round to put the source
    // first.
    std::reverse(chain.elements.begin(), chain.elements.end());
    long_ripple_length = std::max(long_ripple_length, static_cast<int>(chain.elements.size()));
    ripple_cntr_list.push_back(std::move(chain));
  }
  ripple_cntr_count = static_cast<int>(ripple_cntr_list.size());
  // From here on chain_link has a second meaning: the number of chains that start at the element.
  // If A clocks both B and C, there are two chains headed by A and its value becomes 2. This must
  // wait until all chains are built, since the loop above still reads the links.
  for (dft_storage_rec& r : storage_data) r.chain_link = 0;
  for (const ripple_chain& c : ripple_cntr_list) ++dft_storage_of(c.elements.front())->chain_link;
}

// ---- Potencies ----

enum pot_kind { POT_ANY = 0, POT_ZERO = 1, POT_ONE = 2 };

// Input test: 1 when an input is on another net, 0 when an earlier input
// is on the same net, -1 when every input is on the net (pass the value).
int input_test(const sim_el& e, int net, int pin) {
  // Pin numbers count from 1 with the outputs first, so input k is pin outputs + k + 1. For a
  // two-input gate with one output and both inputs on the net, the connection at pin 2 returns -1
  // and passes the value, while the one at pin 3 returns 0, so the gate is followed once.
  for (int k = 0; k < e.inputs; ++k) {
    const int n = input_net(e, k);
    if (n != net) return 1;
    if (e.outputs + k + 1 < pin) return 0;
  }
  return -1;
}

// What a connection contributes: a count (>= 0), or -1 to pass on over the
// output's fanout with the function in *next.
int destination(pot_kind kind, int start, int net, int el, int pin, pot_kind* next) {
  const int o = first_out(el);
  if (o <= 0) return 0;
  // The plain walk keeps no marks and only refuses to re-enter its start net. The 0 and 1 walks
  // use visit instead, which covers the start as well because compute_potencies marks it.
  if (kind == POT_ANY && o == start) return 0;
  if (is_dead(o)) return 0;
  if (kind != POT_ANY && visit[ix(o)] == start) return 0;
  const sim_el& e = el_array[el];
  const pot_kind flip = kind == POT_ZERO ? POT_ONE : kind == POT_ONE ? POT_ZERO : POT_ANY;
  // 'same': the value passes as it is; 'inverted': the other value passes.
  auto gate = [&](bool test_any, bool test_zero, bool test_one, bool inverting) {
    // A 0 on one AND input fixes the output, so the 0 walk goes on without looking at the other
    // inputs. A 1 gets through only if all inputs are on the net; otherwise the gate counts as one
    // destination. OR gates are the mirror image, and the plain walk applies the test to both.
    const bool test = kind == POT_ANY ? test_any : kind == POT_ZERO ? test_zero : test_one;
    if (test) {
      const int r = input_test(e, net, pin);
      if (r >= 0) return r;
    }
    *next = inverting ? flip : kind;
    return -1;
  };
  switch (e.type) {
    case AND_GATE: case WIRED_AND: return gate(true, false, true, false);
    case NAND_GATE: return gate(true, false, true, true);
    case OR_GATE: case WIRED_OR: return gate(true, true, false, false);
    case NOR_GATE: return gate(true, true, false, true);
    case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1: case WIRED_TRI0: case WIRED_TRI1:
      return gate(true, true, true, false);
    case BUF: case DEL: case BUFF: return gate(false, false, false, false);
    case INV: case INVF: return gate(false, false, false, true);
    case XOR_GATE: case XNOR_GATE:
      // An XOR ends the walk and counts once per net: if the net sits on pins 2 and 3, pin 2 gives
      // 1 and pin 3 gives 0.
      for (int k = 0; k < e.inputs && e.outputs + k + 1 < pin; ++k)
        if (input_net(e, k) == net) return 0;
      return 1;
    // Storage, tri-state and switch elements end the walk, each connection to them counting as one
    // destination.
    case TSB: case TSI: case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1: case NAND_LATCH: case NOR_LATCH:
    case DLATCH: case DFF1: case MEMCELL: case RAM: case MPRAM: case NMOS: case PMOS: case RNMOS: case RPMOS:
    case CMOS: case RCMOS: case PULLUP: case PULLDOWN:
      return 1;
    default:
      return 0;
  }
}

// The sum of the destination function over the fanout of `start`.
uint32_t potency_of(pot_kind kind, int start) {
  struct frame {
    int net;
    pot_kind kind;
    int conn;
  };
  // Each frame keeps its own kind, because an inverting gate turns a 0 walk into a 1 walk for
  // everything behind it and the levels above must not change.
  std::vector<frame> calls{frame{start, kind, 0}};
  uint64_t total = 0;
  while (!calls.empty()) {
    frame& f = calls.back();
    const sim_net& net = net_array[f.net];
    if (f.conn >= net.fanouts) {
      calls.pop_back();
      continue;
    }
    const sim_net_conn& cn = net.conn[f.conn++];
    if (cn.el <= 0) continue;
    // destination sets next only when it returns -1.
    pot_kind next = f.kind;
    const int r = destination(f.kind, start, f.net, cn.el, cn.pin, &next);
    if (r >= 0) {
      total += static_cast<uint64_t>(r);
      continue;
    }
    const int o = first_out(cn.el);
    // Marked before the push, so a net reached again by another branch is not counted twice for
    // this start.
    if (kind != POT_ANY) visit[ix(o)] = start;
    calls.push_back(frame{o, next, 0});
  }
  // Summed in 64 bits and capped, so a huge total saturates instead of wrapping to a small number.
  return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

void compute_potencies() {
  // Nets driven by a one-input element keep their initial value and get no walk of their own. This
  // pass does not touch visit.
  for (int n = 1; n <= net_count; ++n)
    if (!summary_data[ix(n)].single_input_out) summary_data[ix(n)].potency = potency_of(POT_ANY, n);
  // Cleared here as well: the monostable marks are element numbers and
  // would read as start nets.
  std::fill(visit.begin(), visit.end(), 0);
  for (int n = 1; n <= net_count; ++n) {
    // Marks the start itself, so a loop cannot lead back into it. Start numbers differ from net to
    // net, which makes older marks harmless within one pass.
    visit[ix(n)] = n;
    if (!summary_data[ix(n)].single_input_out) summary_data[ix(n)].zero_potency = potency_of(POT_ZERO, n);
  }
  // The next pass uses the same start numbers again; without clearing, the marks of net 5 from the
  // 0 walk would block its 1 walk.
  std::fill(visit.begin(), visit.end(), 0);
  for (int n = 1; n <= net_count; ++n) {
    visit[ix(n)] = n;
    if (!summary_data[ix(n)].single_input_out) summary_data[ix(n)].one_potency = potency_of(POT_ONE, n);
  }
  uint32_t best = 0, best0 = 0, best1 = 0;
  for (int n = 1; n <= net_count; ++n) {
    if (is_supply(n)) continue;
    const summary_rec& r = summary_data[ix(n)];
    // With >=, a tie goes to the higher net number, and a net is named even if all potencies are
    // 0. The result stays 0 only when there is no net other than supplies.
    if (r.potency >= best) best = r.potency, high_pot_net = n;
    if (r.zero_potency >= best0) best0 = r.zero_potency, high_0_pot_net = n;
    if (r.one_potency >= best1) best1 = r.one_potency, high_1_pot_net = n;
  }
}

// ---- Longest combinational path ----

void longest_path_search(int start, std::vector<uint8_t>& on_path, std::vector<int32_t>& path) {
  // Depth-first search that may enter a net again, but only when it is reached by a longer path
  // than before. path and on_path are empty again on return, since each net is taken off as its
  // frame ends, so callers can reuse them.
  struct frame {
    int net;
    int conn;
  };
  std::vector<frame> calls;
  auto push = [&](int n) {
    on_path[ix(n)] = 1;
    path.push_back(n);
    // Position of the net on the path, counted from 1: the longest length at which it has been
    // reached so far, kept across start nets.
    visit[ix(n)] = static_cast<int32_t>(path.size());
    calls.push_back(frame{n, 0});
  };
  push(start);
  while (!calls.empty()) {
    frame& f = calls.back();
    const sim_net& net = net_array[f.net];
    if (f.conn < net.fanouts) {
      const int e = net.conn[f.conn++].el;
      if (e <= 0 || is_state(e)) continue;
      const int w = first_out(e);
      // Entering w would place it at path.size() + 1, so this skips it unless that beats its
      // recorded position. With w recorded at 4, a path of 3 nets skips it and a path of 4 nets
      // enters it at 5. on_path keeps loops from being followed round.
      if (w <= 0 || on_path[ix(w)] || is_dead(w) || visit[ix(w)] > static_cast<int32_t>(path.size())) continue;
      push(w);
      continue;
    }
    // Checked when the fanout of a net is used up, so the path is still complete here. Among equal
    // lengths the first one found stays.
    if (static_cast<int>(path.size()) > longest_length) {
      longest_length = static_cast<int>(path.size());
      longest_path = path;
    }
    on_path[ix(f.net)] = 0;
    path.pop_back();
    calls.pop_back();
  }
}

void find_longest_path() {
  std::fill(visit.begin(), visit.end(), 0);
  std::vector<uint8_t> on_path(ix(net_count) + 1, 0);
  std::vector<int32_t> path;
  path.reserve(50);
  bool stop = false;
  for_vec_nets(allinput_vec, [&](int n) {
    // for_vec_nets cannot be left early, so after an entry without a net the flag turns the
    // remaining calls into no-ops. The searches from state elements below still run.
    if (stop) return;
    if (n <= 0) {
      stop = true;
      return;
    }
    longest_path_search(n, on_path, path);
  });
  for (int e = 1; e <= element_count; ++e) {
    if (!is_state(e)) continue;
    const int o = first_out(e);
    if (o > 0) longest_path_search(o, on_path, path);
  }
}

// ---- Cones ----
//
// A net's cone count is the number of base nets (primary inputs, supply
// nets, outputs of state elements) reached by walking back from it through
// the inputs of combinational drivers. Walking from every net separately
// costs the cone size per net, quadratic on deep logic; instead the walk
// graph is cut into strongly connected components (all nets of one reach
// the same bases), the components are taken in an order where every
// component comes after those it reaches, and each component's bases are
// the union of its successors' sets: sorted lists while small, bitsets
// over all base nets once large. Each union costs at most the successors'
// counts (or one bitset), never more than a walk of the cone would, and a
// set lives only until the last component that reads it is done.

// The driver whose inputs continue the cone below net n; 0 at a base net
// or a net without a driver.
int cone_expand_el(int n) {
  if (net_array[n].port_kind == SIM_PORT_INPUT || is_supply(n)) return 0;
  const int d = sim_get_net_driver_el_num(n);
  return d > 0 && !is_state(d) ? d : 0;
}

// A net that is neither a base nor driven contributes nothing, so its cone count is 0. A base net
// counts itself and has a count of 1.
bool cone_is_base(int n) {
  if (net_array[n].port_kind == SIM_PORT_INPUT || is_supply(n)) return true;
  const int d = sim_get_net_driver_el_num(n);
  return d > 0 && is_state(d);
}

// The cone count of every net (index 0 unused).
std::vector<uint32_t> cone_driver_counts() {
  const size_t nets = ix(net_count) + 1;
  std::vector<int32_t> expand(nets, 0), base_index(nets, -1);
  size_t bases = 0;
  for (int n = 1; n <= net_count; ++n) {
    // Driver lookups are done once here, since the walk and the set building both need them
    // repeatedly. Base nets have expand 0, so each one forms a component by itself.
    expand[ix(n)] = cone_expand_el(n);
    if (cone_is_base(n)) base_index[ix(n)] = static_cast<int32_t>(bases++);
  }
  // Components of the walk graph (Tarjan, explicit stack): `order` holds
  // the nets component by component, each component after every one it
  // reaches; component c is order[start[c]] .. order[start[c + 1] - 1].
  std::vector<int32_t> index(nets, 0), low(nets, 0), comp(nets, -1), order, start, stack;
  std::vector<std::pair<int32_t, int32_t>> calls;  // net, next input
  order.reserve(nets);
  int32_t counter = 0;
  auto enter = [&](int n) {
    index[ix(n)] = low[ix(n)] = ++counter;
    stack.push_back(n);
    calls.emplace_back(n, 0);
  };
  for (int root = 1; root <= net_count; ++root) {
    if (index[ix(root)] != 0) continue;
    enter(root);
    while (!calls.empty()) {
      const int n = calls.back().first;
      const int d = expand[ix(n)];
      // The input position is advanced before enter can add to calls, which may move the pairs; n
      // is a copy for the same reason.
      if (d > 0 && calls.back().second < el_array[d].inputs) {
        const int s = input_net(el_array[d], calls.back().second++);
        if (s <= 0) continue;
        // comp stays -1 until a net's component is complete, so it doubles as the test for being
        // on the stack.
        if (index[ix(s)] == 0) enter(s);
        else if (comp[ix(s)] < 0) low[ix(n)] = std::min(low[ix(n)], index[ix(s)]);
        continue;
      }
      calls.pop_back();
      if (!calls.empty()) {
        const size_t p = ix(calls.back().first);
        low[p] = std::min(low[p], low[ix(n)]);
      }
      // A component closes only after everything it reaches has closed, so its successors have
      // smaller numbers. The ascending loop over sets below depends on this.
      if (low[ix(n)] != index[ix(n)]) continue;
      const auto c = static_cast<int32_t>(start.size());
      start.push_back(static_cast<int32_t>(order.size()));
      int m = 0;
      do {
        m = stack.back();
        stack.pop_back();
        comp[ix(m)] = c;
        order.push_back(m);
      } while (m != n);
    }
  }
  const size_t comps = start.size();
  // The extra end mark lets start[c + 1] work for the last component too.
  start.push_back(static_cast<int32_t>(order.size()));
  // Swapping with an empty vector gives the memory back before the sets are built.
  std::vector<int32_t>().swap(index);
  std::vector<int32_t>().swap(low);

  // Each component's base set is kept until the last component that reads
  // it is done: `readers` counts the edges into it from other components.
  std::vector<uint32_t> readers(comps, 0);
  auto for_successors = [&](size_t c, auto f) {
    for (auto k = start[c]; k < start[c + 1]; ++k) {
      const int d = expand[ix(order[ix(k)])];
      if (d <= 0) continue;
      const sim_el& e = el_array[d];
      for (int i = 0; i < e.inputs; ++i) {
        const int s = input_net(e, i);
        // Edges inside the component are left out, as a set must not wait for itself. A successor
        // read by three inputs is passed to f three times.
        if (s > 0 && ix(comp[ix(s)]) != c) f(ix(comp[ix(s)]));
      }
    }
  };
  // Counts edges rather than distinct readers. The release loop walks the same edges, so each
  // count reaches 0 exactly at the last one.
  for (size_t c = 0; c < comps; ++c) for_successors(c, [&](size_t t) { ++readers[t]; });
  // A set is a sorted list of base numbers while it is small, a bitset over
  // all bases once it holds a 32nd of them (whichever takes less room).
  struct base_set {
    std::vector<uint32_t> list;
    std::vector<uint64_t> bits;
  };
  // With 6400 bases a bitset takes 100 words or 800 bytes, the same as 200 list entries of 4
  // bytes, and 200 is the limit used here. Below 64 bases the limit is 1, so any set that is not
  // empty becomes a bitset.
  const size_t dense_from = std::max<size_t>(1, bases / 32);
  const size_t words = (bases + 63) / 64;
  std::vector<base_set> sets(comps);
  std::vector<uint32_t> comp_count(comps, 0);
  std::vector<uint32_t> gathered;
  for (size_t c = 0; c < comps; ++c) {
    bool dense = false;
    size_t total = 0;
    // total adds up the list sizes with duplicates, so it is an upper bound for their union. One
    // bitset among the successors forces a bitset here as well.
    for_successors(c, [&](size_t t) {
      dense |= !sets[t].bits.empty();
      total += sets[t].list.size();
    });
    base_set& own = sets[c];
    if (!dense && total < dense_from) {
      gathered.clear();
      for (auto k = start[c]; k < start[c + 1]; ++k)
        if (base_index[ix(order[ix(k)])] >= 0) gathered.push_back(static_cast<uint32_t>(base_index[ix(order[ix(k)])]));
      for_successors(c, [&](size_t t) { gathered.insert(gathered.end(), sets[t].list.begin(), sets[t].list.end()); });
      // Sorting and removing duplicates makes a base reached over several inputs count once: if y
      // reads a and b, and z reads y and a, the count of z is still 2.
      std::sort(gathered.begin(), gathered.end());
      gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
      // Copied rather than moved, so gathered keeps its capacity for the next component.
      if (gathered.size() < dense_from) own.list = gathered;
      else dense = true;
    } else {
      dense = true;
    }
    if (dense) {
      // The set is rebuilt from the component's own bases and its successors, so nothing from the
      // list attempt is needed. Non-empty bits tell later readers that this set is a bitset.
      own.bits.assign(words, 0);
      auto set_bit = [&](uint32_t b) { own.bits[b / 64] |= uint64_t{1} << (b % 64); };
      for (auto k = start[c]; k < start[c + 1]; ++k)
        if (base_index[ix(order[ix(k)])] >= 0) set_bit(static_cast<uint32_t>(base_index[ix(order[ix(k)])]));
      for_successors(c, [&](size_t t) {
        if (!sets[t].bits.empty())
          for (size_t w = 0; w < words; ++w) own.bits[w] |= sets[t].bits[w];
        else
          for (uint32_t b : sets[t].list) set_bit(b);
      });
      uint32_t count = 0;
      // The number of set bits is the number of distinct bases, whatever overlap the successors
      // had.
      for (uint64_t w : own.bits) count += static_cast<uint32_t>(__builtin_popcountll(w));
      comp_count[c] = count;
    } else {
      comp_count[c] = static_cast<uint32_t>(own.list.size());
    }
    // Release what no later component reads.
    for_successors(c, [&](size_t t) {
      // The count is already stored in comp_count, so dropping a set loses only what no remaining
      // edge reads.
      if (--readers[t] == 0) sets[t] = base_set{};
    });
    // A component that nothing reads has no edge to trigger its release, so its set goes right
    // away.
    if (readers[c] == 0) own = base_set{};
  }
  std::vector<uint32_t> counts(nets, 0);
  // Every net was a root or was reached from one, so comp is set for all of them.
  for (int n = 1; n <= net_count; ++n) counts[ix(n)] = comp_count[ix(comp[ix(n)])];
  return counts;
}

void find_largest_cone() {
  const std::vector<uint32_t> counts = cone_driver_counts();
  uint32_t best = 0;
  // Unlike the potencies, this uses >, so a tie stays with the lowest net number and a circuit
  // with only empty cones leaves largest_cone_net at 0. Skipped nets keep their initial
  // cone_count.
  for (int n = 1; n <= net_count; ++n) {
    if (is_dead(n) || summary_data[ix(n)].single_input_out) continue;
    const uint32_t c = counts[ix(n)];
    summary_data[ix(n)].cone_count = c;
    if (c > best) best = c, largest_cone_net = n;
  }
}

// ---- Report ----

struct type_line {
  int type;
  const char* line;
};

// Printed in this order with an int argument, so each format needs a %d conversion.
const type_line kTypeLines[] = {
    {AND_GATE, "      AND_GATE                                          %5d\n"},
    {NAND_GATE, "      NAND_GATE                                         %5d\n"},
    {OR_GATE, "      OR_GATE                                           %5d\n"},
    {NOR_GATE, "      NOR_GATE                                          %5d\n"},
    {BUF, "      BUF_GATE                                          %5d\n"},
    {INV, "      INV_GATE                                          %5d\n"},
    {XOR_GATE, "      XOR_GATE                                          %5d\n"},
    {XNOR_GATE, "      XNOR_GATE                                         %5d\n"},
    {TSB, "      TSB_GATE                                          %5d\n"},
    {TSI, "      TSI_GATE                                          %5d\n"},
    {WIRED_AND, "      WIRED_AND_GATE                                    %5d\n"},
    {WIRED_OR, "      WIRED_OR_GATE                                     %5d\n"},
    {WIRED_BUS, "      WIRED_BUS_GATE                                    %5d\n"},
    {DEL, "      DEL_GATE                                          %5d\n"},
    {WIRED_REG, "      WIRED_REG_GATE                                    %5d\n"},
    {WIRED_F0, "      WIRED_F0_GATE                                     %5d\n"},
    {WIRED_F1, "      WIRED_F1_GATE                                     %5d\n"},
    {WIRED_TRI0, "      WIRED_TRI0_GATE                                   %5d\n"},
    {WIRED_TRI1, "      WIRED_TRI1_GATE                                   %5d\n"},
    {BUFIF0, "      BUFIF0_GATE                                       %5d\n"},
    {BUFIF1, "      BUFIF1_GATE                                       %5d\n"},
    {NOTIF0, "      NOTIF0_GATE                                       %5d\n"},
    {NOTIF1, "      NOTIF1_GATE                                       %5d\n"},
    {NAND_LATCH, "      NAND_LATCH_GATE                                   %5d\n"},
    {NOR_LATCH, "      NOR_LATCH_GATE                                    %5d\n"},
    {DLATCH, "      DLATCH_GATE                                       %5d\n"},
    {DFF1, "      DFF1_GATE                                         %5d\n"},
    {MEMCELL, "      MEMCELL_gate                                     %5d\n"},
    {RAM, "      RAM_GATE                                          %5d\n"},
    {MPRAM, "      MPRAM_GATE                                        %5d\n"},
    {CRAM, "      CRAM_GATE                                          %5d\n"},
    {CMPRAM, "      CMPRAM_GATE                                        %5d\n"},
    {NMOS, "      NMOS_GATE                                         %5d\n"},
    {RNMOS, "      RNMOS_GATE                                        %5d\n"},
    {PMOS, "      PMOS_GATE                                         %5d\n"},
    {RPMOS, "      RPMOS_GATE                                        %5d\n"},
    {BUFF, "      BUFF_GATE                                         %5d\n"},
    {INVF, "      INVF_GATE                                         %5d\n"},
    {CMOS, "      CMOS_GATE                                         %5d\n"},
    {RCMOS, "      RCMOS_GATE                                        %5d\n"},
    {PULLUP, "      PULLUP_GATE                                       %5d\n"},
    {PULLDOWN, "      PULLDOWN_GATE                                     %5d\n"},
};

// Printed with a double argument, so these formats need %f, unlike the table above.
const type_line kPercentLines[] = {
    {DLATCH, "  Percentage number of DLATCHs                          %5.2f %%\n"},
    {DFF1, "  Percentage number of DFF1s                            %5.2f %%\n"},
    {MEMCELL, "  Percentage number of MEMCELLs                                 %5.2f %%\n"},
    {RAM, "  Percentage number of RAMs                             %5.2f %%\n"},
    {MPRAM, "  Percentage number of MPRAMs                           %5.2f %%\n"},
    {NAND_LATCH, "  Percentage number of NAND_LATCHs                      %5.2f %%\n"},
    {NOR_LATCH, "  Percentage number of NOR_LATCHs                       %5.2f %%\n"},
};

const char kRule[] = "\n ***************************************************************************\n\n";

void print_report() {
  FILE* out = stdout;
  std::fputs(kRule, out);
  std::fprintf(out, "                         Circuit Summary for %s\n\n", modelname != nullptr ? modelname : "");
  std::fprintf(out, "  Total number of KYP primitives used                   %5d\n\n", element_count);
  for (const type_line& t : kTypeLines)
    if (sim_gate_type_count[t.type] > 0) std::fprintf(out, t.line, sim_gate_type_count[t.type]);
  if (sim_udp_gate_type_count > 0)
    std::fprintf(out, "      UDP (User Defined Primitive)                      %5d\n", sim_udp_gate_type_count);
  std::fputs("\n", out);
  for (const type_line& t : kPercentLines) {
    const int c = sim_gate_type_count[t.type];
    if (c <= 0) continue;
    // The cast comes before the division, since integers would give 0: 25 of 200 elements print as
    // 12.50.
    const float pct = static_cast<float>(c) / static_cast<float>(element_count) * 100.0f;
    std::fprintf(out, t.line, static_cast<double>(pct));
  }
  std::fputs("\n", out);
  std::fprintf(out, "  Number of primary inputs                              %5d\n\n",
               vec_size(allinput_vec));
  std::fprintf(out, "  Number of primary outputs                             %5d\n\n",
               vec_size(alloutput_vec));
  std::fprintf(out, "  Equivalent gate count                                 %5d\n\n",
               static_cast<int>(equivalent_element_count));
  if (strong_comp_count > 0)
    std::fprintf(out, "  Number of combinational loops                         %5d\n\n", strong_comp_count);
  if (uninit_count > 0)
    std::fprintf(out, "  Number of uninitializable storage elements            %5d\n\n", uninit_count);
  if (uninit_0_count > 0)
    std::fprintf(out, "  Number of storage elements not initializable to 0     %5d\n\n", uninit_0_count);
  if (uninit_1_count > 0)
    std::fprintf(out, "  Number of storage elements not initializable to 1     %5d\n\n", uninit_1_count);
  if (summary_undetectable_count > 0)
    std::fprintf(out, "  Total number of undetectable faults                   %5d\n", summary_undetectable_count);
  if (summary_advisor_undetectable_count > 0)
    std::fprintf(out, "    Number of undetectable faults identified by VEZI        %5d\n\n",
                 summary_advisor_undetectable_count);
  // The total line ends without a blank line so that the advisor's line can follow directly; when
  // that line is absent, the blank line is added here.
  if (summary_undetectable_count > 0 && summary_advisor_undetectable_count <= 0) std::fputs("\n", out);
  if (coupled_latch_count > 0)
    std::fprintf(out, "  Number of cross coupled latches                       %5d\n\n", coupled_latch_count);
  if (certain_mono0_count > 0 || certain_mono1_count > 0)
    std::fprintf(out, "  Number of monostables                                 %5d\n\n",
                 certain_mono0_count + certain_mono1_count);
  if (potential_mono0_count > 0 || potential_mono1_count > 0)
    std::fprintf(out, "  Number of potential monostables                       %5d\n\n",
                 potential_mono0_count + potential_mono1_count);
  if (ripple_cntr_count > 0) {
    std::fprintf(out, "  Number of ripple logic chains                         %5d\n", ripple_cntr_count);
    std::fprintf(out, "      Length of longest ripple chain                    %5d\n\n", long_ripple_length);
  }
  // Chooses the field by member pointer and gives 0 when no net was found, so element 0 of
  // summary_data is not read as a result.
  auto pot = [](int n, uint32_t summary_rec::*field) {
    return n > 0 ? static_cast<int>(summary_data[ix(n)].*field) : 0;
  };
  std::fprintf(out, "  Net %s has the highest potency with %d destinations\n\n", sim_get_esc_net_name(high_pot_net),
               pot(high_pot_net, &summary_rec::potency));
  std::fprintf(out, "  Net %s has the highest 0-potency with %d destinations\n\n",
               sim_get_esc_net_name(high_0_pot_net), pot(high_0_pot_net, &summary_rec::zero_potency));
  std::fprintf(out, "  Net %s has the highest 1-potency with %d destinations\n\n",
               sim_get_esc_net_name(high_1_pot_net), pot(high_1_pot_net, &summary_rec::one_potency));
  if (longest_length > 0) {
    // Copied so that the first name stays intact even if the second name lookup below reuses the
    // same buffer.
    std::string first = sim_get_esc_net_name(longest_path.front());
    // The length counts nets, so a path of 5 nets is reported as 4 gates.
    std::fprintf(out, "  Longest combinational path is between %s and %s through %d gates.\n\n", first.c_str(),
                 sim_get_esc_net_name(longest_path.back()), longest_length - 1);
  }
  if (largest_cone_net != 0)
    std::fprintf(out, "  Largest combinational cone has apex at net %s and has %d drivers.\n\n",
                 sim_get_esc_net_name(largest_cone_net),
                 static_cast<int>(summary_data[ix(largest_cone_net)].cone_count));
  // These three counts alone decide whether the section appears; the latch, flip-flop and RAM
  // lines only add detail under the dead elements.
  if (dead_logic_count > 0 || dead_input_count > 0 || dead_undriven_count > 0) {
    std::fputs("  Dead Logic Count\n", out);
    const struct {
      int count;
      const char* line;
    } dead[] = {
        {dead_input_count, "      Number of dead primary inputs                     %5d\n"},
        {dead_undriven_count, "      Number of dead undriven nets                      %5d\n"},
        {dead_logic_count, "      Number of dead elements                           %5d\n"},
        {dead_dlatch_count, "        Number of dead DLATCHs                          %5d\n"},
        {dead_dff_count, "        Number of dead DFF1s                            %5d\n"},
        {dead_ram_count, "        Number of dead RAMs (MPRAMs)                    %5d\n"},
    };
    for (const auto& d : dead)
      if (d.count > 0) std::fprintf(out, d.line, d.count);
  } else {
    std::fputs("  No Dead Logic\n", out);
  }
  if (undriven_net_count > 0)
    std::fprintf(out, "\n  Number of undriven nets                               %5d\n", undriven_net_count);
  if (dead_el_inp_count > 0)
    std::fprintf(out, "\n  Number of undriven nets with fanout                   %5d\n", dead_el_inp_count);
  std::fputs(kRule, out);
  // Pushes the whole report out before the command returns.
  std::fflush(out);
}

}  // namespace

void compute_summary() {
  // The counters and lists are only added to, and never reset, so a second run would double them.
  if (summary_done) return;
  summary_done = true;
  summary_data.assign(ix(net_count) + 1, summary_rec{});
  visit.assign(ix(net_count) + 1, 0);
  // Must come before the potency and cone steps, which skip the nets marked here.
  for (int e = 1; e <= element_count; ++e) {
    const int o = first_out(e);
    if (o > 0 && el_array[e].inputs == 1) summary_data[ix(o)].single_input_out = 1;
  }
  find_strong_components();
  compute_tap();
  mark_structural_undetectables();
  count_undetectables();
  classify_initialisation();
  find_coupled_latches();
  find_monostables();
  find_ripple_chains();
  compute_potencies();
  find_longest_path();
  find_largest_cone();
  // Releases the work vector's memory, which clear() would keep.
  std::vector<int32_t>().swap(visit);
}

// The argument is ignored. Repeating the command prints the stored results again without computing
// them anew.
void summary_cmd(char*) {
  compute_summary();
  print_report();
}
