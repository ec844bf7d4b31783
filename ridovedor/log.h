// Log: every message of the stitcher, printf-style, with a level tag.
//
// A line reads "%-3s %s\n" (tag, text) and goes, by level, to the screen sink
// (the standard error stream), to the log file, or to both:
//   fatal "FAT" both (then abort)   error "ERR" both   warning "WAR" both
//   info  ""    both                log   ""    file   debug_log "DBG" file
//   screen ""   screen
// screen_off() drops the screen destination until screen_on(). Messages are
// printed whole, whatever their length. Log also owns the reaction to
// exhausted memory (fatal "Out of memory", helped by a 5000-byte reserve that
// is released first) and a table that recognises repeated messages by the
// identity of three pointers.
#pragma once

#include <cstdarg>

namespace rv {

// A screen sink: where messages for the screen go.
class LogScreen {
 public:
  virtual ~LogScreen() = default;
  virtual void print(const char* tag, const char* text) = 0;
  virtual void flush() = 0;
};

// The sink the program uses: "%-3s %s\n" on the standard error stream.
class LogScreenStdout : public LogScreen {
 public:
  void print(const char* tag, const char* text) override;
  void flush() override;
};

// The log file and the current screen sink.
class LogImpl {
 public:
  enum { kScreen = 1, kFile = 2 };
  // Closes an open log file, flushes the sink, opens the path; 1 on success.
  // The file is written under a temporary name beside the path and put in
  // place by close (called at exit and before a fatal error's abort too): a
  // run that is killed leaves the older log, not part of a new one.
  static int open(const char* path);
  // Puts the log file in place and closes it (later messages reach the
  // screen only); 0 when it could not be written whole (a full disk).
  static int close();
  static void flush();
  // Makes the process-wide standard-error sink the screen sink.
  static void init_stdout();
  // Flushes the current sink and installs another.
  static void redirect(LogScreen* screen);
  // Prints to the sink (bit 1) and/or the log file (bit 2).
  static void print(int destinations, const char* tag, const char* text);
};

class Log {
 public:
  // First-time set-up, then opens the log file at the path; 1 on success.
  static int open(const char* path);
  // First-time set-up, then opens "<program name>.log" in the current folder:
  // the last path component, ".exe" dropped when the name is longer than 4
  // characters, cut to 50 characters.
  static int open_from_progname(const char* program_path);
  // The log file name open_from_progname uses for a program path.
  static const char* log_name_for(const char* program_path, char* buffer, int size);
  // Puts the log file in place (see LogImpl::close); 0 when it could not be
  // written whole.
  static int close();
  static void flush();
  static void screen_on();
  static void screen_off();

  [[noreturn]] static void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  // The number of error-level ("ERR") lines printed so far; the program ends
  // with status 1 when it is not 0, whatever the stitching returned.
  static int errors();
  // An error-level line located in an input: "<file> line <line>: " and
  // the formatted text. Call it for every error that a line of a netlist
  // or of the command file causes, so that the user can find that line.
  static void error_at(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  // error_at with the arguments in a va_list (for other located-message
  // helpers).
  static void verror_at(const char* file, int line, const char* fmt, va_list ap);
  static void warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void debug_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void screen(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  // 1 when the three pointers were seen together before; otherwise records
  // them and returns 0. Identity, not text.
  static int is_duplicate(const void* a, const void* b, const void* c);
  // Forgets every recorded key.
  static void scratch_duplicate();
};

}  // namespace rv
