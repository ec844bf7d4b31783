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
  if (ok) return true;
  sim_xpt_err(2, 21014, "Cannot write output file %s; the file is removed.", file.c_str());
  streamed_output_failed = true;
  return false;
}

bool sim_close_appended_output(FILE*& f, const char* name, long long start) {
  if (f == nullptr || f == sim_stdout || f == stdout) return true;
  const std::string file = name != nullptr ? name : "";
  bool ok = std::ferror(f) == 0;
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  f = nullptr;
  if (ok) return true;
  struct stat st {};
  if (!file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > start) {
    // Nothing more can be done for a file that cannot be cut back: the
    // message below names it.
    [[maybe_unused]] const int cut = ::truncate(file.c_str(), static_cast<off_t>(start));
  }
  sim_xpt_err(2, 21014, "Cannot write output file %s; the text appended to it is removed.", file.c_str());
  streamed_output_failed = true;
  return false;
}

bool sim_streamed_output_failed() { return streamed_output_failed; }
