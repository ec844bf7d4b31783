// The installed vhcc (-x) and flatr on generated structural netlists of
// 10^5 and 10^6 instances in one architecture (NAND_GATE and DFF1
// alternating in a chain): wall time, peak memory and the sizes of the
// .smo and .sms files. The growth from 10^5 to 10^6 should be near linear
// (the name trees add a log factor).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the compiler and then the flattener as child processes on a generated netlist, and measures
// each from outside. run_in forks, and wait4 returns the exit status together with the resource
// usage of that one child, so the two peaks stay separate. A Run keeps seconds at -1 unless the
// child exits with 0, which is how a caller tells failure from a time. All files live in a
// temporary directory that is removed at the end.
struct Run {
  double seconds = -1;
  double peak_MB = 0;
};

Run run_in(const fs::path& dir, const std::vector<std::string>& argv) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Done in the child, so the benchmark's own working directory doesn't change.
    fs::current_path(dir);
    ::setenv("KYP_ROOT", VHCC_KYP_ROOT, 1);
    std::FILE* out = std::freopen("/dev/null", "w", stdout);
    std::FILE* err = std::freopen("/dev/null", "w", stderr);
    (void)out;
    (void)err;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp requires a null pointer after the last argument.
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    // Reached only if execvp fails. _Exit leaves without running the exit handlers or flushing the
    // stdio buffers copied from the parent, and the non-zero status makes run_in report failure.
    std::_Exit(127);
  }
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  Run r;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    // The time spans fork, exec and the wait as well as the program's own work.
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peak_MB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  }
  return r;
}

// Instance i drives w<i> and reads w<i-1>, and the first reads port a. For n = 3 that gives g0, f1
// and g2, then an inverter from w2 to y. n must be at least 1, or the inverter would name a signal
// w-1.
void write_netlist(const fs::path& file, int n) {
  std::ofstream out(file);
  out << "entity big is port (y : out bit; a, ck : in bit); end big;\n"
         "architecture s of big is\n  signal vcc : bit;\n";
  for (int i = 0; i < n; ++i) out << "  signal w" << i << " : bit;\n";
  out << "begin\n";
  for (int i = 0; i < n; ++i) {
    const std::string src = i == 0 ? "a" : "w" + std::to_string(i - 1);
    if (i % 2)
      out << "  f" << i << ": dff1 port map (w" << i << ", " << src << ", ck, vcc, vcc);\n";
    else
      out << "  g" << i << ": nand_gate port map (w" << i << ", " << src << ", a);\n";
  }
  out << "  o: inv port map (y, w" << n - 1 << ");\nend s;\n";
}

void BM_VhccOutputs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The process id in the name keeps benchmarks running at the same time out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("vhcc_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  write_netlist(dir / "big.vhd", n);
  Run compile, flatten;
  for (auto _ : state) {
    compile = run_in(dir, {VHCC_KYP_ROOT "/bin/vhcc", "-x", "-T", "big.vhd"});
    // A zero exit status alone isn't enough: the .smo file must exist too before the flattener is
    // run on it.
    if (compile.seconds < 0 || !fs::exists(dir / "big.smo")) {
      state.SkipWithError("vhcc did not write the netlist");
      break;
    }
    flatten = run_in(dir, {VHCC_KYP_ROOT "/bin/flatr", "big"});
  }
  state.counters["vhcc_s"] = compile.seconds;
  state.counters["vhcc_peak_MB"] = compile.peak_MB;
  state.counters["smo_MB"] = static_cast<double>(fs::file_size(dir / "big.smo")) / 1048576.0;
  state.counters["sms_MB"] = static_cast<double>(fs::file_size(dir / "big.sms")) / 1048576.0;
  state.counters["flatr_s"] = flatten.seconds;
  state.counters["flatr_peak_MB"] = flatten.peak_MB;
  fs::remove_all(dir);
}
BENCHMARK(BM_VhccOutputs)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
