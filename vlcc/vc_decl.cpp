// Module and UDP declaration processing (see vc_decl.h).
#include "vlcc/vc_decl.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "lib/xpt/xlist.h"
#include "vlcc/vc_assign.h"
#include "vlcc/vc_eval.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_snet.h"
#include "vlcc/vc_tree.h"

namespace vc {

// Turns parsed declarations into scope records. Opening a module or UDP sets the current id and
// enters a scope, the declaration handlers then add ports, nets and regs to that scope, and the
// closing call files the record in a dictionary and leaves the scope. The handlers take class,
// range, delay and strength from shared decl_ globals, which must be set before each call. Port
// declarations are also checked against the module's port list, through an index when that list is
// long.
int nerror_modbegin = 0;
// Set at the close of a module or UDP; a value different from nerror_modbegin means errors were
// reported in between. One pair of counters serves both kinds, so declarations cannot be nested.
int nerror_modend = 0;

namespace {

// Having no current input file counts as reading source.
bool reading_source() { return !current_ifile || current_ifile->kind == MDO_SOURCE; }

// The dictionary that receives a finished module or UDP: the source tables,
// or the dictionary of the library file or library-directory file being
// read.
vc_dict target_dictionary(vc_dict source_table) {
  if (!current_ifile) return source_table;
  switch (current_ifile->kind) {
    case MDO_SOURCE: return source_table;
    case MDO_LIBFILE:
      // Made when the first module or UDP of the file is finished, then shared by the later ones;
      // a file that defines nothing keeps a null pointer.
      if (!current_ifile->first) current_ifile->first = makedict();
      return static_cast<vc_dict>(current_ifile->first);
    case MDO_LIBDIRFILE:
      if (!current_ifile->third) current_ifile->third = makedict();
      return static_cast<vc_dict>(current_ifile->third);
    default: return moduletab;
  }
}

void for_each_id(xreflist* list, void (*fn)(vc_id*)) {
  if (!list) return;
  // The list is circular and its head carries no value. The next cell is read after fn returns, so
  // fn must not unlink the current one.
  for (xreflist* c = list->next; c != list; c = c->next) fn(static_cast<vc_id*>(c->value));
}

const char* port_word(std::int32_t idclass) {
  switch (idclass) {
    case ID_INPUT: return "input";
    case ID_OUTPUT: return "output";
    default: return "inout";
  }
}

bool between(std::int32_t v, std::int32_t a, std::int32_t b) {
  // Both ends are included and the range may run either way: 3 lies within [7:0] and within [0:7].
  return (v >= a && v <= b) || (v >= b && v <= a);
}

// Steps 1 to 4 of the port check for one port expression.
int check_portexpr(std::string_view name, const vc_portexpr* pe, const vc_range* range) {
  // The result only says whether the expression mentions the name. A bad select is reported as an
  // error here but still returns 1, so the caller does not also warn that the port is missing from
  // the list.
  if (!pe) return 0;
  switch (pe->kind) {
    case 0: return name == static_cast<const char*>(pe->value) ? 1 : 0;
    case 1: {
      const auto* s = static_cast<const vc_portbitselect*>(pe->value);
      if (!s || name != s->name) return 0;
      // A select needs a declared range, so selecting a bit of a scalar port is error 26.
      if (!range) {
        vcmsg(SEV_SOURCE_ERROR, 26, name);
      } else {
        std::int32_t i = vc_eval_expr(s->index);
        // For a port declared [7:0], index 7 passes and index 8 is error 27.
        if (!between(i, range->left_value, range->right_value)) {
          vcmsg(SEV_SOURCE_ERROR, 27, name, i, name);
        }
      }
      return 1;
    }
    case 2: {
      const auto* s = static_cast<const vc_portpartselect*>(pe->value);
      if (!s || name != s->name) return 0;
      if (!range) {
        vcmsg(SEV_SOURCE_ERROR, 26, name);
      } else {
        std::int32_t l = vc_eval_expr(s->left);
        std::int32_t r = vc_eval_expr(s->right);
        // Each end is tested by itself: with [7:0], a select [9:4] is reported because of 9
        // although 4 fits.
        if (!between(l, range->left_value, range->right_value) ||
            !between(r, range->left_value, range->right_value)) {
          vcmsg(SEV_SOURCE_ERROR, 28, name, l, r, name);
        }
      }
      return 1;
    }
    case 3:
      // Members are checked by this same function, so nested concatenations are followed to any
      // depth.
      return check_idportdecl_against_concatport(name, static_cast<xreflist*>(pe->value), range);
    default: return 0;
  }
}

// The bits of a declaration: a vector of `range`, or one scalar net.
void give_bits(vc_id* record, const vc_netrange* netrange) {
  vc_decl* d = decl_of(record);
  if (!d) return;
  // A net range record without a range in it still means a scalar.
  if (netrange && netrange->range) {
    d->is_vector = 1;
    d->bits = make_vector_net(record, netrange->expansion, netrange->range);
  } else {
    d->is_vector = 0;
    d->bits = make_scalar_snet(record);
  }
}

// The record that receives a net declaration's bits: a port declared with a
// range keeps them in its second declaration.
vc_id* receiving_record(vc_id* id) { return id->second ? id->second : id; }

void set_net_type(vc_id* id, bool with_delay_and_charge) {
  // Both declarations of a port get the type, so it can be read from either. Without a second
  // declaration the same record is simply written twice.
  for (vc_id* r : {receiving_record(id), id}) {
    vc_decl* d = decl_of(r);
    if (!d) continue;
    d->net_type = decl_net_type;
    if (with_delay_and_charge) {
      d->delay = decl_delay;
      if (decl_net_type == NET_TRIREG) d->charge = decl_charge;
    }
  }
}

}  // namespace

vc_scope* vc_declare_module(std::string_view name) {
  // Taken before makeid, so that errors raised while the record is created also count against the
  // module.
  nerror_modbegin = get_hard_error_count();
  vc_id* id = makeid(name, ID_MODULE);
  vc_module* m = module_of(id);
  // Directive state is copied here, at the opening; a change further down in the module body does
  // not alter its record.
  if (kyp_seq_prim) m->primitive = kyp_seq_prim;
  if (in_cell_define) id->flags |= MODFLAG_CELL;
  if (in_alternate_iddq_define) id->flags |= MODFLAG_IDDQ_CELL;
  if (supress_faults) id->flags |= MODFLAG_SUPPRESS_FAULTS;
  if (enable_portfaults) id->flags |= MODFLAG_ENABLE_PORTFAULTS;
  m->timescale = timescale;
  current_module_id = id;
  enter_new_scope(id);
  return currentscope;
}

void vc_process_module() {
  vc_id* id = current_module_id;
  if (!id) return;
  vc_module* m = module_of(id);
  vc_dict target = target_dictionary(moduletab);
  // Must run before the insertion below, or the module would find itself. Library modules skip it
  // and may share a name with a source module.
  if (reading_source() && (dict_get(id->name, moduletab) || dict_get(id->name, udptab))) {
    vcmsg(SEV_SOURCE_ERROR, 6, id->name);
  }
  m->source = current_ifile;
  nerror_modend = get_hard_error_count();
  // Errors so far, including a duplicate name, skip the port processing, which would otherwise
  // work on incomplete declarations.
  if (nerror_modend == nerror_modbegin) {
    scalarize_port_list(id);
    for_each_id(m->inputs, apply_defaultnettype);
    for_each_id(m->outputs, apply_defaultnettype);
    for_each_id(m->inouts, apply_defaultnettype);
    for (xreflist* l : {m->inputs, m->outputs, m->inouts, m->nets, m->gate_instances, m->instances}) {
      for_each_id(l, chk_esc_bitsel);
    }
  }
  // A module with errors is entered too; MODFLAG_ERRORS marks it.
  dict_insert(id->name, target, id);
  // The count is read afresh instead of using nerror_modend, because the port processing above can
  // report errors of its own.
  if (get_hard_error_count() != nerror_modbegin) id->flags |= MODFLAG_ERRORS;
  leave_old_scope();
}

vc_id* vc_declare_UDP(std::string_view name) {
  nerror_modbegin = get_hard_error_count();
  vc_id* id = makeid(name, ID_UDP);
  if (kyp_seq_prim) udp_of(id)->primitive = kyp_seq_prim;
  if (supress_faults) id->flags |= MODFLAG_SUPPRESS_FAULTS;
  current_UDP_id = id;
  enter_new_scope(id);
  return id;
}

void vc_process_UDP(xreflist* table) {
  vc_id* id = current_UDP_id;
  if (!id) return;
  vc_dict target = target_dictionary(udptab);
  if (reading_source() && dict_get(id->name, moduletab)) vcmsg(SEV_SOURCE_ERROR, 7, id->name);
  // Made for every kind of file, so a UDP repeated within one library is an error as well. For
  // source the target is udptab, and both tables are thus covered.
  if (dict_get(id->name, target)) vcmsg(SEV_SOURCE_ERROR, 7, id->name);
  // The list itself is kept, not a copy, so it must live as long as the UDP.
  udp_of(id)->table = table;
  dict_insert(id->name, target, id);
  nerror_modend = get_hard_error_count();
  if (nerror_modend != nerror_modbegin) id->flags |= MODFLAG_ERRORS;
  leave_old_scope();
}

void process_varlist(std::string_view name) {
  switch (decl_class) {
    case ID_INPUT:
    case ID_OUTPUT:
    case ID_INOUT: {
      xreflist* ports = current_module_id ? module_of(current_module_id)->ports : nullptr;
      // A name absent from the port list only draws a warning and is still declared. Outside a
      // module the list is null and the check returns 0.
      if (!check_port_decl(name, ports, decl_port_range)) {
        vcmsg(SEV_SOURCE_WARNING, 0, port_word(decl_class), name);
      }
      vc_id* id = declare_ident(currentscope, name, decl_class);
      if (!id) return;
      list_append(id, decl_list);
      // An id that also has the net or reg class is left alone, since new bits here would replace
      // those from its net or reg declaration.
      if (id->idclass & (ID_NET | ID_REG)) return;
      vc_decl* d = decl_of(id);
      if (!d) return;
      if (decl_port_range) {
        d->is_vector = 1;
        d->bits = make_vector_net(id, 0, decl_port_range);
      } else {
        d->is_vector = 0;
        d->bits = make_scalar_snet(id);
      }
      return;
    }
    case ID_NET: {
      vc_id* id = declare_ident(currentscope, name, ID_NET);
      if (!id) return;
      list_append(id, decl_list);
      set_net_type(id, true);
      give_bits(receiving_record(id), decl_net_range);
      return;
    }
    case ID_UDP_TERMINAL:
    // UDP terminals are only recorded; they get neither a net type nor bits.
    case ID_UDP_INPUT: {
      vc_id* id = declare_ident(currentscope, name, decl_class);
      if (id) list_append(id, decl_list);
      return;
    }
    default: return;
  }
}

void process_netdecl_assignment(std::string_view name, vc_expr* value) {
  vc_id* id = declare_ident(currentscope, name, ID_NET);
  if (!id) return;
  list_append(id, decl_list);
  // The delay is not stored on the net here; it goes to the assignment below together with the
  // strength.
  set_net_type(id, false);
  vc_id* record = receiving_record(id);
  // Bits come before the assignment, which is handed this same record as its target.
  give_bits(record, decl_net_range);
  process_netdecl_assign(record, value, current_module_id, decl_strength, decl_delay);
}

xreflist* declare_reg_list(xreflist* regvars, vc_range* range) {
  xreflist* ids = makelist();
  // The result is never null: no variables give an empty list.
  if (!regvars) return ids;
  for (xreflist* c = regvars->next; c != regvars; c = c->next) {
    const auto* rv = static_cast<const vc_regvar*>(c->value);
    vc_id* id = declare_ident(currentscope, rv->name, ID_REG);
    list_append(id, ids);
    vc_id* record = receiving_record(id);
    vc_decl* d = decl_of(record);
    if (!d) continue;
    // The range is common to the whole declaration, the array range belongs to one variable. In
    // "reg [7:0] m[0:15], q" both get 8-bit vectors but only m has an array range.
    d->array_range = rv->array_range;
    if (range) {
      d->is_vector = 1;
      d->bits = make_vector_reg(record, range);
    } else {
      d->is_vector = 0;
      d->bits = make_scalar_snet(record);
    }
  }
  return ids;
}

namespace {

const vc_portexpr* port_expr_of_cell(const xreflist* c) {
  const auto* port = static_cast<const vc_port*>(c->value);
  if (!port) return nullptr;
  if (port->kind == 0) return static_cast<const vc_portexpr*>(port->value);
  // A named port is matched by the expression inside it: .a(b) is found under b, not a.
  if (port->kind == 1 && port->value) return static_cast<const vc_named_port*>(port->value)->expr;
  return nullptr;
}

void collect_names(const vc_portexpr* pe, std::vector<std::string_view>& out) {
  if (!pe) return;
  // The cases must stay in step with check_portexpr. A name missed here is never checked in a long
  // port list. The views point into the parse tree and copy nothing.
  switch (pe->kind) {
    case 0: out.emplace_back(static_cast<const char*>(pe->value)); break;
    case 1: out.emplace_back(static_cast<const vc_portbitselect*>(pe->value)->name); break;
    case 2: out.emplace_back(static_cast<const vc_portpartselect*>(pe->value)->name); break;
    case 3: {
      const auto* members = static_cast<const xreflist*>(pe->value);
      for (const xreflist* c = members->next; c != members; c = c->next) {
        collect_names(static_cast<const vc_portexpr*>(c->value), out);
      }
      break;
    }
    default: break;
  }
}

// The ports of one long port list by the names they mention, so that the
// declaration of each port looks at its own ports only and a module with
// many ports is not checked in quadratic time. Built for the port list of
// the module being parsed and rebuilt when another list is checked.
struct PortNameIndex {
  const xreflist* ports = nullptr;
  std::int32_t count = -1;
  std::unordered_map<std::string_view, std::vector<const xreflist*>> cells;

  const std::vector<const xreflist*>* find(const xreflist* list, std::string_view name) {
    // Another list, or the same list with a changed number of ports, discards the whole index and
    // builds it again.
    if (list != ports || list_element_count(list) != count) {
      ports = list;
      count = list_element_count(list);
      cells.clear();
      std::vector<std::string_view> names;
      for (const xreflist* c = list->next; c != list; c = c->next) {
        names.clear();
        collect_names(port_expr_of_cell(c), names);
        for (std::string_view n : names) {
          std::vector<const xreflist*>& v = cells[n];
          // In {a[0], a[1]} the name a occurs twice, but its cell is stored once, or each select
          // error would be reported twice. Comparing with the last entry is enough because cells
          // are visited in order.
          if (v.empty() || v.back() != c) v.push_back(c);
        }
      }
    }
    const auto it = cells.find(name);
    return it == cells.end() ? nullptr : &it->second;
  }
};

// A list of 16 ports is still scanned directly; 17 ports use the index.
constexpr std::int32_t kIndexedPortLists = 16;

}  // namespace

int check_port_decl(std::string_view name, xreflist* ports, const vc_range* range) {
  if (!ports || list_isempty(ports)) return 0;
  int found = 0;
  if (list_element_count(ports) > kIndexedPortLists) {
    // Static, so that the index built for the first declaration serves the following ones.
    static PortNameIndex index;
    if (const auto* cells = index.find(ports, name)) {
      for (const xreflist* c : *cells) {
        if (check_portexpr(name, port_expr_of_cell(c), range)) found = 1;
      }
    }
    return found;
  }
  for (xreflist* c = ports->next; c != ports; c = c->next) {
    // The scan goes on after a match, because a name may occur in several ports, such as a[3:0]
    // and a[7:4], and each select needs its range check.
    if (check_portexpr(name, port_expr_of_cell(c), range)) found = 1;
  }
  return found;
}

int check_idportdecl_against_concatport(std::string_view name, xreflist* members,
                                        const vc_range* range) {
  if (!members) return 0;
  int found = 0;
  for (xreflist* c = members->next; c != members; c = c->next) {
    // No early exit here either: with a declared [7:0], {a[1], a[9]} matches at a[1] and must
    // still report a[9].
    if (check_portexpr(name, static_cast<const vc_portexpr*>(c->value), range)) found = 1;
  }
  return found;
}

}  // namespace vc
