// Cost per vector of a strobe condition test over a long run: 10^5 ranges,
// one recorded test per vector from the first to past the last range.
#include <benchmark/benchmark.h>

#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_nv_option.h"

static void BM_NvOptionRun(benchmark::State& state) {
  sim_nv_option list;
  list.code = 1;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) sim_add_nv_option_range(&list, 10 * i, 10 * i + 3);
  for (auto _ : state) {
    int hits = 0;
    list.scan = 0;
    list.scan_vector = 0;
    for (int v = 0; v < 10 * n; ++v) {
      vector_count = v;
      hits += sim_nv_option_is_active(&list, 1);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * 10 * static_cast<int64_t>(n));
  vector_count = 0;
}
BENCHMARK(BM_NvOptionRun)->Arg(1000)->Arg(100000);
