#include "ridovedor/log.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "lib/xpt/xpt_outfile.h"
#include "ridovedor/table.h"

namespace rv {
namespace {

FILE* log_file = nullptr;
// The log file is written under a temporary name and put in place when it
// is closed (at the latest when the program exits, a fatal error included):
// a run that is killed leaves the older log, never half of a new one.
// Never freed: the exit hook reads it after the static destructors may
// have run.
xpt_outfile& log_output() {
  static auto* out = new xpt_outfile();
  return *out;
}
LogScreen* screen_sink = nullptr;
int screen_enabled = 1;
// Error-level lines printed so far: a run that printed one does not end 0.
int error_lines = 0;
char* reserve = nullptr;
bool set_up = false;
LogScreenStdout stdout_sink;

struct LogDuplKey {
  const void* a;
  const void* b;
  const void* c;
};
unsigned table_hash(const LogDuplKey& k) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(k.a) + reinterpret_cast<std::uintptr_t>(k.b) +
                               reinterpret_cast<std::uintptr_t>(k.c));
}
bool table_equal(const LogDuplKey& x, const LogDuplKey& y) { return x.a == y.a && x.b == y.b && x.c == y.c; }

Table<LogDuplKey, int>* duplicates = nullptr;

void close_at_exit() { LogImpl::close(); }

void out_of_memory() { Log::fatal("Out of memory"); }

void first_time() {
  if (set_up) return;
  set_up = true;
  LogImpl::init_stdout();
  std::set_new_handler(out_of_memory);
  reserve = static_cast<char*>(std::malloc(5000));
}

// The formatted message, whole.
std::string format(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  char small[1000];
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, ap);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

void emit(int destinations, const char* tag, const char* fmt, va_list ap) {
  if (!screen_enabled) destinations &= ~LogImpl::kScreen;
  if (destinations == 0) return;
  std::string text = format(fmt, ap);
  LogImpl::print(destinations, tag, text.c_str());
}

}  // namespace

void LogScreenStdout::print(const char* tag, const char* text) { std::fprintf(stderr, "%-3s %s\n", tag, text); }
void LogScreenStdout::flush() { std::fflush(stderr); }

int LogImpl::open(const char* path) {
  close();
  // A folder cannot take the log: said now, not when the run ends.
  struct stat st {};
  if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  if (!log_output().open(path, true)) return 0;  // removed on SIGINT, SIGTERM ... too
  // Registered after the temporary-file list's own exit hook, so that it
  // runs first: the log is put in place before leftovers are removed.
  static const bool hooked = std::atexit(close_at_exit) == 0;
  (void)hooked;
  log_file = log_output().fp();
  return 1;
}

int LogImpl::close() {
  int ok = 1;
  if (log_file) ok = log_output().commit() ? 1 : 0;
  log_file = nullptr;
  if (screen_sink) screen_sink->flush();
  return ok;
}

void LogImpl::flush() {
  if (log_file) std::fflush(log_file);
  if (screen_sink) screen_sink->flush();
}

void LogImpl::init_stdout() { screen_sink = &stdout_sink; }

void LogImpl::redirect(LogScreen* screen) {
  if (screen_sink) screen_sink->flush();
  screen_sink = screen;
}

void LogImpl::print(int destinations, const char* tag, const char* text) {
  if ((destinations & kScreen) && screen_sink) screen_sink->print(tag, text);
  if ((destinations & kFile) && log_file) std::fprintf(log_file, "%-3s %s\n", tag, text);
}

int Log::open(const char* path) {
  first_time();
  return LogImpl::open(path);
}

const char* Log::log_name_for(const char* program_path, char* buffer, int size) {
  const char* base = std::strrchr(program_path, '/');
  base = base ? base + 1 : program_path;
  std::size_t n = std::strlen(base);
  if (n > 4 && std::strcmp(base + n - 4, ".exe") == 0) n -= 4;
  if (n > 50) n = 50;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%.*s.log", static_cast<int>(n), base);
  return buffer;
}

int Log::open_from_progname(const char* program_path) {
  first_time();
  char name[64];
  return LogImpl::open(log_name_for(program_path, name, sizeof name));
}

int Log::close() { return LogImpl::close(); }
void Log::flush() { LogImpl::flush(); }
void Log::screen_on() { screen_enabled = 1; }
void Log::screen_off() { screen_enabled = 0; }

void Log::fatal(const char* fmt, ...) {
  static bool in_fatal = false;
  if (in_fatal) std::abort();
  in_fatal = true;
  std::free(reserve);
  reserve = nullptr;
  LogImpl::init_stdout();
  screen_enabled = 1;
  va_list ap;
  va_start(ap, fmt);
  emit(LogImpl::kScreen | LogImpl::kFile, "FAT", fmt, ap);
  va_end(ap);
  LogImpl::close();  // the log with the fatal message is kept
  std::abort();
}

#define RV_LOG_LEVEL(fn, dest, tag)  \
  void Log::fn(const char* fmt, ...) { \
    va_list ap;                        \
    va_start(ap, fmt);                 \
    emit(dest, tag, fmt, ap);          \
    va_end(ap);                        \
  }
RV_LOG_LEVEL(warning, LogImpl::kScreen | LogImpl::kFile, "WAR")
RV_LOG_LEVEL(info, LogImpl::kScreen | LogImpl::kFile, "")
RV_LOG_LEVEL(log, LogImpl::kFile, "")
RV_LOG_LEVEL(debug_log, LogImpl::kFile, "DBG")
RV_LOG_LEVEL(screen, LogImpl::kScreen, "")
#undef RV_LOG_LEVEL

void Log::error(const char* fmt, ...) {
  ++error_lines;
  va_list ap;
  va_start(ap, fmt);
  emit(LogImpl::kScreen | LogImpl::kFile, "ERR", fmt, ap);
  va_end(ap);
}

void Log::error_at(const char* file, int line, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  verror_at(file, line, fmt, ap);
  va_end(ap);
}

void Log::verror_at(const char* file, int line, const char* fmt, va_list ap) {
  std::string text = format(fmt, ap);
  error("%s line %d: %s", file ? file : "", line, text.c_str());
}

int Log::errors() { return error_lines; }

int Log::is_duplicate(const void* a, const void* b, const void* c) {
  if (duplicates == nullptr) duplicates = new Table<LogDuplKey, int>(32);
  LogDuplKey k{a, b, c};
  int v = 0;
  if (duplicates->find(k, v)) return 1;
  duplicates->insert(k, 0);
  return 0;
}

void Log::scratch_duplicate() {
  delete duplicates;
  duplicates = nullptr;
}

}  // namespace rv
