#include "tools/flatr/flz_expand.h"

#include <algorithm>
#include <climits>
#include <new>

#include "lib/xpt/xpt_endian.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "tools/flatr/flz_flat.h"
#include "tools/flatr/flz_generics.h"
#include "tools/flatr/flz_load.h"
#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_rlibs.h"

namespace {

// Modules whose expansion is under way: a component of one of them naming
// one of them again would make the hierarchy infinite.
std::vector<const flz_smodel*> expanding;

bool is_structural(int32_t t) { return t >= 1025 && t <= 4096; }
bool is_behaviour(int32_t t) { return t >= KYP_BML_FIRST && t <= KYP_BML_LAST; }
bool takes_generics(int32_t t) { return (t >= 1 && t <= 127) || (t >= KYP_UDP_FIRST && t <= KYP_UDP_LAST); }

// Types whose input count is open: only too few pins are wrong.
bool open_inputs(int32_t t) {
  switch (t) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case XOR_GATE: case XNOR_GATE:
    case WIRED_AND: case WIRED_OR: case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1:
    case WIRED_TRI0: case WIRED_TRI1: case RAM: case MPRAM: case CRAM: case CMPRAM:
      return true;
    default:
      return false;
  }
}

// Moves pin j of the record to position to[j] (from 0).
void move_pins(unsigned char* rec, int pins, const std::vector<int>& to) {
  std::vector<int32_t> old(static_cast<size_t>(pins) * 2);
  for (int j = 0; j < pins; ++j) {
    old[2 * static_cast<size_t>(j)] = flz_word(rec, 3 + 2 * j);
    old[2 * static_cast<size_t>(j) + 1] = flz_word(rec, 4 + 2 * j);
  }
  for (int j = 0; j < pins; ++j) {
    flz_set_word(rec, 3 + 2 * to[static_cast<size_t>(j)], old[2 * static_cast<size_t>(j)]);
    flz_set_word(rec, 4 + 2 * to[static_cast<size_t>(j)], old[2 * static_cast<size_t>(j) + 1]);
  }
}

void flzSetGlobNetAttributes(int number) {
  const flz_glob_comp& c = glob_comps[static_cast<size_t>(number)];
  const int pins = flz_cword(c, 2);
  for (int p = 0; p < pins; ++p) {
    const int32_t net = flz_pin_net(c, p);
    if (net < 1 || static_cast<size_t>(net) >= glob_nets.size()) continue;
    flz_glob_net& g = glob_nets[static_cast<size_t>(net)];
    const int32_t mode = flz_pin_mode(c, p);
    if (mode == 1) {
      g.driver_list.push_back({number, p});
      ++g.drivers;
    } else if (mode == 2) {
      g.fanout_list.push_back({number, p});
      ++g.fanouts;
    }
  }
}

// A leaf record entered as a flat element: behaviour elements lose their
// two trailing count words, primitives get their generic values.
void enter_leaf(std::vector<unsigned char> rec, flz_smodel* m, const std::vector<int32_t>* parent, bool top) {
  const int32_t type = flz_word(rec.data(), 1);
  int size = flz_word(rec.data(), 0);
  if (is_behaviour(type)) {
    size -= 8;
  } else if (takes_generics(type)) {
    if (top) {
      flzTopLevelGens(m, rec);
    } else {
      std::vector<int32_t> values;
      const int code = flzGetGenerics(rec.data(), nullptr, m, values, parent);
      if (code != 0) flzError(code, m->name);
      flzAssignGenerics(rec, values, m);
    }
    size = static_cast<int>(rec.size());
  }
  const int number = flz_new_comp(std::move(rec), size);
  flzSetGlobNetAttributes(number);
}

void flzInitDriverFanouts(flz_smodel* top) {
  const int o = top->header.outputs, i = top->header.inputs, t = top->header.total;
  for (int n = 1; n <= t && static_cast<size_t>(n) < glob_nets.size(); ++n)
    glob_nets[static_cast<size_t>(n)].port_kind = n <= o ? 1 : n <= o + i ? 2 : 3;
  const int b = t - o - i;
  top->header.outputs = static_cast<int16_t>(o + b);
  top->header.inputs = static_cast<int16_t>(i + b);
  top->header.total = static_cast<int16_t>(t + b);
}

void flzPutTopMdlPorts(const flz_smodel* top, flz_nam_scomp& r) {
  const size_t n = top->ports.size();
  r.pins.assign(2 * n, 0);
  const bool by_number = (top->header.flags & 0x40) != 0;
  for (size_t k = 0; k < n; ++k) {
    int32_t mode = 3;
    size_t at = k;
    if (by_number) {
      mode = k < static_cast<size_t>(top->header.outputs) ? 1
             : k < static_cast<size_t>(top->header.outputs + top->header.inputs) ? 2 : 3;
      at = static_cast<size_t>(top->ports[k].port - 1);
      if (at >= n) continue;
    }
    r.pins[2 * at] = mode;
    r.pins[2 * at + 1] = top->ports[k].net;
  }
}

void flzBuildNamScomp(flz_counts* counts, flz_inst* inst, int& net_counter, int& elem_counter,
                      const std::vector<int32_t>& values) {
  flz_smodel* m = inst->model;
  int base = elem_counter;
  const int pins = static_cast<int>(inst->pins.size() / 2);
  if (pins != m->header.total) flzError(-701, m->name, static_cast<int>(m->header.total), inst->name, pins);

  // Net map: port nets to the instance's pins, other nets to new flat nets.
  std::vector<int32_t> map(static_cast<size_t>(m->header.nets) + 1, 0);
  for (const flz_port_rec& r : m->ports)
    if (r.port >= 1 && r.port <= pins && r.net >= 1 && r.net <= m->header.nets)
      map[static_cast<size_t>(r.net)] = inst->pins[2 * static_cast<size_t>(r.port - 1) + 1];
  for (size_t n = 1; n < map.size(); ++n)
    if (map[n] == 0) {
      map[n] = ++net_counter;
      flz_reserve_net(net_counter);
    }

  size_t next_inst = 0;
  for (size_t i = 0; i < m->comp_offsets.size(); ++i) {
    const unsigned char* src = flz_comp(m, i);
    const int32_t type = flz_word(src, 1);
    const int np = flz_word(src, 2);
    if (type == 0) {
      if (next_inst >= m->instances.size()) flzError(-730);
      flz_inst* child = m->instances[next_inst++];
      child->pins.resize(2 * static_cast<size_t>(np));
      for (int p = 0; p < np; ++p) {
        child->pins[2 * static_cast<size_t>(p)] = flz_word(src, 3 + 2 * p);
        const int32_t net = flz_word(src, 4 + 2 * p);
        child->pins[2 * static_cast<size_t>(p) + 1] = net >= 1 ? map[static_cast<size_t>(net)] : net;
      }
      continue;
    }
    std::vector<unsigned char> rec(src, src + flz_word(src, 0));
    for (int p = 0; p < np; ++p) {
      const int32_t net = flz_word(rec.data(), 4 + 2 * p);
      if (net >= 1) flz_set_word(rec.data(), 4 + 2 * p, map[static_cast<size_t>(net)]);
    }
    ++elem_counter;
    enter_leaf(std::move(rec), m, &values, false);
  }

  for (flz_inst* child : m->instances) {
    std::vector<int32_t> child_values;
    const int code = flzGetGenerics(flz_comp(m, child->comp), child->model, m, child_values, &values);
    if (code != 0) flzError(code, m->name);
    flzBuildNamScomp(counts, child, net_counter, elem_counter, child_values);
  }

  const int s = flzIncScomp(counts);
  inst->scomp = -s;
  flz_nam_scomp& r = namscomps[static_cast<size_t>(s)];
  r.model = m->number;
  r.pins = inst->pins;
  r.comps.clear();
  r.comps.reserve(m->comp_offsets.size());
  next_inst = 0;
  for (size_t i = 0; i < m->comp_offsets.size(); ++i) {
    if (flz_word(flz_comp(m, i), 1) != 0) {
      r.comps.push_back(++base);
    } else {
      if (next_inst >= m->instances.size()) flzError(-730);
      r.comps.push_back(m->instances[next_inst++]->scomp);
    }
  }
  if (next_inst != m->instances.size()) flzError(-730);
  r.nets.assign(1, 0);
  for (int32_t n : m->net_numbers) r.nets.push_back(map[static_cast<size_t>(n)]);
}

}  // namespace

int flzIncScomp(flz_counts* counts) {
  const int number = -counts->comp_counter + 1;
  counts->comp_counter = -number;
  if (static_cast<size_t>(number) >= namscomps.size()) {
    try {
      namscomps.resize(namscomps.size() * 2 + 2);
    } catch (const std::bad_alloc&) {
      flzError(-725, static_cast<int>(namscomps.size() * sizeof(flz_nam_scomp)));
    }
    counts->max_comps = static_cast<int>(namscomps.size()) - 1;
  }
  return number;
}

void flzHandleAssoc(flz_smodel* m) {
  for (size_t i = 0; i < m->comp_offsets.size(); ++i) {
    unsigned char* rec = flz_comp(m, i);
    const int32_t t = flz_word(rec, 1);
    const int pins = flz_word(rec, 2);
    const int32_t s = flz_word(rec, 3 + 2 * pins);
    const std::string& inst = m->comp_names[i];
    if (s > 0 && t >= 1 && t <= 127) {
      flzError(-111, inst);
      continue;
    }
    if (!is_structural(t)) continue;
    const size_t model = static_cast<size_t>(t - 1024);
    if (model >= m->port_maps.size() || m->port_maps[model].empty()) continue;
    const std::vector<int32_t>& map = m->port_maps[model];
    int c = 0;
    std::vector<std::string> names;
    if (const flz_smodel* loaded = lookup_model(m->model_names[model], mdlListId)) {
      names = loaded->port_names;
      c = loaded->header.total;
    } else {
      names = flzGetDefnNames(m->model_names[model], &c);
    }
    if (c < pins) {
      flzError(-404, "Too many", inst, c);
      continue;
    }
    if (c > pins) {
      flzError(-404, "Too few", inst, c);
      continue;
    }
    std::vector<int> to(static_cast<size_t>(pins), 0);
    if (s == 0) {
      for (int j = 0; j < pins; ++j) {
        const int32_t k = static_cast<size_t>(j) < map.size() ? map[static_cast<size_t>(j)] : j + 1;
        to[static_cast<size_t>(j)] = k >= 1 && k <= pins ? k - 1 : j;
      }
      move_pins(rec, pins, to);
      continue;
    }
    // Name associations: counted names totalling s bytes, one per pin.
    const size_t start = 20 + 8 * static_cast<size_t>(pins);
    size_t pos = start;
    int read = 0;
    const char* fault = nullptr;
    while (pos < start + static_cast<size_t>(s)) {
      if (read == pins) {
        fault = "Too many";
        break;
      }
      const int16_t len = xpt_get_be16s(rec + pos);
      std::string name(reinterpret_cast<const char*>(rec + pos + 2), static_cast<size_t>(len));
      name = name.c_str();
      pos += 2 + static_cast<size_t>(len);
      int port = 0;
      for (size_t k = 1; k < names.size() && k <= static_cast<size_t>(c); ++k)
        if (names[k] == name) {
          port = static_cast<int>(k);
          break;
        }
      if (port == 0) flzError(-721, name, inst, m->name);
      to[static_cast<size_t>(read++)] = port - 1;
    }
    if (!fault && read < pins) fault = "Too few";
    if (!fault && pos > start + static_cast<size_t>(s)) fault = "Too many";
    if (fault) {
      flzError(-404, fault, inst, pins);
      continue;
    }
    move_pins(rec, pins, to);
  }
}

void expand(flz_smodel* m, flz_counts* counts, flz_state* options) {
  expanding.push_back(m);
  flzNumberBehaviourComps(m, options);
  for (size_t i = 0; i < m->comp_offsets.size(); ++i) {
    const int32_t type = flz_word(flz_comp(m, i), 1);
    if (type < 1 || type > 127) continue;
    const std::string& inst = m->comp_names[i];
    const kyp_prim_desc* d = xpt_GetPrimitive(type);
    if (!d) flzError(-717, static_cast<int>(type), inst);
    const int expected = d->outputs + d->inputs - d->optional_pins;
    const int extra = flz_word(flz_comp(m, i), 2) - expected;
    if (open_inputs(type)) {
      if (extra < 0) flzError(-407, inst, xpt_comp_type_name(type), expected);
    } else if (extra > 0) {
      if (!(d->var_inputs || ((type == PULLUP || type == PULLDOWN) && extra == 1)))
        flzError(-406, inst, xpt_comp_type_name(type), expected);
    } else if (extra < 0) {
      flzError(-407, inst, xpt_comp_type_name(type), expected);
    }
  }
  for (size_t i = 0; i < m->comp_offsets.size(); ++i) {
    unsigned char* rec = flz_comp(m, i);
    const int32_t type = flz_word(rec, 1);
    if (!is_structural(type)) continue;
    const std::string& name = m->model_names[static_cast<size_t>(type - 1024)];
    flz_smodel* model = lookup_model(name, mdlListId);
    if (model && std::find(expanding.begin(), expanding.end(), model) != expanding.end())
      flzError(-734, name, m->comp_names[i]);
    if (!model) {
      model = flzLoad(name, counts, options);
      expand(model, counts, options);
    }
    auto* node = new flz_inst;  // lives for the run, like the module records
    node->name = m->comp_names[i];
    node->comp = i;
    node->model = model;
    m->instances.push_back(node);
    flz_set_word(rec, 1, 0);
  }
  expanding.pop_back();
}

void flzCountElem_Nets(const flz_inst* inst, int64_t& elems, int64_t& nets) {
  const flz_smodel* m = inst->model;
  for (size_t i = 0; i < m->comp_offsets.size(); ++i)
    if (flz_word(flz_comp(m, i), 1) != 0) ++elems;
  nets += m->header.nets - m->header.total;
  for (const flz_inst* child : m->instances) flzCountElem_Nets(child, elems, nets);
  if (elems > INT_MAX / 4 || nets > INT_MAX / 4) flzError(-725, INT_MAX);
}

void flzFlattenTop(flz_smodel* top, flz_counts* counts, flz_state*) {
  int64_t E = 0;
  for (size_t i = 0; i < top->comp_offsets.size(); ++i)
    if (flz_word(flz_comp(top, i), 1) > 0) ++E;
  const int top_leaves = static_cast<int>(E);
  int64_t N = top->header.nets;
  for (const flz_inst* inst : top->instances) flzCountElem_Nets(inst, E, N);
  counts->flat_elems = static_cast<int>(E);
  counts->flat_nets = static_cast<int>(N);

  try {
    glob_nets.clear();
    glob_nets.reserve(static_cast<size_t>(E + N + 251));
    glob_nets.resize(static_cast<size_t>(top->header.nets) + 1);
    glob_comps.clear();
    glob_comps.reserve(static_cast<size_t>(E + N + 251));
    glob_comps.resize(1);
  } catch (const std::bad_alloc&) {
    flzError(-725, static_cast<int>(std::min<int64_t>(INT_MAX, (E + N + 251) * 64)));
  }
  counts->max_glob_nets = counts->max_glob_comps = static_cast<int>(E + N + 250);
  glob_comps_index = 0;
  flzInitDriverFanouts(top);

  for (size_t i = 0; i < top->comp_offsets.size(); ++i) {
    const unsigned char* src = flz_comp(top, i);
    if (flz_word(src, 1) <= 0) continue;
    enter_leaf(std::vector<unsigned char>(src, src + flz_word(src, 0)), top, nullptr, true);
  }

  int net_counter = top->header.nets;
  int elem_counter = top_leaves;
  size_t next_inst = 0;
  for (size_t i = 0; i < top->comp_offsets.size(); ++i) {
    const unsigned char* src = flz_comp(top, i);
    if (flz_word(src, 1) != 0) continue;
    flz_inst* inst = top->instances[next_inst++];
    const int np = flz_word(src, 2);
    inst->pins.resize(2 * static_cast<size_t>(np));
    for (int p = 0; p < np; ++p) {
      inst->pins[2 * static_cast<size_t>(p)] = flz_word(src, 3 + 2 * p);
      inst->pins[2 * static_cast<size_t>(p) + 1] = flz_word(src, 4 + 2 * p);
    }
    std::vector<int32_t> values;
    const int code = flzGetGenerics(src, inst->model, inst->model, values, nullptr);
    if (code != 0) flzError(code, top->name);
    flzBuildNamScomp(counts, inst, net_counter, elem_counter, values);
  }
  if (elem_counter != E || glob_comps_index != E) flzError(-728);
  // Entities whose ports share nets have fewer numbered nets than their net
  // count suggests: the flat total is the last number given.
  counts->flat_nets = net_counter;

  const int s = flzIncScomp(counts);
  flz_nam_scomp& r = namscomps[static_cast<size_t>(s)];
  r.model = 1;
  flzPutTopMdlPorts(top, r);
  r.comps.clear();
  int leaf = 0;
  next_inst = 0;
  for (size_t i = 0; i < top->comp_offsets.size(); ++i) {
    if (flz_word(flz_comp(top, i), 1) != 0) {
      r.comps.push_back(++leaf);
    } else {
      if (next_inst >= top->instances.size()) flzError(-730);
      r.comps.push_back(top->instances[next_inst++]->scomp);
    }
  }
  if (next_inst != top->instances.size()) flzError(-730);
  r.nets.assign(1, 0);
  for (int32_t n : top->net_numbers) r.nets.push_back(n);
}
