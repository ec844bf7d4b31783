// Core program start-up (see sim_startup.h).
#include "sim/control/sim_startup.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_choices.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_el_delays.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_general_cmds.h"
#include "sim/control/sim_init_env.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_plot.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_debug_dumps.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_limits.h"
#include "sim/sim_fault_vals.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/model/sim_fault_load.h"
#include "sim/model/sim_scan_file.h"
#include "sim/model/sim_sdf_bind.h"
#include "sim/sim_file_names.h"
#include "sim/sim_model.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_timepl_define.h"
#include "sim/stimulus/sim_vec_source.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_tm_control.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

// Brings the core up from a model name to a circuit ready for commands. sim_init_circuit drives
// the sequence: it settles the program flags and file names, opens the log, registers commands and
// reads the circuit, then has sim_init_model_data and init_event_pool build the data that depends
// on the net and element counts. The steps share global state, so their order matters: names are
// settled before the log is opened, and the circuit is read before its arrays are walked.
// atpg_flag, dfta_flag, tap_flag and fault_sim_flag choose which steps run.
int interactive_debug_atg_mode = 0;
int sim_init_env_setup = 0;
char* sim_prompt = strsave("(lsim) ");
char* atg_logic_prompt = strsave("(atg).[logic] ");
char* atg_fscan_prompt = strsave("(atg).[fscan] ");
char* atg_debug_prompt = strsave("(atg).[debug] ");
int sim_mem_swap_avail = 0;
char* progname = nullptr;
char* progsubname = nullptr;
// Set to 1 when the PRINT vector was filled from the edge pins, 0 when it came from an order file.
int default_print_vec = 0;
// Keeps the result of sim_read_sdf; it stays 0 when no delay file is read.
int sim_sdf_read = 0;
int zero_delay_count = 0;

namespace {

// A null pointer gives false here, so callers test for it separately before they use the name.
bool is_null_name(const char* name) { return name != nullptr && xpt_strcaseeq(name, "null"); }

bool readable(const std::string& path) { return xpt_read_access(path.c_str()) != 0; }

// Sets a file-name variable to "<base>.<ext>" unless it is set.
void default_name(char*& var, const char* base, const char* ext) {
  // The text "null" is a name like any other here, so a variable holding it is left alone and no
  // default file is brought in.
  if (var == nullptr) var = make_file_name(sim_sysfile(base, ext), nullptr);
}

void open_log() {
  if (tap_flag) return;
  if (log_file_name == nullptr || xpt_strcaseeq(log_file_name, "null") || xpt_strcaseeq(log_file_name, "stdout")) {
    log_file = sim_stdout;
    return;
  }
  // Set before the refusal check, so that a refused name leaves the log on the command output.
  log_file = sim_stdout;
  if (sim_output_refused(log_file_name, 4)) return;
  log_file = std::fopen(log_file_name, "w");
  if (log_file == nullptr) {
    // The failed fopen has left log_file null, so the fallback is restored before the message is
    // issued.
    log_file = sim_stdout;
    sim_xpt_err(2, 20712, "Cannot open file '%s' for %s access.", log_file_name, "w");
    return;
  }
  sim_remove_cut_streams_at_exit();
  version_info_file(log_file);
}

// The caller skips this for the advisor and tap programs. With atpg_flag set, the serialize and
// breakpoint set-up is left out, and the fault command is set up only when fault simulation is on.
void register_commands() {
  if (!atpg_flag) initialize_serialize_cmd();
  initialize_chkpt();
  initialize_plot();
  initialize_printlog();
  initialize_timepl();
  initialize_choices();
  if (!atpg_flag) initialize_breakpnt();
  if (fault_sim_flag) initialize_flt_cmd();
  initialize_iddq_cmd();
  sim_init_sim_commands();
  init_debug();
}

}  // namespace

void init_event_pool() {
  // One link for every 8 elements in fault simulation, otherwise one for every 10, but at least
  // 32: 1000 elements give 125 or 100, and 200 elements give 32.
  int n = (fault_sim_flag ? element_count / 8 : element_count / 10);
  if (n < 32) n = 32;
  auto* block = static_cast<event_link*>(m_alloc(sizeof(event_link) * static_cast<size_t>(n)));
  std::memset(static_cast<void*>(block), 0, sizeof(event_link) * static_cast<size_t>(n));
  event_link_count += n;
  base_event_pool_ptr = block;
  for (int i = 0; i + 1 < n; ++i) block[i].next = &block[i + 1];
  // The last new link leads to whatever was free before, so the block goes in front of the list
  // and no link already there is lost.
  block[n - 1].next = event_link_pool;
  event_link_pool = block;
}

void sim_init_model_data() {
  const std::string ins = std::string(modelname) + ".ins";
  if (readable(ins)) ins_file_name = make_file_name(ins.c_str(), nullptr);
  sim_read_scn_file();
  sim_tm_control_build();
  for (int n = 1; n <= net_count; ++n) net_array[n].change_time = 0;
  if (!tap_flag) {
    check_dead_ends();
    if (sdf_file_name != nullptr && !is_null_name(sdf_file_name) && readable(sdf_file_name)) {
      // The delay file is read before the loop below, which works on the delays in force. A result
      // of 2 raises a level 4 message.
      sim_sdf_read = sim_read_sdf();
      if (sim_sdf_read == 2)
        sim_xpt_err(4, 20763, "Error(s) found in '%s'. Please fix the file or use\nthe '-sdf_file null' option.",
                    sdf_file_name);
    }
    zero_delay_count = 0;
    for (int e = 1; e <= element_count; ++e) {
      sim_el* el = &el_array[e];
      // An element with pp_delayed set is summarised and never counted. Any other counts once if
      // either delay is 0, so delays of 0 and 5 add one.
      if (el->pp_delayed) sim_summarize_el_delays(el);
      else if (el->delay[0] == 0 || el->delay[1] == 0) ++zero_delay_count;
    }
  }
  print_vec = sim_new_vec("PRINT");
  sim_install("PRINT", SIM_SYM_VECTOR, sim_symbol_value(print_vec));
  FILE* ord = nullptr;
  if (ord_file_name != nullptr && !is_null_name(ord_file_name)) ord = std::fopen(ord_file_name, "r");
  if (ord != nullptr) {
    default_print_vec = 0;
    read_ord_file(print_vec, "PRINT", ord, ord_file_name);
    std::fclose(ord);
  } else {
    // Without an order file that opens, PRINT is filled from the edge pins and the file name
    // becomes "null".
    ord_file_name = make_file_name("null", ord_file_name);
    default_print_vec = 1;
    plot_edge_pins(print_vec);
  }
  if (fault_sim_flag) {
    // Every byte Z but the last, which stays 0.
    fault_val_array.assign(static_cast<size_t>(max_el_npins) + 20, 8);
    fault_val_array.back() = 0;
  }
  sim_set_resource_limits();
}

void sim_init_circuit() {
  // 1-4: signals, memory limit, time stamps, IDDQ and toggle reports.
  xpt_signal_trap_program_error(2, sim_internal_fatal);
  const int swap = xpt_get_swap_limit();
  // Unless a command chose the memory limit, it becomes nine tenths of the swap limit, rounded
  // down: 1000 gives 900 and 32 gives 28. A swap limit outside 32 to 2000 leaves the memory limit
  // as it was.
  if (!sim_cmd_mem_limit_selected && swap >= 32 && swap <= 2000)
    sim_mem_limit_value = static_cast<unsigned long>(swap * 9 / 10);
  sim_mem_swap_avail = swap;
  calc_times(21);
  iddq_struct.check_report = togs_struct.check_report = 1;
  iddq_struct.exclude_mode = iddq_struct.reverse_cell_sense = 0;
  // 5-6: identity settings.
  if (atpg_flag) {
    sim_stdout = stdout;
    progname = progsubname = strsave("kyp_atg");
    // Both names share one allocated string, so neither may be freed or changed on its own.
    fault_sim_flag = 1;
    interactive_mode = 0;
    echo_command_echo_file = 1;
    output_all_changes = 0;
  }
  if (dfta_flag) {
    progname = progsubname = strsave(kyp_duve_flag ? "kyp_duve" : "kyp_tap");
    fault_sim_flag = 1;
    interactive_mode = 0;
    echo_command_echo_file = 0;
    print_time = 0;
    unstable_show_events = 0;
  }
  // 7: the command output stack.
  sim_reset_command_output();
  // 8: the model must be readable before anything is written.
  if (modelname == nullptr || !readable(std::string(modelname) + ".ckt")) {
    // The name is copied before modelname is cleared, so the message can still show it; with no
    // model name it shows just "ckt".
    const std::string tried = modelname != nullptr ? std::string(modelname) + ".ckt" : std::string("ckt");
    modelname = nullptr;
    sim_xpt_err(4, 20722, "Cannot open model file '%s'.", tried.c_str());
  }
  // 9: default names.
  if (out_modelname == nullptr) out_modelname = strsave(modelname);
  if (wgl_file_name == nullptr) wgl_file_name = strsave("null");
  if (qvtl_file_name == nullptr) qvtl_file_name = strsave("null");
  if (vcd_file_name == nullptr) vcd_file_name = strsave("null");
  if (tvc_file_name == nullptr) tvc_file_name = atpg_flag ? make_file_name(sim_sysfile(out_modelname, "tvc"), nullptr)
                                                          : strsave("null");
  // With dfta_flag set these two get no default, so ord_file_name can still be null when
  // sim_init_model_data tests it.
  if (!dfta_flag) {
    default_name(ord_file_name, modelname, "ord");
    default_name(fault_file_name, modelname, "flt");
  }
  default_name(sdf_file_name, modelname, "sdf");
  // The tap program needs no default log name, because open_log returns at once there.
  if (!tap_flag) default_name(log_file_name, out_modelname, kyp_duve_flag ? "rurizir" : "log");
  // No output named from the output model may go over an input.
  sim_refuse_derived_outputs();
  // 10-12: log, input, banner.
  open_log();
  sim_stdin = stdin;
  init_apf();
  version_info_file(sim_stdout);
  // 13-14: commands and the overflow queue.
  if (!dfta_flag && !tap_flag) register_commands();
  if (!tap_flag) {
    sim_create_overflow_queue();
    if (dfta_flag) sim_init_dft_commands();
  }
  // 15-17: circuit, time wheel, model data.
  read_circuit();
  sim_alloc_time_wheel();
  sim_init_model_data();
  // 18: event pool, timeplate, initial state, fault list.
  if (!tap_flag) {
    // Must follow read_circuit, since the pool is sized from element_count.
    init_event_pool();
    if (fault_sim_flag) sim_compute_hyper_limits();
    sim_build_default_timepl();
    init_circuit();
    calc_times(22);
    if (fault_sim_flag) {
      read_flt_file();
      // An empty fault list is a level 2 message with dfta_flag set and a level 4 one elsewhere.
      if (sig_faults == 0) sim_xpt_err(dfta_flag ? 2 : 4, 20710, "Zero faults specified in fault file.");
    }
  }
  // 19: the break key (not in the advisor programs; the program-error
  // traps of step 1 are installed again with it).
  sim_install_signal_traps();
  sim_interrupt_trapped_flag = 0;
  // 20-22: start-up files, toggle faults, first run set-up.
  const bool simulator = !atpg_flag && !dfta_flag;
  // Runs this late so that start-up commands find the circuit, its vectors and the event pool in
  // place.
  if (simulator) sim_source_startup_file();
  if (iddq_flag && toggle_file_name != nullptr) read_tgf_file();
  if (dfta_flag) return;
  // The flag starts at 0, so the set-up runs here unless an earlier step has already set it.
  if (!sim_init_env_setup) sim_set_init_env();
}
