// Instance connections and port-fault gates (see vc_connect.h).
#include "vlcc/vc_connect.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_hier.h"
#include "vlcc/vc_library.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_snet.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

// The instance being scalarised and the module that holds it.
struct Site {
  vc_id* module;
  vc_id* instance;
  xreflist* out;  // the instance's scalar connections as they are collected
};

std::int64_t abs_diff(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

void append_nulls(xreflist* out, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) list_append(nullptr, out);
}

std::int64_t count(const xreflist* l) { return l ? list_element_count(l) : 0; }

const vc_portexpr* port_expr(const vc_port* port) {
  if (!port) return nullptr;
  switch (port->kind) {
    case 0: return static_cast<const vc_portexpr*>(port->value);
    case 1: return static_cast<const vc_named_port*>(port->value)->expr;
    default:
      vcmsg(SEV_ERROR, 13, "illegal port class in port2portexpr()");
      return static_cast<const vc_portexpr*>(port->value);
  }
}

// Width of an identifier port expression; `found` tells whether it exists.
std::int64_t ident_width(const char* name, vc_id* master, bool* found) {
  vc_id* id = finddecl(name ? name : "", module_of(master)->scope);
  *found = id != nullptr;
  if (!id) {
    vcmsg(SEV_ERROR, 5, name ? name : "", master->name);
    return 1;
  }
  if (!has_net_decl(id)) return 1;
  const vc_decl* d = decl_of(id);
  if (d->is_vector == 1) return vector_of(d)->width();
  if (d->is_vector == 0) return 1;
  vcmsg(SEV_ERROR, 13, "invalid width class for port in get_port_width()");
  return 1;
}

std::int64_t part_width(const vc_portpartselect* ps) {
  return abs_diff(vc_eval_expr(ps->left), vc_eval_expr(ps->right)) + 1;
}

std::int64_t portexpr_width(const vc_portexpr* pe, vc_id* master) {
  if (!pe) return 0;
  switch (pe->kind) {
    case 0: {
      bool found = false;
      return ident_width(static_cast<const char*>(pe->value), master, &found);
    }
    case 1: return 1;
    case 2: return part_width(static_cast<const vc_portpartselect*>(pe->value));
    case 3: {
      const auto* members = static_cast<const xreflist*>(pe->value);
      std::int64_t w = 0;
      bool missing = false;
      for (const xreflist* c = members->next; c != members; c = c->next) {
        const auto* m = static_cast<const vc_portexpr*>(c->value);
        if (!m) continue;
        switch (m->kind) {
          case 0: {
            bool found = false;
            w += ident_width(static_cast<const char*>(m->value), master, &found);
            if (!found) missing = true;
            break;
          }
          case 1: w += 1; break;
          case 2: w += part_width(static_cast<const vc_portpartselect*>(m->value)); break;
          default:
            vcmsg(SEV_ERROR, 13, "invalid port expression class in get_pexpr_concat_width()");
            break;
        }
      }
      return missing ? 1 : w;
    }
    default:
      vcmsg(SEV_ERROR, 13, "invalid port expression class in get_port_width()");
      return 1;
  }
}

bool is_supply(const snet* s) {
  if (!s || !has_net_decl(s->owner)) return false;
  const std::uint8_t t = decl_of(s->owner)->net_type;
  return t == NET_SUPPLY0 || t == NET_SUPPLY1;
}

void unsupported(const Site& s) { vcmsg(SEV_ERROR, 6, s.instance->name, s.module->name); }

// A sized number as snets of the module's supply nets: a single snet (or
// null for an x, z or ? bit) when `single` comes back true, else a list.
xreflist* sized_number(const vc_expr* e, vc_id* module, snet** single, bool* is_single) {
  vc_expr* c = make_sizednumber_expr(e->text(), module);
  *is_single = !c || c->kind == EX_IDENT;
  *single = c && c->kind == EX_IDENT ? own_scalar(c->id()) : nullptr;
  return c && c->kind == EX_CONCAT ? pc_concat2snetlist(c->list(), module) : nullptr;
}

// One connection of a module instance to a port `w` bits wide.
void module_connection(const Site& s, const vc_expr* e, std::int64_t w) {
  if (!e) {
    append_nulls(s.out, w);
    return;
  }
  switch (e->kind) {
    case EX_IDENT: {
      vc_id* id = e->id();
      if (!has_net_decl(id)) {
        unsupported(s);
      } else if (vc_vector* v = own_vector(id)) {
        append_width_adjusted(s.out, vnet2snetlist(v), w, s.instance, s.module);
      } else {
        append_single_adjusted(s.out, own_scalar(id), w, s.instance, s.module);
      }
      return;
    }
    case EX_BITSELECT:
      append_single_adjusted(s.out, bitsel2snet(static_cast<const vc_bitselect*>(e->a.p)), w,
                             s.instance, s.module);
      return;
    case EX_PARTSELECT:
      if (!e->a.p) {
        append_nulls(s.out, w);
        return;
      }
      append_width_adjusted(s.out, partsel2snetlist(static_cast<const vc_partselect*>(e->a.p)), w,
                            s.instance, s.module);
      return;
    case EX_CONCAT:
      append_width_adjusted(s.out, pc_concat2snetlist(e->list(), s.module), w, s.instance,
                            s.module);
      return;
    case EX_HIERNAME: hierid_terminal(s.module, s.instance, s.out, e, w); return;
    case EX_HIERBITSELECT: hirebitsel_terminal(s.module, s.instance, s.out, e, w); return;
    case EX_HIERPARTSELECT: hirepartsel_terminal(s.module, s.instance, s.out, e, w); return;
    case EX_BASEDNUM: {
      snet* one = nullptr;
      bool single = false;
      xreflist* bits = sized_number(e, s.module, &one, &single);
      if (single) {
        // An x, z or ? bit is one unconnected bit, padded like any single bit
        // so that the list keeps the port's width.
        append_single_adjusted(s.out, one, w, s.instance, s.module);
      } else {
        append_width_adjusted(s.out, bits, w, s.instance, s.module);
      }
      return;
    }
    default: unsupported(s); return;
  }
}

// Error 3 for the formals of a named list that are missing or not declared
// in `scope`; true when all are fine.
bool check_formals_in_named_port_connection(const Site& s, const xreflist* named,
                                            const vc_scope* scope) {
  bool ok = true;
  for (const xreflist* c = named->next; c != named; c = c->next) {
    const auto* npc = static_cast<const vc_named_port_connect*>(c->value);
    if (!npc) {
      vcmsg(SEV_ERROR, 3, "null element", s.instance->name, s.module->name);
      ok = false;
    } else if (!finddecl(npc->formal ? npc->formal : "", scope)) {
      vcmsg(SEV_ERROR, 3, std::string("`") + (npc->formal ? npc->formal : "") + "' not a formal port",
            s.instance->name, s.module->name);
      ok = false;
    }
  }
  return ok;
}

// The first named connection for `formal`; `broken` is set when a missing
// entry was passed on the way (error 3).
const vc_named_port_connect* find_formal(const Site& s, const xreflist* named, const char* formal,
                                         bool* broken) {
  for (const xreflist* c = named->next; c != named; c = c->next) {
    const auto* npc = static_cast<const vc_named_port_connect*>(c->value);
    if (!npc) {
      vcmsg(SEV_ERROR, 3, "null element", s.instance->name, s.module->name);
      *broken = true;
      continue;
    }
    if (npc->formal && formal && std::strcmp(npc->formal, formal) == 0) return npc;
  }
  return nullptr;
}

// The named connections of one instance by formal, the first of each name.
// Long lists (a block instantiated with thousands of named connections) are
// indexed; short ones, the usual cell instance, are searched in place. The
// list holds no missing entries (the formal check has passed).
class FormalIndex {
 public:
  explicit FormalIndex(const xreflist* named) : named_(named) {
    if (list_element_count(named) <= kLinearLimit) return;
    for (const xreflist* c = named->next; c != named; c = c->next) {
      const auto* npc = static_cast<const vc_named_port_connect*>(c->value);
      if (npc && npc->formal) index_.emplace(npc->formal, npc);
    }
  }
  const vc_named_port_connect* find(const char* formal) const {
    if (!formal) return nullptr;
    if (list_element_count(named_) > kLinearLimit) {
      const auto it = index_.find(formal);
      return it == index_.end() ? nullptr : it->second;
    }
    for (const xreflist* c = named_->next; c != named_; c = c->next) {
      const auto* npc = static_cast<const vc_named_port_connect*>(c->value);
      if (npc && npc->formal && std::strcmp(npc->formal, formal) == 0) return npc;
    }
    return nullptr;
  }

 private:
  static constexpr std::int32_t kLinearLimit = 16;
  const xreflist* named_;
  std::unordered_map<std::string_view, const vc_named_port_connect*> index_;
};

const char* portexpr_name(const vc_portexpr* pe) {
  switch (pe->kind) {
    case 0: return static_cast<const char*>(pe->value);
    case 1: return static_cast<const vc_portbitselect*>(pe->value)->name;
    case 2: return static_cast<const vc_portpartselect*>(pe->value)->name;
    default: return nullptr;
  }
}

// Most pins of one element the circuit loader accepts.
constexpr std::int64_t kMaxElementPins = 32767;
constexpr std::int32_t kTypeRam = 65;
constexpr std::int32_t kTypeMpram = 66;
constexpr std::int32_t kTypeCram = 67;
constexpr std::int32_t kTypeCmpram = 68;

// A source error reported at the line of the instance, in the file of the
// module that holds it (the scanner's place is long gone by now).
template <typename... A>
void error_at_instance(const Site& s, int code, const A&... args) {
  const std::string file = current_input_file;
  const int line = yylineno;
  const vc_module* m = module_of(s.module);
  if (m && m->source) current_input_file = mdo_file_name(m->source);
  yylineno = inst_of(s.instance)->line;
  vcmsg(SEV_SOURCE_ERROR, code, args...);
  current_input_file = file;
  yylineno = line;
}

// The name of a gate as messages write it: without its "vc_" prefix.
const char* gate_name(const vc_gate_descr* g) {
  const char* n = g->name ? g->name : "";
  return std::strncmp(n, "vc_", 3) == 0 ? n + 3 : n;
}

// The scalar terminals of a gate, switch or pull gate, counted in bits (a
// vector terminal gives one per bit): the element it becomes must have the
// pins the circuit loader accepts. A pull gate carries the supply terminal
// added to it.
void check_gate_bits(const Site& s, const vc_gate_descr* g) {
  const std::int64_t bits = count(s.out);
  const bool pull = g->type == VC_TYPE_PULLDOWN || g->type == VC_TYPE_PULLUP;
  if (g->inputs == -1) {
    if (bits <= 1 || bits > kMaxElementPins) error_at_instance(s, 16, gate_name(g));
    return;
  }
  const std::int64_t expected = (g->unidirectional ? 1 : 0) + g->inputs + g->bidirectional;
  if (bits != expected + (pull ? 1 : 0)) error_at_instance(s, 15, expected, gate_name(g));
}

// The same for an instance of a suite primitive: one bit on every scalar
// port; on the variable port that ends the list of a wired gate or memory
// at least one, and for memories the address widths the loader supports
// (1 to 30 bits, a multiple of 3 up to 90 for the multi-port ones).
void check_primitive_bits(const Site& s, const vc_gate_descr* g, const vc_id* master, std::int64_t nports,
                          const std::vector<std::int64_t>& bits) {
  const bool variable = g->inputs == -1;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) {
    total += bits[i];
    const bool last = static_cast<std::int64_t>(i) + 1 == nports;
    if (!(variable && last) && bits[i] != 1) {
      error_at_instance(s, 15, nports, master->name);
      return;
    }
  }
  if (!variable) return;
  const std::int64_t tail = static_cast<std::int64_t>(bits.size()) == nports ? bits.back() : 0;
  const bool multiport = g->type == kTypeMpram || g->type == kTypeCmpram;
  const bool memory = multiport || g->type == kTypeRam || g->type == kTypeCram;
  if (memory) {
    const bool ok = multiport ? tail >= 3 && tail <= 90 && tail % 3 == 0 : tail >= 1 && tail <= 30;
    if (!ok) {
      error_at_instance(s, 12, std::to_string(tail) + " address bits on `" + master->name + "'",
                        multiport ? "a multi-port memory takes 3 to 90 address bits, a multiple of 3"
                                  : "a memory takes 1 to 30 address bits");
    }
    return;
  }
  if (tail < 1 || total > kMaxElementPins) error_at_instance(s, 15, nports, master->name);
}

// The same for a UDP instance: one bit per terminal of the UDP.
void check_udp_bits(const Site& s, vc_id* master) {
  const std::int64_t expected = count(udp_of(master)->terminals);
  if (count(s.out) != expected) error_at_instance(s, 15, expected, master->name);
}

void count_warnings(const Site& s, std::int64_t connections, std::int64_t ports) {
  if (connections > ports) {
    vcmsg(SEV_WARNING, 1, s.instance->name, s.module->name);
  } else if (connections < ports && all_warnings_selected) {
    vcmsg(SEV_WARNING, 2, s.instance->name, s.module->name);
  }
}

xreflist* written_list(const vc_inst* inst, std::int32_t* kind) {
  *kind = inst->connections ? inst->connections->kind : 0;
  return inst->connections ? inst->connections->list : nullptr;
}

void scalarize_module_instance(const Site& s, vc_id* master) {
  const vc_inst* inst = inst_of(s.instance);
  const xreflist* ports = module_of(master)->ports;
  std::int32_t kind = 0;
  xreflist* conns = written_list(inst, &kind);
  if (kind == 1) {
    if (!conns || !check_formals_in_named_port_connection(s, conns, module_of(master)->scope)) {
      return;
    }
    const FormalIndex formals(conns);
    for (const xreflist* p = ports->next; p != ports; p = p->next) {
      const auto* port = static_cast<const vc_port*>(p->value);
      const vc_portexpr* pe = port_expr(port);
      if (!pe) continue;
      if (pe->kind == 3) {
        vcmsg(SEV_ERROR, 3, "unsupported identifier port", s.instance->name, s.module->name);
        continue;
      }
      const char* name = port->kind == 1 ? static_cast<const vc_named_port*>(port->value)->name
                                         : portexpr_name(pe);
      const std::int64_t w = get_port_width(port, master);
      const vc_named_port_connect* npc = formals.find(name);
      if (!npc) {
        append_nulls(s.out, w);
      } else {
        module_connection(s, npc->actual, w);
      }
    }
    return;
  }
  count_warnings(s, count(conns), count(ports));
  const xreflist* p = ports->next;
  if (conns) {
    for (const xreflist* c = conns->next; c != conns && p != ports; c = c->next, p = p->next) {
      module_connection(s, static_cast<const vc_expr*>(c->value),
                        get_port_width(static_cast<const vc_port*>(p->value), master));
    }
  }
  for (; p != ports; p = p->next) {
    append_nulls(s.out, get_port_width(static_cast<const vc_port*>(p->value), master));
  }
}

// Supply-output rule: a gate or UDP whose output would drive a supply net
// loses that output.
void supply_output_rule(const Site& s, const char* type_name) {
  if (list_isempty(s.out)) return;
  xreflist* first = s.out->next;
  if (is_supply(static_cast<const snet*>(first->value)) && !bIsItBidirGate(type_name)) {
    vcmsg(SEV_WARNING, 5, s.instance->name, s.module->name);
    first->value = nullptr;
  }
}

// One terminal of a UDP instance; a kind that a UDP terminal cannot take is
// error 6 and adds nothing. Named connections take no hierarchical names.
void udp_terminal(const Site& s, const vc_expr* e, bool named) {
  if (!e) {
    list_append(nullptr, s.out);
    return;
  }
  switch (e->kind) {
    case EX_IDENT:
      if (!has_net_decl(e->id())) break;
      if (vc_vector* v = own_vector(e->id())) {
        list_concat(s.out, vnet2snetlist(v));
      } else {
        list_append(own_scalar(e->id()), s.out);
      }
      return;
    case EX_BITSELECT:
      list_append(bitsel2snet(static_cast<const vc_bitselect*>(e->a.p)), s.out);
      return;
    case EX_BASEDNUM: {
      snet* one = nullptr;
      bool single = false;
      xreflist* bits = sized_number(e, s.module, &one, &single);
      if (single) {
        list_append(one, s.out);
      } else {
        list_concat(s.out, bits);
      }
      return;
    }
    case EX_HIERNAME:
      if (named) break;
      prim_hierid_terminal(s.module, s.out, e);
      return;
    case EX_HIERBITSELECT:
      if (named) break;
      prim_hirebitsel_terminal(s.module, s.out, e);
      return;
    case EX_HIERPARTSELECT:
      if (named) break;
      prim_hirepartsel_terminal(s.module, s.out, e);
      return;
    default: break;
  }
  unsupported(s);
}

void scalarize_udp_instance(const Site& s, vc_id* master) {
  const vc_inst* inst = inst_of(s.instance);
  const vc_udp* udp = udp_of(master);
  const xreflist* terms = udp->terminals;
  std::int32_t kind = 0;
  xreflist* conns = written_list(inst, &kind);
  count_warnings(s, count(conns), count(terms));
  if (kind == 1) {
    if (!conns || !check_formals_in_named_port_connection(s, conns, udp->scope)) return;
    if (!terms) return;
    for (const xreflist* t = terms->next; t != terms; t = t->next) {
      const auto* term = static_cast<const vc_id*>(t->value);
      bool broken = false;
      const vc_named_port_connect* npc = find_formal(s, conns, term ? term->name : nullptr, &broken);
      if (broken) return;
      if (!npc) {
        list_append(nullptr, s.out);
      } else {
        udp_terminal(s, npc->actual, true);
      }
    }
    return;
  }
  const xreflist* t = terms ? terms->next : nullptr;
  if (conns && terms) {
    for (const xreflist* c = conns->next; c != conns && t != terms; c = c->next, t = t->next) {
      udp_terminal(s, static_cast<const vc_expr*>(c->value), false);
    }
  }
  if (terms) {
    for (; t != terms; t = t->next) list_append(nullptr, s.out);
  }
  check_udp_bits(s, master);
  supply_output_rule(s, inst->master_name);
}

// One terminal of a gate instance.
void gate_terminal(const Site& s, const vc_expr* e) {
  if (!e) {
    list_append(nullptr, s.out);
    return;
  }
  switch (e->kind) {
    case EX_IDENT:
      if (!has_net_decl(e->id())) break;
      list_concat(s.out, vnet2snetlistdbl(e->id()));
      return;
    case EX_BITSELECT:
      list_append(bitsel2snet(static_cast<const vc_bitselect*>(e->a.p)), s.out);
      return;
    case EX_PARTSELECT:
      if (e->a.p) list_concat(s.out, partsel2snetlist(static_cast<const vc_partselect*>(e->a.p)));
      return;
    case EX_CONCAT: list_concat(s.out, pc_concat2snetlist(e->list(), s.module)); return;
    case EX_HIERNAME: prim_hierid_terminal(s.module, s.out, e); return;
    case EX_HIERBITSELECT: prim_hirebitsel_terminal(s.module, s.out, e); return;
    case EX_HIERPARTSELECT: prim_hirepartsel_terminal(s.module, s.out, e); return;
    case EX_BASEDNUM: {
      snet* one = nullptr;
      bool single = false;
      xreflist* bits = sized_number(e, s.module, &one, &single);
      if (single) {
        list_append(one, s.out);
      } else {
        list_concat(s.out, bits);
      }
      return;
    }
    default: break;
  }
  unsupported(s);
}

void scalarize_gate_instance(const Site& s) {
  const vc_inst* inst = inst_of(s.instance);
  std::int32_t kind = 0;
  xreflist* conns = written_list(inst, &kind);
  if (kind == 1) {
    vcmsg(SEV_ERROR, 4, s.instance->name, s.module->name);
    return;
  }
  const vc_id* master = inst->master;
  const vc_gate_descr* primitive = nullptr;
  std::int64_t limit = -1;  // connections used; -1 all
  if (master) {
    const xreflist* ports = master->idclass == ID_MODULE ? module_of(master)->ports
                                                          : udp_of(master)->terminals;
    primitive = master->idclass == ID_MODULE ? module_of(master)->primitive
                                             : udp_of(master)->primitive;
    limit = count(ports);
    count_warnings(s, count(conns), limit);
  }
  std::int64_t used = 0;
  std::vector<std::int64_t> bits;  // per connection
  if (conns) {
    for (const xreflist* c = conns->next; c != conns && (limit < 0 || used < limit);
         c = c->next, ++used) {
      const std::int64_t before = count(s.out);
      gate_terminal(s, static_cast<const vc_expr*>(c->value));
      bits.push_back(count(s.out) - before);
    }
  }
  if (master && primitive && primitive->inputs != -1 && used < limit) {
    append_nulls(s.out, limit - used);
    bits.resize(static_cast<std::size_t>(limit), 1);
  }
  if (master && primitive) {
    check_primitive_bits(s, primitive, master, limit, bits);
  } else if (!master && inst->master_name) {
    const vc_gate_descr* g = find_gate(inst->master_name);
    if (!g) g = find_kypgate(inst->master_name);
    if (g) check_gate_bits(s, g);
  }
  supply_output_rule(s, inst->master_name);
}

}  // namespace

std::int64_t get_port_width(const vc_port* port, vc_id* master) {
  return portexpr_width(port_expr(port), master);
}

void append_width_adjusted(xreflist* out, xreflist* snets, std::int64_t width,
                           const vc_id* instance, const vc_id* module) {
  const std::int64_t n = count(snets);
  if (n > width) {
    vcmsg(SEV_WARNING, 3, instance->name, module->name);
    std::int64_t skip = n - width;
    for (xreflist* c = snets->next; c != snets; c = c->next) {
      if (skip > 0) {
        --skip;
        continue;
      }
      list_append(c->value, out);
    }
    return;
  }
  if (n < width) {
    vcmsg(SEV_WARNING, 4, instance->name, module->name);
    append_nulls(out, width - n);
  }
  if (snets) list_concat(out, snets);
}

void append_single_adjusted(xreflist* out, void* snet, std::int64_t width,
                            const vc_id* instance, const vc_id* module) {
  if (width > 1) {
    vcmsg(SEV_WARNING, 4, instance->name, module->name);
    append_nulls(out, width - 1);
  }
  list_append(snet, out);
}

namespace {

// Drops the ordered connection list of a scalarised gate instance: it is
// not read again (a named one names the pins in the unique-name map). Its
// cells go back to the base list pool and its identifier terminals to the
// spare records, both reused by the flat circuit.
void drop_gate_connections(vc_inst* inst) {
  if (!inst->connections || inst->connections->kind != 0 || !inst->connections->list) return;
  xreflist* l = inst->connections->list;
  for (xreflist* c = l->next; c != l; c = c->next) give_expr_record(static_cast<vc_expr*>(c->value));
  list_free_emptyhead(list_freecells(l));
  inst->connections->list = nullptr;
}

}  // namespace

void scalarize_inst_pclist(vc_id* module) {
  vc_module* m = module_of(module);
  // Each instance's connections are collected in one scratch list and then
  // kept as an array of the instance's own.
  xreflist* scratch = makelist();
  auto keep = [&](vc_inst* inst) {
    set_scalar_connections(inst, scratch);
    list_freecells(scratch);
  };
  for (xreflist* c = m->module_instances->next; c != m->module_instances; c = c->next) {
    auto* inst_id = static_cast<vc_id*>(c->value);
    vc_inst* inst = inst_of(inst_id);
    Site s{module, inst_id, scratch};
    vc_id* master = inst->master;
    if (!master) continue;
    if (master->idclass == ID_MODULE && module_of(master)->primitive) {
      scalarize_gate_instance(s);
      keep(inst);
      drop_gate_connections(inst);
      continue;
    }
    scalarize_module_instance(s, master);
    keep(inst);
    // The written connections are not needed any more.
    if (inst->connections && inst->connections->list) {
      list_free_emptyhead(list_freecells(inst->connections->list));
      inst->connections->list = nullptr;
    }
  }
  for (xreflist* c = m->gate_instances->next; c != m->gate_instances; c = c->next) {
    auto* inst_id = static_cast<vc_id*>(c->value);
    vc_inst* inst = inst_of(inst_id);
    scalarize_gate_instance(Site{module, inst_id, scratch});
    keep(inst);
    drop_gate_connections(inst);
  }
  for (xreflist* c = m->udp_instances->next; c != m->udp_instances; c = c->next) {
    auto* inst_id = static_cast<vc_id*>(c->value);
    vc_inst* inst = inst_of(inst_id);
    if (!inst->master) continue;
    scalarize_udp_instance(Site{module, inst_id, scratch}, inst->master);
    keep(inst);
  }
  list_free_emptyhead(scratch);
}

// ---------------------------------------------------------------------------
// Port-fault gates.

namespace {

void record_fanout(xreflist* instances) {
  for (xreflist* c = instances->next; c != instances; c = c->next) {
    auto* inst_id = static_cast<vc_id*>(c->value);
    vc_inst* inst = inst_of(inst_id);
    for (std::int32_t i = 0; i < inst->scalar_count; ++i) {
      snet* s = inst->scalar_connections[i];
      if (s && s->owner && (s->owner->idclass & ID_INPUT)) {
        if (!s->fanout) s->fanout = makelist();
        list_append(make_vcNC(inst_id, &inst->scalar_connections[i]), s->fanout);
      }
    }
  }
}

}  // namespace

void build_iports_fanout_and_insert_pfgates(vc_id* module) {
  vc_module* m = module_of(module);
  record_fanout(m->module_instances);
  record_fanout(m->gate_instances);
  record_fanout(m->udp_instances);
  std::int32_t gate_counter = 0;
  std::int32_t net_counter = 0;
  static char* del_name = nullptr;
  if (!del_name) del_name = vcstrdup("del");
  for (xreflist* c = m->in_snets->next; c != m->in_snets; c = c->next) {
    auto* in = static_cast<snet*>(c->value);
    if (!in || !in->fanout || list_element_count(in->fanout) <= 1) continue;
    vc_id* gate = declare_ident(m->scope, get_portfault_gate_name(&gate_counter),
                                ID_GATE_INSTANCE);
    list_append(gate, m->pf_instances);
    vc_inst* inst = inst_of(gate);
    inst->master_name = del_name;
    vc_id* net = declare_implicit_net(get_portfault_net_name(&net_counter), NET_WIRE,
                                      m->scope);
    snet* pf = scalar_of(decl_of(net));
    list_append(pf, m->pf_nets);
    xreflist* pins = makelist();
    list_append(pf, pins);
    list_append(in, pins);
    set_scalar_connections(inst, pins);
    list_free_emptyhead(list_freecells(pins));
    for (xreflist* f = in->fanout->next; f != in->fanout; f = f->next) {
      *static_cast<vc_NC*>(f->value)->position = pf;
    }
  }
}

}  // namespace vc
