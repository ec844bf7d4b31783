// Elements of gate, primitive and port-fault gate instances (see
// vc_flatten.h): type, pins on flat nets, the rule for outputs on supply
// nets, and the fault-ignore flag. The parameter words come from
// vc_delays.cpp.
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

constexpr std::int32_t kPortClasses = ID_INPUT | ID_OUTPUT | ID_INOUT;

// Enters a new net in the circuit's internal nets and, when it has an owner, in that node's added
// nets. The owner may be null.
void adopt_net(xpnet* n, xpModInst* owner) {
  n->owner = owner;
  list_append(n, vc_current_ckt->internal_nets);
  if (owner) list_append(n, owner->added_nets);
}

// The pins of element e of instance g in node m, one per entry of g's
// scalar connection list.
void make_pins(xpInst* e, vc_id* g, xpModInst* m) {
  // Pin i belongs to scalar connection i, and every path below ends with a net, so that later
  // steps can read each pin's net without a test.
  const vc_inst* inst = inst_of(g);
  const std::int32_t n = inst->scalar_count;
  alloc_pins(e, n);
  for (std::int32_t i = 0; i < n; ++i) {
    snet* s = inst->scalar_connections[i];
    xpnet* net = nullptr;
    // The owner test matters because the flat net is remembered on the snet itself. A net owned by
    // another node goes on to the scope check below.
    if (s && s->flattened && s->flattened->owner == m) {
      // A net of this very instance (the common case): a bit net of
      // another scope never has one.
      net = s->flattened;
    } else if (!s) {
      net = make_unused_xpnet(g->name);
      adopt_net(net, m);
    } else if (is_foreign_snet(s, xpmodinst_module(m))) {
      net = connection_net(m, s);
      if (!net) {
        vcmsg(SEV_ERROR, 13, "unresolved hierarchical reference in make_xpinst()");
        // After the error the pin still gets an unused net, which keeps the element complete.
        net = make_unused_xpnet(g->name);
        adopt_net(net, m);
      }
    } else {
      net = s->flattened;
      if (!net) {
        const bool port = s->owner && (s->owner->idclass & kPortClasses);
        // rfind with position 0 tests only the start of the name, so this is a prefix check.
        const bool pf_net = s->owner && s->owner->name &&
                            std::string(s->owner->name).rfind("PORTFAULT_NET_", 0) == 0;
        if (!port && !pf_net) {
          vcmsg(SEV_WARNING, 8, "Scalarized terminal connection not in parent's scalar net list");
        }
        net = make_xpnet_from_snet(s);
        // Remembering the net on the snet lets the next connection to s join it instead of
        // creating a second one.
        s->flattened = net;
        adopt_net(net, m);
      }
    }
    e->pins[i].net = net;
    pin_flags(e)[i] = (net->flags & XPNET_PORTFAULT) ? XPPIN_KEEP_FAULTS : 0;
  }
}

// An output on a supply net is made unconnected: it gets a net of its own,
// and so do the output and inout ports through which it reached the net.
void apply_supply_rule(xpInst* e, vc_id* g, xpModInst* m) {
  // Only pin 0 is examined, as the output.
  if (e->pin_count < 1 || !e->pins[0].net) return;
  xpnet* s = e->pins[0].net;
  if (s->net_type != NET_SUPPLY0 && s->net_type != NET_SUPPLY1) return;
  vcmsg(SEV_WARNING, 6, xpmodinst_name(m), '.', g->name);
  xpModInst* owner = s->owner;
  const char* name = g->name;
  if (owner != m) {
    // The new net belongs to the supply net's owner, so it is named after the instance directly
    // below that owner on the way to m. If the owner is top and m is top.a.b, h climbs from b to a
    // and the name is that of a.
    xpModInst* h = m;
    while (h->parent && h->parent != owner) h = h->parent;
    name = h->instance->name;
  }
  xpnet* u = make_unused_xpnet(name);
  adopt_net(u, owner);
  e->pins[0].net = u;
  pin_flags(e)[0] = 0;
  if (!s->instance_ports) return;
  for (xreflist* c = s->instance_ports->next; c != s->instance_ports;) {
    // The successor is fetched first because list_delete may remove the current cell.
    xreflist* next = c->next;
    auto* port = static_cast<xpModInstNC*>(c->value);
    bool above = false;
    // The walk starts at m itself, so m's own ports count as well as those of its ancestors. Ports
    // of sibling instances do not match and stay on the supply net.
    for (const xpModInst* a = m; a; a = a->parent) {
      if (a == port->instance) above = true;
    }
    const std::int32_t dir = port->instance->ports[port->port].direction;
    if (above && (dir == 1 || dir == 3)) {
      // The port's net and the port lists of both nets change together; leaving one out would make
      // the two directions disagree.
      port->instance->ports[port->port].net = u;
      list_delete(c, s->instance_ports);
      xpnet_add_instance_port(u, port->instance, port->port);
    }
    c = next;
  }
}

void set_fault_flag(xpInst* e, vc_id* g, xpModInst* m) {
  // Any one of three sources is enough: the instance, the UDP it uses, or suppression found from m
  // upward. The kind and udp fields must therefore be set before this call.
  bool ignored = (g->flags & INSTFLAG_SUPPRESS_FAULTS) != 0;
  if (e->kind == XP_UDP && e->udp && (e->udp->flags & MODFLAG_SUPPRESS_FAULTS)) ignored = true;
  if (faults_suppressed_above(m)) ignored = true;
  if (ignored) e->flags |= XPINST_FAULT_IGNORED;
}

// The suite primitive a module or primitive master stands for, or null.
const vc_gate_descr* master_primitive(const vc_id* master) {
  // The class bit decides how the detail record is read, so it is tested before either accessor is
  // used.
  if (!master || !master->detail) return nullptr;
  if (master->idclass & ID_MODULE) return module_of(master)->primitive;
  if (master->idclass & ID_UDP) return udp_of(master)->primitive;
  return nullptr;
}

}  // namespace

// Fills the given slot or allocates an element when slot is null. The flags are cleared before
// set_fault_flag adds to them, and the pins must exist before the supply rule looks at pin 0. A
// null known means that the descriptor is looked up by master name.
xpInst* make_xpinst(vc_id* g, xpModInst* m, xpInst* slot, const vc_gate_descr* known) {
  xpInst* e = slot ? slot : alloc_xpInst();
  e->instance = g;
  e->owner = m;
  e->flags = 0;
  vc_inst* d = inst_of(g);
  if (g->idclass & ID_UDP_INSTANCE) {
    e->kind = XP_UDP;
    e->udp = d->master;
    const vc_delay* delay = d->delay;
    // For a UDP instance a non-empty parameter value list replaces the instance's own delay.
    if (d->parameter_values && !list_isempty(d->parameter_values)) {
      delay = paramlist2delay(d->parameter_values);
    }
    make_generics(e, m, 2, 2, delay, d->strength, nullptr);
  } else {
    const vc_gate_descr* desc = known ? known : find_gate(d->master_name);
    if (!desc) desc = find_kypgate(d->master_name);
    if (!desc) {
      vcmsg(SEV_ERROR, 13, "unable to find type for instance in make_xpint()");
      // Falling back to descriptor 0 after the error keeps e->gate usable for the calls that
      // follow.
      desc = get_gate(0);
    }
    e->kind = XP_GATE;
    e->gate = desc;
    make_generics(e, m, desc->delay_kind, desc->strength_kind, d->delay, d->strength, desc);
  }
  make_pins(e, g, m);
  const bool bidir = e->kind == XP_GATE && bIsItBidirGate(e->gate->name);
  // Bidirectional gates are exempt, so their pin 0 stays connected to a supply net.
  if (!bidir) apply_supply_rule(e, g, m);
  set_fault_flag(e, g, m);
  return e;
}

// The caller's descriptor decides the element type, whatever the instance's master is. Parameter
// values replace the delay as for a UDP, and the supply rule applies without the bidirectional
// exemption.
xpInst* make_xpkypinst(vc_id* g, const vc_gate_descr* desc, xpModInst* m, xpInst* slot) {
  xpInst* e = slot ? slot : alloc_xpInst();
  e->instance = g;
  e->owner = m;
  e->flags = 0;
  e->kind = XP_GATE;
  e->gate = desc;
  vc_inst* d = inst_of(g);
  const vc_delay* delay = d->delay;
  if (d->parameter_values && !list_isempty(d->parameter_values)) {
    delay = paramlist2delay(d->parameter_values);
  }
  make_generics(e, m, desc->delay_kind, desc->strength_kind, delay, d->strength, desc);
  make_pins(e, g, m);
  apply_supply_rule(e, g, m);
  set_fault_flag(e, g, m);
  return e;
}

void realize_xpgates_and_pfgates(xpModInst* m, vc_id* module, const vc_gate_descr* del) {
  vc_module* mod = module_of(module);
  // This index runs on through both lists and counts instances, not elements. If the second of
  // three gates is a tran, slots 0 and 2 are filled, slot 1 is passed over, and the first
  // port-fault gate takes slot 3.
  std::int32_t a = 0;
  for (xreflist* c = mod->gate_instances->next; c != mod->gate_instances; c = c->next, ++a) {
    auto* g = static_cast<vc_id*>(c->value);
    vc_inst* d = inst_of(g);
    // Done before the tran branch, so that instances leaving the loop there are also seen.
    if (bIsItBidirGate(d->master_name)) setHasBidirGates(1);
    const vc_gate_descr* known = find_gate(d->master_name);
    if (known && known->type == VC_TYPE_TRAN) {
      process_tran(g, m);
      continue;
    }
    // Past gate_count the slot is null, and the element is allocated separately.
    xpInst* slot = a < m->gate_count ? &m->gate_elements[a] : nullptr;
    const vc_gate_descr* primitive = master_primitive(d->master);
    // A primitive attached to the master takes precedence over the gate found by name.
    xpInst* e = primitive ? make_xpkypinst(g, primitive, m, slot) : make_xpinst(g, m, slot, known);
    add_element(e);
  }
  for (xreflist* c = mod->pf_instances->next; c != mod->pf_instances; c = c->next, ++a) {
    xpInst* slot = a < m->gate_count ? &m->gate_elements[a] : nullptr;
    add_element(make_xpkypinst(static_cast<vc_id*>(c->value), del, m, slot));
  }
}

}  // namespace vc
