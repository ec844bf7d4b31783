// A small core program for the simulator control's tests: it takes the
// program identity from its first argument (the invocation-name rule of the
// simulator program), registers a handful of commands and runs like the
// simulator's control with the stand-in start-up:
//
//   sim_control_probe <name> [--simcontrol] [simulator options...]
//
//   <name>         kyp_vozo / vozo: fault simulator; kyp_fsimslave: worker;
//                  kyp_iddq / iddq: IDDQ simulator; anything else: logic
//                  simulator; "tap" the testability-number program (only
//                  errors print), "atg" the test generator after start-up
//   --simcontrol   hand the run to simcontrol() itself (batch run, -i loop,
//                  distributed roles through their stand-ins)
//   --dft          after the log, the testability advisor's command loop
//                  (name "step": the advisor's step identity)
//
// Without --simcontrol: options, the log (<outmodel>.log, or -log_file;
// "stdout" and "null" keep none), the circuit when <model>.ckt exists, the
// start-up files, then the command loop with -i (else exit status 0).
// Environment: PROBE_SECOND_FATAL=N makes the end of the run raise fatal
// message N (a second fatal while the first one ends the run).
//
// Commands: the headings control, support, status, user; help (alias h),
// info (version, objects), show, set, sim (aliases run, r), define, document,
// include (alias source), echocmd, warn <text>, fatal <number>, objects
// <kind> <expression> (prints what parse_exp returns, one per line),
// models (nets, elements and pins by number), settings (what the options
// set).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_main_control.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/stimulus/sim_interrupt.h"

namespace {

bool starts_nocase(const char* s, const char* prefix) {
  return xpt_strncaseeq(s, prefix, static_cast<int>(std::strlen(prefix))) != 0;
}

void show_cmd(char* args) { std::fprintf(sim_stdout, "show[%s]\n", args != nullptr ? args : "(null)"); }
void set_cmd(char* args) { std::fprintf(sim_stdout, "set[%s]\n", args != nullptr ? args : "(null)"); }
void sim_run_cmd(char* args) { std::fprintf(sim_stdout, "sim[%s]\n", args != nullptr ? args : "(null)"); }
void version_info(char*) { std::fprintf(sim_stdout, "version 1\n"); }
void warn_cmd(char* args) { sim_xpt_err(2, 20999, "Probe warning '%s'.", args != nullptr ? args : ""); }
void fatal_cmd(char* args) {
  const int number = args != nullptr ? std::atoi(args) : 20999;
  sim_xpt_err(4, number, "Probe fatal %d.", number);
}
void echocmd_cmd(char* args) { echo_command_echo_file = args == nullptr || !xpt_strcaseeq(args, "off"); }

void objects_cmd(char* args) {
  const char* p = args;
  std::string word;
  if (get_token(&p, word, 0) == 0) return;
  int error = 0;
  const int wanted = sim_get_token_int(word.c_str(), &error, 0);
  while (sim_symbol* s = parse_exp(&p, wanted)) {
    if (s->kind == SIM_SYM_PIN)
      std::fprintf(sim_stdout, "pin %s %d\n", s->name, s->pin);
    else
      std::fprintf(sim_stdout, "%d %s\n", s->kind, s->name);
  }
}

void models_cmd(char*) {
  for (int n = 1; n <= net_count; ++n) std::fprintf(sim_stdout, "net %d %s\n", n, sim_get_net_name(n));
  for (int e = 1; e <= element_count; ++e) {
    std::fprintf(sim_stdout, "element %d %s", e, sim_get_el_name(e));
    for (int p = 1; p <= el_array[e].outputs + el_array[e].inputs; ++p)
      std::fprintf(sim_stdout, " %s:%s", xpt_name_of_pin(el_array[e].type, p),
                   sim_get_net_name(sim_get_el_pin_net_num(e, p)));
    std::fprintf(sim_stdout, "\n");
  }
  for (int kind : {SIM_SYM_VECTOR, SIM_SYM_BUS, SIM_SYM_TIMEPLATE})
    for (sim_symbol* s = sim_get_next_symbol(nullptr, kind); s != nullptr; s = sim_get_next_symbol(s, kind))
      std::fprintf(sim_stdout, "symbol %d %s\n", kind, s->name);
}

const char* text_or_null(const char* s) { return s != nullptr ? s : "(null)"; }

void settings_cmd(char*) {
  std::fprintf(sim_stdout,
               "model %s outmodel %s log %s spt %s ps %d half %d delay %d init %d random %d seed %d hard %d probable "
               "%d mem %lu memgiven %d accelerate %d sff %d %d %d %d sfg %d interactive %d changes %d prtime %d "
               "scan %s full %d partial %d tm %d fault %d\n",
               text_or_null(modelname), text_or_null(out_modelname), text_or_null(log_file_name),
               text_or_null(spt_file_name), ps_precision, half_ps_precision, sim_mintypmax_delay_option,
               load_init_state_value, load_init_state_rand_option, load_init_state_rand_seed, detection_threshold,
               probable_threshold, sim_mem_limit_value, sim_cmd_mem_limit_selected, sim_accelerate_vozo_mode,
               sfsim_falt_run, sfsim_falt_el_num, sfsim_falt_pin_num, sfsim_falt_stuck_val, sfsim_good_run,
               interactive_mode, output_all_changes, print_time, text_or_null(pscan_struct.scan_file_name),
               pscan_struct.full_scan, pscan_struct.partial_scan, tm_control_struct.test_mode, fault_sim_flag);
}

void register_commands() {
  add_com("control", 0, nullptr, "Controlling simulation of the model.");
  add_com("support", 8, nullptr, "Support facilities.");
  add_com("status", 9, nullptr, "Status and information inquiries.");
  add_com("user", 13, nullptr,
          "User-defined commands.\nThe commands in this class are those defined by the user.\nUse the 'define' "
          "command to define a command.");
  add_com("show", 0, show_cmd, "Show objects. With a net name, the net's state\nand its drivers.");
  add_com("set", 0, set_cmd, "Set nets to a state.");
  add_com("sim", 0, sim_run_cmd, "Simulate the vectors (to the end, or for a time)");
  add_com_alias("run", "sim", 0, 0);
  add_com_alias("r", "sim", 0, 1);
  add_com("define", 8, define_cmd, "Define a new command.\nEnd the definition with a line containing just 'end'.");
  add_com("document", 8, document_cmd, "Document a user-defined command.");
  add_com("include", 8, sim_source_cmd, "Execute the commands of a file.");
  add_com_alias("source", "include", 8, 1);
  add_com("echocmd", 8, echocmd_cmd, "Echo each command into the echo file.");
  add_com("warn", 8, warn_cmd, "Print a warning.");
  add_com("fatal", 8, fatal_cmd, "End the run with a fatal message.");
  add_com("objects", 9, objects_cmd, "List the objects of an expression.");
  add_com("models", 9, models_cmd, "List nets, elements and pins.");
  add_com("settings", 9, settings_cmd, "Print the settings the options made.");
  add_com("help", 8, help_cmd, "Print list of commands.");
  add_com_alias("h", "help", 8, 1);
  add_info("version", version_info, "Program version.");
  add_info("vectors", version_info, "Vector counts and\nstatus.");
  add_prefix_cmd("info", 9, info_cmd, "Generic command for showing things about the simulation.", &infoList,
                 "info ", 0, &cmdlist);
}

int second_fatal = 0;

void probe_exit_simulation(int status) {
  if (second_fatal != 0) sim_xpt_err(4, second_fatal, "Second fatal %d while ending the run.", second_fatal);
  exit_simulation(status);
}

void set_identity(const char* name) {
  const char* base = std::strrchr(name, '/');
  base = base != nullptr ? base + 1 : name;
  const char* id = "LSIM";
  if (starts_nocase(base, "kyp_vozo") || starts_nocase(base, "vozo")) fault_sim_flag = 1, id = "VOZO";
  if (starts_nocase(base, "kyp_fsimslave")) fault_sim_flag = 1, slave_fault_sim_flag = 1, id = "VOZO";
  if (starts_nocase(base, "kyp_iddq") || starts_nocase(base, "iddq")) iddq_flag = 1, id = "IDDQ";
  if (xpt_strcaseeq(base, "tap")) tap_flag = 1, dfta_flag = 1, id = "VAV";
  if (xpt_strcaseeq(base, "atg")) atpg_flag = 1, sim_init_env_setup = 1, id = "ATG";
  if (xpt_strcaseeq(base, "step")) dfta_flag = 1, kyp_duve_flag = 1, id = "VEZI";
  xpt_init_xpt_env(id, "Simulator", KYP_RELEASE_STRING, "Simulates a compiled circuit.");
  sim_prompt = strsave(iddq_flag ? "(iddq) "
               : fault_sim_flag  ? "(vozo) "
               : atpg_flag       ? "(atg) "
               : kyp_duve_flag   ? "(step) "
                                 : "(lsim) ");
}

void open_log() {
  if (log_file_name == nullptr || xpt_strcaseeq(log_file_name, "stdout") || xpt_strcaseeq(log_file_name, "null")) {
    log_file = sim_stdout;
    return;
  }
  log_file = std::fopen(log_file_name, "w");
  if (log_file == nullptr) log_file = sim_stdout;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sim_control_probe <name> [--simcontrol] [options]\n");
    return 2;
  }
  set_identity(argv[1]);
  if (const char* n = std::getenv("PROBE_SECOND_FATAL")) second_fatal = std::atoi(n);
  register_commands();
  const bool use_simcontrol = argc > 2 && std::strcmp(argv[2], "--simcontrol") == 0;
  const bool dft_loop = argc > 2 && std::strcmp(argv[2], "--dft") == 0;
  // The options see the probe's name in slot 0.
  simmain_argc = argc - (use_simcontrol || dft_loop ? 2 : 1);
  simmain_argv = argv + (use_simcontrol || dft_loop ? 2 : 1);
  simmain_argv[0] = argv[0];
  if (use_simcontrol) simcontrol();

  sim_reset_command_output();
  sim_control_install_links();
  sim_links.exit_simulation = probe_exit_simulation;
  sim_parse_args(simmain_argc, simmain_argv);
  open_log();
  if (modelname != nullptr && xpt_read_access(kyp_sysfile(modelname, "ckt").c_str())) read_circuit();
  if (dft_loop) sim_dft_command_loop();
  sim_source_startup_file();
  if (!interactive_mode) exit_simulation(0);
  sim_command_loop();
}
