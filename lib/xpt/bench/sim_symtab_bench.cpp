// The shared symbol table with a million-gate circuit's names: lookups that
// hit and miss, blind installation, and the bucket chain lengths the fixed
// 65537 buckets give at that load (reported as counters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/sim_symtab.h"

namespace {

// Net names as a flattening compiler makes them: instance path and net.
std::string net_name(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "top.core%d.alu%d.u%d.n%d", i % 7, (i / 7) % 61, i / 427, i % 13);
  return buf;
}

std::vector<std::string>& installed() {
  static std::vector<std::string> names;
  return names;
}

// Grows the table to n names (the table only grows).
void fill(int n) {
  auto& names = installed();
  while (static_cast<int>(names.size()) < n) {
    names.push_back(net_name(static_cast<int>(names.size())));
    sim_blind_install(names.back().c_str(), SIM_SYM_NET, static_cast<int64_t>(names.size()));
  }
}

void chain_counters(benchmark::State& state) {
  long used = 0, longest = 0, total = 0;
  for (int b = 0; b < SIM_HASH_BUCKETS; ++b) {
    long n = 0;
    for (sim_symbol* s = hashtab[b]; s; s = s->next) ++n;
    used += n > 0;
    total += n;
    longest = std::max(longest, n);
  }
  state.counters["mean_chain"] = used ? static_cast<double>(total) / used : 0;
  state.counters["longest_chain"] = static_cast<double>(longest);
}

void BM_LookupHit(benchmark::State& state) {
  fill(static_cast<int>(state.range(0)));
  auto& names = installed();
  std::mt19937 rng(1);
  std::vector<const char*> probe;
  for (int i = 0; i < 4096; ++i) probe.push_back(names[rng() % state.range(0)].c_str());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sim_lookup_specific_type(probe[i++ & 4095], SIM_SYM_NET));
  }
  chain_counters(state);
}
BENCHMARK(BM_LookupHit)->Arg(100000)->Arg(1000000)->Arg(2000000);

void BM_LookupMiss(benchmark::State& state) {
  fill(static_cast<int>(state.range(0)));
  std::vector<std::string> probe;
  for (int i = 0; i < 4096; ++i) probe.push_back(net_name(i) + "_x");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sim_lookup_specific_type(probe[i++ & 4095].c_str(), SIM_SYM_NET));
  }
  chain_counters(state);
}
BENCHMARK(BM_LookupMiss)->Arg(100000)->Arg(1000000)->Arg(2000000);

void BM_BlindInstall(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    std::string name = "fresh." + std::to_string(i++);
    benchmark::DoNotOptimize(sim_blind_install(name.c_str(), SIM_SYM_ELEMENT, i));
  }
}
BENCHMARK(BM_BlindInstall);

}  // namespace
