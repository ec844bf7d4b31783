// Shared set-up of the semantic analysis' tests: the whole predefined
// environment (built once per process), a clean message state, a fresh
// program scope whose outer scope is the predefined VHDL scope, and parser
// values filled as the grammar fills them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/vh_test_env.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_smo.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh::test {

// What environment_init left behind, recorded right after it ran.
struct AfterInit {
  scope_record* current = nullptr;
  scope_record* pof = nullptr;
  int line = -1;
};

inline AfterInit& after_init() {
  static AfterInit state;
  return state;
}

inline void init_environment() {
  static bool done = false;
  if (!done) {
    done = true;
    // The front end's tests read the hand-offs; they write no files.
    reset_smo_sms_flag();
    yylineno = 42;
    environment_init();
    after_init() = {currentscope, pofscope, yylineno};
  }
  reset_messages();
  static char file[] = "t.vhd";
  file_name = file;
  yylineno = 1;
  in_port_map_aspect = in_process = in_model = 0;
}

// A source's outermost scope (outer: the predefined VHDL scope) with the
// module's pof scope open inside it, as the parser's first action leaves it.
inline scope_record* open_program_scope() {
  currentscope = nullptr;
  scope_record* program = enter_new_scope();
  program->outer = predefined_VHDL_scope;
  yystype_record module{};
  module.token = new_token(0, S("No_Name"));
  enter_new_pof_scope(&module, IC_MODULE);
  return currentscope;
}

// A parser value carrying a name token.
inline yystype_record named(const std::string& name) {
  yystype_record v{};
  v.token = new_token(0, S(name));
  return v;
}

// A list of the items in order, as a parser's list value holds it.
inline slisp_object* list_of(const std::vector<slisp_object*>& items) {
  slisp_object* l = nullptr;
  for (auto it = items.rbegin(); it != items.rend(); ++it) l = new_cons(*it, l);
  return l;
}

// Declares `name` with the class in the current scope and gives it the type.
inline id_record* object(const std::string& name, int id_class, type_record* type) {
  yystype_record v = named(name);
  declare_ident(&v, id_class);
  v.id->type = type;
  return v.id;
}

// Opens the scope of an entity-like unit named `name` inside the current one
// (a process or architecture for the rewriting routines); returns its
// identifier.
inline id_record* open_unit_scope(const std::string& name) {
  yystype_record v = named(name);
  enter_new_pof_scope(&v, IC_ENTITY);
  return v.id;
}

// Closes every open statement level, dropping what their before-lists hold,
// so that a test starts and ends with none open.
inline void close_statement_levels() {
  while (statement_level >= 0) {
    yystype_record v{};
    add_before_list(&v);
  }
}

inline int errors() { return vc::number_of_errors; }
inline int warnings() { return vc::number_of_warnings; }

}  // namespace vh::test
