// Test-only driver of the behaviour-model generator: reads a small
// S-expression description of one entity, builds the compiler's records for
// it with the real constructors, tokens and property keys, sets the options
// it names, and runs generate_guidance_file in the current directory.
//
//   bif_driver DESCRIPTION
//
// Exit status: 0 when <entity>.bif was written, 2 when it was refused for
// counted errors, 1 on any other failure.
//
// Description (one form; ";" starts a comment to the end of the line):
//   (entity NAME
//     (options no_line_number smart_rename_off independent
//              no_cond_normalization smart_inc_dec optimal=N
//              exp_normalization exp_both weights=N
//              proc_section main_comments)
//     (unreachable)                 ; the state left by earlier generation:
//                                   ; condition level 1 in conflict
//     (port NAME in|out|inout TYPE PIN)
//     (vector NAME in|out|inout TYPE) ; a vector port behind element ports
//     (signal NAME TYPE) (register NAME TYPE) (pseudo NAME TYPE)
//     (variable NAME TYPE) (temporary NAME TYPE) ; the model owner's
//     (init STATEMENT ...) (concurrent STATEMENT ...)
//     (subprogram NAME)
//     (function NAME TYPE LINE (formals (NAME in|out|inout TYPE) ...)
//               (locals (NAME TYPE) ...) (body STATEMENT ...))
//     (procedure NAME LINE (formals ...) (locals ...) (body ...))
//                                   ; subprograms of the entity, callable
//                                   ; from later forms as (NAME actual ...)
//     (process NAME (register ...) (pseudo ...) (variable ...) (temporary ...)
//              (body STATEMENT ...) (init STATEMENT ...)))
// TYPE: bit, boolean, integer, (vector LEFT RIGHT), (memory L R WL WR).
// Statements are lists: numbers become integer constants (line markers),
// the words assign, assignment, begin, if, case, for, while, waitfor, to,
// downto, plus, minus, eq, ne, lt, le, gt, ge, and, or, xor, nand, nor, not,
// star, mod, paren, then, else, when, others, choices become the shared
// token records,
// up_edge and down_edge the predefined edge functions, aref the
// array-reference head and extract the extraction head,
// anything else (or a quoted text) an identifier of that name.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_pins.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace {

using namespace vh;

struct Node {
  bool list = false;
  bool quoted = false;
  std::string atom;
  std::vector<Node> items;
};

struct Parser {
  std::string text;
  std::size_t pos = 0;
  void skip() {
    while (pos < text.size()) {
      if (std::isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
      } else if (text[pos] == ';') {
        while (pos < text.size() && text[pos] != '\n') ++pos;
      } else {
        break;
      }
    }
  }
  bool parse(Node& out) {
    skip();
    if (pos >= text.size()) return false;
    if (text[pos] == '(') {
      ++pos;
      out.list = true;
      for (;;) {
        skip();
        if (pos >= text.size()) return false;
        if (text[pos] == ')') {
          ++pos;
          return true;
        }
        Node child;
        if (!parse(child)) return false;
        out.items.push_back(std::move(child));
      }
    }
    if (text[pos] == ')') return false;
    if (text[pos] == '"') {
      ++pos;
      out.quoted = true;
      while (pos < text.size() && text[pos] != '"') out.atom += text[pos++];
      if (pos >= text.size()) return false;
      ++pos;
      return true;
    }
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])) && text[pos] != '(' &&
           text[pos] != ')' && text[pos] != ';')
      out.atom += text[pos++];
    return true;
  }
};

char* S(const std::string& s) { return save_string(s.c_str()); }

bool is_number(const Node& n) {
  if (n.list || n.quoted || n.atom.empty()) return false;
  std::size_t i = n.atom[0] == '-' ? 1 : 0;
  if (i == n.atom.size()) return false;
  for (; i < n.atom.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(n.atom[i]))) return false;
  return true;
}

int number(const Node& n) { return std::stoi(n.atom); }

struct Builder {
  scope_record* scope = nullptr;
  std::map<std::string, id_record*> names;

  type_record* type_of(const Node& t) {
    if (!t.list) {
      if (t.atom == "bit") return stdvhdl_bit_id->type;
      if (t.atom == "boolean") return stdpas_boolean_id->type;
      if (t.atom == "integer") return ptr2int;
      throw std::runtime_error("unknown type " + t.atom);
    }
    if (t.items.size() == 3 && t.items[0].atom == "vector")
      return build_vector_type(number(t.items[1]), number(t.items[2]), ptr2bit_vector);
    if (t.items.size() == 5 && t.items[0].atom == "memory") {
      type_record* m = build_vector_type(number(t.items[1]), number(t.items[2]), ptr2bit_vector);
      type_record* word = build_vector_type(number(t.items[3]), number(t.items[4]), ptr2bit_vector);
      m->elements = new_cons(word, nullptr);
      m->element_type = word;
      return m;
    }
    throw std::runtime_error("bad type");
  }

  id_record* declare(const std::string& name, int id_class, type_record* type) {
    id_record* id = make_id(id_class, S(name));
    id->type = type;
    id->decl_scope = scope;
    if (id_class != IC_TEMP) insert_id(scope, id);
    names[name] = id;
    return id;
  }

  slisp_object* statement(const Node& n) {
    if (n.list) {
      slisp_object* head = nullptr;
      for (auto it = n.items.rbegin(); it != n.items.rend(); ++it) head = new_cons(statement(*it), head);
      return head;
    }
    if (is_number(n)) return make_integer(number(n));
    if (!n.quoted) {
      static const std::map<std::string, token_record**> tokens = {
          {"assign", &assign_tok},   {"assignment", &assignment_tok}, {"begin", &begin_tok},
          {"if", &if_tok},           {"case", &case_tok},             {"for", &for_tok},
          {"while", &while_tok},     {"waitfor", &waitfor_tok},       {"to", &to_tok},
          {"downto", &downto_tok},   {"plus", &plus_tok},             {"minus", &minus_tok},
          {"eq", &eq_tok},           {"and", &and_tok},               {"or", &or_tok},
          {"not", &not_tok},         {"ne", &ne_tok},                 {"lt", &lt_tok},
          {"le", &le_tok},           {"gt", &gt_tok},                 {"ge", &ge_tok},
          {"xor", &xor_tok},         {"nand", &nand_tok},             {"nor", &nor_tok},
          {"star", &star_tok},       {"mod", &mod_tok},               {"paren", &lparen_tok},
          {"then", &then_tok},       {"else", &else_tok},             {"when", &when_tok},
          {"others", &others_tok},   {"choices", &choices_tok}};
      if (auto t = tokens.find(n.atom); t != tokens.end()) return *t->second;
    }
    if (auto id = names.find(n.atom); id != names.end()) return id->second;
    if (!n.quoted && n.atom == "aref") return slisp_ArrayRef_id;
    if (!n.quoted && n.atom == "extract") return z_extract_id;
    if (!n.quoted && n.atom == "up_edge") return stdvhdl_up_edge_id;
    if (!n.quoted && n.atom == "down_edge") return stdvhdl_down_edge_id;
    return declare(n.atom, IC_VARIABLE, stdvhdl_bit_id->type);
  }

  slisp_object* statements(const Node& n, std::size_t from) {
    slisp_object* head = nullptr;
    for (std::size_t i = n.items.size(); i > from; --i) head = new_cons(statement(n.items[i - 1]), head);
    return head;
  }

  // Appends (ids type) entries: one entry per declaration.
  static void add_entry(id_record* owner, id_record* key, id_record* id, type_record* type) {
    slisp_object* entry = new_cons(new_cons(id, nullptr), new_cons(type, nullptr));
    slisp_object* list = get(owner, key);
    list = nconc(list, new_cons(entry, nullptr));
    putprop(owner, list, key);
  }

  bool declaration(id_record* owner, const Node& d) {
    static const std::map<std::string, std::pair<id_record**, int>> kinds = {
        {"signal", {&pkey_signal, IC_SIGNAL}},
        {"register", {&pkey_registers, IC_VARIABLE}},
        {"pseudo", {&pkey_pseudo_registers, IC_VARIABLE}},
        {"variable", {&pkey_var, IC_VARIABLE}},
        {"temporary", {&pkey_registers, IC_VARIABLE}}};
    auto k = kinds.find(d.items[0].atom);
    if (k == kinds.end()) return false;
    type_record* type = type_of(d.items.at(2));
    id_record* id = declare(d.items.at(1).atom, k->second.second, type);
    if (d.items[0].atom == "temporary") id->mark = 1;
    add_entry(owner, *k->second.first, id, type);
    if (d.items[0].atom == "register" || d.items[0].atom == "pseudo" || d.items[0].atom == "temporary")
      add_entry(owner, pkey_var, id, type);  // registers are variables too
    return true;
  }
};

int mode_of(const std::string& m) {
  if (m == "in") return 0;
  if (m == "out") return 1;
  if (m == "inout") return 2;
  throw std::runtime_error("bad mode " + m);
}

// The whole description, read and closed before anything is generated.
bool read_description(const char* path, std::string& text) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char block[4096];
  std::size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int run(const char* path) {
  std::string text;
  if (!read_description(path, text)) {
    std::fprintf(stderr, "bif_driver: cannot read %s\n", path);
    return 1;
  }
  Parser p{text};
  Node root;
  if (!p.parse(root) || !root.list || root.items.size() < 2 || root.items[0].atom != "entity") {
    std::fprintf(stderr, "bif_driver: bad description\n");
    return 1;
  }
  environment_init();
  // The compiler's start-up settings of the generator.
  set_bif_optimization_level_option(1000);
  reset_smart_inc_or_dec_option();
  Builder b;
  b.scope = new_scope();
  b.scope->outer = predefined_VHDL_scope;
  const std::string name = root.items[1].atom;
  id_record* owner = make_id(IC_ENTITY, S(name));
  owner->decl_scope = b.scope;
  b.scope->owner = owner;
  static std::string entity_text;
  entity_text = name;
  entity_name = entity_text.c_str();

  slisp_object* inputs = nullptr;
  slisp_object* outputs = nullptr;
  slisp_object* inouts = nullptr;
  bool unreachable = false;
  slisp_object* pof = nullptr;

  for (std::size_t i = 2; i < root.items.size(); ++i) {
    const Node& d = root.items[i];
    if (!d.list || d.items.empty()) continue;
    const std::string& word = d.items[0].atom;
    if (word == "options") {
      for (std::size_t k = 1; k < d.items.size(); ++k) {
        const std::string& o = d.items[k].atom;
        if (o == "no_line_number") no_line_number();
        else if (o == "smart_rename_off") reset_smart_rename_option();
        else if (o == "independent") independent = 1;
        else if (o == "no_cond_normalization") disable_cond_normalization();
        else if (o == "smart_inc_dec") set_smart_inc_or_dec_option();
        else if (o == "exp_normalization") enable_exp_normalization();
        else if (o == "exp_both") enable_exp_both();
        else if (o == "proc_section") print_proc_section_flag = 1;
        else if (o == "main_comments") print_main_section_flag = 1;
        else if (o.rfind("weights=", 0) == 0) rescale_weight_table(std::stoi(o.substr(8)));
        else if (o.rfind("optimal=", 0) == 0) set_bif_optimization_level_option(std::stoi(o.substr(8)));
        else throw std::runtime_error("unknown option " + o);
      }
    } else if (word == "unreachable") {
      unreachable = true;
    } else if (word == "port") {
      id_record* port = b.declare(d.items.at(1).atom, IC_PORT, b.type_of(d.items.at(3)));
      port->port_mode = mode_of(d.items.at(2).atom);
      putprop(port, new_cons(make_integer(number(d.items.at(4))), nullptr), pkey_pin_nums);
      slisp_object** list = port->port_mode == 0 ? &inputs : port->port_mode == 1 ? &outputs : &inouts;
      *list = nconc(*list, new_cons(port, nullptr));
    } else if (word == "vector") {
      id_record* v = b.declare(d.items.at(1).atom, IC_PORT, b.type_of(d.items.at(3)));
      v->port_mode = mode_of(d.items.at(2).atom);
    } else if (word == "init") {
      putprop(owner, b.statements(d, 1), pkey_init);
    } else if (word == "concurrent") {
      putprop(owner, new_cons(begin_tok, d.items.size() > 1 ? b.statements(d, 1) : new_cons(nullptr, nullptr)),
              pkey_concurrent);
    } else if (word == "subprogram") {
      id_record* s = b.declare(d.items.at(1).atom, IC_PROCEDURE, nullptr);
      pof = nconc(pof, new_cons(s, nullptr));
    } else if (word == "function" || word == "procedure") {
      const bool function = word == "function";
      std::size_t k = 2;
      id_record* sub = b.declare(d.items.at(1).atom, function ? IC_FUNCTION : IC_PROCEDURE,
                                 function ? b.type_of(d.items.at(k++)) : nullptr);
      putprop(sub, make_integer(number(d.items.at(k++))), pkey_line_number);
      slisp_object* formals = nullptr;
      slisp_object* locals = function ? new_cons(sub, nullptr) : nullptr;
      for (; k < d.items.size(); ++k) {
        const Node& part = d.items[k];
        if (part.items.empty()) continue;
        const std::string& what = part.items[0].atom;
        for (std::size_t j = 1; what != "body" && j < part.items.size(); ++j) {
          const Node& decl = part.items[j];
          if (what == "formals") {
            id_record* f = b.declare(decl.items.at(0).atom, IC_VARIABLE, b.type_of(decl.items.at(2)));
            putprop(f, make_integer(mode_of(decl.items.at(1).atom)), pkey_mode);
            formals = nconc(formals, new_cons(f, nullptr));
          } else if (what == "locals") {
            id_record* v = b.declare(decl.items.at(0).atom, IC_VARIABLE, b.type_of(decl.items.at(1)));
            locals = nconc(locals, new_cons(v, nullptr));
          } else {
            throw std::runtime_error("unknown subprogram part " + what);
          }
        }
        if (what == "body") putprop(sub, new_cons(begin_tok, b.statements(part, 1)), pkey_body);
      }
      if (formals) putprop(sub, formals, pkey_formal_params);
      if (locals) putprop(sub, locals, pkey_subprogram_var);
      putprop(owner, nconc(get(owner, pkey_subprograms), new_cons(sub, nullptr)), pkey_subprograms);
    } else if (word == "process") {
      id_record* process = make_id(IC_ENTITY, S(d.items.at(1).atom));
      process->mark = 'P';
      process->decl_scope = b.scope;
      for (std::size_t k = 2; k < d.items.size(); ++k) {
        const Node& part = d.items[k];
        if (part.items.empty()) continue;
        if (part.items[0].atom == "body")
          putprop(process, b.statements(part, 1), pkey_body);
        else if (part.items[0].atom == "init")
          putprop(process, b.statements(part, 1), pkey_init);
        else if (!b.declaration(process, part))
          throw std::runtime_error("unknown process part " + part.items[0].atom);
      }
      pof = nconc(pof, new_cons(process, nullptr));
    } else if (!b.declaration(owner, d)) {
      throw std::runtime_error("unknown form " + word);
    }
  }
  // Port lists: one entry holding (port list, type of the first port).
  auto put_ports = [&](slisp_object* list, id_record* key) {
    if (!list) return;
    id_record* first = as_id(nth(0, list));
    putprop(owner, new_cons(new_cons(list, new_cons(first ? first->type : nullptr, nullptr)), nullptr), key);
  };
  put_ports(inputs, pkey_inputs);
  put_ports(outputs, pkey_outputs);
  put_ports(inouts, pkey_bidirectional);
  putprop(owner, pof, pkey_pof);

  if (unreachable) {
    level = 1;
    conflict[1] = 1;
  }
  if (!generate_guidance_file(owner)) return 1;
  if (check_total_bif_error_count()) return 2;
  struct stat st{};
  return ::stat(guidance_file_name_for(entity_name).c_str(), &st) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bif_driver DESCRIPTION\n");
    return 1;
  }
  try {
    return run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bif_driver: %s\n", e.what());
    return 1;
  }
}
