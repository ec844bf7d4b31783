// Testability numbers of the test generator (see atg_tap.h).
#include "atg/atg_tap.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "atg/atg_gate.h"
#include "atg/atg_settings.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_children.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"

tap_triple* tapnums = nullptr;
FILE* tap = nullptr;

namespace {

// Writes the whole text on a file descriptor, without stdio buffers.
void write_raw(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t w = ::write(fd, text, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    left -= static_cast<size_t>(w);
  }
}

// Starts the child and waits for it; true when it ended with status 0.
// The child is spawned without copying the parent's page tables (the
// loaded model), so neither process pays for pages the parent shares
// with a child that replaces itself at once.
bool run_child() {
  const std::vector<std::string> args = tap_child_arguments();
  const std::string program = xpt_kyp_bin_dir() + "/scoap";  // never one found through PATH
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  if (log_file != nullptr) std::fflush(log_file);
  pid_t pid = 0;
  xpt_child_start_hold hold;  // no signal between the start and the record
  const int err = ::posix_spawn(&pid, program.c_str(), nullptr, hold.spawn_attributes(), argv.data(), environ);
  if (err == EAGAIN) {
    std::fputs(" Can't open a new process to run SCOAP program\n", stdout);
    std::fflush(stdout);
    std::exit(7);
  }
  if (err != 0) {
    // Reported unbuffered, as a child that could not replace itself would.
    write_raw(STDOUT_FILENO, " Can't execute SCOAP program\n");
    std::string text = "Can't execute 'scoap': ";
    text += std::strerror(err);
    text += "\n";
    write_raw(STDERR_FILENO, text.c_str());
    return false;
  }
  const xpt_child_guard child(pid);  // ended with the generator on a signal
  hold.release();
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got != pid) {
    std::fputs(" Error in waiting for execution of SCOAP program\n", stdout);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The numbers file's name while it is read.
std::string tap_name;

// Closes the file and, unless it is the user's own (-use_existing_tap_file),
// removes it before a fatal message about it ends the run.
void drop_file() {
  if (tap != nullptr) std::fclose(tap);
  tap = nullptr;
  if (!bypass_tap_call && !tap_name.empty()) ::unlink(tap_name.c_str());
}

[[noreturn]] void abort_709() {
  drop_file();
  sim_xpt_err(4, 709, "Tap file incomplete, rerun tap program.");
  std::exit(18);  // not reached: the fatal message ends the run
}

// Splits a line into non-negative decimal numbers; false when a word is not
// one or does not fit in a signed 32-bit number.
bool parse_numbers(const char* line, std::vector<long long>& out) {
  out.clear();
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '\0') return true;
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + (*p - '0');
      if (v > 0xffffffffLL) return false;
      ++p;
    }
    if (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    if (v > INT32_MAX) return false;
    out.push_back(v);
  }
}

bool combinational_flavour() { return ff_count == 0 || scan_flag || use_comb_tap_nums; }

}  // namespace

std::vector<std::string> tap_child_arguments() {
  std::vector<std::string> args{"scoap", modelname != nullptr ? modelname : ""};
  if (atg_opt_st) args.emplace_back("-st");
  if (atg_opt_sf) args.emplace_back("-sf");
  else if (atg_opt_sp) args.emplace_back("-sp");
  if (atg_opt_scan_file_given && atg_opt_scan_file_set && atg_opt_scan_file != nullptr) {
    args.emplace_back("-scan_file");
    args.emplace_back(atg_opt_scan_file);
  } else if ((atg_opt_sf || atg_opt_sp || atg_opt_st) && pscan_struct.scan_file_name != nullptr &&
             std::string(sim_sysfile(modelname, "scn")) != pscan_struct.scan_file_name) {
    // No <model>.scn could be read, so the run read (or made) the full-scan
    // list under the output model's name: the child reads that same file
    // instead of making another one in the current folder.
    args.emplace_back("-scan_file");
    args.emplace_back(pscan_struct.scan_file_name);
  }
  // Outputs elsewhere (-outmodel): the numbers file goes there too.
  if (modelname != nullptr && out_modelname != nullptr && std::strcmp(modelname, out_modelname) != 0) {
    args.emplace_back("-outmodel");
    args.emplace_back(out_modelname);
  }
  return args;
}

int execute_and_read_tap(int, char**) {
  // The child writes <outmodel>.tap; -use_existing_tap_file reads the
  // user's own <model>.tap.
  const char* base = !bypass_tap_call && out_modelname != nullptr ? out_modelname : modelname;
  const std::string name = sim_sysfile(base, "tap");
  // The numbers file the child writes (and that is removed when the child
  // fails) must not be one of the run's inputs, the scan file say.
  if (!bypass_tap_call && sim_output_refused(name.c_str(), 4)) return 0;
  const bool trusted = bypass_tap_call ? true : run_child();
  tap_name = name;
  if (!trusted) ::unlink(name.c_str());
  tap = std::fopen(name.c_str(), "r");
  if (tap != nullptr) {
    std::printf("Reading %s ... \n", name.c_str());
    read_tap();
    std::fclose(tap);
    tap = nullptr;
  } else {
    if (!bypass_tap_call) ::unlink(name.c_str());
    sim_xpt_err(ff_count > 0 ? 4 : 2, ff_count > 0 ? 715 : 716, "SCOAP output file %s does not exist\n",
                name.c_str());
    tapnums = static_cast<tap_triple*>(m_alloc(sizeof(tap_triple) * static_cast<size_t>(no_net + 1)));
    return 1;
  }
  if (!bypass_tap_call) ::unlink(name.c_str());
  return 1;
}

void read_tap() {
  tapnums = static_cast<tap_triple*>(m_alloc(sizeof(tap_triple) * static_cast<size_t>(no_net + 1)));
  const bool comb = combinational_flavour();
  char* line = nullptr;
  size_t cap = 0;
  std::vector<long long> v;
  int version = 0;

  const int first = std::fgetc(tap);
  if (first == '$') {
    if (::getline(&line, &cap, tap) < 0 || !parse_numbers(line, v) || v.size() < 3) {
      std::free(line);
      abort_709();
    }
    version = static_cast<int>(v[0]);
    if (v[1] != ckt_file_date) {
      std::free(line);
      drop_file();
      sim_xpt_err(4, 710, "Tap file incompatible with ckt file, rerun tap program.");
      std::exit(18);
    }
  } else if (first != EOF) {
    std::ungetc(first, tap);
  }

  const size_t want = version == 211 ? 8 : 7;
  long lines = 0;
  while (::getline(&line, &cap, tap) >= 0) {
    if (!parse_numbers(line, v)) {
      std::free(line);
      abort_709();
    }
    if (v.empty()) continue;  // a blank line
    if (++lines > no_net) {
      std::free(line);
      drop_file();
      sim_xpt_err(4, 711, "Error in %s.tap, number entries exceeds the number of nets in circuit.", modelname);
      std::exit(18);
    }
    if (v.size() != want || v[0] < 1 || v[0] > no_net) {
      std::free(line);
      abort_709();
    }
    tap_triple& t = tapnums[v[0]];
    const size_t base = comb ? 1 : 4;
    t.CC0 = static_cast<int32_t>(v[base]);
    t.CC1 = static_cast<int32_t>(v[base + 1]);
    t.CO = static_cast<int32_t>(v[base + 2]);
  }
  std::free(line);
}
