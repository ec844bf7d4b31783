// The simulator program as a whole process, on large circuits:
//
// - Good machine: kyp_lsim against Icarus Verilog's vvp with the same
//   seeded random vectors (vvp reads them with $readmemb), one clock pulse
//   per cycle for sequential circuits (the timeplate of the end-to-end
//   tests): s38417, s38584, s35932 and s15850 when the circuits folder has
//   them, and c6288 (from the folder, else a 16 x 16 NOR array multiplier
//   of its size made by chain_oracle.py, whose zero-delay paths glitch the
//   same way). Each simulator runs $KYP_CHAIN_BENCH_REPS times (default 3),
//   alternating, each writing its strobes (vvp its printed outputs,
//   kyp_lsim its print file); the medians, cycles per second
//   and their ratio are printed. kyp_lsim's print file (of one more run) is
//   then checked against vvp's strobes of the same run, and a further
//   kyp_lsim run with a VCD of the output ports must write the same print
//   file and a VCD that agrees with vvp at every strobe. User CPU times
//   and their ratio are printed too (steadier on a loaded machine). The
//   picorv32 core of the shared designs is timed the same way (see
//   BM_LsimAgainstVvp_picorv32).
// - Fault simulation against the logic simulator: kyp_vozo with the first
//   fault of vlcc's list and with all of it, alternating with kyp_lsim on
//   the same vectors ($KYP_CHAIN_BENCH_VOZO_CYCLES, default 1000), c6288
//   and s38417; the medians of wall and user CPU time and their ratios are
//   printed.
// - Fault simulation: wall time and peak memory of kyp_vozo for all faults
//   of c7552 and of s38417, with vlcc's fault list and with an
//   equivalence-collapsed list made here (an input fault of a gate that is
//   equivalent to a fault of its output is dropped).
//
// The circuits come from $KYP_CIRCUITS_DIR, else ../shared/circuits next to
// the worktree. c7552 is taken from <circuits>/iscas85/c7552.v when it is
// there; otherwise a netlist of its size (207 inputs, 108 outputs, about
// 3,500 gates) is generated with a fixed seed. Cycle counts:
// $KYP_CHAIN_BENCH_CYCLES (good machine, default 10000) and
// $KYP_CHAIN_BENCH_FAULT_CYCLES (fault simulation, default 200).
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
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/kernel/bench/bench_child_run.h"

namespace {

namespace fs = std::filesystem;

using ChildRun = bench_child_times;

// Runs a command in `dir` with its output discarded (standard output into
// `out` when named); status, wall time and peak memory.
ChildRun run_child(const fs::path& dir, const std::vector<std::string>& argv, const std::string& out = "") {
  return bench_run_child(dir, argv, out);
}

std::string read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

fs::path source_dir() { return KYP_SOURCE_DIR; }

fs::path circuits_dir() {
  if (const char* c = std::getenv("KYP_CIRCUITS_DIR")) return c;
  return source_dir().parent_path() / "shared" / "circuits";
}

fs::path bin_dir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kyp" / "bin"; }

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// A netlist of c7552's size: random gates over earlier nets, fixed seed.
std::string generated_c7552() {
  std::mt19937 rng(7552);
  std::ostringstream v;
  std::vector<std::string> nets;
  std::vector<std::string> ins, outs;
  for (int i = 0; i < 207; ++i) ins.push_back("I" + std::to_string(i));
  for (int i = 0; i < 108; ++i) outs.push_back("O" + std::to_string(i));
  nets = ins;
  const char* types[] = {"and", "nand", "or", "nor", "xor", "not", "buf", "nand", "nor"};
  std::ostringstream body;
  const int gates = 3500;
  for (int g = 0; g < gates; ++g) {
    const std::string t = types[rng() % 9];
    const bool last = g >= gates - 108;
    const std::string out = last ? outs[static_cast<size_t>(g - (gates - 108))] : "W" + std::to_string(g);
    const int n = (t == "not" || t == "buf") ? 1 : 2 + static_cast<int>(rng() % 3);
    body << "  " << t << " G" << g << " (" << out;
    for (int k = 0; k < n; ++k) {
      // Mostly recent nets, so that the depth grows as in the real circuit.
      const size_t span = std::min<size_t>(nets.size(), 400);
      body << ", " << nets[nets.size() - 1 - rng() % span];
    }
    body << ");\n";
    if (!last) nets.push_back(out);
  }
  v << "module c7552 (";
  for (size_t i = 0; i < ins.size(); ++i) v << ins[i] << ", ";
  for (size_t i = 0; i < outs.size(); ++i) v << outs[i] << (i + 1 < outs.size() ? ", " : ");\n");
  v << "  input ";
  for (size_t i = 0; i < ins.size(); ++i) v << ins[i] << (i + 1 < ins.size() ? ", " : ";\n");
  v << "  output ";
  for (size_t i = 0; i < outs.size(); ++i) v << outs[i] << (i + 1 < outs.size() ? ", " : ";\n");
  v << "  wire ";
  for (int g = 0; g < gates - 108; ++g) v << "W" << g << (g + 1 < gates - 108 ? ", " : ";\n");
  v << body.str() << "endmodule\n";
  return v.str();
}

// The fault list without the gate input faults equivalent to a fault of the
// gate's output (and, nand: input SA0; or, nor: input SA1; not, buf: both).
std::string collapsed_flt(const std::string& verilog, const fs::path& nnm, const fs::path& flt) {
  std::map<std::string, std::string> type_of;
  const std::regex inst(R"(\b(and|nand|or|nor|xor|xnor|not|buf)\s+(\w+)\s*\()");
  for (auto it = std::sregex_iterator(verilog.begin(), verilog.end(), inst); it != std::sregex_iterator(); ++it)
    type_of[(*it)[2]] = (*it)[1];
  std::map<int, std::string> element;
  std::ifstream names(nnm);
  for (std::string line; std::getline(names, line);) {
    std::istringstream w(line);
    std::vector<std::string> words;
    for (std::string x; w >> x;) words.push_back(x);
    if (words.size() == 2) element[std::stoi(words[0])] = words[1];
  }
  std::ifstream in(flt);
  std::vector<std::string> head, kept;
  std::string header;
  for (std::string line; std::getline(in, line);) {
    if (header.empty()) {
      if (line.rfind("20", 0) == 0 && line.find('\t') != std::string::npos) header = line;
      else head.push_back(line);
      continue;
    }
    std::istringstream w(line);
    int e = 0, p = 0, v = 0;
    if (!(w >> e >> p >> v)) continue;
    const auto t = type_of.find(element[e]);
    bool drop = false;
    if (t != type_of.end() && p > 1) {
      const std::string& k = t->second;
      drop = ((k == "and" || k == "nand") && v == 0) || ((k == "or" || k == "nor") && v == 1) || k == "not" ||
             k == "buf";
    }
    if (!drop) kept.push_back(line);
  }
  std::ostringstream out;
  for (const std::string& l : head) out << l << "\n";
  out << header.substr(0, header.rfind('\t')) << "\t" << kept.size() << "\n";
  for (const std::string& l : kept) out << l << "\n";
  return out.str();
}

// The number of faults a fault list's header line gives.
int fault_count(const fs::path& flt) {
  std::ifstream in(flt);
  std::string line;
  while (std::getline(in, line) && (line.rfind("20", 0) != 0 || line.find('\t') == std::string::npos)) {
  }
  return line.find('\t') == std::string::npos ? 0 : std::stoi(line.substr(line.rfind('\t') + 1));
}

// The fault list with its first `count` records only (the header's count
// set to match).
std::string first_faults(const fs::path& flt, int count) {
  std::ifstream in(flt);
  std::ostringstream out;
  bool header = false;
  int kept = 0;
  for (std::string line; std::getline(in, line);) {
    if (!header) {
      if (line.rfind("20", 0) == 0 && line.find('\t') != std::string::npos) {
        header = true;
        out << line.substr(0, line.rfind('\t')) << "\t" << count << "\n";
      } else {
        out << line << "\n";
      }
    } else if (kept < count) {
      out << line << "\n";
      ++kept;
    }
  }
  return out.str();
}

const char* kDffLib = "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n";

// A compiled circuit with vectors, a start-up file and (for Icarus) the
// original netlist, in its own folder; empty `dir` when unavailable.
struct Prepared {
  fs::path dir;
  std::string model;
  int cycles = 0;
  std::string why;
};

// The benchmark's folders, removed when the program ends.
struct Cleanup {
  std::vector<fs::path> dirs;
  ~Cleanup() {
    std::error_code ec;
    for (const fs::path& d : dirs) fs::remove_all(d, ec);
  }
} cleanup;

Prepared prepare(const std::string& name, int cycles) {
  Prepared p;
  p.model = name;
  p.cycles = cycles;
  const fs::path circuits = circuits_dir();
  const fs::path vlcc = bin_dir() / "vlcc";
  if (!fs::exists(vlcc)) {
    p.why = "vlcc not built";
    return p;
  }
  std::string text;
  const bool sequential = name[0] == 's';
  const fs::path file = circuits / (sequential ? "iscas89" : "iscas85") / (name + ".v");
  const std::string oracle = (source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string();
  p.dir = fs::temp_directory_path() /
          ("kyp_chain_bench_" + name + "_" + std::to_string(cycles) + "_" + std::to_string(getpid()));
  if (fs::exists(file)) {
    text = read(file);
  } else if (name == "c7552") {
    text = generated_c7552();
  } else if (name == "c6288") {
    fs::create_directories(p.dir);
    cleanup.dirs.push_back(p.dir);
    if (run_child(p.dir, {"python3", oracle, "mult", "orig.v", name}).status == 0) text = read(p.dir / "orig.v");
  }
  if (text.empty()) {
    p.dir.clear();
    p.why = "circuit " + file.string() + " not found";
    return p;
  }
  fs::create_directories(p.dir);
  cleanup.dirs.push_back(p.dir);
  write(p.dir / "orig.v", text);
  std::vector<std::string> compile = {vlcc.string(), "top.v"};
  std::string kyp = text;
  if (sequential) {
    const size_t begin = kyp.find("module dff ");
    if (begin != std::string::npos) kyp.erase(begin, kyp.find("endmodule", begin) + 9 - begin);
    write(p.dir / "dff_lib.v", kDffLib);
    compile.insert(compile.end(), {"-v", "dff_lib.v"});
  }
  write(p.dir / "top.v", kyp);
  setenv("KYP_ROOT", bin_dir().parent_path().c_str(), 1);
  if (run_child(p.dir, compile).status != 0) {
    p.why = "vlcc failed";
    p.dir.clear();
    return p;
  }
  run_child(p.dir, {"python3", oracle, "gen", "orig.v", name, std::to_string(cycles), "38417", "in.vec"});
  std::string first = "CK";
  if (!sequential) {
    std::smatch m;
    std::regex_search(text, m, std::regex(R"(module\s+\w+\s*\(\s*(\w+))"));
    first = m[1];
  }
  write(p.dir / "tp.init", "timeplate tp period 100ns\n  " + first + " := input " +
                               (sequential ? "[ 0ns:D, 40ns:S, 60ns:D ]" : "[ 0ns:S ]") + ";\nend\n");
  return p;
}

// The circuit prepared for `cycles` cycles, once per run of the benchmark.
const Prepared& prepared(const std::string& name, int cycles) {
  static std::map<std::pair<std::string, int>, Prepared> all;
  const auto key = std::make_pair(name, cycles);
  if (!all.count(key)) all[key] = prepare(name, cycles);
  return all[key];
}

// Marks the benchmark skipped when the circuit could not be prepared.
bool skipped(benchmark::State& state, const Prepared& p) {
  if (p.dir.empty()) state.SkipWithError(p.why.c_str());
  return p.dir.empty();
}

// The names of the output declarations of module `top`, each after a
// blank.
std::string output_ports(const std::string& verilog, const std::string& top) {
  std::string names;
  const size_t begin = verilog.find("module " + top);
  if (begin == std::string::npos) return names;
  const std::string body = std::regex_replace(verilog.substr(begin, verilog.find("endmodule", begin) - begin),
                                              std::regex("//[^\n]*"), "");
  const std::regex decl(R"(\boutput\b([^;]*);)");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), decl); it != std::sregex_iterator(); ++it) {
    std::string list = (*it)[1];
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream words(list);
    for (std::string w; words >> w;) names += " " + w;
  }
  return names;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// kyp_lsim and vvp timed $KYP_CHAIN_BENCH_REPS times (default 3),
// alternating: the medians of wall and user CPU time.
struct timed_pair {
  bool ok = false;
  size_t runs = 0;
  double lsim_wall = 0, lsim_user = 0, vvp_wall = 0, vvp_user = 0, lsim_peak_mb = 0;
};

timed_pair time_pair(const fs::path& dir, const std::vector<std::string>& lsim, const std::vector<std::string>& vvp,
                     const std::string& vvp_out = "") {
  std::vector<double> lw, lu, vw, vu;
  timed_pair t;
  for (int k = 0; k < env_int("KYP_CHAIN_BENCH_REPS", 3); ++k) {
    const ChildRun l = run_child(dir, lsim);
    const ChildRun v = run_child(dir, vvp, vvp_out);
    if (l.status != 0 || v.status != 0) return t;
    lw.push_back(l.seconds);
    lu.push_back(l.user_seconds);
    vw.push_back(v.seconds);
    vu.push_back(v.user_seconds);
    t.lsim_peak_mb = l.peak_mb;
  }
  t.ok = true;
  t.runs = lw.size();
  t.lsim_wall = median(lw);
  t.lsim_user = median(lu);
  t.vvp_wall = median(vw);
  t.vvp_user = median(vu);
  return t;
}

// The counters and the line of a timed pair.
void report_pair(benchmark::State& state, const std::string& name, int cycles, const timed_pair& t) {
  state.counters["lsim_cycles_per_s"] = cycles / t.lsim_wall;
  state.counters["vvp_cycles_per_s"] = cycles / t.vvp_wall;
  state.counters["ratio_vvp_time_to_lsim"] = t.vvp_wall / t.lsim_wall;
  state.counters["ratio_vvp_user_cpu_to_lsim"] = t.vvp_user / t.lsim_user;
  state.counters["lsim_peak_MB"] = t.lsim_peak_mb;
  std::printf("%s, %d cycles, medians of %zu: kyp_lsim %.2f s (user CPU %.2f s, %.0f cycles/s, %.0f MB), vvp %.2f s "
              "(user CPU %.2f s, %.0f cycles/s), vvp/kyp_lsim %.2f (user CPU %.2f)\n",
              name.c_str(), cycles, t.runs, t.lsim_wall, t.lsim_user, cycles / t.lsim_wall, t.lsim_peak_mb,
              t.vvp_wall, t.vvp_user, cycles / t.vvp_wall, t.vvp_wall / t.lsim_wall, t.vvp_user / t.lsim_user);
}

void lsim_against_vvp(benchmark::State& state, const std::string& name) {
  const Prepared& p = prepared(name, env_int("KYP_CHAIN_BENCH_CYCLES", 10000));
  if (skipped(state, p)) return;
  const std::string oracle = (source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string();
  if (run_child(p.dir, {"python3", oracle, "tb", name, "in.vec", p.dir.string(), "100", "orig.v"}).status != 0) {
    state.SkipWithError("iverilog testbench failed (iverilog installed?)");
    return;
  }
  const std::string lsim = (bin_dir() / "kyp_lsim").string();
  timed_pair t;
  for (auto _ : state) {
    // Both simulators write their strobes, as a user running them would:
    // vvp prints each cycle's outputs, kyp_lsim writes its print file.
    t = time_pair(p.dir, {lsim, name, "-vector_file", "in.vec", "-init_file", "tp.init", "-spt", "timed.spt",
                          "-log_file", "null"},
                  {"vvp", "-n", "chain_tb.vvp"}, (p.dir / "vvp.out").string());
    if (!t.ok) {
      state.SkipWithError("a simulator failed");
      return;
    }
  }
  // The timed runs write no print file (the work a user compares); the
  // outputs are checked on one run with the print file and one more with a
  // VCD of the output ports too (a VCD of every net of c6288 would hold
  // every glitch).
  const bool print_run = run_child(p.dir, {lsim, name, "-vector_file", "in.vec", "-init_file", "tp.init", "-spt",
                                           "lsim.spt", "-log_file", "null"})
                             .status == 0;
  write(p.dir / "tp_vcd.init", read(p.dir / "tp.init") + "vcd_dumpvars" + output_ports(read(p.dir / "orig.v"), name) +
                                   "\nvcd lsim.vcd\n");
  const bool vcd_run = run_child(p.dir, {lsim, name, "-vector_file", "in.vec", "-init_file", "tp_vcd.init", "-spt",
                                         "lsim_vcd.spt", "-log_file", "null"})
                           .status == 0;
  const bool same_print = print_run && vcd_run && read(p.dir / "lsim.spt") == read(p.dir / "lsim_vcd.spt");
  const bool agree = run_child(p.dir, {"python3", oracle, "check", name, "in.vec", "lsim.spt", p.dir.string(), "100",
                                       "orig.v", "--vcd", "lsim.vcd", "--icarus", "vvp.out"},
                               (p.dir / "check.out").string())
                         .status == 0;
  report_pair(state, name, p.cycles, t);
  std::printf("  print file and VCD against vvp: %s\n", agree && same_print ? "identical" : "DIFFERENT");
  if (!agree || !same_print) {
    std::printf("%s", read(p.dir / "check.out").c_str());
    state.SkipWithError("kyp_lsim's outputs differ from vvp's");
  }
}

void BM_LsimAgainstVvp(benchmark::State& state, const char* name) { lsim_against_vvp(state, name); }
BENCHMARK_CAPTURE(BM_LsimAgainstVvp, s38417, "s38417")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_LsimAgainstVvp, s38584, "s38584")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_LsimAgainstVvp, s35932, "s35932")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_LsimAgainstVvp, s15850, "s15850")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_LsimAgainstVvp, c6288, "c6288")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The folder of Yosys' data files (simcells.v, the cells' simulation
// models), from yosys-config, else the usual install folder.
fs::path yosys_datdir() {
  std::string dir;
  if (FILE* p = popen("yosys-config --datdir 2>/dev/null", "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p) != nullptr) dir += buf;
    pclose(p);
  }
  while (!dir.empty() && (dir.back() == '\n' || dir.back() == ' ')) dir.pop_back();
  return dir.empty() ? fs::path("/usr/share/yosys") : fs::path(dir);
}

// The input ports of module `top` in port-list order, each with its width.
std::vector<std::pair<std::string, int>> input_ports(const std::string& verilog, const std::string& top) {
  std::vector<std::pair<std::string, int>> out;
  std::smatch m;
  if (!std::regex_search(verilog, m, std::regex("module\\s+" + top + "\\s*\\(([^)]*)\\)"))) return out;
  std::map<std::string, int> width;
  const std::regex decl(R"(\binput\s*(\[(\d+):(\d+)\])?\s*(\w+)\s*;)");
  for (auto it = std::sregex_iterator(verilog.begin(), verilog.end(), decl); it != std::sregex_iterator(); ++it)
    width[(*it)[4]] = (*it)[1].matched ? std::abs(std::stoi((*it)[2]) - std::stoi((*it)[3])) + 1 : 1;
  std::string list = m[1];
  std::replace(list.begin(), list.end(), ',', ' ');
  std::istringstream words(list);
  for (std::string w; words >> w;)
    if (width.count(w)) out.emplace_back(w, width[w]);
  return out;
}

// The shared picorv32 core (a Yosys gate netlist) over
// $KYP_CHAIN_BENCH_PICORV32_CYCLES random vectors (default 2000; reset held
// low for the first four, clk left to the design's timeplate, 400 ns per
// cycle, clk high from 100 to 300 ns), compiled with the design's cell
// library, against vvp running the same netlist on Yosys' own cell models
// (simcells.v) with a testbench that reads the vectors with $readmemb,
// applies each at the start of its cycle and pulses clk the same way.
// Timing only: the end-to-end tests check this core's results against an
// oracle.
void BM_LsimAgainstVvp_picorv32(benchmark::State& state) {
  const fs::path design = circuits_dir().parent_path() / "designs" / "picorv32";
  const fs::path simcells = yosys_datdir() / "simcells.v";
  if (!fs::exists(design / "picorv32_net.v") || !fs::exists(simcells)) {
    state.SkipWithError("the picorv32 design or Yosys' simcells.v is missing");
    return;
  }
  const int cycles = env_int("KYP_CHAIN_BENCH_PICORV32_CYCLES", 2000);
  const fs::path dir = fs::temp_directory_path() / ("kyp_chain_bench_picorv32_" + std::to_string(getpid()));
  fs::create_directories(dir);
  cleanup.dirs.push_back(dir);
  for (const char* f : {"picorv32_net.v", "kyp_yosys_cells.v", "clock.init"}) fs::copy_file(design / f, dir / f);
  setenv("KYP_ROOT", bin_dir().parent_path().c_str(), 1);
  if (run_child(dir, {(bin_dir() / "vlcc").string(), "picorv32_net.v", "-v", "kyp_yosys_cells.v", "-kyplib", "null",
                      "-sdf_file", "null"})
          .status != 0) {
    state.SkipWithError("vlcc failed");
    return;
  }
  const auto inputs = input_ports(read(dir / "picorv32_net.v"), "picorv32");
  int width = 0;
  for (const auto& [name, w] : inputs) width += w;
  std::mt19937 rng(38417);
  std::ostringstream vec, mem;
  for (int k = 0; k < cycles; ++k) {
    std::string row;
    for (const auto& [name, w] : inputs)
      for (int b = 0; b < w; ++b)
        row += name == "clk" ? '0' : name == "resetn" ? (k < 4 ? '0' : '1') : static_cast<char>('0' + rng() % 2);
    vec << "   " << row << "\n";
    mem << row << "\n";
  }
  write(dir / "in.vec", vec.str());
  write(dir / "in.mem", mem.str());
  std::ostringstream tb;
  tb << "`timescale 1ns/1ns\nmodule bench_tb;\n  reg [" << width - 1 << ":0] vec [0:" << cycles - 1
     << "];\n  integer k;\n";
  std::string concat, conns;
  for (const auto& [name, w] : inputs) {
    tb << "  reg " << (w > 1 ? "[" + std::to_string(w - 1) + ":0] " : "") << "r_" << name << ";\n";
    concat += (concat.empty() ? "" : ", ") + ("r_" + name);
    conns += (conns.empty() ? "" : ", ") + ("." + name + "(r_" + name + ")");
  }
  tb << "  picorv32 dut(" << conns << ");\n  initial begin\n    $readmemb(\"in.mem\", vec);\n"
     << "    for (k = 0; k < " << cycles << "; k = k + 1) begin\n      {" << concat << "} = vec[k];\n"
     << "      #100 r_clk = 1'b1;\n      #200 r_clk = 1'b0;\n      #100;\n    end\n    $finish;\n  end\nendmodule\n";
  write(dir / "bench_tb.v", tb.str());
  if (run_child(dir, {"iverilog", "-o", "bench_tb.vvp", "-s", "bench_tb", "bench_tb.v", "picorv32_net.v",
                      simcells.string()})
          .status != 0) {
    state.SkipWithError("iverilog failed");
    return;
  }
  timed_pair t;
  for (auto _ : state) {
    t = time_pair(dir, {(bin_dir() / "kyp_lsim").string(), "picorv32", "-vector_file", "in.vec", "-init_file",
                        "clock.init", "-spt", "null", "-log_file", "null"},
                  {"vvp", "-n", "bench_tb.vvp"});
    if (!t.ok) {
      state.SkipWithError("a simulator failed");
      return;
    }
  }
  report_pair(state, "picorv32", cycles, t);
}
BENCHMARK(BM_LsimAgainstVvp_picorv32)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Fault simulation of every fault: argument 0 vlcc's list, 1 collapsed.
void vozo_faults(benchmark::State& state, const std::string& name) {
  const Prepared& p = prepared(name, env_int("KYP_CHAIN_BENCH_FAULT_CYCLES", 200));
  if (skipped(state, p)) return;
  const bool collapsed = state.range(0) == 1;
  std::string list = p.model + ".flt";
  if (collapsed) {
    write(p.dir / "collapsed.flt", collapsed_flt(read(p.dir / "orig.v"), p.dir / (p.model + ".nnm"),
                                                 p.dir / (p.model + ".flt")));
    list = "collapsed.flt";
  }
  const int faults = fault_count(p.dir / list);
  ChildRun r;
  for (auto _ : state) {
    r = run_child(p.dir, {(bin_dir() / "kyp_vozo").string(), p.model, "-vector_file", "in.vec", "-init_file",
                          "tp.init", "-fault_file", list, "-spt", "null", "-log_file", "null"});
    if (r.status != 0) state.SkipWithError("kyp_vozo failed");
  }
  state.counters["faults"] = faults;
  state.counters["wall_s"] = r.seconds;
  state.counters["peak_MB"] = r.peak_mb;
  std::printf("%s, %s list (%d faults), %d cycles: kyp_vozo %.2f s, %.0f MB\n", name.c_str(),
              collapsed ? "collapsed" : "vlcc", faults, p.cycles, r.seconds, r.peak_mb);
}

void BM_VozoAllFaults_c7552(benchmark::State& state) { vozo_faults(state, "c7552"); }
void BM_VozoAllFaults_s38417(benchmark::State& state) { vozo_faults(state, "s38417"); }
BENCHMARK(BM_VozoAllFaults_c7552)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_VozoAllFaults_s38417)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Fault simulation against the logic simulator on the same vectors: kyp_vozo
// with one fault (argument 0; the good machine's cost) and with every fault
// of vlcc's list (argument 1), alternating with kyp_lsim, medians of
// $KYP_CHAIN_BENCH_REPS, $KYP_CHAIN_BENCH_VOZO_CYCLES vectors (default
// 1000); neither writes a print file. Wall and user CPU medians.
void vozo_against_lsim(benchmark::State& state, const std::string& name) {
  const Prepared& p = prepared(name, env_int("KYP_CHAIN_BENCH_VOZO_CYCLES", 1000));
  if (skipped(state, p)) return;
  const bool all = state.range(0) == 1;
  const std::string list = all ? p.model + ".flt" : "one.flt";
  if (!all) write(p.dir / list, first_faults(p.dir / (p.model + ".flt"), 1));
  const int faults = fault_count(p.dir / list);
  const std::vector<std::string> common = {"-vector_file", "in.vec", "-init_file", "tp.init", "-spt", "null",
                                           "-log_file", "null"};
  std::vector<std::string> lsim = {(bin_dir() / "kyp_lsim").string(), p.model};
  std::vector<std::string> vozo = {(bin_dir() / "kyp_vozo").string(), p.model, "-fault_file", list};
  lsim.insert(lsim.end(), common.begin(), common.end());
  vozo.insert(vozo.end(), common.begin(), common.end());
  std::vector<double> lsim_s, vozo_s, lsim_u, vozo_u;
  for (auto _ : state) {
    for (int k = 0; k < env_int("KYP_CHAIN_BENCH_REPS", 3); ++k) {
      const ChildRun l = run_child(p.dir, lsim);
      const ChildRun v = run_child(p.dir, vozo);
      if (l.status != 0 || v.status != 0) {
        state.SkipWithError("a simulator failed");
        return;
      }
      lsim_s.push_back(l.seconds);
      vozo_s.push_back(v.seconds);
      lsim_u.push_back(l.user_seconds);
      vozo_u.push_back(v.user_seconds);
    }
  }
  const double l = median(lsim_s), v = median(vozo_s), lu = median(lsim_u), vu = median(vozo_u);
  state.counters["faults"] = faults;
  state.counters["ratio_vozo_time_to_lsim"] = v / l;
  state.counters["ratio_vozo_user_cpu_to_lsim"] = vu / lu;
  std::printf("%s, %d faults, %d cycles, medians of %zu: kyp_vozo %.2f s (user CPU %.2f s), kyp_lsim %.2f s (user CPU "
              "%.2f s), kyp_vozo/kyp_lsim %.2f (user CPU %.2f)\n",
              name.c_str(), faults, p.cycles, lsim_s.size(), v, vu, l, lu, v / l, vu / lu);
}

void BM_VozoAgainstLsim(benchmark::State& state, const char* name) { vozo_against_lsim(state, name); }
BENCHMARK_CAPTURE(BM_VozoAgainstLsim, c6288, "c6288")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_VozoAgainstLsim, s38417, "s38417")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
