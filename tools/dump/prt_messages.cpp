// The printers' numbered-message layer.
#include "tools/dump/prt_messages.h"

#include <cstdarg>
#include <cstdlib>

// Counts and prints numbered messages, with all state in this one object. error() counts each new
// number by its hundred, final_error() adds the classes up, stores the totals and prints them, and
// stars() prints the stored totals again, so it is useful only after final_error(). put_error()
// prints without touching the counters.
prt_messages prt_msg;

namespace {

const char* class_prefix(int number) {
  // Negative numbers are taken out first because division rounds toward zero: -50 / 100 is 0 and
  // would pass for an ordinary message.
  if (number < 0) return "special %3d: ";
  const int cls = number / 100;
  if (cls == 0) return "message %3d: ";
  if (cls <= 3) return "warning %3d: ";
  if (cls <= 6) return "error %3d: ";
  if (cls <= 9) return "fatal error %3d: ";
  return "special %3d: ";
}

void line_note(FILE* stream) {
  if (prt_msg.sml_task == 1) std::fprintf(stream, "Line number:  - %d -\n", prt_msg.line_number);
}

void summary(FILE* stream, int w, int e) {
  if (w != 0) {
    std::fprintf(stream, "%sThere %s %d warning message%s.\n", prt_msg.starz, w == 1 ? "was" : "were", w,
                 w == 1 ? "" : "s");
  } else if (e != 0) {
    // The warning line above already carries the stars; with errors alone they are printed here,
    // so they appear once either way.
    std::fputs(prt_msg.starz, stream);
  }
  if (e != 0)
    std::fprintf(stream, "\nThere %s %d error message%s.\n", e == 1 ? "was" : "were", e, e == 1 ? "" : "s");
}

}  // namespace

void init_error(const void* pointer) { prt_msg.init_pointer = pointer; }

int error(int number, const char* format, ...) {
  if (number == 0) {
    // A repeat is not counted but otherwise acts like the first: repeating 450 prints again and
    // returns 450.
    number = prt_msg.last_number;
  } else {
    prt_msg.last_number = number;
    // 1099 / 100 is 10, the last of the 11 counters.
    if (number > 0 && number <= 1099) ++prt_msg.msg_counts[number / 100];
  }
  if (number < 400) return 0;
  if (number >= 1000)
    std::fprintf(stderr, "special %3d: ", number);
  else if (number >= 700)
    std::fprintf(stderr, "fatal error %3d: ", number);
  else
    std::fprintf(stderr, "error %3d: ", number);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
  line_note(stderr);
  if (number > 699) {
    std::fputs("\n***** FATAL ERROR DURING NETWORK COMPILE --- CANNOT CONTINUE *****\n\n", stderr);
    std::fflush(stdout);
    // The system passes on only the low eight bits of the status, so a parent process sees 700 as
    // 188.
    std::exit(number);
  }
  return number;
}

void put_error(FILE* stream, int number, const char* format, ...) {
  if (number == 0) return;
  std::fprintf(stream, class_prefix(number), number);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stream, format, ap);
  va_end(ap);
  line_note(stream);
}

void stars(FILE* stream) {
  summary(stream, prt_msg.err_count1 + prt_msg.warning_flag, prt_msg.errors + prt_msg.kill_flag);
}

int final_error() {
  const int32_t* c = prt_msg.msg_counts;
  const int warnings = c[1] + c[2] + c[3];
  const int errs = c[4] + c[5] + c[6];
  const int fatals = c[7] + c[8] + c[9];
  prt_msg.err_count1 = static_cast<int16_t>(warnings);
  prt_msg.errors = static_cast<int16_t>(errs);
  // Fatal errors count in the result but do not bring up the summary by themselves.
  if (warnings + errs + prt_msg.warning_flag == 0) return errs + fatals;
  summary(stderr, warnings + prt_msg.warning_flag, errs + prt_msg.kill_flag);
  return errs + fatals;
}
