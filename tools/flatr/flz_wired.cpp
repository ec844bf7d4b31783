/*
 * Resolves nets with several drivers by putting a wired element between the drivers and the net.
 * dot_logic visits the flat nets, gives each driver of such a net its own new net, feeds those
 * into the new element and picks its type from the driver classes counted through flzDriverCnt.
 * Added nets and elements are remembered in wirenets and wiregates, and flzAddWiredGates finally
 * appends them to the top's name tables. The pin words in the element records and the link lists
 * in the net table describe the same connections and are changed together.
 */
#include "tools/flatr/flz_wired.h"

#include <new>
#include <string>
#include <vector>

#include "lib/xpt/xpt_prim.h"
#include "tools/flatr/flz_flat.h"
#include "tools/flatr/flz_messages.h"

namespace {

int variable_drivers = 0;
int fixed_drivers = 0;

struct wire_node {
  std::string name;
  int number = 0;
};
// Neither list is cleared here, so another dot_logic call in the same run would append the earlier
// entries to the name tables again.
std::vector<wire_node> wirenets;   // added nets, in creation order
std::vector<wire_node> wiregates;  // added elements, in creation order

bool is_wired_type(int32_t t) { return (t >= WIRED_AND && t <= WIRED_BUS) || (t >= WIRED_REG && t <= WIRED_TRI1); }

// Types whose output strength can vary; existing wired elements count among them.
bool is_variable(int32_t t) {
  switch (t) {
    case TSB: case TSI: case DEL: case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1:
    case NMOS: case PMOS: case RNMOS: case RPMOS: case BUFF: case INVF: case CMOS: case RCMOS:
    case PULLUP: case PULLDOWN:
      return true;
    default:
      return is_wired_type(t);
  }
}

// Counts one driver by its element's strength class.
void classify(int32_t t) {
  // Built-in types count as variable or fixed and user-defined primitives as fixed. Types in the
  // KYP_BML range raise neither counter, and anything else is error -729.
  if (t >= 1 && t <= 127) {
    flzDriverCnt(is_variable(t) ? 2 : 3);
  } else if (t >= KYP_UDP_FIRST && t <= KYP_UDP_LAST) {
    flzDriverCnt(3);
  } else if (!(t >= KYP_BML_FIRST && t <= KYP_BML_LAST)) {
    flzError(-729, static_cast<int>(t));
  }
}

// A new element record: output pin on `out`, one input pin per entry of
// `ins` (filled later), six generic words 0.
std::vector<unsigned char> wired_record(int32_t type, int pins) {
  // Three header words, two words per pin and six generic words: 12 + 8 * pins + 24 bytes, so 2
  // pins take 52 bytes and 4 pins take 68.
  std::vector<unsigned char> rec(static_cast<size_t>(pins) * 8 + 36, 0);
  flz_set_word(rec.data(), 0, static_cast<int32_t>(rec.size()));
  flz_set_word(rec.data(), 1, type);
  flz_set_word(rec.data(), 2, pins);
  return rec;
}

int new_net(flz_counts* counts, int N) {
  ++counts->wired_nets;
  // New nets are numbered after the N flat ones, while the name skips suffixes already in use.
  // With N = 100, a base of 4 and no wired net yet, this is net 101 named WIRE_NET_5.
  const int number = N + counts->wired_nets;
  flz_reserve_net(number);
  const std::string name = "WIRE_NET_" + std::to_string(counts->wired_nets + counts->wirenet_base);
  glob_nets[static_cast<size_t>(number)].name = name;
  wirenets.push_back({name, number});
  return number;
}

int new_gate(flz_counts* counts, std::vector<unsigned char> rec) {
  ++counts->wired_gates;
  // Taken before the record is moved away.
  const int size = static_cast<int>(rec.size());
  const int number = flz_new_comp(std::move(rec), size);
  wiregates.push_back({"WIRE_GATE_" + std::to_string(counts->wired_gates + counts->wiregate_base), number});
  return number;
}

// Names and numbers are matched by position, so they must be appended in the same order and the
// paired lists must have matching lengths beforehand.
void flzAddWiredGates(flz_smodel* top, flz_counts* counts) {
  flz_nam_smodel& nm = namsmodels[static_cast<size_t>(top->number)];
  flz_nam_scomp& r = namscomps[static_cast<size_t>(-counts->comp_counter)];
  try {
    for (const wire_node& g : wiregates) {
      nm.comp_names.push_back(g.name);
      r.comps.push_back(g.number);
    }
    for (const wire_node& n : wirenets) {
      nm.net_names.push_back(n.name);
      r.nets.push_back(n.number);
    }
  } catch (const std::bad_alloc&) {
    flzError(-725, static_cast<int>(wiregates.size() + wirenets.size()));
  }
  // The counts are raised as well, because the name file writes only as many entries as they
  // state.
  nm.comps += static_cast<int>(wiregates.size());
  nm.nets += static_cast<int>(wirenets.size());
}

}  // namespace

// Modes 0 and 1 clear the variable and the fixed counter, 2 and 3 raise them, 4 and 5 read them.
// Another mode reports -714 and gives -1.
int flzDriverCnt(int mode) {
  switch (mode) {
    case 0: variable_drivers = 0; return 0;
    case 1: fixed_drivers = 0; return 0;
    case 2: return ++variable_drivers;
    case 3: return ++fixed_drivers;
    case 4: return variable_drivers;
    case 5: return fixed_drivers;
    default: flzError(-714); return -1;
  }
}

void dot_logic(flz_counts* counts, flz_state* options, flz_smodel* top) {
  const int N = counts->flat_nets;
  // N is fixed before the loop, so nets added on the way have higher numbers and are not visited.
  for (int b = N; b >= 1; --b) {
    // The counters are shared by all nets and must start at 0 for each one.
    flzDriverCnt(0);
    flzDriverCnt(1);
    flz_glob_net* net = &glob_nets[static_cast<size_t>(b)];
    const bool input_port = net->port_kind == 2;
    if (!input_port) {
      // A single driver needs no wired element. Only a TSB or TSI whose last fanout is not a wired
      // type is reported, as -103.
      if (net->drivers == 1) {
        const flz_pin_link d = net->driver_list.back();
        const int32_t t = flz_cword(glob_comps[static_cast<size_t>(d.elem)], 1);
        if ((t == TSB || t == TSI) && net->fanouts > 0 && !net->fanout_list.empty()) {
          const flz_pin_link f = net->fanout_list.back();
          if (!is_wired_type(flz_cword(glob_comps[static_cast<size_t>(f.elem)], 1))) flzError(-103, net->name);
        }
        continue;
      }
      if (net->drivers < 2) continue;
    } else if (net->drivers == 0) {
      continue;
    }

    // The list to split and the net the wired element drives.
    int out_net = b;
    std::vector<flz_pin_link> drivers;
    int driver_count = net->drivers;
    int fanout_count = net->fanouts;
    if (input_port) {
      // A DEL carries the port's outside value; everything else moves to M.
      const int M = new_net(counts, N);
      // Fetched again because reserving net M may have moved the entries of glob_nets.
      net = &glob_nets[static_cast<size_t>(b)];
      std::vector<unsigned char> del = wired_record(DEL, 2);
      del.resize(52);
      flz_set_word(del.data(), 0, 52);
      flz_set_word(del.data(), 3, 1);
      flz_set_word(del.data(), 4, M);
      // Pin 0 drives M and pin 1 reads b, each stored as a mode word (1 output, 2 input) followed
      // by the net.
      flz_set_word(del.data(), 5, 2);
      flz_set_word(del.data(), 6, b);
      const int del_no = new_gate(counts, std::move(del));
      glob_comps[static_cast<size_t>(del_no)].drivers = 1;
      // Attached before the lists move to M, so the DEL is split later like the other drivers;
      // being last, it gets input pin 1.
      net->driver_list.push_back({del_no, 0});
      flz_glob_net& m = glob_nets[static_cast<size_t>(M)];
      for (const flz_pin_link& l : net->driver_list) flz_set_pin_net(glob_comps[static_cast<size_t>(l.elem)], l.pin, M);
      for (const flz_pin_link& l : net->fanout_list) flz_set_pin_net(glob_comps[static_cast<size_t>(l.elem)], l.pin, M);
      m.driver_list = std::move(net->driver_list);
      m.fanout_list = std::move(net->fanout_list);
      net->driver_list.clear();
      net->fanout_list.assign(1, {del_no, 1});
      m.drivers = 1;
      m.fanouts = 1;
      out_net = M;
      drivers = m.driver_list;
      ++driver_count;  // the DEL output is one more driver
    } else {
      drivers = net->driver_list;
    }
    // Supply nets with port_kind 0 keep their drivers. An input port has port_kind 2 and cannot
    // leave here with M half connected.
    if (net->port_kind == 0 && (net->name == "VCC" || net->name == "VDD" || net->name == "VSS" || net->name == "GND"))
      continue;

    const int pins = driver_count + 1;
    // WIRED_BUS only holds the place; the final type depends on the driver counts taken below.
    std::vector<unsigned char> rec = wired_record(WIRED_BUS, pins);
    flz_set_word(rec.data(), 3, 1);
    flz_set_word(rec.data(), 4, out_net);
    const int gate = new_gate(counts, std::move(rec));
    glob_comps[static_cast<size_t>(gate)].drivers = driver_count;
    const std::string gate_name = wiregates.back().name;

    // Split the drivers, the link attached last first.
    int pin = 1;
    // Drivers A, B go to input pins 2 and 1. The pin limit keeps the writes inside the record if
    // the list is longer than the count.
    for (auto it = drivers.rbegin(); it != drivers.rend() && pin < pins; ++it, ++pin) {
      const int W = new_net(counts, N);
      flz_glob_comp& drv = glob_comps[static_cast<size_t>(it->elem)];
      classify(flz_cword(drv, 1));
      flz_set_pin_net(drv, it->pin, W);
      flz_glob_comp& g = glob_comps[static_cast<size_t>(gate)];
      // Pin p occupies words 3 + 2p and 4 + 2p, so pin 1 is words 5 and 6.
      flz_set_word(g.rec.data(), 3 + 2 * pin, 2);
      flz_set_word(g.rec.data(), 4 + 2 * pin, W);
      flz_glob_net& w = glob_nets[static_cast<size_t>(W)];
      w.drivers = w.fanouts = 1;
      w.driver_list.assign(1, *it);
      w.fanout_list.assign(1, {gate, pin});
    }

    flz_glob_net& bn = glob_nets[static_cast<size_t>(b)];
    // An ordinary net keeps its fanouts and is now driven by the wired element alone. For an input
    // port, M takes over the old fanouts and b is left with only the DEL reading it.
    if (!input_port) {
      bn.drivers = 1;
      bn.driver_list.assign(1, {gate, 0});
    } else {
      flz_glob_net& m = glob_nets[static_cast<size_t>(out_net)];
      m.fanouts = fanout_count;
      bn.drivers = 0;
      bn.fanouts = 1;
      m.drivers = 1;
      m.driver_list.assign(1, {gate, 0});
    }

    const int var = flzDriverCnt(4), fixed = flzDriverCnt(5);
    int32_t type = options->wired_type;
    // Without a variable driver the technology decides: OR for 2, AND for the others. One variable
    // driver is enough to keep wired_type.
    if (var == 0) type = options->technology == 2 ? WIRED_OR : WIRED_AND;
    flz_set_word(glob_comps[static_cast<size_t>(gate)].rec.data(), 1, type);
    if (fixed > 0 && var == 0)
      flzError(-50, bn.name, gate_name);
    else if (fixed > 0)
      flzError(-114, bn.name);
    else
      flzError(-51, bn.name, gate_name);
  }
  if (!wiregates.empty()) flzAddWiredGates(top, counts);
}
