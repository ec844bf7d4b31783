// The .smo/.sms/.err writer (see vh_smo.h).
#include "vhcc/vh_smo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "lib/xpt/xpt_endian.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_tempfiles.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_models.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scanner.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_types.h"

namespace vh {

std::vector<std::string> smo_sms_calls;
std::vector<slisp_object*> smo_sms_statements;

namespace {

constexpr const char* kModule = "smo";
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxGeneric = 1023;
constexpr std::size_t kMaxPorts = 32767;

bool writer_on = true;
std::string mes_file;
std::vector<std::string> written_here;
std::vector<std::string> err_files_written;  // the .err files of this run
// The .smo/.sms files of $WORK that did not exist before this run: a run
// stopped by a signal removes them (the library keeps them otherwise).
std::vector<std::string> work_files_made;
// The entity's .err file, created (under a temporary name) when the entity's
// writing starts and put into place whole at its end.
std::unique_ptr<xpt_outfile> err_out;
int err_count = 0;
int warning_count = 0;

// One net of the entity: the identifier naming it, its role (0 internal,
// 1 output, 2 input, 3 bidirectional port) and its reader and driver counts.
struct net_record {
  id_record* id;
  int role;
  int readers = 0;
  int drivers = 0;
};

// One instance as written.
struct smo_component {
  id_record* label = nullptr;
  const char* component = "";
  std::int32_t size = 0;
  std::int32_t type = 0;
  std::vector<id_record*> actuals;
  bool has_assoc = false;
  std::vector<std::string> assoc;     // formal names, in pin order
  std::vector<std::string> generics;  // postfix texts
  std::int32_t assoc_bytes = 0;
  std::int32_t generic_bytes = 0;
  const prim_desc* prim = nullptr;
  model_record* model = nullptr;
};

// The writer state of the entity being written (reset for every entity).
struct writer_state {
  id_record* entity = nullptr;
  std::string entity_name;
  std::vector<net_record> nets;                  // net n at index n - 1
  std::unordered_map<id_record*, int> number_of; // identifier -> net number
  std::vector<id_record*> outputs, inputs, bidirectional;
  std::vector<smo_component> comps;
  std::int32_t el_sec_sz = 0;
  std::string err_text;  // the .err file's warning blocks, written at the end
  std::string too_large;  // why the entity cannot be written, empty when it can
};
writer_state W;

// ---- Byte building ------------------------------------------------------

void put16(std::string& out, std::int32_t v) {
  unsigned char b[2];
  xpt_put_be16s(b, static_cast<std::int16_t>(v));
  out.append(reinterpret_cast<char*>(b), 2);
}

void put32(std::string& out, std::int32_t v) {
  unsigned char b[4];
  xpt_put_be32s(b, v);
  out.append(reinterpret_cast<char*>(b), 4);
}

std::int32_t counted_size(std::size_t length) { return 2 + static_cast<std::int32_t>((length + 1) & ~std::size_t{1}); }

std::string upper(const std::string& s) {
  std::string u = s;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

std::string lower(const char* s) {
  std::string l = s ? s : "";
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return l;
}

// One counted string: even length, upper-case text, a zero byte after an
// odd text.
void put_counted(std::string& out, const std::string& text) {
  const std::size_t even = (text.size() + 1) & ~std::size_t{1};
  put16(out, static_cast<std::int32_t>(even));
  out += upper(text);
  if (even != text.size()) out += '\0';
}

// A name of at most 255 characters; a longer one makes the entity
// unwritable (checked while the entity is prepared).
void put_upper_name(std::string& out, const char* name) { put_counted(out, name ? name : ""); }

void check_name(const char* name) {
  if (name && std::strlen(name) > kMaxName && W.too_large.empty())
    W.too_large = std::string("the name `") + name + "' is longer than 255 characters";
}

const char* name_of(id_record* id) { return id && id->name ? id->name : ""; }

std::string display(id_record* id) {
  if (!id || !id->name) return "";
  char* d = underscore_to_index(id->name);
  return d ? d : id->name;
}

// ---- Nets -----------------------------------------------------------------

int net_of(id_record* id) {
  auto it = W.number_of.find(id);
  return it == W.number_of.end() ? 0 : it->second;
}

int number_net(id_record* id, int role) {
  if (int n = net_of(id)) return n;
  W.nets.push_back({id, role});
  const int n = static_cast<int>(W.nets.size());
  W.number_of.emplace(id, n);
  return n;
}

net_record& net(int n) { return W.nets[static_cast<std::size_t>(n - 1)]; }

// The element identifier "name(i)" of a vector signal, created as a bit
// signal in the current scope when it does not exist.
id_record* signal_element(id_record* signal, std::int32_t i) {
  char* name = get_pin_element(signal->name, i);
  scope_record* from = currentscope;
  id_record* e = search_an_IDtree(from, name, IC_SIGNAL);
  if (!e) {
    e = create_and_insert_id(currentscope, name, IC_SIGNAL, 1, 1, 1, 0);
    if (e) e->type = ptr2bit;
  }
  return e;
}

void number_signal(id_record* signal) {
  if (!signal) return;
  std::int32_t left = 0, right = 0;
  if (signal->type && signal->type->type_class == TC_ARRAY && get_vector_bound(signal, &left, &right)) {
    const std::int32_t step = left > right ? -1 : 1;
    for (std::int64_t i = left;; i += step) {
      if (id_record* e = signal_element(signal, static_cast<std::int32_t>(i))) number_net(e, 0);
      if (i == right) break;
    }
    return;
  }
  number_net(signal, 0);
}

// The port identifiers of one saved pin list (property value
// ((ports first-type))), or of the current list when there is none.
std::vector<id_record*> port_list(id_record* entity, id_record* key, const pin_list& current) {
  slisp_object* head = current.head;
  if (cons_cell* saved = as_cons(get(entity, key))) {
    if (cons_cell* pair = as_cons(saved->car)) head = pair->car;
  }
  std::vector<id_record*> ports;
  for (cons_cell* c = as_cons(head); c; c = as_cons(c->cdr))
    if (id_record* p = as_id(c->car)) ports.push_back(p);
  return ports;
}

std::int32_t first_pin_number(id_record* port) {
  cons_cell* nums = as_cons(get(port, pkey_pin_nums));
  const_record* n = nums ? as_const(nums->car) : nullptr;
  return n ? n->value.i : 0;
}

// ---- Generic-map texts -----------------------------------------------------

bool is_postfix_token(token_record* t) {
  return t && t->text && (std::strcmp(t->text, "+") == 0 || std::strcmp(t->text, "-") == 0 ||
                          std::strcmp(t->text, "/") == 0 || std::strcmp(t->text, "*") == 0);
}

void print_post_expr(std::string& out, slisp_object* e) {
  if (const_record* c = as_const(e)) {
    out += std::to_string(c->value.i) + " ";
  } else if (id_record* id = as_id(e)) {
    out += name_of(id);
    out += ' ';
  } else if (cons_cell* list = as_cons(e)) {
    token_record* t = as_token(list->car);
    cons_cell* operands = as_cons(list->cdr);
    if (is_postfix_token(t) && operands && !operands->cdr && t->text[0] == '-') {
      // Unary minus: 0 - x, which the flattener's evaluator reads.
      out += "0 ";
      print_post_expr(out, operands->car);
      print_post_expr(out, t);
    } else if (is_postfix_token(t) && operands && !operands->cdr && t->text[0] == '+') {
      print_post_expr(out, operands->car);
    } else if (is_postfix_token(t)) {
      for (cons_cell* r = operands; r; r = as_cons(r->cdr)) print_post_expr(out, r->car);
      print_post_expr(out, t);
    } else {
      print_post_expr(out, list->car);
      for (cons_cell* r = as_cons(list->cdr); r; r = as_cons(r->cdr)) print_post_expr(out, r->car);
    }
  } else if (token_record* t = as_token(e)) {
    if (t->text && std::strcmp(t->text, "(") != 0) {
      out += t->text;
      out += ' ';
    }
  }
}

// ---- Preparation -------------------------------------------------------------

// Error 4 for the pseudo-instance of a statement whose behaviour model is
// not built, with the source file and the statement's first line; ends the
// run with status 4 as any missing model does.
[[noreturn]] void refuse_behaviour(id_record* owner) {
  const const_record* first = as_const(get(owner, pkey_line_number));
  const const_record* last = as_const(get(owner, pkey_last_line));
  const id_record* label = owner->link;
  std::string what;
  if (first) {
    what = label && label->name ? "process `" + std::string(label->name) + "'" : std::string("the process");
  } else {
    what = "the selected or conditional signal assignment";
  }
  what += " (behaviour models are off),";
  const int saved = yylineno;
  if (first) yylineno = first->value.i;
  else if (last) yylineno = last->value.i;
  xptMsgManager(package_name, "vhd", SEV_ERROR, 4, what.c_str());
  yylineno = saved;
  std::fflush(stdout);
  if (log_file) std::fflush(log_file);
  std::exit(4);
}

void prepare_instance(smo_component& comp, slisp_object* instance) {
  cons_cell* c = as_cons(instance);
  comp.label = c ? as_id(c->car) : nullptr;
  cons_cell* rest = c ? as_cons(c->cdr) : nullptr;
  id_record* component = rest ? as_id(rest->car) : nullptr;
  comp.component = name_of(component);
  check_name(name_of(comp.label));
  rest = rest ? as_cons(rest->cdr) : nullptr;

  // Type code.
  if ((comp.prim = prim_of_name(comp.component))) {
    comp.type = comp.prim->code;
  } else if (!*comp.component) {
    // The pseudo-instance of a process or of a selected or conditional
    // signal assignment: its behaviour model is not built while behaviour
    // models are off. Say so rather than name an empty component.
    const std::string label = name_of(comp.label);
    const std::string what = (label.empty() ? std::string() : "`" + label + "', ") +
                             "the behaviour of a process, selected or conditional signal assignment "
                             "(behaviour models are off),";
    xptMsgManager(package_name, "smo", SEV_ERROR, 4, what.c_str());
    std::fflush(stdout);
    if (log_file) std::fflush(log_file);
    std::exit(4);
  } else if (component && component->mark == 'P') {
    // A process (or a selected or conditional signal assignment) of this
    // architecture: its behaviour model is not built while behaviour models
    // are off. Name the statement by its source line, not by its model name.
    refuse_behaviour(component);
  } else {
    comp.model = search_model(comp.component);
    comp.type = comp.model->model_number > 0 ? 1024 + comp.model->model_number : 1 - comp.model->model_number;
    check_name(comp.model->name.c_str());
  }

  // Generic maps.
  for (cons_cell* g = rest ? as_cons(rest->car) : nullptr; g; g = as_cons(g->cdr)) {
    std::string text;
    print_post_expr(text, g->car);
    if (text.size() > kMaxGeneric && W.too_large.empty())
      W.too_large = "a generic-map text of instance `" + std::string(name_of(comp.label)) +
                    "' is longer than 1023 characters";
    comp.generic_bytes += counted_size(text.size());
    comp.generics.push_back(std::move(text));
  }

  // Actuals.
  cons_cell* first = rest ? as_cons(rest->cdr) : nullptr;
  if (first) {
    cons_cell* pair = as_cons(first->car);
    comp.has_assoc = pair && as_id(pair->cdr);
  }
  for (cons_cell* a = first; a; a = as_cons(a->cdr)) {
    slisp_object* actual = a->car;
    if (cons_cell* pair = as_cons(actual); pair && as_id(pair->cdr)) {
      if (comp.has_assoc) {
        const char* formal = name_of(as_id(pair->cdr));
        check_name(formal);
        comp.assoc.emplace_back(formal);
        comp.assoc_bytes += counted_size(std::strlen(formal));
      }
      actual = pair->car;
    }
    id_record* id = as_id(actual);
    if (!id || id == stdpas_open_id) {
      static char open_name[] = "open";
      id = make_id(IC_SIGNAL, open_name);
      id->type = ptr2bit;
    }
    check_name(name_of(id));
    number_net(id, 0);
    comp.actuals.push_back(id);
  }

  // The supply net of PULLUP and PULLDOWN.
  if (comp.type == 103 || comp.type == 104) {
    static char supply1[] = "KYP_SUPPLY1";
    static char supply0[] = "KYP_SUPPLY0";
    char* name = comp.type == 103 ? supply1 : supply0;
    id_record* supply = search_an_IDtree(currentscope, name, IC_SIGNAL);
    if (!supply) {
      scope_record* scope = W.entity->own_scope ? W.entity->own_scope : currentscope;
      supply = create_and_insert_id(scope, name, IC_SIGNAL, 1, 1, 1, 0);
      if (supply) supply->type = ptr2bit;
    }
    if (supply) {
      number_net(supply, 0);
      comp.actuals.push_back(supply);
    }
  }
  const std::int32_t pins = static_cast<std::int32_t>(comp.actuals.size());
  std::int32_t size = comp.generic_bytes + comp.assoc_bytes + 8 * pins + 20;
  if (size % 4) size += 4 - size % 4;
  comp.size = size;
  W.el_sec_sz += size;
}

void init_smo_sms(id_record* entity, slisp_object* instances) {
  W = writer_state{};
  W.entity = entity;
  W.entity_name = lower(entity->name);
  err_count = warning_count = 0;
  err_out = std::make_unique<xpt_outfile>();
  struct stat st{};
  const bool directory = ::stat(mes_file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);  // never replaced
  if (directory || !err_out->open(mes_file)) {
    err_out.reset();
    xptMsgManager(package_name, kModule, SEV_ERROR, 0, mes_file.c_str());
  }

  reset_models();
  h_flag = 225;
  check_name(entity->name);

  W.outputs = port_list(entity, pkey_outputs, output_pins);
  W.inputs = port_list(entity, pkey_inputs, input_pins);
  W.bidirectional = port_list(entity, pkey_bidirectional, bidirectional_pins);
  for (id_record* p : W.outputs) net(number_net(p, 1)).role = 1;
  for (id_record* p : W.inputs) net(number_net(p, 2)).role = 2;
  for (id_record* p : W.bidirectional) net(number_net(p, 3)).role = 3;
  for (auto* list : {&W.outputs, &W.inputs, &W.bidirectional})
    for (id_record* p : *list) check_name(name_of(p));
  if (W.outputs.size() + W.inputs.size() + W.bidirectional.size() > kMaxPorts && W.too_large.empty())
    W.too_large = "more than 32767 ports";

  // Declared signals, in declaration order: each item is a declaration's
  // (identifier-list type).
  for (cons_cell* s = as_cons(get(entity, pkey_signal)); s; s = as_cons(s->cdr)) {
    cons_cell* item = as_cons(s->car);
    cons_cell* ids = item && as_cons(item->car) ? as_cons(item->car) : item;
    for (; ids; ids = as_cons(ids->cdr)) number_signal(as_id(ids->car));
    if (id_record* single = as_id(s->car)) number_signal(single);
  }

  for (cons_cell* i = as_cons(instances); i; i = as_cons(i->cdr)) {
    W.comps.emplace_back();
    prepare_instance(W.comps.back(), i->car);
  }
}

// ---- The element pass --------------------------------------------------------

// Counts one pin on its net (and the alias's) and returns the net number
// written for it.
int count_pin(const smo_component& comp, id_record* actual, int mode, bool warn_input_use) {
  net_record& own = net(net_of(actual));
  id_record* alias = get_eventual_net_alias(actual);
  const char* label = name_of(comp.label);
  if (mode == 1) {
    ++own.drivers;
    if (own.role == 2)
      xptMsgManager(package_name, kModule, SEV_WARNING, 0, display(actual).c_str(), name_of(W.entity),
                    comp.component, label, display(actual).c_str());
    if (alias) {
      const int a = number_net(alias, 0);
      ++net(a).drivers;
      ++net(net_of(actual)).readers;
    }
  } else if (mode == 2) {
    ++own.readers;
    if (own.role == 1 && warn_input_use)
      xptMsgManager(package_name, kModule, SEV_WARNING, 1, display(actual).c_str(), name_of(W.entity),
                    comp.component, label, display(actual).c_str());
  } else {
    ++own.readers;
    ++own.drivers;
  }
  return alias ? number_net(alias, 0) : net_of(actual);
}

bool primitive_pins(std::string& out, const smo_component& comp) {
  const prim_desc& p = *comp.prim;
  const std::size_t letters = std::strlen(p.directions);
  for (std::size_t i = 0; i < comp.actuals.size(); ++i) {
    id_record* a = comp.actuals[i];
    int mode = 2;
    bool warn = true;
    if (i < letters) {
      mode = p.directions[i] == 'O' ? 1 : p.directions[i] == 'B' ? 0 : 2;
    } else {
      warn = p.variable_inputs != 0;
    }
    const int n = count_pin(comp, a, mode, warn);
    put32(out, mode);
    put32(out, n);
  }
  const std::int32_t actuals = static_cast<std::int32_t>(comp.actuals.size());
  if ((p.code == 66 && actuals % 3 != 0) || (p.code == 68 && (actuals < 7 || (actuals - 7) % 3 != 0)))
    xptMsgManager(package_name, kModule, SEV_ERROR, 5, comp.component, name_of(comp.label), comp.component);
  if (!p.variable_inputs) {
    const std::int32_t m = p.outputs + p.inputs + p.bidirectional;
    const bool supply = p.code == 103 || p.code == 104;
    if (m >= 1 && actuals != m && !(supply && actuals == m + 1)) {
      xptMsgManager(package_name, kModule, SEV_ERROR, m > actuals ? 1 : 2, comp.component,
                    name_of(comp.label), comp.component, m);
      ++err_count;
      return false;
    }
  }
  return true;
}

bool model_pins(std::string& out, const smo_component& comp) {
  const model_record& m = *comp.model;
  const std::int32_t actuals = static_cast<std::int32_t>(comp.actuals.size());
  for (std::int32_t i = 1; i <= actuals && i <= m.pin_count; ++i) {
    const int d = m.direction[static_cast<std::size_t>(i)];
    const int mode = d == 3 ? 0 : d == 1 ? 1 : 2;
    const int n = count_pin(comp, comp.actuals[static_cast<std::size_t>(i - 1)], mode, true);
    put32(out, mode);
    put32(out, n);
  }
  if (actuals != m.pin_count) {
    xptMsgManager(package_name, kModule, SEV_ERROR, actuals < m.pin_count ? 1 : 2, comp.component,
                  name_of(comp.label), comp.component, m.pin_count);
    ++err_count;
    return false;
  }
  return true;
}

bool generate_smo_file(std::string& smo) {
  std::string elements;
  elements.reserve(static_cast<std::size_t>(W.el_sec_sz));
  for (const smo_component& comp : W.comps) {
    const std::size_t start = elements.size();
    put32(elements, comp.size);
    put32(elements, comp.type);
    put32(elements, static_cast<std::int32_t>(comp.actuals.size()));
    const bool ok = comp.prim ? primitive_pins(elements, comp) : model_pins(elements, comp);
    if (!ok) return false;
    put32(elements, comp.assoc_bytes);
    put32(elements, static_cast<std::int32_t>(comp.generics.size()));
    for (const std::string& a : comp.assoc) put_counted(elements, a);
    for (const std::string& g : comp.generics) put_counted(elements, g);
    while (elements.size() - start < static_cast<std::size_t>(comp.size)) elements += '\0';
  }
  put16(smo, h_flag & 0xffff);
  put16(smo, static_cast<std::int32_t>(W.outputs.size()));
  put16(smo, static_cast<std::int32_t>(W.inputs.size()));
  put16(smo, static_cast<std::int32_t>(W.outputs.size() + W.inputs.size() + W.bidirectional.size()));
  put32(smo, static_cast<std::int32_t>(W.comps.size()));
  put32(smo, W.el_sec_sz);
  put32(smo, static_cast<std::int32_t>(W.nets.size()));
  put32(smo, model_count);
  put32(smo, 3);
  for (auto* list : {&W.outputs, &W.inputs, &W.bidirectional})
    for (id_record* p : *list) {
      put32(smo, first_pin_number(p));
      put32(smo, net_of(p));
    }
  smo += elements;
  return true;
}

// ---- The .sms file -------------------------------------------------------------

void warning_block(const char* sentence, const std::string& name) {
  W.err_text += "\n\t   ******  Warning  ******\n\n";
  W.err_text += std::string(sentence) + ":\n\n\t\t" + name;
  W.err_text += "\n\n\t   This may be an error!!!\n\n";
}

bool exempt_from_driver_check(const char* name) {
  return std::strcmp(name, "open") == 0 || strcasecmp(name, "vcc") == 0 || strcasecmp(name, "gnd") == 0 ||
         strcasecmp(name, "vdd") == 0 || strcasecmp(name, "vss") == 0 ||
         std::strncmp(name, "KYP_SUPPLY", 10) == 0;
}

void print_nets_and_check_connectivity(std::string& sms) {
  for (std::size_t i = 0; i < W.nets.size(); ++i) {
    const net_record& n = W.nets[i];
    if (n.role >= 1 && n.role <= 3) continue;
    if (n.role != 0) {
      xptMsgManager(package_name, kModule, SEV_HAZARD, 2, "unkown direction",
                    "print_nets_and_check_connectivity");
      continue;
    }
    const char* name = name_of(n.id);
    if (n.drivers == 0) {
      if (!exempt_from_driver_check(name)) {
        xptMsgManager(package_name, kModule, SEV_WARNING, 4, display(n.id).c_str());
        warning_block("The following Signal is not driven by any element", display(n.id));
        ++warning_count;
      }
    } else if (n.readers == 0 && std::strcmp(name, "open") != 0) {
      xptMsgManager(package_name, kModule, SEV_WARNING, 5, display(n.id).c_str());
      warning_block("The output of the following Signal goes nowhere", display(n.id));
      ++warning_count;
    }
    put32(sms, static_cast<std::int32_t>(i + 1));
    put_upper_name(sms, std::strcmp(name, "open") == 0 ? "UNUSED" : name);
  }
}

void generate_sms_file(std::string& sms) {
  const std::int32_t ports = static_cast<std::int32_t>(W.outputs.size() + W.inputs.size() + W.bidirectional.size());
  slisp_object* generics = get(W.entity, pkey_generics);
  std::vector<id_record*> generic_ids;
  for (cons_cell* g = as_cons(generics); g; g = as_cons(g->cdr)) {
    if (id_record* id = as_id(g->car)) generic_ids.push_back(id);
    else
      for (cons_cell* l = as_cons(g->car); l; l = as_cons(l->cdr))
        if (id_record* id2 = as_id(l->car)) generic_ids.push_back(id2);
  }
  put16(sms, ports);
  put32(sms, static_cast<std::int32_t>(W.comps.size()));
  put32(sms, static_cast<std::int32_t>(W.nets.size()) - ports);
  put32(sms, model_count);
  put32(sms, static_cast<std::int32_t>(generic_ids.size()));
  for (auto* list : {&W.outputs, &W.inputs, &W.bidirectional})
    for (id_record* p : *list) {
      put32(sms, first_pin_number(p));
      put_upper_name(sms, name_of(p));
    }
  // A label repeated in the architecture (warning 6) is written with "_2",
  // "_3" ... so that every element keeps a name of its own.
  // The smallest free suffix of a label only grows, so each label's search
  // goes on from where its last one stopped: n copies of one label cost n
  // look-ups, not n*n/2.
  std::unordered_set<std::string> labels;
  std::unordered_map<std::string, int> next_suffix;
  for (const smo_component& comp : W.comps) {
    const std::string label = name_of(comp.label);
    std::string name = label;
    if (!labels.insert(lower(name.c_str())).second) {
      int& k = next_suffix.try_emplace(lower(label.c_str()), 2).first->second;
      for (;; ++k) {
        name = label + "_" + std::to_string(k);
        if (labels.insert(lower(name.c_str())).second) break;
      }
      ++k;
    }
    put_upper_name(sms, name.c_str());
  }
  print_nets_and_check_connectivity(sms);
  for (model_record* m : model_list) {
    put_upper_name(sms, m->name.c_str());
    std::vector<const char*> formals;
    for (cons_cell* f = as_cons(m->formal_ports); f; f = as_cons(f->cdr)) formals.push_back(name_of(as_id(f->car)));
    put32(sms, static_cast<std::int32_t>(formals.size()));
    for (const char* f : formals) put_upper_name(sms, f);
  }
  for (id_record* g : generic_ids) put_upper_name(sms, name_of(g));
}

// ---- Files ---------------------------------------------------------------------

std::string output_path(const std::string& file) {
  const char* work = std::getenv("WORK");
  if (work && *work && std::strcmp(work, ".") != 0) return std::string(work) + "/" + file;
  return file;
}

bool in_current_directory() {
  const char* work = std::getenv("WORK");
  return !work || !*work || std::strcmp(work, ".") == 0;
}

// Removes the intermediate files and warning files this run wrote, and the
// $WORK files it created: a run that cannot write all of them leaves none
// of them behind (a $WORK file that was there before the run stays).
void remove_written_files() {
  xpt_signal_hold hold;  // the signal handler reads the lists
  for (const std::string& path : written_here) ::unlink(path.c_str());
  for (const std::string& path : err_files_written) ::unlink(path.c_str());
  for (const std::string& path : work_files_made) ::unlink(path.c_str());
  written_here.clear();
  err_files_written.clear();
  work_files_made.clear();
}

// Ends the run after `file` could not be written (errno `saved`): the
// run's files go, the old ones it would have replaced stay as they were.
[[noreturn]] void end_after_failed_write(const std::string& file, int saved) {
  remove_written_files();
  errno = saved;
  std::perror("write");
  std::fprintf(stderr, "%s: could not write `%s': %s; the run's intermediate files are removed\n", bmlc_name,
               file.c_str(), std::strerror(saved));
  if (log_file) std::fflush(log_file);
  std::fflush(stdout);
  std::exit(-1);
}

[[noreturn]] void write_failed(xpt_outfile& a, xpt_outfile& b, const std::string& file) {
  const int saved = errno;
  a.abandon();
  b.abandon();
  end_after_failed_write(file, saved);
}

bool write_all(xpt_outfile& out, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), out.fp()) == bytes.size();
}

// Writes both files through xpt_outfile and puts them into place together.
// False (error 0 reported) when a temporary file cannot be created; a
// failed write ends the program.
bool write_pair(const std::string& smo_path, const std::string& smo, const std::string& sms_path,
                const std::string& sms) {
  xpt_outfile a, b;
  if (!a.open(smo_path)) {
    xptMsgManager(package_name, kModule, SEV_ERROR, 0, smo_path.c_str());
    return false;
  }
  if (!b.open(sms_path)) {
    a.abandon();
    xptMsgManager(package_name, kModule, SEV_ERROR, 0, sms_path.c_str());
    return false;
  }
  if (!write_all(a, smo) || std::fflush(a.fp()) != 0) write_failed(a, b, smo_path);
  if (!write_all(b, sms) || std::fflush(b.fp()) != 0) write_failed(a, b, sms_path);
  if (!a.commit()) write_failed(a, b, smo_path);
  if (!b.commit()) {
    const int saved = errno;
    ::unlink(smo_path.c_str());
    errno = saved;
    write_failed(a, b, sms_path);
  }
  return true;
}

// Writes the entity's .err file whole (through a temporary file renamed
// into place); when it cannot be written the old one stays as it was and
// the run ends as after any failed write of its files.
void write_err_file() {
  if (!err_out) return;  // it could not be created: reported then
  const std::unique_ptr<xpt_outfile> out = std::move(err_out);
  {
    // Put into place and listed under one hold: a signal between the two
    // would leave the file behind.
    xpt_signal_hold hold;
    if (write_all(*out, W.err_text) && out->commit()) {
      err_files_written.push_back(mes_file);
      return;
    }
  }
  // The entity's new .smo/.sms must not stand beside an old .err.
  const int saved = errno;
  out->abandon();
  end_after_failed_write(mes_file, saved);
}

// An entity without warnings keeps no .err file.
void drop_err_file() {
  if (err_out) err_out->abandon();
  err_out.reset();
  ::unlink(mes_file.c_str());
}

// Notes a $WORK file about to be written when it is not there yet. Noted
// before the write, so that a signal at any moment after it finds it.
void remember_made_in_work(const std::string& path) {
  for (const std::string& s : work_files_made)
    if (s == path) return;
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) return;  // there before: not the run's
  xpt_signal_hold hold;  // the signal handler reads the list
  work_files_made.push_back(path);
}

void remember_written(const std::string& path) {
  for (const std::string& s : written_here)
    if (s == path) return;
  xpt_signal_hold hold;  // the signal handler reads the list
  written_here.push_back(path);
}

}  // namespace

void reset_smo_sms_flag() { writer_on = false; }

const std::vector<std::string>& written_intermediate_files() { return written_here; }

void unlink_run_files() {
  for (const std::string& path : written_here) ::unlink(path.c_str());
  for (const std::string& path : err_files_written) ::unlink(path.c_str());
  for (const std::string& path : work_files_made) ::unlink(path.c_str());
}

id_record* get_eventual_net_alias(id_record* id) {
  if (!id) return nullptr;
  id_record* at = as_id(get(id, pkey_net_alias));
  if (!at || at == id) return nullptr;
  // Follow the chain to its last element; a chain that comes back on itself
  // ends where it would repeat.
  std::vector<id_record*> seen{id};
  for (;;) {
    id_record* next = as_id(get(at, pkey_net_alias));
    if (!next || next == at) return at;
    for (id_record* s : seen)
      if (s == next) return at;
    seen.push_back(at);
    at = next;
  }
}

std::string generic_map_text(slisp_object* expression) {
  std::string text;
  print_post_expr(text, expression);
  return text;
}

void smo_sms(id_record* entity, slisp_object* instances) {
  smo_sms_calls.emplace_back(entity && entity->name ? entity->name : "");
  smo_sms_statements.push_back(instances);
  if (!entity || !entity->name) return;
  const std::string base = lower(entity->name);
  mes_file = base + ".err";
  if (!writer_on) return;
  const std::string smo_path = output_path(base + ".smo");
  const std::string sms_path = output_path(base + ".sms");
  // The entity's files are named after it: none may be a file the run
  // reads (a source named like them), which writing would destroy.
  std::string output, input;
  if (xpt_outputs_over_inputs({mes_file, smo_path, sms_path}, run_inputs(), &output, &input)) {
    std::fprintf(stderr, "%s: the output file `%s' is the input `%s': nothing more is written\n", bmlc_name,
                 output.c_str(), input.c_str());
    xpt_exit(2);
  }

  init_smo_sms(entity, instances);
  enter_written_entity(entity->name);

  std::string smo;
  if (!W.too_large.empty()) {
    // Fixed-size fields of the formats: refuse rather than truncate.
    xptMsgManager(package_name, kModule, SEV_ERROR, 160, entity->name, W.too_large.c_str());
    ++err_count;
    write_err_file();
    return;
  }
  if (!generate_smo_file(smo)) {
    xptMsgManager(package_name, kModule, SEV_INFORMATION, 0, smo_path.c_str(), sms_path.c_str());
    ::unlink(smo_path.c_str());
    ::unlink(sms_path.c_str());
    write_err_file();
    return;
  }
  std::string sms;
  generate_sms_file(sms);
  if (!in_current_directory()) {
    remember_made_in_work(smo_path);
    remember_made_in_work(sms_path);
  }
  {
    // The pair put into place and listed as the run's under one hold: a
    // signal between the two would leave it behind.
    xpt_signal_hold hold;
    if (write_pair(smo_path, smo, sms_path, sms) && in_current_directory()) {
      remember_written(smo_path);
      remember_written(sms_path);
    }
  }
  if (err_count == 0 && warning_count == 0) {
    drop_err_file();
  } else {
    write_err_file();
    err_count = warning_count = 0;
  }
}

}  // namespace vh
