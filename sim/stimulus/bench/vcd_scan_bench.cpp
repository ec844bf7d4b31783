// The value-change dump reader and the scan chain search, each on a
// generated circuit compiled with the installed vlcc and run by the probe
// sim_vecfile_probe as its own process (the model is process-wide):
//   VcdInput/Changes    a dump of 10000 identifiers (one per input of a
//                       10000-input circuit) and 1,000,000 value changes
//                       over 100 periods; reported: changes per second.
//   ScanChain/Search    2000 mux-D scan flip-flops in 4 chains, the scan
//                       file naming only the cells and the chains' scan
//                       mode pins, so the set-up locates every chain;
//                       reported: cells placed per second.
// The probe and vlcc are looked up next to the benchmark (<build>/tests/bin,
// <build>/kyp/bin).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path self_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Runs a program in `dir` with its output discarded; true on status 0.
bool run_in(const fs::path& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    setenv("KYP_ROOT", (self_dir() / ".." / "kyp").c_str(), 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Work {
  fs::path dir;
  Work(const char* tag) : dir(fs::temp_directory_path() / (std::string(tag) + std::to_string(getpid()))) {
    fs::create_directories(dir);
  }
  ~Work() { fs::remove_all(dir); }
  bool compile(const std::string& file) {
    return run_in(dir, {(self_dir() / ".." / "kyp" / "bin" / "vlcc").string(), file});
  }
  std::string probe() const { return (self_dir() / ".." / "tests" / "bin" / "sim_vecfile_probe").string(); }
};

void VcdChanges(benchmark::State& state) {
  constexpr int kInputs = 10000, kPeriods = 100;
  Work w("kyp_vcd_bench_");
  {
    std::ofstream v(w.dir / "wide.v");
    v << "module wide (y, a);\n  output y;\n  input [" << kInputs - 1 << ":0] a;\n  buf b (y, a[0]);\nendmodule\n";
  }
  if (!w.compile("wide.v")) {
    state.SkipWithError("vlcc failed");
    return;
  }
  {
    std::ofstream d(w.dir / "big.vcd");
    d << "$timescale 1ns $end\n$scope module tb $end\n";
    auto code = [](int i) {
      std::string c;
      do {
        c.push_back(static_cast<char>(33 + i % 94));
        i /= 94;
      } while (i > 0);
      return c;
    };
    for (int i = 0; i < kInputs; ++i) d << "$var wire 1 " << code(i) << " a [" << i << "] $end\n";
    d << "$upscope $end\n$enddefinitions $end\n";
    std::mt19937 rng(7);
    for (int p = 0; p < kPeriods; ++p) {
      d << "#" << p * 400 << "\n";
      for (int i = 0; i < kInputs; ++i) d << ((rng() & 1) ? '1' : '0') << code(i) << "\n";
    }
  }
  for (auto _ : state) {
    if (!run_in(w.dir, {w.probe(), "wide", "big.vcd"})) state.SkipWithError("probe failed");
  }
  state.counters["changes_per_s"] =
      benchmark::Counter(static_cast<double>(kInputs) * kPeriods * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void ChainSearch(benchmark::State& state) {
  constexpr int kCells = 2000, kChains = 4;
  Work w("kyp_chain_bench_");
  {
    std::ofstream v(w.dir / "big.v");
    v << "module mux (y, a, b, s);\n  output y; input a, b, s;\n  wire ns, t1, t2;\n  not n1 (ns, s);\n"
         "  and a1 (t1, a, ns);\n  and a2 (t2, b, s);\n  or o1 (y, t1, t2);\nendmodule\n";
    v << "module big (so, clk, se, si, d);\n  output [" << kChains - 1 << ":0] so;\n  input clk, se;\n  input ["
      << kChains - 1 << ":0] si;\n  input [" << kCells - 1 << ":0] d;\n  wire [" << kCells - 1 << ":0] q, m;\n";
    const int per = kCells / kChains;
    for (int i = 0; i < kCells; ++i) {
      const int chain = i / per, pos = i % per;
      const std::string prev = pos == 0 ? "si[" + std::to_string(chain) + "]" : "q[" + std::to_string(i - 1) + "]";
      v << "  mux x" << i << " (m[" << i << "], d[" << i << "], " << prev << ", se);\n";
      v << "  kyp_dff1 f" << i << " (q[" << i << "], m[" << i << "], clk, 1'b1, 1'b1);\n";
      if (pos == per - 1) v << "  buf o" << chain << " (so[" << chain << "], q[" << i << "]);\n";
    }
    v << "endmodule\n";
    std::ofstream s(w.dir / "big.scn");
    // The cells in a scrambled order: the remainder sweeps do the work.
    std::vector<int> order(kCells);
    for (int i = 0; i < kCells; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (int i : order) s << "SCN f" << i << "\n";
    for (int c = 0; c < kChains; ++c) s << "SCN_CHAIN c" << c << " MD 1 se\n";
    std::ofstream(w.dir / "big.vec") << "0 0 0000 0\n";
  }
  if (!w.compile("big.v")) {
    state.SkipWithError("vlcc failed");
    return;
  }
  for (auto _ : state) {
    if (!run_in(w.dir, {w.probe(), "big", "big.vec", "--sf", "--reformat"})) state.SkipWithError("probe failed");
  }
  state.counters["cells_per_s"] =
      benchmark::Counter(static_cast<double>(kCells) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(VcdChanges)->Name("VcdInput/Changes")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(ChainSearch)->Name("ScanChain/Search")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
