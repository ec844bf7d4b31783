// Declarations and references at design scale: 10^5 signals declared in one
// architecture-like pof scope, then each referenced from a process scope
// inside it (a lookup one scope out, flags, type and one-element list), and
// the predefined names resolved from a source's scope (the last scope of
// every lookup).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vhcc/vh_ident.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_tokens.h"

namespace vh {
namespace {

constexpr int kNames = 100000;

std::vector<token_record*>& name_tokens() {
  static std::vector<token_record*> tokens;
  if (tokens.empty()) {
    for (int i = 0; i < kNames; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "net_%06d", (i * 7919) % kNames);
      tokens.push_back(new_token(0, save_string(buf)));
    }
  }
  return tokens;
}

scope_record* fresh_source_scope() {
  if (!predefined_VHDL_scope) environment_init();  // once per process
  currentscope = nullptr;
  scope_record* s = enter_new_scope();
  s->outer = predefined_VHDL_scope;
  yystype_record module{};
  module.token = new_token(0, save_string("No_Name"));
  enter_new_pof_scope(&module, IC_MODULE);
  return currentscope;
}

void BM_DeclareThenReference(benchmark::State& state) {
  const auto& tokens = name_tokens();
  for (auto _ : state) {
    fresh_source_scope();
    for (token_record* t : tokens) {
      yystype_record v{};
      v.token = t;
      declare_ident(&v, IC_SIGNAL);
    }
    yystype_record proc{};
    proc.token = new_token(0, save_string("p"));
    enter_new_pof_scope(&proc, IC_ENTITY);
    for (token_record* t : tokens) {
      yystype_record v{};
      v.token = t;
      refdef_ident(currentscope, &v, 1, IC_SIGNAL);
      benchmark::DoNotOptimize(v.id);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNames * 2);
}
BENCHMARK(BM_DeclareThenReference)->Unit(benchmark::kMillisecond);

void BM_PredefinedLookup(benchmark::State& state) {
  scope_record* s = fresh_source_scope();
  const char* names[] = {"bit", "BIT_VECTOR", "integer", "ns", "AP0", "vlbit", "shift", "true"};
  for (auto _ : state)
    for (const char* n : names) benchmark::DoNotOptimize(search_all_IDtrees(s, n, 0));
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_PredefinedLookup);

}  // namespace
}  // namespace vh
