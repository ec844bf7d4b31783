// The circuit summary, the loop listing and the inspection commands of
// kyp_duve on s38417 and on a generated netlist of 10^5 gates (rows of
// buffers and AND gates between 64 inputs). Each command set is one run:
// loading only ("quit"), then loading plus "summary" and "identify loops",
// plus "show *" (every net and element through the wildcard scan), plus
// "trace sources" of an output; each difference to the load is that
// command's share. Reported: seconds and the peak resident memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "duve/bench/bench_run.h"

namespace {

using duve_bench::Outcome;
using duve_bench::run;

void measure(benchmark::State& state, const std::filesystem::path& dir, const std::string& model,
             const std::string& output) {
  const std::string bin = KYP_BENCH_BIN;
  Outcome base, full, show, sources;
  for (auto _ : state) {
    base = run(dir, {bin + "/kyp_duve", model, "-nosummary"}, "quit\n");
    full = run(dir, {bin + "/kyp_duve", model, "-nosummary"}, "summary\nidentify loops\nquit\n");
    show = run(dir, {bin + "/kyp_duve", model, "-nosummary"}, "show *\nquit\n");
    sources = run(dir, {bin + "/kyp_duve", model, "-nosummary"}, "trace sources (net) " + output + "\nquit\n");
  }
  state.counters["load_s"] = base.seconds;
  state.counters["load_summary_loops_s"] = full.seconds;
  state.counters["summary_loops_s"] = full.seconds - base.seconds;
  state.counters["show_all_s"] = show.seconds - base.seconds;
  state.counters["trace_sources_s"] = sources.seconds - base.seconds;
  state.counters["peak_MB"] = full.peak_kb / 1024.0;
  state.counters["show_all_peak_MB"] = show.peak_kb / 1024.0;
  if (full.status != 0 || show.status != 0 || sources.status != 0) state.SkipWithError("kyp_duve failed");
}

std::filesystem::path work_dir(const char* tag) {
  const auto dir = std::filesystem::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("KYP_ROOT", std::filesystem::path(KYP_BENCH_BIN).parent_path().c_str(), 1);
  ::setenv("HOME", dir.c_str(), 1);
  return dir;
}

void BM_SummaryS38417(benchmark::State& state) {
  const std::filesystem::path src = std::filesystem::path(KYP_BENCH_CIRCUITS) / "iscas89/s38417.bench";
  if (!std::filesystem::exists(src)) {
    state.SkipWithError("s38417.bench not found");
    return;
  }
  const auto dir = work_dir("duve_summary_");
  const std::string py = std::string(KYP_BENCH_SOURCE) + "/sim/tests/bench2ckt.py";
  if (run(dir, {"/usr/bin/python3", py, src.string(), dir.string(), "s38417", "--no-dump"}, "").status != 0) {
    state.SkipWithError("bench2ckt failed");
  } else {
    measure(state, dir, "s38417", "g3993");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SummaryS38417)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SummaryGenerated(benchmark::State& state) {
  const auto dir = work_dir("duve_summary_gen_");
  constexpr int kInputs = 64, kGates = 100000;
  std::ofstream v(dir / "top.v");
  v << "module top (";
  for (int i = 0; i < kInputs; ++i) v << "i" << i << ", ";
  v << "y);\n  input ";
  for (int i = 0; i < kInputs; ++i) v << (i ? ", " : "") << "i" << i;
  v << ";\n  output y;\n  wire [" << kGates - 1 << ":0] w;\n";
  // Gate g reads the previous gate and an input or an earlier gate.
  for (int g = 0; g < kGates; ++g) {
    const std::string a = g == 0 ? "i0" : "w[" + std::to_string(g - 1) + "]";
    const std::string b = g % 3 == 0 ? "i" + std::to_string(g % kInputs) : "w[" + std::to_string(g / 2) + "]";
    if (g % 5 == 0) v << "  buf g" << g << " (w[" << g << "], " << a << ");\n";
    else v << "  and g" << g << " (w[" << g << "], " << a << ", " << b << ");\n";
  }
  v << "  buf go (y, w[" << kGates - 1 << "]);\nendmodule\n";
  v.close();
  if (run(dir, {std::string(KYP_BENCH_BIN) + "/vlcc", "top.v"}, "").status != 0) {
    state.SkipWithError("vlcc failed");
  } else {
    measure(state, dir, "top", "y");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SummaryGenerated)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
