// A small simulator for the vector input's tests: it reads a compiled
// circuit from the working directory, builds the IN vector, the default
// timeplate, opens a vector source and runs it to the end through the real
// run loop, then prints the compare counters.
//
//   sim_vecfile_probe <model> <source|-> [options]
//
//   --in FILE         the IN vector: lines "net NAME" or
//                     "bus FORMAT NAME NET..." (hex octal decimal binary bidir jedec)
//   --precision N     ps per time unit (and half of it for rounding)
//   --compare WORDS   compare_outputs arguments (e.g. "off", "on summary")
//   --join A,B[,inv]  joins input B to input A (inverted with "inv")
//   --sf | --sp       full or partial scan: the scan file <model>.scn is read
//   --reformat        SCAN_IN reformatting on (set up before the run)
//   --debug N         the core's debug level
//   --tvc NAME        the vector output file
//   --cells           at the end, "cells <el>=<state>..." for the scan
//                     elements
//   --chains          after the set-up, the chain list in scan-file syntax
//   --trial MODE      the run is a test generator's trial simulation:
//                     "plain", "lsim" (its logic-simulation mode) or
//                     "debug" (trial debugging)
//
// Commands of a vector file's command blocks: print TEXT (echoes TEXT),
// show NAME (prints a timeplate), run, and the timeplate commands. The last line is
// "end stop <reason> time <t> vector <v> match <m> mismatch <n>".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/model/sim_scan_file.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_timepl_define.h"
#include "sim/stimulus/sim_vec_source.h"

namespace {

bool print_cells = false;

// The scan elements' output states.
void print_cell_states() {
  if (!print_cells) return;
  std::fprintf(sim_stdout, "cells");
  for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next)
    std::fprintf(sim_stdout, " %s=%c", sim_get_el_name(d->number), logic_state_chr[sim_get_el_out_state(d->number)]);
  std::fprintf(sim_stdout, "\n");
}

void print_cmd(char* args) { std::fprintf(sim_stdout, "said %s\n", args != nullptr ? args : ""); }

void show_cmd(char* args) {
  sim_display_timepl(sim_stdout, sim_find_timepl(args != nullptr ? args : ""), 0);
}

void run_cmd(char*) {
  run_sim();
  std::fflush(sim_stdout);
}

int format_of(const std::string& w) {
  static const char* const kWords[] = {"hex", "octal", "decimal", "binary", "bidir", "jedec"};
  for (int i = 0; i < 6; ++i)
    if (w == kWords[i]) return i;
  return -1;
}

bool build_in_vec(const char* path) {
  std::ifstream in(path);
  if (!in) return false;
  sim_vec* v = sim_new_vec("IN");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, name;
    if (!(words >> kind >> name)) continue;
    if (kind == "net") {
      const int n = sim_lookup_net_num(name.c_str());
      if (n <= 0) {
        std::fprintf(stderr, "no net %s\n", name.c_str());
        return false;
      }
      sim_add_net_to_vec(v, n);
    } else if (kind == "bus") {
      const int format = format_of(name);
      std::string bus_name;
      words >> bus_name;
      sim_bus* b = sim_new_bus(bus_name.c_str(), static_cast<uint32_t>(format));
      for (std::string m; words >> m;) sim_add_net_to_bus(b, m == "-" ? 0 : sim_lookup_net_num(m.c_str()));
      sim_add_bus_to_vec(v, b);
    }
  }
  in_vec = v;
  sim_map_in_vec();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sim_vecfile_probe <model> <source|-> [options]\n");
    return 2;
  }
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Simulates a circuit.");
  modelname = argv[1];
  out_modelname = argv[1];
  const char* in_file = nullptr;
  bool reformat = false, chains = false;
  std::string compare, trial;
  std::vector<std::string> joins;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--in" && more) in_file = argv[++i];
    else if (a == "--precision" && more) {
      ps_precision = std::atoi(argv[++i]);
      half_ps_precision = ps_precision / 2;
    } else if (a == "--compare" && more) {
      compare = argv[++i];
    } else if (a == "--join" && more) {
      joins.push_back(argv[++i]);
    } else if (a == "--sf") {
      pscan_struct.full_scan = 1;
    } else if (a == "--sp") {
      pscan_struct.partial_scan = 1;
    } else if (a == "--reformat") {
      reformat = true;
    } else if (a == "--debug" && more) {
      debug = static_cast<int8_t>(std::atoi(argv[++i]));
    } else if (a == "--tvc" && more) {
      tvc_file_name = argv[++i];
    } else if (a == "--cells") {
      print_cells = true;
    } else if (a == "--chains") {
      chains = true;
    } else if (a == "--trial" && more) {
      trial = argv[++i];
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  sim_reset_command_output();
  sim_control_install_links();
  log_file = sim_stdout;
  sim_create_overflow_queue();
  read_circuit();
  sim_alloc_time_wheel();
  init_circuit();
  if (in_file != nullptr && !build_in_vec(in_file)) return 2;
  add_com("print", SIM_HELP_CONTROL, print_cmd, "Echo.");
  add_com("run", SIM_HELP_CONTROL, run_cmd, "Run the simulation.");
  add_com("show", SIM_HELP_CONTROL, show_cmd, "Print a timeplate.");
  initialize_timepl();
  net_short** tail = &sim_join_clocks_list;
  for (const std::string& j : joins) {
    std::istringstream parts(j);
    std::string a, b, inv;
    std::getline(parts, a, ',');
    std::getline(parts, b, ',');
    std::getline(parts, inv, ',');
    *tail = new net_short{nullptr, sim_lookup_net_num(a.c_str()), sim_lookup_net_num(b.c_str()), inv == "inv"};
    tail = &(*tail)->next;
  }
  sim_build_default_timepl();
  if (pscan_struct.full_scan || pscan_struct.partial_scan) {
    const std::string scn = std::string(argv[1]) + ".scn";
    pscan_struct.scan_file_name = strsave(scn.c_str());
    sim_read_scn_file();
  }
  initialize_serialize_cmd();
  if (reformat) {
    sim_serialize.on = 1;
    sim_setup_serialize(0);
  }
  if (chains) sim_print_scan_chain_defs(sim_stdout);
  if (!compare.empty()) compare_outputs_cmd(compare.data());
  if (!trial.empty()) {
    trial_lsimg = 1;
    interactive_lsim_mode = trial == "lsim" ? 1 : 0;
    trial_dbug = trial == "debug" ? 1 : 0;
  }
  const std::string spec = argv[2];
  sim_new_vec_file(spec == "-" ? nullptr : spec.c_str());
  if (sim_stop_flag == SIM_STOP_NONE) run_sim();
  print_cell_states();
  std::fflush(sim_stdout);
  std::printf("\nend stop %d time %.0f vector %d match %llu mismatch %llu\n", sim_stop_flag, wheel_timestep,
              vector_count, static_cast<unsigned long long>(sim_num_strobe_compare_match),
              static_cast<unsigned long long>(sim_num_strobe_compare_mismatch));
  std::fflush(stdout);
  sim_close_vec_source();
  std::_Exit(0);
}
