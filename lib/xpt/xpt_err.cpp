// Numbered messages (see xpt_err.h).
#include "lib/xpt/xpt_err.h"

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"

namespace {
const char* const kSeverityWords[] = {"INFORMATION", "CONTINUED", "WARNING", "ERROR", "ABORT"};
}

const char* xpt_severity_word(int severity) {
  if (severity < 0 || severity > XPT_ABORT) return kSeverityWords[XPT_ABORT];
  return kSeverityWords[severity];
}

void vxpt_err(FILE* stream, int severity, int number, const char* format, va_list args) {
  // A failure of the prefix alone is ignored: the text print below fails too
  // on a stream that cannot be written.
  std::fprintf(stream, "%s/%s <%d> %s: ", kyp_env.product.c_str(), kyp_env.prog_id.c_str(), number,
               xpt_severity_word(severity));
  if (std::vfprintf(stream, format, args) < 0) {
    std::printf("%s/%s %s: Unable to print error message. Perhaps disk is full?\n", kyp_env.product.c_str(),
                kyp_env.prog_id.c_str(), xpt_severity_word(XPT_ABORT));
    xpt_exit(1);
  }
}

void xpt_err(FILE* stream, int severity, int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vxpt_err(stream, severity, number, format, args);
  va_end(args);
}
