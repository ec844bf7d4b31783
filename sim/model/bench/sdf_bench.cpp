// Read and bind time and peak memory of delay files of 10^4 and 10^5 cells.
//
// The benchmark writes a design of N instances of a two-input cell with
// specify paths (a chain: each instance's output feeds the next), compiles
// it with the installed vlcc (which writes the delay file) and, per
// iteration in a child process, loads the circuit and reads the delay file.
// Reported: the read-and-bind time (measured in the child, load excluded)
// and the child's peak resident memory ("peak_rss_MB").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_options.h"
#include "sim/model/sim_sdf_bind.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_read_circuit.h"

namespace fs = std::filesystem;

namespace {

fs::path build_design(int cells) {
  const fs::path dir = fs::temp_directory_path() / ("sim_sdf_bench_" + std::to_string(::getpid()) + "_" +
                                                     std::to_string(cells));
  fs::create_directories(dir);
  std::ofstream v(dir / "top.v");
  v << "`timescale 1ns/100ps\nmodule cell2 (Y, A, B);\n  output Y; input A, B;\n  nand g (Y, A, B);\n"
       "  specify\n    (A => Y) = (1.2, 2.3);\n    (B => Y) = (0.5, 0.7);\n  endspecify\nendmodule\n"
       "module top (O, I0, I1, I2, I3);\n  output O; input I0, I1, I2, I3;\n";
  v << "  wire [" << cells << ":0] w;\n  assign w[0] = I0;\n";
  for (int i = 1; i <= cells; ++i) v << "  cell2 u" << i << " (w[" << i << "], w[" << i - 1 << "], I" << i % 4 << ");\n";
  v << "  assign O = w[" << cells << "];\nendmodule\n";
  v.close();
  const fs::path vlcc = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kyp" / "bin" / "vlcc";
  const std::string cmd = "cd '" + dir.string() + "' && KYP_ROOT='" + vlcc.parent_path().parent_path().string() +
                          "' '" + vlcc.string() + "' top.v > vlcc.out 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  return dir;
}

void BM_SdfReadAndBind(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  static std::map<int, fs::path> dirs;
  if (!dirs.count(cells)) dirs[cells] = build_design(cells);
  const fs::path dir = dirs[cells];
  if (dir.empty()) {
    state.SkipWithError("vlcc failed");
    return;
  }
  long peak_kb = 0;
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      if (::chdir(dir.c_str()) != 0) ::_exit(3);
      int null_fd = ::open("/dev/null", O_WRONLY);
      ::dup2(null_fd, 1);
      xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "sdf benchmark");
      modelname = const_cast<char*>("top");
      read_circuit();
      sdf_file_name = const_cast<char*>("top.sdf");
      const auto start = std::chrono::steady_clock::now();
      const int rc = sim_read_sdf();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (::write(fds[1], &seconds, sizeof seconds) != sizeof seconds) ::_exit(4);
      ::_exit(rc == 1 ? 0 : 5);
    }
    ::close(fds[1]);
    double seconds = 0;
    const bool got = ::read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the read failed");
    state.SetIterationTime(seconds);
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["cells"] = cells;
}
BENCHMARK(BM_SdfReadAndBind)->Arg(10000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
