// The flat net of a connection, and of hierarchical references in
// particular (see connection_net in vc_flatten.h).
//
// The hierarchical-reference table `hierreftab` maps a module instance node
// to {bit net -> target instance node}. Its entries may be kept only under
// the first instance node of the module that holds the reference; every
// other instance of that module must reach the corresponding node of its
// own subtree (or the same node, for a path that leaves it). The target is
// therefore carried over: from the first node C and its target T, the rule
// by which the written path's first name led from C to the start of the path
// is recovered (a child of C, a top-level name, or the module name of C or
// of an ancestor of C), and the same rule with the same instance names below
// the start is applied from the other instance.
#include <cstring>
#include <vector>

#include "lib/xpt/dict.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

const char* module_name(const xpModInst* n) {
  const vc_id* m = xpmodinst_module(n);
  return m ? m->name : "";
}

xpModInst* child_named(const xpModInst* n, const char* name) {
  return static_cast<xpModInst*>(dict_get(name, n->child_names));
}

xpModInst* toplevel_root(const char* name) {
  auto* top = static_cast<vc_toplevel*>(dict_get(name, topleveltab));
  return top ? top->root : nullptr;
}

// The first of n and its ancestors whose module is named `name`.
xpModInst* ancestor_with_module(xpModInst* n, const char* name) {
  for (; n; n = n->parent) {
    if (std::strcmp(module_name(n), name) == 0) return n;
  }
  return nullptr;
}

enum class Start { None, Child, TopLevel, Ancestor };

// How a path whose first name designates node s resolves from node c, and
// that first name; Start::None when no first name leads from c to s.
Start start_rule(xpModInst* c, xpModInst* s, const char** first) {
  if (s->parent == c) {
    *first = s->instance->name;
    return Start::Child;
  }
  if (!s->parent) {
    const char* name = module_name(s);
    if (!child_named(c, name) && toplevel_root(name) == s) {
      *first = name;
      return Start::TopLevel;
    }
  }
  const char* name = module_name(s);
  if (!child_named(c, name) && !toplevel_root(name) && ancestor_with_module(c, name) == s) {
    *first = name;
    return Start::Ancestor;
  }
  return Start::None;
}

// The node that reference target t of instance c stands for in instance p
// (an instance of the same module).
xpModInst* retarget(xpModInst* c, xpModInst* t, xpModInst* p) {
  std::vector<const char*> below;  // instance names from the start down to t
  for (xpModInst* s = t; s; s = s->parent) {
    const char* first = nullptr;
    const Start rule = start_rule(c, s, &first);
    if (rule != Start::None) {
      xpModInst* node = nullptr;
      switch (rule) {
        case Start::Child: node = child_named(p, first); break;
        case Start::TopLevel: node = toplevel_root(first); break;
        case Start::Ancestor: node = ancestor_with_module(p, first); break;
        case Start::None: break;
      }
      for (auto it = below.rbegin(); node && it != below.rend(); ++it) node = child_named(node, *it);
      return node;
    }
    below.push_back(s->instance->name);
  }
  return nullptr;
}

xpModInst* table_target(xpModInst* p, snet* s) {
  auto* inner = static_cast<::dict*>(pdict_get(p, hierreftab));
  return inner ? static_cast<xpModInst*>(pdict_get(s, inner)) : nullptr;
}

// The target node of the hierarchical reference to s made in instance p.
xpModInst* reference_target(xpModInst* p, snet* s) {
  if (!hierreftab) return nullptr;
  if (xpModInst* t = table_target(p, s)) return t;
  xreflist* nodes = module_of(xpmodinst_module(p))->instance_nodes;
  if (!nodes || list_isempty(nodes)) return nullptr;
  auto* c = static_cast<xpModInst*>(nodes->next->value);
  if (c == p) return nullptr;
  xpModInst* t = table_target(c, s);
  return t ? retarget(c, t, p) : nullptr;
}

xpnet* instance_port_net(xpModInst* t, std::int32_t j);

// The net of instance t for one of the bit nets of its own module.
xpnet* net_of_instance(xpModInst* t, snet* s) {
  for (std::int32_t i = 0; i < t->net_count; ++i) {
    if (t->nets[i].sn == s) return &t->nets[i];
  }
  xreflist* ports = module_of(xpmodinst_module(t))->port_snets;
  std::int32_t j = 0;
  for (xreflist* c = ports->next; c != ports; c = c->next, ++j) {
    if (c->value == s) return instance_port_net(t, j);
  }
  return nullptr;
}

// The net on port j of instance t, also before t's ports are connected.
xpnet* instance_port_net(xpModInst* t, std::int32_t j) {
  if (t->ports && j < t->port_count && t->ports[j].net) return t->ports[j].net;
  xpModInst* p = t->parent;
  if (!p) return nullptr;
  const vc_inst* inst = inst_of(t->instance);
  if (j < 0 || j >= inst->scalar_count) return nullptr;
  snet* s = inst->scalar_connections[j];
  if (!s) return nullptr;
  if (is_foreign_snet(s, xpmodinst_module(p))) return connection_net(p, s);
  return net_of_instance(p, s);
}

}  // namespace

xpnet* connection_net(xpModInst* p, snet* s) {
  if (!s) return nullptr;
  if (!p || !is_foreign_snet(s, xpmodinst_module(p))) return s->flattened;
  xpModInst* t = reference_target(p, s);
  return t ? net_of_instance(t, s) : nullptr;
}

}  // namespace vc
