// Static evaluation, which semantic analysis runs on every static
// expression: a left-deep chain of 1,000 integer additions, a 64-deep
// balanced tree of comparisons and and-nodes, and a 256-bit wide addition
// compared with an integer. Each reports its time per evaluated node.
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
  }
}

slisp_object* node(token_record* t, slisp_object* a, slisp_object* b) {
  return new_cons(t, new_cons(a, new_cons(b, nullptr)));
}

void BM_EvaluateAdditionChain(benchmark::State& state) {
  init_once();
  slisp_object* e = make_integer(0);
  for (int k = 0; k < 1000; ++k) e = node(plus_tok, e, make_integer(k % 30));
  for (auto _ : state) benchmark::DoNotOptimize(evaluate(e));
  state.SetItemsProcessed(state.iterations() * 2001);
}
BENCHMARK(BM_EvaluateAdditionChain);

slisp_object* tree(int depth) {
  if (depth == 0) return node(lt_tok, make_integer(3), make_integer(4));
  return node(and_tok, tree(depth - 1), tree(depth - 1));
}

void BM_EvaluateLogicTree(benchmark::State& state) {
  init_once();
  slisp_object* e = tree(10);  // 1,023 and-nodes over 1,024 comparisons
  for (auto _ : state) benchmark::DoNotOptimize(evaluate(e));
  state.SetItemsProcessed(state.iterations() * 5119);
}
BENCHMARK(BM_EvaluateLogicTree);

void BM_EvaluateWide(benchmark::State& state) {
  init_once();
  const std::string bits(256, '1');
  const_record* w = new_const(CK_WIDE);
  w->wide = gvNew(0, bits.c_str(), 0);
  slisp_object* e = node(eq_tok, node(plus_tok, w, w), make_integer(12345));
  for (auto _ : state) benchmark::DoNotOptimize(evaluate(e));
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_EvaluateWide);

}  // namespace
}  // namespace vh
