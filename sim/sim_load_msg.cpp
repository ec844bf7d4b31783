// Loader messages (see sim_load_msg.h).
#include "sim/sim_load_msg.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/sim_control_settings.h"

namespace {

// Measures first, then writes. The measuring call uses up its argument list, so it works on a
// copy; an empty or failed result gives an empty string.
std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

}  // namespace

void sim_load_err(int severity, int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (!KYP_VAVAVU) {
    sim_links.vmessage(severity, number, format, args);
    va_end(args);
    return;
  }
  std::string text = vformat(format, args);
  va_end(args);
  std::string joined;
  joined.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    // Joins a continuation line to the one before: "a\n b" becomes "a b". The space after the
    // newline is skipped, so only one remains, and a final newline is kept.
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == ' ') {
      joined += ' ';
      ++i;
    } else {
      joined += text[i];
    }
  }
  text.swap(joined);
  if (text.empty() || text.back() != '\n') text += '\n';
  // The parameter-count warning ends the generator like an error, with
  // the loader's failure status.
  bool ends = severity >= 3 || number == 21512;
  // Added after the joining, and only for messages that let the program go on.
  if (!ends) text = "WARNING! " + text;
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (ends) xpt_exit(18);
}
