// The flattener's message reporter. Every stage reports through flzError
// with a negative message code whose range gives the class:
//   -1..-49 information ("\n>>>>>>>>>> ", log and standard error)
//   -50..-99 note ("m***flz: ", log only)
//   -100..-399 warning ("w***flz: ", log only; limited, counted)
//   -400..-699 error ("e***flz: ", log and standard error; limited, counted)
//   -700..-999 fatal ("h***flz: " to the log, and with the FATAL banner to
//              standard error; the process ends with the code's low 8 bits)
//   -1000..-1299 usage ("***flz: " to standard error only; ends the process)
//   -1300 and below: the closing summary on standard output
//   0 and above: invalid ("Wrong error type, exiting...\n"; ends the process)
// Warnings and errors pass the per-code limiter first (flzErrorCntManager):
// a dropped report is neither printed nor counted.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

// The log stream (flatr.log), null until the program has opened it.
extern FILE* err_file;

// The format text of a message code, or null when the table has none.
const char* flz_msg_text(int code);
// Totals of the warnings and errors reported so far (after the limiter).
int flz_warning_total();
int flz_error_total();

// Limiter: mode 0 (no limit) or 1 (50 per code) clears the per-code
// counters and returns 1; mode 2 asks whether a warning or error report of
// `code` may be printed (1, counted) or is dropped (0); mode 2 with another
// negative code returns -1, with a code of 0 or above ends the process;
// any other mode returns -1.
int flzErrorCntManager(int mode, int code);

// Reports message `code` whose text is already formatted (the reporter
// behind flzError). The summary code takes the wired-element count in
// `number`.
int flz_report(int code, const std::string& text, long number);

namespace flz_detail {
inline const char* arg(const std::string& s) { return s.c_str(); }
inline const char* arg(const char* s) { return s ? s : "(null)"; }
template <typename T>
  requires std::is_arithmetic_v<T>
T arg(T v) {
  return v;
}
inline long first_number() { return 0; }
template <typename T, typename... R>
long first_number(T v, R...) {
  if constexpr (std::is_integral_v<T>) return static_cast<long>(v);
  return 0;
}
std::string format(const char* fmt, ...);
}  // namespace flz_detail

// Reports message `code` with the arguments of its format text; returns
// `code` unless the message ends the process.
template <typename... A>
int flzError(int code, const A&... args) {
  const char* fmt = flz_msg_text(code);
  std::string text;
  if (fmt) {
    if constexpr (sizeof...(A) == 0)
      text = fmt;
    else
      text = flz_detail::format(fmt, flz_detail::arg(args)...);
  }
  return flz_report(code, text, flz_detail::first_number(args...));
}
