// Shared set-up of the semantic layer's tests: a clean message state, a
// clean scope stack, the list kernel's identifiers, and stand-in predefined
// integer constants 0..32 and type handles.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "lib/vcmsg/vcmsg.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_msg.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tree.h"

namespace vh::test {

// Resets the counters and the places messages quote.
inline void reset_messages() {
  vc::number_of_messages = vc::number_of_informations = vc::number_of_warnings = 0;
  vc::number_of_errors = vc::number_of_hard_errors = 0;
  number_of_hazards = 0;
  total_file_error_count = {};
  total_program_error_count = {};
  current_hard_error_count = 0;
  open_file_error_count = 0;
  cancel_error_message();
  log_file = nullptr;
  in_yyparse = 0;
  yylval = yystype_record{};
}

// Makes the kernel's identifiers once, a few predefined types and the shared
// integer constants (once), and leaves no scope open.
inline void init_world() {
  static bool done = false;
  if (!done) {
    done = true;
    ptr2int = new_type(TC_INTEGER);
    ptr2bool = new_type(TC_ENUMERATION);
    ptr2bit_vector = new_type(TC_ARRAY);
    ptr2unknown = new_type(TC_UNKNOWN);
    for (int i = 0; i <= 32; ++i) {
      const_record* c = new_const(CK_INTEGER);
      c->value.i = i;
      predefined_const[static_cast<std::size_t>(i)] = c;
    }
    Init_SLisp();
  }
  currentscope = pofscope = casescope = nullptr;
  predefined_VHDL_scope = nullptr;
  in_process = in_model = 0;
}

inline char* S(const std::string& s) { return save_string(s.c_str()); }

}  // namespace vh::test
