// First-run set-up and serial cross-check runs (see sim_init_env.h).
#include "sim/control/sim_init_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_vozo.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/model/sim_fault_load.h"
#include "sim/sim_command_output.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_udp.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_vec_source.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_wgl.h"

namespace {

// The output fault list is written when the run ends, under a temporary
// name in its folder: a folder that is missing or cannot be written ends
// the run now, before the first vector, with the message the end would
// give.
void check_out_flt_place() {
  if (out_modelname == nullptr) return;
  const std::string name = sim_sysfile(out_modelname, "out.flt");
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(dir.c_str(), W_OK | X_OK) != 0)
    sim_xpt_err(4, 21405, "Cannot open output file %s.", name.c_str());
}

void open_print_file() {
  spt_file = sim_stdout;
  if (spt_file_name == nullptr || xpt_strcaseeq(spt_file_name, "stdout")) return;
  if (xpt_strcaseeq(spt_file_name, "null")) {
    spt_file = nullptr;
    return;
  }
  if (sim_output_refused(spt_file_name, 4)) {
    spt_file = nullptr;
    return;
  }
  spt_file = std::fopen(spt_file_name, "w");
  if (spt_file == nullptr) {
    spt_file = sim_stdout;
    sim_xpt_err(2, 20712, "Cannot open file '%s' for %s access.", spt_file_name, "w");
    // The results go to the command output, but the file asked for is not
    // written: the run ends with status 18, not as a success.
    sim_exit_status_override = 18;
  }
}

// Runs "vector PRINT (net) <name>" for the first net, "vector PRINT + (net)
// <name>" for the others.
void add_print_net(int net, bool& first) {
  std::string line = first ? "vector PRINT (net) " : "vector PRINT + (net) ";
  line += sim_get_esc_net_name(net);
  first = false;
  execute_command(line.c_str());
}

// A streamed output of the run and its name.
struct run_stream {
  FILE** file;
  const char* name;
};

// The streamed outputs but the log, in the order the end of the run closes
// them. The test generator's vector file goes with its fault list instead.
std::vector<run_stream> run_streams() {
  std::vector<run_stream> s = {{&spt_file, spt_file_name},
                               {&dct_file, dct_file_name},
                               {&stt_file, stt_file_name},
                               {&iddq_struct.counts_file, iddq_struct.counts_file_name},
                               {&iddq_struct.curve_file, iddq_struct.curve_file_name}};
  if (!atpg_flag) s.push_back({&tvc_file, tvc_file_name});
  s.push_back({&wgl_file, wgl_file_name});
  s.push_back({&qvtl_file, qvtl_file_name});
  return s;
}

// At the process's exit: the streamed outputs still open whose writes
// failed, the log included, are closed and removed without a message. Only
// an exit that bypasses the end of the run finds any: a message that
// cannot be printed (a full disk) ends the process at once.
void remove_cut_streams() {
  std::vector<run_stream> s = run_streams();
  s.push_back({&log_file, log_file_name});
  for (const run_stream& r : s) {
    FILE* f = *r.file;
    if (f == nullptr || f == sim_stdout || f == stdout || f == stderr) continue;
    if (std::fflush(f) == 0 && std::ferror(f) == 0) continue;
    *r.file = r.file == &log_file ? sim_stdout : nullptr;
    xpt_close_output_stream(f, r.name != nullptr ? r.name : "");
  }
}

}  // namespace

void sim_set_init_env() {
  sim_remove_cut_streams_at_exit();
  sim_init_env_setup = 1;
  sim_stop_flag = 0;
  if (!atpg_flag && sim_serialize.on) sim_setup_serialize(0);
  if (dfta_flag) {
    spt_file = nullptr;
    dct_file = nullptr;
    dct_file_name = make_file_name("null", dct_file_name);
  } else {
    open_print_file();
    if (fault_sim_flag && dct_file_name == nullptr)
      dct_file_name = make_file_name(sim_sysfile(out_modelname, "dct"), nullptr);
  }
  if (fault_sim_flag && !tap_flag && !atpg_flag && !kyp_duve_flag) check_out_flt_place();
  if (fault_sim_flag && !tap_flag) {
    if (ignore_strg_detect) tester_detects_z = 0;
    sim_set_vozo_accelerate_mode();
    setup_fault_effect_pool();
  }
  if (!atpg_flag && !tap_flag && !kyp_duve_flag) sim_new_vec_file(vector_file_name);
  if (sfsim_good_run || sfsim_falt_run) sim_setup_serial_qa_run();
}

void sim_setup_serial_qa_run() {
  execute_command("spt_prtime off");
  execute_command("spt_trace vector");
  bool first = true;
  for (const sim_vec_entry* e = alloutput_vec != nullptr ? alloutput_vec->first : nullptr; e != nullptr; e = e->next)
    if (e->net != nullptr) add_print_net(static_cast<int>(e->net - net_array), first);
  if (pscan_struct.partial_scan || pscan_struct.full_scan)
    for (const num_descr* c = sim_scan_cell_list(); c != nullptr; c = c->next)
      add_print_net(sim_get_el_out_net_num(c->number), first);
  if (!sfsim_falt_run) return;
  const int e = sfsim_falt_el_num, p = sfsim_falt_pin_num, v = sfsim_falt_stuck_val;
  if (sim_get_valid_el_ptr(e) == nullptr || sim_get_el_pin_net_num(e, p) == 0 || (v != 0 && v != 1)) {
    sim_xpt_err(3, 20724, "Invalid '-SFF' values %d %d %d", e, p, v);
    return;
  }
  char line[64];
  const std::string name = sim_get_esc_el_name(e);
  std::string cmd = " freeze (port) " + name;
  std::snprintf(line, sizeof line, "%c%d %d", '.', p, v);
  cmd += line;
  execute_command(cmd.c_str());
  sim_el* el = sim_get_valid_el_ptr(e);
  if (el->type == 49) {
    el->state = sim_get_dff1_init_state(p, v);
  } else if (el->type >= 4097 && el->type <= 6144) {
    sim_initialize_udp(e, nullptr, nullptr);
  }
}

bool sim_close_run_streams() {
  for (const run_stream& r : run_streams()) sim_close_streamed_output(*r.file, r.name);
  // The log last, once every message of the run is in it (those above
  // included); later messages go to the command output alone.
  if (log_file != nullptr && log_file != sim_stdout && log_file != stdout) {
    std::FILE* log = log_file;
    log_file = sim_stdout;
    sim_close_streamed_output(log, log_file_name);
  }
  // Any streamed output cut short, these or the pattern files their
  // writers closed as they finished them, fails the run.
  return !sim_streamed_output_failed();
}

void sim_remove_cut_streams_at_exit() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(remove_cut_streams);
}

