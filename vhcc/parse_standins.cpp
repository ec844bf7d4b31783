// Stand-ins for the parser (see parse_standins.h).
#include "vhcc/parse_standins.h"

#include <array>

#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scanner.h"

namespace vh {

const char* work_libpath = ".";

int yyparse() {
  program_init();
  // A shift-only stack of the last four values.
  std::array<yystype_record, 4> stack{};
  int depth = 0;
  yyvs_base = stack.data();
  yyvs_top = nullptr;
  while (yylex() != 0) {
    if (depth == static_cast<int>(stack.size())) {
      for (std::size_t i = 1; i < stack.size(); ++i) stack[i - 1] = stack[i];
      --depth;
    }
    stack[static_cast<std::size_t>(depth++)] = yylval;
    yyvs_top = &stack[static_cast<std::size_t>(depth - 1)];
  }
  yyvs_base = yyvs_top = nullptr;
  return 0;
}

}  // namespace vh
