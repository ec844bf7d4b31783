// The installed vhcc -x on generated behavioural sources: 10^5 eight-bit
// signals read by 1,000 processes; 1,000 processes of 1,000 variables each
// (10^6 identifiers); 10^3 vector assignments of 8192-bit aggregates; and
// n = 2,000 ... 20,000 copies of one labelled line (an instance, a signal
// assignment; warning 6 each), whose time per copy should not grow with n.
// Wall time and peak memory. (Every process is a pseudo-instance without a model
// while behaviour models are off, so vhcc ends with status 4: the run
// counts when it ended by itself.)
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

struct Run {
  double seconds = -1;
  double peak_MB = 0;
};

Run run_vhcc(const fs::path& dir, const std::string& source) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    fs::current_path(dir);
    ::setenv("KYP_ROOT", VHCC_KYP_ROOT, 1);
    std::FILE* out = std::freopen("/dev/null", "w", stdout);
    std::FILE* err = std::freopen("/dev/null", "w", stderr);
    (void)out;
    (void)err;
    const std::string program = VHCC_KYP_ROOT "/bin/vhcc";
    ::execl(program.c_str(), program.c_str(), "-x", "-T", source.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  Run r;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 127) {
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peak_MB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  }
  return r;
}

// Runs vhcc on dir/big.vhd for each iteration of the benchmark; the last
// run's figures (seconds < 0 when vhcc did not end by itself).
Run time_vhcc(benchmark::State& state, const fs::path& dir) {
  Run r;
  for (auto _ : state) {
    r = run_vhcc(dir, "big.vhd");
    if (r.seconds < 0) {
      state.SkipWithError("vhcc did not end by itself");
      break;
    }
    state.SetIterationTime(r.seconds);
  }
  return r;
}

void signals_and_processes(std::ofstream& out) {
  out << "entity big is port (y : out bit); end big;\narchitecture s of big is\n";
  for (int i = 0; i < 100000; ++i) out << "  signal s" << i << " : bit_vector(7 downto 0);\n";
  out << "begin\n";
  for (int p = 0; p < 1000; ++p) {
    out << "  process (s" << p * 100 << ")\n    variable v : bit_vector(7 downto 0);\n  begin\n";
    for (int k = 0; k < 100; ++k) out << "    v := s" << p * 100 + k << ";\n";
    out << "  end process;\n";
  }
  out << "end s;\n";
}

void many_variables(std::ofstream& out) {
  out << "entity big is port (a : in bit; y : out bit); end big;\narchitecture s of big is\nbegin\n";
  for (int p = 0; p < 1000; ++p) {
    out << "  process (a)\n";
    for (int k = 0; k < 1000; ++k) out << "    variable v" << k << " : bit;\n";
    out << "  begin\n    v0 := a;\n  end process;\n";
  }
  out << "end s;\n";
}

void wide_aggregates(std::ofstream& out) {
  out << "entity big is port (a : in bit; y : out bit); end big;\narchitecture s of big is\nbegin\n"
         "  process (a)\n    variable v : bit_vector(8191 downto 0);\n  begin\n";
  for (int k = 0; k < 1000; ++k) out << "    v := (" << k % 8192 << " => a, others => '0');\n";
  out << "  end process;\nend s;\n";
}

void BM_VhccStatements(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("vhcc_stmt_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "big.vhd");
    if (which == 0) signals_and_processes(out);
    else if (which == 1) many_variables(out);
    else wide_aggregates(out);
  }
  const Run r = time_vhcc(state, dir);
  state.counters["seconds"] = r.seconds;
  state.counters["peak_MB"] = r.peak_MB;
  state.SetLabel(which == 0 ? "1e5 signals, 1e3 processes" : which == 1 ? "1e3 x 1e3 variables" : "1e3 8192-bit aggregates");
  fs::remove_all(dir);
}

// n copies of one labelled line: an instance (kind 0) or a signal
// assignment (kind 1).
void repeated_labels(std::ofstream& out, int kind, int n) {
  out << "entity big is port (a : in bit; y : out bit); end big;\narchitecture s of big is\n"
         "  component inv port (a : in bit; y : out bit); end component;\n  signal t : bit;\nbegin\n";
  for (int i = 0; i < n; ++i) out << (kind == 0 ? "  u1 : inv port map (a, y);\n" : "  l1 : t <= a;\n");
  out << "end s;\n";
}

void BM_VhccRepeatedLabels(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const fs::path dir = fs::temp_directory_path() / ("vhcc_label_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "big.vhd");
    repeated_labels(out, kind, n);
  }
  const Run r = time_vhcc(state, dir);
  state.counters["seconds"] = r.seconds;
  state.counters["us_per_copy"] = r.seconds * 1e6 / n;
  state.counters["peak_MB"] = r.peak_MB;
  state.SetLabel(kind == 0 ? "copies of one instance" : "copies of one labelled assignment");
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_VhccRepeatedLabels)
    ->ArgsProduct({{0, 1}, {2000, 8000, 20000}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_VhccStatements)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
