// Resolution of wired nets (see insert_resolution_functions in
// vc_flatten.h). In the compiled circuit a net has at most one driver: a
// net with several drivers, and a tri0, tri1 or trireg net whose single
// driver can float, gets a wire gate of the wired primitive of its net type;
// each former driver then drives a "WIRE_NET_" net of its own that the wire
// gate reads.
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

const vc_gate_descr* get_wire_gate_ref(std::uint8_t net_type) {
  switch (net_type) {
    case NET_WIRE: case NET_TRI: return find_kypgate("wired_bus");
    case NET_WAND: case NET_TRIAND: return find_kypgate("wired_and");
    case NET_WOR: case NET_TRIOR: return find_kypgate("wired_or");
    case NET_TRIREG: return find_kypgate("wired_reg");
    case NET_TRI0: return find_kypgate("wired_tri0");
    case NET_TRI1: return find_kypgate("wired_tri1");
    default:
      vcmsg(SEV_ERROR, 13, "unexpected net type in get_wire_gate_ref()");
      return find_kypgate("wired_bus");
  }
}

bool driver_can_float(const xpNC* d, bool tristate_only) {
  const xpInst* e = d->element;
  if (e->kind != XP_GATE || !e->gate) return false;
  if (vc_is_tristate_type(e->gate->type)) return true;
  return !tristate_only && vc_is_switch_type(e->gate->type);
}

// Gives net n (with at least one driver) its wire gate.
void resolve(xpnet* n, ckthead* ckt, xpModInst* top, xreflist* new_nets) {
  const std::int32_t k = xpnet_driver_count(n);
  xpInst* g = make_wire_gate(n, k + 1, top);
  g->pins[0].net = n;
  std::int32_t i = 1;
  for (xpNC* d : xpNCRing(n->drivers)) {
    ++vc_wire_net_count;
    auto* w = vcnew<xpnet>();
    w->name = vcstrdup("WIRE_NET_" + std::to_string(vc_wire_net_count));
    w->net_type = n->net_type;
    w->charge = n->charge;
    w->owner = n->owner;
    if (n->owner) list_append(w, n->owner->added_nets);
    g->pins[i].net = w;
    xpnet_add_load(w, g, i);
    xpnet_append_connection(&w->drivers, d);  // n's ring is dropped below
    d->element->pins[d->pin].net = w;
    list_append(w, new_nets);
    ++i;
  }
  n->drivers = nullptr;
  xpnet_add_driver(n, g, 0);
  list_append(g, ckt->elements);
}

}  // namespace

xpInst* make_wire_gate(xpnet* n, std::int32_t c, xpModInst* m) {
  xpInst* g = alloc_xpInst();
  g->kind = XP_WIRE;
  g->flags = 0;
  g->gate = get_wire_gate_ref(n->net_type);
  make_generics(g, n->owner, 3, 0, n->delay, nullptr, nullptr);
  g->owner = m;
  alloc_pins(g, c);
  ++vc_wire_gate_count;
  g->instance = make_name_record(("WIRE_GATE_" + std::to_string(vc_wire_gate_count)).c_str());
  if (m) list_append(g, module_of(xpmodinst_module(m))->elements);
  return g;
}

void insert_resolution_functions(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  if (!ckt) return;
  // 1. Drivers and loads of merged nets join the net that survives.
  for (xreflist* c = vc_merge_list->next; c != vc_merge_list; c = c->next) {
    xpnet_alias_driver_fanout(static_cast<xpnet*>(c->value));
  }
  xreflist* new_nets = makelist();
  xpModInst* top = ckt->top_instance;
  auto single_or_many = [&](xpnet* n) {
    const std::int32_t k = xpnet_driver_count(n);
    if (k >= 2) {
      resolve(n, ckt, top, new_nets);
    } else if (k == 1) {
      xpNC* d = n->drivers;  // the only one
      if (!driver_can_float(d, false)) return;
      if (n->net_type == NET_TRIREG) {
        if (n->delay || driver_can_float(d, true)) resolve(n, ckt, top, new_nets);
      } else if (n->net_type == NET_TRI0 || n->net_type == NET_TRI1) {
        resolve(n, ckt, top, new_nets);
      }
    }
  };
  // 3. Internal nets that survive merging.
  for (xreflist* c = ckt->internal_nets->next; c != ckt->internal_nets; c = c->next) {
    auto* n = static_cast<xpnet*>(c->value);
    if (!n->alias) single_or_many(n);
  }
  // 4. Output port nets.
  for (xreflist* c = ckt->output_nets->next; c != ckt->output_nets; c = c->next) {
    single_or_many(static_cast<xpnet*>(c->value));
  }
  // 5. Inout port nets with several drivers.
  for (xreflist* c = ckt->inout_nets->next; c != ckt->inout_nets; c = c->next) {
    auto* n = static_cast<xpnet*>(c->value);
    if (xpnet_driver_count(n) >= 2) resolve(n, ckt, top, new_nets);
  }
  // 6.
  list_concat(ckt->internal_nets, new_nets);
}

int wgate_is_flt_ignored(const xpInst* g) {
  if (g->pin_count < 1) return 0;
  const xpnet* n0 = xpnet_final(g->pins[0].net);
  if (!n0) return 0;
  if (xpnet_load_count(n0) == 0 && !faults_suppressed_above(n0->owner)) return 0;
  for (const xpNC* c : xpNCRing(n0->loads)) {
    if (!(c->element->flags & XPINST_FAULT_IGNORED)) return 0;
  }
  for (std::int32_t i = 1; i < g->pin_count; ++i) {
    const xpnet* ni = xpnet_final(g->pins[i].net);
    if (!ni) return 0;
    if (xpnet_driver_count(ni) == 0 && !faults_suppressed_above(ni->owner)) return 0;
    for (const xpNC* c : xpNCRing(ni->drivers)) {
      if (!(c->element->flags & XPINST_FAULT_IGNORED)) return 0;
    }
  }
  return 1;
}

}  // namespace vc
