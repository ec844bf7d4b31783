// The simulator's start-up and its print file.
//   Startup/LsimMillionGates  the installed kyp_lsim started on a circuit of
//                             one million random two-input gates (compiled
//                             once by the installed vlcc): the whole start-up
//                             (model check, log, banner, commands, circuit,
//                             time wheel, model data, event pool, initial
//                             state, start-up files, first-run set-up) and
//                             exit, one process per iteration. Reported: wall
//                             time and the child's peak memory ("peak_rss_MB").
//   PrintFile/WideLine        print-file lines of a PRINT vector holding every
//                             net of a 20,000-gate circuit plus hex, decimal
//                             and binary buses, written to /dev/null.
//                             Reported: lines per second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_print_file.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_model.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"

namespace {

namespace fs = std::filesystem;

fs::path bin_dir() { return fs::read_symlink("/proc/self/exe").parent_path() / ".." / "kyp" / "bin"; }

// Runs a program in a folder; returns its exit status, wall seconds and
// peak resident memory in megabytes.
struct ChildRun {
  int status = -1;
  double seconds = 0;
  double peak_mb = 0;
};

ChildRun run_child(const fs::path& dir, const std::vector<std::string>& argv) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    setenv("KYP_ROOT", (bin_dir() / "..").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  ChildRun r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return r;
}

// Writes and compiles <dir>/<name>.v: random NAND/NOR gates over 1000 inputs,
// the last 1000 gates as outputs. False when vlcc fails.
bool make_circuit(const fs::path& dir, const std::string& name, int gates) {
  fs::create_directories(dir);
  if (fs::exists(dir / (name + ".ckt"))) return true;
  const int inputs = 1000, outputs = 1000;
  std::ofstream v(dir / (name + ".v"));
  v << "module " << name << " (";
  for (int i = 0; i < inputs; ++i) v << "i" << i << ", ";
  for (int o = 0; o < outputs; ++o) v << "g" << (gates - outputs + o) << (o + 1 < outputs ? ", " : ");\n");
  for (int i = 0; i < inputs; ++i) v << "input i" << i << ";\n";
  for (int o = 0; o < outputs; ++o) v << "output g" << (gates - outputs + o) << ";\n";
  std::mt19937 rng(1000);
  auto net = [&](int g) {
    const int k = static_cast<int>(rng() % static_cast<unsigned>(inputs + g));
    return k < inputs ? "i" + std::to_string(k) : "g" + std::to_string(k - inputs);
  };
  for (int g = 0; g < gates; ++g) {
    if (g < gates - outputs) v << "wire g" << g << ";\n";
    v << (g % 2 ? "nand" : "nor") << " u" << g << " (g" << g << ", " << net(g) << ", " << net(g) << ");\n";
  }
  v << "endmodule\n";
  v.close();
  return run_child(dir, {(bin_dir() / "vlcc").string(), name + ".v"}).status == 0;
}

fs::path bench_dir() { return fs::temp_directory_path() / ("kyp_startup_bench_" + std::to_string(getpid())); }

// Removes the compiled circuits when the benchmark program ends.
struct BenchDirCleanup {
  ~BenchDirCleanup() {
    std::error_code ec;
    fs::remove_all(bench_dir(), ec);
  }
} bench_dir_cleanup;

void StartupLsimMillionGates(benchmark::State& state) {
  const fs::path dir = bench_dir();
  if (!make_circuit(dir, "big", 1000000)) {
    state.SkipWithError("vlcc could not compile the circuit");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    const ChildRun r = run_child(dir, {(bin_dir() / "kyp_lsim").string(), "big", "-log_file", "null", "-spt", "null"});
    if (r.status != 0) {
      state.SkipWithError("kyp_lsim failed");
      break;
    }
    state.SetIterationTime(r.seconds);
    peak = std::max(peak, r.peak_mb);
  }
  state.counters["peak_rss_MB"] = peak;
}

void PrintFileWideLine(benchmark::State& state) {
  const fs::path dir = bench_dir() / "print";
  if (!make_circuit(dir, "wide", 20000)) {
    state.SkipWithError("vlcc could not compile the circuit");
    return;
  }
  static bool loaded = false;
  if (!loaded) {
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Benchmark.");
    modelname = const_cast<char*>("wide");
    sim_create_overflow_queue();
    read_circuit();
    sim_alloc_time_wheel();
    init_circuit();
    fs::current_path(here);
    loaded = true;
  }
  sim_vec* vec = sim_new_vec("PRINT_BENCH");
  for (int n = 1; n <= net_count; ++n) sim_add_net_to_vec(vec, n);
  for (uint32_t format : {SIM_BUS_HEX, SIM_BUS_DECIMAL, SIM_BUS_BINARY}) {
    sim_bus* bus = sim_new_bus("b", format);
    for (int n = 1; n <= 64 && n <= net_count; ++n) sim_add_net_to_bus(bus, n);
    sim_add_bus_to_vec(vec, bus);
  }
  FILE* out = std::fopen("/dev/null", "w");
  int64_t lines = 0;
  for (auto _ : state) {
    sim_pr_node_table_to_file(out, vec, 3, 1, static_cast<double>(lines));
    ++lines;
  }
  std::fclose(out);
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
  state.counters["columns"] = vec->entries;
}

BENCHMARK(StartupLsimMillionGates)->Name("Startup/LsimMillionGates")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintFileWideLine)->Name("PrintFile/WideLine");

}  // namespace
