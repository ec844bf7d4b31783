// A small simulator for the run control's tests: it reads a compiled circuit
// from the working directory, drives it with a vector table through the
// real run loop and breakpoint execution, and reads commands from standard
// input (the breakpoint commands, a run command, value and time queries).
//
//   sim_stimulus_probe <model> <vector table> [options]
//
// The vector table's first line names the input nets; each further line
// holds one state character per input and is applied for one period.
//   --period N        period of the vector table (default 100)
//   --repeat N        repeat the table's lines N times
//   --maxdelta N      delta limit
//   --debug N         debug level
//   --vecfile NAME    the input vector file's name (vector_file_name)
//   --tvc NAME        the vector output file (tvc_file_name)
//   --batch           run once, then end (exit_simulation(0)); without it,
//                     commands are read from standard input
//   --interrupt V     raise SIGINT when vector V ends (repeatable)
//   --segv            raise SIGSEGV after the set-up
//   --segv-at-exit    raise SIGSEGV while the process ends
//   --keep            events still pending when a delta limit or a cycle end
//                     cleans up are kept (the "unstable" setting)
//
// Commands: stop, when, delete, info breakpoints, break_unknown; run [n]
// (the run command: a time count, continue inside a when body, the stop
// report and the cleared reasons); value <net>...: "name=<state letter>"
// per net; ask: query "Go on with the run?" and print "answer <0|1>"; time: "time <t> vector <v> delta <d> reason <r> settle <s>"
// (s: the longest settling time, min_clock_cycle_needed).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_main_control.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_vector_table.h"

namespace {

std::map<std::string, int> net_numbers;

// The run command of the simulator (time count, continue inside a when
// body, the report and the reasons that the next run clears).
void run_cmd(char* args) {
  if (args != nullptr) {
    const char* p = args;
    while (*p == ' ') ++p;
    if (*p == '+') ++p;
    std::string tok;
    if (!get_token(&p, tok, 0)) {
      sim_xpt_err(2, 20701, "Invalid time (command ignored).");
      return;
    }
    int error = 0;
    const int n = sim_get_token_int(tok.c_str(), &error, 0);
    if (error || n == 0) {
      sim_xpt_err(2, 20702, "Invalid time '%s' (command ignored).", tok.c_str());
      return;
    }
    sim_add_user_breakpnt(0, 0, wheel_timestep + n, 0, SIM_BREAK_TIME);
  }
  if (sim_ex_breakpnt_commands) {
    continue_cmd_executed = 1;
    return;
  }
  run_sim();
  std::fflush(sim_stdout);
  std::fprintf(sim_stdout, "\n");
  if (sim_stop_flag) {
    print_stop_message();
    switch (sim_stop_flag) {
      case 1: case 3: case 4: case 5: case 8: case 9: case 12:
        sim_stop_flag = 0;
        break;
      default:
        break;
    }
  }
}

void value_cmd(char* args) {
  std::istringstream in(args != nullptr ? args : "");
  for (std::string name; in >> name;) {
    auto it = net_numbers.find(name);
    if (it == net_numbers.end()) std::fprintf(sim_stdout, "%s=?\n", name.c_str());
    else std::fprintf(sim_stdout, "%s=%c\n", name.c_str(), logic_state_chr[net_array[it->second].value]);
  }
}

void time_cmd(char*) {
  std::fprintf(sim_stdout, "time %.0f vector %d delta %d reason %d settle %d\n", wheel_timestep, vector_count,
               delta_count, sim_stop_flag, min_clock_cycle_needed);
}

void ask_cmd(char*) { std::fprintf(sim_stdout, "answer %d\n", query("Go on with %s?", "the run")); }

void raise_segv_at_exit() { std::raise(SIGSEGV); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sim_stimulus_probe <model> <vector table> [options]\n");
    return 2;
  }
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Simulates a circuit.");
  modelname = argv[1];
  out_modelname = argv[1];
  double period = 100;
  int repeat = 1;
  bool batch = false;
  bool segv = false;
  std::set<int> interrupts;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--period" && more) period = std::atof(argv[++i]);
    else if (a == "--repeat" && more) repeat = std::atoi(argv[++i]);
    else if (a == "--maxdelta" && more) max_delta = std::atoi(argv[++i]);
    else if (a == "--debug" && more) kyp_env.debug_level = std::atoi(argv[++i]);
    else if (a == "--vecfile" && more) vector_file_name = argv[++i];
    else if (a == "--tvc" && more) tvc_file_name = argv[++i];
    else if (a == "--interrupt" && more) interrupts.insert(std::atoi(argv[++i]));
    else if (a == "--batch") batch = true;
    else if (a == "--keep") unstable_cancel_good_events = 0;
    else if (a == "--segv") segv = true;
    else if (a == "--segv-at-exit") std::atexit(raise_segv_at_exit);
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
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);

  sim_reset_command_output();
  sim_control_install_links();
  log_file = sim_stdout;
  sim_install_signal_traps();
  sim_create_overflow_queue();
  read_circuit();
  sim_alloc_time_wheel();
  init_circuit();
  for (int n = 1; n <= net_count; ++n) net_numbers[sim_get_net_name(n)] = n;

  sim_vector_table table;
  std::istringstream names(header);
  for (std::string name; names >> name;) {
    auto it = net_numbers.find(name);
    if (it == net_numbers.end()) {
      std::fprintf(stderr, "no net %s\n", name.c_str());
      return 2;
    }
    table.nets.push_back(it->second);
  }
  for (int r = 0; r < repeat; ++r) table.lines.insert(table.lines.end(), lines.begin(), lines.end());
  table.period = period;
  table.strobe = [&](int vector) {
    if (interrupts.count(vector)) std::raise(SIGINT);
  };
  sim_install_vector_table(std::move(table));

  add_prefix_cmd("info", SIM_HELP_STATUS, info_cmd, "Generic command for showing things about the simulation.",
                 &infoList, "info ", 0, &cmdlist);
  initialize_breakpnt();
  add_com("run", SIM_HELP_CONTROL, run_cmd, "Run the simulation.");
  add_com("value", SIM_HELP_CONTROL, value_cmd, "Net values.");
  add_com("time", SIM_HELP_CONTROL, time_cmd, "Time, vector, delta and stop reason.");
  add_com("ask", SIM_HELP_CONTROL, ask_cmd, "A yes-or-no question.");
  if (segv) std::raise(SIGSEGV);
  std::printf("ready\n");
  std::fflush(stdout);
  if (batch) {
    run_cmd(nullptr);
    exit_simulation(0);
  }
  interactive_mode = 1;
  sim_command_loop();
}
