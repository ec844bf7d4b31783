// Declaration and instance checks (see vc_checks.h).
#include "vlcc/vc_checks.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

// The helpers below read a vc_decl only for identifiers whose class has one of these five bits.
// Gates, modules and other classes are turned away before decl_of is asked.
constexpr std::int32_t kPortNetRegBits = ID_INPUT | ID_OUTPUT | ID_INOUT | ID_NET | ID_REG;

// Takes the bounds in either order: for [7:0] and for [0:7], lo is 0 and hi is 7, so bit 7 is
// inside and bit 8 is not. A null identifier, a scalar or a declaration without a range answers
// false, so callers need no checks of their own.
bool in_range(const vc_id* id, std::int32_t bit) {
  if (!id || !(id->idclass & kPortNetRegBits)) return false;
  const vc_decl* d = decl_of(id);
  if (!d || !d->is_vector || !vector_of(d) || !vector_of(d)->range) return false;
  const vc_range* r = vector_of(d)->range;
  std::int32_t lo = r->left_value < r->right_value ? r->left_value : r->right_value;
  std::int32_t hi = r->left_value < r->right_value ? r->right_value : r->left_value;
  return bit >= lo && bit <= hi;
}

}  // namespace

// Looks at the first declaration only, while vc_is_bitnum_in_range also tries the second one.
int vc_is_vector_net(const vc_id* id) {
  if (!id || !(id->idclass & kPortNetRegBits)) return 0;
  const vc_decl* d = decl_of(id);
  return d && d->is_vector == 1 ? 1 : 0;
}

// A port declared again, for example as a reg, has its other declaration in `second`, and a bit
// inside either range is accepted. With [3:0] first and [7:0] second, bit 5 fails the first test
// and passes the second. in_range takes a null `second`.
int vc_is_bitnum_in_range(const vc_id* id, std::int32_t bit) {
  return in_range(id, bit) || (id && in_range(id->second, bit)) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Gate statements.

namespace {

// Compared with the `type` of a gate descriptor. Together with kPulldown it picks out the pull
// gates, which take no delay and get a supply terminal in gate_decl_check.
constexpr std::int32_t kPullup = 103;

// The gate name as messages write it: without its "vc_" prefix.
const char* gate_message_name(const vc_gate_descr* g) {
  const char* n = g->name ? g->name : "";
  return std::strncmp(n, "vc_", 3) == 0 ? n + 3 : n;
}

constexpr std::int32_t kPulldown = 104;

// Types 90 to 93, 98 and 99 take no drive strength, so one given on them is source error 10. Types
// 94 to 97 are not in the set.
bool is_switch_without_strength(std::int32_t type) {
  return (type >= 90 && type <= 93) || type == 98 || type == 99;
}

// Counts written terminals, so a vector counts as one and an empty position counts too. A missing
// instance or list counts as 0, which the terminal count check then judges like any other number.
// Bits are counted later, when the connections are scalarised.
std::int64_t terminal_count(const vc_id* inst) {
  const vc_inst* d = inst ? inst_of(inst) : nullptr;
  if (!d || !d->connections || !d->connections->list) return 0;
  return list_element_count(d->connections->list);
}

}  // namespace

// Works in three steps: delays and strengths, terminal counts, then the added supply terminals.
// The counts must come before the supply terminals, because those raise the count of a pull gate
// from 1 to 2.
void gate_decl_check(const vc_gate_descr* gate, xreflist* ddps, xreflist* instances) {
  if (!gate) return;
  const char* name = gate_message_name(gate);
  const bool pull = gate->type == kPullup || gate->type == kPulldown;
  if (ddps) {
    // The lists are circular and the head cell holds no element, so a walk starts at head->next
    // and ends on coming back to the head.
    for (xreflist* c = ddps->next; c != ddps; c = c->next) {
      auto* ddp = static_cast<vc_ddp*>(c->value);
      if (!ddp) continue;
      if (ddp->kind == 0) {
        const auto* delay = static_cast<const vc_delay*>(ddp->value);
        // A pull gate takes no delay at all. For other gates only a turn-off delay matters, and
        // only when delay_kind is 2.
        if (pull) {
          vcmsg(SEV_SOURCE_ERROR, 9, name);
        } else if (gate->delay_kind == 2 && delay && delay->turnoff) {
          vcmsg(SEV_SOURCE_ERROR, 18, name);
        }
      } else if (ddp->kind == 1) {
        auto* st = static_cast<vc_drive_strength*>(ddp->value);
        if (!st) continue;
        // The order of the tests matters: a switch that takes no strength gets the error and none
        // of the warnings below.
        if (is_switch_without_strength(gate->type)) {
          vcmsg(SEV_SOURCE_ERROR, 10, name);
        } else if (gate->type == kPullup) {
          // The value -1 marks a half that was not given. A pullup is warned about a strength0,
          // and a pulldown below about a strength1.
          if (st->strength0 != -1) vcmsg(SEV_SOURCE_WARNING, 10, name);
        } else if (gate->type == kPulldown) {
          if (st->strength1 != -1) vcmsg(SEV_SOURCE_WARNING, 11, name);
        } else if (gate->strength_kind == 2 && (st->strength0 == -1) != (st->strength1 == -1)) {
          vcmsg(SEV_SOURCE_WARNING, 14, name);
          // The test above holds when exactly one half is given. With strength0 = 5 and strength1
          // = -1, the 5 is copied to strength1. The record itself is changed, so whoever reads
          // this strength later finds both halves set.
          if (st->strength0 == -1) {
            st->strength0 = st->strength1;
          } else {
            st->strength1 = st->strength0;
          }
        }
      }
    }
  }
  // This return also covers the second walk over `instances` further down.
  if (!instances) return;
  for (xreflist* c = instances->next; c != instances; c = c->next) {
    const auto* inst = static_cast<const vc_id*>(c->value);
    const std::int64_t n = terminal_count(inst);
    if (gate->inputs != -1) {
      // For a gate with one unidirectional output, two inputs and no bidirectional terminal this
      // gives 1 + 2 + 0 = 3. A descriptor with inputs == -1 has no fixed count and needs at least
      // two terminals.
      const std::int64_t expected =
          (gate->unidirectional ? 1 : 0) + gate->inputs + gate->bidirectional;
      if (n != expected) vcmsg(SEV_SOURCE_ERROR, 15, expected, name);
    } else if (n <= 1) {
      vcmsg(SEV_SOURCE_ERROR, 16, name);
    }
  }
  if (!pull || !current_module_id) return;
  vc_expr* supply = nullptr;  // one expression shared by the statement
  for (xreflist* c = instances->next; c != instances; c = c->next) {
    const auto* inst = static_cast<const vc_id*>(c->value);
    // A count of 1 also proves that the instance has a connection list, which the append below
    // relies on. Instances with another count are left as written.
    if (terminal_count(inst) != 1) continue;
    // Built on first need, so a statement in which no instance has exactly one terminal makes no
    // expression.
    if (!supply) {
      supply = make_sizednumber_expr(gate->type == kPulldown ? "0" : "1", current_module_id);
    }
    list_append(supply, inst_of(inst)->connections->list);
  }
}

// ---------------------------------------------------------------------------
// Terminals.

namespace {

constexpr const char* kBadGateTerminal =
    "expression other than identifier, bit select or sized number in gate instance terminal list";
constexpr const char* kBadModuleTerminal =
    "expression other than identifier, sized number, bit select, part select or concatenation in "
    "module/UDP instance terminal list";

// An identifier is a memory when a reg declaration of it has an array range. Both declarations are
// tried, since the reg may be the second one, after a port declaration. Takes null.
bool is_memory(const vc_id* id) {
  if (!id || !(id->idclass & ID_REG)) return false;
  if (decl_of(id) && decl_of(id)->array_range) return true;
  return id->second && (id->second->idclass & ID_REG) && decl_of(id->second) &&
         decl_of(id->second)->array_range;
}

// The integers 0 and 1 become the one-bit sized numbers "0" and "1".
bool one_bit_integer(vc_expr* e) {
  // Any integer but 0 and 1 leaves the expression unchanged, and the caller then reports it as a
  // bad terminal.
  if (e->a.i != 0 && e->a.i != 1) return false;
  const char* bits = e->a.i == 1 ? "1" : "0";
  e->kind = EX_BASEDNUM;
  e->a.p = vcstrdup(bits);
  return true;
}

}  // namespace

// A `return` in the switch accepts the terminal or has already reported it, while a `break` leads
// to the general error 11 at the end. Part selects and hierarchical names pass here without a look
// at what they name.
void check_gate_terminal(vc_expr* e) {
  if (!e) return;
  switch (e->kind) {
    case EX_IDENT: {
      const vc_id* id = e->id();
      if (!id) return;
      if (is_memory(id)) vcmsg(SEV_SOURCE_ERROR, 11, "memory in terminal list");
      // A numeric comparison: it relies on the classes that cannot be terminals having values from
      // ID_INSTANCE upwards. It runs even after the memory error, so one identifier can give both
      // messages.
      if (id->idclass >= ID_INSTANCE) vcmsg(SEV_SOURCE_ERROR, 5, id->name);
      return;
    }
    case EX_BITSELECT: {
      const auto* bs = static_cast<const vc_bitselect*>(e->a.p);
      if (!bs || !bs->id) return;
      if (is_memory(bs->id)) vcmsg(SEV_SOURCE_ERROR, 11, "memory word in terminal list");
      if (bs->id->idclass >= ID_INSTANCE) vcmsg(SEV_SOURCE_ERROR, 5, bs->id->name);
      return;
    }
    case EX_PARTSELECT:
    case EX_HIERNAME:
    case EX_HIERBITSELECT:
    case EX_HIERPARTSELECT:
    case EX_BASEDNUM: return;
    case EX_INTEGER:
      // The test has a side effect: for 0 and 1 it has already turned the node into a sized number
      // when it answers true.
      if (one_bit_integer(e)) return;
      break;
    default: break;
  }
  vcmsg(SEV_SOURCE_ERROR, 11, kBadGateTerminal);
}

// Built like check_gate_terminal, but concatenations pass and the class of an identifier is not
// tested here.
void check_module_terminal(vc_expr* e) {
  if (!e) return;
  switch (e->kind) {
    case EX_IDENT:
      if (is_memory(e->id())) vcmsg(SEV_SOURCE_ERROR, 11, "memory in terminal list");
      return;
    case EX_BITSELECT: {
      const auto* bs = static_cast<const vc_bitselect*>(e->a.p);
      if (bs && is_memory(bs->id)) vcmsg(SEV_SOURCE_ERROR, 11, "memory word in terminal list");
      return;
    }
    case EX_PARTSELECT:
    case EX_CONCAT:
    case EX_HIERNAME:
    case EX_HIERBITSELECT:
    case EX_HIERPARTSELECT:
    case EX_BASEDNUM: return;
    case EX_INTEGER:
      if (one_bit_integer(e)) return;
      break;
    default: break;
  }
  vcmsg(SEV_SOURCE_ERROR, 11, kBadModuleTerminal);
}

// ---------------------------------------------------------------------------
// Port lists.

namespace {

// Null stands for an empty position, a blanked port or an unknown kind, and callers pass over all
// three.
const vc_portexpr* port_expr_of(const vc_port* port) {
  if (!port) return nullptr;
  if (port->kind == 0) return static_cast<const vc_portexpr*>(port->value);
  if (port->kind == 1) return static_cast<const vc_named_port*>(port->value)->expr;
  return nullptr;
}

// A concatenation (kind 3) has no single name and gives null. Its members have to be visited one
// by one.
const char* name_of(const vc_portexpr* pe) {
  switch (pe->kind) {
    case 0: return static_cast<const char*>(pe->value);
    case 1: return static_cast<const vc_portbitselect*>(pe->value)->name;
    case 2: return static_cast<const vc_portpartselect*>(pe->value)->name;
    default: return nullptr;
  }
}

// The evaluated bounds of a bit select (l == r) or part select.
void bounds_of(const vc_portexpr* pe, std::int32_t* l, std::int32_t* r) {
  if (pe->kind == 1) {
    *l = *r = vc_eval_expr(static_cast<const vc_portbitselect*>(pe->value)->index);
  } else {
    const auto* ps = static_cast<const vc_portpartselect*>(pe->value);
    *l = vc_eval_expr(ps->left);
    *r = vc_eval_expr(ps->right);
  }
}

// The bounds may come in either order: between(5, 7, 0) tests 5 against 0 to 7 and is true.
bool between(std::int32_t v, std::int32_t a, std::int32_t b) {
  return a <= b ? v >= a && v <= b : v >= b && v <= a;
}

// Two missing names do not count as the same.
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Compares port expression P (a name or a select) with a later one, Q (a
// later port, or a member of a later concatenation when `member`). On a
// conflict reports it and answers true; the caller blanks Q.
bool conflicts(const vc_portexpr* p, const vc_portexpr* q, bool member) {
  const char* n = name_of(p);
  if (!same(n, name_of(q))) return false;
  if (p->kind == 0 && q->kind == 0) {
    // The same name twice in the header is allowed; inside a concatenation
    // it is a second use of the port.
    if (!member) return false;
    vcmsg(SEV_SOURCE_ERROR, 29, name_of(q));
    return true;
  }
  // A whole port overlaps any select of itself, so `a` with `a[3]` is error 29 without evaluating
  // a bound. Past this point both sides are selects.
  if (p->kind == 0 || q->kind == 0) {
    vcmsg(SEV_SOURCE_ERROR, 29, n);
    return true;
  }
  std::int32_t pl = 0, pr = 0, ql = 0, qr = 0;
  bounds_of(p, &pl, &pr);
  bounds_of(q, &ql, &qr);
  bool overlap = false;
  // A bit select has equal bounds, so one of them is enough. For a[3] and a later a[7:0],
  // between(3, 7, 0) is true and error 30 follows.
  if (p->kind == 1 && q->kind == 1) {
    overlap = pl == ql;
  } else if (p->kind == 1) {  // bit select against a later part select
    overlap = between(pl, ql, qr);
  } else if (q->kind == 1) {  // part select against a later bit select
    overlap = between(ql, pl, pr);
  } else {  // two part selects: a later bound inside the earlier range
    overlap = between(ql, pl, pr) || between(qr, pl, pr);
  }
  if (overlap) vcmsg(SEV_SOURCE_ERROR, 30, n);
  return overlap;
}

// Searches the members of a later concatenation; conflicting members are
// blanked. True when one conflicted.
bool conflicts_in_concat(const vc_portexpr* p, xreflist* members) {
  bool found = false;
  for (xreflist* c = members->next; c != members; c = c->next) {
    const auto* q = static_cast<const vc_portexpr*>(c->value);
    if (!q) continue;
    if (q->kind == 3) {
      if (conflicts_in_concat(p, static_cast<xreflist*>(q->value))) found = true;
    } else if (q->kind <= 2 && conflicts(p, q, true)) {
      c->value = nullptr;
      found = true;
    }
  }
  return found;
}

}  // namespace

namespace {

// Where a name occurs in a port list: the position of the port, and the
// list cell that holds it (the port itself, or a member of a concatenation).
struct Occurrence {
  std::size_t pos;
  xreflist* cell;
  bool member;
};
using NameIndex = std::unordered_map<std::string_view, std::vector<Occurrence>>;

// Members of nested concatenations take the position of the outermost port, since order is judged
// between ports. Each occurrence keeps the member's own cell, so a conflict blanks that member and
// not the whole concatenation.
void index_members(xreflist* members, std::size_t pos, NameIndex& index) {
  for (xreflist* c = members->next; c != members; c = c->next) {
    const auto* q = static_cast<const vc_portexpr*>(c->value);
    if (!q) continue;
    if (q->kind == 3) {
      index_members(static_cast<xreflist*>(q->value), pos, index);
    } else if (const char* n = name_of(q)) {
      index[n].push_back({pos, c, true});
    }
  }
}

}  // namespace

// Only ports of the same name can conflict, so every port is compared with
// the later occurrences of its own name (in list order, concatenation
// members in written order), which keeps long port lists linear.
xreflist* check_port_list(xreflist* ports) {
  if (!ports || list_element_count(ports) < 2) return ports;
  // The index of a cell in `cells` equals the `pos` stored in the name index, so both passes speak
  // of the same port positions.
  std::vector<xreflist*> cells;
  NameIndex index;
  for (xreflist* c = ports->next; c != ports; c = c->next) {
    const std::size_t pos = cells.size();
    cells.push_back(c);
    const vc_portexpr* q = port_expr_of(static_cast<const vc_port*>(c->value));
    if (!q) continue;
    if (q->kind == 3) {
      index_members(static_cast<xreflist*>(q->value), pos, index);
    } else if (const char* n = name_of(q)) {
      index[n].push_back({pos, c, false});
    }
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The cell is read afresh, so a port blanked in an earlier round is not checked again. For (a,
    // a[1], a[2]) the first round reports both selects and blanks all three cells, and the later
    // rounds find nulls.
    const vc_portexpr* p = port_expr_of(static_cast<const vc_port*>(cells[i]->value));
    if (!p || p->kind > 2) continue;  // blank, empty or a concatenation: no check
    // The keys are views into the names held by the port expressions. Blanking a cell only clears
    // its pointer, so the keys stay valid.
    const auto it = index.find(name_of(p));
    if (it == index.end()) continue;
    bool conflict = false;
    for (const Occurrence& o : it->second) {
      // Skips the port itself and earlier ones, so each pair is compared once.
      if (o.pos <= i) continue;
      // The flag decides the cast: a member's cell holds a vc_portexpr, a port's own cell a
      // vc_port.
      const vc_portexpr* q = o.member ? static_cast<const vc_portexpr*>(o.cell->value)
                                      : port_expr_of(static_cast<const vc_port*>(o.cell->value));
      if (q && conflicts(p, q, o.member)) {
        o.cell->value = nullptr;
        conflict = true;
      }
    }
    if (conflict) cells[i]->value = nullptr;
  }
  return ports;
}

// Stricter than check_port_list: here a plain name given twice is an error. Selects,
// concatenations and empty positions are not looked at. The repeated cells are blanked, so the
// caller gets back a changed list.
int check_top_port_list(const char* module_name, xreflist* ports) {
  if (!ports || list_element_count(ports) < 2) return 1;
  std::unordered_map<std::string_view, std::vector<xreflist*>> by_name;
  for (xreflist* c = ports->next; c != ports; c = c->next) {
    const vc_portexpr* p = port_expr_of(static_cast<const vc_port*>(c->value));
    if (p && p->kind == 0) by_name[static_cast<const char*>(p->value)].push_back(c);
  }
  int ok = 1;
  for (xreflist* c = ports->next; c != ports; c = c->next) {
    const vc_portexpr* p = port_expr_of(static_cast<const vc_port*>(c->value));
    if (!p || p->kind != 0) continue;
    const char* name = static_cast<const char*>(p->value);
    const std::vector<xreflist*>& same_name = by_name[name];
    bool later = false;
    bool repeated = false;
    // `later` turns true at the port's own cell, so only occurrences after it are reported. With
    // `a` three times, the first round gives two messages and blanks all three, and the null test
    // keeps the others quiet.
    for (xreflist* d : same_name) {
      if (d == c) {
        later = true;
        continue;
      }
      if (!later || !d->value) continue;
      vcmsg(SEV_ERROR, 12, name, module_name ? module_name : "");
      d->value = nullptr;
      repeated = true;
    }
    if (repeated) {
      c->value = nullptr;
      ok = 0;
    }
  }
  return ok;
}

xreflist* check_named_port_connection_list(xreflist* connections) {
  if (!connections || list_element_count(connections) < 2) return connections;
  // Which elements have a later element with the same formal: found walking
  // backwards, reported in list order.
  std::vector<const vc_named_port_connect*> elements;
  for (xreflist* c = connections->next; c != connections; c = c->next) {
    elements.push_back(static_cast<const vc_named_port_connect*>(c->value));
  }
  std::vector<bool> repeated(elements.size(), false);
  std::unordered_set<std::string_view> later;
  // The index is unsigned: it is tested and then lowered, so the body sees size - 1 down to 0
  // without wrapping.
  for (std::size_t i = elements.size(); i-- > 0;) {
    const vc_named_port_connect* a = elements[i];
    if (!a || !a->formal) continue;
    // A failed insert means that the formal occurs further on. For a, b, a, a the elements 0 and 2
    // are marked and the last is not, which gives two errors for three uses.
    if (!later.insert(a->formal).second) repeated[i] = true;
  }
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (repeated[i]) vcmsg(SEV_SOURCE_ERROR, 31, elements[i]->formal);
  }
  return connections;
}

// Equal values are in order. 3:2:1 gives both warnings, while 1:3:2 gives only the second.
void check_mintypmax(vc_expr* min, vc_expr* typ, vc_expr* max) {
  const std::int32_t lo = vc_eval_expr(min);
  const std::int32_t mid = vc_eval_expr(typ);
  const std::int32_t hi = vc_eval_expr(max);
  if (mid < lo) vcmsg(SEV_SOURCE_WARNING, 8);
  if (hi < mid) vcmsg(SEV_SOURCE_WARNING, 9);
}

}  // namespace vc
