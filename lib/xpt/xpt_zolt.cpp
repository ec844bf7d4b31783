// The tester vocabulary (see xpt_zolt.h).
#include "lib/xpt/xpt_zolt.h"

#include <cctype>
#include <cstring>

#include "lib/xpt/xpt_util.h"

namespace {
// Letters of the state codes 0..17 (index = code; code 0 has none).
constexpr char kStateLetters[] = "?DUNZSCPLHXTQR01F?";
// Entry 0 belongs to track type 1, hence the code - 1 in xpt_get_zolt_track_type_str: type 10
// reads entry 9, "rz_forced".
constexpr const char* kTrackTypes[] = {"out_strobe", "in_sample", "in_forced", "rz",        "r1",
                                       "rc",         "sbc",       "clk",       "mclk",      "rz_forced",
                                       "r1_forced",  "clk_forced", "mclk_forced"};
}  // namespace

int xpt_lookup_zolt_state(int character) {
  int c = (character >= 'a' && character <= 'z') ? character - 'a' + 'A' : character;
  if (c == '\0') return 0;
  // The search starts at 1, so "?" finds code 17 and not the placeholder at index 0. A letter d is
  // first raised to D and gives 1.
  for (int code = 1; code <= 17; ++code) {
    if (kStateLetters[code] == c) return code;
  }
  return 0;
}

char xpt_get_zolt_state_ch(int code) { return (code >= 1 && code <= 16) ? kStateLetters[code] : '?'; }

int xpt_zolt_state_is_assign(int code) { return code >= 1 && code <= 7; }

// Code 10 (X) sits inside the compare range but is left out. No code is both a drive and a compare
// state.
int xpt_zolt_state_is_strobe(int code) { return code == 8 || code == 9 || (code >= 11 && code <= 13); }

int xpt_lookup_zolt_direction(const char* word) {
  // The whole word must match, so "IN" gives 0. A null word fails all three comparisons and gives
  // 0 as well.
  if (xpt_strcaseeq(word, "INPUT")) return XPT_ZOLT_INPUT;
  if (xpt_strcaseeq(word, "OUTPUT")) return XPT_ZOLT_OUTPUT;
  if (xpt_strcaseeq(word, "BIDIR")) return XPT_ZOLT_BIDIR;
  return 0;
}

const char* xpt_get_zolt_direction_str(int code) {
  switch (code) {
    case XPT_ZOLT_INPUT: return "input";
    case XPT_ZOLT_OUTPUT: return "output";
    case XPT_ZOLT_BIDIR: return "bidir";
    default: return "ERROR";
  }
}

const char* xpt_get_zolt_track_type_str(int code) { return (code >= 1 && code <= 13) ? kTrackTypes[code - 1] : "ERROR"; }

void xpt_str_zero_zolt_comment(char* line) {
  if (!line) return;
  bool quoted = false;
  bool escaped = false;
  for (char* p = line; *p; ++p) {
    char c = *p;
    // Quotes and escapes are tracked separately, and a comment starts only when neither is active.
    // The line "a#b" x#c, with its first word quoted, is cut after the x.
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\') {
      escaped = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      escaped = false;
    } else if (!quoted && !escaped && (c == '#' || ((c == '-' || c == '/') && p[1] == c))) {
      *p = '\0';
      return;
    }
  }
}
