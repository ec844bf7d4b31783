// The words of the two strobe-check commands, check_strobe_iddq and
// check_toggle_strobe: both set the same four validation settings of their
// strobe (IDDQ or toggle select) from the same words.
#pragma once

#include <cstdint>

// The validation settings of one kind of strobe.
struct sim_strobe_check_settings {
  int32_t* level;          // 0 off, 1 on, 2 all
  int32_t* report;         // 0 off, 1 summary, 2 all
  int32_t* allow_events;   // quiescence checks let pending events pass
  int32_t* allow_charged;  // quiescence checks let charged nets pass
};

// Reads a check command's argument text into `s`. The first word sets the
// level: an on word (sim_on_word) 1; "all", or a word beginning with "2",
// "A" or "a", 2; anything else 0. Each later word sets the report (off,
// on or summary, all) or an allowance (allow_events, no_allow_events,
// allow_charged, no_allow_charged); any other word is warning
// `bad_word_number` "Invalid <command> command option '<word>'. Ignored."
// No words change nothing.
void sim_read_strobe_check_words(char* args, const sim_strobe_check_settings& s, const char* command,
                                 int bad_word_number);
