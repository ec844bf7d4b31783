// JEDEC field helpers: classify the fields of a JEDEC fuse-map file (read
// with xpt_get_jedec_field), read the numbers of its Q fields and its test
// vectors (V fields), and translate between the suite's logic states and the
// JEDEC test-vector characters. Nothing is printed; results tell failures.
#pragma once

// Field type codes: the alphabet position of the identifier letter.
inline constexpr int XPT_JEDEC_A = 1, XPT_JEDEC_C = 3, XPT_JEDEC_D = 4, XPT_JEDEC_F = 6,
                     XPT_JEDEC_G = 7, XPT_JEDEC_L = 12, XPT_JEDEC_N = 14, XPT_JEDEC_P = 16,
                     XPT_JEDEC_Q = 17, XPT_JEDEC_R = 18, XPT_JEDEC_S = 19, XPT_JEDEC_T = 20,
                     XPT_JEDEC_V = 22, XPT_JEDEC_X = 24, XPT_JEDEC_QF = 31, XPT_JEDEC_QP = 32,
                     XPT_JEDEC_QV = 33, XPT_JEDEC_STX = 81, XPT_JEDEC_ETX = 82;

// The type code of a field: white space before the identifier is skipped;
// a Q field gives 31, 32 or 33 by the letter after the Q (F, P, V), else 17;
// 0 for an unknown identifier (letters compare exactly, upper case).
int xpt_get_jedec_field_type(const char* field);

// The decimal number of a Q field, after the Q and its subtype letter, up to
// "*" or the first non-digit; -1 when the field is not a Q field, holds no
// digits, or the number does not fit in an int.
int xpt_get_jedec_q_field_value(const char* field);

// Reads a V field for a device of n pins into *states (allocated with n + 1
// bytes with sf_malloc when null, which the caller then frees with sf_free;
// cleared first):
// the states in upper case, translated as xpt_lookup_jedec_vec_state does.
// Returns the vector number (the digits directly after the V; -1 when there
// are none), or -1 when the field is not a V field, holds a character that is
// not a test-vector state, or does not hold exactly n states.
int xpt_get_jedec_test_vector_field(const char* field, int n, char** states);

// The type code of an identifier character; 0 for an unknown one.
int xpt_lookup_jedec_field_type(char identifier);

// The identifier character of a type code (STX for 81, ETX for 82); 'e' for
// any other code, the Q subtypes 31 to 33 included.
char xpt_get_jedec_field_type_ch(int type);

// The test-vector character of a JEDEC state code 0 to 23 ("0".."9", B, C, D,
// F, H, K, L, N, P, R, T, U, X, Z); 'e' for an unknown code.
char xpt_get_jedec_vec_state_ch(int state);

// The JEDEC state code of an input character: "0" 0, "1" 1, and in either
// case F 13, H 14, L 16, N 17, X 22, Z 23; 24 for any other character.
int xpt_lookup_jedec_vec_state(char ch);

// The test-vector state of a pin that the tester may drive (logic state
// `drive`) and observe (expected logic state `expect`): 0 or 1 when both
// agree, L (16) or H (14) for an expected 0 or 1 with a passive or floating
// drive (states 3 to 8), Z (23) when both are floating (6 to 8), F (13) for a
// floating drive with any other expected state, X (22) otherwise.
int xpt_get_jedec_combined_state(int drive, int expect);
