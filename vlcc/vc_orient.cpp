// Switch orientation trees and the unidirectional conversion (see
// vc_tranif.h).
//
// Every net where a bidirectional switch meets the rest of the circuit is a
// root. Its net is split: the outside drivers and the value the switch
// network delivers reach separate nets, joined again by a wire gate that
// drives the net the former loads read. The tree of a root holds the
// switches through which other nets reach it, each oriented towards the
// root; every tree node becomes one unidirectional switch (the switch
// element itself at its first use, a "TRAN_GATE_<n>" copy afterwards), and
// several nodes driving one net are joined by a wire gate.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_tranif.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

// The roots of the top level being converted, by net number.
std::unordered_map<std::int32_t, ExtBidirInpNet*>& roots_by_net() {
  static auto* m = new std::unordered_map<std::int32_t, ExtBidirInpNet*>();
  return *m;
}

ExtBidirInpNet* root_of(std::int32_t net_number) {
  auto it = roots_by_net().find(net_number);
  return it == roots_by_net().end() ? nullptr : it->second;
}

// A new net for the conversion: the type, charge and owner of `like`,
// appended to the circuit's internal nets and the owner's added nets.
xpnet* new_net(const xpnet* like, const std::string& name) {
  return pAddTranifNet(like->net_type, name.c_str(), like->charge, nullptr, nullptr, like->owner,
                       tranif_circuit()->internal_nets);
}

// A net named "<local name>_<n>" from the run-wide suffix counter.
xpnet* suffixed_net(const xpnet* like) {
  const std::string name = std::string(like->name) + "_" + std::to_string(vc_tranif_net_suffix++);
  return new_net(like, name);
}

// A wire gate on net `out` with `pins` pins, terminal 0 driving `out`,
// appended to the circuit's elements. A net that still has a driver of its
// own (a resolved switch driving a net inside the switch network) keeps it:
// the wired-net pass after the conversion joins the two.
xpInst* join_gate(xpnet* out, std::int32_t pins) {
  ckthead* ckt = tranif_circuit();
  xpInst* w = make_wire_gate(out, pins, ckt->top_instance);
  for (std::int32_t i = 0; i < pins; ++i) set_pin(w, i, nullptr);
  w->pins[0].net = out;
  xpnet_add_driver(out, w, 0);
  list_append(w, ckt->elements);
  return w;
}

// Moves the connections of ring `from` (drivers or loads of n) to the end
// of the same ring of net `to`.
void move_connections(xpNC** from, xpnet* to, bool drivers) {
  for (xpNC* nc : xpNCRing(*from)) nc->element->pins[nc->pin].net = to;
  xpnet_move_list(drivers ? &to->drivers : &to->loads, from);
}

// Splits the net of terminal p, the root's net.
SplitBidirNet* split(const TranifPin& p) {
  auto* sp = vcnew<SplitBidirNet>();
  sp->iNetNmb = p.iNetNmb;
  xpnet* n = p.pPinNet;
  const std::string base = n->name;
  if (p.PinType == ExtInpPin) {
    // N keeps its drivers; its loads move to N_OUT.
    xpnet* out = new_net(n, base + "_OUT");
    move_connections(&n->loads, out, false);
    xpnet* in = new_net(n, base + "_INT");
    sp->pOutNet = out;
    sp->pExtNet = n;
    sp->pIntNet = in;
  } else if (p.PinType == ExtInoutPin || xpnet_driver_count(n) > 0) {
    // N keeps its loads; its drivers move to N_EXT.
    xpnet* ext = new_net(n, base + "_EXT");
    move_connections(&n->drivers, ext, true);
    xpnet* in = new_net(n, base + "_INT");
    sp->pOutNet = n;
    sp->pExtNet = ext;
    sp->pIntNet = in;
  } else {
    n->drivers = nullptr;
    sp->pOutNet = sp->pExtNet = sp->pIntNet = n;
    return sp;
  }
  xpInst* w = join_gate(sp->pOutNet, 3);
  w->pins[1].net = sp->pExtNet;
  w->pins[2].net = sp->pIntNet;
  xpnet_add_load(sp->pExtNet, w, 1);
  xpnet_add_load(sp->pIntNet, w, 2);
  return sp;
}

bool qualifies_as_root(const TranifPin& p) {
  if (p.PinType == ExtInpPin || p.PinType == ExtOutPin || p.PinType == ExtInoutPin) return true;
  return p.iNmbExtDrvrs + p.iNmbIntDrvrs >= 1 && p.iNmbExtFanouts + p.iNmbIntFanouts >= 1;
}

// Builds the tree of one root. Nets are marked while they lie on the
// current path; `in_tree` holds the switches that have a node in the tree.
// Extension is depth first with an explicit stack.
void build_tree(ExtBidirInpNet* root, TranifRec* list) {
  std::unordered_set<const TranifRec*> in_tree;
  auto make_node = [&](TranifRec* rec, std::int32_t far, std::int32_t near) {
    auto* node = vcnew<OrientNode>();
    node->pTranifRec = rec;
    node->iInpPin = far;
    node->iOutPin = near;
    in_tree.insert(rec);
    return node;
  };
  struct Frame {
    OrientNode* node;     // the node being extended
    TranifRec* cur;       // ring position reached on its far net
    std::int32_t cur_pin;
    OrientNode* last;     // its last child so far
    std::int32_t marked;  // net marked for the child being extended, or -1
  };
  auto extend = [&](OrientNode* start) {
    std::vector<Frame> stack;
    TranifRec* s0 = start->pTranifRec;
    stack.push_back(Frame{start, s0, start->iInpPin, nullptr, -1});
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.marked >= 0) {
        mark_net(f.marked, false);
        f.marked = -1;
      }
      TranifRec* s = f.node->pTranifRec;
      const std::int32_t fpin = f.node->iInpPin;
      bool pushed = false;
      std::int32_t i = f.cur_pin;
      TranifRec* r = pGetNextConnTranifRec(f.cur, &i);
      while (r && !(r == s && i == fpin)) {
        f.cur = r;
        f.cur_pin = i;
        if (r != s && r->bBidir) {
          const TranifPin& j = r->ioPin[i];
          const TranifPin& far = r->ioPin[1 - i];
          if ((!in_tree.count(r) || j.PinType == ExtInpPin) && !net_marked(far.iNetNmb)) {
            OrientNode* child = make_node(r, 1 - i, i);
            if (f.last) {
              f.last->pSibling = child;
            } else {
              f.node->pChild = child;
            }
            f.last = child;
            mark_net(j.iNetNmb, true);
            if (far.PinType != ExtInpPin) {
              f.marked = j.iNetNmb;
              stack.push_back(Frame{child, r, 1 - i, nullptr, -1});
              pushed = true;
              break;
            }
            mark_net(j.iNetNmb, false);
          }
        }
        r = pGetNextConnTranifRec(r, &i);
      }
      if (!pushed) stack.pop_back();
    }
  };
  OrientNode* last = nullptr;
  for (TranifRec* s = list; s; s = s->pNext) {
    if (!s->bBidir) continue;
    std::int32_t near = -1;
    if (s->ioPin[0].iNetNmb == root->iNetNmb) {
      near = 0;
    } else if (s->ioPin[1].iNetNmb == root->iNetNmb) {
      near = 1;
    } else {
      continue;
    }
    const std::int32_t far = 1 - near;
    if (in_tree.count(s) || net_marked(s->ioPin[far].iNetNmb)) continue;
    OrientNode* node = make_node(s, far, near);
    if (last) {
      last->pSibling = node;
    } else {
      root->pTree = node;
    }
    last = node;
    mark_net(s->ioPin[near].iNetNmb, true);
    extend(node);
    mark_net(s->ioPin[near].iNetNmb, false);
  }
}

// ---- Conversion ------------------------------------------------------------------

struct Use {
  OrientNode* node;
  xpnet* target;  // the net this use drives
};

// The input net of a use when its far net is a root or a leaf's remembered
// net; null when a new net or the far net itself is to be taken.
xpnet* leaf_input(bool leaf, ExtBidirInpNet* rf, const VisitNet* v, xpnet* x) {
  if (!leaf) return nullptr;
  if (rf) return rf->pSplitBidirNet->pExtNet;
  return v && v->pNet ? v->pNet : x;
}

// The first use of switch S: the element itself drives `target` from the
// returned input net.
xpnet* first_use(OrientNode* node, xpnet* target) {
  TranifRec* s = node->pTranifRec;
  xpInst* e = s->pInst;
  const std::int32_t o = node->iOutPin;
  const TranifPin& fp = s->ioPin[node->iInpPin];
  xpnet* x = fp.pPinNet;
  ExtBidirInpNet* rf = root_of(fp.iNetNmb);
  const bool leaf = node->pChild == nullptr;
  s->bRepl = static_cast<std::int8_t>(o);
  set_pin(e, o, target);
  xpnet_add_driver(target, e, o);
  xpnet* in = leaf_input(leaf, rf, pGetVisitNetByNetNmb(fp.iNetNmb), x);
  if (!in) in = rf ? suffixed_net(x) : x;
  set_pin(e, 1 - o, in);
  xpnet_add_load(in, e, 1 - o);
  return in;
}

// A further use of switch S: a copy of its element, output on terminal 0.
xpnet* copy_use(OrientNode* node, xpnet* target, vc_id* module) {
  TranifRec* s = node->pTranifRec;
  xpInst* e = s->pInst;
  ckthead* ckt = tranif_circuit();
  xpInst* c = alloc_xpInst();
  c->kind = e->kind;
  c->gate = e->gate;
  c->udp = e->udp;
  c->params = e->params;
  c->param_count = e->param_count;
  c->flags = e->flags;
  alloc_pins(c, 3);
  c->owner = ckt->top_instance;
  auto* id = vcnew<vc_id>();
  if (e->instance) *id = *e->instance;
  std::string name = "TRAN_GATE_" + std::to_string(vc_tranif_copy_count + 1);
  if (name.size() > 19) name.resize(19);
  id->name = vcstrdup(name);
  c->instance = id;
  list_append(c, module_of(module)->elements);
  list_append(c, ckt->elements);
  xpnet* control = e->pin_count > 2 ? e->pins[2].net : nullptr;
  set_pin(c, 2, control);
  if (control) xpnet_add_load(control, c, 2);
  set_pin(c, 0, target);
  xpnet_add_driver(target, c, 0);
  ++vc_tranif_copy_count;
  const TranifPin& fp = s->ioPin[node->iInpPin];
  xpnet* x = fp.pPinNet;
  const bool leaf = node->pChild == nullptr;
  xpnet* in = leaf_input(leaf, root_of(fp.iNetNmb), pGetVisitNetByNetNmb(fp.iNetNmb), x);
  if (!in) in = suffixed_net(x);
  set_pin(c, 1, in);
  xpnet_add_load(in, c, 1);
  return in;
}

// The uses of one sibling group driving net d: a wire gate first when the
// group holds more than one node, each node then driving a net of its own.
std::vector<Use> group_uses(OrientNode* first, xpnet* d) {
  std::vector<Use> uses;
  for (OrientNode* n = first; n; n = n->pSibling) uses.push_back(Use{n, d});
  const auto k = static_cast<std::int32_t>(uses.size());
  if (k > 1) {
    xpInst* w = join_gate(d, k + 1);
    for (std::int32_t i = 1; i <= k; ++i) {
      xpnet* t = suffixed_net(d);
      w->pins[i].net = t;
      xpnet_add_load(t, w, i);
      uses[static_cast<std::size_t>(i - 1)].target = t;
    }
  }
  return uses;
}

// Drives the level starting at `first` into net d; a node's subtree is
// converted before its next sibling (explicit stack of levels).
void drive_level(OrientNode* first, xpnet* d, vc_id* module) {
  struct Level {
    std::vector<Use> uses;
    std::size_t next;
  };
  std::vector<Level> stack;
  stack.push_back(Level{group_uses(first, d), 0});
  while (!stack.empty()) {
    Level& l = stack.back();
    if (l.next == l.uses.size()) {
      stack.pop_back();
      continue;
    }
    const Use u = l.uses[l.next++];
    TranifRec* s = u.node->pTranifRec;
    xpnet* in = s->iNmbInsts == 0 ? first_use(u.node, u.target) : copy_use(u.node, u.target, module);
    if (VisitNet* v = pGetVisitNetByNetNmb(s->ioPin[u.node->iInpPin].iNetNmb)) v->pNet = in;
    ++s->iNmbInsts;
    if (u.node->pChild) stack.push_back(Level{group_uses(u.node->pChild, in), 0});
  }
}

// Exchanges terminals 0 and 1 of a converted switch. The connection
// records of the element on its nets follow, so that a later pass over the
// driver and load lists (the wired-net resolution) finds the right pins.
void exchange_terminals(xpInst* e) {
  swap_first_pins(e);
  auto flip = [e](xpNC* ring) {
    for (xpNC* nc : xpNCRing(ring)) {
      if (nc->element == e && (nc->pin == 0 || nc->pin == 1)) nc->pin = 1 - nc->pin;
    }
  };
  xpnet* a = e->pins[0].net;
  xpnet* b = e->pins[1].net;
  if (a) {
    flip(a->drivers);
    flip(a->loads);
  }
  if (b && b != a) {
    flip(b->drivers);
    flip(b->loads);
  }
}

}  // namespace

OrientNode* find_tree_node(OrientNode* level, const TranifRec* rec) {
  std::vector<OrientNode*> pending;
  if (level) pending.push_back(level);
  while (!pending.empty()) {
    OrientNode* n = pending.back();
    pending.pop_back();
    for (; n; n = n->pSibling) {
      if (n->pTranifRec == rec) return n;
      if (n->pChild) pending.push_back(n->pChild);
    }
  }
  return nullptr;
}

ExtBidirInpNet* pBidirTranifsToOrientTree(TranifRec* list, vc_id*) {
  roots_by_net().clear();
  ExtBidirInpNet* head = nullptr;
  ExtBidirInpNet* tail = nullptr;
  for (TranifRec* r = list; r; r = r->pNext) {
    if (!r->bBidir) continue;
    for (std::int32_t t = 0; t < 2; ++t) {
      const TranifPin& p = r->ioPin[t];
      if (root_of(p.iNetNmb) || !qualifies_as_root(p)) continue;
      auto* root = vcnew<ExtBidirInpNet>();
      root->iNetNmb = p.iNetNmb;
      root->pSplitBidirNet = split(p);
      roots_by_net().emplace(p.iNetNmb, root);
      if (tail) {
        tail->pNext = root;
      } else {
        head = root;
      }
      tail = root;
    }
  }
  for (ExtBidirInpNet* root = head; root; root = root->pNext) build_tree(root, list);
  return head;
}

std::int32_t iOrientTreeToUnidirInsts(vc_id* module, ExtBidirInpNet* roots) {
  for (ExtBidirInpNet* root = roots; root; root = root->pNext) {
    if (root->pTree) drive_level(root->pTree, root->pSplitBidirNet->pIntNet, module);
  }
  for (TranifRec* r = tranif_list_head(); r; r = r->pNext) {
    if (r->bRepl == 1) exchange_terminals(r->pInst);
  }
  roots_by_net().clear();
  return vc_tranif_copy_count;
}

}  // namespace vc
