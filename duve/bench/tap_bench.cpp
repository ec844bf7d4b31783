// kyp_tap's flow on large circuits: s38417 (when the benchmark circuits are
// there) and generated netlists of 10^5 and 10^6 gates: random two-input
// NAND gates over 1000 inputs, one DFF1 per 100 gates fed back from a later
// gate, one 4096-input AND, and one input net with a fanout of 10^5.
// Each iteration runs the program's flow in a child process (the model is
// loaded once per process). Reported: wall time, the child's peak resident
// memory and element evaluations per net; growth should be linear.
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

#include "duve/tap.h"
#include "lib/xpt/sim_core_links.h"
#include "duve/kyp_tap_run.h"

namespace {

// Writes the most significant byte first whatever the host's byte order, so 258 goes out as 00 00
// 01 02.
void be32(std::FILE* f, int32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                        static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  std::fwrite(b, 1, 4, f);
}
// Keeps only the low 16 bits of `v`, so a header count passed here has to stay below 65536; 2000
// becomes 07 D0.
void be16(std::FILE* f, int v) {
  unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  std::fwrite(b, 1, 2, f);
}

// A gate's output net is not stored: the gate at index k drives net first_gate_net + k. `in` holds
// net numbers in pin order.
struct Gate {
  int type;
  std::vector<int> in;
};

// Writes <dir>/big.ckt and .nnm: nets 1..1000 inputs, net 1001 supply1,
// then one output net per gate; the last 1000 gate nets are outputs.
std::filesystem::path write_circuit(int gates) {
  const int inputs = 1000, outputs = 1000, supply = inputs + 1, first_gate_net = inputs + 2;
  auto dir = std::filesystem::temp_directory_path() / ("tap_bench_" + std::to_string(::getpid()) + "_" + std::to_string(gates));
  std::filesystem::create_directories(dir);
  // The fixed seed gives the same netlist for the same gate count, which keeps runs comparable.
  std::mt19937 rng(11);
  std::vector<Gate> g(gates);
  const int nets = first_gate_net - 1 + gates;
  // Indexed by net number from 1; entry 0 is unused.
  std::vector<int> fanout(nets + 1, 0);
  for (int k = 0; k < gates; ++k) {
    // The highest net number below gate k's own output. Picking from 1 to here lets a gate read
    // only inputs and earlier gates, so the random part has no combinational loop. A pick of the
    // supply net is turned into net 1.
    const int avail = first_gate_net - 1 + k;
    auto pick = [&] {
      int n = 1 + static_cast<int>(rng() % avail);
      return n == supply ? 1 : n;
    };
    // Tested before the flip-flop case, so the wide gate is placed whatever its index. Its inputs
    // may repeat a net.
    if (k == gates / 2) {
      g[k].type = 16;
      for (int i = 0; i < 4096; ++i) g[k].in.push_back(pick());
    } else if (k % 100 == 99) {
      // DFF1: D from a later gate (feedback), clock input 2, SET/CLR supply1.
      const int later = first_gate_net + std::min(gates - 1, k + 1 + static_cast<int>(rng() % 50));
      g[k] = {49, {later, 2, supply, supply}};
    } else {
      // Every tenth index puts net 1 on the first pin, which builds the high-fanout net: about
      // 100000 loads at 10^6 gates.
      g[k] = {17, {k % 10 == 0 ? 1 : pick(), pick()}};
    }
    // Counts pins, not gates: a gate that reads a net twice adds two.
    for (int n : g[k].in) ++fanout[n];
  }
  std::FILE* c = std::fopen((dir / "big.ckt").c_str(), "wb");
  int64_t body = 0;
  // Total bytes of the gate records, needed in the header before they are written: three leading
  // words, two words per pin including the output, four trailing words. A two-input gate takes 12
  // + 8 * 3 + 16 = 52. Change this sum together with the record loop below.
  for (const Gate& x : g) body += 12 + 8 * (1 + static_cast<int64_t>(x.in.size())) + 16;
  be16(c, 0x100);
  be16(c, outputs);
  be16(c, inputs);
  be16(c, inputs + outputs);
  be32(c, gates);
  be32(c, static_cast<int32_t>(body));
  be32(c, nets);
  be32(c, 0);
  be32(c, 4);
  // Ports are numbered through both loops: outputs take 1 to 1000, starting from the last gate net
  // and going down, and inputs continue from 1001 on nets 1 to 1000.
  for (int k = 0; k < outputs; ++k) be32(c, k + 1), be32(c, nets - k);
  for (int k = 0; k < inputs; ++k) be32(c, outputs + k + 1), be32(c, k + 1);
  for (int k = 0; k < gates; ++k) {
    const Gate& x = g[k];
    be32(c, 12 + 8 * (1 + static_cast<int32_t>(x.in.size())) + 16);
    be32(c, x.type);
    be32(c, 1 + static_cast<int32_t>(x.in.size()));
    // The output pin comes first with tag 1, then the inputs with tag 2.
    be32(c, 1), be32(c, first_gate_net + k);
    for (int n : x.in) be32(c, 2), be32(c, n);
    be32(c, 0), be32(c, 0), be32(c, 6), be32(c, 6);
  }
  std::fclose(c);
  std::FILE* n = std::fopen((dir / "big.nnm").c_str(), "w");
  // The fanout column comes from the counts gathered above, so this file must be written after the
  // gates are built.
  for (int net = 1; net <= nets; ++net)
    std::fprintf(n, "%5d\t%5d %5d %5d\ttop.n%d\n", net, net >= first_gate_net ? 1 : 0, fanout[net],
                 net == supply ? 9 : 0, net);
  for (int k = 1; k <= gates; ++k) std::fprintf(n, "%5d  top.u%d\n", k, k);
  std::fclose(n);
  return dir;
}

// Forks one child per iteration, which runs the flow in `dir` and sends its evaluation count back
// through a pipe; time and memory are taken from outside by the parent.
void run_tap(benchmark::State& state, const std::filesystem::path& dir, const std::string& model) {
  long peak_kb = 0;
  double evals_per_net = 0;
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) state.SkipWithError("pipe");
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
      // Changes the directory of the child only. The child leaves through _exit on its own paths,
      // so it never returns into the benchmark loop or runs the parent's exit handlers.
      if (::chdir(dir.c_str()) != 0) ::_exit(3);
      int null_fd = ::open("/dev/null", O_WRONLY);
      ::dup2(null_fd, 1);
      // argv needs writable characters, hence the local copy.
      std::string name = model;
      char prog[] = "kyp_tap";
      char* argv[] = {prog, name.data(), nullptr};
      kyp_tap_main(2, argv);
      double per_net = static_cast<double>(tap_eval_count);
      if (::write(fds[1], &per_net, sizeof per_net) != sizeof per_net) ::_exit(4);
      ::_exit(0);
    }
    ::close(fds[1]);
    double count = 0;
    // Blocks until the child has written or ended. The parent's write end must be closed before
    // this, or a child that dies early would leave the read waiting forever; with it closed, the
    // read comes up short and the count is 0.
    if (::read(fds[0], &count, sizeof count) != sizeof count) count = 0;
    ::close(fds[0]);
    int status = 0;
    // wait4 fills in the usage of this one child, so earlier iterations do not raise its peak.
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    // This is the time reported, as the benchmarks are registered with UseManualTime; it spans
    // fork, model load, flow and child exit.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("kyp_tap failed");
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
    // Holds the child's total count from the last iteration; BM_TapGenerated does the division by
    // nets.
    evals_per_net = count;
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["evaluations"] = evals_per_net;
}

void BM_TapGenerated(benchmark::State& state) {
  const int gates = static_cast<int>(state.range(0));
  const std::filesystem::path dir = write_circuit(gates);
  run_tap(state, dir, "big");
  // gates + 1001 is the net count: 1000 inputs, the supply and one net per gate, so 101001 for
  // 10^5 gates.
  state.counters["evaluations_per_net"] = state.counters["evaluations"] / (gates + 1001.0);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TapGenerated)->Arg(100000)->Arg(1000000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapS38417(benchmark::State& state) {
  const std::filesystem::path bench = std::filesystem::path(KYP_BENCH_CIRCUITS) / "iscas89/s38417.bench";
  if (!std::filesystem::exists(bench)) {
    state.SkipWithError("benchmark circuits not found");
    return;
  }
  // The process id keeps simultaneous runs out of each other's directory, which is removed at the
  // end.
  const auto dir = std::filesystem::temp_directory_path() / ("tap_bench_s38417_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The command goes through a shell, so the paths are quoted against spaces.
  const std::string cmd = "python3 '" + std::string(KYP_BENCH_SOURCE) + "/sim/tests/bench2ckt.py' '" + bench.string() +
                          "' '" + dir.string() + "' s38417 --no-dump";
  if (std::system(cmd.c_str()) != 0) state.SkipWithError("bench2ckt.py failed");
  run_tap(state, dir, "s38417");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TapS38417)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
