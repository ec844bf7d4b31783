// kyp_duve: the testability advisor (under an advisor name) or the
// interactive testability mode (under any other name). Loads a compiled
// circuit through the simulation core, builds the advisor's tables, may
// fault-simulate the model's vectors and then answers commands.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "duve/duve_advisor.h"
#include "duve/duve_summary.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "programs/kyp_duve/duve_hooks.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_init_env.h"
#include "sim/control/sim_main_control.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

namespace {

// Option flags (1 when given) and string values.
int o_quick, o_nosummary, o_summary, o_nosimulate, o_ridovedor, o_st, o_sp, o_sf, o_levelize, o_autolevelize;
// The parser sets these to 1 when an option that takes a value was given. The strings below stay
// null until then, and the vector, fault, init and scan steps of dft_check_args test both the flag
// and the pointer.
int o_map_given, o_vector_given, o_scan_given, o_init_given, o_fault_given;
char* model_text = nullptr;
char* map_text = nullptr;
char* vector_text = nullptr;
char* scan_text = nullptr;
char* init_text = nullptr;
char* fault_text = nullptr;

// Runs in signal context, so it uses only write and _exit, which are async-signal-safe. Stdio
// buffers are not flushed and exit handlers do not run; the process ends with status 0.
void dft_init_interrupt(int) {
  static const char text[] = "\nExiting because of user interrupt during initialization.\n";
  ssize_t ignored = ::write(STDOUT_FILENO, text, sizeof(text) - 1);
  (void)ignored;
  ::_exit(0);
}

// The length test makes a shorter text fail at once, and n must be the length of prefix. Further
// characters do not matter: "duve2" matches "duve" with n = 4, while "duv" fails because 3 < 4.
bool starts_nocase(const char* text, const char* prefix, int n) {
  return std::strlen(text) >= static_cast<size_t>(n) && xpt_strncaseeq(text, prefix, n);
}

// Chooses the mode from the name the program was called by: "/tools/DUVE" gives the advisor,
// "/tools/vav" the interactive mode. It must run before dft_setup_args, which reads kyp_duve_flag
// to decide which options exist.
void set_identity(int argc, char** argv) {
  progname = strsave(argc > 0 && argv[0] != nullptr ? argv[0] : "null_program");
  const char* slash = std::strrchr(progname, '/');
  // Points into progname's own storage, so it must not be freed separately and is valid only as
  // long as progname is.
  progsubname = slash != nullptr ? const_cast<char*>(slash + 1) : progname;
  const char* base = progsubname;
  const bool advisor = starts_nocase(base, "kyp_duve", 8) || starts_nocase(base, "kyp_duve.exe", 12) ||
                       starts_nocase(base, "duve", 4) || starts_nocase(base, "duve.exe", 8);
  if (advisor) {
    // The two flags are kept opposite, so later code here tests kyp_duve_flag alone.
    kyp_tap_flag = 0, kyp_duve_flag = 1;
    xpt_init_xpt_env("VEZI", "Testability Advisor", KYP_RELEASE_STRING,
                     "VEZI - analyze circuit testability, and suggest improvements.");
  } else {
    kyp_duve_flag = 0, kyp_tap_flag = 1;
    xpt_init_xpt_env("VAV", "Testability Advisor", KYP_RELEASE_STRING,
                     "VAV - analyze circuit testability, and suggest improvements.");
  }
  sim_reset_command_output();
  sim_control_install_links();
  sim_install_program_hooks(duve_program_hooks());
  sim_stdin = stdin;
  sim_stdout = stdout;
  dfta_flag = 1;
}

// The parser writes through given during xpt_get_args, after this call has returned, so the
// variable must outlive the registration; the file-level option variables do.
void flag(const char* name, const char* help, int* given) {
  xpt_init_arg(name, help, nullptr, XPT_ARG_FLAG, given, nullptr, nullptr, nullptr, nullptr);
}
void text(const char* name, const char* help, int* given, char** value) {
  xpt_init_arg(name, help, "file", XPT_ARG_STRING, given, nullptr, value, nullptr, nullptr);
}

// Registers the options, parses them, then lets the core check its own. All registration has to
// come before xpt_get_args. On return modelname is set, which dft_check_args needs to build its
// default file names.
void dft_setup_args(int argc, char** argv) {
  const bool adv = kyp_duve_flag != 0;
  xpt_init_arg("model", "Model name for the circuit.", "model name", XPT_ARG_MODEL, nullptr, nullptr, &model_text,
               nullptr, nullptr);
  flag("-quick",
       "Quick start.  In this mode the program will not be able to: \n               identify combinational loops, "
       "find largest cone or longest path, \n               give DFT advice or report scan rule violations.",
       &o_quick);
  flag("-nosummary",
       "Suppress automatic printing of the summary report.\n               By default, the summary report is printed "
       "on entry if\n               it is a no-simulation invocation.",
       &o_nosummary);
  flag("-summary", "Enable automatic printing of the summary report.", &o_summary);
  flag("-nosimulate",
       "Suppress automatic fault simulation and advice on circuit\n               changes. By default, if kyp_duve "
       "finds a vector file and an output\n               fault file (<model>.vec or <model>.tvc, and "
       "<model>.out.flt), in\n               the current directory, it assumes this is a post-simulation call.\n      "
       "         On entry, the vectors are fault simulated and the advice on circuit\n               changes is "
       "displayed.",
       &o_nosimulate);
  // In interactive mode these options are not registered, so their flags stay 0. That is why
  // dft_check_args can test the scan options without asking for the mode.
  if (adv) {
    flag("-ridovedor", "Create a ridovedor command file.", &o_ridovedor);
    text("-map_file", "Use the specified map file for creating ridovedor commands.", &o_map_given, &map_text);
    text("-vector_file", "Use the specified vector file rather than <model>.vec or <model>.tvc.", &o_vector_given,
         &vector_text);
    flag("-st", "Use the test mode input and output information in the scan file.", &o_st);
    flag("-sp", "Use the partial scan information in the scan file.", &o_sp);
    flag("-sf", "Use the full scan information in the scan file.", &o_sf);
    text("-scan_file", "Use the specified scan file rather than <model>.scn.", &o_scan_given, &scan_text);
  }
  text("-init_file",
       "Execute commands from the specified init file rather than\n               the default. The default file is, "
       "first <model>.dizoruzo\n               then <model>.kypinit. If the specified file name is 'null',\n       "
       "        no default init files are read. The file '.kypinit' in the\n               user's home directory is "
       "always read first if it exists.",
       &o_init_given, &init_text);
  flag("-levelize",
       "Create a feed forward circuit and then quit. This is done\n               by selecting scan elements until "
       "there is no sequential\n               feedback. The <model>.level.scn file is written.\n               "
       "Elements violating scan rules are not chosen.",
       &o_levelize);
  flag("-autolevelize",
       "Create a feed forward circuit and then quit. This is done\n               by selecting scan elements until "
       "there is no sequential\n               feedback. The <model>.autolevel.scn file is written.\n              "
       " Elements violating scan rules are also chosen and\n               appropriate override syntax written to the "
       "file.",
       &o_autolevelize);
  sim_setup_common_args();
  // Both branches bind the same variables and differ only in the help text, because the default
  // fault file is searched differently in the two modes.
  if (adv)
    text("-fault_file",
         "Use the specified fault file rather than <model>.out.flt.\n               The <model>.out.flt is the first "
         "file kyp_duve looks for. If\n               it is found, along with a vector file, kyp_duve assumes "
         "this\n               is a post-simulation call. Otherwise, kyp_duve looks for a\n               <model>.flt "
         "file. This fault list is used to identify\n               undetectable faults but no fault simulation is "
         "performed.",
         &o_fault_given, &fault_text);
  else
    text("-fault_file",
         "Use the specified fault file rather than <model>.flt.\n               This fault list is used to identify "
         "undetectable faults.",
         &o_fault_given, &fault_text);
  sim_setup_vozo_args();
  xpt_get_args(argc, argv);
  // Only the low byte is kept and it is read as signed: 10 stays 10, but 200 becomes -56.
  debug = static_cast<int8_t>(kyp_env.debug_level & 0xff);
  // The model name first: the option checks make the output model and the
  // log name (<outmodel>.rurizir) from it.
  if (model_text == nullptr || model_text[0] == '\0') sim_xpt_err(4, 60001, "Model name required.");
  modelname = strsave(model_text);
  // Both checks share one error flag that is tested after the second, so the options of both
  // groups are checked before the program exits with status 3.
  int error = 0;
  sim_check_common_args(&error);
  sim_check_vozo_args(&error);
  if (error) xpt_exit(3);
}

bool readable(const std::string& path) { return xpt_read_access(path.c_str()) != 0; }

void dft_check_args() {
  const std::string model = modelname;
  const bool adv = kyp_duve_flag != 0;
  // 1. Run flags.
  post_atg = adv ? 1 : 0;
  // -nosimulate clears only this flag. post_atg stays 1, so main still prints the fault-file
  // coverage and the summary still stays off by default.
  simulate_vectors = adv && !o_nosimulate ? 1 : 0;
  // 2. Vector file.
  if (adv && o_vector_given && vector_text != nullptr) {
    vector_file_name = strsave(vector_text);
    if (!readable(vector_text)) {
      // The severity is 4 when the vectors are to be simulated and 2 when -nosimulate makes them
      // optional. In the second case the name is kept, but the run no longer counts as
      // post-simulation.
      sim_xpt_err(simulate_vectors ? 4 : 2, 60002, "Cannot access vector file '%s'.", vector_text);
      post_atg = 0;
    }
  } else {
    vector_file_name = nullptr;
    // The first readable file wins, so with alu.tvc and alu.bvc both present alu.tvc is used.
    for (const char* ext : {".vec", ".tvc", ".bvc"}) {
      if (readable(model + ext)) {
        vector_file_name = strsave((model + ext).c_str());
        break;
      }
    }
    if (vector_file_name == nullptr) {
      // The name is set even though no such file is readable, so vector_file_name is not left
      // null; the cleared flags are what record that there are no vectors.
      vector_file_name = strsave((model + ".vec").c_str());
      post_atg = simulate_vectors = 0;
    }
  }
  // 3. Stitcher command files.
  if (adv && o_ridovedor) {
    if (!o_map_given) {
      // A missing default map is not an error and leaves the name null, whereas a map named with
      // -map_file must be readable.
      map_file_name = readable(model + ".map") ? strsave((model + ".map").c_str()) : nullptr;
    } else {
      if (!readable(map_text)) sim_xpt_err(4, 60002, "Cannot access map file '%s'.", map_text);
      map_file_name = strsave(map_text);
    }
    write_cmd_file = 1;
    // The map is read by the run: no output of the advisor may replace it.
    if (map_file_name != nullptr) sim_note_run_input(map_file_name);
  } else {
    write_cmd_file = 0;
    map_file_name = nullptr;
  }
  // 4. Fault list.
  if (o_fault_given && fault_text != nullptr) {
    // A fault list named by the user has no fallback, unlike the default names below.
    if (!readable(fault_text)) sim_xpt_err(4, 60003, "Cannot access fault file '%s'.", fault_text);
    fault_file_name = strsave(fault_text);
  } else if (adv) {
    const std::string out = model + ".out.flt", plain = model + ".flt";
    if (readable(out)) {
      fault_file_name = strsave(out.c_str());
    } else if (readable(plain)) {
      fault_file_name = strsave(plain.c_str());
      // Reported only while post_atg is set, that is when vectors were found and an output fault
      // list would belong to them. Without vectors the plain list is taken silently.
      if (post_atg) sim_xpt_err(2, 60004, "Cannot access fault file '%s'. Will use '%s'.\n", out.c_str(), plain.c_str());
    } else {
      sim_xpt_err(2, 60005, "Cannot access fault file '%s' or '%s'.\nNo fault list will be read in.\n", out.c_str(),
                  plain.c_str());
      fault_file_name = nullptr;
    }
  } else {
    const std::string plain = model + ".flt";
    if (readable(plain)) {
      fault_file_name = strsave(plain.c_str());
    } else {
      sim_xpt_err(2, 60005, "Cannot access fault file '%s'.\nNo fault list will be read in.\n", plain.c_str());
      fault_file_name = nullptr;
    }
  }
  // 5. Start-up file.
  if (o_init_given && init_text != nullptr) {
    // The word "null", in any letter case, passes without a file of that name. It is stored and
    // marked as selected just like a real file name.
    if (!readable(init_text) && strcasecmp(init_text, "null") != 0)
      sim_xpt_err(4, 60006, "Cannot access init file '%s'.", init_text);
    init_so_file_name = strsave(init_text);
    sim_cmd_init_file_selected = 1;
  }
  // 6. Scan file.
  if (o_st) tm_control_struct.test_mode = 1;
  // These switches are only ever set here; without the option the value already in the structure
  // stays.
  if (o_sp) pscan_struct.partial_scan = 1;
  if (o_sf) pscan_struct.full_scan = 1;
  if (o_scan_given && scan_text != nullptr) {
    pscan_struct.scan_file_name = strsave(scan_text);
    sim_cmd_scn_file_selected = 1;
    // With -sf an unreadable scan file is let through, and its name stays selected.
    if (!readable(scan_text) && !o_sf) sim_xpt_err(4, 60007, "Cannot access scn file '%s'.", scan_text);
  }
  // 7-8. Summary and batch levelizer.
  print_summary = o_summary ? 1 : (!o_nosummary && !post_atg ? 1 : 0);
  // Comes after the summary decision, so it does not turn the summary on. Its effect in main is to
  // suppress the coverage lines before the levelizer runs.
  if (o_levelize || o_autolevelize) post_atg = 0;
}

// sig_faults is the divisor, so zero is handled first. With 200 active faults, 150 detected and 10
// probable, the lines show 75.00% and 80.00%.
void print_file_coverage() {
  if (sig_faults == 0) {
    std::fprintf(sim_stdout, "\nNo active faults in the fault file.\n");
  } else {
    // Each line is left out when its count is zero; with active faults but no detections only the
    // closing blank line appears.
    if (total_faults_detected > 0)
      std::fprintf(sim_stdout, "\nFault Coverage in Fault File : %4.2f%% (%d out of %d)\n",
                   100.0 * total_faults_detected / sig_faults, total_faults_detected, sig_faults);
    if (probable_detected > 0)
      std::fprintf(sim_stdout, "Total (Hard + Probable) Fault Coverage in Fault File : %4.2f%% (%d probables)\n",
                   100.0 * (total_faults_detected + probable_detected) / sig_faults, probable_detected);
  }
  std::fprintf(sim_stdout, "\n");
}

}  // namespace

// Declared outside the unnamed namespace on purpose: inside it, this would name a separate
// internal function and not the external one.
void simulate_cmd(char* args);

// The steps depend on each other: identity, options, file checks, core start-up, advisor tables,
// start-up file, then reports and commands. Moving one forward makes it read settings or tables
// that are not there yet.
int main(int argc, char** argv) {
  sim_catch_allocation_failures();
  simmain_argc = argc;
  simmain_argv = argv;
  set_identity(argc, argv);
  dft_setup_args(argc, argv);
  // Zero initialisation leaves sa_flags at 0, so SA_RESTART is off and a blocking system call may
  // return early with EINTR after a signal.
  struct sigaction sa {};
  sa.sa_handler = dft_init_interrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  dft_check_args();
  sim_init_circuit();
  sigaction(SIGINT, &sa, nullptr);  // the core's start-up installed its own handler
  dft_init_circuit(o_quick);
  struct sigaction core {};
  core.sa_handler = sim_interrupt_trapper;
  sigemptyset(&core.sa_mask);
  // From here an interrupt goes to the core's trapper and no longer ends the process directly, so
  // it also covers commands run from the start-up file.
  sigaction(SIGINT, &core, nullptr);
  sim_source_startup_file();
  // Commands in the start-up file may already have set up the environment, so it is done here only
  // if the flag is still clear.
  if (!sim_init_env_setup) sim_set_init_env();
  // Printed before simulate_cmd runs, so the figures do not include that simulation.
  if (kyp_duve_flag && post_atg) print_file_coverage();
  if (o_levelize || o_autolevelize) {
    std::fprintf(sim_stdout, "\nRunning the levelizer ...\n");
    // When both options are given, -levelize wins.
    if (o_levelize) levelize_cmd(nullptr);
    else autolevelize_cmd(nullptr);
    std::fflush(sim_stdout);
    std::fflush(stdout);
    // The levelizer's status becomes the exit status, and the summary, the simulation and the
    // command loop are skipped.
    return dft_last_level_status;
  }
  if (print_summary) summary_cmd(nullptr);
  // The start-up file may already have run the vectors to their end; the stop flag then prevents a
  // second simulation.
  if (kyp_duve_flag && simulate_vectors && sim_stop_flag != SIM_STOP_NO_MORE_VECTORS) simulate_cmd(nullptr);
  // If the loop returns, main runs off its end, which in C++ means exit status 0.
  sim_dft_command_loop();
}
