// Parser throughput: a generated source of many entities and architectures
// with processes, if/case statements and concurrent assignments, parsed
// once by yyparse (the design-unit actions included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "vhcc/vh_driver.h"
#include "vhcc/vh_gram_actions.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scanner.h"
#include "vhcc/vh_scope.h"

namespace vh {
namespace {

// Generates one large VHDL text, keeps it for the life of the process and times yyparse over it
// from memory. The scanner reads through the global yyin, so every iteration opens a stream on the
// text, resets the line number and calls lexinit before parsing.
const std::string& design() {
  static std::string text;
  if (text.empty()) {
    // The size is tested between units only, so the text ends with a complete architecture just
    // past 20 MiB.
    for (int i = 0; text.size() < (20u << 20); ++i) {
      const std::string n = std::to_string(i);
      text += "entity e" + n + " is port (a, b : in bit; y : out bit); end e" + n + ";\n";
      text += "architecture r of e" + n + " is signal t : bit; begin\n  t <= a and b;\n";
      text += "  process (a, b) variable v : integer; begin\n    if a = '1' then v := 1; elsif b = '1' then v := 2;"
              " else v := 3; end if;\n    case v is when 1 => y <= t; when others => y <= not t; end case;\n"
              "  end process;\nend r;\n";
    }
  }
  return text;
}

void BM_ParseDesign(benchmark::State& state) {
  if (!predefined_VHDL_scope) environment_init();  // once per process
  file_name = save_string("bench.vhd");
  const std::string& text = design();
  for (auto _ : state) {
    // The stream is opened for reading only, so the cast never leads to a write into the const
    // text.
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    yyin = in;
    yylineno = 1;
    lexinit();
    // Scopes still open after the parse are left one by one until this one is current, or until
    // the chain ends or reaches a negative level. The saved scope is then restored in each case.
    scope_record* saved = currentscope;
    benchmark::DoNotOptimize(yyparse());
    while (currentscope && currentscope != saved && currentscope->level >= 0) leave_old_scope();
    currentscope = saved;
    std::fclose(in);
    yyin = nullptr;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseDesign)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vh
