// The work of the grammar's actions (see vc_actions.h).
#include "vlcc/vc_actions.h"

#include <cstring>
#include <string>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "lib/xpt/xlist.h"
#include "vlcc/vc_assign.h"
#include "vlcc/vc_checks.h"
#include "vlcc/vc_decl.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_lex.h"
#include "vlcc/vc_parse.h"
#include "vlcc/vc_preproc.h"
#include "vlcc/vc_scope.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_udpinit.h"

namespace vc {

// The open/closed state of the module and UDP being parsed (vc_parse.cpp).
void set_module_open(bool open);
void set_udp_open(bool open);

namespace {

// Per UDP: the table's first entry was checked, the input count error was
// reported.
bool udp_first_entry_seen = false;
// Without this flag a UDP whose rows all have the wrong width would repeat error 32 for each row.
// act_udp_begin clears it, so the next UDP can report again.
bool udp_length_reported = false;

// Having no current input file counts as reading source. act_master and act_formal look names up
// in the module and UDP tables only when this holds.
bool reading_source() { return !current_ifile || current_ifile->kind == MDO_SOURCE; }

// Null while no module is open. Actions that file something into the module test for this and
// otherwise drop the item.
vc_module* current_module() { return current_module_id ? module_of(current_module_id) : nullptr; }

// act_gate_instance_begin and act_module_instance_begin raise in_terminal_list and the matching
// end actions lower it. A syntax error in between skips the end action, and a flag left raised
// would make later expressions accept hierarchical names as if they stood in a terminal list.
void reset_lists_state() {
  in_terminal_list = 0;
  in_edge_descriptor = 0;
}

// The kind decides what value points to: 0 is the id itself, 1 a bit select, 2 a part select,
// matching the make_PT calls in act_pt_ident, act_pt_bit and act_pt_part. Those return null for an
// undeclared name, so a null terminal is normal input here.
vc_id* pt_id(const vc_PT* pt) {
  if (!pt || !pt->value) return nullptr;
  switch (pt->kind) {
    case 0: return static_cast<vc_id*>(pt->value);
    case 1: return static_cast<vc_bitselect*>(pt->value)->id;
    case 2: return static_cast<vc_partselect*>(pt->value)->id;
    default: return nullptr;
  }
}

vc_PT* first_pt(xreflist* list) {
  if (!list || list_isempty(list)) return nullptr;
  // A parallel path (=>) has one source. Extra ones are reported, and the first is still returned
  // so that parsing can go on.
  if (list_element_count(list) > 1) vcmsg(SEV_SOURCE_ERROR, 36);
  return static_cast<vc_PT*>(list->next->value);
}

// A null expression gives 0. A real is cut toward zero, so 2.5 gives 2; it goes through 32 bits
// first because converting a real straight to a type too small for it is undefined in C++.
std::int16_t sixteen(const vc_expr* e) {
  if (!e) return 0;
  if (e->kind == EX_REAL) return static_cast<std::int16_t>(static_cast<std::int32_t>(e->a.r));
  return static_cast<std::int16_t>(e->a.i);
}

}  // namespace

// --- Directives ------------------------------------------------------------

void act_timescale(vc_expr* unit, vc_token* unit_text, vc_expr* prec, vc_token* prec_text) {
  const std::string unit_name = unit_text ? unit_text->text : std::string();
  build_timescale(sixteen(unit), unit_name, sixteen(prec), prec_text ? prec_text->text : "");
}

void act_kypprimitive(vc_token* name) {
  std::string lowered = name->text;
  // The conversion works in place, so it runs on a copy and the token keeps its spelling.
  utol(lowered.data());
  // An unknown name stores null here, so the gate chosen by an earlier directive is dropped as
  // well as the error being reported.
  kyp_seq_prim = find_kypgate(lowered.c_str());
  if (!kyp_seq_prim) vcmsg(SEV_SOURCE_ERROR, 22, lowered);
}

void act_default_nettype(int code) {
  // Supply nets are refused with a warning, and the default net type in force before the directive
  // stays.
  if (code == NET_SUPPLY0 || code == NET_SUPPLY1) {
    vcmsg(SEV_SOURCE_WARNING, 3);
    return;
  }
  default_nettype = static_cast<std::uint8_t>(code);
}

// --- Modules ---------------------------------------------------------------

void act_module_begin(vc_token* name) {
  vc_declare_module(name->text);
  set_module_open(true);
}

void act_module_ports(xreflist* ports) {
  ports = check_port_list(ports);
  // An empty pair of parentheses can arrive as a list with one null entry. It is replaced by the
  // empty list so that the module has zero ports and not one nameless port.
  if (list_element_count(ports) == 1 && ports->next->value == nullptr) ports = empty_list;
  module_of(current_module_id)->ports = ports;
}

void act_module_end() {
  reset_lists_state();
  // Processing runs while the module is still marked open; the mark is cleared afterwards.
  vc_process_module();
  set_module_open(false);
}

// A module broken off by a syntax error takes the same path as a finished one, so it is still
// processed and closed.
void act_module_recover() { act_module_end(); }

// Clears just the list flags. The module or UDP being parsed stays open and parsing continues
// inside it.
void act_parse_recover() { reset_lists_state(); }

// Declares the port name before its expression is known; act_named_port later stores the
// expression in the id returned here and builds the port.
vc_id* act_named_port_begin(vc_token* name) {
  port_name_buf = name->text;
  return declare_ident(currentscope, port_name_buf, ID_PORTNAME);
}

vc_port* act_named_port(vc_id* port_name, vc_portexpr* expr) {
  port_name->detail = expr;
  return makeport(1, make_named_port(port_name->name, expr));
}

// --- Declarations ----------------------------------------------------------

vc_id* act_parameter(vc_token* name, std::int32_t idclass) {
  vc_id* id = declare_ident(currentscope, name->text, idclass);
  // Names of any other class, such as specify parameters, are declared in the scope but kept out
  // of the module's parameter dictionary. The value is still missing at this point;
  // act_set_parameter adds it.
  if (idclass == ID_PARAMETER && current_module()) {
    dict_insert(id->name, current_module()->parameter_dict, id);
  }
  return id;
}

void act_set_parameter(vc_id* id, vc_expr* value) {
  if (vc_param* p = param_of(id)) p->value = value;
}

// Opens a port declaration: the names are gathered in decl_list until act_port_decl_end moves them
// to the module. Clearing the range keeps that of the previous declaration from leaking into this
// one.
void act_port_decl_begin(std::int32_t idclass) {
  decl_class = idclass;
  decl_list = makelist();
  decl_port_range = nullptr;
}

void act_port_decl_end() {
  vc_module* m = current_module();
  if (!m) return;
  // Any class other than input or output falls through to the inouts.
  xreflist* target = decl_class == ID_INPUT ? m->inputs : decl_class == ID_OUTPUT ? m->outputs : m->inouts;
  list_concat(target, decl_list);
  decl_list = nullptr;
}

// Resets each attribute a net declaration can carry, since these are globals: a delay, strength or
// range left from the previous declaration would otherwise apply to these nets too.
void act_net_decl_begin(int net_type) {
  decl_net_type = static_cast<std::uint8_t>(net_type);
  decl_list = makelist();
  decl_class = ID_NET;
  decl_charge = 1;
  decl_strength = nullptr;
  decl_net_range = nullptr;
  decl_delay = nullptr;
}

void act_net_decl_end() {
  if (vc_module* m = current_module()) list_concat(m->nets, decl_list);
  decl_list = nullptr;
}

void act_reg_decl(vc_range* range, xreflist* regvars) {
  xreflist* ids = declare_reg_list(regvars, range);
  if (vc_module* m = current_module()) list_concat(m->regs, ids);
}

void act_ignored_decl(const char* what) {
  decl_class = ID_SYSDUMMY;
  print_beahvior_warn(what);
}

void act_specify() {
  vc_module* m = current_module();
  // Several specify blocks in one module share a single record, so the paths of later blocks are
  // appended to those of the first. A block without paths still creates the record.
  if (m && !m->specblock) m->specblock = make_specblock(current_module_id);
}

// --- Instances -------------------------------------------------------------

void act_gate_type(int) { save_lineno = yylineno; }

void act_gate_instance_begin(vc_token* name) {
  // While this is set, act_hname_primary, act_bit_primary and act_part_primary accept hierarchical
  // names.
  in_terminal_list = 1;
  // An unnamed gate leaves null here, which tells act_gate_instance_end to declare an anonymous
  // instance.
  current_instance = name ? declare_ident(currentscope, name->text, ID_GATE_INSTANCE) : nullptr;
}

vc_id* act_gate_instance_end(xreflist* terminals) {
  in_terminal_list = 0;
  vc_id* id = current_instance ? current_instance : declare_anonymous_instance(ID_GATE_INSTANCE);
  current_instance = nullptr;
  if (vc_inst* inst = inst_of(id)) inst->connections = make_port_connect_list(0, terminals);
  if (supress_faults) id->flags |= INSTFLAG_SUPPRESS_FAULTS;
  // Gate instances are filed one at a time here, unlike module instances, which
  // act_module_statement files as a whole list. That is why act_gate_statement can free its list
  // afterwards.
  if (vc_module* m = current_module()) list_append(id, m->gate_instances);
  return id;
}

namespace {

// Gives the cells of a statement's own list back to the base list pool once
// the statement is filed (its values stay where the instances keep them).
void free_statement_list(xreflist* list) { list_free_emptyhead(list_freecells(list)); }

}  // namespace

void act_gate_statement(int type, xreflist* ddps, xreflist* instances) {
  const vc_gate_descr* gate = get_gate(type);
  gate_decl_check(gate, ddps, instances);
  // Must come before the two lists are freed below, because it reads the delays and the instances
  // from them.
  component_instantiation(gate->name, ddps, instances, save_lineno);
  // Each instance is already in the module's gate list and holds its delay
  // and strength records itself.
  free_statement_list(ddps);
  free_statement_list(instances);
}

void act_master(vc_token* name) {
  save_lineno = name->line;
  current_master = nullptr;
  if (reading_source()) {
    // Modules are searched before UDPs, so a module wins if both tables hold the name.
    current_master = static_cast<vc_id*>(dict_get(name->text.c_str(), moduletab));
    if (!current_master) current_master = static_cast<vc_id*>(dict_get(name->text.c_str(), udptab));
  }
  // A master not found, or not looked up, is kept by name alone, in a copy that does not depend on
  // the token.
  current_master_name = current_master ? current_master->name : vcstrdup(name->text);
}

void act_module_instance_begin(vc_token* name) {
  in_terminal_list = 1;
  current_instance = name ? declare_ident(currentscope, name->text, ID_INSTANCE) : nullptr;
}

vc_id* act_module_instance_end(vc_port_connect_list* connections) {
  in_terminal_list = 0;
  vc_id* id = current_instance ? current_instance : declare_anonymous_instance(ID_INSTANCE);
  current_instance = nullptr;
  if (vc_inst* inst = inst_of(id)) inst->connections = connections;
  if (supress_faults) id->flags |= INSTFLAG_SUPPRESS_FAULTS;
  // The id is only returned, not filed; act_module_statement adds the whole instance list to the
  // module.
  return id;
}

vc_port_connect_list* act_ordered_connections(xreflist* connections) {
  // For an instance written with empty parentheses the list holds one null entry. That has to mean
  // no connections, not one unconnected first port.
  if (list_element_count(connections) == 1 && connections->next->value == nullptr) {
    return make_port_connect_list(0, empty_list);
  }
  return make_port_connect_list(0, connections);
}

// Returns the master's own name string when the master is a module already declared and has that
// name in its scope, otherwise a fresh copy. The result may therefore belong to a declaration, and
// a caller must not free it.
char* act_formal(vc_token* name) {
  if (reading_source() && current_master && current_master->idclass == ID_MODULE) {
    if (vc_id* id = finddecl_in_scope(name->text, module_of(current_master)->scope)) {
      return id->name;
    }
  }
  return vcstrdup(name->text);
}

void act_module_statement(xreflist* ddps, xreflist* instances) {
  component_instantiation(current_master_name, ddps, instances, save_lineno);
  if (vc_module* m = current_module()) {
    // The cells move into the module's list here, so the statement's list is freed only in the
    // other branch. Freeing it here too would pull cells out from under the module.
    list_concat(m->instances, instances);
  } else {
    free_statement_list(instances);
  }
  free_statement_list(ddps);
}

// --- Expressions -----------------------------------------------------------

vc_sel act_sel_start(vc_token* name) {
  vc_sel s{};
  // A flags value of 2 is the mark act_hname_join leaves on a dotted name. Such a name is not
  // looked up, so it is carried as text; a plain name ends up with an id, or with text if
  // undeclared.
  s.hier = name->flags == 2;
  if (!s.hier) s.id = finddecl(name->text, currentscope);
  if (!s.id) s.name = vcstrdup(name->text);
  return s;
}

vc_expr* act_hname_primary(vc_token* name) {
  if (name->flags != 2) return make_ident_expr(name->text, ID_NET);
  if (in_terminal_list) return make_text_expr(EX_HIERNAME, name->text);
  vcmsg(SEV_SOURCE_ERROR, 11, "hierarchical name other than in instance terminal list");
  return nullptr;
}

vc_expr* act_bit_primary(vc_sel sel, vc_expr* index) {
  if (sel.hier) {
    if (in_terminal_list) {
      // The hierarchical name is passed on as text, since act_sel_start found no id for it.
      return makeexpr(EX_HIERBITSELECT, 0, 0.0, makeportbitselect(sel.name, index), nullptr, nullptr);
    }
    vcmsg(SEV_SOURCE_ERROR, 11, "hierarchical name other than in instance terminal list");
    return nullptr;
  }
  if (!sel.id) {
    vcmsg(SEV_SOURCE_ERROR, 4, sel.name);
    return nullptr;
  }
  return makeexpr(EX_BITSELECT, 0, 0.0, makebitselect(sel.id, index), nullptr, nullptr);
}

vc_expr* act_part_primary(vc_sel sel, vc_expr* left, vc_expr* right) {
  if (sel.hier) {
    if (in_terminal_list) {
      return makeexpr(EX_HIERPARTSELECT, 0, 0.0, makeportpartselect(sel.name, left, right), nullptr,
                      nullptr);
    }
    vcmsg(SEV_SOURCE_ERROR, 11, "hierarchical name other than in instance terminal list");
    return nullptr;
  }
  if (!sel.id) {
    vcmsg(SEV_SOURCE_ERROR, 4, sel.name);
    return nullptr;
  }
  return makeexpr(EX_PARTSELECT, 0, 0.0, makepartselect(sel.id, left, right), nullptr, nullptr);
}

vc_expr* act_sysname_primary() {
  constexpr const char* kDummy = "KYP_SYS_DUM";
  // Declared on first use and found again afterwards, so repeated system calls seen from one scope
  // share one placeholder.
  if (!finddecl(kDummy, currentscope)) declare_ident(currentscope, kDummy, ID_SYSDUMMY);
  print_beahvior_warn("'system task' ");
  return make_ident_expr(kDummy, ID_SYSDUMMY);
}

vc_expr* act_mintypmax(vc_expr* min, vc_expr* typ, vc_expr* max) {
  check_mintypmax(min, typ, max);
  return makeexpr(EX_MINTYPMAX, 0, 0.0, min, typ, max);
}

vc_token* act_hname_join(vc_token* head, vc_token* tail) {
  // Extends the head token in place: joining "u1.u2" with "n" leaves "u1.u2.n" in head, while tail
  // is unchanged.
  head->text += '.';
  head->text += tail->text;
  head->flags = 2;
  return head;
}

vc_lval* act_lval_ident(vc_token* name) {
  vc_id* id = finddecl(name->text, currentscope);
  if (!id) {
    vcmsg(SEV_SOURCE_ERROR, 4, name->text);
    return nullptr;
  }
  return make_lval(LV_IDENT, id);
}

vc_lval* act_lval_bit(vc_sel sel, vc_expr* index) {
  // A hierarchical target also ends here, because act_sel_start gives it no id; the error then
  // names the full dotted text.
  if (!sel.id) {
    vcmsg(SEV_SOURCE_ERROR, 4, sel.name);
    return nullptr;
  }
  return make_lval(LV_BITSELECT, makebitselect(sel.id, index));
}

vc_lval* act_lval_part(vc_sel sel, vc_expr* left, vc_expr* right) {
  if (!sel.id) {
    vcmsg(SEV_SOURCE_ERROR, 4, sel.name);
    return nullptr;
  }
  return make_lval(LV_PARTSELECT, makepartselect(sel.id, left, right));
}

// --- Specify blocks --------------------------------------------------------

vc_PT* act_pt_ident(vc_token* name) {
  vc_id* id = finddecl(name->text, currentscope);
  if (!id) {
    vcmsg(SEV_SOURCE_ERROR, 4, name->text);
    return nullptr;
  }
  return make_PT(0, id);
}

vc_sel act_pt_sel_start(vc_token* name) {
  vc_sel s{};
  s.id = finddecl(name->text, currentscope);
  if (!s.id) s.name = vcstrdup(name->text);
  return s;
}

vc_PT* act_pt_bit(vc_sel sel, vc_expr* index) {
  if (!sel.id) {
    vcmsg(SEV_SOURCE_ERROR, 4, sel.name);
    return nullptr;
  }
  return make_PT(1, makebitselect(sel.id, index));
}

vc_PT* act_pt_part(vc_sel sel, vc_expr* left, vc_expr* right) {
  if (!sel.id) {
    vcmsg(SEV_SOURCE_ERROR, 4, sel.name);
    return nullptr;
  }
  return make_PT(2, makepartselect(sel.id, left, right));
}

vc_PT* act_check_terminal(vc_PT* terminal, int kind) {
  const vc_id* id = pt_id(terminal);
  // The check only warns, and only when all warnings are selected. The terminal is returned
  // unchanged in each case, so a path with a doubtful terminal is still built.
  if (!all_warnings_selected || !id) return terminal;
  const std::int32_t c = id->idclass;
  switch (kind) {
    case SPEC_IN:
      if (!(c & (ID_INPUT | ID_INOUT))) vcmsg(SEV_SOURCE_WARNING, 4, id->name);
      break;
    case SPEC_OUT:
      if (!(c & (ID_OUTPUT | ID_INOUT))) vcmsg(SEV_SOURCE_WARNING, 5, id->name);
      break;
    default:
      if (!(c & (ID_INPUT | ID_OUTPUT | ID_INOUT))) vcmsg(SEV_SOURCE_WARNING, 6, id->name);
      break;
  }
  return terminal;
}

vc_path* act_path(int kind, xreflist* inputs, int polarity, void* outputs) {
  // The input argument depends on the kind: a single terminal for a parallel path such as (a =>
  // y), the whole list for a full path such as (a, b *> y, z). Code reading the path must test the
  // kind before using it.
  if (kind == 0) return make_path(0, first_pt(inputs), static_cast<std::uint8_t>(polarity), outputs);
  return make_path(1, inputs, static_cast<std::uint8_t>(polarity), outputs);
}

vc_es_pathdecl* act_es_path(int edge, xreflist* inputs, int full, void* outputs, int polarity,
                            vc_expr* data) {
  vc_path* path = act_path(full ? 1 : 0, inputs, polarity, outputs);
  // The condition and the delays are still null; act_es_path_decl fills them in once they have
  // been parsed.
  return make_es_pathdecl(nullptr, edge, data, path, nullptr);
}

vc_pathdelval* act_path_delay(xreflist* values) {
  vc_expr* v[12] = {};
  const int n = list_element_count(values);
  // Other counts yield no delay record. The test also bounds the copy loop below, since v has room
  // for twelve values.
  if (n != 1 && n != 2 && n != 3 && n != 6 && n != 12) return nullptr;
  int i = 0;
  for (xreflist* c = values->next; c != values; c = c->next) v[i++] = static_cast<vc_expr*>(c->value);
  const auto count = static_cast<std::uint8_t>(n);
  switch (n) {
    case 1:
      // One value serves all twelve transitions.
      return make_pathdelval(count, v[0], v[0], v[0], v[0], v[0], v[0], v[0], v[0], v[0], v[0], v[0], v[0]);
    case 2:  // rise, fall
      // The slots stand for 0-1, 1-0, 0-z, z-1, 1-z and z-0. Transitions toward 1 use the rise
      // value, those toward 0 the fall value, and turning off from 0 uses rise, from 1 fall.
      return make_pathdelval(count, v[0], v[1], v[0], v[0], v[1], v[1], nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
    case 3:  // rise, fall, turn-off
      // With (7, 2.5, 1) the six slots become 7, 2.5, 1, 7, 1, 2.5: both turn-off slots take the
      // third value. The count stays 3, which records how many values the source gave.
      return make_pathdelval(count, v[0], v[1], v[2], v[0], v[2], v[1], nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
    default:  // six or twelve transitions in order
      // With six values, v[6] to v[11] are still null from the initializer.
      return make_pathdelval(count, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                             v[10], v[11]);
  }
}

void act_simple_path(vc_path* path, vc_pathdelval* delays) {
  vc_module* m = current_module();
  // Simple, level-sensitive and edge-sensitive paths go to three separate lists, so source order
  // is kept within a kind but not between kinds.
  if (m && m->specblock) list_append(make_pathdecl(path, delays), m->specblock->paths);
}

void act_ls_path(vc_expr* condition, vc_path* path, vc_pathdelval* delays) {
  vc_module* m = current_module();
  if (m && m->specblock) {
    list_append(make_ls_pathdecl(condition, path, delays), m->specblock->ls_paths);
  }
}

void act_es_path_decl(vc_expr* condition, vc_es_pathdecl* path, vc_pathdelval* delays) {
  path->condition = condition;
  path->delays = delays;
  vc_module* m = current_module();
  if (m && m->specblock) list_append(path, m->specblock->es_paths);
}

int act_edge_number() {
  const char* t = vc_token_text();
  // Compares the spelling, not the value: 1 and 01 are the same number, but only the two-digit
  // form names an edge.
  return std::strcmp(t, "01") == 0 || std::strcmp(t, "10") == 0;
}

// --- UDPs ------------------------------------------------------------------

void act_udp_begin(vc_token* name) {
  // Comes first because the later UDP actions reach the UDP through current_UDP_id.
  vc_declare_UDP(name->text);
  set_udp_open(true);
  udp_first_entry_seen = false;
  udp_length_reported = false;
  decl_class = ID_UDP_TERMINAL;
  decl_list = makelist();
}

void act_udp_terminals() {
  vc_udp* u = udp_of(current_UDP_id);
  u->terminals = decl_list;
  // The terminal list includes the output, so three terminals mean two inputs. act_table_entry
  // checks the row widths against this count.
  u->input_count = list_element_count(decl_list) - 1;
  decl_list = nullptr;
  // The circuit loader evaluates UDP tables of at most 16 inputs.
  constexpr std::int32_t kMaxUdpInputs = 16;
  if (u->input_count > kMaxUdpInputs) {
    vcmsg(SEV_SOURCE_ERROR, 12, "UDP `" + std::string(current_UDP_id->name) + "' with " +
          std::to_string(u->input_count) + " inputs",
          "at most " + std::to_string(kMaxUdpInputs) + " inputs are supported");
  }
}

void act_udp_output(vc_token* name) {
  udp_of(current_UDP_id)->output = declare_ident(currentscope, name->text, ID_UDP_OUTPUT);
}

void act_udp_reg(vc_token* name) {
  vc_id* id = declare_ident(currentscope, name->text, ID_UDP_REG);
  // Sets the default start value; act_udp_initial overwrites it if the UDP has an initial
  // statement.
  set_udp_reg_init(id, get_udp_default_val());
  udp_of(current_UDP_id)->reg = id;
}

void act_udp_inputs_begin() {
  decl_class = ID_UDP_INPUT;
  decl_list = makelist();
}

void act_udp_inputs_end() {
  // Appends, so the inputs of several input declarations add up.
  list_concat(udp_of(current_UDP_id)->input_decls, decl_list);
  decl_list = nullptr;
}

void act_udp_initial(vc_token* name, vc_expr* value) {
  vc_id* id = finddecl(name->text, currentscope);
  if (!id) {
    vcmsg(SEV_SOURCE_ERROR, 4, name->text);
  } else if (id == udp_of(current_UDP_id)->reg) {
    set_udp_reg_init(id, get_udp_init_val(value));
  } else {
    vcmsg(SEV_SOURCE_ERROR, 20, name->text);
  }
}

void act_table_begin() {
  udp_first_entry_seen = false;
}

xreflist* act_table_entry(xreflist* inputs, int current, int next) {
  vc_udp* u = udp_of(current_UDP_id);
  // A negative current state marks a row without a state column, that is, a combinational one.
  const bool sequential = current >= 0;
  // The row form is compared with the presence of a reg for the first row only, so a table of the
  // wrong kind gives one error and not one per row.
  if (!udp_first_entry_seen) {
    udp_first_entry_seen = true;
    if (!sequential && u->reg) vcmsg(SEV_SOURCE_ERROR, 34);
    if (sequential && !u->reg) vcmsg(SEV_SOURCE_ERROR, 35);
  }
  // Counted before the state and output symbols are appended below, which would make the row look
  // too wide.
  const int n = list_element_count(inputs);
  if (n != u->input_count && !udp_length_reported) {
    udp_length_reported = true;
    vcmsg(SEV_SOURCE_ERROR, 32, n, u->input_count);
  }
  // The finished row is the inputs, then the current state if there is one, then the next state:
  // two inputs give four symbols in a sequential row and three in a combinational one.
  if (sequential) list_append(make_udpsymbol(static_cast<std::uint8_t>(current), 0, 0), inputs);
  list_append(make_udpsymbol(static_cast<std::uint8_t>(next), 0, 0), inputs);
  return inputs;
}

void act_udp_end(xreflist* table) {
  reset_lists_state();
  vc_process_UDP(table);
  set_udp_open(false);
}

// After a syntax error the UDP is processed with a null table in place of its rows, then closed as
// usual.
void act_udp_recover() { act_udp_end(nullptr); }

void act_dropped(const char* what) { print_beahvior_warn(what); }

}  // namespace vc
