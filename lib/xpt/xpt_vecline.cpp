// Vector-file line helpers: see xpt_vecline.h.
#include "lib/xpt/xpt_vecline.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "lib/xpt/xpt_err.h"

namespace {

// Letters and names of the logic states 0 to 22.
constexpr char kStateLetters[] = "01XLHWVAZNPQJGKRFTBDEUC";
// The index is the state code, in step with kStateLetters: code 3 is the letter L and the name P0.
// A change to one table needs the same change in the other.
constexpr const char* kStateNames[] = {"A0",  "A1",  "AX",  "P0",  "P1",  "PX",  "F0",  "F1",
                                       "FX",  "AP0", "AP1", "PF0", "PF1", "AF0", "AF1", "PFX",
                                       "FPX", "AFX", "FAX", "APX", "PAX", "U",   "C"};
// This is the bound for both tables and must equal their entry count. Codes run from 0 to 22, so
// XPT_VEC_NO_STATE (23) falls just outside.
constexpr int kStates = 23;

// A text shorter than the word fails at its own terminator, so nothing beyond it is read.
bool starts_with_ci(const char* text, const char* word) {
  for (; *word; ++word, ++text) {
    if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*word))) {
      return false;
    }
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int xpt_get_vec_file_line(xpt_file_buf* buf) { return xpt_get_nocom_line(buf, '!'); }

int xpt_get_vec_line_type(const char* line) {
  if (!line) return XPT_VEC_STATE_LINE;
  while (*line == ' ' || *line == '\t') ++line;
  // No keyword is a prefix of another, so the order of these tests does not matter. Each holds an
  // S or an O, which kStateLetters lacks, so a line made only of state letters cannot match.
  if (starts_with_ci(line, "SCAN_IN")) return XPT_VEC_SCAN_IN_LINE;
  if (starts_with_ci(line, "STROBE_IDDQ")) return XPT_VEC_STROBE_IDDQ_LINE;
  if (starts_with_ci(line, "BUS")) return XPT_VEC_BUS_LINE;
  if (starts_with_ci(line, "VECTOR")) return XPT_VEC_VECTOR_LINE;
  return XPT_VEC_STATE_LINE;
}

int xpt_count_vec_file(const char* file_name, int* state_lines, int* scan_in_lines,
                       int* strobe_iddq_lines, int* other_lines) {
  xpt_file_buf buf;
  if (xpt_open_file_buf(&buf, file_name, "r", nullptr) != 0) {
    xpt_free_file_buf_mem(&buf);
    return -1;
  }
  *state_lines = *scan_in_lines = *strobe_iddq_lines = *other_lines = 0;
  while (xpt_get_vec_file_line(&buf) == 1) {
    unsigned time = 0;
    // The value is not used; the call is made to blank the field, because the type test looks at
    // the line start. "@100 SCAN_IN" becomes blanks and SCAN_IN, and counts as a scan-in line.
    xpt_get_vec_time_field(&buf, &time);
    switch (xpt_get_vec_line_type(buf.line)) {
      case XPT_VEC_STATE_LINE: ++*state_lines; break;
      case XPT_VEC_SCAN_IN_LINE: ++*scan_in_lines; break;
      case XPT_VEC_STROBE_IDDQ_LINE: ++*strobe_iddq_lines; break;
      default: ++*other_lines; break;
    }
  }
  // Taken before the buffer is closed and its memory freed.
  const int lines = buf.line_num;
  xpt_close_file_buf(&buf);
  xpt_free_file_buf_mem(&buf);
  return lines;
}

int xpt_get_vec_time_field(xpt_file_buf* buf, unsigned* value) {
  *value = 0;
  char* at = buf->line ? std::strchr(buf->line, '@') : nullptr;
  if (!at) return 0;
  char* p = at + 1;
  while (*p == ' ') ++p;
  if (!is_digit(*p)) return 0;
  std::uint64_t v = 0;
  int digits = 0;
  for (; is_digit(*p); ++p) {
    // Ten digits at most keep v below 10000000000, well within 64 bits. Leading zeros count as
    // digits too.
    if (++digits > 10) return 0;
    v = v * 10 + static_cast<unsigned>(*p - '0');
  }
  // Ten digits can still exceed 32 bits: 4294967295 is accepted, 4294967296 is refused with the
  // line unchanged.
  if (v > UINT32_MAX) return 0;
  if (*p != ' ' && *p != '\0') {
    xpt_err(stdout, 2, 502000, "Time or address field delimiter not found in %s at line %d.\n",
            buf->file_name ? buf->file_name : "", buf->line_num);
  }
  // Blanks replace the field instead of closing the gap, so the remaining characters keep their
  // columns. "@12X" becomes three blanks and X.
  for (char* q = at; q < p; ++q) *q = ' ';
  *value = static_cast<unsigned>(v);
  return 1;
}

char xpt_get_vec_state_ch(int state) { return state >= 0 && state < kStates ? kStateLetters[state] : 'e'; }

const char* xpt_get_logic_state_st(int state) {
  return state >= 0 && state < kStates ? kStateNames[state] : "error";
}

int xpt_lookup_vec_state_ch(char letter) {
  if (letter == '\0') return XPT_VEC_NO_STATE;
  const char* p = std::strchr(kStateLetters, letter);
  return p ? static_cast<int>(p - kStateLetters) : XPT_VEC_NO_STATE;
}

int xpt_lookup_vec_state_st(const char* text) {
  if (!text) return XPT_VEC_NO_STATE;
  // One character decides here, whatever follows it. A lower-case x or z is not taken and matches
  // no name below either.
  switch (*text) {
    case '0': return 0;
    case '1': return 1;
    case 'X': return 2;
    case 'Z': return 8;
    default: break;
  }
  // No name is a prefix of another, so at most one can match. "ap0" gives 9, and a text that
  // starts with c gives 22.
  for (int s = 0; s < kStates; ++s) {
    if (starts_with_ci(text, kStateNames[s])) return s;
  }
  if (starts_with_ci(text, "SA0")) return 0;
  if (starts_with_ci(text, "SA1")) return 1;
  return XPT_VEC_NO_STATE;
}
