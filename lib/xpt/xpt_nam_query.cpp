// Hierarchy queries (see xpt_nam_query.h).
#include "lib/xpt/xpt_nam_query.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_util.h"

namespace {

// Answers hierarchy questions from the loaded structure. A path becomes a component number through
// the symbol table, and that number then indexes the component and, through it, the model. Walks
// below a component keep their own stack, follow slot order and rely on the load having refused
// cycles. Instance results are chains of copies that the caller releases with xpt_free_nam_inst,
// while functions that return a model, a component or a stored name give pointers into the shared
// structure, which end with xpt_free_nam_data.
char* copy_text(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(sf_malloc(n));
  std::memcpy(copy, text, n);
  return copy;
}

bool names_equal(const char* a, const char* b, int ignore_case) {
  return (ignore_case ? xpt_namecaseeq(a, b) : xpt_nameeq(a, b)) != 0;
}

// The value of the newest symbol of a kind whose name matches, or -1.
int64_t find_symbol(const char* name, int kind, int ignore_case) {
  uint32_t hash = sim_symbol_hash(name);
  for (sim_symbol* s = sim_symtab_index_chain(hash); s != nullptr; s = s->next_in_index)
    if (s->hash == hash && s->kind == kind && names_equal(s->name, name, ignore_case))
      return s->value.num;
  return -1;
}

// The highest-numbered component without a path; 0 when there is none.
int root_without_path() {
  // Components that were never reached from the root have no path either, so among those without
  // one the highest number decides.
  for (int c = xpt_nam_data.comp_count; c >= 1; --c)
    if (xpt_nam_data.comp_paths[c] == nullptr) return c;
  return 0;
}

// The path lookup rule on a non-empty path. `found_as` receives the text
// that matched (the path, or the path without the top model's name).
int lookup_path(const char* path, int ignore_case, const char** found_as = nullptr) {
  // The path is tried as given first, so an instance whose own name begins with the top model's
  // name is found before the prefix is cut off.
  int64_t c = find_symbol(path, SIM_SYM_NAM_COMP, ignore_case);
  if (found_as) *found_as = path;
  if (c > 0) return static_cast<int>(c);
  if (xpt_nam_data.model_count < 1) return 0;
  const char* top = xpt_nam_data.models[1].name;
  if (top == nullptr || *top == '\0') return 0;
  // With a top model named chip, chip.u1.u2 is looked up a second time as u1.u2.
  size_t n = std::strlen(top);
  if (!xpt_strneq(path, top, static_cast<int>(n))) return 0;
  const char* rest = path + n;
  if (*rest == '.') ++rest;
  // This is set before the second lookup, so found_as has a meaning only when the result is not 0.
  if (found_as) *found_as = rest;
  c = find_symbol(rest, SIM_SYM_NAM_COMP, ignore_case);
  return c > 0 ? static_cast<int>(c) : 0;
}

// The component a path names; a null or empty path names the root.
int component_of(const char* path, int ignore_case) {
  if (path == nullptr || *path == '\0') return root_without_path();
  return lookup_path(path, ignore_case);
}

const xpt_nam_model& model_of(int c) { return xpt_nam_data.models[xpt_nam_data.comps[c].model]; }

bool valid_component(int c) {
  return xpt_nam_data.comps != nullptr && c >= 0 && c <= xpt_nam_data.comp_count;
}

// Every flat element at or below component c, depth first in slot order.
xpt_nam_gate* collect_gates(int c) {
  xpt_nam_gate* head = nullptr;
  // tail is the address of the pointer to fill next, so elements are appended in order and the
  // first one needs no special case.
  xpt_nam_gate** tail = &head;
  struct Frame {
    int comp;
    int next_slot;
  };
  std::vector<Frame> stack{{c, 1}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const xpt_nam_comp& comp = xpt_nam_data.comps[f.comp];
    if (f.next_slot > model_of(f.comp).comp_count) {
      stack.pop_back();
      continue;
    }
    // Only negative values lead down; 0 is a flat element like the positive ones. f must not be
    // used after the push, which may move the frames.
    int v = comp.slots[f.next_slot++];
    if (v < 0) {
      stack.push_back({-v, 1});
      continue;
    }
    auto* g = static_cast<xpt_nam_gate*>(sf_malloc(sizeof(xpt_nam_gate)));
    g->element = v;
    *tail = g;
    tail = &g->next;
  }
  return head;
}

void append(xpt_nam_inst**& tail, xpt_nam_inst* inst) {
  *tail = inst;
  tail = &inst->next;
}

}  // namespace

xpt_nam_inst* get_nam_data_for_comp(int c, int with_gates) {
  auto* inst = static_cast<xpt_nam_inst*>(sf_malloc(sizeof(xpt_nam_inst)));
  // A number out of range gives the new record with nothing filled in, not null. Number 0 is in
  // range while a file is loaded and reads the zero-filled entry.
  if (!valid_component(c)) return inst;
  const xpt_nam_comp& comp = xpt_nam_data.comps[c];
  const xpt_nam_model& model = model_of(c);
  inst->model = comp.model;
  inst->model_name = copy_text(xpt_nam_data.comp_model_names[c]);
  inst->path = copy_text(xpt_nam_data.comp_paths[c]);
  if (model.port_count > 0) {
    // The ports share one block and are also chained through next, so a single port must never be
    // freed or detached by itself.
    auto* ports = static_cast<xpt_nam_port*>(sf_malloc(model.port_count * sizeof(xpt_nam_port)));
    for (int i = 0; i < model.port_count; ++i) {
      // The low 16 bits are kept as a signed number, so 0xffff becomes -1.
      ports[i].pin = static_cast<int16_t>(comp.pins[i].pin & 0xffff);
      ports[i].name = copy_text(model.port_names[i + 1]);
      ports[i].net = comp.pins[i].net;
      ports[i].next = i + 1 < model.port_count ? &ports[i + 1] : nullptr;
    }
    inst->ports = ports;
  }
  if (model.node_count > 0) {
    auto* nodes = static_cast<xpt_nam_node*>(sf_malloc(model.node_count * sizeof(xpt_nam_node)));
    for (int j = 0; j < model.node_count; ++j) {
      nodes[j].name = copy_text(model.node_names[j + 1]);
      nodes[j].net = comp.node_nets[j + 1];
      nodes[j].next = j + 1 < model.node_count ? &nodes[j + 1] : nullptr;
    }
    inst->nodes = nodes;
  }
  if (with_gates) inst->gates = collect_gates(c);
  return inst;
}

int xpt_get_one_inst_comp_num(const char* path, int ignore_case) {
  xpt_load_nam_data();
  return component_of(path, ignore_case);
}

xpt_nam_inst* get_one_inst_struct(const char* path, int with_gates, int ignore_case) {
  xpt_load_nam_data();
  int c = component_of(path, ignore_case);
  // The test for 0 is needed here because get_nam_data_for_comp would accept 0 and return an
  // instance without contents.
  return c == 0 ? nullptr : get_nam_data_for_comp(c, with_gates);
}

xpt_nam_inst* get_all_inst_struct(const char* model_name, int with_gates, int ignore_case) {
  xpt_load_nam_data();
  if (model_name == nullptr) return nullptr;
  auto has_model = [&](int c) {
    // Only the root and components reached from it have an entry here, so the others are never
    // listed.
    const char* name = xpt_nam_data.comp_model_names[c];
    return name != nullptr && names_equal(name, model_name, ignore_case);
  };
  bool any = false;
  for (int c = xpt_nam_data.comp_count; c >= 1 && !any; --c) any = has_model(c);
  if (!any) return nullptr;
  xpt_nam_inst* head = nullptr;
  xpt_nam_inst** tail = &head;
  for (int c = xpt_nam_data.comp_count; c >= 1; --c) {
    if (!has_model(c)) continue;
    // Each instance is found again through its path, as a caller would.
    int found = component_of(xpt_nam_data.comp_paths[c], ignore_case);
    if (found == 0) break;
    append(tail, get_nam_data_for_comp(found, with_gates));
  }
  return head;
}

xpt_nam_inst* xpt_get_all_hier_struct(const char* path) {
  xpt_load_nam_data();
  int c = component_of(path, 0);
  if (c == 0) return nullptr;
  xpt_nam_inst* head = nullptr;
  xpt_nam_inst** tail = &head;
  // The start component goes in before the walk, and each child before its own slots, so parents
  // precede their descendants. A component named by two slots appears twice.
  append(tail, get_nam_data_for_comp(c, 0));
  struct Frame {
    int comp;
    int next_slot;
  };
  std::vector<Frame> stack{{c, 1}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next_slot > model_of(f.comp).comp_count) {
      stack.pop_back();
      continue;
    }
    int v = xpt_nam_data.comps[f.comp].slots[f.next_slot++];
    if (v >= 0) continue;
    append(tail, get_nam_data_for_comp(-v, 0));
    stack.push_back({-v, 1});
  }
  return head;
}

int get_netnum_from_netname(const char* name, int ignore_case) {
  xpt_load_nam_data();
  if (name == nullptr) return 0;
  std::string whole(name);
  // The last dot parts path and net: u1.u2.n5 looks for n5 in u1.u2, while n5 alone is looked for
  // in the root.
  size_t dot = whole.rfind('.');
  std::string path = dot == std::string::npos ? std::string() : whole.substr(0, dot);
  std::string net = dot == std::string::npos ? whole : whole.substr(dot + 1);
  int c = component_of(path.c_str(), ignore_case);
  if (c == 0) return 0;
  auto same = [&](const char* candidate) {
    return (ignore_case ? xpt_strcaseeq(candidate, net.c_str()) : xpt_streq(candidate, net.c_str())) != 0;
  };
  const xpt_nam_comp& comp = xpt_nam_data.comps[c];
  const xpt_nam_model& model = model_of(c);
  // Ports are searched before nodes, so the port's net wins when both carry the name. The result 0
  // means no match, but it is also a net number that the load accepts.
  for (int i = 0; i < model.port_count; ++i)
    if (same(model.port_names[i + 1])) return comp.pins[i].net;
  for (int j = 1; j <= model.node_count; ++j)
    if (same(model.node_names[j])) return comp.node_nets[j];
  return 0;
}

int bGetModelPortFromNet(const char* path, int net, int* model_out, int* port_out) {
  xpt_load_nam_data();
  int c = 0;
  const char* found_as = nullptr;
  // Null selects the root, but an empty path leaves c at 0 and fails, unlike in component_of.
  if (path == nullptr)
    c = root_without_path();
  else if (*path != '\0')
    c = lookup_path(path, 0, &found_as);
  if (c == 0) return 0;
  const xpt_nam_comp& comp = xpt_nam_data.comps[c];
  // model_out is written before the port search, so it can be set although the result is 0;
  // port_out is written only together with the result 1.
  if (model_out) *model_out = comp.model;
  const xpt_nam_model& model = model_of(c);
  if (model.port_count == 0) return 0;
  // The stored path must be the text that was found, character for
  // character (a path given with the top model's name in front counts as
  // the path without it).
  const char* stored = xpt_nam_data.comp_paths[c];
  // A component reached first through slot a and then through slot b has symbols for both paths
  // but stores only b, so asking for a gives 0.
  if (stored != nullptr && (found_as == nullptr || std::strcmp(stored, found_as) != 0)) return 0;
  for (int i = 0; i < model.port_count; ++i) {
    if (comp.pins[i].net == net) {
      // The index counts from 0, as xpt_get_nam_port_name expects; the first port wins when
      // several are on the same net.
      if (port_out) *port_out = i;
      return 1;
    }
  }
  return 0;
}

int xpt_get_nam_smodel_count() {
  xpt_load_nam_data();
  return xpt_nam_data.model_count;
}

int xpt_get_nam_scomp_count() {
  xpt_load_nam_data();
  return xpt_nam_data.comp_count;
}

xpt_nam_model* xpt_get_nam_smodel(int m) {
  xpt_load_nam_data();
  if (m < 1 || m > xpt_nam_data.model_count) {
    std::printf("request for smodel %d denied:  range 1..%d\n", m, xpt_nam_data.model_count);
    return nullptr;
  }
  return &xpt_nam_data.models[m];
}

const char* xpt_get_nam_smodel_name(int m) {
  xpt_nam_model* model = xpt_get_nam_smodel(m);
  return model ? model->name : nullptr;
}

int xpt_get_nam_smodel_num(const char* model_name, int ignore_case) {
  xpt_load_nam_data();
  if (model_name == nullptr || *model_name == '\0') return -1;
  int64_t m = find_symbol(model_name, SIM_SYM_NAM_MODEL, ignore_case);
  return m > 0 ? static_cast<int>(m) : -1;
}

int xpt_get_nam_model_flag(int m) {
  xpt_load_nam_data();
  // A bad number is answered silently here, while xpt_get_nam_smodel prints a message for it.
  if (m < 1 || m > xpt_nam_data.model_count) return -1;
  return xpt_nam_data.models[m].flag;
}

xpt_nam_comp* xpt_get_nam_scomp(int c) {
  xpt_load_nam_data();
  if (c < 1 || c > xpt_nam_data.comp_count) return nullptr;
  return &xpt_nam_data.comps[c];
}

const char* xpt_get_nam_scomp_name(int c) {
  xpt_load_nam_data();
  if (c < 1 || c > xpt_nam_data.comp_count) return nullptr;
  // The root and components not reached from it have no path, so null does not prove that the
  // number was out of range.
  return xpt_nam_data.comp_paths[c];
}

xpt_nam_comp* xpt_get_nam_outer_scomp() {
  xpt_load_nam_data();
  if (xpt_nam_data.comp_count < 1) return nullptr;
  return &xpt_nam_data.comps[xpt_nam_data.comp_count];
}

const char* xpt_get_nam_port_name(int m, int i) {
  // No lazy load happens here. Until another call has loaded the file, model_count is 0 and each
  // request gives null.
  if (m < 1 || m > xpt_nam_data.model_count) return nullptr;
  const xpt_nam_model& model = xpt_nam_data.models[m];
  if (i < 0 || i >= model.port_count) return nullptr;
  return model.port_names[i + 1];
}

int xpt_get_nam_port_num(int m, const char* port_name, int ignore_case) {
  if (m < 1 || m > xpt_nam_data.model_count || port_name == nullptr) return -1;
  const xpt_nam_model& model = xpt_nam_data.models[m];
  for (int i = 0; i < model.port_count; ++i)
    if (names_equal(model.port_names[i + 1], port_name, ignore_case)) return i;
  return -1;
}

xpt_nam_gate* free_nam_comp(xpt_nam_gate* chain) {
  while (chain != nullptr) {
    xpt_nam_gate* next = chain->next;
    sf_free(chain);
    chain = next;
  }
  // The null result lets a caller write chain = free_nam_comp(chain) and keep no stale pointer.
  return nullptr;
}

xpt_nam_inst* xpt_free_nam_inst(xpt_nam_inst* chain) {
  while (chain != nullptr) {
    xpt_nam_inst* next = chain->next;
    // The names have to go first: the walk reads next from the ports themselves, and the following
    // line frees them all as one block.
    for (xpt_nam_port* p = chain->ports; p != nullptr; p = p->next) sf_free(p->name);
    sf_free(chain->ports);
    for (xpt_nam_node* n = chain->nodes; n != nullptr; n = n->next) sf_free(n->name);
    sf_free(chain->nodes);
    free_nam_comp(chain->gates);
    sf_free(chain->model_name);
    sf_free(chain->path);
    sf_free(chain);
    chain = next;
  }
  return nullptr;
}
