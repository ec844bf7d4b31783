// Time and peak memory of the installed udp2kyp on generated libraries:
// 1,000 and 10,000 mixed primitives (combinational, flip-flops, latches,
// non-convertible), and one 20-input combinational primitive converted with
// -accur (coverage over 2^20 combinations). Each iteration runs the program
// as a child process; "peak_rss_MB" is the child's peak resident memory,
// which should stay flat with the primitive count (records are freed per
// primitive). The tables of one primitive with many rows (distinct, hold
// rows, repeated rows) should take time linear in their rows.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* kKinds[] = {
    "primitive %s (q, a, b, c);\n output q; input a, b, c;\n table\n 1 1 ? : 1 ;\n ? ? 1 : 1 ;\n 0 ? 0 : 0 ;\n"
    " ? 0 0 : 0 ;\n endtable\nendprimitive\n",
    "primitive %s (q, d, clk, sn, cn);\n output q; reg q; input d, clk, sn, cn;\n table\n ? ? 0 1 : ? : 1 ;\n"
    " ? ? 1 0 : ? : 0 ;\n 0 r 1 1 : ? : 0 ;\n 1 r 1 1 : ? : 1 ;\n ? f 1 1 : ? : - ;\n * ? 1 1 : ? : - ;\n endtable\n"
    "endprimitive\n",
    "primitive %s (q, d, en);\n output q; reg q; input d, en;\n table\n 0 0 : ? : 0 ;\n 1 0 : ? : 1 ;\n"
    " ? 1 : ? : - ;\n endtable\nendprimitive\n",
    "primitive %s (q, a, b, c, d);\n output q; reg q; input a, b, c, d;\n table\n r 0 0 0 : ? : 1 ;\n"
    " f 0 0 1 : ? : 0 ;\n 0 r 0 0 : ? : 0 ;\n 0 0 r 0 : ? : 1 ;\n endtable\nendprimitive\n",
};

std::string fill(const char* pattern, const std::string& name) {
  std::string s = pattern;
  s.replace(s.find("%s"), 2, name);
  return s;
}

fs::path make_dir(const std::string& tag) {
  fs::path d = fs::temp_directory_path() / ("udp2kyp_bench_" + tag + "_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

void write_library(const fs::path& file, int count) {
  std::ofstream out(file);
  for (int i = 0; i < count; ++i) out << fill(kKinds[i % 4], "p" + std::to_string(i)) << "\n";
}

void write_wide(const fs::path& file) {
  std::string ports = "q", decl, rows;
  for (int i = 0; i < 20; ++i) {
    ports += ", i" + std::to_string(i);
    decl += (i ? ", i" : "i") + std::to_string(i);
  }
  // Rows over pairs of inputs: not every combination is specified.
  for (int i = 0; i + 1 < 20; i += 2) {
    std::string r1, r0;
    for (int j = 0; j < 20; ++j) {
      r1 += (j == i || j == i + 1) ? "1 " : "? ";
      r0 += (j == i || j == i + 1) ? "0 " : "? ";
    }
    rows += " " + r1 + ": 1 ;\n " + r0 + ": 0 ;\n";
  }
  std::ofstream(file) << "primitive wide (" << ports << ");\n output q; input " << decl << ";\n table\n"
                      << rows << " endtable\nendprimitive\n";
}

// Runs udp2kyp in `dir`; returns the child's peak resident memory in MB.
double run(const fs::path& dir, const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    static std::string prog = UDP2KYP_BIN;
    argv.push_back(prog.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!std::freopen("/dev/null", "w", stderr)) ::_exit(127);
    ::execv(prog.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_Library(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path dir = make_dir("lib" + std::to_string(count));
  write_library(dir / "lib.v", count);
  double rss = 0;
  for (auto _ : state) rss = run(dir, {"-v", "lib.v"});
  state.counters["peak_rss_MB"] = rss;
  state.counters["primitives"] = count;
  fs::remove_all(dir);
}
BENCHMARK(BM_Library)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Wide20Accurate(benchmark::State& state) {
  const fs::path dir = make_dir("wide");
  write_wide(dir / "wide.v");
  double rss = 0;
  for (auto _ : state) rss = run(dir, {"-accur", "-v", "wide.v"});
  state.counters["peak_rss_MB"] = rss;
  fs::remove_all(dir);
}
BENCHMARK(BM_Wide20Accurate)->Unit(benchmark::kMillisecond);

// One primitive whose table has `rows` distinct fully specified rows (16
// inputs, odd parity gives 1; seeded): the time should grow linearly with
// the rows, as should that of one flip-flop table of `rows / 5` clocked
// rows over 12 data inputs. The child's time is wall time (UseRealTime).
void write_rows(const fs::path& file, int rows, bool sequential) {
  const int n = sequential ? 12 : 16;
  std::string ports, rowText;
  for (int i = 0; i < n; ++i) ports += (i ? ", i" : "i") + std::to_string(i);
  std::vector<char> used(size_t{1} << n, 0);
  std::uint32_t x = 12345;
  for (int made = 0; made < rows;) {
    x = x * 1103515245u + 12345u;
    const std::uint32_t v = (x >> 8) & ((1u << n) - 1);
    if (used[v]) continue;
    used[v] = 1;
    ++made;
    for (int i = 0; i < n; ++i) rowText += ((v >> i) & 1) ? "1 " : "0 ";
    const char* out = __builtin_popcount(v) & 1 ? "1" : "0";
    rowText += sequential ? std::string("r : ? : ") + out + " ;\n" : std::string(": ") + out + " ;\n";
  }
  std::ofstream f(file);
  if (sequential) {
    for (int i = 0; i < n; ++i) rowText += "? ";
    rowText += "f : ? : - ;\n";
    f << "primitive big (q, " << ports << ", clk);\n output q; reg q; input " << ports << ", clk;\n";
  } else {
    f << "primitive big (q, " << ports << ");\n output q; input " << ports << ";\n";
  }
  f << " table\n" << rowText << " endtable\nendprimitive\n";
}

void BM_RowsOfOneTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool sequential = state.range(1) != 0;
  const fs::path dir = make_dir("rows" + std::to_string(rows) + (sequential ? "s" : "c"));
  write_rows(dir / "big.v", sequential ? rows / 5 : rows, sequential);
  double rss = 0;
  for (auto _ : state) rss = run(dir, {"-v", "big.v"});
  state.counters["peak_rss_MB"] = rss;
  state.counters["rows"] = sequential ? rows / 5 : rows;
  fs::remove_all(dir);
}
BENCHMARK(BM_RowsOfOneTable)
    ->Args({5000, 0})
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Args({20000, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One latch-like table of `rows` distinct rows over 14 inputs: a quarter set
// rows, the others hold rows ("-") of state 0 and of state 1, whose pairs
// the hold builder combines. The time should grow linearly with the rows
// (the pairs that agree are found through a trie, not by testing each).
void write_hold_rows(const fs::path& file, int rows) {
  constexpr int n = 14;
  std::string ports, rowText;
  for (int i = 0; i < n; ++i) ports += (i ? ", i" : "i") + std::to_string(i);
  std::vector<char> used(size_t{1} << n, 0);
  std::uint32_t x = 54321;
  for (int made = 0; made < rows;) {
    x = x * 1103515245u + 12345u;
    const std::uint32_t v = (x >> 8) & ((1u << n) - 1);
    if (used[v]) continue;
    used[v] = 1;
    for (int i = 0; i < n; ++i) rowText += ((v >> i) & 1) ? "1 " : "0 ";
    if (made % 4 == 0)
      rowText += std::string(": ? : ") + (__builtin_popcount(v) & 1 ? "1" : "0") + " ;\n";
    else
      rowText += std::string(": ") + (made % 2 ? "1" : "0") + " : - ;\n";
    ++made;
  }
  std::ofstream(file) << "primitive big (q, " << ports << ");\n output q; reg q; input " << ports << ";\n table\n"
                      << rowText << " endtable\nendprimitive\n";
}

void BM_HoldRowsOfOneTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const fs::path dir = make_dir("hold" + std::to_string(rows));
  write_hold_rows(dir / "big.v", rows);
  double rss = 0;
  for (auto _ : state) rss = run(dir, {"-v", "big.v"});
  state.counters["peak_rss_MB"] = rss;
  state.counters["rows"] = rows;
  fs::remove_all(dir);
}
BENCHMARK(BM_HoldRowsOfOneTable)->Arg(4000)->Arg(8000)->Arg(16000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One latch table of `rows` identical hold rows ("? 0 : ? : - ;", as a
// program that writes tables may repeat them) and its two set rows: every
// hold row of state 0 agrees with every one of state 1, yet the time should
// grow linearly with the rows, a repeated row making no new combination.
void BM_RepeatedHoldRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const fs::path dir = make_dir("repeat" + std::to_string(rows));
  std::string table;
  for (int i = 0; i < rows; ++i) table += " ? 0 : ? : - ;\n";
  std::ofstream(dir / "lat.v") << "primitive lat (q, d, en);\n output q; reg q; input d, en;\n table\n" << table
                               << " 0 1 : ? : 0 ;\n 1 1 : ? : 1 ;\n endtable\nendprimitive\n";
  double rss = 0;
  for (auto _ : state) rss = run(dir, {"-v", "lat.v"});
  state.counters["peak_rss_MB"] = rss;
  state.counters["rows"] = rows;
  fs::remove_all(dir);
}
BENCHMARK(BM_RepeatedHoldRows)->Arg(5000)->Arg(20000)->Arg(40000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
