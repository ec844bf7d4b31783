// The flattener run and the clean-up (see vh_expand.h).
#include "vhcc/vh_expand.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "lib/xpt/xpt_children.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_tempfiles.h"
#include "vhcc/vh_driver.h"
#include "vhcc/vh_models.h"
#include "vhcc/vh_smo.h"

namespace vh {

namespace {

// The flattener while it runs (0 otherwise), for the signal handler.
volatile pid_t running_child = 0;

// The log when this run creates it (null when it was there before).
const char* volatile log_made_by_run = nullptr;

// A terminating signal ends the run: the flattener gets the same signal and
// is waited for, so that it never outlives the compiler nor writes a
// circuit for a stopped run; then the run's intermediate and warning files,
// the log it created and the temporaries go, and the compiler ends as the signal would have
// ended it.
extern "C" void end_run_on_signal(int sig) {
  const int saved = errno;
  const pid_t child = running_child;
  if (child > 0) {
    ::kill(child, sig);
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  unlink_run_files();
  if (const char* log = log_made_by_run) ::unlink(log);
  xpt_temp_unlink_all();
  errno = saved;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void install_run_signal_cleanup() { xpt_install_cleanup_handler(end_run_on_signal); }

void remove_log_on_signal(const char* path) { log_made_by_run = path; }

int system_call(const std::vector<std::string>& argv, const char* message) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (log_file) std::fflush(log_file);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int status = 127;
  const pid_t parent = ::getpid();
  xpt_child_start_hold hold;  // no signal between the start and the record
  const pid_t child = ::fork();
  if (child == 0) {
    hold.in_child();
    // The flattener ends with the compiler: it never writes a circuit for
    // a run that was stopped.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
    ::execvp(args[0], args.data());
    const int e = errno;
    std::fprintf(stderr, "System Error: %s\n", std::strerror(e));
    std::fprintf(stderr, "%s: cannot start `%s': %s\n", bmlc_name, args[0], std::strerror(e));
    std::fflush(stderr);
    ::_exit(127);
  }
  if (child < 0) {
    std::perror("System Error");
  } else {
    const xpt_child_guard guard(child);  // ended with the compiler on a signal
    running_child = child;
    hold.release();
    int raw = 0;
    pid_t r;
    while ((r = ::waitpid(child, &raw, 0)) < 0 && errno == EINTR) {
    }
    running_child = 0;
    if (r == child) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    else std::perror("System Error");
  }
  if (status != 0) {
    std::fputs(message, stderr);
    std::fflush(stderr);
  }
  return status;
}

expansion_result expand_and_link() {
  const char* top = check_top_level_entities();
  if (!top) return expansion_result::no_single_top;
  // The flattener replaces its circuit, name files and log: none of them
  // may be a file this run read (a source named like them).
  {
    std::vector<std::string> outputs{"flatr.log"};
    for (const char* ext : {"ckt", "nnm", "nam"}) outputs.push_back(xpt_flatr_sysfile(top, ext));
    std::string output, input;
    if (xpt_outputs_over_inputs(outputs, run_inputs(), &output, &input)) {
      std::fprintf(stderr, "%s: the output file `%s' is the input `%s': nothing more is written\n", bmlc_name,
                   output.c_str(), input.c_str());
      return expansion_result::output_is_input;
    }
  }
  // The installation's own flattener, never another one found through PATH.
  std::vector<std::string> argv{xpt_kyp_bin_dir() + "/flatr"};
  if (!print_Ombrel_logo) argv.emplace_back("-T");
  argv.emplace_back(top);
  // The flattener's own temporary files; ones that were here before are
  // not ours to remove.
  const bool had_c = ::access("linkage.c", F_OK) == 0;
  const bool had_o = ::access("linkage.o", F_OK) == 0;
  const int status = system_call(argv, "\n***** Error: Cannot expand smo/sms files.\n");
  if (!had_c) ::unlink("linkage.c");
  if (!had_o) ::unlink("linkage.o");
  return status == 0 ? expansion_result::flattened : expansion_result::flattener_failed;
}

void wrap_up() {
  for (const std::string& path : written_intermediate_files()) ::unlink(path.c_str());
}

}  // namespace vh
