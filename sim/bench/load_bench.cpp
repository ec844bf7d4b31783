// Load time and peak memory of a compiled circuit of one million gates.
//
// The benchmark writes the circuit itself (random two-input NAND gates over
// 1000 inputs, the last 1000 gates as outputs, Verilog parameter words) and
// loads it with read_circuit in a child process per iteration, since the
// model is loaded once per process. Reported: wall time per load and the
// child's peak resident memory ("peak_rss_MB").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_read_circuit.h"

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

// Writes <dir>/big.ckt and big.nnm; returns the directory.
std::filesystem::path write_circuit(int gates) {
  const int inputs = 1000, outputs = 1000;
  auto dir = std::filesystem::temp_directory_path() / ("sim_load_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::mt19937 rng(7);
  std::vector<std::pair<int, int>> in(gates);
  const int nets = inputs + gates;
  std::vector<int> fanout(nets + 1, 0);
  for (int g = 0; g < gates; ++g) {
    int avail = inputs + g;  // nets 1..avail exist before gate g
    int a = 1 + static_cast<int>(rng() % avail), b = 1 + static_cast<int>(rng() % avail);
    in[g] = {a, b};
    ++fanout[a];
    ++fanout[b];
  }
  const int record = 12 + 3 * 8 + 4 * 4;
  std::FILE* c = std::fopen((dir / "big.ckt").c_str(), "wb");
  be16(c, 0x100);
  be16(c, outputs);
  be16(c, inputs);
  be16(c, inputs + outputs);
  be32(c, gates);
  be32(c, gates * record);
  be32(c, nets);
  be32(c, 0);
  be32(c, 4);
  for (int k = 0; k < outputs; ++k) be32(c, k + 1), be32(c, nets - k);
  for (int k = 0; k < inputs; ++k) be32(c, outputs + k + 1), be32(c, k + 1);
  for (int g = 0; g < gates; ++g) {
    be32(c, record);
    be32(c, 17);
    be32(c, 3);
    be32(c, 1), be32(c, inputs + g + 1);
    be32(c, 2), be32(c, in[g].first);
    be32(c, 2), be32(c, in[g].second);
    be32(c, 100), be32(c, 120), be32(c, 6), be32(c, 6);
  }
  std::fclose(c);
  std::FILE* n = std::fopen((dir / "big.nnm").c_str(), "w");
  for (int net = 1; net <= nets; ++net)
    std::fprintf(n, "%5d\t%5d %5d %5d\ttop.n%d\n", net, net > inputs ? 1 : 0, fanout[net], 0, net);
  for (int g = 1; g <= gates; ++g) std::fprintf(n, "%5d  top.u%d\n", g, g);
  std::fclose(n);
  return dir;
}

void BM_LoadMillionGates(benchmark::State& state) {
  static const std::filesystem::path dir = write_circuit(1000000);
  long peak_kb = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(3);
      int null_fd = ::open("/dev/null", O_WRONLY);
      ::dup2(null_fd, 1);
      xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "load benchmark");
      modelname = const_cast<char*>("big");
      read_circuit();
      ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the load failed");
    state.SetIterationTime(seconds);
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["gates"] = 1e6;
}
BENCHMARK(BM_LoadMillionGates)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
