// The condition normaliser through the if path (a condition temporary for
// both values): a sum of n two-literal products over distinct bits, whose
// negation multiplies out to 2^n products before clean-up and redundancy
// removal. With the default weights the pruning pass caps the growth; with
// rescale_weight_table(0) pruning is off and the growth shows. Each run
// reports the lines written and the process's peak resident memory.
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"

namespace vh {
namespace {

void init_once() {
  static bool done = false;
  if (!done) {
    done = true;
    environment_init();
    no_line_number();
  }
}

slisp_object* node(token_record* t, slisp_object* a, slisp_object* b) {
  return new_cons(t, new_cons(a, new_cons(b, nullptr)));
}

// (a0 and b0) or (a1 and b1) or ... over 2n bit signals.
slisp_object* sum_of_products(int n) {
  std::vector<id_record*> bits;
  for (int i = 0; i < 2 * n; ++i) {
    id_record* id = make_id(IC_SIGNAL, save_string(("s" + std::to_string(i)).c_str()));
    id->type = ptr2bit;
    bits.push_back(id);
  }
  slisp_object* e = node(and_tok, bits[0], bits[1]);
  for (int i = 1; i < n; ++i) e = node(or_tok, e, node(and_tok, bits[2 * i], bits[2 * i + 1]));
  return e;
}

long count_lines(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  long lines = 0;
  for (int c; (c = std::fgetc(f)) != EOF;)
    if (c == '\n') ++lines;
  return lines;
}

void run(benchmark::State& state, std::int32_t weights) {
  init_once();
  const int n = static_cast<int>(state.range(0));
  rescale_weight_table(weights);
  FILE* main = std::tmpfile();
  FILE* regs = std::tmpfile();
  main_program_file = main;
  register_declarations_file = regs;
  grow_condition_levels(1);
  slisp_object* e = sum_of_products(n);
  long lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::fclose(main);
    main = std::tmpfile();
    main_program_file = main;
    state.ResumeTiming();
    benchmark::DoNotOptimize(replace_exp_with_temp(e, 1));
    state.PauseTiming();
    lines = count_lines(main);
    state.ResumeTiming();
  }
  rescale_weight_table(50);
  option_table[0] = 0;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["peak_rss_kb"] = static_cast<double>(ru.ru_maxrss);
  std::fclose(main);
  std::fclose(regs);
  main_program_file = nullptr;
  register_declarations_file = nullptr;
}

void BM_NormalizeIfConditionPruned(benchmark::State& state) { run(state, 50); }
BENCHMARK(BM_NormalizeIfConditionPruned)->DenseRange(4, 16, 2)->Unit(benchmark::kMillisecond);

void BM_NormalizeIfConditionUnpruned(benchmark::State& state) { run(state, 0); }
BENCHMARK(BM_NormalizeIfConditionUnpruned)->DenseRange(4, 14, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vh
