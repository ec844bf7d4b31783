// The instance tree of a top level and the small services of the flat
// circuit (see vc_flat.h).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_tree.h"

namespace vc {

// Builds one top level's tree of module instances, later gives its nodes their net and gate
// arrays, and keeps the connection rings and names that the flat circuit uses.
// build_xpModInst_hierarchy makes the root and add_xpmodinst descends from it;
// alloc_xpModInst_nets then walks the same tree, so it needs the finished tree and final net and
// gate lists. Children are found by position: slot i of a node belongs to entry i of its module's
// module_instances list. The remaining functions work on single nets, elements or nodes, some
// keeping state between calls in statics.
std::int32_t vc_bidir_gate_count = 0;
std::int32_t vc_wire_gate_count = 0;
std::int32_t vc_wire_net_count = 0;
std::int32_t vc_unused_net_count = 0;
std::int32_t vc_model_count = 0;
std::int32_t vc_component_count = 0;

namespace {

int has_bidir_gates = 0;

// A tree node for instance `inst` of `module` below `parent`: appended to
// the module's instance nodes, with its child and primitive-element arrays,
// its dictionaries and its added-net list.
xpModInst* make_node(vc_id* inst, vc_id* module, xpModInst* parent) {
  auto* m = vcnew<xpModInst>();
  m->instance = inst;
  m->parent = parent;
  vc_module* mod = module_of(module);
  // A module instantiated several times collects one node per instance here.
  list_append(m, mod->instance_nodes);
  const std::int32_t nchildren = list_element_count(mod->module_instances);
  if (nchildren > 0) {
    m->children = static_cast<xpModInst**>(vcmalloc(sizeof(xpModInst*) * nchildren));
  }
  // Primitive elements are sized already at this point, whereas nets and gates wait for
  // alloc_xpModInst_nets because port-fault insertion still adds to their lists.
  m->primitive_count = list_element_count(mod->udp_instances);
  if (m->primitive_count > 0) {
    m->primitive_elements = static_cast<xpInst*>(vcmalloc(sizeof(xpInst) * m->primitive_count));
  }
  m->child_names = makedict();
  m->parameters = makedict();
  m->added_nets = makelist();
  return m;
}

// Builds the children of m (module `module`), depth first.
void add_xpmodinst(xpModInst* m, vc_id* module) {
  vc_module* mod = module_of(module);
  int index = 0;
  for (xreflist* c = mod->module_instances->next; c != mod->module_instances; c = c->next) {
    auto* inst = static_cast<vc_id*>(c->value);
    vc_inst* detail = inst_of(inst);
    vc_id* master = detail->master;
    if (!master || !(master->idclass & ID_MODULE)) {
      // The empty slot keeps later children at the index of their list entry, so code walking
      // children must test for null.
      m->children[index++] = nullptr;
      continue;
    }
    xpModInst* child = make_node(inst, master, m);
    m->children[index++] = child;
    // The instance's #(...) values paired with the master's parameters in order.
    xreflist* values = detail->parameter_values;
    xreflist* params = module_of(master)->parameters;
    // Pairing stops at the shorter list: with three values and two parameters the third value is
    // ignored. A parameter left without a value gets no entry, and delay evaluation then falls
    // back to the value in its declaration.
    if (values && params) {
      xreflist* v = values->next;
      xreflist* p = params->next;
      for (; v != values && p != params; v = v->next, p = p->next) {
        auto* param = static_cast<vc_id*>(p->value);
        // The context passed is the parent m, not the child, because the value expression is
        // written in the parent's module: in #(W), W means the parent's parameter.
        dict_insert(param->name, child->parameters,
                    make_oparam(m, static_cast<vc_expr*>(v->value)));
      }
    }
    dict_insert(inst->name, m->child_names, child);
    // The recursion ends at modules without module instances, so the module hierarchy must be free
    // of cycles.
    add_xpmodinst(child, master);
  }
}

}  // namespace

int build_xpModInst_hierarchy(const char* top_name, void* toplevel, void*) {
  auto* top = static_cast<vc_toplevel*>(toplevel);
  // Clearing the counts first makes the test after the build see only errors raised for this top
  // level.
  reset_error_counts();
  vc_id* module = top->module;
  vc_id* root_id = makeid("top_instance", ID_MODULE_INSTANCE);
  vc_inst* root_inst = inst_of(root_id);
  // With its master set, the synthetic root answers xpmodinst_module like any other node.
  root_inst->master = module;
  root_inst->master_name = module->name;
  set_scalar_connections(root_inst, module_of(module)->port_snets);
  xpModInst* root = make_node(root_id, module, nullptr);
  top->root = root;
  add_xpmodinst(root, module);
  if (get_hard_error_count() != 0) {
    vcmsg(SEV_INFORMATION, 10, top_name);
    vc::dict_delete(top_name, topleveltab);
    return -1;
  }
  return 0;
}

void alloc_xpModInst_nets(xpModInst* m) {
  vc_module* mod = module_of(xpmodinst_module(m));
  // One array serves both lists: 5 internal nets and 2 port-fault nets give 7 entries.
  m->net_count = list_element_count(mod->internal_snets) + list_element_count(mod->pf_nets);
  if (m->net_count > 0) m->nets = static_cast<xpnet*>(vcmalloc(sizeof(xpnet) * m->net_count));
  m->gate_count =
      list_element_count(mod->gate_instances) + list_element_count(mod->pf_instances);
  if (m->gate_count > 0) {
    m->gate_elements = static_cast<xpInst*>(vcmalloc(sizeof(xpInst) * m->gate_count));
  }
  const std::int32_t nchildren = list_element_count(mod->module_instances);
  // The count must equal the one make_node used for the children array, so module_instances may
  // not grow between the two passes.
  for (std::int32_t i = 0; i < nchildren; ++i) {
    if (m->children[i]) alloc_xpModInst_nets(m->children[i]);
  }
}

int alloc_toplevel_xpModInst_nets(const char*, void* toplevel, void*) {
  auto* top = static_cast<vc_toplevel*>(toplevel);
  if (top->root) alloc_xpModInst_nets(top->root);
  return 0;
}

const char* xpmodinst_name(const xpModInst* m) {
  // Consecutive calls mostly ask for the same node (the nets and elements of
  // one instance are written together); a node's path never changes.
  static std::string path;
  // Comparing addresses is enough to recognise a node, since nodes live until the program exits
  // and no address is reused. A null m skips the cache and gives an empty path.
  static const xpModInst* last = nullptr;
  if (m && m == last) return path.c_str();
  last = m;
  path.clear();
  // Collect the instance names from m up to (not including) the root.
  std::vector<const char*> names;
  for (const xpModInst* n = m; n && n->parent; n = n->parent) names.push_back(n->instance->name);
  // Names were gathered from the leaf upwards, so they are joined in reverse: b inside a below the
  // root is collected as b, a and becomes "a.b".
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '.';
    path += *it;
  }
  return path.c_str();
}

xpModInst* toplevel_of(const xpModInst* m) {
  while (m && m->parent) m = m->parent;
  return const_cast<xpModInst*>(m);
}

vc_id* xpmodinst_module(const xpModInst* m) { return inst_of(m->instance)->master; }

xpInst* alloc_xpInst() {
  static xpInst* block = nullptr;
  // Starting at 16 marks the missing first block as full, so the first call allocates one and the
  // 17th starts another. Blocks are never moved, so element pointers stay valid.
  static int used = 16;
  if (used == 16) {
    block = static_cast<xpInst*>(vcmalloc(sizeof(xpInst) * 16));
    used = 0;
  }
  return &block[used++];
}

void alloc_pins(xpInst* e, std::int32_t n) {
  e->pin_count = n > 0 ? n : 0;
  // The extra byte per pin is its flag: with 8-byte pointers, 3 pins take 27 bytes and the flags
  // occupy bytes 24 to 26. Since pin_flags finds them through pin_count, changing that count alone
  // would misplace them.
  const std::size_t bytes = (sizeof(xpPin) + 1) * static_cast<std::size_t>(e->pin_count);
  e->pins = n > 0 ? static_cast<xpPin*>(vcmalloc(bytes)) : nullptr;
}

// The element must have at least two pins.
void swap_first_pins(xpInst* e) {
  std::swap(e->pins[0], e->pins[1]);
  std::swap(pin_flags(e)[0], pin_flags(e)[1]);
}

xpModInstNC* make_xpModInstNC(xpModInst* instance, std::int32_t port) {
  auto* nc = vcnew<xpModInstNC>();
  nc->instance = instance;
  nc->port = port;
  return nc;
}

vc_id* make_name_record(const char* name) {
  auto* id = vcnew<vc_id>();
  id->idclass = ID_INSTANCE;
  id->name = vcstrdup(name);
  return id;
}

xpnet* xpnet_final(xpnet* net) {
  while (net && net->alias) net = net->alias;
  return net;
}

std::int32_t find_netnum(xpnet* net) {
  // A merged net reports the number of the net that survives, not its own; null gives 0.
  xpnet* f = xpnet_final(net);
  return f ? f->net_number : 0;
}

namespace {
void append_to(xreflist** list, void* value) {
  if (!*list) *list = makelist();
  list_append(value, *list);
}

// Connection records reuse the gate terminals dropped after scalarisation.
xpNC* make_xpNC(xpInst* element, std::int32_t pin) {
  // The braces clear the reused storage; next stays null until xpnet_append_connection links the
  // record.
  auto* nc = new (take_spare_record(sizeof(xpNC))) xpNC{};
  nc->element = element;
  nc->pin = pin;
  return nc;
}

std::int32_t ring_size(const xpNC* last) {
  if (!last) return 0;
  std::int32_t n = 1;
  for (const xpNC* c = last->next; c != last; c = c->next) ++n;
  return n;
}
}  // namespace

// With A, B in the ring and *to at B, appending C links C to A and B to C, then moves *to to C.
// The link to the first record must be copied before it is overwritten. A lone record points to
// itself.
void xpnet_append_connection(xpNC** to, xpNC* nc) {
  if (*to) {
    nc->next = (*to)->next;
    (*to)->next = nc;
  } else {
    nc->next = nc;
  }
  *to = nc;
}

void xpnet_add_driver(xpnet* net, xpInst* element, std::int32_t pin) {
  xpnet_append_connection(&net->drivers, make_xpNC(element, pin));
}

void xpnet_add_load(xpnet* net, xpInst* element, std::int32_t pin) {
  xpnet_append_connection(&net->loads, make_xpNC(element, pin));
}

void xpnet_add_instance_port(xpnet* net, xpModInst* instance, std::int32_t port) {
  append_to(&net->instance_ports, make_xpModInstNC(instance, port));
}

std::int32_t xpnet_driver_count(const xpnet* net) { return ring_size(net->drivers); }

std::int32_t xpnet_load_count(const xpnet* net) { return ring_size(net->loads); }

// For rings A, B and C, D, B is linked to C, D to A, and *to ends at D. An empty *to simply takes
// over the other ring. The two must be different rings, because *from is cleared last.
void xpnet_move_list(xpNC** to, xpNC** from) {
  if (!*from) return;
  if (*to) {
    // Splice: the last of *to is followed by the first of *from, and the
    // last of *from (the new last) by the first of *to.
    xpNC* first_to = (*to)->next;
    (*to)->next = (*from)->next;
    (*from)->next = first_to;
  }
  *to = *from;
  *from = nullptr;
}

double get_module_timescale(const vc_id* module) {
  const double t = module_of(module)->timescale;
  return t < 1e-5 ? 100.0 : t;
}

void setHasBidirGates(int value) { has_bidir_gates = value; }
int hasBidirGates() { return has_bidir_gates; }

namespace {
char* numbered_name(const char* prefix, std::int32_t* counter) {
  // Incrementing first makes a counter that starts at 0 give the suffix 1.
  ++*counter;
  return vcstrdup(std::string(prefix) + std::to_string(*counter));
}
}  // namespace

char* get_portfault_gate_name(std::int32_t* counter) {
  return numbered_name("PORTFAULT_GATE_", counter);
}

char* get_portfault_net_name(std::int32_t* counter) {
  return numbered_name("PORTFAULT_NET_", counter);
}

}  // namespace vc
