// Two checks of the circuit model that grow with port counts and fanouts:
// the pin hookup cross-check of debug level 2 (one input net feeding every
// gate) and the default timeplate (one channel per port). The circuit has
// n inputs and n outputs; gate k buffers input 1 into output k, so input 1
// has a fanout of n. Each size loads in a child process (the model loads
// once per process), which times the step and reports its seconds.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_read_circuit.h"
#include "sim/stimulus/sim_timepl.h"

namespace {

void be32(std::FILE* f, int32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                        static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  std::fwrite(b, 1, 4, f);
}
void be16(std::FILE* f, int v) {
  unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  std::fwrite(b, 1, 2, f);
}

// Writes <dir>/wide.ckt and wide.nnm: nets 1..n inputs, n+1..2n outputs.
std::filesystem::path write_circuit(int n) {
  auto dir = std::filesystem::temp_directory_path() /
             ("sim_ports_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n));
  std::filesystem::create_directories(dir);
  const int record = 12 + 2 * 8 + 4 * 4;
  std::FILE* c = std::fopen((dir / "wide.ckt").c_str(), "wb");
  be16(c, 0x100);
  be16(c, n);
  be16(c, n);
  be16(c, 2 * n);
  be32(c, n);
  be32(c, n * record);
  be32(c, 2 * n);
  be32(c, 0);
  be32(c, 4);
  for (int k = 0; k < n; ++k) be32(c, k + 1), be32(c, n + k + 1);
  for (int k = 0; k < n; ++k) be32(c, n + k + 1), be32(c, k + 1);
  for (int g = 0; g < n; ++g) {
    be32(c, record);
    be32(c, 22);  // BUF
    be32(c, 2);
    be32(c, 1), be32(c, n + g + 1);
    be32(c, 2), be32(c, 1);
    be32(c, 100), be32(c, 120), be32(c, 6), be32(c, 6);
  }
  std::fclose(c);
  std::FILE* m = std::fopen((dir / "wide.nnm").c_str(), "w");
  for (int net = 1; net <= 2 * n; ++net)
    std::fprintf(m, "%5d\t%5d %5d %5d\ttop.n%d\n", net, net > n ? 1 : 0, net == 1 ? n : 0, 0, net);
  for (int g = 1; g <= n; ++g) std::fprintf(m, "%5d  top.u%d\n", g, g);
  std::fclose(m);
  return dir;
}

enum class Step { kHookup, kTimeplate };

// Seconds of the step in a child process, or -1 when the child failed.
double run_step(const std::filesystem::path& dir, Step step) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::chdir(dir.c_str()) != 0) ::_exit(3);
    std::FILE* null_out = std::freopen("/dev/null", "w", stdout);
    (void)null_out;
    xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "ports benchmark");
    modelname = const_cast<char*>("wide");
    read_circuit();
    auto start = std::chrono::steady_clock::now();
    if (step == Step::kHookup) {
      debug = 2;
      sim_validate_pin_hookup();
    } else {
      sim_build_default_timepl();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (::write(fds[1], &seconds, sizeof seconds) != sizeof seconds) ::_exit(4);
    ::_exit(0);
  }
  ::close(fds[1]);
  double seconds = -1;
  if (::read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds;
}

void measure(benchmark::State& state, Step step) {
  const int n = static_cast<int>(state.range(0));
  const auto dir = write_circuit(n);
  for (auto _ : state) {
    const double seconds = run_step(dir, step);
    if (seconds < 0) {
      state.SkipWithError("the child failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["ports"] = 2.0 * n;
  std::filesystem::remove_all(dir);
}

void BM_PinHookupWideFanout(benchmark::State& state) { measure(state, Step::kHookup); }
BENCHMARK(BM_PinHookupWideFanout)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DefaultTimeplateManyPorts(benchmark::State& state) { measure(state, Step::kTimeplate); }
BENCHMARK(BM_DefaultTimeplateManyPorts)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
