// Subprogram inlining: a process body of n statements x := f(x), each call
// expanded in place (f: a local t := u + 1, then f := t), 10^3 and 10^4
// expansions in all. Reports the main program's size and the process's
// peak resident memory.
#include <sys/resource.h>

#include <cstdio>

#include <benchmark/benchmark.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {
namespace {

// Assembles the function f and the statements that call it directly as list structures, with no
// parsing, and times generate_statement on them. Properties put on f hold its formals, its
// variables and its body. Each iteration points the global output files at new temporary files
// before the timed call and sets them back to null afterwards.
slisp_object* list(std::initializer_list<slisp_object*> items) {
  slisp_object* head = nullptr;
  // new_cons prepends, so the items are walked backwards to keep their order: for {a, b}, b is
  // consed first and a ends up at the head. An empty list gives null.
  for (auto it = std::rbegin(items); it != std::rend(items); ++it) head = new_cons(*it, head);
  return head;
}

id_record* identifier(int id_class, const char* name, type_record* type) {
  id_record* id = make_id(id_class, save_string(name));
  id->type = type;
  return id;
}

void BM_ExpandFunctionCalls(benchmark::State& state) {
  static bool done = false;
  if (!done) {
    done = true;
    environment_init();
    no_line_number();
  }
  const int calls = static_cast<int>(state.range(0));
  type_record* byte = build_vector_type(7, 0, ptr2bit_vector);
  id_record* f = identifier(IC_FUNCTION, "f", byte);
  id_record* u = identifier(IC_VARIABLE, "u", byte);
  id_record* t = identifier(IC_VARIABLE, "t", byte);
  id_record* x = identifier(IC_VARIABLE, "x", byte);
  putprop(u, make_integer(0), pkey_mode);
  putprop(f, list({u}), pkey_formal_params);
  putprop(f, list({f, t}), pkey_subprogram_var);
  putprop(f, list({begin_tok, list({make_integer(3), assignment_tok, t, list({plus_tok, u, make_integer(1)})}),
                   list({make_integer(4), assignment_tok, f, t})}),
          pkey_body);
  long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FILE* out = std::tmpfile();
    FILE* registers = std::tmpfile();
    main_program_file = out;
    register_declarations_file = registers;
    initialize_condition_stack();
    reset_condition_levels();
    slisp_object* body = nullptr;
    // Prepending reverses the order: with 1,000 calls the leading integers run from 1009 down to
    // 10.
    for (int k = 0; k < calls; ++k)
      body = new_cons(list({make_integer(10 + k), assignment_tok, x, list({f, x})}), body);
    body = new_cons(begin_tok, body);
    state.ResumeTiming();
    generate_statement(body);
    state.PauseTiming();
    std::fflush(out);
    // The size has to be read before fclose, which deletes a tmpfile. The value reported is that
    // of the last iteration.
    bytes = std::ftell(out);
    std::fclose(out);
    std::fclose(registers);
    main_program_file = nullptr;
    register_declarations_file = nullptr;
    state.ResumeTiming();
  }
  rusage ru{};
  // ru_maxrss is a high-water mark for the whole process, so the 10,000-call figure can't fall
  // below that of the 1,000-call run before it.
  getrusage(RUSAGE_SELF, &ru);
  state.counters["expansions"] = static_cast<double>(calls);
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["peak_rss_kb"] = static_cast<double>(ru.ru_maxrss);
}
BENCHMARK(BM_ExpandFunctionCalls)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh
