// JEDEC field helpers: see xpt_jedec.h.
#include "lib/xpt/xpt_jedec.h"

#include <climits>
#include <cstdlib>

#include "lib/xpt/xpt_sf.h"
#include <cstring>

namespace {

// Parses single fields of a JEDEC file from text and keeps no state between calls. The first
// character after white space gives the type code, and the Q and V readers check that code before
// they read on, so a null or wrong field gives -1. Vector characters are turned into codes and
// back through this table, which brings them to upper case. The index is the code, so the order
// must stay.
constexpr char kVecStateChars[] = "0123456789BCDFHKLNPRTUXZ";  // codes 0 to 23

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; }

const char* skip_white(const char* s) {
  while (is_white(*s)) ++s;
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at *p (advancing it): the number, or -1 when there are no
// digits, more than 31 of them, or a number beyond an int.
int read_number(const char*& p) {
  long long value = 0;
  int digits = 0;
  bool too_big = false;
  for (; is_digit(*p); ++p, ++digits) {
    // Growth stops once value has passed INT_MAX, so the product fits a long long however many
    // digits follow; the loop still moves p past them. Leading zeros count toward the 31 digits.
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
    if (value > INT_MAX || digits >= 31) too_big = true;
  }
  if (digits == 0 || too_big) return -1;
  return static_cast<int>(value);
}

}  // namespace

int xpt_lookup_jedec_field_type(char identifier) {
  switch (identifier) {
    case 'A': return XPT_JEDEC_A;
    case 'C': return XPT_JEDEC_C;
    case 'D': return XPT_JEDEC_D;
    case 'F': return XPT_JEDEC_F;
    case 'G': return XPT_JEDEC_G;
    case 'L': return XPT_JEDEC_L;
    case 'N': return XPT_JEDEC_N;
    case 'P': return XPT_JEDEC_P;
    case 'Q': return XPT_JEDEC_Q;
    case 'R': return XPT_JEDEC_R;
    case 'S': return XPT_JEDEC_S;
    case 'T': return XPT_JEDEC_T;
    case 'V': return XPT_JEDEC_V;
    case 'X': return XPT_JEDEC_X;
    case 2: return XPT_JEDEC_STX;
    case 3: return XPT_JEDEC_ETX;
    default: return 0;
  }
}

char xpt_get_jedec_field_type_ch(int type) {
  switch (type) {
    case XPT_JEDEC_STX: return 2;
    case XPT_JEDEC_ETX: return 3;
    default:
      // The lookup has to confirm the letter: 2 would be B, which is no identifier, so it gives
      // 'e', while 17 gives Q.
      if (type >= 1 && type <= 26 && xpt_lookup_jedec_field_type(static_cast<char>('A' + type - 1)) == type) {
        return static_cast<char>('A' + type - 1);
      }
      return 'e';
  }
}

int xpt_get_jedec_field_type(const char* field) {
  if (!field) return 0;
  const char* p = skip_white(field);
  const int type = xpt_lookup_jedec_field_type(*p);
  if (type != XPT_JEDEC_Q) return type;
  switch (p[1]) {
    case 'F': return XPT_JEDEC_QF;
    case 'P': return XPT_JEDEC_QP;
    case 'V': return XPT_JEDEC_QV;
    default: return XPT_JEDEC_Q;
  }
}

int xpt_get_jedec_q_field_value(const char* field) {
  const int type = xpt_get_jedec_field_type(field);
  if (type != XPT_JEDEC_QF && type != XPT_JEDEC_QP && type != XPT_JEDEC_QV) return -1;
  // The number follows the Q and its subtype letter, wherever white space
  // before the field put them.
  const char* p = skip_white(field) + 2;
  return read_number(p);
}

int xpt_get_jedec_test_vector_field(const char* field, int n, char** states) {
  if (!states || n < 0) return -1;
  // The extra byte keeps a terminating zero behind the states; a buffer supplied by the caller
  // needs that room too.
  const std::size_t room = static_cast<std::size_t>(n) + 1;
  if (!*states) *states = static_cast<char*>(sf_malloc(room));
  if (!*states) return -1;
  std::memset(*states, 0, room);
  if (!field) return -1;
  const char* p = skip_white(field);
  if (xpt_lookup_jedec_field_type(*p) != XPT_JEDEC_V) return -1;
  ++p;
  // White space must part the number from a vector that starts with 0 or 1: V0001 01HL with n = 4
  // gives 1 and the states 01HL.
  const int number = read_number(p);
  int count = 0;
  for (; *p && *p != '*'; ++p) {
    if (is_white(*p)) continue;
    const int code = xpt_lookup_jedec_vec_state(*p);
    // The count is tested before the write, so a surplus state cannot overwrite the terminating
    // zero.
    if (code == 24 || count == n) return -1;
    (*states)[count++] = xpt_get_jedec_vec_state_ch(code);
  }
  return count == n ? number : -1;
}

char xpt_get_jedec_vec_state_ch(int state) {
  return state >= 0 && state <= 23 ? kVecStateChars[state] : 'e';
}

int xpt_lookup_jedec_vec_state(char ch) {
  switch (ch) {
    case '0': return 0;
    case '1': return 1;
    case 'F': case 'f': return 13;
    case 'H': case 'h': return 14;
    case 'L': case 'l': return 16;
    case 'N': case 'n': return 17;
    case 'X': case 'x': return 22;
    case 'Z': case 'z': return 23;
    default: return 24;
  }
}

int xpt_get_jedec_combined_state(int drive, int expect) {
  // States 6 to 8 are weak and floating at once: drive 7 gives 16 for an expected 0 but 23 for an
  // expected 6.
  const bool drive_weak = drive >= 3 && drive <= 8;
  const bool drive_floating = drive >= 6 && drive <= 8;
  switch (expect) {
    case 0: return drive == 0 ? 0 : drive_weak ? 16 : 22;
    case 1: return drive == 1 ? 1 : drive_weak ? 14 : 22;
    case 6: case 7: case 8: return drive_floating ? 23 : 22;
    default: return drive_floating ? 13 : 22;
  }
}
