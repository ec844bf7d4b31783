// kyp_sfsim's identity, messages and command line.
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_syscalls.h"
#include "programs/kyp_sfsim/sfsim.h"

// Settings shared by the whole program. sfsim_parse_args fills them in a fixed order: parse, check
// the inputs, derive the output names, refuse clashes between the two, and last draw the random
// sample, which replaces the fault file name. Until then the member defaults of sfsim.h hold.
sfsim_settings sfsim;
sfsim_counters sfsim_count;

namespace {

const char* const kDescription =
    "Sfsim is a serial fault simulator used to validate concurrent fault simulation\n"
    "results obtained from vozo.  Vozo is run as a sub-process of sfsim.\n"
    "Fault simulation options such as the probable detect count can be put in the\n"
    "model's fsiminit startup file; sfsim takes them over from vozo.  With -no_compare\n"
    "only <model>.sfsim.dct and <model>.sfsim.out.flt are produced: the fault list\n"
    "equals vozo's except for the statuses a serial run never gives (hyperactive,\n"
    "suspended, ignore, oscillates), and the detected fault list equals vozo's up to\n"
    "line order.  Usual call: kyp_sfsim <model>.  '-hard 0 -probable 0' compares all\n"
    "hard detections; '-hard 100 -probable 100' suits large circuits.  Every file of\n"
    "a run contains the string sfsim.  Options in existing startup files take\n"
    "precedence.\n"
    "Debug levels: 1 run status 2 is a warning; 2 'begin fault' lines; 3 compare\n"
    "hyperactive, suspended, oscillating and ignored faults too; 4 keep the\n"
    "temporary compare files; 8 echo the simulator runs; 10 echo every run.";

}  // namespace

// Callers put no return after a severity 3 report, so they rely on it not coming back. The exit
// status keeps only the low byte: 400101 gives 229 and 400149 gives 21. A multiple of 256 such as
// 400128 would give 0, which reads as success, so such a number does not suit an error.
void report_error(int severity, int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vxpt_err(stderr, severity, number, format, args);
  va_end(args);
  std::fflush(stderr);
  if (severity == 3) xpt_exit(number & 0xff);
}


namespace {

// Every file this program or its children write, and the random sample,
// is checked against the inputs before anything is run: a fault, vector or
// init file named like one of them (or a link to the circuit) would be
// removed or overwritten. Message 400149, nothing written.
void refuse_outputs_over_inputs(bool sample) {
  const std::string& m = sfsim.modelname;
  std::vector<std::string> inputs = {m + ".ckt", m + ".nnm", m + ".nam", sfsim.fault_file_name};
  // The vector and init names are filled only when their options were given, so they are added
  // only then. "null" is a keyword that disables init files, not a file to protect.
  if (sfsim.vector_given) inputs.push_back(sfsim.vector_file_name);
  if (sfsim.init_given && sfsim.init_so_file_name != "null") inputs.push_back(sfsim.init_so_file_name);
  // The names held in the settings must be assigned before this call. The log names are spelled
  // out here, so a new or renamed output of the run has to be entered in this list to be
  // protected.
  std::vector<std::string> outputs = {sfsim.good_spt,      sfsim.falt_spt,          sfsim.good_dct,
                                      sfsim.good_out_flt,  sfsim.out_flt,           sfsim.out_dct,
                                      m + ".sfsim_good.log", m + ".sfsim_falt.log", m + ".sfsim_good_rlog",
                                      m + ".sfsim_falt_rlog"};
  // This file is written only when a sample is drawn. For model "alu", using alu.sfsim.flt as the
  // fault file is therefore accepted without -random but refused with it.
  if (sample) outputs.push_back(m + ".sfsim.flt");
  for (const std::string& out : outputs) {
    std::string which;
    if (xpt_output_is_input(out, inputs, &which))
      report_error(3, 400149, "Output file '%s' is the input file '%s'; nothing is written.\n", out.c_str(),
                   which.c_str());
  }
}

}  // namespace

// Failed checks end the program inside report_error, so each step can assume that the earlier ones
// succeeded. Pointers to locals can be registered because xpt_get_args is called before this
// function returns.
void sfsim_parse_args(int argc, char** argv) {
  xpt_init_xpt_env("SFSIM", "Serial fault simulator", KYP_RELEASE_STRING, kDescription);
  char* model = nullptr;
  char* fault_file = nullptr;
  char* vector_file = nullptr;
  char* init_file = nullptr;
  char* bin_path = nullptr;
  // g[i] is the given flag of the i-th registered option, counted from 0: 2 is -vector_file, 3
  // -init_file, 4 -hard, 5 -probable, 7 -no_compare and 12 -print_percent. A new option needs its
  // own index and larger arrays.
  int g[13] = {};
  int s[13] = {};
  // limit, compare_limit, random and seed are copied into the settings whether given or not, so
  // these zeros are their real defaults. hard and probable are copied only when given.
  int hard = 1, probable = 5, limit = 0, compare_limit = 0, random = 0, seed = 0;
  xpt_init_arg("model name", "Specify the model name.", "model name", XPT_ARG_MODEL, &g[0], &s[0], &model, nullptr,
               nullptr);
  xpt_init_arg("-fault_file", "Fault file name.  The default is <model_name>.flt.", "file name", XPT_ARG_STRING,
               &g[1], &s[1], &fault_file, nullptr, nullptr);
  xpt_init_arg("-vector_file", "Vector file name.  The default is <model_name>.vec.", "file name", XPT_ARG_STRING,
               &g[2], &s[2], &vector_file, nullptr, nullptr);
  xpt_init_arg("-init_file",
               "Init command (kypinit) file name. The name 'null' can be specified to\n"
               "               disable executing existing startup files.  The default is set by vozo/lsim.",
               "file name", XPT_ARG_STRING, &g[3], &s[3], &init_file, nullptr, nullptr);
  xpt_init_arg("-hard", "Set the hard detect count to drop a fault.  The default is 1.", "integer value count",
               XPT_ARG_INT, &g[4], &s[4], nullptr, &hard, nullptr);
  xpt_init_arg("-probable", "Set the probable detect count to drop a fault.  The default is 5.",
               "integer value count", XPT_ARG_INT, &g[5], &s[5], nullptr, &probable, nullptr);
  xpt_init_arg("-num_faults_limit",
               "Stop sfsim after this number of faults is run.\n               The default is no limit (0 value).",
               "integer value limit", XPT_ARG_INT, &g[6], &s[6], nullptr, &limit, nullptr);
  xpt_init_arg("-no_compare",
               "Do not run vozo to compare results.  Only run serial\n"
               "               fault simulation.  This will produce only <model>.sfsim.dct and\n"
               "               <model>.sfsim.out.flt files.",
               nullptr, XPT_ARG_FLAG, &g[7], &s[7], nullptr, nullptr, nullptr);
  xpt_init_arg("-compare_limit",
               "Stop sfsim after this number of compare failures.\n               The default is no limit (0 value).",
               "integer value limit", XPT_ARG_INT, &g[8], &s[8], nullptr, &compare_limit, nullptr);
  xpt_init_arg("-random", "Select a percent random sample from the fault file.", "integer value percent sample size",
               XPT_ARG_INT, &g[9], &s[9], nullptr, &random, nullptr);
  xpt_init_arg("-seed", "Specify seed for creating the random sample (see splitfaults).", "integer value seed",
               XPT_ARG_INT, &g[10], &s[10], nullptr, &seed, nullptr);
  xpt_init_arg("-bin_path",
               "Specify path name of binary vozo and lsim programs.\n"
               "               The default is the first vozo and lsim in your $path variable.",
               "path name with trailing slash", XPT_ARG_STRING, &g[11], &s[11], &bin_path, nullptr, nullptr);
  xpt_init_arg("-print_percent",
               "Print the fault detection percentage as the faults are run, at each\n"
               "               percent of the fault list.  The default is off.",
               nullptr, XPT_ARG_FLAG, &g[12], &s[12], nullptr, nullptr, nullptr);
  xpt_get_args(argc, argv);

  if (model != nullptr && *model != '\0') sfsim.modelname = model;
  // An empty model name counts as missing, so both cases fall back to the default name before the
  // error is raised.
  if (sfsim.modelname.empty()) sfsim.modelname = xpt_default_modelname("ckt");
  if (sfsim.modelname.empty()) report_error(3, 400101, "Model name not specified\n");
  const std::string& m = sfsim.modelname;
  sfsim.sfsim_compare_vozo = g[7] ? 0 : 1;
  sfsim.fault_file_name = fault_file != nullptr ? fault_file : m + ".flt";
  const std::string ckt = m + ".ckt";
  // The circuit is not loaded here; checking it now reports a missing file before a child process
  // is started.
  if (!xpt_read_access(ckt.c_str())) report_error(3, 400102, "Cannot access '%s'\n", ckt.c_str());
  if (!xpt_read_access(sfsim.fault_file_name.c_str()))
    report_error(3, 400103, "Cannot access '%s'\n", sfsim.fault_file_name.c_str());
  sfsim.sfsim_bin_path_str = bin_path != nullptr ? bin_path : "";
  if (g[2]) {
    sfsim.vector_file_name = vector_file != nullptr ? vector_file : "";
    if (!xpt_read_access(sfsim.vector_file_name.c_str()))
      report_error(3, 400104, "Cannot access '%s'\n", sfsim.vector_file_name.c_str());
    sfsim.vector_given = true;
  }
  if (g[4]) {
    sfsim.detection_threshold = hard;
    // Kept beside the value because an explicit "-hard 1" could not otherwise be told from the
    // default of 1.
    sfsim.hard_given = true;
  }
  if (g[5]) {
    sfsim.probable_threshold = probable;
    sfsim.probable_given = true;
  }
  if (g[3]) {
    sfsim.init_so_file_name = init_file != nullptr ? init_file : "";
    // The comparison is exact, so only lower-case "null" is the keyword; "NULL" is looked up as a
    // file.
    if (sfsim.init_so_file_name != "null" && !xpt_read_access(sfsim.init_so_file_name.c_str()))
      report_error(3, 400105, "Cannot access '%s'\n", sfsim.init_so_file_name.c_str());
    sfsim.init_given = true;
  }
  sfsim.print_percent = g[12] != 0;
  sfsim.sfsim_num_faults_limit = limit;
  sfsim.sfsim_num_compare_failure_limit = compare_limit;
  sfsim.sfsim_flt_random_sample_percent = random;
  sfsim.sfsim_flt_random_sample_seed = seed;
  sfsim.good_spt = m + ".sfsim_good.spt";
  sfsim.falt_spt = m + ".sfsim_falt.spt";
  sfsim.good_dct = m + ".sfsim_good.dct";
  sfsim.good_out_flt = m + ".sfsim_good.out.flt";
  sfsim.out_flt = m + ".sfsim.out.flt";
  sfsim.out_dct = m + ".sfsim.dct";
  // Has to stand after the output names are set and before splitfaults runs, since that child
  // already writes a file. fault_file_name still names the user's own list at this point.
  refuse_outputs_over_inputs(random != 0);
  if (random != 0) {
    // Zero means no sample, so "-random 0" uses the full list and never gets here; -5 and 101 both
    // end with the error.
    if (random < 1 || random > 100)
      report_error(3, 400146, "Random sample size percent %d must be from 1 to 100.\n", random);
    // The partitioner from the simulator's folder when it is there, else
    // from the search path.
    std::string split = sfsim.sfsim_bin_path_str + "splitfaults";
    // The folder and program name are simply joined, so the path needs its trailing slash:
    // "/tools/" gives "/tools/splitfaults".
    if (sfsim.sfsim_bin_path_str.empty() || !xpt_execute_access(split.c_str())) split = "splitfaults";
    // For model "alu" with -random 10 and -seed 3 the child is called as: splitfaults -% 10 3
    // alu.flt alu.sfsim. The null path lets its output go where this program's own output goes.
    log_message({split, "-%", std::to_string(random), std::to_string(seed), sfsim.fault_file_name, m + ".sfsim"},
                nullptr, false);
    // From here on the sample is the fault list of the run. The returned status is not looked at
    // here; the access check below tests for the file itself.
    sfsim.fault_file_name = m + ".sfsim.flt";
    if (!xpt_read_access(sfsim.fault_file_name.c_str()))
      report_error(3, 400147, "Cannot access '%s'\n", sfsim.fault_file_name.c_str());
  }
}
