// The good-machine run loop on ISCAS-85 c1355 (compiled with the installed
// vlcc): random input vectors applied through the run control's
// breakpoints, in two shapes of activity.
//   RunLoop/Jump      zero-delay gates, one vector every 1,000,000 time
//                     units: the loop settles each vector in deltas and
//                     jumps the idle gap to the next breakpoint.
//   RunLoop/Stepping  gate delays of 1 to 7 units, one vector every 200:
//                     events are pending almost all the time and the loop
//                     steps slot by slot.
// Reported: simulated time units and events per second.
//
// The circuits come from $KYP_CIRCUITS_DIR, else ../shared/circuits next to
// the worktree; vlcc from <build>/kyp/bin.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vector_table.h"

namespace {

namespace fs = std::filesystem;

fs::path self_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

fs::path circuits_dir() {
  if (const char* d = std::getenv("KYP_CIRCUITS_DIR")) return d;
  return self_dir() / ".." / ".." / ".." / ".." / "shared" / "circuits";
}

// Compiles c1355 into a temporary folder and loads it once per process.
// False when the circuit or vlcc is missing.
bool load_circuit() {
  static int loaded = -1;
  if (loaded >= 0) return loaded == 1;
  loaded = 0;
  const fs::path source = circuits_dir() / "iscas85" / "c1355.v";
  const fs::path vlcc = self_dir() / ".." / "kyp" / "bin" / "vlcc";
  if (!fs::exists(source) || !fs::exists(vlcc)) return false;
  const fs::path dir = fs::temp_directory_path() / ("kyp_run_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(source, dir / "c1355.v", fs::copy_options::overwrite_existing);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    setenv("KYP_ROOT", (self_dir() / ".." / "kyp").c_str(), 0);
    execl(vlcc.c_str(), vlcc.c_str(), "c1355.v", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Benchmark.");
  modelname = const_cast<char*>("c1355");
  sim_create_overflow_queue();
  read_circuit();
  sim_alloc_time_wheel();
  init_circuit();
  fs::current_path(here);
  fs::remove_all(dir);
  loaded = 1;
  return true;
}

sim_vector_table random_table(int vectors, double period) {
  sim_vector_table t;
  for (const sim_vec_entry* e = allinput_vec->first; e; e = e->next)
    if (e->net != nullptr) t.nets.push_back(static_cast<int>(e->net - net_array));
  std::mt19937 rng(1355);
  for (int v = 0; v < vectors; ++v) {
    std::string line;
    for (size_t i = 0; i < t.nets.size(); ++i) line += (rng() & 1) ? '1' : '0';
    t.lines.push_back(line);
  }
  t.period = period;
  return t;
}

void set_delays(bool spread) {
  for (int n = 1; n <= element_count; ++n)
    for (uint32_t& d : el_array[n].delay) d = spread ? 1 + static_cast<uint32_t>(n % 7) : 0;
}

void run_vectors(benchmark::State& state, bool spread, double period) {
  if (!load_circuit()) {
    state.SkipWithError("c1355 or vlcc not found");
    return;
  }
  set_delays(spread);
  const sim_vector_table table = random_table(2000, period);
  double units = 0;
  double events = 0;
  for (auto _ : state) {
    const double t0 = wheel_timestep;
    const uint64_t e0 = events_deleted;
    sim_install_vector_table(table);
    run_sim();
    units += wheel_timestep - t0;
    events += static_cast<double>(events_deleted - e0);
  }
  state.counters["time_units_per_s"] = benchmark::Counter(units, benchmark::Counter::kIsRate);
  state.counters["events_per_s"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
}

void RunLoopJump(benchmark::State& state) { run_vectors(state, false, 1000000); }
void RunLoopStepping(benchmark::State& state) { run_vectors(state, true, 200); }

BENCHMARK(RunLoopJump)->Name("RunLoop/Jump")->Unit(benchmark::kMillisecond);
BENCHMARK(RunLoopStepping)->Name("RunLoop/Stepping")->Unit(benchmark::kMillisecond);

}  // namespace
