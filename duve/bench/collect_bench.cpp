// The advisor's per-vector collection on s38417: 1,000 random vectors
// fault-simulated with all faults, once by kyp_duve (simulation plus
// dft_collect_data at every vector) and once by kyp_vozo (the same fault
// simulation without the collection). Reported per vector: the advisor's
// time, the simulator's time, their difference (the collection's share),
// and the peak resident memory of both runs.
#include <benchmark/benchmark.h>

#include "duve/bench/bench_run.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using duve_bench::Outcome;
using duve_bench::run;

constexpr int kVectors = 1000;

void BM_CollectS38417(benchmark::State& state) {
  const std::filesystem::path src = std::filesystem::path(KYP_BENCH_CIRCUITS) / "iscas89/s38417.v";
  if (!std::filesystem::exists(src)) {
    state.SkipWithError("s38417.v not found");
    return;
  }
  const std::string bin = KYP_BENCH_BIN;
  const auto dir = std::filesystem::temp_directory_path() / ("duve_collect_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("KYP_ROOT", std::filesystem::path(bin).parent_path().c_str(), 1);
  ::setenv("HOME", dir.c_str(), 1);
  // The ISCAS flip-flops as DFF1 elements (the netlist has its own clock).
  std::ifstream f(src);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  const size_t b = text.find("module dff ");
  if (b != std::string::npos) text.erase(b, text.find("endmodule", b) + 9 - b);
  std::ofstream(dir / "top.v") << text;
  std::ofstream(dir / "dff_lib.v")
      << "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n";
  const std::string py = std::string(KYP_BENCH_SOURCE) + "/programs/kyp_vozo/tests/chain_oracle.py";
  const std::string init = "timeplate tp period 100ns\n  CK := input [ 0ns:D, 40ns:S, 60ns:D ];\nend\n";
  std::ofstream(dir / "tp.init") << init;
  if (run(dir, {bin + "/vlcc", "top.v", "-v", "dff_lib.v"}, "").status != 0 ||
      run(dir, {"/usr/bin/python3", py, "gen", src.string(), "s38417", std::to_string(kVectors), "77", "s38417.vec"}, "")
              .status != 0) {
    state.SkipWithError("preparing s38417 failed");
    std::filesystem::remove_all(dir);
    return;
  }
  Outcome duve, vozo, advice;
  for (auto _ : state) {
    duve = run(dir, {bin + "/kyp_duve", "s38417", "-init_file", "tp.init", "-nosummary"}, "quit\n");
    // The same run followed by the advice options built (1: observation
    // points, 4: test-mode inputs with the control-score engine).
    advice = run(dir, {bin + "/kyp_duve", "s38417", "-init_file", "tp.init", "-nosummary"}, "advice 1 4\nquit\n");
    vozo = run(dir, {bin + "/kyp_vozo", "s38417", "-vector_file", "s38417.vec", "-init_file", "tp.init", "-spt",
                     "null"},
               "");
  }
  state.counters["duve_ms_per_vector"] = 1000.0 * duve.seconds / kVectors;
  state.counters["vozo_ms_per_vector"] = 1000.0 * vozo.seconds / kVectors;
  state.counters["collect_ms_per_vector"] = 1000.0 * (duve.seconds - vozo.seconds) / kVectors;
  state.counters["duve_peak_MB"] = duve.peak_kb / 1024.0;
  state.counters["advice_1_4_s"] = advice.seconds - duve.seconds;
  state.counters["advice_peak_MB"] = advice.peak_kb / 1024.0;
  state.counters["vozo_peak_MB"] = vozo.peak_kb / 1024.0;
  if (duve.status != 0 || advice.status != 0) state.SkipWithError("kyp_duve failed");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CollectS38417)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
