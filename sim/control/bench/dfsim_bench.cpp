// Distributed fault simulation against one process.
//   Dfsim/Workers/0   the installed kyp_vozo on s38417 (the largest shared
//                     ISCAS-89 circuit, compiled once by the installed vlcc
//                     with DFF1 flip-flops), all faults, 300 vectors (150
//                     random input sets applied with the clock low and
//                     high), flip-flops starting at 0: one process.
//   Dfsim/Workers/N   the same as a distributed run with N local workers
//                     (1, 2, 4, 8), one share of faults each.
// Reported: wall time, "speedup" over the one-process run of the same
// benchmark run (Workers/0 runs first), "cpu_s" (user and system time of
// the master and all its workers), "cpu_ratio" (one process's CPU time over
// this run's: 1 when distributing costs no extra work) and "faults". Run by
// hand, on a quiet machine for wall-time figures that mean something:
//   KYP_CIRCUITS_DIR=../shared/circuits build/release/bench/sim_bench --benchmark_filter=Dfsim
// The circuits folder is KYP_CIRCUITS_DIR or ../shared/circuits beside the
// source tree; the prepared folder in the temporary directory goes when the
// program ends.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"

namespace {

namespace fs = std::filesystem;

fs::path kyp_root() { return fs::read_symlink("/proc/self/exe").parent_path() / ".." / "kyp"; }

fs::path circuits() {
  if (const char* d = std::getenv("KYP_CIRCUITS_DIR")) return d;
  return KYP_CIRCUITS_DEFAULT;  // the build's circuits folder (KYP_CIRCUITS_DIR)
}

// Runs argv in dir with output to /dev/null; exit status (-1 abnormal).
// *cpu_seconds gets the user and system time of the process and of every
// process it waited for (a master's workers).
int run(const fs::path& dir, const std::vector<std::string>& argv, double* cpu_seconds) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(127);
    setenv("KYP_ROOT", kyp_root().c_str(), 1);
    setenv("PWD", dir.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  *cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The prepared folder (compiled s38417, vectors) and its fault count; empty
// when something is missing.
struct Prepared {
  fs::path dir;
  int faults = 0;
};

// Removes the prepared folder when the benchmark program ends.
struct RemoveAtExit {
  fs::path dir;
  ~RemoveAtExit() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

const Prepared& prepared() {
  static RemoveAtExit cleanup;
  static Prepared p = [] {
    Prepared r;
    const fs::path src = circuits() / "iscas89" / "s38417.v";
    if (!fs::exists(src)) return r;
    const fs::path dir = fs::temp_directory_path() / ("kyp_dfsim_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    cleanup.dir = dir;
    std::ifstream in(src);
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(dir / "top.v") << kernel_test::with_dff1_flops(text.str(), "s38417");
    std::ofstream(dir / "dff_lib.v") << kernel_test::kDff1Library;
    double cpu = 0;
    if (run(dir, {(kyp_root() / "bin" / "vlcc").string(), "top.v", "-v", "dff_lib.v"}, &cpu) != 0) return r;
    // Input order of the compiled circuit: the name file lists the ports
    // first; vectors are written for the first line of each input, with
    // the clock column found by name.
    std::vector<std::string> inputs;
    {
      std::ifstream v(dir / "top.v");
      std::string all((std::istreambuf_iterator<char>(v)), std::istreambuf_iterator<char>());
      std::istringstream lines(all);
      for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("input ");
        if (at == std::string::npos) continue;
        std::string names = line.substr(at + 6);
        for (char& c : names)
          if (c == ',' || c == ';') c = ' ';
        std::istringstream w(names);
        for (std::string n; w >> n;) inputs.push_back(n);
      }
    }
    std::mt19937 rng(7);
    std::ofstream vec(dir / "in.vec");
    for (int k = 0; k < 150; ++k) {
      std::string line;
      for (size_t i = 0; i < inputs.size(); ++i) line += static_cast<char>('0' + (rng() & 1));
      for (const char clock : {'0', '1'}) {
        for (size_t i = 0; i < inputs.size(); ++i)
          if (inputs[i] == "CK") line[i] = clock;
        vec << line << "\n";
      }
    }
    std::ifstream flt(dir / "s38417.flt");
    int lines = 0;
    for (std::string l; std::getline(flt, l);)
      if (!l.empty() && l[0] != '-') ++lines;
    r.dir = dir;
    r.faults = lines - 1;
    return r;
  }();
  return p;
}

double one_process_seconds = 0;
double one_process_cpu = 0;

void BM_Dfsim(benchmark::State& state) {
  const Prepared& p = prepared();
  if (p.dir.empty()) {
    state.SkipWithError("s38417 not available (circuits folder or vlcc missing)");
    return;
  }
  const int workers = static_cast<int>(state.range(0));
  // The flip-flops start at 0: from X, s38417 never leaves X under random
  // vectors and no fault would be simulated past its origin.
  std::vector<std::string> argv = {(kyp_root() / "bin" / "kyp_vozo").string(), "s38417", "-vector_file", "in.vec",
                                   "-init_state", "0"};
  if (workers > 0) {
    std::ofstream cfg(p.dir / "dist.cfg");
    for (int i = 0; i < workers; ++i)
      cfg << "localhost " << (p.faults + workers - 1) / workers << " " << kyp_root().string() << "\n";
    argv.insert(argv.end(), {"-distconfig", "dist.cfg"});
  }
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (run(p.dir, argv, &cpu) != 0) state.SkipWithError("the fault simulation failed");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
  }
  if (workers == 0) {
    one_process_seconds = seconds;
    one_process_cpu = cpu;
  }
  if (one_process_seconds > 0 && seconds > 0) state.counters["speedup"] = one_process_seconds / seconds;
  // On a busy machine the wall times say little: the CPU time of all
  // processes shows what distributing the run costs in work.
  state.counters["cpu_s"] = cpu;
  if (one_process_cpu > 0 && cpu > 0) state.counters["cpu_ratio"] = one_process_cpu / cpu;
  state.counters["faults"] = p.faults;
}

}  // namespace

BENCHMARK(BM_Dfsim)->Name("Dfsim/Workers")->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);
