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
// whole compilation, parsing included.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
    vc::list_append(s, mod->port_snets);
    vc::list_append(s, mod->in_snets);
  } else if (cls == vc::ID_OUTPUT) {
    vc::list_append(s, mod->port_snets);
    vc::list_append(s, mod->out_snets);
  } else {
    vc::list_append(s, mod->internal_snets);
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
    vc::list_append(nets[static_cast<std::size_t>(kInputs + g)], d->scalar_connections);
    vc::list_append(nets[static_cast<std::size_t>(n.a[static_cast<std::size_t>(g)])], d->scalar_connections);
    vc::list_append(nets[static_cast<std::size_t>(n.b[static_cast<std::size_t>(g)])], d->scalar_connections);
    vc::list_append(inst, vc::module_of(m)->gate_instances);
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

void BM_CompileNetlist(benchmark::State& state) {
  const Netlist n = make_netlist(static_cast<int>(state.range(0)));
  const auto dir = scratch("vlcc");
  write_verilog(n, dir / "big.v");
  double peak = 0;
  for (auto _ : state) {
    std::filesystem::remove(dir / "big.ckt");
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::filesystem::current_path(dir);
      ::setenv("KYP_ROOT", VLCC_KYP_ROOT, 1);
      std::FILE* null = std::freopen("/dev/null", "w", stderr);
      (void)null;
      ::execl(VLCC_KYP_ROOT "/bin/vlcc", "vlcc", "big.v", "-sdf_file", "null", nullptr);
      std::_Exit(127);
    }
    int status = 0;
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(dir / "big.ckt")) {
      state.SkipWithError("vlcc did not compile the netlist");
      break;
    }
    peak = static_cast<double>(ru.ru_maxrss) / 1024.0;
  }
  state.counters["peak_rss_MB"] = peak;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CompileNetlist)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
