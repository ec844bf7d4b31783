// Shared set-up of the semantic analysis' tests: the whole predefined
// environment (built once per process), a clean message state, a fresh
// program scope whose outer scope is the predefined VHDL scope, and parser
// values filled as the grammar fills them.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "vhcc/tests/vh_test_env.h"
#include "vhcc/vh_ident.h"
#include "vhcc/vh_levels.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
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

inline int errors() { return vc::number_of_errors; }
inline int warnings() { return vc::number_of_warnings; }

}  // namespace vh::test
