// Port collapse and net merging (see vc_flatten.h).
//
// A module instance's ports are not nets of their own: each port bit of the
// module stands, while the instance is flattened, for the net the parent
// connected to it. Merging never deletes a net: the merged-away net gets an
// alias to the net that survives and goes on the merge list; its drivers
// and loads move over when flattening is complete.
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_tree.h"

namespace vc {

xreflist* vc_merge_list = nullptr;

namespace {

// 1 when a port bit net of type `port` makes a connected net of type
// `connected` take the port's type.
bool port_type_wins(std::uint8_t port, std::uint8_t connected) {
  const bool plain = connected == NET_WIRE || connected == NET_TRI;
  switch (port) {
    case NET_WAND: case NET_TRIAND:
    case NET_WOR: case NET_TRIOR:
    case NET_TRIREG: return plain;
    case NET_TRI0: case NET_TRI1: return plain || connected == NET_TRIREG;
    case NET_SUPPLY0: case NET_SUPPLY1: return connected != NET_SUPPLY0 && connected != NET_SUPPLY1;
    default: return false;
  }
}

// A port bit of the top module: owned by the root, its bit net a port.
bool is_primary(const xpnet* n) {
  return n && n->owner && !n->owner->parent && n->sn && n->sn->owner &&
         (n->sn->owner->idclass & (ID_INPUT | ID_OUTPUT | ID_INOUT));
}

bool side_is_primary(xpnet* n) { return is_primary(n) || (n->alias && is_primary(xpnet_final(n))); }

void set_alias(xpnet* n, xpnet* to) {
  n->alias = to;
  // An initial state given to the merged-away side (a module's `initial`
  // on its port) stays with the net that survives.
  xpnet* r = xpnet_final(to);
  if (n->initial_state && !r->initial_state) r->initial_state = n->initial_state;
  list_append(n, vc_merge_list);
}

}  // namespace

void merge_xpnets(xpnet* a, xpnet* b) {
  if (!a || !b || a == b) return;
  // Nets already joined (one chain ends in the other) stay as they are.
  if (xpnet_final(a) == xpnet_final(b)) return;
  const bool a_primary = side_is_primary(a);
  const bool b_primary = side_is_primary(b);
  if (a_primary) {
    if (is_primary(b)) {
      vcmsg(SEV_ERROR, 11, a->name, b->name);
      return;
    }
    if (!b->alias) {
      set_alias(b, a);
      return;
    }
    xpnet* e = xpnet_final(b);
    if (e == a || e == xpnet_final(a)) return;
    if (is_primary(e)) {
      vcmsg(SEV_ERROR, 11, a->name, e->name);
      return;
    }
    set_alias(e, a);
    return;
  }
  if (b_primary) {
    if (!a->alias) {
      set_alias(a, b);
      return;
    }
    xpnet* e = xpnet_final(a);
    if (e != b && e != xpnet_final(b)) set_alias(e, b);
    return;
  }
  if (!b->alias) {
    set_alias(b, a);
    return;
  }
  xpnet* e = xpnet_final(b);
  if (e != a && e != xpnet_final(a)) set_alias(e, a);
}

void port_collapse(xpModInst* m, xreflist* port_snets, vc_id* module) {
  // 1.
  for (xreflist* c = port_snets->next; c != port_snets; c = c->next) {
    if (c->value) static_cast<snet*>(c->value)->flattened = nullptr;
  }
  // 2. Port faults apply when the module enables them and nothing above
  // the instance suppresses faults.
  bool port_faults = (module->flags & MODFLAG_ENABLE_PORTFAULTS) != 0;
  if (port_faults && m->parent && faults_suppressed_above(m->parent)) port_faults = false;
  // 3.
  std::int32_t i = 0;
  for (xreflist* c = port_snets->next; c != port_snets; c = c->next, ++i) {
    auto* s = static_cast<snet*>(c->value);
    if (!s || i >= m->port_count) continue;
    xpnet* x = m->ports[i].net;
    if (!x) continue;
    const vc_decl* d = s->owner ? decl_of(s->owner) : nullptr;
    if (d && d->net_type != x->net_type && port_type_wins(d->net_type, x->net_type)) {
      x->net_type = d->net_type;
      x->delay = d->delay;
      if (d->net_type == NET_TRIREG) x->charge = d->charge;
    }
    if (port_faults) x->flags |= XPNET_PORTFAULT;
    // The instance's `initial` on its port bit is the connected net's.
    if (s->initial_state && !x->initial_state) x->initial_state = static_cast<char>(s->initial_state);
    xpnet* f = s->flattened;
    if (!f || !m->parent) {
      s->flattened = x;
    } else if (f != x) {
      merge_xpnets(f, x);
    }
  }
}

void process_tran(vc_id* gate, xpModInst* m) {
  const vc_inst* inst = inst_of(gate);
  if (inst->scalar_count < 2) return;
  snet* sa = inst->scalar_connections[0];
  snet* sb = inst->scalar_connections[1];
  if (!sa || !sb) return;
  xpnet* a = connection_net(m, sa);
  xpnet* b = connection_net(m, sb);
  if (!a || !b || a == b) return;
  merge_xpnets(a, b);
}

void xpnet_alias_driver_fanout(xpnet* n) {
  if (!n->alias) return;
  xpnet* r = xpnet_final(n);
  xpnet_move_list(&r->drivers, &n->drivers);
  xpnet_move_list(&r->loads, &n->loads);
}

}  // namespace vc
