// The hierarchy name file <model>.nam (see vc_writers.h): a section per
// model (module) with the names of its ports, component slots and nodes,
// then a section per component (module instance) with the flat nets of its
// ports, its children and elements, and the flat nets of its nodes.
//
// A model lists its nodes once for all its components, so every component
// writes exactly as many node nets as its model lists names: the nets of
// the model's listed slots (each through its alias chain), then its own
// added nets, cut or filled with net 0 to the model's count. Components of
// one model normally agree anyway; this keeps the file readable when they
// do not (a hierarchical reference merged in one instance only).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/xpt/xptio.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace vc {

namespace {

// What the model section of a module lists of its nodes.
struct ModelNodes {
  std::vector<std::int32_t> slots;  // indices into an instance's net array
  std::int32_t added = 0;           // names taken from the flatten list
};

std::int32_t count(const xreflist* l) { return l ? list_element_count(l) : 0; }

bool is_tran_gate(const vc_id* g) {
  const vc_gate_descr* d = find_gate(inst_of(g)->master_name);
  return d && (d->type == VC_TYPE_TRAN || d->type == VC_TYPE_RTRAN);
}

std::int32_t model_flags(const vc_id* module) {
  std::int32_t f = 0;
  if (module->flags & MODFLAG_CELL) f |= 1;
  if (module->flags & MODFLAG_SUPPRESS_FAULTS) f |= 2;
  if (module->flags & MODFLAG_ENABLE_PORTFAULTS) f |= 4;
  if (module->flags & MODFLAG_IDDQ_CELL) f |= 8;
  return f;
}

class NamWriter {
 public:
  explicit NamWriter(vc_outfile* out) : out_(out), fp_(out->fp) {}

  void header(std::int32_t models, std::int32_t comps) {
    kyp_nam_header h{3400, models, comps};
    check(xptfPutNamHeader(fp_, &h) == 0);
  }

  ModelNodes model(vc_id* module) {
    vc_module* mod = module_of(module);
    // The nodes: the bit nets whose net (in the instance flattened last) was
    // not merged away, then the unmerged nets of the flatten list.
    ModelNodes sel;
    std::int32_t index = 0;
    for (xreflist* list : {mod->internal_snets, mod->pf_nets}) {
      for (xreflist* c = list->next; c != list; c = c->next, ++index) {
        auto* s = static_cast<snet*>(c->value);
        if (!(s->flattened && s->flattened->alias)) sel.slots.push_back(index);
      }
    }
    for (xreflist* c = mod->flatten_list->next; c != mod->flatten_list; c = c->next) {
      if (!static_cast<xpnet*>(c->value)->alias) ++sel.added;
    }
    std::int32_t comps = count(mod->module_instances) + count(mod->pf_instances) +
                         count(mod->udp_instances) + count(mod->elements);
    for (xreflist* c = mod->gate_instances->next; c != mod->gate_instances; c = c->next) {
      if (!is_tran_gate(static_cast<vc_id*>(c->value))) ++comps;
    }
    check(xptfPutName(fp_, module->name) == 0);
    kyp_nam_model rec{model_flags(module), count(mod->port_snets), comps,
                      static_cast<std::int32_t>(sel.slots.size()) + sel.added};
    check(xptfPutNamModel(fp_, &rec) == 0);
    // Port names.
    for (xreflist* c = mod->port_snets->next; c != mod->port_snets; c = c->next) {
      put_snet_name(static_cast<snet*>(c->value));
    }
    // Component names.
    for (xreflist* c = mod->module_instances->next; c != mod->module_instances; c = c->next) {
      put_name(static_cast<vc_id*>(c->value)->name);
    }
    for (xreflist* c = mod->gate_instances->next; c != mod->gate_instances; c = c->next) {
      auto* g = static_cast<vc_id*>(c->value);
      if (!is_tran_gate(g)) put_name(g->name);
    }
    for (xreflist* list : {mod->pf_instances, mod->udp_instances}) {
      for (xreflist* c = list->next; c != list; c = c->next) {
        put_name(static_cast<vc_id*>(c->value)->name);
      }
    }
    for (xreflist* c = mod->elements->next; c != mod->elements; c = c->next) {
      put_name(static_cast<xpInst*>(c->value)->instance->name);
    }
    // Node names.
    index = 0;
    std::size_t next = 0;
    for (xreflist* list : {mod->internal_snets, mod->pf_nets}) {
      for (xreflist* c = list->next; c != list; c = c->next, ++index) {
        if (next < sel.slots.size() && sel.slots[next] == index) {
          put_snet_name(static_cast<snet*>(c->value));
          ++next;
        }
      }
    }
    for (xreflist* c = mod->flatten_list->next; c != mod->flatten_list; c = c->next) {
      auto* n = static_cast<xpnet*>(c->value);
      if (!n->alias) put_name(n->name);
    }
    return sel;
  }

  void component(const xpModInst* m, const ModelNodes& sel) {
    vc_id* module = xpmodinst_module(m);
    vc_module* mod = module_of(module);
    check(xptfPutConstInt(fp_, mod->model_number) == 0);
    for (std::int32_t i = 0; i < m->port_count; ++i) {
      const std::int32_t dir = m->ports[i].direction;
      NamCompPin pin{dir == 3 ? 0 : dir, find_netnum(m->ports[i].net)};
      check(xptfPutNamCompPin(fp_, &pin) == 0);
    }
    const std::int32_t nchildren = count(mod->module_instances);
    for (std::int32_t i = 0; i < nchildren; ++i) {
      const xpModInst* child = m->children ? m->children[i] : nullptr;
      check(xptfPutConstInt(fp_, child ? -child->component_number : 0) == 0);
    }
    std::int32_t a = 0;
    for (xreflist* c = mod->gate_instances->next; c != mod->gate_instances; c = c->next, ++a) {
      if (is_tran_gate(static_cast<vc_id*>(c->value))) continue;
      put_element(a < m->gate_count ? &m->gate_elements[a] : nullptr);
    }
    for (std::int32_t k = 0; k < count(mod->pf_instances); ++k, ++a) {
      put_element(a < m->gate_count ? &m->gate_elements[a] : nullptr);
    }
    for (std::int32_t k = 0; k < m->primitive_count; ++k) put_element(&m->primitive_elements[k]);
    for (xreflist* c = mod->elements->next; c != mod->elements; c = c->next) {
      put_element(static_cast<xpInst*>(c->value));
    }
    for (std::int32_t slot : sel.slots) {
      check(xptfPutConstInt(fp_, slot < m->net_count ? find_netnum(&m->nets[slot]) : 0) == 0);
    }
    std::int32_t written = 0;
    for (xreflist* c = m->added_nets->next; c != m->added_nets && written < sel.added; c = c->next) {
      auto* n = static_cast<xpnet*>(c->value);
      if (n->alias) continue;
      check(xptfPutConstInt(fp_, n->net_number) == 0);
      ++written;
    }
    for (; written < sel.added; ++written) check(xptfPutConstInt(fp_, 0) == 0);
  }

 private:
  void put_name(const char* name) { check(xptfPutName(fp_, name) == 0); }
  // "name" or "name[bit]"; a port position without a bit net has an empty
  // name.
  void put_snet_name(const snet* s) {
    if (!s) {
      put_name("");
    } else if (s->scalar && s->owner) {
      put_name(s->owner->name);
    } else {
      put_name(snet_name(s).c_str());
    }
  }
  void put_element(const xpInst* e) { check(xptfPutConstInt(fp_, e ? e->element_number : 0) == 0); }
  void check(bool ok) { vc_output_check(out_, ok); }

  vc_outfile* out_;
  std::FILE* fp_;
};

}  // namespace

void put_nam(vc_id* module) {
  ckthead* ckt = module_of(module)->circuit;
  vc_outfile* out = vc_open_output(std::string(module->name) + ".nam");
  NamWriter w(out);
  w.header(count(ckt->models), count(ckt->module_instances));
  std::map<const vc_id*, ModelNodes> nodes;
  for (xreflist* c = ckt->models->next; c != ckt->models; c = c->next) {
    auto* m = static_cast<vc_id*>(c->value);
    nodes[m] = w.model(m);
  }
  for (xreflist* c = ckt->module_instances->next; c != ckt->module_instances; c = c->next) {
    auto* m = static_cast<xpModInst*>(c->value);
    w.component(m, nodes[xpmodinst_module(m)]);
  }
  vc_close_output(out);
}

}  // namespace vc
