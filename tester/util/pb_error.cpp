#include "tester/util/pb_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_memory.h"

const char* const PBerrorText[128] = {
    "Error 0",
    "Syntax error in pin assignment file",
    "RESERVED pin name in Signal Definition file",
    "Pin number out of range in pin assignment file",
    "Unrecognized signal name in pin assignment file",
    "Time unrecognizable",
    "Bidirectional signal requires two tester pins",
    "Error closing pin assignment file",
    "Column number out of range",
    "Maximum number of available Force Vectors Exceeded",
    "Can't read pin assignment file",
    "Signal not found",
    "Time is not increasing",
    "Error reading workspace",
    "Pin number assigned more than once in pin assignment file",
    "Signal name assigned more than once in pin assignment file",
    "Error writing workspace",
    "Bidirectional signal has one column, needs two",
    "Unknown ZOLT state character",
    "Bad I/O clause in Signal Definition File",
    "Bad command line",
    "Character map delimiters badly placed",
    "Simulator and signal definition file I/O direction conflict",
    "Inconsistent bidirectional enable",
    "Unrecognized line in log file",
    "Incorrect character map",
    "Signal is in signal definition file but not in log file",
    "Syntax error in Signal Definition File",
    "Bad signal name in Signal Definition File",
    "Unrecognized state character",
    "Unrecognized surrogate",
    "Time unrecognizable",
    "Signal not wide enough for this entry",
    "Column number out of range",
    "Too many columns with same label",
    "Duplicate simulator character",
    "Two signals in Signal Definition file with same surrogate number",
    "Enabling signal must be one bit wide",
    "Can't create/save/restore event workspace",
    "Can't open/create simulation log file",
    "Missing parameter",
    "No cycle length defined",
    "Unrecognized direction character",
    "Input contains no events",
    "Signal not found",
    "No signals in signal definition file",
    "Can't find start of table in display output",
    "Time is not increasing",
    "First time must be zero",
    "Can't open signal workspace",
    "Can't open parameter file",
    "Error reading workspace",
    "Error computing Standard Event row",
    "Can't open/create signal definition file",
    "Signal is more than one bit wide",
    "Can't create/save signal workspace",
    "Too many state changes at the same time",
    "Too many signals",
    "Signal state too wide for signal",
    "Character not in map",
    "Error writing workspace",
    "Error creating a workspace",
    "Error changing workspace width",
    "Error deleting workspace rows",
    "Error disposing a workspace",
    "Error creating data file",
    "Error creating key file",
    "Error getting workspace key",
    "Error inserting an entry",
    "Invalid key type",
    "No memory",
    "Error positioning a workspace",
    "Error replacing an entry",
    "Error restoring workspace",
    "Error saving workspace",
    "Error swapping workspace rows",
    "Bad command line",
    "Illegal parameter value",
    "Can't close file",
    "Can't create/save/restore event workspace",
    "Parameter not permitted for this ATE type",
    "Can't open file",
    "No more memory",
    "Missing parameter",
    "Can't create/save/restore signal workspace",
    "Can't write file",
    "Unexpected EOF",
    "Error reading file",
    "Error in Signal Delay file",
    "Error in Signal Derivation file",
    "Can't resolve signal name conflict",
    "Error in Signal List File",
    "Unrecognized signal name in Signal List File",
    "Duplicate destination signal name",
    "No signal names in Signal List File",
    "Data set contains no events",
    "Data set contains no signals",
    "Source1 and Source2 signal names/directions don't match",
    "Error in event specification",
    "Unrecognized signal or group name",
    "Group name conflicts with signal name",
    "Duplicate signal group",
    "Signal Group index out of range",
    "Error in signal group definition",
    "Badly formed signal name or group name",
    "specifically,",
    "Internal QRB error",
    "Error encountered during ",
    "Incomplete user-supplied information",
    "Bad parameter value",
    "New width too large",
    "PMcolSeq routine error",
    "Deletion would leave zero columns",
    "Invalid workspace number",
    "Dimensions of source workspaces unequal",
    "Unidirectional signal can only map to one tester pin",
    "Error in Condition File",
    "Bad signal type character",
    "Signal Vectors not supported",
    "Error in timing file",
    "Bus direction mismatch",
    "Bus name conflict",
    "syntax error",
    "semantic error",
    "WDB header checked failed",
    "WDB has the wrong version",
    "Name already exists in database",
    " signal not found in WDB--database probably corrupted",
};

const char* const PBlibLogFormats[4] = {"Error: Out of Memory", "%s", "%s %s", "%s %s %s"};

const char* QRB_progName = "";

void (*AssertReport)(const char* module, int line) = PBdefaultAssertReport;

namespace {

char* copy_text(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(XMalloc(n));
  std::memcpy(p, text, n);
  return p;
}

PBerrorEntry g_stack[PB_ERROR_STACK_SIZE];
int g_count = 0;

// An absent log argument: one shared constant, never freed.
const char k_no_arg[] = "*** NO ARG ***";

struct PBlogEntry {
  const char* const* table;
  int index;
  const char* args[3];
  int savedErrno;
};

struct PBlog {
  PBlogEntry entries[PB_LOG_SIZE];
  int count = 0;
  PBlogHandler handler = nullptr;
};

PBlog g_error_log;
PBlog g_warn_log;

ErrorHandler* g_handlers[PB_HANDLER_STACK_SIZE];
int g_handler_count = 0;
bool g_exiting = false;

std::string entry_text(const PBerrorEntry& e) {
  std::string s;
  if (e.name) {
    s += e.name;
    s += ": ";
  }
  if (e.number >= 0 && e.number < 128) {
    s += PBerrorText[e.number];
  } else {
    s += "Unknown error #" + std::to_string(e.number);
  }
  if (e.detail) {
    s += ": ";
    s += e.detail;
  }
  return s;
}

void log_insert(PBlog& log, const char* const* table, int index, const char* a1, const char* a2,
                const char* a3) {
  if (log.count >= PB_LOG_SIZE) return;
  PBlogEntry& e = log.entries[log.count++];
  e.table = table;
  e.index = index;
  const char* in[3] = {a1, a2, a3};
  for (int i = 0; i < 3; ++i) e.args[i] = in[i] ? copy_text(in[i]) : k_no_arg;
  e.savedErrno = errno;
  errno = 0;
}

void log_clear(PBlog& log) {
  for (int i = 0; i < log.count; ++i) {
    for (const char*& a : log.entries[i].args) {
      if (a != k_no_arg) std::free(const_cast<char*>(a));
      a = nullptr;
    }
  }
  log.count = 0;
  errno = 0;
}

std::string format3(const char* fmt, const char* a1, const char* a2, const char* a3) {
  int n = std::snprintf(nullptr, 0, fmt, a1, a2, a3);
  if (n < 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), fmt, a1, a2, a3);
  s.resize(static_cast<size_t>(n));
  return s;
}

void log_print(const PBlog& log, FILE* out) {
  for (int i = 0; i < log.count; ++i) {
    const PBlogEntry& e = log.entries[i];
    std::string text = format3(e.table[e.index], e.args[0], e.args[1], e.args[2]);
    if (e.savedErrno != 0) {
      errno = e.savedErrno;
      std::perror(text.c_str());
    } else if (log.handler) {
      log.handler(text.c_str());
    } else {
      std::fprintf(out, "%s\n", text.c_str());
    }
  }
  errno = 0;
}

}  // namespace

void PBpushError(const char* name, int number, const char* detail) {
  if (g_count >= PB_ERROR_STACK_SIZE) return;
  int saved = errno;
  PBerrorEntry& e = g_stack[g_count];
  e.name = name;
  e.number = number;
  e.savedErrno = saved;
  e.detail = copy_text(detail);
  ++g_count;
  errno = 0;
}

void PBpopError() {
  if (g_count > 0) {
    --g_count;
    std::free(g_stack[g_count].detail);
    g_stack[g_count].detail = nullptr;
  }
  errno = 0;
}

int PBclearError(int value) {
  while (g_count > 0) PBpopError();
  errno = 0;
  return value;
}

int PBinqNumErrors() { return g_count; }

const PBerrorEntry* PBerrorAt(int row) {
  return (row >= 0 && row < g_count) ? &g_stack[row] : nullptr;
}

void PBinqError(int row, char* buf, int len) {
  if (len <= 0 || !buf) return;
  std::string s = (row >= 0 && row < g_count) ? entry_text(g_stack[row]) : std::string();
  size_t n = std::min(s.size(), static_cast<size_t>(len - 1));
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
}

int PBcheckError(const char* name, int number) {
  for (int i = g_count - 1; i >= 0; --i) {
    const PBerrorEntry& e = g_stack[i];
    bool name_ok = !name || (e.name && std::strcmp(e.name, name) == 0);
    bool number_ok = number == 0 || e.number == number;
    if (name_ok && number_ok) return 1;
  }
  return 0;
}

void PBdumpErrors() {
  while (g_count > 0) {
    PBerrorEntry e = g_stack[--g_count];
    g_stack[g_count].detail = nullptr;
    std::string text = entry_text(e);
    std::free(e.detail);
    if (e.savedErrno != 0) {
      errno = e.savedErrno;
      std::perror(text.c_str());
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::fflush(stderr);
  }
  errno = 0;
}

const char* PBerrorLine(const char* file, int line, const char* text) {
  static std::string buf;
  buf.clear();
  if (file) buf += "(" + std::string(file) + ")";
  if (line != 0) buf += " line " + std::to_string(line) + ":";
  if (text) {
    const char* end = std::strchr(text, '\n');
    buf += " \"";
    buf.append(text, end ? static_cast<size_t>(end - text) : std::strlen(text));
    buf += "\"";
  }
  return buf.c_str();
}

void ErrorLogInsert(const char* const* table, int index, const char* a1, const char* a2,
                    const char* a3) {
  log_insert(g_error_log, table, index, a1, a2, a3);
}
void WarnLogInsert(const char* const* table, int index, const char* a1, const char* a2,
                   const char* a3) {
  log_insert(g_warn_log, table, index, a1, a2, a3);
}
void ErrorNoMem() { ErrorLogInsert(PBlibLogFormats, 0, nullptr, nullptr, nullptr); }
void ErrorLog1(const char* a1) { ErrorLogInsert(PBlibLogFormats, 1, a1, nullptr, nullptr); }
void ErrorLog2(const char* a1, const char* a2) {
  ErrorLogInsert(PBlibLogFormats, 2, a1, a2, nullptr);
}
void ErrorLog3(const char* a1, const char* a2, const char* a3) {
  ErrorLogInsert(PBlibLogFormats, 3, a1, a2, a3);
}
int ErrorLogCount() { return g_error_log.count; }
int WarnLogCount() { return g_warn_log.count; }
void ErrorLogClear() { log_clear(g_error_log); }
void WarnLogClear() { log_clear(g_warn_log); }
void ErrorLogPrint(FILE* out) { log_print(g_error_log, out); }
void WarnLogPrint(FILE* out) { log_print(g_warn_log, out); }
void ErrorLogSetHandler(PBlogHandler handler) { g_error_log.handler = handler; }
void WarnLogSetHandler(PBlogHandler handler) { g_warn_log.handler = handler; }

void error_handlerDelete(ErrorHandler* handler) {
  if (g_exiting) return;
  int w = 0;
  for (int r = 0; r < g_handler_count; ++r) {
    if (g_handlers[r] != handler) g_handlers[w++] = g_handlers[r];
  }
  g_handler_count = w;
}

void error_handlerPush(ErrorHandler* handler) {
  if (g_exiting) return;
  error_handlerDelete(handler);
  if (g_handler_count >= PB_HANDLER_STACK_SIZE) {
    std::fflush(stdout);
    std::fputs("Error detected within error package: ", stderr);
    std::fputs("error hander stack overflow -- too many handlers\n", stderr);
    std::exit(1);
  }
  g_handlers[g_handler_count++] = handler;
}

void error_exitf(const char* message) {
  if (g_exiting) return;
  g_exiting = true;
  while (g_handler_count > 0) {
    ErrorHandler* h = g_handlers[--g_handler_count];
    if (h && h->callback) h->callback(h->argument);
  }
  g_exiting = false;
  std::fflush(stdout);
  if (message) {
    if (QRB_progName && *QRB_progName) {
      std::fprintf(stderr, "Error encountered in %s: ", QRB_progName);
    } else {
      std::fputs("Error encountered: ", stderr);
    }
    std::fputs(message, stderr);
    size_t n = std::strlen(message);
    if (n == 0 || message[n - 1] != '\n') std::fputc('\n', stderr);
    std::fputs("  Exiting.\n", stderr);
  } else {
    std::fputs("Error encountered.  Exiting.\n", stderr);
  }
  std::fflush(stderr);
  std::exit(1);
}

void PBdefaultAssertReport(const char* /*module*/, int /*line*/) {
  ErrorLogPrint(stderr);
  std::fputs("Internal Error. Save input files and contact Morvane representative.\n", stderr);
  std::fflush(stderr);
}

void PBassertFail(const char* module, int line) {
  AssertReport(module, line);
  std::exit(1);
}
