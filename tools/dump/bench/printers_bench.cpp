// Wall time and peak memory of vlogdump and vhdump on s38417 and on
// generated flat netlists of 10^5 and 10^6 gates (random two-input NAND
// gates over 1000 inputs, the last 1000 gates driving the outputs, as in
// vlcc's benchmark), compiled once by the installed vlcc. Each iteration
// runs the installed printer as a child process with its output sent to
// /dev/null; "peak_rss_MB" is the child's peak resident memory and
// "ns_per_gate" shows the growth with the circuit's size.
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
#include <random>
#include <string>

#include "tools/dump/bench/bench_child.h"

namespace {

namespace fs = std::filesystem;

std::string bin(const char* name) { return std::string(KYP_BENCH_ROOT) + "/bin/" + name; }

// A compiled circuit per size (0: s38417), made once per process.
fs::path circuit(int gates, std::string& model) {
  static std::map<int, fs::path> made;
  model = gates == 0 ? "s38417" : "big";
  if (auto it = made.find(gates); it != made.end()) return it->second;
  const fs::path dir = fs::temp_directory_path() /
                       ("printers_bench_" + std::to_string(gates) + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  if (gates == 0) {
    const fs::path src = fs::path(KYP_BENCH_CIRCUITS) / "iscas89" / "s38417.v";
    std::ifstream in(src);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t b = text.find("module dff");
    if (b != std::string::npos) text.erase(b, text.find("endmodule", b) + 9 - b);
    std::ofstream(dir / "s38417.v") << text;
    std::ofstream(dir / "dff_lib.v") << "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n"
                                        "  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n";
    if (run_child(dir, {bin("vlcc"), "s38417.v", "-v", "dff_lib.v"}) < 0) return {};
  } else {
    std::ofstream v(dir / "big.v");
    const int inputs = 1000, outputs = 1000;
    v << "module big(";
    for (int i = 0; i < inputs; ++i) v << "i" << i << ", ";
    for (int o = 0; o < outputs; ++o) v << "o" << o << (o + 1 < outputs ? ", " : ");\n");
    for (int i = 0; i < inputs; ++i) v << "input i" << i << ";\n";
    for (int o = 0; o < outputs; ++o) v << "output o" << o << ";\n";
    std::mt19937 rng(11);
    auto net = [&](int k) {
      if (k < inputs) return "i" + std::to_string(k);
      const int g = k - inputs;
      return g >= gates - outputs ? "o" + std::to_string(g - (gates - outputs)) : "w" + std::to_string(g);
    };
    for (int g = 0; g < gates; ++g) {
      const unsigned avail = static_cast<unsigned>(inputs + g);
      v << "nand g" << g << " (" << net(inputs + g) << ", " << net(static_cast<int>(rng() % avail)) << ", "
        << net(static_cast<int>(rng() % avail)) << ");\n";
    }
    v << "endmodule\n";
    v.close();
    if (run_child(dir, {bin("vlcc"), "big.v"}) < 0) return {};
  }
  made[gates] = dir;
  return dir;
}

void Print(benchmark::State& state, const char* printer) {
  const int gates = static_cast<int>(state.range(0));
  std::string model;
  const fs::path dir = circuit(gates, model);
  if (dir.empty()) {
    state.SkipWithError("could not compile the circuit");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    const long kb = run_child(dir, {bin(printer), model});
    if (kb < 0) {
      state.SkipWithError("printer failed");
      return;
    }
    peak = std::max(peak, kb);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  const double count = gates == 0 ? 22179.0 : gates;  // s38417: 22179 elements
  state.counters["ns_per_gate"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_vlogdump(benchmark::State& s) { Print(s, "vlogdump"); }
void BM_vhdump(benchmark::State& s) { Print(s, "vhdump"); }

BENCHMARK(BM_vlogdump)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_vhdump)->Arg(0)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
