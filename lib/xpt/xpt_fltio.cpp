// Reader and writer of the text fault list: header with the circuit time
// stamp check, records, comment and history lines, status names.
#include "lib/xpt/xpt_fltio.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "lib/xpt/xpt_err.h"
#include "lib/xpt/xpt_sf.h"

const char* const flt_status_value_strings[XPT_FLT_STATUS_COUNT] = {
    "UNDETECTED", "DETECTED", "PROBABLE", "UNDETECTABLE", "ATG_GAVE_UP", "HYPERACTIVE",
    "SUSPENDED",  "UNEXPECTED", "IGNORE", "ATG_WONT", "OSCILLATES", "EQUIVALENT",
};

int xpt_fault_file_line = 0;

namespace {

// Stamp and error state of the layer (one fault list at a time).
int g_no_stamp = 0;      // 1: no circuit known, headers supply the stamp
int g_relaxed = 0;       // 1: a stamp difference only warns
int g_error = 0;         // 0, -1, -2 or -3 of the last failed call
long g_stamp = 0;        // the circuit stamp
long g_stamp_diff = 0;   // absolute difference found by the last comparison
const int k_formats[] = {200, 201, 202, -1};

// The stamp texts of 501001/501002 and 501005.
constexpr const char* k_stamp_text =
    "Fault file time stamp does not match circuit file.\n"
    "Please make sure that the circuit has not changed since the fault file\n"
    "was generated. Perhaps the delay distribution program KYP/FODELAY was run\n"
    "after the fault file was generated. Differences of less than 60 seconds\n"
    "may be caused by the Network File System, and are not caused by incompatible\n"
    "circuit/fault files. The time stamp difference is %ld seconds.\n";
constexpr const char* k_relaxed_stamp_text =
    "Fault file time stamp does not match circuit file.\n"
    "Please make sure that the circuit has not changed since the fault file\n"
    "was generated. Differences of less than 60 seconds may be caused by the\n"
    "Network File System, and are not caused by incompatible circuit/fault\n"
    "files. The time stamp difference is %ld seconds.\n";

// The longest line a fault list may hold (a record with its text): a longer
// one is an input error, so that a stream without newlines (a device, a
// damaged file) cannot take all memory.
constexpr size_t k_max_line = size_t{1} << 20;

// Reads one line without its newline; false at end of file and after
// k_max_line bytes without a newline.
bool read_line(FILE* stream, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = getc_unlocked(stream)) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (line->size() >= k_max_line) return false;
    line->push_back(static_cast<char>(c));
  }
  return any;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

enum class Num { kNone, kOk, kOverflow };

// Scans a decimal number as "%d"/"%ld" would: white space, an optional sign,
// at least one digit. On success *pos moves behind the digits.
Num scan_number(const std::string& s, size_t* pos, long lo, long hi, long* out) {
  size_t p = *pos;
  while (p < s.size() && is_space(s[p])) ++p;
  size_t q = p;
  if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
  if (q >= s.size() || s[q] < '0' || s[q] > '9') return Num::kNone;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str() + p, &end, 10);
  if (errno == ERANGE || v < lo || v > hi) return Num::kOverflow;
  *out = v;
  *pos = static_cast<size_t>(end - s.c_str());
  return Num::kOk;
}

int fail(int code) {
  g_error = code;
  return code;
}

bool format_accepted(int format) {
  for (const int* f = k_formats; *f != -1; ++f)
    if (*f == format) return true;
  return false;
}

// The stamp check of a header; 0, or -3 for a mismatch beyond the limit.
int check_stamp(long stamp) {
  if (g_no_stamp) {
    g_stamp = stamp;
    return 0;
  }
  g_stamp_diff = stamp > g_stamp ? stamp - g_stamp : g_stamp - stamp;
  if (g_relaxed) {
    if (g_stamp_diff != 0) xpt_err(stdout, XPT_WARNING, 501005, k_relaxed_stamp_text, g_stamp_diff);
    g_stamp = stamp;
    return 0;
  }
  if (g_stamp_diff > 3600) return XPT_FLT_ERR_STAMP;
  if (g_stamp_diff != 0) xpt_err(stdout, XPT_WARNING, 501001, k_stamp_text, g_stamp_diff);
  return 0;
}

const char* const k_days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const k_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

long xpt_set_ckt_stamp(int fd, int /*unused*/, int relaxed) {
  if (relaxed) g_relaxed = 1;
  if (fd == -1) {
    g_no_stamp = 1;
    return 0;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    g_no_stamp = 1;
    return -1;
  }
  g_no_stamp = 0;
  g_stamp = static_cast<long>(st.st_mtime);
  return g_stamp;
}

int xpt_read_flt_header(FILE* stream, FILE* history) {
  xpt_fault_file_line = 0;
  std::string line;
  while (read_line(stream, &line)) {
    ++xpt_fault_file_line;
    size_t pos = 0;
    long format = 0, stamp = 0, count = 0;
    const Num first = scan_number(line, &pos, INT_MIN, INT_MAX, &format);
    if (first == Num::kOverflow) return fail(XPT_FLT_ERR_INPUT);
    if (first == Num::kNone) {
      size_t p = 0;
      while (p < line.size() && is_space(line[p])) ++p;
      if (p == line.size()) continue;  // blank line
      if (line.compare(p, 2, "--") != 0 && line.compare(p, 2, "//") != 0) return fail(XPT_FLT_ERR_INPUT);
      if (history && line.size() >= 4 && line.compare(0, 3, "--$") == 0) {
        std::fprintf(history, "--$%c  %s\n", line[3], line.c_str() + 4);
      }
      continue;
    }
    const Num second = scan_number(line, &pos, LONG_MIN, LONG_MAX, &stamp);
    const Num third = second == Num::kOk ? scan_number(line, &pos, INT_MIN, INT_MAX, &count) : Num::kNone;
    if (second == Num::kOverflow || third == Num::kOverflow) return fail(XPT_FLT_ERR_INPUT);
    if (third != Num::kOk) continue;  // one or two numbers: passed over
    const int stamp_rc = check_stamp(stamp);
    if (stamp_rc != 0) return fail(stamp_rc);
    if (!format_accepted(static_cast<int>(format))) return fail(XPT_FLT_ERR_FORMAT);
    // A negative count cannot be told from the error codes: it is an input error.
    if (count < 0) return fail(XPT_FLT_ERR_INPUT);
    return static_cast<int>(count);
  }
  return fail(XPT_FLT_ERR_INPUT);
}

int xpt_read_flt(FILE* stream, xpt_flt_rec* recs, int n) {
  std::string line;
  int done = 0;
  // Ends the reading with an input error; the records read so far count.
  auto stop = [&done] {
    g_error = XPT_FLT_ERR_INPUT;
    return done;
  };
  while (done < n) {
    if (!read_line(stream, &line)) return stop();
    ++xpt_fault_file_line;
    size_t pos = 0;
    long v[5] = {0, 0, 0, 0, 1};
    const Num first = scan_number(line, &pos, INT_MIN, INT_MAX, &v[0]);
    if (first == Num::kNone) {
      size_t p = 0;
      while (p < line.size() && is_space(line[p])) ++p;
      if (p < line.size()) continue;  // a comment line between records
      return stop();
    }
    if (first == Num::kOverflow) return stop();
    for (int k = 1; k < 4; ++k) {
      if (scan_number(line, &pos, INT_MIN, INT_MAX, &v[k]) != Num::kOk) return stop();
    }
    size_t after = pos;
    const Num weight = scan_number(line, &after, INT_MIN, INT_MAX, &v[4]);
    if (weight == Num::kOverflow) return stop();
    if (weight == Num::kOk) pos = after;
    // Ranges are checked on the values read: narrowing first would let
    // "1 65537 256 257" pass as pin 1, type 0, status 1.
    if (v[1] < INT16_MIN || v[1] > INT16_MAX || v[2] < 0 || v[2] > 3 || v[3] < 0 ||
        v[3] >= XPT_FLT_STATUS_COUNT)
      return stop();

    xpt_flt_rec& r = recs[done];
    r.element = static_cast<int32_t>(v[0]);
    r.pin = static_cast<int16_t>(v[1]);
    r.type = static_cast<uint8_t>(v[2]);
    r.status = static_cast<uint8_t>(v[3]);
    r.weight = static_cast<int32_t>(v[4]);
    r.text = nullptr;
    if (r.type >= 4 || r.status >= XPT_FLT_STATUS_COUNT) return stop();
    while (pos < line.size() && is_space(line[pos])) ++pos;
    if (pos < line.size()) {
      const size_t len = line.size() - pos;
      r.text = static_cast<char*>(sf_malloc(len + 1));
      std::memcpy(r.text, line.data() + pos, len);
      r.text[len] = '\0';
    }
    ++done;
  }
  return done;
}

bool xpt_read_flt_end(FILE* stream) {
  std::string line;
  while (read_line(stream, &line)) {
    ++xpt_fault_file_line;
    size_t pos = 0;
    long value = 0;
    if (scan_number(line, &pos, LONG_MIN, LONG_MAX, &value) != Num::kNone) {
      g_error = XPT_FLT_ERR_INPUT;  // a record the header does not count
      return false;
    }
  }
  if (line.size() >= k_max_line) {
    g_error = XPT_FLT_ERR_INPUT;
    return false;
  }
  return true;
}

void xpt_put_flt_header(FILE* stream, int count) {
  std::fprintf(stream, "%d\t%ld\t%d\n", XPT_FLT_FORMAT, g_stamp, count);
}

int xpt_put_flt(FILE* stream, const xpt_flt_rec* recs, int n) {
  int handled = 0;
  for (; handled < n; ++handled) {
    const xpt_flt_rec& r = recs[handled];
    if (r.weight == 0) continue;
    if (r.status >= XPT_FLT_STATUS_COUNT) {
      g_error = XPT_FLT_ERR_INPUT;
      break;
    }
    const bool has_text = r.text && r.text[0] != '\0';
    // The numbers are formatted here rather than with fprintf: programs
    // write lists of millions of records.
    // Five numbers of at most 11 characters and their separators fit in
    // the first 64 bytes.
    char line[80];
    std::size_t n = 0;
    const auto field = [&](long v) {
      n = static_cast<std::size_t>(std::to_chars(line + n, line + 64, v).ptr - line);
    };
    field(r.element);
    line[n++] = '\t';
    field(r.pin);
    line[n++] = '\t';
    field(r.type);
    line[n++] = '\t';
    field(r.status);
    if (r.weight != 1 || has_text) {
      line[n++] = '\t';
      field(r.weight);
    }
    if (!has_text) line[n++] = '\n';
    std::fwrite(line, 1, n, stream);
    if (has_text) std::fprintf(stream, "\t%s\n", r.text);
  }
  return handled;
}

void xpt_put_flt_comment(FILE* stream, const char* text) { std::fprintf(stream, "--%s\n", text ? text : ""); }

void xpt_put_flt_topline(FILE* stream, int count, char* const* words) {
  const time_t now = std::time(nullptr);
  struct tm t{};
  localtime_r(&now, &t);
  // Day and month names of the C locale, whatever the user's locale.
  std::fprintf(stream, "--$ %s %s %02d, %d %02d:%02d:%02d", k_days[t.tm_wday % 7], k_months[t.tm_mon % 12],
               t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  for (int i = 0; i < count; ++i) {
    std::fprintf(stream, " %s", words && words[i] ? words[i] : "");
    if ((i + 1) % 5 == 0) std::fputs(" \\\n--$   ", stream);
  }
  std::fputc('\n', stream);
}

void xpt_fault_io_error() {
  switch (g_error) {
    case XPT_FLT_ERR_STAMP:
      xpt_err(stdout, XPT_ERROR, 501002, k_stamp_text, g_stamp_diff);
      break;
    case XPT_FLT_ERR_FORMAT:
      xpt_err(stdout, XPT_ERROR, 501003, "Fault file has unrecognized format.\n");
      break;
    default:
      xpt_err(stdout, XPT_ERROR, 501004, "I/O error on fault file.\n");
      break;
  }
  g_error = 0;
}
