// Wildcard iteration over a circuit of one million nets and one million
// elements (names blk<i>.n<j> and blk<i>.g<j>, 1000 per block), through
// parse_exp as a command reads it. Reported: time per call of the whole
// expansion and "ns_per_match". The peer is the scan the base library's
// single compiled pattern allows (xpt_regcomp before every step, as the
// iterator would have to without patterns of its own), over the nets only;
// compare its ns_per_match with BM_ParseExpNets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_wild.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_wild_iter.h"
#include "sim/sim_model.h"

namespace {

constexpr int kCount = 1000000;

void build_model() {
  static bool built = false;
  if (built) return;
  built = true;
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "bench");
  element_count = ckt_file_element_count = kCount;
  net_count = ckt_file_net_count = kCount;
  el_array = static_cast<sim_el*>(m_alloc_lines(sizeof(sim_el) * (kCount + 1)));
  el_supp_array = static_cast<sim_el_supp*>(m_alloc(sizeof(sim_el_supp) * (kCount + 1)));
  net_array = static_cast<sim_net*>(m_alloc(sizeof(sim_net) * (kCount + 1)));
  net_supp_array = static_cast<sim_net_supp*>(m_alloc(sizeof(sim_net_supp) * (kCount + 1)));
  char name[64];
  for (int i = 1; i <= kCount; ++i) {
    std::snprintf(name, sizeof name, "blk%d.n%d", i / 1000, i % 1000);
    sim_init_net(i, 0, 0, 0, name);
    std::snprintf(name, sizeof name, "blk%d.g%d", i / 1000, i % 1000);
    sim_el& e = el_array[i];
    e.type = 23;  // inverter: output Z, input A
    e.outputs = 1;
    e.inputs = 1;
    e.pins = alloc_pin_array(2);
    el_supp_array[i].symbol = sim_blind_install(name, SIM_SYM_ELEMENT, sim_symbol_value(int64_t{i}));
  }
}

// Expands `expression` completely per iteration.
void expand(benchmark::State& state, const char* expression, int wanted) {
  build_model();
  long matches = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const char* cursor = expression;
    long n = 0;
    while (parse_exp(&cursor, wanted) != nullptr) ++n;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    matches += n;
    benchmark::DoNotOptimize(n);
  }
  state.counters["matches_per_call"] = static_cast<double>(matches) / static_cast<double>(state.iterations());
  state.counters["ns_per_match"] = matches > 0 ? seconds * 1e9 / static_cast<double>(matches) : 0;
}

void BM_ParseExpNets(benchmark::State& state) { expand(state, "(net) blk1*.n*", 0); }
void BM_ParseExpAllKinds(benchmark::State& state) { expand(state, "blk12*.~", 0); }
void BM_ParseExpPinsByNumber(benchmark::State& state) { expand(state, "blk7*.g1#.#", 0); }
void BM_ParseExpEverything(benchmark::State& state) { expand(state, "~", 0); }

// The peer: one compiled pattern per process, compiled again before each
// step of the scan over the nets.
void BM_PeerRecompilePerStep(benchmark::State& state) {
  build_model();
  char* pattern = xpt_make_pattern("blk1*.n*", 0);
  long matches = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    long n = 0;
    for (int i = 1; i <= net_count; ++i) {
      xpt_regcomp(pattern);
      n += xpt_regexec(net_array[i].symbol->name);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    matches += n;
  }
  xpt_free_pattern(pattern);
  state.counters["matches_per_call"] = static_cast<double>(matches) / static_cast<double>(state.iterations());
  state.counters["ns_per_match"] = matches > 0 ? seconds * 1e9 / static_cast<double>(matches) : 0;
}

BENCHMARK(BM_ParseExpNets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseExpAllKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseExpPinsByNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseExpEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerRecompilePerStep)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
