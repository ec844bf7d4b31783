/*
 * Gives the flat nets their hierarchical names, then merges the supply nets and numbers nets and
 * elements without gaps. flzBuildGlobNetNames must run first, because flzCollapseSources
 * recognises supplies by the names it stored in glob_nets. The name records still hold old net
 * numbers after the merge, so the returned map has to be passed to flzReMapCollapsedNets. Net
 * numbers start at 1, and numbers outside the table are skipped.
 */
#include "tools/flatr/flz_netnames.h"

#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "tools/flatr/flz_flat.h"
#include "tools/flatr/flz_messages.h"

namespace {

bool is_supply_name(const std::string& n) { return n == "VCC" || n == "VDD" || n == "VSS" || n == "GND"; }

void name_net(int n, const std::string& prefix, const std::string& name, FILE* nnm) {
  if (n < 1 || static_cast<size_t>(n) >= glob_nets.size()) return;
  glob_nets[static_cast<size_t>(n)].name = flzElementPathName(prefix, name, nnm);
}

// Names the nets of record r (model M) whose path prefix is `prefix`. The
// hierarchy is walked with an explicit stack, so its depth is not limited.
void flzNetNamesSubtree(int top_record, FILE* nnm) {
  struct frame {
    int record;
    std::string prefix;
  };
  std::vector<frame> todo{{top_record, std::string()}};
  // Children are visited in component order before their later siblings,
  // as a recursive walk would: push them in reverse after the record's own
  // ports and nets are named.
  while (!todo.empty()) {
    frame f = std::move(todo.back());
    todo.pop_back();
    const flz_nam_scomp& r = namscomps[static_cast<size_t>(f.record)];
    const flz_nam_smodel& m = namsmodels[static_cast<size_t>(r.model)];
    // The net of port i sits at index 2 * i - 1, so port 1 is at 1 and port 3 at 5. The size test
    // makes sure that index exists.
    for (int i = 1; i <= m.ports && 2 * static_cast<size_t>(i) <= r.pins.size(); ++i) {
      const int n = r.pins[2 * static_cast<size_t>(i) - 1];
      if (n < 1 || static_cast<size_t>(n) >= glob_nets.size() || !glob_nets[static_cast<size_t>(n)].pending) continue;
      // Cleared at once, so the first record in walk order with a port on the net names it and
      // later ones leave that name alone.
      glob_nets[static_cast<size_t>(n)].pending = 0;
      name_net(n, f.prefix, m.port_names[static_cast<size_t>(i)], nnm);
    }
    for (int i = 1; i <= m.nets && static_cast<size_t>(i) < r.nets.size(); ++i) {
      const int n = r.nets[static_cast<size_t>(i)];
      if (n < 1 || static_cast<size_t>(n) >= glob_nets.size()) continue;
      flz_glob_net& g = glob_nets[static_cast<size_t>(n)];
      // A net called UNUSED that is both driven and read needs a real name. It is left pending, to
      // be named after the port of a component further down that connects to it.
      if (m.net_names[static_cast<size_t>(i)] == "UNUSED" && g.drivers >= 1 && g.fanouts >= 1)
        g.pending = 1;
      else
        name_net(n, f.prefix, m.net_names[static_cast<size_t>(i)], nnm);
    }
    std::vector<frame> children;
    for (size_t j = 0; j < r.comps.size(); ++j) {
      const int e = r.comps[j];
      const std::string& inst = j < m.comp_names.size() ? m.comp_names[j] : std::string();
      // The sign tells the kind of entry: -7 leads to name record 7, 0 is a component reported as
      // unreachable, and a positive entry has no nets to name here.
      if (e < 0) {
        std::string prefix = f.prefix + inst + ".";
        if (prefix.size() > FLZ_MAX_NAME) {
          std::fflush(nnm);
          flzError(-718, prefix);
        }
        children.push_back({-e, std::move(prefix)});
      } else if (e == 0) {
        flzError(-409, m.name, inst);
      }
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) todo.push_back(std::move(*it));
  }
}

}  // namespace

std::string flzElementPathName(const std::string& prefix, const std::string& name, FILE* nnm) {
  // Supply names stay without a prefix, since flzCollapseSources compares whole names and would
  // not recognise "u1.VCC".
  if (is_supply_name(name)) return name;
  std::string out = prefix + name;
  if (out.size() > FLZ_MAX_NAME) {
    if (nnm) std::fflush(nnm);
    flzError(-718, out);
  }
  return out;
}

void flzBuildGlobNetNames(FILE* nnm, int top_record, const flz_smodel* top) {
  const flz_nam_smodel& tm = namsmodels[static_cast<size_t>(top->number)];
  for (const flz_port_rec& p : top->ports) {
    if (p.net < 1 || static_cast<size_t>(p.net) >= glob_nets.size()) continue;
    if (p.port >= 1 && static_cast<size_t>(p.port) < tm.port_names.size())
      glob_nets[static_cast<size_t>(p.net)].name = tm.port_names[static_cast<size_t>(p.port)];
  }
  flzNetNamesSubtree(top_record, nnm);
}

// Numbers are given in order of the old ones, and later supply nets join the first of their kind.
// With nets 1 VCC, 2 a, 3 VDD and 4 b, the map sends 1, 2, 3, 4 to 1, 2, 1, 3 and final_nets ends
// at 3.
std::vector<int> flzCollapseSources(flz_smodel* top, flz_counts* counts) {
  const int n = static_cast<int>(glob_nets.size()) - 1;
  std::vector<int> map(static_cast<size_t>(n) + 1, 0);
  // The top's input port nets, marked once.
  std::vector<char> input_port(static_cast<size_t>(n) + 1, 0);
  const int outs = top->header.outputs, ins = top->header.inputs;
  // Port records list the outputs first: with 2 outputs and 3 inputs, the inputs are at indexes 2
  // to 4.
  for (int k = outs; k < outs + ins && static_cast<size_t>(k) < top->ports.size(); ++k) {
    const int net = top->ports[static_cast<size_t>(k)].net;
    if (net >= 1 && net <= n) input_port[static_cast<size_t>(net)] = 1;
  }
  // Final numbers of the merged supplies; 0 means that none has been met yet.
  int vcc = 0, gnd = 0;
  counts->final_nets = 0;
  for (int i = 1; i <= n; ++i) {
    flz_glob_net& g = glob_nets[static_cast<size_t>(i)];
    // A port of the top keeps its name and its role even when it is called
    // VCC or GND: only internal nets of those names are supplies.
    const bool internal = g.port_kind == 0;
    const bool one = internal && (g.name == "VCC" || g.name == "VDD");
    const bool zero = internal && (g.name == "GND" || g.name == "VSS");
    if (one || zero) {
      int& supply = one ? vcc : gnd;
      const int code = one ? -402 : -403;
      // Each driver of a supply net is an error of its own and counts as a rejection, also for a
      // net that is about to be merged.
      for (auto it = g.driver_list.rbegin(); it != g.driver_list.rend(); ++it) {
        flzError(code, it->elem);
        ++rejection_err;
      }
      if (supply != 0) {
        map[static_cast<size_t>(i)] = supply;
        flz_glob_net& v = glob_nets[static_cast<size_t>(supply)];
        v.drivers += g.drivers;
        v.fanouts += g.fanouts;
        continue;
      }
      supply = ++counts->final_nets;
      g.name = one ? "VCC" : "GND";
    } else {
      ++counts->final_nets;
      // Top inputs are driven from outside, so having no driver inside the circuit is normal for
      // them.
      if (g.drivers == 0 && !input_port[static_cast<size_t>(i)] && !xpt_netname_is_UNUSED(g.name.c_str()) &&
          !xpt_netname_is_KYP_SUPPLY(g.name.c_str()))
        flzError(-107, g.name);
    }
    const int f = counts->final_nets;
    map[static_cast<size_t>(i)] = f;
    g.final_number = f;
    // The final number never exceeds i, so the move overwrites only entries already handled. The
    // test avoids moving an entry onto itself.
    if (f != i) glob_nets[static_cast<size_t>(f)] = std::move(glob_nets[static_cast<size_t>(i)]);
  }
  // Drops the tail left over by the moves. The map keeps its old size, because it is indexed by
  // old numbers.
  glob_nets.resize(static_cast<size_t>(counts->final_nets) + 1);

  for (flz_port_rec& p : top->ports)
    if (p.net >= 1 && p.net <= n) p.net = map[static_cast<size_t>(p.net)];
  for (int e = 1; e <= glob_comps_index; ++e) {
    flz_glob_comp& c = glob_comps[static_cast<size_t>(e)];
    c.number = e;
    const int pins = flz_cword(c, 2);
    for (int p = 0; p < pins; ++p) {
      const int32_t net = flz_pin_net(c, p);
      if (net >= 1 && net <= n) flz_set_pin_net(c, p, map[static_cast<size_t>(net)]);
    }
  }
  top->header.comps = glob_comps_index;
  top->header.nets = counts->final_nets;
  return map;
}

void flzCheckCompType_ActiveStrength() {
  for (int e = 1; e <= glob_comps_index; ++e) {
    const int32_t t = flz_cword(glob_comps[static_cast<size_t>(e)], 1);
    if (t == NAND_LATCH || t == NOR_LATCH) {
      flzError(-400, xpt_comp_type_name(t), e);
      ++rejection_err;
    }
  }
}

// Run this once per map. In the example at flzCollapseSources, old net 4 becomes 3, and a second
// pass would wrongly turn that 3 into 1.
void flzReMapCollapsedNets(flz_counts* counts, const std::vector<int>& map) {
  auto remap = [&](int32_t& net) {
    if (net >= 1 && static_cast<size_t>(net) < map.size()) net = map[static_cast<size_t>(net)];
  };
  // comp_counter counts the name records downwards: -3 means records 1 to 3.
  for (int s = 1; s <= -counts->comp_counter; ++s) {
    flz_nam_scomp& r = namscomps[static_cast<size_t>(s)];
    // Only the odd positions of pins hold net numbers, as in flzNetNamesSubtree.
    for (size_t k = 1; k < r.pins.size(); k += 2) remap(r.pins[k]);
    for (size_t k = 1; k < r.nets.size(); ++k) remap(r.nets[k]);
  }
}
