// Defparam capture and instance paths (see vc_hier.h, which declares
// capture_defparams).
//
// A defparam of module M overrides a parameter of the instance its
// hierarchical name reaches from each instance node of M. The override is
// stored in the target node's parameter dictionary as {context, value}, the
// context being the node whose module holds the defparam: the value is
// evaluated there when the delays of the target are computed.
#include <cstring>
#include <string>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_hier.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

const char* module_name(const xpModInst* n) {
  const vc_id* m = xpmodinst_module(n);
  return m && m->name ? m->name : "";
}

// Applies the defparams of x's module at x, then at every child of x in
// child-array order.
void capture_at(xpModInst* x) {
  vc_id* module = xpmodinst_module(x);
  vc_module* mod = module_of(module);
  if (mod->defparams) {
    for (xreflist* c = mod->defparams->next; c != mod->defparams; c = c->next) {
      const auto* d = static_cast<const vc_defparam*>(c->value);
      if (!d || !d->name) continue;
      const std::string name = d->name;
      const std::size_t dot = name.rfind('.');
      if (dot == std::string::npos) {
        // A parameter of M itself, for this instance.
        if (dict_get(name.c_str(), mod->parameter_dict)) {
          dict_insert(name.c_str(), x->parameters, make_oparam(x, d->value));
        } else {
          vcmsg(SEV_ERROR, 9, name, name, module->name);
        }
        continue;
      }
      const std::string path = name.substr(0, dot);
      const std::string param = name.substr(dot + 1);
      xpModInst* t = xpmodinst_by_name(x, path.c_str());
      if (!t) {
        vcmsg(SEV_ERROR, 10, path, module->name);
        continue;
      }
      if (dict_get(param.c_str(), module_of(xpmodinst_module(t))->parameter_dict)) {
        dict_insert(param.c_str(), t->parameters, make_oparam(x, d->value));
      } else {
        vcmsg(SEV_ERROR, 9, param, name, module->name);
      }
    }
  }
  const std::int32_t n = list_element_count(mod->module_instances);
  for (std::int32_t i = 0; i < n; ++i) {
    if (x->children && x->children[i]) capture_at(x->children[i]);
  }
}

}  // namespace

xpModInst* xpmodinst_by_name(xpModInst* x, const char* path) {
  if (!x || !path) return nullptr;
  const std::string p = path;
  std::size_t begin = 0;
  std::size_t end = p.find('.');
  const std::string first = p.substr(0, end);
  // The first piece: a child of x, a top level, or the module of x or of
  // one of its ancestors.
  xpModInst* node = static_cast<xpModInst*>(dict_get(first.c_str(), x->child_names));
  if (!node) {
    if (auto* top = static_cast<vc_toplevel*>(dict_get(first.c_str(), topleveltab))) node = top->root;
  }
  if (!node) {
    for (xpModInst* a = x; a; a = a->parent) {
      if (first == module_name(a)) {
        node = a;
        break;
      }
    }
  }
  // Every further piece names a child.
  while (node && end != std::string::npos) {
    begin = end + 1;
    end = p.find('.', begin);
    const std::string piece = p.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    node = static_cast<xpModInst*>(dict_get(piece.c_str(), node->child_names));
  }
  return node;
}

void capture_defparams(vc_toplevel* toplevel) {
  if (!toplevel || !toplevel->root) return;
  reset_error_counts();
  capture_at(toplevel->root);
  if (get_hard_error_count() > 0) {
    vcmsg(SEV_INFORMATION, 10, toplevel->module->name);
    vcabort(15);
  }
}

}  // namespace vc
