// Load time and peak memory of compiled circuits of up to one million gates.
//
// The benchmark writes the circuits itself (random two-input NAND gates over
// 1000 inputs, the last 1000 gates as outputs, Verilog parameter words) and
// loads each with read_circuit in a child process, since the model is loaded
// once per process. Reported: wall time per load and the child's peak
// resident memory; BM_LoadGrowth adds three sizes and the growth exponent.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
  auto dir = std::filesystem::temp_directory_path() /
             ("sim_load_bench_" + std::to_string(::getpid()) + "_" + std::to_string(gates));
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

// One load of <dir>/big in a child process.
struct Load {
  double seconds = -1;  // negative when the load failed
  long peak_kb = 0;
};

Load load_once(const std::filesystem::path& dir) {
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
  Load l;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    l.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  l.peak_kb = usage.ru_maxrss;
  return l;
}

void BM_LoadMillionGates(benchmark::State& state) {
  static const std::filesystem::path dir = write_circuit(1000000);
  long peak_kb = 0;
  for (auto _ : state) {
    const Load l = load_once(dir);
    if (l.seconds < 0) state.SkipWithError("the load failed");
    state.SetIterationTime(l.seconds);
    peak_kb = std::max(peak_kb, l.peak_kb);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["gates"] = 1e6;
}
BENCHMARK(BM_LoadMillionGates)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Load time and peak memory before the symbol index was sized up front and
// each symbol shared one block with its name (this benchmark's circuits,
// best of three loads, the same machine).
struct Before {
  double seconds, peak_MB;
};
constexpr Before kBefore[] = {{0.395, 128.2}, {0.926, 253.7}, {1.964, 504.7}};

// The loader on 2.5*10^5, 5*10^5 and 10^6 gates: the best of three loads
// and the peak memory at each size, the growth exponents of time from one
// size to the next and over the whole span, beside the figures before.
void BM_LoadGrowth(benchmark::State& state) {
  const int sizes[] = {250000, 500000, 1000000};
  const char* tags[] = {"250k", "500k", "1M"};
  for (auto _ : state) {
    double seconds[3];
    for (int i = 0; i < 3; ++i) {
      const std::filesystem::path dir = write_circuit(sizes[i]);
      seconds[i] = 1e30;
      long peak_kb = 0;
      for (int k = 0; k < 3; ++k) {
        const Load l = load_once(dir);
        if (l.seconds < 0) {
          std::filesystem::remove_all(dir);
          state.SkipWithError("the load failed");
          return;
        }
        seconds[i] = std::min(seconds[i], l.seconds);
        peak_kb = std::max(peak_kb, l.peak_kb);
      }
      std::filesystem::remove_all(dir);
      state.counters[std::string("s_") + tags[i]] = seconds[i];
      state.counters[std::string("MB_") + tags[i]] = static_cast<double>(peak_kb) / 1024.0;
      state.counters[std::string("before_s_") + tags[i]] = kBefore[i].seconds;
      state.counters[std::string("before_MB_") + tags[i]] = kBefore[i].peak_MB;
    }
    auto exponent = [&](int a, int b, const double* y) {
      return std::log(y[b] / y[a]) / std::log(static_cast<double>(sizes[b]) / sizes[a]);
    };
    const double before[] = {kBefore[0].seconds, kBefore[1].seconds, kBefore[2].seconds};
    state.counters["exp_s_250k_500k"] = exponent(0, 1, seconds);
    state.counters["exp_s_500k_1M"] = exponent(1, 2, seconds);
    state.counters["exp_s"] = exponent(0, 2, seconds);
    state.counters["before_exp_s"] = exponent(0, 2, before);
  }
}
BENCHMARK(BM_LoadGrowth)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
