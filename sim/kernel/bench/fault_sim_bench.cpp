// Concurrent fault simulation of every fault of c1355, s1423, s1488 and
// s38417 (vlcc's fault list: stuck-at-0 and stuck-at-1 on every pin),
// 1,000 seeded random vectors (a sequential circuit: data with the clock
// low, then the clock raised; 500 cycles), in fast and in accurate mode,
// next to the good machine alone. Each run is the run probe in a child
// process (one model per process); reported per circuit and mode: wall
// time, the ratio to the good machine, peak resident memory and the peak
// of fault-effect pool slots in use at a strobe. The installed kyp_vozo
// then fault-simulates the same vectors with detection and dropping at the
// default thresholds: the final coverage (hard detected faults over the
// fault list's faults), the vectors at which 90 % and 100 % of the final
// detections were reached, and the wall time of runs stopped there
// (-veclimit), and the same full run in accurate mode. Times are wall and
// user CPU time (steadier on a loaded machine).
//
// The circuits come from $KYP_CIRCUITS_DIR, else ../shared/circuits next to
// the worktree; vlcc from <build>/kyp/bin, the probe from <build>/tests/bin.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kVectors = 1000;
constexpr int kFractionVectors = 40;

fs::path self_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

fs::path circuits_dir() {
  if (const char* d = std::getenv("KYP_CIRCUITS_DIR")) return d;
  return self_dir() / ".." / ".." / ".." / ".." / "shared" / "circuits";
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

struct ChildRun {
  int status = -1;
  double seconds = 0;
  double user_seconds = 0;  // user CPU time: steadier than the wall on a loaded machine
  double peak_mb = 0;
  std::string out;
};

// Runs argv in dir with stdout into `dir/out.txt`.
ChildRun run_child(const fs::path& dir, const std::vector<std::string>& argv) {
  ChildRun r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (std::freopen("out.txt", "w", stdout) == nullptr) _exit(127);
    if (std::getenv("KYP_ROOT") == nullptr) setenv("KYP_ROOT", (self_dir() / ".." / "kyp").c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.user_seconds = static_cast<double>(use.ru_utime.tv_sec) + static_cast<double>(use.ru_utime.tv_usec) / 1e6;
  r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  r.out = read(dir / "out.txt");
  return r;
}

// The fault list `model`.flt cut to every k-th fault, as `out`.flt.
bool write_fault_fraction(const fs::path& dir, const std::string& model, int k, const std::string& out) {
  std::istringstream in(read(dir / (model + ".flt")));
  std::string header, line, body;
  std::getline(in, header);
  int kept = 0;
  for (int i = 0; std::getline(in, line); ++i)
    if (!line.empty() && i % k == 0) {
      body += line + "\n";
      ++kept;
    }
  const size_t tab = header.rfind('\t');
  if (tab == std::string::npos) return false;
  return write(dir / (out + ".flt"), header.substr(0, tab + 1) + std::to_string(kept) + "\n" + body);
}

// Nanoseconds of user CPU time per fault evaluation of a probe run.
double ns_per_evaluation(const ChildRun& r) {
  const size_t at = r.out.find("fault-evaluations ");
  const double n = at == std::string::npos ? 0.0 : std::atof(r.out.c_str() + at + 18);
  return n > 0 ? r.user_seconds * 1e9 / n : 0.0;
}

// The run of median user CPU time among `runs`.
ChildRun median_run(std::vector<ChildRun> runs) {
  std::sort(runs.begin(), runs.end(), [](const ChildRun& a, const ChildRun& b) { return a.user_seconds < b.user_seconds; });
  return runs[runs.size() / 2];
}

// With `fractions`: a short run (kFractionVectors) of 1/8, 1/4, 1/2 and all
// faults in each mode, through the effect index (the median of 3 runs) and
// through list walks alone (--walk, the lookup without the index, one run),
// printing the nanoseconds of user CPU time per fault evaluation and the
// ratio, then per mode the largest over the smallest of the index's four
// figures: the cost of a fault evaluation should not grow with the number
// of faults.
void FaultSimulation(benchmark::State& state, const char* set, const char* name, bool sequential, bool fractions) {
  const int vectors = fractions ? kFractionVectors : kVectors;
  const fs::path circuits = circuits_dir();
  const fs::path vlcc = self_dir() / ".." / "kyp" / "bin" / "vlcc";
  const fs::path probe = self_dir() / ".." / "tests" / "bin" / "sim_run_probe";
  const fs::path source = circuits / set / (std::string(name) + ".v");
  if (!fs::exists(source) || !fs::exists(vlcc) || !fs::exists(probe)) {
    state.SkipWithError("needs ../shared/circuits (or KYP_CIRCUITS_DIR), vlcc and sim_run_probe");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("kyp_fault_bench_" + std::to_string(getpid()) + name);
  fs::create_directories(dir);
  std::string text = read(source);
  std::vector<std::string> vlcc_args = {vlcc.string(), "top.v"};
  if (sequential) {
    const size_t begin = text.find("module dff ");
    if (begin != std::string::npos) text.erase(begin, text.find("endmodule", begin) + 9 - begin);
    write(dir / "dff_lib.v",
          "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n");
    vlcc_args = {vlcc.string(), "top.v", "-v", "dff_lib.v"};
  }
  write(dir / "top.v", text);
  write(dir / "none.vec", "\n");
  if (run_child(dir, vlcc_args).status != 0) {
    state.SkipWithError("vlcc failed");
    return;
  }
  const ChildRun ports = run_child(dir, {probe.string(), name, "none.vec"});
  std::vector<std::string> inputs;
  size_t clock_column = std::string::npos;  // CK's place among the ports
  {
    std::istringstream lines(ports.out);
    std::string word;
    lines >> word;
    size_t column = 0;
    for (std::string n; lines >> n && n != "outputs"; ++column) {
      if (!sequential || n != "CK") inputs.push_back(n);
      else clock_column = column;
    }
  }
  std::mt19937 rng(1000);
  std::string vec, vozo_vec;
  for (const std::string& n : inputs) vec += n + " ";
  vec += sequential ? "CK\n" : "\n";
  for (int k = 0; k < (sequential ? vectors / 2 : vectors); ++k) {
    std::string d;
    for (size_t i = 0; i < inputs.size(); ++i) d += static_cast<char>('0' + rng() % 2);
    vec += sequential ? d + "0\n" + d + "1\n" : d + "\n";
    if (!sequential) {
      vozo_vec += d + "\n";
    } else {
      for (const char ck : {'0', '1'}) {
        std::string line = d;
        line.insert(std::min(clock_column, line.size()), 1, ck);
        vozo_vec += line + "\n";
      }
    }
  }
  write(dir / "bench.vec", vec);
  write(dir / "vozo.vec", vozo_vec);
  const fs::path vozo = self_dir() / ".." / "kyp" / "bin" / "kyp_vozo";
  if (fractions) {
    for (auto _ : state) {
      double total = 0;
      for (const std::string mode : {"fast", "acc"}) {
        double lowest = 0, highest = 0;
        for (const int k : {8, 4, 2, 1}) {
          const std::string flt = "part" + std::to_string(k);
          if (!write_fault_fraction(dir, name, k, flt)) state.SkipWithError("unreadable fault list");
          const std::vector<std::string> args = {probe.string(), name, "bench.vec", "--quiet", "--faults", mode, "--flt", flt};
          std::vector<ChildRun> runs;
          for (int r = 0; r < 3; ++r) runs.push_back(run_child(dir, args));
          const ChildRun indexed = median_run(runs);
          std::vector<std::string> walk_args = args;
          walk_args.push_back("--walk");
          const ChildRun walked = run_child(dir, walk_args);
          if (std::any_of(runs.begin(), runs.end(), [](const ChildRun& r) { return r.status != 0; }) || walked.status != 0) {
            state.SkipWithError("a simulation failed");
            break;
          }
          total += indexed.seconds;
          const double a = ns_per_evaluation(indexed), b = ns_per_evaluation(walked);
          lowest = lowest == 0 ? a : std::min(lowest, a);
          highest = std::max(highest, a);
          std::printf("%s %s, 1/%d of the faults, %d vectors: %.0f ns per fault evaluation (user %.2f s, %.0f MB); "
                      "list walks only %.0f ns (user %.2f s, %.0f MB); walks / index %.2f\n",
                      name, mode.c_str(), k, vectors, a, indexed.user_seconds, indexed.peak_mb, b, walked.user_seconds,
                      walked.peak_mb, a > 0 ? b / a : 0.0);
          std::fflush(stdout);
        }
        std::printf("%s %s: largest / smallest ns per fault evaluation from 1/8 to all faults %.2f (goal: at most 1.10)\n",
                    name, mode.c_str(), lowest > 0 ? highest / lowest : 0.0);
        std::fflush(stdout);  // before the next child, which would write the buffer again
      }
      state.SetIterationTime(total);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return;
  }
  for (auto _ : state) {
    const ChildRun good = run_child(dir, {probe.string(), name, "bench.vec", "--quiet"});
    const ChildRun fast = run_child(dir, {probe.string(), name, "bench.vec", "--quiet", "--faults", "fast"});
    const ChildRun acc = run_child(dir, {probe.string(), name, "bench.vec", "--quiet", "--faults", "acc"});
    if (good.status != 0 || fast.status != 0 || acc.status != 0) {
      state.SkipWithError("a simulation failed");
      break;
    }
    state.SetIterationTime(fast.seconds + acc.seconds);
    auto peak = [](const std::string& out) {
      const size_t at = out.find("peak-effect-slots ");
      return at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + 18);
    };
    auto faults = [](const std::string& out) {
      const size_t at = out.find("\nfaults ");
      return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 8);
    };
    state.counters["good_s"] = good.seconds;
    state.counters["fast_s"] = fast.seconds;
    state.counters["acc_s"] = acc.seconds;
    state.counters["fast_over_good"] = fast.seconds / good.seconds;
    state.counters["acc_over_good"] = acc.seconds / good.seconds;
    state.counters["fast_peak_MB"] = fast.peak_mb;
    state.counters["acc_peak_MB"] = acc.peak_mb;
    state.counters["fast_peak_effects"] = peak(fast.out);
    state.counters["acc_peak_effects"] = peak(acc.out);
    std::printf("%s, %d faults, %d vectors: good %.2f s (%.0f MB); fast %.2f s (x%.1f, %.0f MB, peak %.0f effect slots); "
                "accurate %.2f s (x%.1f, %.0f MB, peak %.0f effect slots)\n",
                name, faults(fast.out), kVectors, good.seconds, good.peak_mb, fast.seconds, fast.seconds / good.seconds,
                fast.peak_mb, peak(fast.out), acc.seconds, acc.seconds / good.seconds, acc.peak_mb, peak(acc.out));
    std::fflush(stdout);
    // Detection and dropping through the simulator program.
    const ChildRun full = run_child(dir, {vozo.string(), name, "-vector_file", "vozo.vec"});
    std::vector<int> first;  // the vector of each detected fault's line
    {
      std::istringstream dct(read(dir / (std::string(name) + ".dct")));
      for (std::string line; std::getline(dct, line);) {
        const size_t at = line.find(" v:");
        if (line.rfind("--", 0) != 0 && at != std::string::npos) first.push_back(std::atoi(line.c_str() + at + 3));
      }
    }
    std::sort(first.begin(), first.end());
    const int total = faults(fast.out);
    if (full.status != 0 || first.empty() || total == 0) {
      state.SkipWithError("the simulator run detected nothing");
      break;
    }
    const int v90 = first[(first.size() * 9 + 9) / 10 - 1];
    const int v100 = first.back();
    const ChildRun at90 = run_child(dir, {vozo.string(), name, "-vector_file", "vozo.vec", "-veclimit", std::to_string(v90)});
    const ChildRun at100 = run_child(dir, {vozo.string(), name, "-vector_file", "vozo.vec", "-veclimit", std::to_string(v100)});
    const double coverage = 100.0 * static_cast<double>(first.size()) / total;
    state.counters["coverage_pct"] = coverage;
    state.counters["vozo_s"] = full.seconds;
    state.counters["to90_s"] = at90.seconds;
    state.counters["to100_s"] = at100.seconds;
    std::printf("%s with detection: coverage %.2f %% (%zu of %d), all vectors %.2f s (user %.2f s, %.0f MB); "
                "90 %% of it at vector %d (%.2f s), 100 %% at vector %d (%.2f s)\n",
                name, coverage, first.size(), total, full.seconds, full.user_seconds, full.peak_mb, v90, at90.seconds,
                v100, at100.seconds);
    // The same run in accurate mode.
    const ChildRun accurate = run_child(dir, {vozo.string(), name, "-vector_file", "vozo.vec", "-accelerate", "0"});
    if (accurate.status != 0) {
      state.SkipWithError("the accurate simulator run failed");
      break;
    }
    state.counters["vozo_acc_s"] = accurate.seconds;
    std::printf("%s with detection in accurate mode: all vectors %.2f s (user %.2f s, %.0f MB)\n", name,
                accurate.seconds, accurate.user_seconds, accurate.peak_mb);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

BENCHMARK_CAPTURE(FaultSimulation, c1355, "iscas85", "c1355", false, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FaultSimulation, s1423, "iscas89", "s1423", true, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FaultSimulation, s1488, "iscas89", "s1488", true, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FaultSimulation, s38417, "iscas89", "s38417", true, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(FaultSimulation, s38417_fractions, "iscas89", "s38417", true, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
