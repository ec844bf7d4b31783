// Simulates a compiled circuit from the working directory with the good
// machine, for the tests that run it as a process.
//
//   sim_run_probe <model> <vector file> [options]
//
// The vector file's first line names the input nets (blank-separated);
// each further line holds one character per input (a letter of
// logic_state_chr, or x, z) and is applied for one period. The probe
// starts like the simulator (overflow queue, read_circuit, time wheel,
// init_circuit), runs run_sim and prints the ports once:
//   inputs <name> ...
//   outputs <name> ...
// and at the end of every period:
//   strobe <vector> <time> <one character per output>
// where an output reads 0 or 1 for a level 0 or 1, z for Z and x for
// anything else (with --raw: the state letter itself). Last comes
// "stop <reason> events <created> <deleted> evaluations <n>".
//   --period N     time units per vector (default 100)
//   --ps N         picoseconds per time unit
//   --maxdelta N   delta limit (default 2000)
//   --raw          state letters instead of levels
//   --init V       initial element value (a state letter)
//   --random SEED  random initial values (seed 0: from the element count)
//   --osc T M      oscillation watch: threshold T, limit M
//   --settox       oscillating outputs driven to X
//   --keep         events still pending at the end of a period are kept
//                  (the "unstable" setting; for delays longer than a period)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/xpt_env.h"
#include "sim/control/control_standins.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/stimulus_standins.h"

namespace {

char level_char(int v) {
  if (v == LS_FX) return 'z';
  if (ACTIVE[v] == LS_A0) return '0';
  if (ACTIVE[v] == LS_A1) return '1';
  return 'x';
}

int state_of(char ch) {
  if (ch == 'x') return LS_AX;
  if (ch == 'z') return LS_FX;
  for (int i = 0; i < LOGIC_STATE_COUNT; ++i)
    if (logic_state_chr[i] == ch) return i;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sim_run_probe <model> <vector file> [options]\n");
    return 2;
  }
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Simulates a circuit.");
  modelname = argv[1];
  double period = 100;
  bool raw = false;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--period" && i + 1 < argc) period = std::atof(argv[++i]);
    else if (a == "--ps" && i + 1 < argc) ps_precision = std::atoi(argv[++i]), half_ps_precision = ps_precision / 2;
    else if (a == "--maxdelta" && i + 1 < argc) max_delta = std::atoi(argv[++i]);
    else if (a == "--raw") raw = true;
    else if (a == "--init" && i + 1 < argc) load_init_state_value = state_of(argv[++i][0]);
    else if (a == "--random" && i + 1 < argc) load_init_state_rand_option = 1, load_init_state_rand_seed = std::atoi(argv[++i]);
    else if (a == "--osc" && i + 2 < argc) {
      osc_threshold = std::atoi(argv[++i]);
      max_oscillations = std::atoi(argv[++i]);
      oscillation_flag = osc_threshold != 0;
    } else if (a == "--settox") oscillation_set_to_x_flag = 1;
    else if (a == "--keep") unstable_cancel_good_events = 0;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  std::string header;
  std::getline(in, header);

  sim_create_overflow_queue();
  read_circuit();
  sim_alloc_time_wheel();
  init_circuit();

  std::map<std::string, int> nets;
  for (int n = 1; n <= net_count; ++n) nets[sim_get_net_name(n)] = n;
  sim_vector_table table;
  std::istringstream names(header);
  for (std::string name; names >> name;) {
    auto it = nets.find(name);
    if (it == nets.end()) {
      std::fprintf(stderr, "no net %s\n", name.c_str());
      return 2;
    }
    table.nets.push_back(it->second);
  }
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) table.lines.push_back(line);
  std::printf("inputs");
  for (const sim_vec_entry* e = allinput_vec->first; e; e = e->next)
    if (e->net != nullptr) std::printf(" %s", sim_get_net_name(static_cast<int>(e->net - net_array)));
  std::printf("\n");
  std::vector<int> outputs;
  std::printf("outputs");
  for (const sim_vec_entry* e = alloutput_vec->first; e; e = e->next) {
    if (e->net == nullptr) continue;
    const int n = static_cast<int>(e->net - net_array);
    outputs.push_back(n);
    std::printf(" %s", sim_get_net_name(n));
  }
  std::printf("\n");
  table.period = period;
  std::string buf;
  table.strobe = [&](int vector) {
    buf.clear();
    for (int n : outputs) {
      const int v = net_array[n].value;
      buf += raw ? logic_state_chr[v] : level_char(v);
    }
    std::printf("strobe %d %.0f %s\n", vector, wheel_timestep, buf.c_str());
  };
  sim_install_vector_table(std::move(table));
  run_sim();
  std::printf("stop %d events %llu %llu evaluations %llu\n", sim_stop_flag,
              static_cast<unsigned long long>(events_created), static_cast<unsigned long long>(events_deleted),
              static_cast<unsigned long long>(evaluation_count));
  return 0;
}
