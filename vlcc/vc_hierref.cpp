// Hierarchical references in terminal lists (see vc_hier.h).
//
// A reference `path.net` is resolved once per module, from the module's
// first instance node: the path names the target instance node, the net is
// looked up in the target's module scope, and its bit nets join the scalar
// connection list. hierreftab then tells the flattener, for those bit nets,
// which instance's flat nets they stand for (vc_hierref_net.cpp carries the
// target over to the module's other instances).
#include <cstdlib>
#include <string>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/vc_connect.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_hier.h"
#include "vlcc/vc_library.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_snet.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

void append_nulls(xreflist* list, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) list_append(nullptr, list);
}

std::int64_t span(std::int64_t left, std::int64_t right) {
  return (left > right ? left - right : right - left) + 1;
}

// A resolved reference: the target instance node and the net's identifier
// in the target's module.
struct Target {
  xpModInst* context = nullptr;
  xpModInst* node = nullptr;
  vc_id* net = nullptr;
};

// Splits the dotted name at its last '.', resolves the path from the first
// instance node of `module` and looks the net up in the target's scope.
// Null members when any step fails.
Target resolve(vc_id* module, const char* dotted) {
  Target t;
  if (!module || !dotted) return t;
  const std::string name = dotted;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return t;
  xreflist* nodes = module_of(module)->instance_nodes;
  if (!nodes || list_isempty(nodes)) return t;
  t.context = static_cast<xpModInst*>(nodes->next->value);
  t.node = xpmodinst_by_name(t.context, name.substr(0, dot).c_str());
  if (!t.node) return t;
  vc_id* target_module = xpmodinst_module(t.node);
  if (!target_module) return t;
  vc_id* id = finddecl_in_scope(name.substr(dot + 1), module_of(target_module)->scope);
  if (id && has_net_decl(id)) t.net = id;
  return t;
}

vc_vector* vector_decl(const vc_id* id) {
  const vc_decl* d = decl_of(id);
  return d->is_vector == 1 ? vector_of(d) : nullptr;
}

snet* scalar_decl(const vc_id* id) {
  const vc_decl* d = decl_of(id);
  return d->is_vector == 0 ? scalar_of(d) : nullptr;
}

bool bit_in(const vc_vector* v, std::int64_t bit) {
  if (!v) return false;
  const std::int64_t l = v->range->left_value;
  const std::int64_t r = v->range->right_value;
  return bit >= (l < r ? l : r) && bit <= (l < r ? r : l);
}

// The bit net of bit `bit` of the net: from its own range, else from its
// vector second declaration; null outside both (and for a scalar).
snet* bit_of(vc_id* id, std::int64_t bit) {
  vc_vector* own = vector_decl(id);
  if (!own) return nullptr;
  if (bit_in(own, bit)) return getnetdbldcl(id, static_cast<std::int32_t>(bit));
  if (id->second && has_net_decl(id->second) && bit_in(vector_decl(id->second), bit)) {
    return getnetdbldcl(id, static_cast<std::int32_t>(bit));
  }
  return nullptr;
}

// The bit nets of bits `left` to `right`, each recorded; null entries for
// bits outside the net.
xreflist* recorded_bits(const Target& t, std::int64_t left, std::int64_t right) {
  xreflist* out = makelist();
  const std::int64_t step = left <= right ? 1 : -1;
  for (std::int64_t b = left;; b += step) {
    snet* s = bit_of(t.net, b);
    if (s) update_hierreftab(t.context, s, t.node);
    list_append(s, out);
    if (b == right) break;
  }
  return out;
}

// All bit nets of a vector net in element order, each recorded.
xreflist* recorded_vector(const Target& t, const vc_vector* v) {
  xreflist* out = vnet2snetlist(v);
  for (xreflist* c = out->next; c != out; c = c->next) {
    update_hierreftab(t.context, static_cast<snet*>(c->value), t.node);
  }
  return out;
}

const vc_portbitselect* bitselect_of(const vc_expr* e) {
  return static_cast<const vc_portbitselect*>(e->a.p);
}

const vc_portpartselect* partselect_of(const vc_expr* e) {
  return static_cast<const vc_portpartselect*>(e->a.p);
}

// Error 0 with the location of the instance: the module's source file, the
// instance's line, the master's and the instance's names.
void report_foreign_net(vc_id* module, vc_id* instance) {
  const vc_inst* inst = inst_of(instance);
  vcmsg(SEV_ERROR, 0, mdo_file_name(module_of(module)->source), inst ? inst->line : 0,
        inst && inst->master_name ? inst->master_name : "", instance->name);
}

}  // namespace

void update_hierreftab(xpModInst* context, snet* s, xpModInst* target) {
  if (!hierreftab) hierreftab = makedict();
  auto* inner = static_cast<::dict*>(pdict_get(context, hierreftab));
  if (!inner) {
    inner = makedict();
    pdict_insert(s, inner, target);
    pdict_insert(context, hierreftab, inner);
    return;
  }
  if (!pdict_get(s, inner)) pdict_insert(s, inner, target);
}

void hierid_terminal(vc_id* module, vc_id* instance, xreflist* list, const vc_expr* e,
                     std::int64_t width) {
  const Target t = resolve(module, e ? e->text() : nullptr);
  if (!t.net) {
    append_nulls(list, width);
    return;
  }
  if (vc_vector* v = vector_decl(t.net)) {
    append_width_adjusted(list, recorded_vector(t, v), width, instance, module);
    return;
  }
  snet* s = scalar_decl(t.net);
  if (toplevel_of(t.context) == toplevel_of(t.node)) {
    if (s) update_hierreftab(t.context, s, t.node);
    append_single_adjusted(list, s, width, instance, module);
    return;
  }
  // A scalar net of another top level: only a supply net can be shared, as
  // the referencing module's own supply net of the same kind.
  const std::uint8_t type = decl_of(t.net)->net_type;
  if (type == NET_SUPPLY0 || type == NET_SUPPLY1) {
    vc_expr* own = make_sizednumber_expr(type == NET_SUPPLY0 ? "0" : "1", module);
    snet* supply = own && own->kind == EX_IDENT ? scalar_decl(own->id()) : nullptr;
    append_single_adjusted(list, supply, width, instance, module);
    return;
  }
  report_foreign_net(module, instance);
  append_nulls(list, width);
}

void hirebitsel_terminal(vc_id* module, vc_id* instance, xreflist* list, const vc_expr* e,
                         std::int64_t width) {
  const vc_portbitselect* bs = e ? bitselect_of(e) : nullptr;
  const Target t = resolve(module, bs ? bs->name : nullptr);
  snet* s = t.net ? bit_of(t.net, vc_eval_expr(bs->index)) : nullptr;
  if (!s) {
    append_nulls(list, width);
    return;
  }
  update_hierreftab(t.context, s, t.node);
  append_single_adjusted(list, s, width, instance, module);
}

void hirepartsel_terminal(vc_id* module, vc_id* instance, xreflist* list, const vc_expr* e,
                          std::int64_t width) {
  const vc_portpartselect* ps = e ? partselect_of(e) : nullptr;
  const Target t = resolve(module, ps ? ps->name : nullptr);
  if (!t.net || !vector_decl(t.net)) {
    append_nulls(list, width);
    return;
  }
  append_width_adjusted(list, recorded_bits(t, vc_eval_expr(ps->left), vc_eval_expr(ps->right)),
                        width, instance, module);
}

void prim_hierid_terminal(vc_id* module, xreflist* list, const vc_expr* e) {
  const Target t = resolve(module, e ? e->text() : nullptr);
  if (!t.net) {
    append_nulls(list, 1);
    return;
  }
  if (vc_vector* v = vector_decl(t.net)) {
    list_concat(list, recorded_vector(t, v));
    return;
  }
  snet* s = scalar_decl(t.net);
  if (s) update_hierreftab(t.context, s, t.node);
  list_append(s, list);
}

void prim_hirebitsel_terminal(vc_id* module, xreflist* list, const vc_expr* e) {
  const vc_portbitselect* bs = e ? bitselect_of(e) : nullptr;
  const Target t = resolve(module, bs ? bs->name : nullptr);
  snet* s = t.net ? bit_of(t.net, vc_eval_expr(bs->index)) : nullptr;
  if (s) update_hierreftab(t.context, s, t.node);
  list_append(s, list);
}

void prim_hirepartsel_terminal(vc_id* module, xreflist* list, const vc_expr* e) {
  const vc_portpartselect* ps = e ? partselect_of(e) : nullptr;
  if (!ps) {
    append_nulls(list, 1);
    return;
  }
  const std::int64_t left = vc_eval_expr(ps->left);
  const std::int64_t right = vc_eval_expr(ps->right);
  const Target t = resolve(module, ps->name);
  if (!t.net || !vector_decl(t.net)) {
    append_nulls(list, span(left, right));
    return;
  }
  list_concat(list, recorded_bits(t, left, right));
}

}  // namespace vc
