// The tester vocabulary of timeplates and pattern writers: one-letter pin
// states that drive a value into the device or compare a value coming out,
// pin directions, timeplate track types, and the comment rule of the
// tester-format text files in which timeplates are written.
#pragma once

// Tester pin state codes. Letters are read in either case, printed in upper
// case; 0 means no state.
enum xpt_zolt_state : int {
  XPT_ZOLT_NONE = 0,
  XPT_ZOLT_D = 1,  // drive states 1..7
  XPT_ZOLT_U = 2,
  XPT_ZOLT_N = 3,
  XPT_ZOLT_Z = 4,
  XPT_ZOLT_S = 5,
  XPT_ZOLT_C = 6,
  XPT_ZOLT_P = 7,
  XPT_ZOLT_L = 8,  // compare states 8, 9, 11, 12, 13
  XPT_ZOLT_H = 9,
  XPT_ZOLT_X = 10,  // neither
  XPT_ZOLT_T = 11,
  XPT_ZOLT_Q = 12,
  XPT_ZOLT_R = 13,
  XPT_ZOLT_0 = 14,  // neither, 14..17
  XPT_ZOLT_1 = 15,
  XPT_ZOLT_F = 16,
  XPT_ZOLT_UNKNOWN = 17,  // "?": accepted on input
};

// Pin directions.
enum xpt_zolt_direction : int { XPT_ZOLT_INPUT = 1, XPT_ZOLT_OUTPUT = 2, XPT_ZOLT_BIDIR = 3 };

// Timeplate track types 1..13: out_strobe, in_sample, in_forced, rz, r1, rc,
// sbc, clk, mclk, rz_forced, r1_forced, clk_forced, mclk_forced.
enum xpt_zolt_track_type : int {
  XPT_TRACK_OUT_STROBE = 1,
  XPT_TRACK_IN_SAMPLE = 2,
  XPT_TRACK_IN_FORCED = 3,
  XPT_TRACK_RZ = 4,
  XPT_TRACK_R1 = 5,
  XPT_TRACK_RC = 6,
  XPT_TRACK_SBC = 7,
  XPT_TRACK_CLK = 8,
  XPT_TRACK_MCLK = 9,
  XPT_TRACK_RZ_FORCED = 10,
  XPT_TRACK_R1_FORCED = 11,
  XPT_TRACK_CLK_FORCED = 12,
  XPT_TRACK_MCLK_FORCED = 13,
};

// The state code of a state letter (either case), 0 for any other character.
int xpt_lookup_zolt_state(int character);

// The letter of a state code; '?' for every code outside 1..16.
char xpt_get_zolt_state_ch(int code);

// 1 for the drive states 1..7, else 0.
int xpt_zolt_state_is_assign(int code);

// 1 for the compare states 8, 9, 11, 12 and 13, else 0.
int xpt_zolt_state_is_strobe(int code);

// 1, 2 or 3 for "INPUT", "OUTPUT", "BIDIR" (any case); 0 for any other word
// or null.
int xpt_lookup_zolt_direction(const char* word);

// "input", "output", "bidir" for 1, 2, 3; "ERROR" otherwise.
const char* xpt_get_zolt_direction_str(int code);

// The keyword of a track type 1..13; "ERROR" otherwise.
const char* xpt_get_zolt_track_type_str(int code);

// Cuts a tester-format line where its comment begins ("#", "--" or "//"
// outside double quotes and outside an escaped identifier, which runs from a
// backslash to the next white space). A null or empty line is left alone.
void xpt_str_zero_zolt_comment(char* line);
