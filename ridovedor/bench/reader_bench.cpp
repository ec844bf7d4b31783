// The Verilog reader on generated netlists of 10^4 and 10^5 flip-flops on
// one clock net: flat with the flip-flop module first, and with the module
// defined after its instances (every instance waits, then moves onto the
// clock net); and s38417 when the circuits are there. Time per flip-flop
// must stay flat; the peak resident size is reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ridovedor/log.h"
#include "ridovedor/verilog_in.h"

using namespace rv;

namespace {

std::string netlist(int n, bool module_after) {
  std::string dff = "module dff (CK, Q, D);\ninput CK, D;\noutput Q;\nendmodule\n";
  std::string s = module_after ? "" : dff;
  s += "module top (CK, I, O);\ninput CK, I;\noutput O;\n";
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i), prev = i ? "q" + std::to_string(i - 1) : "I";
    s += "  dff f" + k + " (CK, q" + k + ", d" + k + ");\n  not g" + k + " (d" + k + ", " + prev + ");\n";
  }
  s += "  buf b (O, q" + std::to_string(n - 1) + ");\nendmodule\n";
  if (module_after) s += dff;
  return s;
}

long peak_kb() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void read_file(benchmark::State& state, const std::string& path, int items) {
  const char* paths[] = {path.c_str(), nullptr};
  for (auto _ : state) {
    zDataBase db;
    zVERILOG_in reader;
    benchmark::DoNotOptimize(reader.read(db, paths, 0));
    db.clear();
  }
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["peak_MB"] = static_cast<double>(peak_kb()) / 1024.0;
}

void BM_ReadGenerated(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  bool after = state.range(1) != 0;
  std::string path = (std::filesystem::temp_directory_path() / ("rv_bench_" + std::to_string(n) + (after ? "a" : "f") + ".v")).string();
  std::ofstream(path) << netlist(n, after);
  read_file(state, path, n);
  std::filesystem::remove(path);
}

void BM_ReadS38417(benchmark::State& state) {
  std::filesystem::path p = std::filesystem::path(RV_CIRCUITS_DIR) / "iscas89" / "s38417.v";
  if (!std::filesystem::exists(p)) {
    state.SkipWithError("s38417.v not found");
    return;
  }
  read_file(state, p.string(), 1636);
}

}  // namespace

BENCHMARK(BM_ReadGenerated)->Args({10000, 0})->Args({100000, 0})->Args({10000, 1})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadS38417)->Unit(benchmark::kMillisecond);
