// Fault grading against a parallel-pattern single-fault propagation
// simulator (ppsfp_peer.h): kyp_vozo with every fault of vlcc's list over
// $KYP_GRADING_BENCH_VECTORS seeded random vectors (default 1,000),
// alternating
// $KYP_GRADING_BENCH_REPS times (default 3) with the peer in a child
// process of this benchmark that reads the same netlist and vectors and
// grades the same faults (stuck-at-0 and stuck-at-1 on every gate pin).
// Printed per circuit: the medians of wall and user CPU time of both, their
// ratios, and both fault counts and detections, which must agree (two-valued
// random vectors on a combinational circuit leave no unknown values). The
// ISCAS-85 circuits c432, c880, c1355, c3540, c5315, c6288 and c7552 run
// where $KYP_CIRCUITS_DIR (else ../shared/circuits) has them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim/kernel/bench/bench_child_run.h"
#include "sim/kernel/bench/ppsfp_peer.h"

namespace {

namespace fs = std::filesystem;

fs::path build_dir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

fs::path circuits_dir() {
  if (const char* d = std::getenv("KYP_CIRCUITS_DIR")) return d;
  return fs::path(KYP_CIRCUITS_DEFAULT);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int env_count(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

using timed = bench_child_times;

// The peer as a whole process: reads the netlist and the vectors, grades
// every pin fault and writes "<faults> <detected>" to `result`.
timed run_peer(const fs::path& verilog, const fs::path& vectors, const fs::path& result) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    ppsfp::circuit c;
    std::string error;
    if (!ppsfp::read_verilog(slurp(verilog), c, error)) _exit(2);
    std::vector<std::string> rows;
    std::ifstream in(vectors);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) rows.push_back(line);
    const std::vector<ppsfp::fault> faults = ppsfp::pin_faults(c);
    const size_t detected = ppsfp::grade(c, faults, rows);
    std::ofstream(result) << faults.size() << " " << detected << "\n";
    _exit(0);
  }
  return bench_wait_child(pid, start);
}

// The number after `label` in `text`, or -1.
long number_after(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + label.size());
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_GradingAgainstPpsfp(benchmark::State& state, const char* name) {
  const fs::path source = circuits_dir() / "iscas85" / (std::string(name) + ".v");
  const fs::path bin = build_dir() / "kyp" / "bin";
  if (!fs::exists(source) || !fs::exists(bin / "vlcc") || !fs::exists(bin / "kyp_vozo")) {
    state.SkipWithError("needs the circuit, vlcc and kyp_vozo");
    return;
  }
  const int vectors = env_count("KYP_GRADING_BENCH_VECTORS", 1000);
  const fs::path dir = fs::temp_directory_path() / ("kyp_grading_bench_" + std::string(name) + "_" +
                                                    std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(source, dir / "top.v", fs::copy_options::overwrite_existing);
  setenv("KYP_ROOT", (bin.parent_path()).c_str(), 1);
  const std::string text = slurp(source);
  std::smatch first;
  std::regex_search(text, first, std::regex(R"(module\s+\w+\s*\(\s*(\w+))"));
  std::ofstream(dir / "tp.init") << "timeplate tp period 100ns\n  " << first[1] << " := input [ 0ns:S ];\nend\n";
  ppsfp::circuit c;
  std::string error;
  if (!ppsfp::read_verilog(text, c, error)) {
    state.SkipWithError(error.c_str());
    fs::remove_all(dir);
    return;
  }
  {
    std::mt19937 rng(38417);
    std::ofstream vec(dir / "in.vec");
    for (int k = 0; k < vectors; ++k) {
      std::string row(c.inputs.size(), '0');
      for (char& ch : row) ch = static_cast<char>('0' + rng() % 2);
      vec << row << "\n";
    }
  }
  if (bench_run_child(dir, {(bin / "vlcc").string(), "top.v"}).status != 0) {
    state.SkipWithError("vlcc failed");
    fs::remove_all(dir);
    return;
  }
  const std::vector<std::string> vozo = {(bin / "kyp_vozo").string(), name,  "-vector_file", "in.vec",
                                         "-init_file", "tp.init", "-spt", "null", "-log_file", "vozo.log"};
  std::vector<double> vw, vu, pw, pu;
  for (auto _ : state) {
    for (int k = 0; k < env_count("KYP_GRADING_BENCH_REPS", 3); ++k) {
      const timed v = bench_run_child(dir, vozo);
      const timed p = run_peer(dir / "top.v", dir / "in.vec", dir / "peer.txt");
      if (v.status != 0 || p.status != 0) {
        state.SkipWithError("kyp_vozo or the peer failed");
        fs::remove_all(dir);
        return;
      }
      vw.push_back(v.seconds);
      vu.push_back(v.user_seconds);
      pw.push_back(p.seconds);
      pu.push_back(p.user_seconds);
    }
  }
  const std::string log = slurp(dir / "vozo.log");
  std::istringstream peer(slurp(dir / "peer.txt"));
  long peer_faults = -1, peer_detected = -1;
  peer >> peer_faults >> peer_detected;
  const long faults = number_after(log, "fault  total           =");
  const long detected = number_after(log, "NUMBER OF FAULTS DETECTED     =");
  const double w = median(vw), u = median(vu), p = median(pw), q = median(pu);
  state.counters["faults"] = static_cast<double>(faults);
  state.counters["ratio_vozo_time_to_ppsfp"] = w / p;
  state.counters["ratio_vozo_user_cpu_to_ppsfp"] = u / std::max(q, 1e-3);
  std::printf("%s, %ld faults, %d vectors, medians of %zu: kyp_vozo %.3f s (user CPU %.3f s), ppsfp %.3f s (user "
              "CPU %.3f s), kyp_vozo/ppsfp %.1f (user CPU %.1f); detected: kyp_vozo %ld, ppsfp %ld of %ld\n",
              name, faults, vectors, vw.size(), w, u, p, q, w / p, u / std::max(q, 1e-3), detected, peer_detected,
              peer_faults);
  if (faults != peer_faults || detected != peer_detected) state.SkipWithError("the two graders disagree");
  fs::remove_all(dir);
}

BENCHMARK_CAPTURE(BM_GradingAgainstPpsfp, c432, "c432")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_GradingAgainstPpsfp, c880, "c880")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_GradingAgainstPpsfp, c1355, "c1355")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_GradingAgainstPpsfp, c3540, "c3540")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_GradingAgainstPpsfp, c5315, "c5315")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_GradingAgainstPpsfp, c6288, "c6288")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_GradingAgainstPpsfp, c7552, "c7552")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
