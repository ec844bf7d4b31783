// Parsing and checking of the simulator program's options (see
// sim_options.h): every check runs and reports before a failing run ends
// with status 3.
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_logic.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_vec_reader.h"

// Turns the command line into the global settings the run starts from. The options are declared
// for the current identity and pass, the option layer fills their variables, and the check
// functions then translate words into numbers and flags and supply default file names. The checks
// share one error variable, passed by pointer and only ever set to 1, so several mistakes can be
// reported before sim_parse_args decides on the exit. A worker in its first pass skips these
// checks and is tested only for the three options it needs at that point.
extern int sim_mem_limit_arg;

namespace {

bool empty(const char* s) { return s == nullptr || *s == '\0'; }

char* copy_of(const std::string& s) { return xpt_strdup(s.c_str()); }

// An integer written whole (xpt_strtoi consumes every character).
bool whole_int(const char* word, int* value) {
  // A null or empty word fails here and leaves *value untouched. A word that fails later, such as
  // "12x", has already written *value, so callers must not use the result after false.
  if (empty(word)) return false;
  char* end = nullptr;
  *value = xpt_strtoi(word, &end, 0);
  return end != nullptr && *end == '\0';
}

// Accepts either "random" with an optional seed or a single state value. The words arrive as a
// linked list, so each further word is reached through next and has to be tested for null first.
void check_init_state(int* error) {
  const xpt_arg_list* w = init_state_list;
  if (w == nullptr) {
    sim_xpt_err(3, 20738, "No '-init_state' string value specified.");
    *error = 1;
    return;
  }
  if (xpt_strcaseeq(w->value, "random")) {
    load_init_state_rand_option = 1;
    // "random" alone is complete: the option flag is set and load_init_state_rand_seed keeps the
    // value it had.
    if (w->next == nullptr) return;
    int seed = 0;
    // The seed is parsed into a local, so the global seed changes only when the whole word is a
    // number.
    if (!whole_int(w->next->value, &seed)) {
      sim_xpt_err(3, 20739, "Invalid '-init_state random' seed value '%s'.", w->next->value);
      *error = 1;
      return;
    }
    load_init_state_rand_seed = seed;
    if (w->next->next != nullptr) {
      sim_xpt_err(3, 20740, "Unexpected argument after '-init_state random seed'.");
      *error = 1;
    }
    return;
  }
  const int state = sim_get_value(w->value);
  // Only states 0 to 21 are accepted, both ends included. A result of 22 or a negative one is
  // reported, and load_init_state_value stays unchanged.
  if (state < 0 || state > 21) {
    sim_xpt_err(3, 20742, "Invalid '-init_state value' '%s'.", w->value);
    *error = 1;
    return;
  }
  load_init_state_value = state;
  if (w->next != nullptr) {
    sim_xpt_err(3, 20741, "Unexpected argument after '-init_state value'.");
    *error = 1;
  }
}

// Expects exactly three words in the order element, pin, stuck-at value. With "12 3 1" the element
// becomes 12, the pin 3 and the stuck value 1. Whether these numbers exist in the model is not
// tested here; only their form as integers is.
void check_sff(int* error) {
  const xpt_arg_list* w = sff_list;
  // All three list nodes are proved present before any is read, which is what lets the steps below
  // follow next without further null tests.
  if (w == nullptr || w->next == nullptr || w->next->next == nullptr) {
    sim_xpt_err(3, 20745, "Missing '-sff' value.");
    *error = 1;
    return;
  }
  if (!whole_int(w->value, &sfsim_falt_el_num)) {
    sim_xpt_err(3, 20746, "Invalid '-sff' element value.");
    *error = 1;
    return;
  }
  w = w->next;
  if (!whole_int(w->value, &sfsim_falt_pin_num)) {
    sim_xpt_err(3, 20747, "Invalid '-sff' pin value.");
    *error = 1;
    return;
  }
  w = w->next;
  if (!whole_int(w->value, &sfsim_falt_stuck_val)) {
    sim_xpt_err(3, 20748, "Invalid '-sff' stuck-at value.");
    *error = 1;
    return;
  }
  if (w->next != nullptr) {
    sim_xpt_err(3, 20749, "Unexpected argument after '-sff values'.");
    *error = 1;
  }
}

}  // namespace

void sim_check_common_args(int* error) {
  // Only the low eight bits of the level are kept: 0x103 gives 3.
  debug = static_cast<int8_t>(kyp_env.debug_level & 0xff);
  // The output model name must be settled before anything else here, because the default names of
  // the -spt and log files are built from it. An empty -outmodel is an error, yet the name still
  // falls back to the model name so that the remaining checks have a usable one.
  if (!sim_cmd_outmodel_selected) {
    out_modelname = modelname;
  } else if (empty(out_modelname)) {
    sim_xpt_err(3, 20726, "Invalid '-outmodel' name specified.");
    *error = 1;
    out_modelname = modelname;
  }
  if (sim_cmd_sdf_file_selected) {
    if (empty(sdf_file_name)) {
      sim_xpt_err(3, 20764, "No input SDF file specified.");
      *error = 1;
    } else if (!xpt_strcaseeq(sdf_file_name, "null") &&
               (!xpt_read_access(sdf_file_name) || !xpt_require_regular(sdf_file_name))) {
      // (a device or a FIFO, /dev/zero, would be read without end)
      sim_xpt_err(3, 20765, "Cannot access input SDF file '%s'.", sdf_file_name);
      *error = 1;
    }
  }
  // -spt may be given without a name; the file is then named after the output model with the
  // suffix "spt". The built name is copied because the variable has to outlive the temporary
  // string.
  if (sim_cmd_spt_selected && empty(spt_file_name)) spt_file_name = copy_of(kyp_sysfile(out_modelname, "spt"));
  if (sim_cmd_spt_trace_selected) {
    // A bare -spt_trace means "changes", so the empty case shares the branch with the explicit
    // word.
    if (empty(spt_trace_str) || xpt_strcaseeq(spt_trace_str, "changes")) {
      output_all_changes = 1;
    } else if (xpt_strcaseeq(spt_trace_str, "vector")) {
      output_all_changes = 0;
    } else {
      sim_xpt_err(3, 20731, "Invalid '-spt_trace' option '%s' specified.\nCan only be 'changes' or 'vector'.",
                  spt_trace_str);
      *error = 1;
    }
  }
  if (sim_cmd_spt_prtime_selected) {
    // A bare -spt_prtime turns the time off. As print_time starts at 1, giving the option without
    // a word is not the same as leaving it out.
    if (empty(spt_prtime_str) || xpt_strcaseeq(spt_prtime_str, "off")) {
      print_time = 0;
    } else if (xpt_strcaseeq(spt_prtime_str, "on")) {
      print_time = 1;
    } else {
      sim_xpt_err(3, 20732, "Invalid '-spt_prtime' option '%s' specified.\nCan only be 'on' or 'off'.",
                  spt_prtime_str);
      *error = 1;
    }
  }
  if (!sim_cmd_log_file_selected)
    log_file_name = copy_of(kyp_sysfile(out_modelname, dfta_flag && kyp_duve_flag ? "rurizir" : "log"));
  if (sim_cmd_init_state_selected) check_init_state(error);
  if (sim_cmd_delay_selected) {
    if (empty(delay_str)) {
      sim_xpt_err(3, 20743, "No '-delay' option specified.");
      *error = 1;
    } else if (xpt_strcaseeq(delay_str, "min")) {
      sim_mintypmax_delay_option = 1;
    } else if (xpt_strcaseeq(delay_str, "typ")) {
      sim_mintypmax_delay_option = 2;
    } else if (xpt_strcaseeq(delay_str, "max")) {
      sim_mintypmax_delay_option = 3;
    } else {
      sim_xpt_err(3, 20744, "Invalid '-delay' option '%s' specified.\nCan only be 'min', 'typ' or 'max'.", delay_str);
      *error = 1;
    }
  }
  if (sim_cmd_ps_precision_set) {
    // Zero is raised to 1 before halving. The half is rounded down: a precision of 10 gives 5, 7
    // gives 3 and 1 gives 0.
    if (ps_precision == 0) ps_precision = 1;
    half_ps_precision = static_cast<int>(static_cast<unsigned>(ps_precision) >> 1);
  }
}

void sim_check_sim_common_args(int* error) {
  debug = static_cast<int8_t>(kyp_env.debug_level & 0xff);
  if (sim_cmd_i_selected) interactive_mode = 1;
  if (sim_cmd_vector_file_selected && empty(vector_file_name)) {
    sim_xpt_err(3, 20727, "No input vector file specified.");
    *error = 1;
  }
  if (sim_cmd_init_file_selected) {
    if (empty(init_so_file_name)) {
      sim_xpt_err(3, 20729, "No input init file specified.");
      *error = 1;
    } else if (!xpt_strcaseeq(init_so_file_name, "null") && !xpt_read_access(init_so_file_name)) {
      sim_xpt_err(3, 20730, "Cannot access input init file '%s'.", init_so_file_name);
      *error = 1;
    }
  }
  // True when at least one option that needs scan information was given. It decides below whether
  // a default scan file name is built.
  const bool any_scan = sim_cmd_st_selected || sim_cmd_sp_selected || sim_cmd_sf_selected ||
                        sim_cmd_reformat_scan_in_selected;
  if (sim_cmd_scn_file_selected) {
    if (empty(pscan_struct.scan_file_name)) {
      sim_xpt_err(3, 20734, "No scan information file specified.");
      *error = 1;
    } else if (!sim_cmd_sf_selected) {
      // Reached only without -sf: with full scan the named file need not be readable, so neither
      // the access test nor the warning below applies.
      if (!xpt_read_access(pscan_struct.scan_file_name)) {
        sim_xpt_err(3, 20735, "Cannot access input scan information file '%s'.", pscan_struct.scan_file_name);
        *error = 1;
      } else if (!sim_cmd_sp_selected && !sim_cmd_st_selected && !sim_cmd_reformat_scan_in_selected) {
        // A readable file that no selected option will use is worth only a warning; *error stays
        // as it is and the run goes on.
        sim_xpt_err(2, 20736,
                    "The scan information file '%s' will not be used\nbecause no scan or DFT option ('-st', '-sp', "
                    "'-sf', or '-reformat_scan_in') was selected.",
                    pscan_struct.scan_file_name);
      }
    }
  } else if (any_scan) {
    // The default scan file takes its name from the input model, not from the output model as the
    // spt and log files do.
    pscan_struct.scan_file_name = copy_of(kyp_sysfile(modelname, "scn"));
    if (!sim_cmd_sf_selected && !xpt_read_access(pscan_struct.scan_file_name)) {
      sim_xpt_err(3, 20733, "Cannot access input scan information file '%s'.", pscan_struct.scan_file_name);
      *error = 1;
    }
  }
  if (sim_cmd_sf_selected && sim_cmd_sp_selected) {
    sim_xpt_err(3, 20737, "Cannot specify both full (-sf) and partial (-sp) scan.");
    *error = 1;
  }
  if (sim_cmd_st_selected) tm_control_struct.test_mode = 1;
  if (sim_cmd_sp_selected) pscan_struct.partial_scan = 1;
  if (sim_cmd_sf_selected) pscan_struct.full_scan = 1;
  if (sim_cmd_reformat_scan_in_selected) sim_serialize.on = 1;
  // Returning here also skips check_sff, so bad or missing -sff words are not reported when -sfg
  // is given too.
  if (sfsim_good_run) {
    sfsim_falt_run = 0;  // -sfg wins over -sff
    return;
  }
  if (sfsim_falt_run) check_sff(error);
}

// Runs only for the fault programs. Values without a sensible substitute are errors, while
// thresholds and the memory limit that are out of range are corrected with a warning and let the
// run continue.
void sim_check_vozo_args(int* error) {
  if (sim_cmd_accelerate_selected) {
    if (empty(accelerate_str) || xpt_strcaseeq(accelerate_str, "1") || xpt_strcaseeq(accelerate_str, "on")) {
      sim_accelerate_vozo_mode = 1;
    } else if (xpt_strcaseeq(accelerate_str, "0") || xpt_strcaseeq(accelerate_str, "off")) {
      sim_accelerate_vozo_mode = 0;
    } else {
      sim_xpt_err(3, 20752, "Invalid '-accelerate' value '%s' specified.\nCan only be '0' or '1'.", accelerate_str);
      *error = 1;
    }
  }
  // Zero is accepted here and for the next limit; only negative numbers are refused.
  if (sim_cmd_hypertrophic_selected && hypertrophic_limit < 0) {
    sim_xpt_err(3, 20753, "Invalid '-hypertrophic' value.");
    *error = 1;
  }
  if (sim_cmd_hyperactive_selected && hyperactive_limit < 0) {
    sim_xpt_err(3, 20754, "Invalid '-hyperactive' value.");
    *error = 1;
  }
  // The cast folds two tests into one: a negative number becomes a huge unsigned one, so -1 is set
  // to 65535 just as 70000 is. The -probable test below works the same way.
  if (sim_cmd_hard_selected && static_cast<unsigned>(detection_threshold) > 65535u) {
    sim_xpt_err(2, 20755, "Invalid '-hard' value set to 65535.");
    detection_threshold = 65535;
  }
  if (sim_cmd_probable_selected && static_cast<unsigned>(probable_threshold) > 65535u) {
    sim_xpt_err(2, 20762, "Invalid '-probable' value set to 65535.");
    probable_threshold = 65535;
  }
  if (sim_cmd_mem_limit_selected) {
    // Accepts 0 to 1999. For 2000 or a negative number the selected flag is cleared as well, so
    // later code sees the option as not given.
    if (static_cast<unsigned>(sim_mem_limit_arg) >= 2000u) {
      sim_xpt_err(2, 20756, "Invalid '-mem_limit' value set to default.");
      sim_cmd_mem_limit_selected = 0;
      sim_mem_limit_value = 0;
    } else {
      sim_mem_limit_value = static_cast<unsigned long>(sim_mem_limit_arg);
    }
  }
  if (sim_cmd_no_detect_highz_selected) tester_detects_z = 0;
  if (sim_cmd_no_detect_strength_selected) ignore_strg_detect = 1;
  if (sim_cmd_resim_probable_selected) resim_probables = 1;
  if (sim_cmd_resim_hyper_selected) resim_hyperactives = 1;
}

void sim_declare_args() {
  // The option set depends on slave_args_received, so a worker gets a different set from this same
  // function once its argument line has arrived.
  const bool worker_first_pass = slave_fault_sim_flag && !slave_args_received;
  const bool fault_program = fault_sim_flag || slave_fault_sim_flag || iddq_flag;

  // The bare word and -model both store into modelname, which is why the later test for a missing
  // name needs to look at one variable only.
  xpt_init_arg("", nullptr, nullptr, XPT_ARG_MODEL, nullptr, nullptr, &modelname, nullptr, nullptr);
  xpt_init_arg("-model", "Model to be simulated.", "model name", XPT_ARG_STRING, &sim_cmd_model_selected, nullptr,
               &modelname, nullptr, nullptr);
  if (iddq_flag) {
    xpt_init_arg("-stuck_at_faults",
                 "Set option to process traditional stuck-at faults along with\n"
                 "               the transistor short faults. A .flt file is required. Without\n"
                 "               this option the other stuck-at options are ignored. The default\n"
                 "               is no stuck-at fault processing.",
                 nullptr, XPT_ARG_FLAG, &sim_cmd_stuck_at_faults_selected, nullptr, nullptr, nullptr, nullptr);
    xpt_init_arg("-suppress_unused",
                 "Set option to suppress `invalid/unused primitive' warning messages.\n"
                 "               Only the first such warning is printed.",
                 nullptr, XPT_ARG_FLAG, &sim_cmd_suppress_unused_selected, nullptr, nullptr, nullptr, nullptr);
  }
  if (!worker_first_pass) {
    sim_setup_common_args();
    sim_setup_sim_common_args();
  }
  if (fault_program)
    xpt_init_arg("-fault_file", "Use the specified fault file rather than <model>.flt.", "file", XPT_ARG_STRING,
                 &sim_cmd_flt_file_selected, nullptr, &fault_file_name, nullptr, nullptr);
  // The IDDQ test is needed although the flags look exclusive: sim_parse_args sets fault_sim_flag
  // for an IDDQ run with -stuck_at_faults, and such a run must not gain these options.
  if ((fault_sim_flag || slave_fault_sim_flag) && !iddq_flag) {
    xpt_init_arg("-noresim", "Do not distribute faults with following statuses in distributed fault simulation.",
                 "list", XPT_ARG_STRING, &sim_cmd_noresim_selected, nullptr, &no_resim_list, nullptr, nullptr);
    xpt_init_arg("-distconfig", "Use the specified config file for distributed fault simulation.", "file",
                 XPT_ARG_STRING, &sim_cmd_config_file_selected, nullptr, &config_file_name, nullptr, nullptr);
    xpt_init_arg("-networkpath", "Use the specified path as the network extended path name.", "path",
                 XPT_ARG_STRING, &sim_cmd_net_path_selected, nullptr, &net_path, nullptr, nullptr);
    xpt_init_arg("-verbose", "Output details of what processes are created and killed.", "0|1", XPT_ARG_OPT_STRING,
                 &sim_verbose_selected, nullptr, &verbose, nullptr, nullptr);
    xpt_init_arg("-status", nullptr, nullptr, XPT_ARG_STRING, &sim_cmd_statuspipe_selected, nullptr, &status_pipe,
                 nullptr, nullptr);
  }
  if (fault_program) sim_setup_vozo_args();
  if (worker_first_pass) sim_setup_slave_vozo_args();
}

void sim_parse_args(int argc, char** argv) {
  const bool worker_first_pass = slave_fault_sim_flag && !slave_args_received;
  const bool fault_program = fault_sim_flag || slave_fault_sim_flag || iddq_flag;
  sim_declare_args();
  xpt_get_args(argc, argv);

  // A worker's first pass has no model name yet, so the requirement is waived for it.
  if (!worker_first_pass && empty(modelname)) sim_xpt_err(4, 20725, "Model name required.");
  // Set only after declaring and parsing, since the option itself has to be read first.
  // fault_program already covers iddq_flag and needs no update.
  if (iddq_flag && sim_cmd_stuck_at_faults_selected) fault_sim_flag = 1;

  if (worker_first_pass) {
    bool missing = false;
    // All three switches are tested before the exit, so one failing start names each missing
    // switch.
    if (!sim_cmd_slavenum_selected) sim_xpt_err(3, 20770, "Missing -slavenum switch\n"), missing = true;
    if (!sim_cmd_port_selectd) sim_xpt_err(3, 20770, "Missing -port switch\n"), missing = true;
    if (!sim_cmd_dfsimhost_selected) sim_xpt_err(3, 20770, "Missing -dfsimhost switch\n"), missing = true;
    if (missing) xpt_exit(3);
    return;
  }

  int error = 0;
  sim_check_common_args(&error);
  sim_check_sim_common_args(&error);
  if (fault_program && sim_cmd_flt_file_selected) {
    if (empty(fault_file_name)) {
      sim_xpt_err(3, 20750, "No input fault file specified.");
      error = 1;
    } else if (!xpt_read_access(fault_file_name)) {
      sim_xpt_err(3, 20751, "Cannot access input fault file '%s'.", fault_file_name);
      error = 1;
    }
  }
  if (fault_program) sim_check_vozo_args(&error);
  // The only exit for the errors gathered above; it must stay behind the last check or later
  // mistakes would go unreported.
  if (error) xpt_exit(3);
}
