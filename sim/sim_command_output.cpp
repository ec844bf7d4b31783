// The command output, the log and their printing (see sim_command_output.h).
#include "sim/sim_command_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>

#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_outfile.h"

FILE* sim_stdout = stdout;
FILE* log_file = nullptr;

namespace {

bool streamed_output_failed = false;

// Reports an output cut short (21014, ending with `what` was done to it)
// and fails the run at its end.
bool output_cut_short(const std::string& file, const char* what) {
  sim_xpt_err(2, 21014, "Cannot write output file %s; %s", file.c_str(), what);
  streamed_output_failed = true;
  return false;
}

// sim_print_alog and sim_print_log: the text on the command output, then
// the same text in a separate log.
void print_with_log(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  std::vfprintf(sim_stdout, format, copy);
  va_end(copy);
  std::fflush(sim_stdout);
  if (log_file != nullptr && log_file != sim_stdout) {
    std::vfprintf(log_file, format, args);
    std::fflush(log_file);
  }
}

}  // namespace

void sim_print_alog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  print_with_log(format, args);
  va_end(args);
}

void sim_print_log(const char* format, ...) {
  if (dfta_flag) return;
  va_list args;
  va_start(args, format);
  print_with_log(format, args);
  va_end(args);
}

bool sim_close_streamed_output(FILE*& f, const char* name) {
  if (f == nullptr || f == sim_stdout || f == stdout) return true;
  const std::string file = name != nullptr ? name : "";
  const bool ok = xpt_close_output_stream(f, file);
  f = nullptr;
  return ok || output_cut_short(file, "the file is removed.");
}

bool sim_close_appended_output(FILE*& f, const char* name, long long start) {
  if (f == nullptr || f == sim_stdout || f == stdout) return true;
  const std::string file = name != nullptr ? name : "";
  // Checked and closed without a name, so that the shared close removes
  // nothing: the file keeps what it held before.
  const bool ok = xpt_close_output_stream(f, "");
  f = nullptr;
  if (ok) return true;
  struct stat st {};
  if (!file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > start) {
    // Nothing more can be done for a file that cannot be cut back: the
    // message below names it.
    [[maybe_unused]] const int cut = ::truncate(file.c_str(), static_cast<off_t>(start));
  }
  return output_cut_short(file, "the text appended to it is removed.");
}

bool sim_streamed_output_failed() { return streamed_output_failed; }
