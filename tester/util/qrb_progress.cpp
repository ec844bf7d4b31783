/*
 * Decides when a long operation should report its progress, and writes the report to the terminal
 * or to a status file. Setup records the total, the start time and the output mode in one global
 * state, so one operation can be tracked at a time. Each step passes through a counter and then a
 * clock test before a line is built and written. Separately, bytes counted for one chosen stream
 * can serve as the amount done.
 */
#include "tester/util/qrb_progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_files.h"
#include "tester/util/qrb_hooks.h"
#include "tester/util/str_printf.h"

namespace {

struct Progress {
  bool reporting = true;
  int step = 101;
  long total = 0;
  const char* label = "";
  time_t start = 0;
  time_t last = 0;        // time of the last report
  time_t last_check = 0;  // time of the last clock check
  bool reported = false;
  bool moved_back = false;  // the first report's wait has been set up
  int last_length = 0;
  bool status_mode = false;
  char status_name[48] = "";
  int attempts = 0;
  int successes = 0;
  int final_state = 0;
  bool line_out = false;
  FILE* stream = nullptr;
  long counted = 0;
};

Progress g;

std::string estimate(long done) {
  // The rest is assumed to take as long per unit as the part done: 25 of 100 after 50 seconds
  // leaves 50 * 75 / 25 = 150 seconds, shown as 2.5 minutes. Zero done counts as one to avoid a
  // division by zero.
  long n = done == 0 ? 1 : done;
  if (g.total < n) return {};
  double x = static_cast<double>(g.last_check - g.start) * static_cast<double>(g.total - n) /
             static_cast<double>(n);
  if (x < 60) return str_printf("%.2g seconds", x);
  if (x < 3600) return str_printf("%.2g minutes", x / 60);
  if (x < 86400) return str_printf("%.2g hours", x / 3600);
  return str_printf("%.2g days", x / 86400);
}

std::string report_line(long done) {
  if (g.total > 0) {
    double pct = static_cast<double>(done) * 100.0 / static_cast<double>(g.total);
    // Holds running and failed reports below 100; only state 2 prints 100%.
    if (pct > 99.99) pct = 99.99;
    if (g.final_state == 2) return str_printf("%s %s complete.", g.label, "100%");
    if (g.final_state == 1) return str_printf("%s %.2f%% complete.", g.label, pct);
    // A full line of 80 characters or more would wrap on a terminal: the
    // short form keeps the label, the percentage and the estimate.
    std::string est = estimate(done);
    std::string line = str_printf("%s %.2f%% complete.  %s = %s.", g.label, pct, "Est. time rem.", est.c_str());
    if (line.size() >= 80) return str_printf("%s %.2f%% (%s)", g.label, pct, est.c_str());
    return line;
  }
  return str_printf("%s %d.", g.label, static_cast<int>(done));
}

void write_line(const std::string& line) {
  if (g.status_mode) {
    // Counted before the open, so a file that cannot be opened also shows up as a failed attempt
    // in finish.
    ++g.attempts;
    // The status file is rewritten at every report; a planted symbolic link
    // must not redirect the write elsewhere.
    int fd = ::open(g.status_name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return;
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
      ::close(fd);
      return;
    }
    std::fprintf(f, "%s\n%s\n", line.c_str(), PBDateAndTime());
    // Buffered text may reach the file only at the close, so its result decides whether the write
    // succeeded.
    if (std::fclose(f) == 0) ++g.successes;
    return;
  }
  static const std::string blanks(256, ' ');
  std::fprintf(stderr, "\r%s", line.c_str());
  int len = static_cast<int>(line.size());
  int diff = g.last_length - len;
  // Blanks out what remains of a longer previous line: after 70 characters, a line of 64 is
  // followed by 6 + 3 = 9 blanks. The upper bound keeps the count within the 256 blanks available.
  if (diff >= -2 && diff <= 252) std::fwrite(blanks.data(), 1, static_cast<size_t>(diff + 3), stderr);
  std::fflush(stderr);
  g.last_length = len;
  g.line_out = true;
}

bool step_due() {
  if (!g.reporting) return false;
  // Setup leaves 101 here, so the first step reads the clock. The counter then restarts at 0, and
  // the next 100 steps return without a clock call.
  int taken = g.step++;
  if (taken <= 99) return false;
  g.step = 0;
  time_t now = QRBgetHooks().now();
  g.last_check = now;
  bool due;
  if (g.status_mode) {
    due = now - g.last > 119;
    if (!g.reported && !due && !g.moved_back) {
      g.last = now - 115;  // the first report follows about 5 seconds later
      g.moved_back = true;
    }
  } else {
    // Reports thin out as the run gets longer: at most one per clock second in the first minute,
    // then at least 10 seconds apart up to ten minutes, 60 up to an hour, and 300 after that.
    time_t since = now - g.start;
    time_t gap = now - g.last;
    if (since <= 60) {
      due = gap != 0;
    } else if (since <= 600) {
      due = gap > 9;
    } else if (since <= 3600) {
      due = gap > 59;
    } else {
      due = gap > 299;
    }
  }
  if (due) {
    // Recorded here rather than after writing, because QRBprogressDuveTF leaves the writing to its
    // caller.
    g.last = now;
    g.reported = true;
  }
  return due;
}

void finish(long done, int state) {
  g.final_state = state;
  if (!g.reporting) return;
  // Detaches the stream, so later reads from it no longer add to the byte count.
  g.stream = nullptr;
  if (g.status_mode) {
    if (g.successes != g.attempts) {
      std::fprintf(stderr, "Status file write succeeded %d times out of %d attempts\n", g.successes,
                   g.attempts);
    }
    if (PBfileExists(g.status_name)) ::unlink(g.status_name);
  } else {
    write_line(report_line(done));
  }
}

}  // namespace

void QRBsetDoProgressReport(int flag) { g.reporting = flag != 0; }
int QRBgetDoProgressReport() { return g.reporting ? 1 : 0; }

void QRBprogressSetup(long total, const char* label) {
  // The variable only turns reporting off; removing it later does not turn it on again, which
  // takes QRBsetDoProgressReport.
  if (std::getenv("QRBDOPROGRESS_OFF")) g.reporting = false;
  if (!g.reporting) return;
  std::fflush(stdout);
  std::fflush(stderr);
  g.step = 101;
  g.total = total;
  // Only the pointer is kept, so the text must stay valid until the last report.
  g.label = label ? label : "";
  g.start = g.last = g.last_check = QRBgetHooks().now();
  g.reported = false;
  g.moved_back = false;
  g.last_length = 0;
  g.status_mode = !isatty(2) && !std::getenv("isatty2");
  std::snprintf(g.status_name, sizeof g.status_name, "qrbstatus%05d", static_cast<int>(getpid()));
  g.attempts = g.successes = 0;
  g.final_state = 0;
  g.line_out = false;
}

void QRBprogressExtend(long count) { g.total += count; }

void QRBprogressDuve(long done) {
  if (step_due()) write_line(report_line(done));
}

int QRBprogressDuveTF() { return step_due() ? 1 : 0; }

void QRBprogressDuveOneOf(int a, int b, int c) {
  if (!g.reporting) return;
  // Bypasses the step counter and the clock, so every call writes while reporting is on.
  write_line(str_printf("%s %d for %d of %d.", g.label, a, b, c));
}

void QRBprogressDone(long done) { finish(done, 2); }
void QRBprogressFailed(long done) { finish(done, 1); }

long QRBlengthOfFile(FILE* stream) {
  g.stream = stream;
  g.counted = 0;
  long here = std::ftell(stream);
  // The stream is already registered for counting at this point, even if its length cannot be
  // found.
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  long length = std::ftell(stream);
  std::fseek(stream, here, SEEK_SET);
  return length;
}

void QRBprogressKludge(FILE* stream, long bytes) {
  if (g.reporting && stream && stream == g.stream) g.counted += bytes;
}

long QRBpositionOfFile(FILE* stream) {
  if (!g.reporting) return 0;
  // Between clock checks the running count is enough. When the next step will read the clock, a
  // count of zero is replaced by the real file position, which serves streams whose reader does
  // not report its bytes.
  if (g.step <= 99) return g.counted;
  return g.counted ? g.counted : std::ftell(stream);
}

// Only terminal output sets the flag, and a second call with no line written in between returns 0.
int QRBprogressLineIsOut() {
  bool was = g.line_out;
  g.line_out = false;
  return was ? 1 : 0;
}

const char* QRBprogressStatusFile() { return g.status_name; }
