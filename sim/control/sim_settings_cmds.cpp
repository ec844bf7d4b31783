// The simulation settings commands (see sim_settings_cmds.h).
#include "sim/control/sim_settings_cmds.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/sim_model.h"

namespace {

// The next token; false when there is none. A sign cut off by the token
// reader is joined to the word after it, so that "-1" is one (invalid)
// value in the messages.
bool next_token(const char** cursor, std::string* tok) {
  if (get_token(cursor, *tok, 0) == 0) return false;
  // The token reader can hand back a sign on its own, leaving the cursor on the "1" of "-1"; the
  // two are joined again here. A sign before a blank or the end of the line stays alone, so "- 1"
  // is two tokens.
  if ((*tok == "-" || *tok == "+") && **cursor != ' ' && **cursor != '\t' && **cursor != '\0') {
    std::string rest;
    if (get_token(cursor, rest, 0) > 0) *tok += rest;
  }
  return true;
}

// A whole non-negative number, or -1.
long long number_of(const std::string& tok) {
  // Text the converter rejects becomes -1, so a caller's lower-bound test catches bad text and too
  // small numbers with one message.
  int err = 0;
  int n = sim_get_token_int(tok.c_str(), &err, 0);
  return err ? -1 : n;
}

// Only the first argument is folded, so b must already be in lower case.
bool lower_equal(const std::string& a, const char* b) {
  std::string l;
  for (char c : a) l += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return l == b;
}

// With no argument the flag is only reported. A word that sim_on_word does not accept turns the
// flag off without a message. The format must hold exactly one %s.
void flag_cmd(char* args, int* flag, int* default_mark, const char* format) {
  const char* cursor = args != nullptr ? args : "";
  std::string tok;
  if (next_token(&cursor, &tok)) {
    *flag = sim_on_word(tok) ? 1 : 0;
    // Clearing the mark records that the value now comes from a command; a bare query leaves the
    // mark alone.
    if (default_mark != nullptr) *default_mark = 0;
  }
  std::fprintf(sim_stdout, format, *flag ? "on" : "off");
}

}  // namespace

void debug_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string tok;
  if (next_token(&cursor, &tok)) {
    // Only the low eight bits are stored, as a signed byte: 127 stays 127, 255 is reported as -1
    // and 256 as 0.
    long long n = number_of(tok);
    if (n < 0)
      sim_xpt_err(2, 20400, "Debug value %s must be greater than or equal to 0.", tok.c_str());
    else
      debug = static_cast<int8_t>(static_cast<uint8_t>(n & 0xff));
  }
  std::fprintf(sim_stdout, "Debug value is %d.\n", debug);
}

void maxdelta_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string tok;
  if (next_token(&cursor, &tok)) {
    long long n = number_of(tok);
    // The -1 for unreadable text fails this test too; the smallest value accepted is 3.
    if (n < 3)
      sim_xpt_err(2, 20514, "Max delta value %s must be greater than 2.", tok.c_str());
    else
      max_delta = static_cast<int>(n);
  }
  std::fprintf(sim_stdout, "Max number of delta delays is %d.\n", max_delta);
}

void xaddr_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string tok;
  if (next_token(&cursor, &tok)) {
    long long n = number_of(tok);
    if (n < 0) {
      sim_xpt_err(2, 20511, "RAM X address threshold value %s must be greater than or equal to 0.", tok.c_str());
    } else if (n >= 25) {
      sim_xpt_err(2, 20512, "RAM X address threshold value %s must be less than 25.", tok.c_str());
    } else {
      sim_x_addr_bit_threshold = static_cast<int>(n);
      // The report limit is read only after a valid threshold, 0 to 24. If the limit is refused,
      // the new threshold stays and the old limit remains in force.
      if (next_token(&cursor, &tok)) {
        long long limit = number_of(tok);
        if (limit < 0)
          sim_xpt_err(2, 20513, "RAM X address report value %s must be greater than or equal to 0.", tok.c_str());
        else
          sim_ram_num_xaddr_report_limit = static_cast<uint64_t>(limit);
      }
    }
  }
  std::fprintf(sim_stdout, "RAM X address threshold is %d. The report limit is %lu.\n", sim_x_addr_bit_threshold,
               static_cast<unsigned long>(sim_ram_num_xaddr_report_limit));
  if (sim_ram_num_xaddr_counter != 0)
    std::fprintf(sim_stdout, "The current RAM X address report count is %lu.\n",
                 static_cast<unsigned long>(sim_ram_num_xaddr_counter));
}

void oscillations_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  std::string tok;
  if (next_token(&cursor, &tok)) {
    long long n = number_of(tok);
    if (n < 0) {
      sim_xpt_err(2, 20523, "Oscillations value %s must be greater than or equal to 0.", tok.c_str());
    } else {
      // A threshold of 100 gives a maximum of 120, but with atpg_flag or dfta_flag set the maximum
      // is 0. The test against INT_MAX - 20 keeps the addition from overflowing.
      osc_threshold = static_cast<int>(n);
      // The limit is 20 above the threshold, held at the largest int for a
      // threshold that close to it.
      max_oscillations = (atpg_flag || dfta_flag) ? 0 : osc_threshold > INT_MAX - 20 ? INT_MAX : osc_threshold + 20;
      // Counts gathered under the old threshold are dropped; elements are numbered from 1.
      for (int el = 1; el <= element_count; ++el) el_supp_array[el].osc_count = 0;
      if (next_token(&cursor, &tok)) {
        // The new threshold and the cleared counts are kept even when this option word is not
        // recognised.
        if (lower_equal(tok, "set_to_x") || lower_equal(tok, "settox"))
          oscillation_set_to_x_flag = 1;
        else if (lower_equal(tok, "no_set_to_x") || lower_equal(tok, "nosettox"))
          oscillation_set_to_x_flag = 0;
        else
          sim_xpt_err(2, 20523, "Invalid oscillations command option '%s'. Ignored.", tok.c_str());
      }
    }
  }
  // Worked out on every call, with or without an argument, so the flag follows the threshold: 0
  // clears it, though the maximum may still show 20.
  oscillation_flag = osc_threshold != 0 ? 1 : 0;
  std::fprintf(sim_stdout, "Oscillation threshold is %d.\n", osc_threshold);
  std::fprintf(sim_stdout, "Maximum oscillations  is %d.\n", max_oscillations);
  std::fprintf(sim_stdout, "Oscillation set_to_x option is %s.\n", oscillation_set_to_x_flag ? "on" : "off");
}

void vlbehavior_cmd(char* args) {
  // flag_cmd writes through an int pointer, so the setting goes through a local copy and is stored
  // back, unchanged when no argument was given.
  int flag = vl_bhvr_flag;
  flag_cmd(args, &flag, nullptr, "Verilog flip-flop and latch behavior flag is %s.\n");
  vl_bhvr_flag = flag;
}
void weak_cmos_x_cmd(char* args) {
  flag_cmd(args, &weak_cmos_x_bhvr_flag, nullptr, "Set weak cmos gates to X behavior flag is %s.\n");
}
void supply_bidir_cmd(char* args) {
  flag_cmd(args, &sim_supply_bidir, nullptr, "Force supply strength on bidir pins flag is %s.\n");
}
void unstableshow_cmd(char* args) {
  flag_cmd(args, &unstable_show_events, &unstable_show_default, "Show unstable events flag is %s.\n");
}
void unstablecancel_cmd(char* args) {
  flag_cmd(args, &unstable_cancel_good_events, &unstable_cancel_default, "Cancel unstable good events flag is %s.\n");
}
void unstabledrop_cmd(char* args) {
  flag_cmd(args, &unstable_drop_fault_events, &unstable_drop_default, "Drop unstable fault machines flag is %s.\n");
}

void pwd_cmd(char* args) {
  const char* cursor = args != nullptr ? args : "";
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  // An argument only draws a message; the directory is still printed.
  if (*cursor != '\0') sim_xpt_err(2, 20524, "The 'pwd' command does not take an argument '%s'.", cursor);
  // Holds a path of up to 1022 characters and its terminator. When getcwd fails, for instance on a
  // longer path, the name is printed empty.
  char dir[1023];
  if (getcwd(dir, sizeof dir) == nullptr) dir[0] = '\0';
  std::fprintf(sim_stdout, "Working directory %s.\n", dir);
}
