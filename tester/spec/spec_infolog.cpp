// The spec engine's info log and its ".spec_infoLog" file.
#include "tester/spec/spec_infolog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_memory.h"

namespace {

struct InfoLog {
  std::vector<SpecInfoLogEntry> entries;
  int classCounts[3] = {0, 0, 0};
  FILE* file = nullptr;
};

InfoLog g_log;
std::string g_msg;
const char* const kClassNames[3] = {"Inform", "Warning", "Error"};

char* copy(const char* s) {
  if (!s) s = "";
  size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(XMalloc(n));
  std::memcpy(c, s, n);
  return c;
}

std::string format_entry(const SpecInfoLogEntry& e) {
  return SpecFormatMessage(e.table[e.row].format, e.args[0], e.args[1], nullptr);
}

void close_file() {
  if (g_log.file) std::fclose(g_log.file);
  g_log.file = nullptr;
}

// Opens the log file in the working directory, never through a symbolic
// link planted under its name, and only when it is a regular file.
FILE* open_log(int flags, const char* mode) {
  int fd = ::open(SPEC_INFOLOG_FILE, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, mode);
  if (!f) ::close(fd);
  return f;
}

}  // namespace

std::string SpecFormatMessage(const char* format, const char* a, const char* b, const char* c) {
  const char* args[3] = {a, b, c};
  int next = 0;
  std::string out;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    // A conversion: flags, width and precision apply to the text for %s.
    const char* q = p + 1;
    while (*q && std::strchr("-+ #0123456789.lhz", *q)) ++q;
    if (!*q) break;
    std::string spec(p, q - p);
    const char* arg = next < 3 && args[next] ? args[next] : "";
    ++next;
    if (*q == 's' && spec.find('*') == std::string::npos) {
      spec += 's';
      int n = std::snprintf(nullptr, 0, spec.c_str(), arg);
      std::string buf(n > 0 ? n : 0, '\0');
      if (n > 0) std::snprintf(buf.data(), n + 1, spec.c_str(), arg);
      out += buf;
    } else {
      out += arg;
    }
    p = q;
  }
  return out;
}

const SpecMessageRow* InfoLogPut(const SpecMessageRow* table, int row) {
  SpecInfoLogEntry e{};
  e.table = table;
  e.row = row;
  e.statusBit = table[row].statusBit;
  g_log.entries.push_back(e);
  int cls = table[row].messageClass;
  if (cls >= 0 && cls < 3) ++g_log.classCounts[cls];
  return table;
}

const SpecMessageRow* InfoLogPut1(const SpecMessageRow* table, int row, const char* a) {
  InfoLogPut(table, row);
  g_log.entries.back().argCount = 1;
  g_log.entries.back().args[0] = copy(a);
  return table;
}

const SpecMessageRow* InfoLogPut2(const SpecMessageRow* table, int row, const char* a, const char* b) {
  InfoLogPut(table, row);
  SpecInfoLogEntry& e = g_log.entries.back();
  e.argCount = 2;
  e.args[0] = copy(a);
  e.args[1] = copy(b);
  return table;
}

const SpecMessageRow* InfoLogPut3(const SpecMessageRow* table, int row, const char* a, const char* b, int) {
  return InfoLogPut2(table, row, a, b);
}

int* InfoLogAddCoord(int* coords) {
  if (!g_log.entries.empty() && coords) std::memcpy(g_log.entries.back().coords, coords, 4 * sizeof(int));
  return coords;
}

int InfoLogCount(int messageClass) {
  return messageClass >= 0 && messageClass < 3 ? g_log.classCounts[messageClass] : 0;
}

int InfoLogEntries() { return static_cast<int>(g_log.entries.size()); }

const SpecInfoLogEntry* InfoLogEntryAt(int i) {
  return i >= 0 && i < InfoLogEntries() ? &g_log.entries[i] : nullptr;
}

const char* InfoLogGetMsg(int statusBit, int n, int* out) {
  for (const SpecInfoLogEntry& e : g_log.entries) {
    if (e.statusBit != statusBit || n-- > 0) continue;
    g_msg = format_entry(e);
    if (out) std::memcpy(out, e.coords, 4 * sizeof(int));
    return g_msg.c_str();
  }
  return nullptr;
}

const char* InfoLogGetLastMsg() {
  if (g_log.entries.empty()) return "Sorry, no information available.";
  g_msg = format_entry(g_log.entries.back());
  return g_msg.c_str();
}

FILE* InfoLogPrint(FILE* stream) {
  for (const SpecInfoLogEntry& e : g_log.entries) {
    int cls = e.table[e.row].messageClass;
    std::fprintf(stream, "%s: %s\n", cls >= 0 && cls < 3 ? kClassNames[cls] : "", format_entry(e).c_str());
  }
  std::fflush(stream);
  return stream;
}

int InfoLogEmpty(int value) {
  for (SpecInfoLogEntry& e : g_log.entries)
    for (char*& a : e.args) {
      std::free(a);
      a = nullptr;
    }
  g_log.entries.clear();
  for (int& c : g_log.classCounts) c = 0;
  return value;
}

const char* InfoLogAdd(const char* text) {
  if (!g_log.file && text) g_log.file = open_log(O_WRONLY | O_CREAT | O_APPEND, "a");
  if (g_log.file && text) {
    std::fputs(text, g_log.file);
    std::fflush(g_log.file);
  }
  return text;
}

char* InfoLogGet() {
  close_file();
  // Read like every other use of the log: not through a symbolic link, and
  // only a regular file (a FIFO would block the caller until a writer came).
  FILE* f = open_log(O_RDONLY, "r");
  struct stat st{};
  if (f && fstat(fileno(f), &st) == 0 && st.st_size >= 0) {
    size_t n = static_cast<size_t>(st.st_size);
    char* buf = static_cast<char*>(XMalloc(n + 5));
    size_t got = std::fread(buf, 1, n, f);
    buf[got] = '\0';
    std::fclose(f);
    return buf;
  }
  if (f) std::fclose(f);
  return copy(" ");
}

int InfoLogClear(int value) {
  close_file();
  // Empties a log that exists; a run that logs nothing leaves no file.
  if (FILE* f = open_log(O_WRONLY | O_TRUNC, "w")) std::fclose(f);
  return value;
}

int InfoLogUpdate(int value) {
  close_file();
  if (FILE* f = open_log(O_RDWR, "r+")) {
    InfoLogPrint(f);
    std::fclose(f);
  }
  return value;
}
