// The printers' checked output.
#include "tools/dump/prt_output.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "tools/dump/prt_circuit.h"

namespace {
// Sends the printers' text to prt.vhdl_file and remembers the first write error until the end.
// Output is prepared first, then written through out() and outs(), and finished with
// prt_close_output(). The writing calls report nothing to their caller, so a failure shows only
// when the closing call is reached.
int first_errno = 0;
void note_failure() {
  // The first error is kept because later ones may hide the cause. EIO stands in when errno is 0,
  // as zero here means no failure.
  if (first_errno == 0) first_errno = errno ? errno : EIO;
}
}  // namespace

void prt_prepare_output() {
  std::signal(SIGPIPE, SIG_IGN);
  // setvbuf has to come before any other operation on the stream.
  std::setvbuf(prt.vhdl_file, nullptr, _IOFBF, 1 << 20);
}

void prt_start_output(const char* program, const char* comment) {
  const char* now = xpt_ctime(xpt_time());
  std::fprintf(stderr, "KYP/%s   Network Utility Version %s %s", program, KYP_RELEASE_STRING, now);
  prt_prepare_output();
  out("\n%s\n%s\n", comment, comment);
  out("%s %s \n", comment, program);
  out("%s Version:  %s\n%s\n", comment, KYP_RELEASE_STRING, comment);
  out("%s Module : %s\n", comment, prt.modelname.c_str());
  out("%s Time   : %s", comment, now);
  out("%s\n%s\n\n", comment, comment);
}

void out(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int r = std::vfprintf(prt.vhdl_file, format, ap);
  va_end(ap);
  if (r < 0) note_failure();
}

void outs(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), prt.vhdl_file) != text.size()) note_failure();
}

void prt_close_output() {
  if (std::ferror(prt.vhdl_file)) note_failure();
  // Buffered text may reach the disk only now, so a full disk can first show here or in fclose.
  if (std::fflush(prt.vhdl_file) != 0) note_failure();
  if (std::fclose(prt.vhdl_file) != 0) note_failure();
  if (first_errno != 0) {
    std::fprintf(stderr, "%s: cannot write the output: %s\n", prt.prog.c_str(), std::strerror(first_errno));
    // Ends at once without running exit handlers; the output stream is already closed.
    std::_Exit(PRT_EXIT_USAGE);
  }
}

char prt_option_letter(const char* prog, const char* arg) {
  if (std::strlen(arg) < 2) {
    std::fprintf(stderr, "%s: %s Illegal Option\n", prog, arg);
    return 0;
  }
  return arg[1];
}

std::string prt_base_name(const std::string& model) {
  const size_t slash = model.rfind('/');
  // "lib/m" gives "m", and a name ending in a slash gives an empty string.
  return slash == std::string::npos ? model : model.substr(slash + 1);
}
