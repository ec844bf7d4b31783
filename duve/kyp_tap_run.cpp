// The testability-number program: loads a compiled circuit through the
// core's start-up, computes the testability numbers and levels of every net
// and writes them to <model>.tap.
//
// The file is written through xpt_outfile, under a unique temporary name in
// the same folder, and renamed over <model>.tap only after a checked flush
// and close (a link is followed, a FIFO or device written in place), so a
// reader never sees a partial file and an existing one stays untouched
// when the run fails or is interrupted.
#include "duve/kyp_tap_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "duve/levelize.h"
#include "duve/tap.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_arg.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"

void (*kyp_tap_stage_hook)(int stage) = nullptr;

namespace {

std::string tap_file_name;

// What the interrupt handler needs, prepared before the signal can come:
// the message text and the temporary file's name (async-signal-safe use only).
std::string interrupt_text;
char temp_path[4096];
volatile sig_atomic_t temp_exists = 0;

void on_interrupt(int) {
  const char* p = interrupt_text.c_str();
  size_t left = interrupt_text.size();
  while (left > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, p, left);
    if (w <= 0) break;
    p += w, left -= static_cast<size_t>(w);
  }
  if (temp_exists) ::unlink(temp_path);
  ::_exit(KYP_TAP_INTERRUPT_STATUS);
}

// SIGTERM and SIGHUP: the temporary file goes, then the program ends as
// the signal would have ended it.
void on_termination(int sig) {
  if (temp_exists) ::unlink(temp_path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The signals whose handlers look at the temporary file: held off while it
// is created, renamed or removed.
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  return set;
}

void stage(int s) {
  if (kyp_tap_stage_hook != nullptr) kyp_tap_stage_hook(s);
}

// Removes the temporary file and ends the run with the fatal message.
[[noreturn]] void abort_write(xpt_outfile& out, int number, const char* format) {
  const sigset_t block = handled_signals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &block, &old);
  out.abandon();
  temp_exists = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sim_xpt_err(4, number, format, tap_file_name.c_str());
  std::exit(18);  // not reached: the fatal message ends the run
}

void write_tap_file() {
  // Never over one of the run's inputs (a scan file named like the numbers
  // file): refused before anything is written.
  if (sim_output_refused(tap_file_name.c_str(), 4)) std::exit(18);  // not reached: the message ends the run
  // The temporary file is made with the handled signals held off, and its
  // name copied for the handlers, so that they always know whether it exists.
  xpt_outfile out;
  const sigset_t block = handled_signals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &block, &old);
  const bool opened = out.open(tap_file_name) && out.temp_name().size() < sizeof(temp_path);
  if (opened && !out.temp_name().empty()) {
    std::memcpy(temp_path, out.temp_name().c_str(), out.temp_name().size() + 1);
    temp_exists = 1;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (!opened) abort_write(out, 60603, "Cannot write file %s\n");
  FILE* f = out.fp();
  if (std::fprintf(f, "$ %d %d %d\n", 211, ckt_file_date, net_count) < 0)
    abort_write(out, 60604, "Cannot write file %s. The disk is probably full.\n");
  stage(KYP_TAP_WRITING);
  for (int n = 1; n <= net_count; ++n) {
    const uint32_t* v = scoap_data[n].v;
    if (std::fprintf(f, "%5d %9u %9u %9u ", n, v[0], v[1], v[2]) < 0)
      abort_write(out, 60605, "Cannot write file %s. The disk is probably full.\n");
    if (std::fprintf(f, "%9u %9u %9u %9d\n", v[3], v[4], v[5], level_data[n].level) < 0)
      abort_write(out, 60606, "Cannot write file %s. The disk is probably full.\n");
  }
  if (std::fflush(f) != 0) abort_write(out, 60606, "Cannot write file %s. The disk is probably full.\n");
  sigprocmask(SIG_BLOCK, &block, &old);
  const bool committed = out.commit();
  temp_exists = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  // The data was flushed: what fails here is putting the file in place.
  if (!committed) abort_write(out, 60603, "Cannot write file %s\n");
}

}  // namespace

int kyp_tap_main(int argc, char** argv) {
  simmain_argc = argc;
  simmain_argv = argv;
  progname = strsave(argc > 0 && argv[0] != nullptr ? argv[0] : "kyp_tap");
  const char* slash = std::strrchr(progname, '/');
  progsubname = slash != nullptr ? const_cast<char*>(slash + 1) : progname;
  xpt_init_xpt_env("VAV", "Testability Number Generator", KYP_RELEASE_STRING,
                   "VAV - computes testability numbers into the <model>.tap file.");
  sim_reset_command_output();
  sim_control_install_links();
  sim_install_program_hooks(sim_neutral_program_hooks);
  sim_stdin = stdin;
  tap_flag = 1;
  dfta_flag = 1;

  int st = 0, sp = 0, sf = 0, scan_given = 0, scan_set = 0, ram = 0, out_given = 0, out_set = 0;
  char* model = nullptr;
  char* scan_file = nullptr;
  char* outmodel = nullptr;
  xpt_init_arg("model", "Model name for the circuit.", nullptr, XPT_ARG_MODEL, nullptr, nullptr, &model, nullptr,
               nullptr);
  xpt_init_arg("-st", "Use the test mode input and output information in the scan file.\n"
               "               These will be used in test generation.",
               nullptr, XPT_ARG_FLAG, &st, nullptr, nullptr, nullptr, nullptr);
  xpt_init_arg("-sp", "Use the partial scan information in the scan file.\n"
               "               Partial scan will be used in test generation.",
               nullptr, XPT_ARG_FLAG, &sp, nullptr, nullptr, nullptr, nullptr);
  xpt_init_arg("-sf", "Use the full scan information in the scan file.\n"
               "               Full scan will be used in test generation.",
               nullptr, XPT_ARG_FLAG, &sf, nullptr, nullptr, nullptr, nullptr);
  xpt_init_arg("-scan_file", "Use the specified scan file rather than <model>.scn.", "file", XPT_ARG_STRING,
               &scan_given, &scan_set, &scan_file, nullptr, nullptr);
  // The test generator names its output model here, so that a run whose
  // outputs go elsewhere (kyp_atg -outmodel) writes nothing in the current
  // folder.
  xpt_init_arg("-outmodel", "Write <name>.tap (and a full-scan list <name>.scn made\n"
               "               when the scan file is missing) rather than <model>.tap.",
               "name", XPT_ARG_STRING, &out_given, &out_set, &outmodel, nullptr, nullptr);
  xpt_init_arg("-ram_special", "Option to treat a RAMs and MPRAMs in a special manner.\n"
               "               The tap numbers produced will discourage ATG from\n"
               "               propagating faults through the RAM or using the RAM\n"
               "               to set up values.",
               nullptr, XPT_ARG_FLAG, &ram, nullptr, nullptr, nullptr, nullptr);
  xpt_get_args(argc, argv);
  debug = static_cast<int8_t>(kyp_env.debug_level & 0xff);  // the core's debug level
  if (model == nullptr) sim_xpt_err(4, 60601, "Model name required.");
  modelname = strsave(model);
  const char* out = out_given && outmodel != nullptr && *outmodel != '\0' ? outmodel : model;
  out_modelname = strsave(out);
  tap_file_name = std::string(out) + ".tap";
  interrupt_text = "\nExiting because of user interrupt.\n\nThe file '" + tap_file_name +
                   "' was not created/overwritten.\n\n";
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  struct sigaction term {};
  term.sa_handler = on_termination;
  sigemptyset(&term.sa_mask);
  for (int sig : {SIGTERM, SIGHUP}) sigaction(sig, &term, nullptr);

  if (st) tm_control_struct.test_mode = 1;
  if (sp) pscan_struct.partial_scan = 1;
  if (sf) pscan_struct.full_scan = 1;
  if (scan_given && scan_file != nullptr) {
    pscan_struct.scan_file_name = strsave(scan_file);
    sim_cmd_scn_file_selected = 1;  // the scan-file reader takes the name only when this is set
    if (!xpt_read_access(scan_file) && !sf) sim_xpt_err(4, 60602, "Cannot access scn file '%s'.", scan_file);
  }
  ram_special = ram ? 1 : 0;

  stage(KYP_TAP_LOADING);
  sim_init_circuit();
  compute_tap();
  write_tap_file();
  std::fflush(stdout);
  return 0;
}
