// Flattening a top-level module into its ckthead (see vc_flatten.h).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_tree.h"

namespace vc {

ckthead* vc_current_ckt = nullptr;

namespace {

constexpr std::int32_t kPortClasses = ID_INPUT | ID_OUTPUT | ID_INOUT;

void append(xreflist* list, void* value) { list_append(value, list); }

// Fills net n from bit net s (name, type, charge, delay, initial state).
void fill_from_snet(xpnet* n, snet* s) {
  // A scalar's net shares the declaration's name (arena strings live until
  // the program ends); a bit of a vector gets "name[bit]".
  n->name = s->scalar && s->owner && s->owner->name ? s->owner->name : vcstrdup(snet_name(s));
  const vc_decl* d = s->owner ? decl_of(s->owner) : nullptr;
  if (d) {
    n->net_type = d->net_type;
    n->charge = d->charge;
    n->delay = d->delay;
  }
  n->initial_state = static_cast<char>(s->initial_state);
  n->sn = s;
}

// Calls fn for every bit net of a declaration (a scalar's one snet or a
// vector's array).
template <class F>
void for_each_decl_snet(vc_id* id, F fn) {
  vc_decl* d = decl_of(id);
  if (!d || !d->bits) return;
  if (d->is_vector) {
    vc_vector* v = vector_of(d);
    const std::int64_t n = v->width();
    for (std::int64_t i = 0; i < n; ++i) fn(&v->bits[i]);
  } else {
    fn(scalar_of(d));
  }
}

// Clears the flattened net of every bit of M's port declarations, so that a
// bit of a port declaration that is missing from the port list never keeps
// the net of another instance or of another top level.
void clear_port_declarations(vc_module* mod) {
  for (xreflist* list : {mod->inputs, mod->outputs, mod->inouts}) {
    if (!list) continue;
    for (xreflist* c = list->next; c != list; c = c->next) {
      for_each_decl_snet(static_cast<vc_id*>(c->value), [](snet* s) { s->flattened = nullptr; });
    }
  }
}

// Lists a new net of instance `owner` in the circuit and in the owner's
// added nets.
void adopt_net(xpnet* n, xpModInst* owner) {
  n->owner = owner;
  append(vc_current_ckt->internal_nets, n);
  if (owner) append(owner->added_nets, n);
}

std::int32_t port_direction(const snet* ps) {
  if (!ps || !ps->owner) return 0;
  const std::int32_t cls = ps->owner->idclass;
  if (cls & ID_OUTPUT) return 1;
  if (cls & ID_INPUT) return 2;
  if (cls & ID_INOUT) return 3;
  return 0;
}

}  // namespace

std::string snet_name(const snet* s) {
  std::string name = s->owner && s->owner->name ? s->owner->name : "";
  if (!s->scalar) name += "[" + std::to_string(s->bit) + "]";
  return name;
}

xpnet* make_xpnet_from_snet(snet* s) {
  auto* n = vcnew<xpnet>();
  fill_from_snet(n, s);
  return n;
}

int is_foreign_snet(const snet* s, const vc_id* module) {
  if (!s || !s->owner || !s->owner->scope || !module) return 0;
  const vc_module* mod = module_of(module);
  return mod->scope && s->owner->scope != mod->scope ? 1 : 0;
}

int faults_suppressed_above(const xpModInst* m) {
  for (const xpModInst* n = m; n; n = n->parent) {
    if (n->instance && (n->instance->flags & INSTFLAG_SUPPRESS_FAULTS)) return 1;
    const vc_id* mod = xpmodinst_module(n);
    if (mod && (mod->flags & MODFLAG_SUPPRESS_FAULTS)) return 1;
  }
  return 0;
}

ckthead* make_ckthead() {
  auto* c = vcnew<ckthead>();
  for (xreflist** l : {&c->output_nets, &c->input_nets, &c->inout_nets, &c->inout_input_nets,
                        &c->internal_nets, &c->elements, &c->udp_instances, &c->udps, &c->models,
                        &c->module_instances}) {
    *l = makelist();
  }
  c->primitive_names = makedict();
  c->port_numbers = makedict();
  c->model_names = makedict();
  return c;
}

xpnet* make_unused_xpnet(const char* name) {
  ++vc_unused_net_count;
  auto* n = vcnew<xpnet>();
  n->name = vcstrdup(std::string(name ? name : "") + "_" + std::to_string(vc_unused_net_count) +
                     "UNUSED");
  n->net_type = NET_WIRE;
  return n;
}

void register_pins(xpInst* e) {
  const bool bidir = e->kind == XP_GATE && e->gate && bIsItBidirGate(e->gate->name);
  for (std::int32_t i = 0; i < e->pin_count; ++i) {
    xpnet* n = e->pins[i].net;
    if (!n) continue;
    if (i == 0) {
      if (!bidir) xpnet_add_driver(n, e, 0);
    } else if (!(bidir && i == 1)) {
      xpnet_add_load(n, e, i);
    }
  }
}

void add_element(xpInst* e) {
  append(vc_current_ckt->elements, e);
  register_pins(e);
}

xpInst* make_bidirect_gate(xpModInst* m, xpnet* out, xpnet* in) {
  xpInst* e = alloc_xpInst();
  e->kind = XP_DELAY;
  e->gate = find_kypgate("del");
  e->owner = m;
  e->param_count = 3;
  e->params = static_cast<std::int32_t*>(vcmalloc(3 * sizeof(std::int32_t)));
  alloc_pins(e, 2);
  e->pins[0].net = out;
  e->pins[1].net = in;
  for (int i = 0; i < 2; ++i) {
    if (e->pins[i].net && (e->pins[i].net->flags & XPNET_PORTFAULT)) {
      pin_flags(e)[i] = XPPIN_KEEP_FAULTS;
    }
  }
  vc_id* module = m ? xpmodinst_module(m) : nullptr;
  if (m && faults_suppressed_above(m) && (module->flags & MODFLAG_ENABLE_PORTFAULTS)) {
    e->flags |= XPINST_FAULT_IGNORED;
  }
  ++vc_bidir_gate_count;
  std::string name = "BIDIR_GATE___" + std::to_string(vc_bidir_gate_count);
  if (name.size() > 19) name.resize(19);
  e->instance = make_name_record(name.c_str());
  if (module) list_append(e, module_of(module)->elements);
  return e;
}

void build_xpmodinst_pc(xpModInst* m, vc_id* inst, xpModInst* p) {
  vc_inst* detail = inst_of(inst);
  const std::int32_t n = detail->scalar_count;
  m->port_count = n;
  m->ports = n > 0 ? static_cast<xpModInstPort*>(vcmalloc(sizeof(xpModInstPort) * n)) : nullptr;
  xreflist* port_snets = module_of(detail->master)->port_snets;
  if (n != list_element_count(port_snets)) {
    const char* parent_module = p ? xpmodinst_module(p)->name : "";
    vcmsg(SEV_ERROR, 8, "Module instance pin list length inconsistant with module declaration",
          inst->name, parent_module);
    std::exit(1);
  }
  xpModInst* owner = p ? p : m;
  std::int32_t i = 0;
  for (xreflist* ps = port_snets->next; i < n; ps = ps->next, ++i) {
    snet* s = detail->scalar_connections[i];
    xpnet* net = nullptr;
    if (!s) {
      net = make_unused_xpnet(inst->name);
      adopt_net(net, owner);
    } else if (p && is_foreign_snet(s, xpmodinst_module(p))) {
      net = connection_net(p, s);
      if (!net) {
        vcmsg(SEV_ERROR, 13, "unresolved hierarchical reference in build_xpmodinst_pc()");
        net = make_unused_xpnet(inst->name);
        adopt_net(net, owner);
      }
    } else {
      net = s->flattened;
      if (!net) {
        if (s->owner && (s->owner->idclass & kPortClasses)) {
          vcmsg(SEV_WARNING, 7, snet_name(s), xpmodinst_name(m));
        } else {
          vcmsg(SEV_WARNING, 8, "Scalarized terminal connection not in parent's scalar net list");
        }
        net = make_xpnet_from_snet(s);
        s->flattened = net;
        adopt_net(net, owner);
      }
    }
    auto* port_snet = static_cast<snet*>(ps->value);
    if (!port_snet) std::fputs(" ... was here \n", stdout);
    m->ports[i].net = net;
    m->ports[i].direction = port_direction(port_snet);
    xpnet_add_instance_port(net, m, i);
  }
}

void realize_xpmodinst_internal_xpnets(xpModInst* m) {
  vc_module* mod = module_of(xpmodinst_module(m));
  std::int32_t i = 0;
  for (xreflist* list : {mod->internal_snets, mod->pf_nets}) {
    for (xreflist* c = list->next; c != list; c = c->next) {
      auto* s = static_cast<snet*>(c->value);
      xpnet* n = &m->nets[i++];
      fill_from_snet(n, s);
      n->owner = m;
      s->flattened = n;
      append(vc_current_ckt->internal_nets, n);
    }
  }
  for (xreflist* c = mod->module_instances->next; c != mod->module_instances; c = c->next) {
    auto* inst = static_cast<vc_id*>(c->value);
    auto* child = static_cast<xpModInst*>(dict_get(inst->name, m->child_names));
    if (!child) {
      vcmsg(SEV_SOURCE_ERROR, 14, "missing module instance in realize_xpmodinst_internal_xpnets()");
      continue;
    }
    realize_xpmodinst_internal_xpnets(child);
  }
}

void flatten_xpmodinst(xpModInst* m) {
  ckthead* ckt = vc_current_ckt;
  vc_id* module = xpmodinst_module(m);
  vc_module* mod = module_of(module);
  // 1. The model number, the first time the module is met in this top level.
  // Its flatten list starts empty in every top level: the list of an earlier
  // top level names nets of another circuit.
  if (!dict_get(module->name, ckt->model_names)) {
    mod->model_number = ++vc_model_count;
    append(ckt->models, module);
    dict_insert(module->name, ckt->model_names, module);
    mod->flatten_list = makelist();
  }
  // 2.
  if (m->port_count != list_element_count(mod->port_snets)) {
    vcmsg(SEV_ERROR, 13, "length mismatch betw terminal list and port list in flatten_xpmodinst()");
  }
  // 3. Port collapse.
  clear_port_declarations(mod);
  port_collapse(m, mod->port_snets, module);
  // 4. The module's bit nets stand for this instance's nets.
  std::int32_t i = 0;
  for (xreflist* list : {mod->internal_snets, mod->pf_nets}) {
    for (xreflist* c = list->next; c != list; c = c->next) {
      static_cast<snet*>(c->value)->flattened = &m->nets[i++];
    }
  }
  // 5. Gates and port-fault gates.
  realize_xpgates_and_pfgates(m, module, find_kypgate("del"));
  // 6. User-defined-primitive instances.
  std::int32_t j = 0;
  for (xreflist* c = mod->udp_instances->next; c != mod->udp_instances; c = c->next, ++j) {
    xpInst* e = make_xpinst(static_cast<vc_id*>(c->value), m, &m->primitive_elements[j]);
    add_element(e);
    append(ckt->udp_instances, e);
  }
  // 7. Module instances, depth first.
  for (xreflist* c = mod->module_instances->next; c != mod->module_instances; c = c->next) {
    auto* inst = static_cast<vc_id*>(c->value);
    if (inst_of(inst)->delay) {
      vcmsg(SEV_ERROR, 8, "Module instance parameter value assignment syntax error", inst->name,
            module->name);
    }
    auto* child = static_cast<xpModInst*>(dict_get(inst->name, m->child_names));
    if (!child) {
      vcmsg(SEV_SOURCE_ERROR, 14, "missing module instance in flatten_xpmodinst()");
      continue;
    }
    build_xpmodinst_pc(child, inst, m);
    flatten_xpmodinst(child);
  }
  // 8. Completion.
  m->component_number = ++vc_component_count;
  append(ckt->module_instances, m);
  // 9. The port-fault marks of this instance's ports end here.
  if (module->flags & MODFLAG_ENABLE_PORTFAULTS) {
    for (std::int32_t k = 0; k < m->port_count; ++k) {
      if (m->ports[k].net) m->ports[k].net->flags &= static_cast<std::uint8_t>(~XPNET_PORTFAULT);
    }
  }
  // 10.
  if (list_isempty(mod->flatten_list)) mod->flatten_list = m->added_nets;
}

void process_driven_inputs(xpModInst* root) {
  ckthead* ckt = vc_current_ckt;
  for (xreflist* c = ckt->input_nets->next; c != ckt->input_nets; c = c->next) {
    auto* n = static_cast<xpnet*>(c->value);
    if (xpnet_driver_count(n) == 0) continue;
    // 1. The net that takes over the port's drivers and loads.
    ++vc_wire_net_count;
    auto* w = vcnew<xpnet>();
    w->name = vcstrdup("WIRE_NET_" + std::to_string(vc_wire_net_count));
    w->net_type = n->net_type;
    w->charge = n->charge;
    w->owner = n->owner;
    if (n->owner) append(n->owner->added_nets, w);
    // 2. The loads.
    for (xpNC* nc : xpNCRing(n->loads)) nc->element->pins[nc->pin].net = w;
    xpnet_move_list(&w->loads, &n->loads);
    // 3. The port drives the new net through a delay element.
    add_element(make_bidirect_gate(root, w, n));
    // 4.
    append(ckt->internal_nets, w);
    // 5. The drivers, and the inout ports through which they reach the net.
    for (xpNC* nc : xpNCRing(n->drivers)) {
      if (n->instance_ports) {
        for (xreflist* ip = n->instance_ports->next; ip != n->instance_ports;) {
          auto* port = static_cast<xpModInstNC*>(ip->value);
          xreflist* next = ip->next;
          bool above = false;
          for (const xpModInst* a = nc->element->owner; a; a = a->parent) {
            if (a == port->instance) above = true;
          }
          if (above && port->instance->ports[port->port].direction == 3) {
            port->instance->ports[port->port].net = w;
            list_delete(ip, n->instance_ports);
            xpnet_add_instance_port(w, port->instance, port->port);
          }
          ip = next;
        }
      }
      nc->element->pins[nc->pin].net = w;
    }
    xpnet_move_list(&w->drivers, &n->drivers);
  }
}

void flatten_design(vc_toplevel* toplevel) {
  vc_model_count = 0;
  vc_component_count = 0;
  vc_merge_list = makelist();
  ckthead* ckt = make_ckthead();
  vc_current_ckt = ckt;
  vc_id* module = toplevel->module;
  vc_module* mod = module_of(module);
  xpModInst* root = toplevel->root;

  // 2. One net per port bit.
  auto port_nets = [&](xreflist* snets, xreflist* into) {
    for (xreflist* c = snets->next; c != snets; c = c->next) {
      auto* s = static_cast<snet*>(c->value);
      xpnet* n = make_xpnet_from_snet(s);
      n->owner = root;
      s->flattened = n;
      append(into, n);
    }
  };
  port_nets(mod->out_snets, ckt->output_nets);
  port_nets(mod->in_snets, ckt->input_nets);
  port_nets(mod->inout_snets, ckt->inout_nets);
  // 3. The input side of each inout bit.
  for (xreflist* c = mod->inout_snets->next; c != mod->inout_snets; c = c->next) {
    auto* s = static_cast<snet*>(c->value);
    xpnet* n = make_xpnet_from_snet(s);
    n->name = vcstrdup(snet_name(s) + "___I");
    n->sn = nullptr;
    n->owner = root;
    append(ckt->inout_input_nets, n);
  }
  // 4. A delay element drives each inout net from its input side.
  const bool has_inouts = !list_isempty(mod->inout_snets);
  if (has_inouts) {
    for (xreflist *a = ckt->inout_nets->next, *b = ckt->inout_input_nets->next;
         a != ckt->inout_nets; a = a->next, b = b->next) {
      add_element(make_bidirect_gate(root, static_cast<xpnet*>(a->value),
                                     static_cast<xpnet*>(b->value)));
    }
  }
  // 5. Port numbers: positions in the port list (the input side for an
  // inout bit), then the inout bits themselves after the last position.
  std::intptr_t count = 0;
  for (xreflist* c = mod->port_snets->next; c != mod->port_snets; c = c->next) {
    auto* s = static_cast<snet*>(c->value);
    if (!s) continue;
    ++count;
    std::string name = snet_name(s);
    if (s->owner && !(s->owner->idclass & (ID_OUTPUT | ID_INPUT)) && (s->owner->idclass & ID_INOUT)) {
      name += "___I";
    }
    dict_insert(name.c_str(), ckt->port_numbers, reinterpret_cast<void*>(count));
  }
  if (has_inouts) {
    for (xreflist* c = mod->port_snets->next; c != mod->port_snets; c = c->next) {
      auto* s = static_cast<snet*>(c->value);
      if (!s || !s->owner || (s->owner->idclass & (ID_OUTPUT | ID_INPUT)) ||
          !(s->owner->idclass & ID_INOUT)) {
        continue;
      }
      ++count;
      dict_insert(snet_name(s).c_str(), ckt->port_numbers, reinterpret_cast<void*>(count));
    }
  }
  // 6 - 8.
  build_xpmodinst_pc(root, root->instance, nullptr);
  realize_xpmodinst_internal_xpnets(root);
  flatten_xpmodinst(root);
  // The drivers and loads of nets merged into an input port net must be
  // seen by the driven-input step, so the merge list is pooled first.
  for (xreflist* c = vc_merge_list->next; c != vc_merge_list; c = c->next) {
    xpnet_alias_driver_fanout(static_cast<xpnet*>(c->value));
  }
  // 9.
  process_driven_inputs(root);
  // 10.
  ckt->top_instance = root;
  mod->circuit = ckt;
}

}  // namespace vc
