// Scalar nets and snet lists (see vc_snet.h).
#include "vlcc/vc_snet.h"

#include <cstdlib>
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

// ID_REG is in this mask but not in kPortBits, so a plain reg has bits that can be asked for yet
// is refused by find_port.
constexpr std::int32_t kDeclBits = ID_INPUT | ID_OUTPUT | ID_INOUT | ID_NET | ID_REG;
constexpr std::int32_t kPortBits = ID_INPUT | ID_OUTPUT | ID_INOUT;

// Both bounds count as inside and may come in either order: [7:0] and [0:7] each accept 0 to 7.
bool in_range(const vc_range* r, std::int64_t bit) {
  const std::int64_t lo = r->left_value < r->right_value ? r->left_value : r->right_value;
  const std::int64_t hi = r->left_value < r->right_value ? r->right_value : r->left_value;
  return bit >= lo && bit <= hi;
}

// Element of bit `bit` in a vector, or null when the bit lies outside it.
snet* element(const vc_vector* v, std::int64_t bit) {
  if (!v || !in_range(v->range, bit)) return nullptr;
  // The index is the distance from the left bound, whichever way the range runs: bit 5 is element
  // 2 of [7:4] but element 1 of [4:7]. The range check above must come first, because the distance
  // alone would also accept bits on the wrong side of the left bound.
  return &v->bits[std::llabs(static_cast<std::int64_t>(v->range->left_value) - bit)];
}

// Appends the bits from `from` to `to` (stepping towards `to`) of `id`.
void append_bits(vc_id* id, std::int64_t from, std::int64_t to, xreflist* out) {
  const std::int64_t step = from <= to ? 1 : -1;
  // The end test follows the append, so both ends are included and equal bounds give one entry.
  // Bits outside the declared range still give an entry through getnetdbldcl, which keeps the list
  // |from - to| + 1 long.
  for (std::int64_t b = from;; b += step) {
    list_append(getnetdbldcl(id, static_cast<std::int32_t>(b)), out);
    if (b == to) break;
  }
}

// Appends the snets of an identifier: a vector with a vector second
// declaration through vnet2snetlistdbl, another vector all its own snets, a
// scalar its snet. Identifiers without bits give nothing.
void append_ident(vc_id* id, xreflist* out) {
  if (!has_net_decl(id)) return;
  xreflist* l = vnet2snetlistdbl(id);
  list_concat(out, l);
}

// Declared ahead because append_element and append_concat call each other for nested
// concatenations.
void append_concat(const xreflist* elements, vc_id* module, xreflist* out);

// One element of a concatenation.
void append_element(const vc_expr* e, vc_id* module, xreflist* out) {
  if (!e) {
    list_append(nullptr, out);
    return;
  }
  switch (e->kind) {
    case EX_IDENT: append_ident(e->id(), out); break;
    case EX_BITSELECT:
      // A bit select takes exactly one position, null included, whereas a null part select below
      // adds no entry.
      list_append(bitsel2snet(static_cast<const vc_bitselect*>(e->a.p)), out);
      break;
    case EX_PARTSELECT:
      if (e->a.p) list_concat(out, partsel2snetlist(static_cast<const vc_partselect*>(e->a.p)));
      break;
    case EX_CONCAT: append_concat(e->list(), nullptr, out); break;
    case EX_BASEDNUM: {
      // A null module is how concat2snetlist asks for numbers to be skipped; pc_concat2snetlist is
      // the caller that passes a real one.
      if (!module) break;
      vc_expr* c = make_sizednumber_expr(e->text(), module);
      if (!c) {
        list_append(nullptr, out);
      } else if (c->kind == EX_IDENT) {
        list_append(own_scalar(c->id()), out);
      } else {
        list_concat(out, concat2snetlist(c->list()));
      }
      break;
    }
    default: break;
  }
}

void append_concat(const xreflist* elements, vc_id* module, xreflist* out) {
  if (!elements) return;
  // The list is a ring whose head holds no element: the walk starts after the head and stops on
  // returning to it, so an empty list runs no step.
  for (const xreflist* c = elements->next; c != elements; c = c->next) {
    append_element(static_cast<const vc_expr*>(c->value), module, out);
  }
}

}  // namespace

// Accepts null, which lets callers pass id->second without testing it first.
int has_net_decl(const vc_id* id) { return id && (id->idclass & kDeclBits) && id->detail ? 1 : 0; }

vc_vector* own_vector(const vc_id* id) {
  if (!has_net_decl(id)) return nullptr;
  const vc_decl* d = decl_of(id);
  // own_vector wants is_vector to be 1 and own_scalar wants 0, so at most one of the two answers
  // for an identifier; callers rely on this when they try one and then the other.
  return d && d->is_vector == 1 ? vector_of(d) : nullptr;
}

snet* own_scalar(const vc_id* id) {
  if (!has_net_decl(id)) return nullptr;
  const vc_decl* d = decl_of(id);
  return d && d->is_vector == 0 ? scalar_of(d) : nullptr;
}

xreflist* vnet2snetlist(const vc_vector* v) {
  xreflist* out = makelist();
  if (!v) return out;
  const std::int64_t n = v->width();
  // The entries point into the vector's own array, so the list is usable only as long as that
  // array stays in place.
  for (std::int64_t i = 0; i < n; ++i) list_append(&v->bits[i], out);
  return out;
}

// With an own range [3:0] and a second range [7:0], bit 2 is own element 1, bit 6 is second
// element 1, and bit 9, found in neither, falls back to own element 0. For a scalar the bit number
// is ignored.
snet* getnetdbldcl(vc_id* id, std::int32_t bit) {
  vc_vector* own = own_vector(id);
  if (!own) return own_scalar(id);
  if (snet* s = element(own, bit)) return s;
  // A non-null own vector implies a non-null id, so id->second can be read here.
  if (vc_vector* second = own_vector(id->second)) {
    if (snet* s = element(second, bit)) return s;
  }
  return &own->bits[0];
}

xreflist* vnet2snetlistdbl(vc_id* id) {
  vc_vector* own = own_vector(id);
  vc_vector* second = own ? own_vector(id->second) : nullptr;
  if (!second) {
    if (own) return vnet2snetlist(own);
    xreflist* out = makelist();
    if (snet* s = own_scalar(id)) list_append(s, out);
    return out;
  }
  // For a port [3:0] with a second declaration [7:0] the walk runs from 7 to 0: bits 7 to 4 come
  // from the second vector, bits 3 to 0 from the port's own.
  const vc_range* walked = second->width() > own->width() ? second->range : own->range;
  xreflist* out = makelist();
  append_bits(id, walked->left_value, walked->right_value, out);
  return out;
}

snet* bitsel2snet(const vc_bitselect* bs) {
  if (!bs || !bs->id) return nullptr;
  const std::int32_t bit = vc_eval_expr(bs->index);
  // The two paths differ outside the range: with a second declaration getnetdbldcl falls back to
  // element 0, without one the result is null, as it is for a scalar.
  if (bs->id->second) return getnetdbldcl(bs->id, bit);
  return element(own_vector(bs->id), bit);
}

xreflist* partsel2snetlist(const vc_partselect* ps) {
  xreflist* out = makelist();
  // Scalars must stop here, since getnetdbldcl ignores the index for them and would repeat the one
  // snet for every bit selected.
  if (!ps || !ps->id || !own_vector(ps->id)) return out;
  append_bits(ps->id, vc_eval_expr(ps->left), vc_eval_expr(ps->right), out);
  return out;
}

xreflist* concat2snetlist(const xreflist* elements) {
  xreflist* out = makelist();
  append_concat(elements, nullptr, out);
  return out;
}

xreflist* pc_concat2snetlist(const xreflist* elements, vc_id* module) {
  xreflist* out = makelist();
  if (!elements) return out;
  for (const xreflist* c = elements->next; c != elements; c = c->next) {
    const auto* e = static_cast<const vc_expr*>(c->value);
    if (e && e->kind == EX_CONCAT) {
      list_concat(out, concat2snetlist(e->list()));
    } else {
      append_element(e, module, out);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Port snet lists.

namespace {

struct PortLists {
  vc_id* module;
  vc_module* m;
};

// The direction list of a port: output first, then input, then inout.
xreflist* direction_list(const PortLists& p, const vc_id* port) {
  if (port->idclass & ID_OUTPUT) return p.m->out_snets;
  if (port->idclass & ID_INPUT) return p.m->in_snets;
  // find_port lets through only identifiers with a port bit, so what is left here is an inout.
  return p.m->inout_snets;
}

vc_id* find_port(const PortLists& p, const char* name) {
  vc_id* id = finddecl(name ? name : "", p.m->scope);
  return id && (id->idclass & kPortBits) ? id : nullptr;
}

void not_a_port(const PortLists& p, const char* name) {
  vcmsg(SEV_SOURCE_ERROR, 8, p.module->name, name ? name : "");
}

void add_port_snet(const PortLists& p, const vc_id* port, snet* s) {
  // port_snets keeps the order of the port list across all directions, while each direction list
  // keeps that order among its own ports.
  list_append(s, p.m->port_snets);
  list_append(s, direction_list(p, port));
}

void scalarize_portexpr(const PortLists& p, const vc_portexpr* pe) {
  if (!pe) {  // an element blanked inside a concatenation
    list_append(nullptr, p.m->port_snets);
    return;
  }
  switch (pe->kind) {
    case 0: {
      const char* name = static_cast<const char*>(pe->value);
      vc_id* port = find_port(p, name);
      if (!port) {
        // An undeclared ",," gets message 6; other failures, including a declared identifier that
        // is not a port, get message 8.
        if (name && std::string(name) == ",," && !finddecl(name, p.m->scope)) {
          vcmsg(SEV_ERROR, 6, ",,", p.module->name);
        } else {
          not_a_port(p, name);
        }
        return;
      }
      // Only the port's own range is listed. Extra bits of a wider second declaration are left to
      // append_internal.
      if (vc_vector* v = own_vector(port)) {
        for (std::int64_t i = 0; i < v->width(); ++i) add_port_snet(p, port, &v->bits[i]);
      } else if (snet* s = own_scalar(port)) {
        add_port_snet(p, port, s);
      }
      return;
    }
    case 1: {
      const auto* bs = static_cast<const vc_portbitselect*>(pe->value);
      vc_id* port = find_port(p, bs->name);
      if (!port) {
        not_a_port(p, bs->name);
        // A bit select is one position wide whatever its index, so its place can be held with
        // null.
        list_append(nullptr, p.m->port_snets);
        return;
      }
      add_port_snet(p, port, element(own_vector(port), vc_eval_expr(bs->index)));
      return;
    }
    case 2: {
      const auto* ps = static_cast<const vc_portpartselect*>(pe->value);
      vc_id* port = find_port(p, ps->name);
      if (!port) {
        not_a_port(p, ps->name);
        return;
      }
      const vc_vector* v = own_vector(port);
      std::int64_t from = vc_eval_expr(ps->left);
      std::int64_t to = vc_eval_expr(ps->right);
      const std::int64_t step = from <= to ? 1 : -1;
      // Unlike append_bits, this gives null for bits outside the port: selecting [5:2] of a port
      // [3:0] yields null, null, element 0, element 1.
      for (std::int64_t b = from;; b += step) {
        add_port_snet(p, port, element(v, b));
        if (b == to) break;
      }
      return;
    }
    case 3: {
      const auto* members = static_cast<const xreflist*>(pe->value);
      for (const xreflist* c = members->next; c != members; c = c->next) {
        scalarize_portexpr(p, static_cast<const vc_portexpr*>(c->value));
      }
      return;
    }
    default: return;
  }
}

}  // namespace

// Appends to the module's lists without emptying them, so a second call would enter every port
// snet twice.
void scalarize_port_list(vc_id* module) {
  PortLists p{module, module_of(module)};
  xreflist* ports = p.m->ports;
  if (!ports) return;
  for (xreflist* c = ports->next; c != ports; c = c->next) {
    const auto* port = static_cast<const vc_port*>(c->value);
    if (!port) continue;
    const vc_portexpr* pe = nullptr;
    if (port->kind == 0) {
      pe = static_cast<const vc_portexpr*>(port->value);
    } else if (port->kind == 1) {
      pe = static_cast<const vc_named_port*>(port->value)->expr;
    }
    // A named port without an expression adds no entry at all, while a null member inside a
    // concatenation adds a null one.
    if (pe) scalarize_portexpr(p, pe);
  }
}

// ---------------------------------------------------------------------------
// Internal snets.

namespace {

// The internal snets of one declared identifier: `port_bits` are the class
// bits that make it a port in this list (any port bit for nets, output for
// regs).
void append_internal(vc_id* id, std::int32_t port_bits, xreflist* out) {
  if (!has_net_decl(id)) return;
  const bool is_port = (id->idclass & port_bits) != 0;
  if (is_port && !id->second) return;  // its snets are port snets
  // A port's own snets are already in the port lists, so only its second declaration can
  // contribute internal ones.
  vc_id* taken = is_port ? id->second : id;
  if (!has_net_decl(taken)) return;
  if (snet* s = own_scalar(taken)) {
    list_append(s, out);
    return;
  }
  const vc_vector* tv = own_vector(taken);
  if (!tv) return;
  if (!is_port) {
    for (std::int64_t i = 0; i < tv->width(); ++i) list_append(&tv->bits[i], out);
    return;
  }
  const vc_vector* pv = own_vector(id);
  // On equal widths the second declaration's range is walked, the reverse of vnet2snetlistdbl.
  // With a port [3:0] and a second [7:4] this finds bits 7 to 4, which a walk over the port's
  // range would miss.
  const vc_range* walked = pv && pv->width() > tv->width() ? pv->range : tv->range;
  const std::int64_t from = walked->left_value;
  const std::int64_t to = walked->right_value;
  const std::int64_t step = from <= to ? 1 : -1;
  for (std::int64_t b = from;; b += step) {
    // Bits inside the port's range are skipped as port snets. For a port [3:0] and a second [7:0],
    // only bits 7 to 4 are appended, and getnetdbldcl takes them from the second vector.
    if (!pv || !in_range(pv->range, b)) {
      list_append(getnetdbldcl(id, static_cast<std::int32_t>(b)), out);
    }
    if (b == to) break;
  }
}

}  // namespace

void build_scalar_net_and_assign_net_number(vc_id* module) {
  vc_module* m = module_of(module);
  // Nets go before regs, and the position in internal_snets is the local number, so changing the
  // order of these loops renumbers the module's internal nets.
  for (xreflist* c = m->nets->next; c != m->nets; c = c->next) {
    append_internal(static_cast<vc_id*>(c->value), kPortBits, m->internal_snets);
  }
  for (xreflist* c = m->regs->next; c != m->regs; c = c->next) {
    append_internal(static_cast<vc_id*>(c->value), ID_OUTPUT, m->internal_snets);
  }
}

}  // namespace vc
