// Compile time and peak memory of the Verilog compiler on generated flat
// netlists of 10^5 and 10^6 gates (random two-input NAND gates over 1000
// inputs, the last 1000 gates driving the outputs).
//
// ElaborateAndWrite builds the design in the compiler's records as parsing
// and scalarisation leave it, then flattens, resolves, numbers and writes
// all model files; each iteration runs in a child process, so the peak
// resident memory ("peak_rss_MB") is that of one compilation, and
// "elab_s" is the time of the elaboration and writing alone.
//
// With VLCC_BENCH_LAPS set, the child prints the time of each phase on
// standard error.
//
// CompileNetlist writes the netlist as a Verilog file and runs the
// installed vlcc on it: wall time and the process's peak memory of the
// whole compilation, parsing included, printed beside the figures measured
// before the name table replaced the scope tries ("before_s",
// "before_MB", same machine and files).
//
// OtherFrontEnds runs, on the same file in the same run, vlcc, Icarus
// Verilog (iverilog -o /dev/null) and Yosys (read_verilog; hierarchy) when
// they are installed, and prints each one's time and peak memory and how
// many times slower than vlcc they are. Yosys is run on 10^6 gates only
// with VLCC_BENCH_YOSYS_BIG set (it needs about 10 GB there).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "lib/xpt/dict.h"
#include "lib/xpt/xlist.h"
#include "lib/xpt/xpt_env.h"
#include "vlcc/vc_flat.h"
#include "vlcc/vc_flatten.h"
#include "vlcc/vc_gates.h"
#include "vlcc/vc_globals.h"
#include "vlcc/vc_options.h"
#include "vlcc/vc_outfiles.h"
#include "vlcc/vc_tree.h"
#include "vlcc/vc_writers.h"

namespace {

constexpr int kInputs = 1000;
constexpr int kOutputs = 1000;

// The netlist: gate g reads a[g] and b[g], numbered over the inputs (0 ..
// 999) and the gate outputs (1000 + k).
struct Netlist {
  std::vector<int> a, b;
};

Netlist make_netlist(int gates) {
  Netlist n;
  std::mt19937 rng(11);
  n.a.resize(static_cast<std::size_t>(gates));
  n.b.resize(static_cast<std::size_t>(gates));
  for (int g = 0; g < gates; ++g) {
    const unsigned avail = static_cast<unsigned>(kInputs + g);
    n.a[static_cast<std::size_t>(g)] = static_cast<int>(rng() % avail);
    n.b[static_cast<std::size_t>(g)] = static_cast<int>(rng() % avail);
  }
  return n;
}

std::filesystem::path scratch(const char* what) {
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("vlcc_bench_") + what + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// ---- The design in the compiler's records ---------------------------------

vc::snet* scalar(vc::vc_id* m, const std::string& name, std::int32_t cls) {
  vc::vc_module* mod = vc::module_of(m);
  vc::vc_id* id = vc::makeid(name, cls);
  id->scope = mod->scope;
  auto* s = vc::vcnew<vc::snet>();
  s->owner = id;
  s->bit = -1;
  vc::decl_of(id)->bits = s;
  if (cls == vc::ID_INPUT) {
    list_append(s, mod->port_snets);
    list_append(s, mod->in_snets);
  } else if (cls == vc::ID_OUTPUT) {
    list_append(s, mod->port_snets);
    list_append(s, mod->out_snets);
  } else {
    list_append(s, mod->internal_snets);
  }
  return s;
}

vc::vc_id* build_design(const Netlist& n) {
  vc::vc_id* m = vc::makeid("big", vc::ID_MODULE);
  auto* scope = vc::vcnew<vc::vc_scope>();
  scope->owner = m;
  vc::module_of(m)->scope = scope;
  const int gates = static_cast<int>(n.a.size());
  std::vector<vc::snet*> nets;
  for (int i = 0; i < kInputs; ++i) nets.push_back(scalar(m, "i" + std::to_string(i), vc::ID_INPUT));
  for (int g = 0; g < gates; ++g) {
    const bool out = g >= gates - kOutputs;
    nets.push_back(out ? scalar(m, "o" + std::to_string(g - (gates - kOutputs)), vc::ID_OUTPUT)
                       : scalar(m, "w" + std::to_string(g), vc::ID_NET));
  }
  const char* nand = vc::vcstrdup("vc_nand");
  for (int g = 0; g < gates; ++g) {
    vc::vc_id* inst = vc::makeid("g" + std::to_string(g), vc::ID_GATE_INSTANCE);
    inst->scope = scope;
    vc::vc_inst* d = vc::inst_of(inst);
    d->master_name = const_cast<char*>(nand);
    d->scalar_count = 3;
    d->scalar_connections = static_cast<vc::snet**>(vc::vcmalloc(3 * sizeof(vc::snet*)));
    d->scalar_connections[0] = nets[static_cast<std::size_t>(kInputs + g)];
    d->scalar_connections[1] = nets[static_cast<std::size_t>(n.a[static_cast<std::size_t>(g)])];
    d->scalar_connections[2] = nets[static_cast<std::size_t>(n.b[static_cast<std::size_t>(g)])];
    list_append(inst, vc::module_of(m)->gate_instances);
  }
  return m;
}

// Child: builds, elaborates and writes; reports the elaboration time in
// nanoseconds through `fd`.
[[noreturn]] void elaborate_child(const Netlist& n, const std::filesystem::path& dir, int fd) {
  std::filesystem::current_path(dir);
  xpt_init_xpt_env(vc::VLCC_PROG_ID, vc::VLCC_TITLE, KYP_RELEASE_STRING, vc::VLCC_DESCRIPTION);
  list_init();
  dict_init();
  vc::init_gatetab();
  vc::init_kypgatetab();
  vc::topleveltab = makedict();
  vc::hierreftab = makedict();
  vc::vc_id* m = build_design(n);
  const auto t0 = std::chrono::steady_clock::now();
  vc::vc_toplevel* top = vc::make_toplevel(m, nullptr);
  dict_insert(m->name, vc::topleveltab, top);
  vc::build_xpModInst_hierarchy(m->name, top, nullptr);
  vc::alloc_toplevel_xpModInst_nets(m->name, top, nullptr);
  auto lap = [&](const char* what) {
    static auto last = t0;
    auto now = std::chrono::steady_clock::now();
    if (std::getenv("VLCC_BENCH_LAPS"))
      std::fprintf(stderr, "%s %.3f\n", what, std::chrono::duration<double>(now - last).count());
    last = now;
  };
  lap("tree");
  vc::flatten_design(top);
  lap("flatten");
  vc::insert_resolution_functions(m);
  vc::assignNetNumbers(m);
  lap("resolve");
  vc::put_nnm(m);
  lap("nnm");
  vc::put_ckt(m);
  lap("ckt");
  vc::put_ins(m);
  vc::put_nam(m);
  lap("nam");
  vc::put_flt(m);
  lap("flt");
  vc::vc_commit_outputs();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - t0)
                      .count();
  std::int64_t v = ns;
  (void)!::write(fd, &v, sizeof v);
  std::_Exit(0);
}

void BM_ElaborateAndWrite(benchmark::State& state) {
  const Netlist n = make_netlist(static_cast<int>(state.range(0)));
  const auto dir = scratch("elab");
  double elab = 0, peak = 0;
  for (auto _ : state) {
    int p[2];
    if (::pipe(p) != 0) {
      state.SkipWithError("pipe failed");
      break;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      elaborate_child(n, dir, p[1]);
    }
    ::close(p[1]);
    std::int64_t ns = 0;
    const bool got = ::read(p[0], &ns, sizeof ns) == static_cast<ssize_t>(sizeof ns);
    ::close(p[0]);
    int status = 0;
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the compilation failed");
      break;
    }
    elab = static_cast<double>(ns) / 1e9;
    peak = static_cast<double>(ru.ru_maxrss) / 1024.0;
  }
  state.counters["elab_s"] = elab;
  state.counters["peak_rss_MB"] = peak;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ElaborateAndWrite)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- The whole program on a Verilog file ------------------------------------

void write_verilog(const Netlist& n, const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  const int gates = static_cast<int>(n.a.size());
  auto name = [&](int net) {
    if (net < kInputs) return "i" + std::to_string(net);
    const int g = net - kInputs;
    return g >= gates - kOutputs ? "o" + std::to_string(g - (gates - kOutputs)) : "w" + std::to_string(g);
  };
  std::fputs("module big(", f);
  for (int i = 0; i < kInputs; ++i) std::fprintf(f, "i%d,", i);
  for (int o = 0; o < kOutputs; ++o) std::fprintf(f, "o%d%s", o, o + 1 < kOutputs ? "," : ");\n");
  for (int i = 0; i < kInputs; ++i) std::fprintf(f, "input i%d;\n", i);
  for (int o = 0; o < kOutputs; ++o) std::fprintf(f, "output o%d;\n", o);
  for (int g = 0; g < gates - kOutputs; ++g) std::fprintf(f, "wire w%d;\n", g);
  for (int g = 0; g < gates; ++g) {
    std::fprintf(f, "nand g%d (%s, %s, %s);\n", g, name(kInputs + g).c_str(),
                 name(n.a[static_cast<std::size_t>(g)]).c_str(),
                 name(n.b[static_cast<std::size_t>(g)]).c_str());
  }
  std::fputs("endmodule\n", f);
  std::fclose(f);
}

// One run of a program in `dir` with its output thrown away: wall time in
// seconds and peak memory in MB, or a negative time when it failed.
struct Run {
  double seconds = -1;
  double peak_MB = 0;
};

Run run_in(const std::filesystem::path& dir, const std::vector<std::string>& argv) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::filesystem::current_path(dir);
    ::setenv("KYP_ROOT", VLCC_KYP_ROOT, 1);
    std::FILE* out = std::freopen("/dev/null", "w", stdout);
    std::FILE* err = std::freopen("/dev/null", "w", stderr);
    (void)out;
    (void)err;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  Run r;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peak_MB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  }
  return r;
}

// The figures of BM_CompileNetlist before the name table (10^5 and 10^6
// gates, this benchmark, one run): seconds and peak MB.
struct Before {
  int gates;
  double seconds;
  double peak_MB;
};
constexpr Before kBefore[] = {{100000, 0.645, 145.1}, {1000000, 9.37, 1400.2}};

void BM_CompileNetlist(benchmark::State& state) {
  const int gates = static_cast<int>(state.range(0));
  const Netlist n = make_netlist(gates);
  const auto dir = scratch("vlcc");
  write_verilog(n, dir / "big.v");
  Run r;
  for (auto _ : state) {
    std::filesystem::remove(dir / "big.ckt");
    r = run_in(dir, {VLCC_KYP_ROOT "/bin/vlcc", "big.v", "-sdf_file", "null"});
    if (r.seconds < 0 || !std::filesystem::exists(dir / "big.ckt")) {
      state.SkipWithError("vlcc did not compile the netlist");
      break;
    }
  }
  state.counters["peak_rss_MB"] = r.peak_MB;
  state.counters["bytes_per_gate"] = r.peak_MB * 1048576.0 / gates;
  for (const Before& b : kBefore) {
    if (b.gates != gates) continue;
    state.counters["before_s"] = b.seconds;
    state.counters["before_MB"] = b.peak_MB;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CompileNetlist)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- Growth over three sizes -----------------------------------------------

// Peak memory and time of vlcc before instances kept their scalar
// connections as arrays, pins their flags in bytes after the pin array and
// the name table grew by an eighth (10^5, 10^6 and 2*10^6 gates, this
// benchmark's netlists, one run each on the same machine).
constexpr Before kBeforeGrowth[] = {{100000, 0.74, 97.5}, {1000000, 8.77, 906.4}, {2000000, 17.77, 1823.2}};

// The growth exponent between two sizes: log(y2 / y1) / log(n2 / n1).
double exponent(double n1, double y1, double n2, double y2) {
  return y1 > 0 && y2 > 0 ? std::log(y2 / y1) / std::log(n2 / n1) : 0;
}

// True when the two folders hold the same files with the same bytes; the
// first line of the fault file holds the time of the run and is skipped.
bool same_outputs(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto read = [](const std::filesystem::path& f) {
    std::string text;
    if (std::FILE* in = std::fopen(f.c_str(), "rb")) {
      char buf[65536];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
      std::fclose(in);
    }
    if (f.extension() == ".flt") text.erase(0, text.find('\n'));
    return text;
  };
  auto names = [](const std::filesystem::path& dir) {
    std::vector<std::string> list;
    for (const auto& e : std::filesystem::directory_iterator(dir)) list.push_back(e.path().filename().string());
    std::sort(list.begin(), list.end());
    return list;
  };
  const std::vector<std::string> files = names(a);
  if (files != names(b)) return false;
  for (const std::string& n : files) {
    if (read(a / n) != read(b / n)) return false;
  }
  return true;
}

// vlcc on 10^5, 10^6 and 2*10^6 gates: time, peak memory, bytes per gate
// and the growth exponents of time and memory from one size to the next,
// beside the figures recorded before ("before_*"). With
// VLCC_BENCH_REFERENCE naming an older vlcc, that one runs on the same
// files in the same run ("ref_*"), and "identical" is 1 when both wrote the
// same files (model files and log) at every size.
void BM_CompileGrowth(benchmark::State& state) {
  const int sizes[] = {100000, 1000000, 2000000};
  const char* reference = std::getenv("VLCC_BENCH_REFERENCE");
  for (auto _ : state) {
    Run runs[3], refs[3];
    bool identical = true;
    for (int i = 0; i < 3; ++i) {
      const std::string tag = "growth" + std::to_string(sizes[i]);
      const auto dir = scratch(tag.c_str());
      write_verilog(make_netlist(sizes[i]), dir / "big.v");
      runs[i] = run_in(dir, {VLCC_KYP_ROOT "/bin/vlcc", "big.v", "-sdf_file", "null"});
      if (reference) {
        const auto ref_dir = scratch((tag + "_ref").c_str());
        std::filesystem::copy_file(dir / "big.v", ref_dir / "big.v");
        refs[i] = run_in(ref_dir, {reference, "big.v", "-sdf_file", "null"});
        identical = identical && refs[i].seconds >= 0 && same_outputs(dir, ref_dir);
        std::filesystem::remove_all(ref_dir);
      }
      std::filesystem::remove_all(dir);
      if (runs[i].seconds < 0) {
        state.SkipWithError("vlcc did not compile the netlist");
        return;
      }
    }
    for (int i = 0; i < 3; ++i) {
      const std::string n = i == 0 ? "1e5" : i == 1 ? "1e6" : "2e6";
      state.counters["s_" + n] = runs[i].seconds;
      state.counters["MB_" + n] = runs[i].peak_MB;
      state.counters["before_s_" + n] = kBeforeGrowth[i].seconds;
      state.counters["before_MB_" + n] = kBeforeGrowth[i].peak_MB;
      if (reference) {
        state.counters["ref_s_" + n] = refs[i].seconds;
        state.counters["ref_MB_" + n] = refs[i].peak_MB;
      }
    }
    state.counters["B_per_gate_1e6"] = runs[1].peak_MB * 1048576.0 / sizes[1];
    for (int i = 0; i + 1 < 3; ++i) {
      const std::string span = i == 0 ? "1e5_1e6" : "1e6_2e6";
      const double n1 = sizes[i], n2 = sizes[i + 1];
      state.counters["exp_MB_" + span] = exponent(n1, runs[i].peak_MB, n2, runs[i + 1].peak_MB);
      state.counters["exp_s_" + span] = exponent(n1, runs[i].seconds, n2, runs[i + 1].seconds);
      state.counters["before_exp_MB_" + span] =
          exponent(n1, kBeforeGrowth[i].peak_MB, n2, kBeforeGrowth[i + 1].peak_MB);
      if (reference) {
        state.counters["ref_exp_MB_" + span] = exponent(n1, refs[i].peak_MB, n2, refs[i + 1].peak_MB);
      }
    }
    if (reference) state.counters["identical"] = identical ? 1 : 0;
  }
}
BENCHMARK(BM_CompileGrowth)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

void BM_OtherFrontEnds(benchmark::State& state) {
  const int gates = static_cast<int>(state.range(0));
  const Netlist n = make_netlist(gates);
  const auto dir = scratch("fe");
  write_verilog(n, dir / "big.v");
  for (auto _ : state) {
    const Run v = run_in(dir, {VLCC_KYP_ROOT "/bin/vlcc", "big.v", "-sdf_file", "null"});
    if (v.seconds < 0) {
      state.SkipWithError("vlcc did not compile the netlist");
      break;
    }
    state.counters["vlcc_s"] = v.seconds;
    state.counters["vlcc_MB"] = v.peak_MB;
    if (installed("iverilog")) {
      const Run i = run_in(dir, {"iverilog", "-o", "/dev/null", "big.v"});
      if (i.seconds >= 0) {
        state.counters["iverilog_s"] = i.seconds;
        state.counters["iverilog_MB"] = i.peak_MB;
        state.counters["iverilog_x"] = i.seconds / v.seconds;
      }
    }
    if (installed("yosys") && (gates <= 100000 || std::getenv("VLCC_BENCH_YOSYS_BIG"))) {
      const Run y = run_in(dir, {"yosys", "-q", "-p", "read_verilog big.v; hierarchy -top big"});
      if (y.seconds >= 0) {
        state.counters["yosys_s"] = y.seconds;
        state.counters["yosys_MB"] = y.peak_MB;
        state.counters["yosys_x"] = y.seconds / v.seconds;
      }
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OtherFrontEnds)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
