// Command-line options of the test generator (see atg_options.h).
#include "atg/atg_options.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "atg/atg_settings.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_scan_descr.h"

namespace {

// Breaks a help text and indents the next line, so that continuation lines stand under one another
// in the option listing.
#define NL "\n               "

// Given / value-given flags of the options the checks read.
int model_given = 0;
// Options that do not write a setting directly land in these flags first. For options with a
// value, "given" and "set" are separate, and the code below asks for both, or for "set" alone,
// before it uses the value, so an option without a usable value leaves the setting's default in
// force.
int conservative_given = 0, randomize_inps_given = 0;
int retry_given = 0, retry_set = 0, retry_value = 0;
int time_given = 0, time_set = 0;
int frames_given = 0, frames_set = 0;
int max_vectors_given = 0, max_vectors_set = 0;
int seed_given = 0, seed_set = 0;
int init_given = 0;
int sn_given = 0, ss_given = 0;
int dirad_given = 0;
int fault_file_given = 0;
char* model_text = nullptr;

// An option without a value: xpt_init_arg gets a single destination, and the label, the "set" flag
// and the value slots stay null.
void flag(const char* name, const char* help, int* dest) {
  xpt_init_arg(name, help, nullptr, XPT_ARG_FLAG, dest, nullptr, nullptr, nullptr, nullptr);
}

// An option with a string value. It differs from integer() in the slot that takes the destination:
// strings use the seventh argument, integers the eighth, and the other is null. A null `set` is
// passed where the caller has no use for that flag.
void text(const char* name, const char* help, const char* label, int* given, int* set, char** dest) {
  xpt_init_arg(name, help, label, XPT_ARG_STRING, given, set, dest, nullptr, nullptr);
}

// An option with an integer value. The number goes straight into dest, which for most callers is a
// global setting, so range checks can run only after parsing and then see the value already
// stored.
void integer(const char* name, const char* help, const char* label, int* given, int* set, int* dest) {
  xpt_init_arg(name, help, label, XPT_ARG_INT, given, set, nullptr, dest, nullptr);
}

// A negative value is refused like a malformed command line.
void refuse_negative(int set, int value, const char* name, bool* bad) {
  // An option that was not set is skipped, so a setting's built-in default is never judged here;
  // zero passes.
  if (!set || value >= 0) return;
  xpt_err(stdout, XPT_ERROR, 500008, "Command-line: valid integer expected for '%s'.\n", name);
  *bad = true;
}

}  // namespace

// The declarations must all precede xpt_get_args, which does the parsing, and their order is the
// order of the help. Destinations are either global settings, which keep their earlier value when
// the option is absent, or this file's flags, which are turned into settings below or in
// atg_check_options. Call this first: atg_check_options reads what it leaves behind.
void atg_parse_options(int argc, char** argv) {
  xpt_init_arg("model name", "Model name for the circuit.", nullptr, XPT_ARG_MODEL, &model_given, nullptr,
               &model_text, nullptr, nullptr);
  flag("-automatic_retry",
       "Automatically retry faults with maximum goals and/or" NL
       "conservative scan if required. By default, ATG" NL
       "uses minimum goals and optimistic deferred scan." NL
       "If this option is turned on, a fault will be" NL
       "automatically retried with conservative scan and/or" NL
       "maximum goals if it is indicated that ATG failed on" NL
       "that fault because of optimistic scan or minimum goals.",
       &automatic_retry);
  flag("-compact_test", "Generates compact vectors, recommended for \n\t\t  designs of over a million gates. ",
       &compact_test_flag);
  flag("-comb_loops", "The circuit has combinational loops." NL "Activate special combinational loop processing.",
       &comb_loops_flag);
  // This switch turns a default off, so it cannot write its setting directly: the flag is kept
  // here, and atg_check_options clears almost_full_scan_mode when it is raised. -randomize_inps
  // works the same way with min_changes.
  flag("-conservative_scan", "Turn off the optimistic deferred partial scan approach." NL "The default is on.",
       &conservative_given);
  flag("-dirad_vozo_test", "D-algorithm-vozo QA compare. Internal option only.", &dirad_given);
  flag("-dont_close_latch",
       "Do not attempt to disable the DLATCH after it has been enabled." NL
       "This option should be used if attempting to close the latch" NL
       "is either impossible or unnecessarily complicates the task" NL
       "of test generation, or if leaving the latch transparent is" NL
       "desired. If this option is not used, the default action is" NL
       "to close the DLATCH after the state has been updated.",
       &dont_close_latch);
  flag("-excess_vectors",
       "Output the partial vector sequence when a fault is given" NL
       "up because the number of sequential back frames" NL
       "has exceeded the threshold.",
       &spit_vectors);
  flag("-forced_clocks",
       "If this option is used, ATG will not try to justify clock edges." NL
       "Instead, the user will define one or more primary inputs as" NL
       "clocks with the clock_input command in an initialization file" NL
       "and ATG will create edges on these clock inputs whenever it" NL
       "needs a clock edge.",
       &user_clocks);
  flag("-inhibit_random",
       "Inhibit the creation of random vectors for combinational" NL "and full scan circuits. The default is on.",
       &inhibit_D_random);
  flag("-maximize_goals", "Use maximum goals. The default is to use minimum goals.", &maximize_goals);
  flag("-print_percent",
       "Print the fault detection percentage during combinational" NL
       "or full scan random vector generation. The default is off.",
       &print_percent_flag);
  flag("-quick", "Use fast combinational processing particularly for XORs." NL "The default is off.", &quick_xor);
  flag("-randomize_inps",
       "Randomize unassigned inputs." NL
       "This option randomizes primary inputs which are unassigned" NL
       "in vector sequences generated during fault-directed ATG." NL
       "The default is to minimize pin changes between vectors.",
       &randomize_inps_given);
  flag("-reverse_fault_list",
       "Process the fault list from lowest to the highest component" NL "number. The default is from the highest component down.",
       &fault_list_count_up);
  flag("-randomize_fault_list",
       "Process the fault list in a random order." NL "The default is from the highest component down.",
       &random_fault_list);
  flag("-use_comb_tap_nums", "Use combinational tap numbers." NL "The default is to use sequential tap numbers.",
       &use_comb_tap_nums);
  flag("-use_existing_tap_file",
       "Don't call SCOAP from ATG. Use the existing <model>.tap file." NL
       "Note that the tap file should have been created with" NL
       "the same scan and test mode options as this ATG run." NL
       "The default is to call SCOAP, use and then delete the tap file.",
       &bypass_tap_call);
  flag("-st", "Test pin mode (TPO and TMI)." NL "Use the test mode input and output information in the scan file.",
       &atg_opt_st);
  flag("-sp", "Partial scan mode." NL "Use the partial scan information in the scan file.", &atg_opt_sp);
  flag("-sf", "Full scan mode." NL "Use the full scan information in the scan file.", &atg_opt_sf);
  // Kept in a local flag because it is read twice in atg_check_options: once to set
  // scan_leave_unassigned, and once to warn when no scan mode goes with it.
  flag("-sn",
       "Do not assign random values to  unassigned scan elements." NL
       "The default is to randomize unassigned scan elements" NL
       "during a scan in.",
       &sn_given);
  flag("-ss", "Add scan out vectors to scan out faults during the" NL "simulation of seed vectors. The default is off.",
       &ss_given);
  text("-scan_file", "Use the specified scan file rather than <model>.scn.", "file", &atg_opt_scan_file_given,
       &atg_opt_scan_file_set, &atg_opt_scan_file);
  flag("-validate_scan_chains", "Validate the scan chain(s) specified in the scn file.", &validate_scan_chains_flag);
  text("-seed_vectors", "Simulate seed input vectors from the specified file.", "file", &seed_given, &seed_set,
       &vector_file_name);
  // No "set" flag is passed: sim_cmd_init_file_selected is later taken from init_given alone.
  // -fault_file is declared in the same way.
  text("-init_file",
       "Execute commands from the specified init file rather than" NL
       "the default. The default file is, first <model>.atginit" NL
       "then <model>.kypinit. If the specified file name is 'null'," NL
       "no default init files are read. The file '.kypinit' in the" NL
       "user's home directory is always read first if it exists.",
       "file", &init_given, nullptr, &init_so_file_name);
  // The value overwrites MAX_BACK_FRAMES during parsing. The checks after xpt_get_args refuse
  // negative numbers, 0 and INT_MAX, so 1 is the smallest value that can be chosen.
  integer("-seq_back_frames", "Number of sequential back frames per fault." NL "The default is 10.", "value",
          &frames_given, &frames_set, &MAX_BACK_FRAMES);
  integer("-time",
          "Cpu time allowed per fault. The value is in 1/100 seconds." NL "The default is 50 (half a second).",
          "value", &time_given, &time_set, &cpu_limit);
  integer("-max_vectors", "Limit for the maximum number of vectors generated." NL "The default is 200,000.", "value",
          &max_vectors_given, &max_vectors_set, &vector_limit);
  // The value goes to retry_value rather than to resim_atg_gave_up, because that setting also
  // depends on -time and -seq_back_frames; atg_check_options decides between them.
  integer("-retry_give_ups",
          "Set to 0 or 1 depending on whether ATG should try to generate tests" NL
          "for faults marked as ATG_Gave_Up in the input fault file. This option is" NL
          "usually relevant only in repeated runs of ATG. By default, ATG will target" NL
          "these faults only if either of the -time or -seq_back_frames options have" NL
          "been used.",
          "0|1", &retry_given, &retry_set, &retry_value);
  flag("-wesk_internal", "Morvane internal option.", &weski);
  // The core's options are declared at this point, and its fault-simulation options after
  // -fault_file, to keep their places in the help.
  sim_setup_common_args();
  text("-fault_file", "Use the specified fault file rather than <model>.flt.", "file", &fault_file_given, nullptr,
       &fault_file_name);
  sim_setup_vozo_args();

  // From here on the flags and values hold what the user typed; nothing above this call may read
  // them.
  xpt_get_args(argc, argv);
  modelname = model_text;

  // Values that would make negative counts or sizes are malformed.
  bool bad = false;
  // Each refusal prints its message and raises `bad` without leaving, so a command line with both
  // a negative -time and a negative -max_vectors gets both messages before the program ends.
  refuse_negative(frames_set, MAX_BACK_FRAMES, "-seq_back_frames", &bad);
  // The first back frame writes row 1 of the state store: no fewer than
  // one frame.
  if (frames_set && MAX_BACK_FRAMES == 0) {
    xpt_err(stdout, XPT_ERROR, 500008, "Command-line: valid integer expected for '%s'.\n", "-seq_back_frames");
    bad = true;
  }
  refuse_negative(time_set, cpu_limit, "-time", &bad);
  refuse_negative(max_vectors_set, vector_limit, "-max_vectors", &bad);
  // INT_MAX has no successor in an int: a size of one more than the frame count would overflow, so
  // the value is refused with the same message as a negative one.
  if (frames_set && MAX_BACK_FRAMES == INT_MAX) {
    xpt_err(stdout, XPT_ERROR, 500008, "Command-line: valid integer expected for '%s'.\n", "-seq_back_frames");
    bad = true;
  }
  if (bad) {
    std::fflush(stdout);
    std::exit(92);
  }
  // Records that the limit came from the user; without a value on the command line vector_limit
  // keeps its default and this stays untouched.
  if (max_vectors_set) vector_limit_selected = 1;
  // Seed simulation needs a real file name, so the option alone does not switch it on.
  if (seed_given && seed_set && vector_file_name != nullptr) init_vectors = 1;
  // The core reads its own "selected" flags to know that the init file and fault file names come
  // from the command line, so the two local flags are handed over here.
  sim_cmd_init_file_selected = init_given;
  sim_cmd_flt_file_selected = fault_file_given;
  if (dirad_given) atg_target_validation_flag = 1;

  // Both core checks report into the same variable before it is tested, so the second one runs
  // even when the first has found an error.
  int error = 0;
  sim_check_common_args(&error);
  sim_check_vozo_args(&error);
  if (error) xpt_exit(3);
}

// Turns the parsed flags into run settings and checks their combinations. It needs
// atg_parse_options to have run. Level 4 messages end the run, so code after one can rely on the
// condition being met; level 2 messages warn and the checks go on.
void atg_check_options() {
  // 1. The model.
  if (modelname == nullptr || *modelname == '\0') sim_xpt_err(4, 720, "Model name required.");
  // 2. Scan approach and input randomisation.
  if (conservative_given) almost_full_scan_mode = 0;
  if (randomize_inps_given) min_changes = 0;
  // 3. Faults given up in an earlier run.
  if (retry_given && retry_set) {
    // Any number other than 0 and 1 is fatal, so the assignment below stores one of these two.
    if (retry_value != 0 && retry_value != 1)
      sim_xpt_err(4, 721, "Invalid value %d for -retry_give_ups option. Use 0 or 1.\n", retry_value);
    // An explicit -retry_give_ups wins over the implied retry: "-time 100 -retry_give_ups 0"
    // leaves the given-up faults alone, while "-time 100" by itself takes the branch below and
    // sets 1, since a new time or frame limit may succeed where the earlier run stopped.
    resim_atg_gave_up = retry_value;
  } else if ((time_given && time_set) || (frames_given && frames_set)) {
    resim_atg_gave_up = 1;
  }
  // 4. Scan modes.
  if (atg_opt_sf) {
    // scan_flag here, and save_use_partial_scan_flag for partial scan, are the two settings
    // ps_scan_on() tests; with neither set, most scan operations in atg_pscan.cpp return at once.
    pscan_struct.full_scan = 1;
    scan_flag = 1;
  }
  if (atg_opt_sp) {
    pscan_struct.partial_scan = 1;
    save_use_partial_scan_flag = 1;
  }
  if (atg_opt_st) tm_control_struct.test_mode = 1;
  // Read when a scan-in is completed: elements without a requested value then keep their present
  // output instead of getting a random bit.
  if (sn_given) scan_leave_unassigned = 1;
  if (ss_given) scan_out_seed_vectors = 1;
  // 5. The scan file.
  if (atg_opt_scan_file_given && atg_opt_scan_file_set && atg_opt_scan_file != nullptr) {
    // The descriptor's old name is passed in and replaced by the result, so the scan file name
    // must be taken from pscan_struct afterwards.
    pscan_struct.scan_file_name = make_file_name(atg_opt_scan_file, pscan_struct.scan_file_name);
    sim_cmd_scn_file_selected = 1;  // the scan-file reader takes the name only when this is set
    // An unreadable file is fatal except with -sf, where the run goes on without this message.
    if (!xpt_read_access(atg_opt_scan_file) && !atg_opt_sf)
      sim_xpt_err(4, 722, "Cannot access scn file '%s'.", atg_opt_scan_file);
    if (!atg_opt_sp && !atg_opt_sf && !atg_opt_st)
      sim_xpt_err(2, 723, "-scan_file option used without -sf, -sp or -st. Ignored.");
  }
  // 6. Full and partial scan exclude each other; partial scan ends the checks.
  if (atg_opt_sp && atg_opt_sf) sim_xpt_err(4, 724, "Full scan (-sf) and partial scan (-sp) cannot both be specified.");
  // With partial scan both -sn and -conservative_scan have a meaning, so the two warnings below
  // must not be reached. The combination with -sf has already ended the run.
  if (atg_opt_sp) return;
  // 7, 8. Options that need partial or full scan.
  if (!atg_opt_sf && sn_given) sim_xpt_err(2, 725, "-sn option used without -sf or -sp. Ignored.");
  if (conservative_given) sim_xpt_err(2, 726, "-conservative_scan option used without -sp. Ignored.");
}
