// Loop unrolling: two nested for loops whose body (an assignment reading
// both loop variables) is generated once per pair of values, 10^3, 10^4
// and 10^5 copies in all. Reports the file size and the process's peak
// resident memory.
#include <sys/resource.h>

#include <cstdio>

#include <benchmark/benchmark.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {
namespace {

// Builds a two-level for loop as nested lists and times generate_for_loop_statement on it. The
// outer loop has fixed bounds, and the benchmark argument changes only the inner one. The output
// file, the binding stack and the condition levels are global generator state, so each iteration
// resets them, untimed, before generating.
slisp_object* list(std::initializer_list<slisp_object*> items) {
  slisp_object* head = nullptr;
  for (auto it = std::rbegin(items); it != std::rend(items); ++it) head = new_cons(*it, head);
  return head;
}

id_record* variable(const char* name, type_record* type) {
  id_record* id = make_id(IC_VARIABLE, save_string(name));
  id->type = type;
  return id;
}

void BM_UnrollNestedForLoops(benchmark::State& state) {
  static bool done = false;
  if (!done) {
    done = true;
    environment_init();
    no_line_number();
  }
  // The outer loop has 100 passes, so an argument of 1,000 gives inner = 10 and k runs from 0 to
  // 9. Arguments should be multiples of 100, as the division drops any remainder.
  const int inner = static_cast<int>(state.range(0)) / 100;
  id_record* i = variable("i", ptr2int);
  id_record* k = variable("k", ptr2int);
  id_record* x = variable("x", ptr2int);
  long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FILE* out = std::tmpfile();
    main_program_file = out;
    binding_stack = nullptr;
    initialize_condition_stack();
    reset_condition_levels();
    slisp_object* body = list({begin_tok, list({make_integer(2), assignment_tok, x, list({plus_tok, i, k})})});
    // A statement inside a begin list carries an integer before its token. The outer loop is
    // handed straight to generate_for_loop_statement and so starts at for_tok.
    slisp_object* inner_loop = list({make_integer(1), for_tok, list({assignment_tok, k, make_integer(0)}), to_tok,
                                     make_integer(inner - 1), body});
    slisp_object* outer = list({for_tok, list({assignment_tok, i, make_integer(0)}), to_tok, make_integer(99),
                                list({begin_tok, inner_loop})});
    state.ResumeTiming();
    generate_for_loop_statement(outer);
    state.PauseTiming();
    std::fflush(out);
    // Read before fclose, which deletes the temporary file.
    bytes = std::ftell(out);
    std::fclose(out);
    main_program_file = nullptr;
    state.ResumeTiming();
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Worked out from the loop bounds, not counted in the output: 100 * 1,000 = 100,000 for the
  // largest argument.
  state.counters["copies"] = static_cast<double>(100 * inner);
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["peak_rss_kb"] = static_cast<double>(ru.ru_maxrss);
}
BENCHMARK(BM_UnrollNestedForLoops)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
