// Declaration of the simulator program's options (see sim_options.h); the
// checks are in sim_options_check.cpp.
#include "sim/control/sim_options.h"

#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_control_settings.h"

// Defines the variables that receive the simulator's command-line options and declares the options
// to the option layer. Each declaration hands xpt_init_arg the address of a flag that tells
// whether the option was given and, for options with a value, the address where that value goes.
// The small helpers fix the argument kind, and the setup functions group the options by the
// programs that need them. The program kind flags iddq_flag and fault_sim_flag must be set before
// sim_setup_sim_common_args runs, because they select options and help text.
int simmain_argc = 0;
char** simmain_argv = nullptr;
int slave_args_received = 0;

// Shared destination of -spt and its short form -o. Null means that no name has been stored; the
// flag sim_cmd_spt_selected is needed to tell a bare option from an absent one.
char* spt_file_name = nullptr;
// Starts at 1, in line with the documented default 'on' of -spt_prtime. That option stores its
// word in spt_prtime_str and does not write here.
int print_time = 1;
int sfsim_falt_el_num = 0, sfsim_falt_pin_num = 0, sfsim_falt_stuck_val = 0;
// Filled by -slavenum; 0 until then, so sim_cmd_slavenum_selected is what separates an explicit 0
// from no option.
int sim_slave_number = 0;
int sim_comm_port = 0;
char* sim_dfsim_host = nullptr;

// These option words are kept as plain text. Turning them into settings is a later step, so a new
// word needs no change to the declaration's kind.
char* spt_trace_str = nullptr;
char* spt_prtime_str = nullptr;
char* delay_str = nullptr;
// Kept as text although the values are 0 and 1, because the option may come without a value and an
// integer option has no such form here.
char* accelerate_str = nullptr;
char* no_resim_list = nullptr;
char* net_path = nullptr;
char* verbose = nullptr;
char* status_pipe = nullptr;
// A list rather than one string, because the option may take two words, as in "random 7".
xpt_arg_list* init_state_list = nullptr;
xpt_arg_list* sff_list = nullptr;

// The given flags have static storage and so start at 0, which means that the option was not on
// the command line.
int sim_cmd_model_selected, sim_cmd_stuck_at_faults_selected;
int sim_cmd_sdf_file_selected, sim_cmd_spt_selected, sim_cmd_spt_trace_selected, sim_cmd_spt_prtime_selected;
int sim_cmd_outmodel_selected, sim_cmd_log_file_selected, sim_cmd_init_state_selected;
int sim_cmd_delay_selected, sim_cmd_ps_precision_set, sim_cmd_i_selected, sim_cmd_vector_file_selected;
int sim_cmd_init_file_selected, sim_cmd_toggle_file_selected, sim_cmd_st_selected, sim_cmd_sp_selected;
int sim_cmd_sf_selected;
int sim_cmd_flt_file_selected, sim_cmd_noresim_selected, sim_cmd_config_file_selected;
int sim_cmd_net_path_selected, sim_verbose_selected, sim_cmd_statuspipe_selected;
int sim_cmd_mem_limit_selected;
int sim_cmd_resim_probable_selected, sim_cmd_resim_hyper_selected;
int sim_cmd_slavenum_selected, sim_cmd_port_selectd, sim_cmd_dfsimhost_selected;

// The -mem_limit value as the option layer stores it (a 32-bit integer).
int sim_mem_limit_arg = 0;

namespace {

// Options that only set their given flag.
void flag(const char* name, const char* help, int* given) {
  // The help stands alone here: a flag has no value, so the value help and the destinations are
  // null.
  xpt_init_arg(name, help, nullptr, XPT_ARG_FLAG, given, nullptr, nullptr, nullptr, nullptr);
}
// The destination is the address of the caller's string pointer, so an option can write straight
// into a global file name. The last two arguments stay null because they serve integers and lists.
void text(const char* name, const char* help, const char* value_help, int* given, char** dest) {
  xpt_init_arg(name, help, value_help, XPT_ARG_STRING, given, nullptr, dest, nullptr, nullptr);
}
// Same slots as text(); only the kind differs, and it lets the option stand without a value.
void opt_text(const char* name, const char* help, const char* value_help, int* given, char** dest) {
  xpt_init_arg(name, help, value_help, XPT_ARG_OPT_STRING, given, nullptr, dest, nullptr, nullptr);
}
// The value goes into an int through the fourth destination slot. A setting of another width needs
// an int in between, as sim_mem_limit_arg is for -mem_limit.
void integer(const char* name, const char* help, const char* value_help, int* given, int* dest) {
  xpt_init_arg(name, help, value_help, XPT_ARG_INT, given, nullptr, nullptr, dest, nullptr);
}
// Uses the last slot, for options that collect several words.
void list(const char* name, const char* help, const char* value_help, int* given, xpt_arg_list** dest) {
  xpt_init_arg(name, help, value_help, XPT_ARG_STRING_LIST, given, nullptr, nullptr, nullptr, dest);
}

// A macro rather than a constant, because adjacent string literals are joined at compile time and
// a variable could not take part. The spaces indent the continuation lines of the help.
#define NL "\n               "

}  // namespace

// Holds the options on delay, results and output names. Nothing here depends on the program kind
// flags.
void sim_setup_common_args() {
  // The word 'null' is stored like a file name; its special meaning has to be applied where
  // sdf_file_name is used.
  text("-sdf_file",
       "Use the specified SDF file rather than the default <model>.sdf" NL
       "file. The default file is read when it is present." NL
       "Use '-sdf_file null' to disable reading an SDF file.",
       "file", &sim_cmd_sdf_file_selected, &sdf_file_name);
  opt_text("-spt",
           "Write the simulation results to the specified file. If no file" NL
           "name is given, the results are written to the model's .spt file." NL
           "Use '-spt null' to disable the results. The default is 'stdout'." NL
           "The results show the nets of the PRINT vector. See also the 'spt'" NL
           "command. Other name: '-o'.",
           "file", &sim_cmd_spt_selected, &spt_file_name);
  // An alias: the same flag and destination as -spt, so later code cannot tell which name was
  // typed. It has no help of its own because the text of -spt mentions it. The aliases -A and -so
  // work the same way.
  opt_text("-o", nullptr, nullptr, &sim_cmd_spt_selected, &spt_file_name);
  opt_text("-spt_trace",
           "Set the simulation results print-on-change mode. The default is" NL
           "one line per vector with the states captured in each pin's" NL
           "timeplate strobe window. With 'changes' a line is printed whenever" NL
           "a pin of the PRINT vector changes; without a word 'changes' is" NL
           "used. See also the 'spt_trace' command. Other name: '-A'.",
           "changes|vector", &sim_cmd_spt_trace_selected, &spt_trace_str);
  opt_text("-A", nullptr, nullptr, &sim_cmd_spt_trace_selected, &spt_trace_str);
  opt_text("-spt_prtime",
           "Set the option to put a timestamp on each line of simulation" NL
           "results. With 'off' only the vector number is written." NL
           "The default is 'on'. See also the 'spt_prtime' command.",
           "on|off", &sim_cmd_spt_prtime_selected, &spt_prtime_str);
  // The name may contain a directory, as in 'run1/model'. Output files named after it, such as the
  // echo file with .ech, then go to that directory.
  text("-outmodel",
       "Use the specified name as the root model_name for all output files," NL
       "rather than the model name. For example, '-outmodel run1/model'" NL
       "puts all output files in a separate directory.",
       "name", &sim_cmd_outmodel_selected, &out_modelname);
  text("-log_file", "Write the specified log file rather than <outmodel>.log.", "file", &sim_cmd_log_file_selected,
       &log_file_name);
  // Declared as a list so that the seed can follow 'random' as a second word; a single state fills
  // one entry.
  list("-init_state",
       "Set the unassigned initial net state for simulation. The default initial" NL
       "state is Z (floating X). Any state of the simulator may be given" NL
       "(PX, P0, FAX ...). 'random [seed]' sets random initial states, with" NL
       "an optional integer seed. See also the 'init_state' command.",
       "0|1|Z|X|state or random [seed]", &sim_cmd_init_state_selected, &init_state_list);
  text("-delay",
       "Set the gate/net delay option to min, typ, or max for Verilog" NL
       "min:typ:max delays. The default is 'typ'.",
       "min|typ|max", &sim_cmd_delay_selected, &delay_str);
  // The value goes directly into ps_precision. The declaration carries no range, so the lower
  // limit of 1 in the help is not applied at this point.
  integer("-time_precision",
          "Set the simulation time precision to the specified value in pico-seconds." NL
          "The default is 100 ps. The value is an integer not less than 1.",
          "value", &sim_cmd_ps_precision_set, &ps_precision);
}

// Which options exist depends on the program kind, so a change to a condition here changes which
// command lines are accepted.
void sim_setup_sim_common_args() {
  flag("-i", "Select interactive mode. The default is 'batch' mode.", &sim_cmd_i_selected);
  // Several files arrive as one string with commas; it is stored whole and must be split by its
  // reader.
  text("-vector_file",
       "Use the specified vector file rather than the default vector" NL
       "file, the model's .vec or .tvc file (in that order). Several files" NL
       "may be given separated by commas, as in 'first.vec,second.vec'.",
       "file", &sim_cmd_vector_file_selected, &vector_file_name);
  // The texts differ in the first default file: .iddqinit, .fsiminit or .lsiminit. iddq_flag is
  // tested first, so it decides when both flags are set. The choice is made at run time, which is
  // why the three texts are complete literals and not joined from parts.
  const char* init_help =
      iddq_flag ? "Execute commands from the specified init file rather than" NL
                  "the default <model>.iddqinit, <model>.siminit or <model>.kypinit" NL
                  "file (the first that exists). Use 'null' to read no default init" NL
                  "file. The file .kypinit in the home directory is always read first." NL
                  "Other name: '-so'."
      : fault_sim_flag ? "Execute commands from the specified init file rather than" NL
                         "the default <model>.fsiminit, <model>.siminit or <model>.kypinit" NL
                         "file (the first that exists). Use 'null' to read no default init" NL
                         "file. The file .kypinit in the home directory is always read first." NL
                         "Other name: '-so'."
                       : "Execute commands from the specified init file rather than" NL
                         "the default <model>.lsiminit, <model>.siminit or <model>.kypinit" NL
                         "file (the first that exists). Use 'null' to read no default init" NL
                         "file. The file .kypinit in the home directory is always read first." NL
                         "Other name: '-so'.";
  text("-init_file", init_help, "file", &sim_cmd_init_file_selected, &init_so_file_name);
  // Shares the flag and destination of -init_file, so the two names act as one option.
  text("-so", nullptr, nullptr, &sim_cmd_init_file_selected, &init_so_file_name);
  if (iddq_flag)
    text("-tssin_file",
         "Use the specified file as input toggle fault file." NL
         "The file must follow the tss file format; a model's .tss file given" NL
         "as input is overwritten.",
         "file", &sim_cmd_toggle_file_selected, &toggle_file_name);
  // The three scan options -st, -sp and -sf raise separate flags. Nothing in the declarations
  // excludes a combination.
  flag("-st",
       "Use the test mode input and output (TMI and TPO) information in the" NL
       "scan file. Without this option the TMI and TPO information is ignored.",
       &sim_cmd_st_selected);
  flag("-sp",
       "Use the partial scan information in the scan file. The scan file name" NL
       "is <model>.scn unless '-scan_file' is given. Without a scan option the" NL
       "partial scan information and the SCAN_IN data of the vectors are ignored.",
       &sim_cmd_sp_selected);
  flag("-sf",
       "Use the full scan information in the scan file. The scan file name" NL
       "is <model>.scn unless '-scan_file' is given. A default full scan file" NL
       "is created when the scan file is missing.",
       &sim_cmd_sf_selected);
  // The name is written into the scan description structure itself, so no separate copy has to be
  // kept in step.
  text("-scan_file",
       "Use the specified scan file rather than the default scan information" NL
       "file, the model's .scn file.",
       "file", &sim_cmd_scn_file_selected, &pscan_struct.scan_file_name);
  // Only the request is recorded here; the circuit need not be loaded when the option is declared.
  flag("-reformat_scan_in",
       "Activate scan vector reformatting. All SCAN_IN data in the input vector" NL
       "file is validated and rewritten as serial 'broadside' vectors into the" NL
       "model's .out.vec file. The circuit needs actual scan chains, defined at" NL
       "least by a 'scn_chain' line in the scan file. See also the" NL
       "'reformat_scan_in' command.",
       &sim_cmd_reformat_scan_in_selected);
  // With iddq_flag set, neither serial fault option exists. With only fault_sim_flag set, -sfg is
  // declared and -sff is not. With both flags clear, both are declared.
  if (!iddq_flag) flag("-sfg", "Serial fault simulation good machine. Internal QA option only.", &sfsim_good_run);
  // The given flag is sfsim_falt_run itself, so giving the option also selects the run; its words
  // are collected in sff_list.
  if (!iddq_flag && !fault_sim_flag)
    list("-sff", "Serial fault simulation faulty machine. Internal QA option only.", nullptr, &sfsim_falt_run,
         &sff_list);
}

// The integer limits below are stored directly in the variables named as destinations, so without
// an option a variable keeps the value it had before.
void sim_setup_vozo_args() {
  // Without a value the given flag is the only sign of the option, so the default of 1 has to be
  // derived from it later.
  opt_text("-accelerate",
           "Set accelerated fault simulation mode. Possible acceleration values" NL
           "are 0 (no acceleration) and 1 (acceleration, the default, also when" NL
           "no value is given). Acceleration may lose accuracy in asynchronous" NL
           "circuits. See also the 'accelerate' command.",
           "0|1", &sim_cmd_accelerate_selected, &accelerate_str);
  // The number stored is a percentage, not a count: by the help text, 50 on a circuit of 4000 nets
  // stands for 2000.
  integer("-hypertrophic",
          "Set the limit to drop hypertrophic faults to the specified value." NL
          "The value is a percentage of the circuit's net count; 0 disables" NL
          "the dropping. The automatic default is 0 below 1000 nets, 150 for" NL
          "1000 to 2000 nets and 50 otherwise; values above 100 are acceptable." NL
          "See also the 'hypertrophic' command.",
          "value", &sim_cmd_hypertrophic_selected, &hypertrophic_limit);
  // Also a percentage, here of element evaluations: 500 against 10000 good machine evaluations
  // stands for 50000. Values above 100 are therefore normal.
  integer("-hyperactive",
          "Set the limit to drop hyperactive faults to the specified value." NL
          "The value is a percentage of the good machine's element evaluations;" NL
          "the default is 500 and 0 disables the dropping. See also the" NL
          "'hyperactive' command.",
          "value", &sim_cmd_hyperactive_selected, &hyperactive_limit);
  // The range from 0 to 65535 is stated in the help only; the declaration passes no bounds.
  integer("-hard",
          "Set the detect limit for hard detected faults to the specified value." NL
          "From 0 to 65535, the default is 1; 0 disables dropping of hard" NL
          "detected faults. See also the 'hard' command.",
          "value", &sim_cmd_hard_selected, &detection_threshold);
  // Here 0 turns probable detection off, while for -hard 0 keeps faults from being dropped. The
  // two zeros are not alike.
  integer("-probable",
          "Set the detect limit for probable faults to the specified value." NL
          "From 0 to 65535, the default is 5; 0 disables probable detection." NL
          "See also the 'probable' command.",
          "value", &sim_cmd_probable_selected, &probable_threshold);
  // The value is in megabytes and goes into the plain int above, so it must be converted before
  // use as a byte count.
  integer("-mem_limit",
          "Set the limit on the amount of host computer memory that will" NL
          "be used, in megabytes; 0 means no limit. The default is 90% of the" NL
          "swap space. Only stuck-at fault simulation is affected. See also" NL
          "the 'mem_limit' command.",
          "value", &sim_cmd_mem_limit_selected, &sim_mem_limit_arg);
  // The option is negative: it raises a "no" flag and leaves the detection setting itself
  // unchanged at this point. -no_detect_strength follows the same pattern.
  flag("-no_detect_highz",
       "Disable highz fault detection. Some testers are able to identify" NL
       "a driven/undriven difference on an output; with this option such a" NL
       "difference no longer counts as a hard detection. See also the" NL
       "'detect_highz' command.",
       &sim_cmd_no_detect_highz_selected);
  flag("-no_detect_strength",
       "Disable strength fault detection. When the '-no_detect_strength'" NL
       "option is given, only the 0/1/X state of outputs is compared." NL
       "See also the 'detect_strength' command.",
       &sim_cmd_no_detect_strength_selected);
  // Affects the starting state of faults read from the input fault list. It is independent of
  // -resim_hyper, so the two may be given together.
  flag("-resim_probable",
       "Set the option to resimulate faults marked as probably detected" NL
       "in the input fault list: they start as undetected.",
       &sim_cmd_resim_probable_selected);
  flag("-resim_hyper",
       "Set the option to resimulate faults marked as hyperactive/hypertrophic" NL
       "in the input fault list: they start as undetected.",
       &sim_cmd_resim_hyper_selected);
  // The flag is needed beside the number, so that a limit of 0 can be told from no limit given.
  integer("-veclimit",
          "Stop after the specified number of vectors as if the vector" NL
          "source were exhausted.",
          "value", &vector_limit_selected, &vector_limit);
}

// These options tell a slave process its number and how to reach the master controller. They are
// declared apart, so a program that runs alone need not offer them.
void sim_setup_slave_vozo_args() {
  integer("-slavenum",
          "Specify the slave number. This number is used in all messages" NL
          "between the slave and the master controller.\n",
          "integer", &sim_cmd_slavenum_selected, &sim_slave_number);
  // Used together with -dfsimhost: the host names the machine and the port completes the address
  // for the first connection.
  integer("-port",
          "Specify the socket port to use to set up initial connection\n\t       with the master controller.\n",
          "integer", &sim_cmd_port_selectd, &sim_comm_port);
  // The name is stored as text without being resolved, so a wrong host shows up only when the
  // connection is made.
  text("-dfsimhost", "Specify the host on which the master controller process is \n\t       running.", "hostname",
       &sim_cmd_dfsimhost_selected, &sim_dfsim_host);
}
