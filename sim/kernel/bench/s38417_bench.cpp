// The good-machine kernel next to Icarus Verilog's vvp on s38417 (about
// 22,000 gates, 1,636 flip-flops): 10,000 clock cycles of seeded random
// vectors, each cycle one vector with the clock low and the same vector
// with the clock high (one period each).
//
// The circuit is compiled with the installed vlcc (the behavioural dff
// module becomes the library's DFF1, as in the kernel tests); the kernel
// loads and simulates it in a child process (one model per process), vvp
// runs the original netlist under a testbench that reads the same vectors
// with $readmemb. Both are timed as whole processes in the same run; the
// kernel's simulation alone, its events and evaluations per second and
// both peak memories are reported too, with the ratio vvp / kernel.
//
// The circuits come from $KYP_CIRCUITS_DIR, else ../shared/circuits next to
// the worktree; vlcc from <build>/kyp/bin.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_state_save.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vector_table.h"

namespace {

namespace fs = std::filesystem;
constexpr int kCycles = 10000;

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

// Runs a command in `dir`; returns the exit status, wall seconds and peak
// resident memory (MB) of the child.
struct ChildRun {
  int status = -1;
  double seconds = 0;
  double peak_mb = 0;
};

ChildRun run_child(const fs::path& dir, const std::vector<std::string>& argv, bool quiet) {
  ChildRun r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (quiet && std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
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
  r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  return r;
}

// The kernel's side in a child: load, initialise, run every vector.
// Writes "<sim seconds> <events> <evaluations>" to `result`.
ChildRun run_kernel(const fs::path& dir, const std::vector<std::string>& inputs, const std::vector<std::string>& lines,
                    double* sim_seconds, double* events, double* evaluations) {
  const fs::path result = dir / "kernel.result";
  ChildRun r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Benchmark.");
    modelname = const_cast<char*>("s38417");
    const auto t0 = std::chrono::steady_clock::now();
    sim_create_overflow_queue();
    read_circuit();
    sim_alloc_time_wheel();
    init_circuit();
    sim_vector_table t;
    for (const std::string& name : inputs) {
      int net = 0;
      for (int n = 1; n <= net_count && net == 0; ++n)
        if (name == sim_get_net_name(n)) net = n;
      t.nets.push_back(net);
    }
    t.lines = lines;
    t.period = 100;
    unsigned long checksum = 0;
    std::vector<int> outs;
    for (const sim_vec_entry* e = alloutput_vec->first; e; e = e->next)
      if (e->net) outs.push_back(static_cast<int>(e->net - net_array));
    t.strobe = [&](int) {
      for (int n : outs) checksum = checksum * 31 + net_array[n].value;
    };
    sim_install_vector_table(std::move(t));
    const auto t1 = std::chrono::steady_clock::now();
    run_sim();
    const auto t2 = std::chrono::steady_clock::now();
    (void)t0;
    std::ofstream out(result);
    out << std::chrono::duration<double>(t2 - t1).count() << " " << events_executed << " " << evaluation_count << " "
        << checksum << "\n";
    out.flush();
    _exit(out ? 0 : 1);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  std::istringstream in(read(result));
  in >> *sim_seconds >> *events >> *evaluations;
  return r;
}

// Compiles s38417 with vlcc into a new folder and makes the seeded random
// vectors (clock CK last); with `with_vvp` also the testbench for vvp.
// Returns an empty path (and skips the benchmark) when something is missing.
fs::path prepare_s38417(benchmark::State& state, bool with_vvp, std::vector<std::string>* kernel_inputs,
                        std::vector<std::string>* lines_out) {
  const fs::path circuits = circuits_dir();
  const fs::path vlcc = self_dir() / ".." / "kyp" / "bin" / "vlcc";
  if (!fs::exists(circuits / "iscas89" / "s38417.v") || !fs::exists(vlcc) ||
      (with_vvp && std::system("command -v vvp >/dev/null 2>&1 && command -v iverilog >/dev/null 2>&1") != 0)) {
    state.SkipWithError("needs ../shared/circuits (or KYP_CIRCUITS_DIR), the installed vlcc, iverilog and vvp");
    return {};
  }
  const fs::path dir = fs::temp_directory_path() / ("kyp_s38417_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string text = read(circuits / "iscas89" / "s38417.v");
  std::string kernel_text = text;
  const size_t begin = kernel_text.find("module dff ");
  if (begin != std::string::npos) kernel_text.erase(begin, kernel_text.find("endmodule", begin) + 9 - begin);
  write(dir / "top.v", text);
  write(dir / "kernel.v", kernel_text);
  write(dir / "dff_lib.v",
        "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n");
  ChildRun c = run_child(dir, {vlcc.string(), "kernel.v", "-v", "dff_lib.v"}, true);
  if (c.status != 0) {
    state.SkipWithError("vlcc failed");
    return {};
  }
  // The inputs of the netlist (the clock CK last in every vector).
  std::vector<std::string> inputs;
  {
    const size_t top = text.find("module s38417");
    const size_t in = text.find("input ", top);
    std::string list = text.substr(in + 6, text.find(';', in) - in - 6);
    std::string name;
    for (char ch : list + ",") {
      if (ch == ',') {
        if (!name.empty() && name != "CK") inputs.push_back(name);
        name.clear();
      } else if (!std::isspace(static_cast<unsigned char>(ch))) {
        name += ch;
      }
    }
  }
  std::mt19937 rng(38417);
  std::vector<std::string> lines;
  std::string mem;
  for (int k = 0; k < kCycles; ++k) {
    std::string d;
    for (size_t i = 0; i < inputs.size(); ++i) d += static_cast<char>('0' + rng() % 2);
    lines.push_back(d + "0");
    lines.push_back(d + "1");
    mem += d + "0\n" + d + "1\n";
  }
  if (with_vvp) {
    write(dir / "tb.mem", mem);
    std::ostringstream tb;
    tb << "module kyp_tb;\n  reg [" << inputs.size() << ":0] v [0:" << lines.size() - 1 << "];\n  integer k;\n  reg CK";
    for (const std::string& n : inputs) tb << ", " << n;
    tb << ";\n  s38417 dut (.CK(CK)";
    for (const std::string& n : inputs) tb << ", ." << n << "(" << n << ")";
    tb << ");\n  initial begin\n    $readmemb(\"tb.mem\", v);\n    for (k = 0; k < " << lines.size()
       << "; k = k + 1) begin\n      {";
    for (const std::string& n : inputs) tb << n << ", ";
    tb << "CK} = v[k];\n      #100;\n    end\n    $finish;\n  end\nendmodule\n";
    write(dir / "tb.v", tb.str());
    c = run_child(dir, {"iverilog", "-o", "tb.vvp", "tb.v", "top.v"}, true);
    if (c.status != 0) {
      state.SkipWithError("iverilog failed");
      return {};
    }
  }
  *kernel_inputs = inputs;
  kernel_inputs->push_back("CK");
  *lines_out = std::move(lines);
  return dir;
}

void S38417KernelNextToVvp(benchmark::State& state) {
  std::vector<std::string> kernel_inputs, lines;
  const fs::path dir = prepare_s38417(state, true, &kernel_inputs, &lines);
  if (dir.empty()) return;

  for (auto _ : state) {
    double sim = 0, events = 0, evaluations = 0;
    const ChildRun k = run_kernel(dir, kernel_inputs, lines, &sim, &events, &evaluations);
    const ChildRun v = run_child(dir, {"vvp", "-n", "tb.vvp"}, true);
    if (k.status != 0 || v.status != 0) {
      state.SkipWithError("a simulation failed");
      break;
    }
    state.SetIterationTime(k.seconds);
    state.counters["kernel_s"] = k.seconds;
    state.counters["kernel_sim_s"] = sim;
    state.counters["vvp_s"] = v.seconds;
    state.counters["vvp_over_kernel"] = v.seconds / k.seconds;
    state.counters["events_per_s"] = events / sim;
    state.counters["evals_per_s"] = evaluations / sim;
    state.counters["kernel_peak_MB"] = k.peak_mb;
    state.counters["vvp_peak_MB"] = v.peak_mb;
    std::printf("s38417, %d cycles: kernel %.2f s (simulation %.2f s, %.1f M events/s, %.1f M evaluations/s, %.0f MB), "
                "vvp %.2f s (%.0f MB): vvp / kernel = %.2f\n",
                kCycles, k.seconds, sim, events / sim / 1e6, evaluations / sim / 1e6, k.peak_mb, v.seconds, v.peak_mb,
                v.seconds / k.seconds);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

BENCHMARK(S38417KernelNextToVvp)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Circuit state save and restore on s38417 (the test generator restores the
// state at every trial vector): in a child, the kernel runs 100 clock
// cycles, then takes kSaves snapshots into slot 1 and restores them as
// often; it checks that a restore gives back every net value and reports
// the time of one save and of one restore.
constexpr int kSaves = 2000;

void S38417StateSaveRestore(benchmark::State& state) {
  std::vector<std::string> kernel_inputs, lines;
  const fs::path dir = prepare_s38417(state, false, &kernel_inputs, &lines);
  if (dir.empty()) return;
  lines.resize(200);
  const fs::path result = dir / "save.result";
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
      xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Benchmark.");
      modelname = const_cast<char*>("s38417");
      sim_create_overflow_queue();
      read_circuit();
      sim_alloc_time_wheel();
      init_circuit();
      sim_vector_table t;
      for (const std::string& name : kernel_inputs) {
        int net = 0;
        for (int n = 1; n <= net_count && net == 0; ++n)
          if (name == sim_get_net_name(n)) net = n;
        t.nets.push_back(net);
      }
      t.lines = lines;
      t.period = 100;
      sim_install_vector_table(std::move(t));
      run_sim();
      std::vector<uint8_t> values(static_cast<size_t>(net_count) + 1);
      for (int n = 1; n <= net_count; ++n) values[static_cast<size_t>(n)] = net_array[n].value;
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < kSaves; ++i) save_ckt_state_on_mem(1);
      const auto t1 = std::chrono::steady_clock::now();
      bool same = true;
      for (int i = 0; i < kSaves; ++i) {
        for (int n = 1; n <= net_count; n += 97) net_array[n].value = 2;  // disturb a few nets
        restore_ckt_state_on_mem(1);
      }
      const auto t2 = std::chrono::steady_clock::now();
      for (int n = 1; n <= net_count; ++n) same = same && values[static_cast<size_t>(n)] == net_array[n].value;
      std::ofstream out(result);
      out << std::chrono::duration<double>(t1 - t0).count() / kSaves << " "
          << std::chrono::duration<double>(t2 - t1).count() / kSaves << " " << (same ? 1 : 0) << " " << net_count
          << " " << element_count << "\n";
      out.flush();
      _exit(out ? 0 : 1);
    }
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    double save_s = 0, restore_s = 0;
    int same = 0, nets = 0, els = 0;
    std::istringstream in(read(result));
    in >> save_s >> restore_s >> same >> nets >> els;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !same) {
      state.SkipWithError(same ? "the kernel child failed" : "a restore did not give the saved net values back");
      break;
    }
    state.SetIterationTime(save_s + restore_s);
    state.counters["save_us"] = save_s * 1e6;
    state.counters["restore_us"] = restore_s * 1e6;
    state.counters["peak_MB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
    std::printf("s38417 (%d nets, %d elements): save %.1f us, restore %.1f us, save + restore %.1f us "
                "(%.0f per second), peak %.0f MB\n",
                nets, els, save_s * 1e6, restore_s * 1e6, (save_s + restore_s) * 1e6, 1.0 / (save_s + restore_s),
                static_cast<double>(use.ru_maxrss) / 1024.0);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

BENCHMARK(S38417StateSaveRestore)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
