// Time stamps, row/cycle conversion and track matching.
#include "tester/wdb/wdbutil.h"

#include <cstring>
#include <ctime>
#include <string>

#include "tester/wdb/pattern.h"
#include "tester/wdb/timeplate.h"

// Makes, prints and reads local-time stamps, converts between pattern rows and cycles, and finds
// which state pattern a time-plate track fits. A stamp keeps the raw tm fields, so March 2024 is
// year 124, month 2. Year -1 marks a stamp that could not be read, and its text form is null. Both
// conversions share one row lookup; they and the track search answer -1 on failure.
WDBtimeStamp WDBtimeStampMake() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return WDBtimeStamp{t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// The result points into a static buffer that the next call overwrites. Its six space-separated
// numbers are in the order readTimeStamp scans.
const char* WDBtimeStampString(const WDBtimeStamp* s) {
  static std::string text;
  if (!s || s->year == -1) return nullptr;
  text.clear();
  for (int v : {s->year, s->month, s->day, s->hour, s->minute, s->second}) text += std::to_string(v) + " ";
  return text.c_str();
}

WDBtimeStamp readTimeStamp(FILE* f) {
  WDBtimeStamp s{-1, 0, 0, 0, 0, 0};
  if (!f) return s;
  int v[6];
  for (int& x : v)
    if (std::fscanf(f, "%d ", &x) != 1) return s;
  return WDBtimeStamp{v[0], v[1], v[2], v[3], v[4], v[5]};
}

int WDBtimeStampCompare(const WDBtimeStamp* a, const WDBtimeStamp* b) {
  const int x[6] = {a->year, a->month, a->day, a->hour, a->minute, a->second};
  const int y[6] = {b->year, b->month, b->day, b->hour, b->minute, b->second};
  for (int i = 0; i < 6; ++i)
    if (x[i] > y[i]) return 1;
  return 0;
}

namespace {
int convert(int slot, int value, int method) {
  if (value < 0) return -1;
  WDBkey key = zeroKey;
  if (method == WDB_BY_ROW)
    key.rows = value;
  else
    key.cycles = value;
  // The lookup also fills in the other coordinate of key, which is the answer, so the row itself
  // can be freed at once.
  WDBpatternRow* row = WDBpatternInqRow(slot, -1, &key, method);
  if (!row) return -1;
  WDBpatternFree(slot, row);
  return method == WDB_BY_ROW ? key.cycles : key.rows;
}

bool match(const char* p, const unsigned char* t, int n, bool wildcard) {
  if (n == 0) return false;
  int ti = 0;
  for (;;) {
    while (wildcard && ti < n && t[ti] == '?') ++ti;
    if (*p == '\0') return ti == n;
    if (*p == '{') {
      const char* group = p + 1;
      const char* close = std::strchr(group, '}');
      size_t len = close ? static_cast<size_t>(close - group) : std::strlen(group);
      if (len == 0) return false;
      size_t gi = 0;
      while (ti < n) {
        if (wildcard && t[ti] == '?') {
          // A '?' state uses up no group character: with wildcard set, {bc} fits b?c.
          ++ti;
          continue;
        }
        if (t[ti] != static_cast<unsigned char>(group[gi])) return false;
        ++ti;
        gi = (gi + 1) % len;
      }
      // Only whole repeats fit, zero included: a{bc} accepts a and abcbc, but abcb leaves gi at 1.
      return gi == 0;
    }
    if (ti >= n || t[ti] != static_cast<unsigned char>(*p)) return false;
    ++ti, ++p;
    if (wildcard && ti == n - 1 && t[ti] == '?') ti = n;
  }
}
}  // namespace

int WDBrowToCycle(int slot, int row) { return convert(slot, row, WDB_BY_ROW); }
int WDBcycleToRow(int slot, int cycle) { return convert(slot, cycle, WDB_BY_CYCLE); }

// Compares the plate's first level only; null patterns are skipped and the lowest fitting index
// wins.
int WDBmatchTrack(char** patterns, int count, const WDBtimePlate* plate, int track, int wildcard) {
  if (!patterns || !plate || plate->levelCount < 1 || !plate->levels) return -1;
  const WDBlevel& level = plate->levels[0];
  if (track < 0 || track >= level.trackCount) return -1;
  const WDBtrack& tr = level.tracks[track];
  for (int i = 0; i < count; ++i)
    if (patterns[i] && match(patterns[i], tr.states, tr.stateCount, wildcard != 0)) return i;
  return -1;
}
