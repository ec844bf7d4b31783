// The QVTL tester program writer (see sim_qvtl.h).
#include "sim/testmode/sim_qvtl.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/xpt_zolt.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_timepl_data.h"
#include "sim/sim_vec.h"
#include "sim/testmode/sim_pattern_frame.h"

// Turns the current timeplate and the simulated pin states into QVTL text in two phases. For a new
// file, the header function sorts the port pins into groups that share timing sets, keeps the
// result in the file-local `qvtl` record and prints it. After that, each vector call turns pin
// states into letters, taking channels and track types from the timeplate and not from that
// record. In the analysis, warnings go on with a replacement value, while errors switch the output
// off. Both phases do nothing while qvtl_file is null, so the end function, which clears it, also
// stops later vectors.
FILE* qvtl_file = nullptr;
char* qvtl_file_name = nullptr;
// Raised by print_qvtl_vector. sim_print_qvtl_file reads it to decide whether closing statements
// are due and sets it to 0 when it disables the output.
int32_t qvtl_file_vector_count = 0;

namespace {

enum { KIND_DT = 0, KIND_PP = 1, KIND_NP = 2, KIND_STB = 3 };
enum { GROUP_INPUT = 0, GROUP_OUTPUT = 1, GROUP_BIDIRECT = 2 };
constexpr int kLineLetters = 70;  // letters per vector line, names per ASSIGN block

// Track types beyond the two the timeplate header names.
constexpr int TRACK_RZ = 4, TRACK_R1 = 5, TRACK_CLK = 8, TRACK_RZ_FORCED = 10, TRACK_R1_FORCED = 11;

// Time and width are already in QVTL units, so they are whole numbers and can be compared with ==.
// Pins at times 1231 and 1239 both become 123 and share a set when kind and width agree too.
struct qvtl_timeset {
  int32_t number;
  int32_t timing;
  int32_t kind;
  double time, width;
};
// A direction the kind does not have holds -1: in_ts for an output group, out_ts for an input
// group.
struct qvtl_pin_group {
  int kind;
  int in_ts, out_ts;
  std::vector<int> nets;
};
struct qvtl_const {
  int net, value;
};

// The header analysis of the current file.
struct {
  double cycle = 0;
  std::vector<qvtl_timeset> timesets;
  std::vector<qvtl_pin_group> groups;
  std::vector<qvtl_const> consts;
  // Outputs whose track has no strobe edge; they join no group and are listed under MASK instead.
  std::vector<int> masks;
} qvtl;

// Letter rows indexed by logic state: drive, rz, r1, strobe.
enum { ROW_DRIVE = 0, ROW_RZ = 1, ROW_R1 = 2, ROW_STROBE = 3 };
// The row picks the column of both tables: a high state on ROW_RZ gives 'P', a low state on ROW_R1
// gives 'N'. The LS_F states give 'Z' and the remaining states 'X', whatever the row. The row is
// not checked and must be 0 to 3.
char qvtl_state_letter(int row, int state) {
  static const char zero[] = {'0', '0', 'N', 'L'};
  static const char one[] = {'1', 'P', '1', 'H'};
  switch (state) {
    case LS_A0: case LS_P0: case LS_AP0: return zero[row];
    case LS_A1: case LS_P1: case LS_AP1: return one[row];
    case LS_F0: case LS_F1: case LS_FX: return 'Z';
    default: return 'X';
  }
}

const char* pin_name(int net) { return sim_get_net_name(net); }

// Simulation time in QVTL units (tens, rounded down); `dropped` when a
// remainder was lost.
double to_qvtl(double t, bool* dropped) {
  // For 1234 the remainder is 4, so `dropped` becomes true and the result is 123.
  const double rem = std::fmod(t, 10.0);
  *dropped = rem != 0;
  return (t - rem) / 10.0;
}

// Returns the number of an equal set or adds a new one. Strobes count from 7 and inputs from 1,
// each in their own range: three different strobe timings get 7, 8 and 109, and a seventh input
// timing gets 207. Running out of numbers is only a warning; the set is still stored and printed
// under the high number.
int find_qvtl_timeset(int kind, double time, double width, int net) {
  int max_stb = 6, max_in = 0;
  for (const qvtl_timeset& t : qvtl.timesets) {
    if (t.kind == kind && t.time == time && t.width == width) return t.number;
    if (t.kind == KIND_STB) {
      if (t.number > max_stb) max_stb = t.number;
    } else if (t.number > max_in) {
      max_in = t.number;
    }
  }
  int number;
  if (kind == KIND_STB) {
    number = max_stb + 1;
    if (number > 8) {
      // The jump happens once: with 109 stored, max_stb is 109 and the next strobe set becomes
      // 110, so strobe numbers stay distinct.
      if (number < 109) number = 109;
      sim_xpt_err(2, 22618,
                  "QVTL output TIMESET number exceeds 8. Pin %s. Timeplate %s.\nPlease reduce the number of different "
                  "TIMESETs required to be built from the Timeplate.",
                  pin_name(net), sim_pattern_timeplate_name());
    }
  } else {
    number = max_in + 1;
    if (number > 6) {
      if (number < 207) number = 207;
      sim_xpt_err(2, 22619,
                  "QVTL input TIMESET number exceeds 6. Pin %s. Timeplate %s.\nPlease reduce the number of different "
                  "TIMESETs required to be built from the Timeplate.",
                  pin_name(net), sim_pattern_timeplate_name());
    }
  }
  qvtl.timesets.push_back({number, 1, kind, time, width});
  return number;
}

// Compares only the sets that the kind uses, and puts the net into the first group that matches or
// into a new one. Groups stay in the order in which their first pin was met, and the header prints
// them in that order.
void add_qvtl_pin_to_group(int kind, int in_ts, int out_ts, int net) {
  for (qvtl_pin_group& g : qvtl.groups) {
    if (g.kind != kind) continue;
    if ((kind == GROUP_INPUT && g.in_ts == in_ts) || (kind == GROUP_OUTPUT && g.out_ts == out_ts) ||
        (kind == GROUP_BIDIRECT && g.in_ts == in_ts && g.out_ts == out_ts)) {
      // A net that occurs twice in the port vector is written once in its group.
      for (int n : g.nets)
        if (n == net) return;
      g.nets.push_back(net);
      return;
    }
  }
  qvtl.groups.push_back({kind, in_ts, out_ts, {net}});
}

bool is_strobe_state(int s) { return s == ZS_L || s == ZS_H || s == ZS_T || s == ZS_Q || s == ZS_R; }

// The strobe timing of an output track: false on an error; *found false
// when the track has no strobe edge.
bool get_qvtl_strobe_timing(const timepl_track* track, int net, bool* found, double* time, double* width) {
  *found = false;
  if (track == nullptr) {
    sim_xpt_err(3, 22605, "Missing output channel for QVTL. Pin %s. Timeplate %s.", pin_name(net), sim_pattern_timeplate_name());
    return false;
  }
  double t = 0, w = 0;
  for (const timepl_edge* e = track->edges; e != nullptr; e = e->next) {
    if (!is_strobe_state(e->zolt_state)) continue;
    // A timing set holds one strobe time and one width, so a second strobe edge cannot be
    // expressed and fails the pin.
    if (*found) {
      sim_xpt_err(3, 22606, "Multiple output strobes invalid for QVTL. Pin %s. Timeplate %s.", pin_name(net),
                  sim_pattern_timeplate_name());
      return false;
    }
    *found = true;
    t = e->start_time;
    // The end time is inclusive: a strobe from 400 to 499 is 100 wide, which becomes 10 QVTL
    // units. An edge strobe has width 0.
    w = e->is_edge ? 0 : e->end_time - e->start_time + 1;
  }
  // Still a success, but *time and *width stay untouched, so the caller must test *found before
  // using them.
  if (!*found) {
    sim_xpt_err(2, 22607, "Missing strobe event for QVTL. Pin %s. Timeplate %s.", pin_name(net), sim_pattern_timeplate_name());
    return true;
  }
  bool dropped = false;
  // Made from the unrounded time, so that the warning can show the value before and after
  // rounding.
  std::string text = sim_make_zolt_time_str(t);
  *time = to_qvtl(t, &dropped);
  if (dropped)
    sim_xpt_err(2, 22608, "Strobe event time %s rounded to %6.0f for QVTL. Pin %s. Timeplate %s.", text.c_str(),
                *time, pin_name(net), sim_pattern_timeplate_name());
  text = sim_make_zolt_time_str(w);
  *width = to_qvtl(w, &dropped);
  if (dropped)
    sim_xpt_err(2, 22609, "Strobe event width %s rounded to %6.0f for QVTL. Pin %s. Timeplate %s.", text.c_str(),
                *width, pin_name(net), sim_pattern_timeplate_name());
  return true;
}

// The drive timing of an input track: false on an error.
bool get_qvtl_drive_timing(const timepl_track* track, int net, int* kind, double* time, double* width) {
  if (track == nullptr) {
    sim_xpt_err(3, 22610, "Missing input channel for QVTL. Pin %s. Timeplate %s.", pin_name(net), sim_pattern_timeplate_name());
    return false;
  }
  *kind = KIND_DT;
  // These zeros remain when no edge qualifies. With the kind reset to KIND_DT below, such a pin
  // ends up in the preset timing set 0.
  double t = 0, w = 0;
  int hits = 0, repeat_number = 0;
  const int type = track->track_type;
  for (const timepl_edge* e = track->edges; e != nullptr; e = e->next) {
    const int s = e->zolt_state;
    bool qualifies = false, with_width = true;
    // The track type fixes the kind and the edge states that count as assigning data. Sample and
    // forced tracks record only a time, the others also the width of the assigning edge.
    switch (type) {
      case TRACK_IN_SAMPLE: case TRACK_IN_FORCED:
        qualifies = s >= ZS_D && s <= ZS_C;
        with_width = false;
        repeat_number = 22611;
        break;
      case TRACK_RZ: case TRACK_RZ_FORCED:
        *kind = KIND_PP;
        qualifies = s == ZS_S || s == ZS_C || s == ZS_U;
        repeat_number = 22612;
        break;
      case TRACK_R1: case TRACK_R1_FORCED:
        *kind = KIND_NP;
        qualifies = s == ZS_S || s == ZS_C || s == ZS_D;
        repeat_number = 22613;
        break;
      case TRACK_CLK:
        // These tests run for each edge, also for those that do not qualify, so the last ZS_U or
        // ZS_D edge decides the kind. The edges ZS_U, ZS_S give KIND_NP with the time and width of
        // ZS_S; a lone ZS_S gives KIND_PP.
        if (hits == 0 && *kind == KIND_DT) *kind = KIND_PP;
        if (s == ZS_U) *kind = KIND_NP;
        if (s == ZS_D) *kind = KIND_PP;
        qualifies = s == ZS_S || s == ZS_C;
        repeat_number = 22622;
        break;
      default:
        break;
    }
    if (!qualifies) continue;
    // Warns once, at the second hit, however many follow. The last qualifying edge wins, as it
    // overwrites t and w.
    if (++hits == 2)
      sim_xpt_err(2, repeat_number, "Multiple assign events invalid for QVTL. Pin %s. Timeplate %s.", pin_name(net),
                  sim_pattern_timeplate_name());
    t = e->start_time;
    w = with_width ? e->end_time - e->start_time + 1 : 0;
  }
  const bool known = type == TRACK_IN_SAMPLE || type == TRACK_IN_FORCED || type == TRACK_RZ ||
                     type == TRACK_RZ_FORCED || type == TRACK_R1 || type == TRACK_R1_FORCED || type == TRACK_CLK;
  // Returning true with zeros lets the header go on, with the pin in timing set 0.
  if (!known) {
    sim_xpt_err(2, 22614, "Input track type %s invalid for QVTL. Pin %s. Timeplate %s.",
                xpt_get_zolt_track_type_str(type), pin_name(net), sim_pattern_timeplate_name());
    *kind = KIND_DT;
    *time = 0;
    *width = 0;
    return true;
  }
  if (hits == 0) {
    sim_xpt_err(2, 22615, "Missing assign event for QVTL. Pin %s. Timeplate %s.", pin_name(net), sim_pattern_timeplate_name());
    *kind = KIND_DT;
  }
  bool dropped = false;
  std::string text = sim_make_zolt_time_str(t);
  *time = to_qvtl(t, &dropped);
  if (dropped)
    sim_xpt_err(2, 22616, "Assign event time %s rounded to %6.0f for QVTL. Pin %s. Timeplate %s.", text.c_str(),
                *time, pin_name(net), sim_pattern_timeplate_name());
  text = sim_make_zolt_time_str(w);
  *width = to_qvtl(w, &dropped);
  if (dropped)
    sim_xpt_err(2, 22617, "Assign event width %s rounded to %6.0f for QVTL. Pin %s. Timeplate %s.", text.c_str(),
                *width, pin_name(net), sim_pattern_timeplate_name());
  return true;
}

// Puts one port pin into a group or the mask list. A channel that is its own companion has one
// direction; one with a different companion is bidirectional and needs both a strobe and a drive
// set. A false result makes the whole header fail.
bool classify_qvtl_pin(int net) {
  int type = 0;
  if (sim_get_net_timepl_type(net, &type) == 0 || type == 0) return false;
  const timepl_chan* c = sim_get_net_timepl_chan_ptr(net);
  if (c == nullptr) return false;
  double time = 0, width = 0;
  if (c->net == c->companion) {
    if (type == TRACK_OUT_STROBE) {
      bool found = false;
      if (!get_qvtl_strobe_timing(c->out_track, net, &found, &time, &width)) return false;
      if (!found) {
        qvtl.masks.push_back(net);
        return true;
      }
      add_qvtl_pin_to_group(GROUP_OUTPUT, -1, find_qvtl_timeset(KIND_STB, time, width, net), net);
      return true;
    }
    int kind = KIND_DT;
    if (!get_qvtl_drive_timing(c->in_track, net, &kind, &time, &width)) return false;
    add_qvtl_pin_to_group(GROUP_INPUT, find_qvtl_timeset(kind, time, width, net), -1, net);
    return true;
  }
  if (c->bidir_track != nullptr) {
    sim_xpt_err(3, 22603, "Intra-cycle bidir channel invalid for QVTL. Pin %s. Timeplate %s.", pin_name(net),
                sim_pattern_timeplate_name());
    return false;
  }
  bool found = false;
  if (!get_qvtl_strobe_timing(c->out_track, net, &found, &time, &width)) return false;
  // A bidirectional group needs a strobe set, so a missing strobe is an error here, while a plain
  // output is only masked.
  if (!found) {
    sim_xpt_err(3, 22604, "Bidir channel without strobe state. Pin %s. Timeplate %s.", pin_name(net), sim_pattern_timeplate_name());
    return false;
  }
  // Must come before the drive timing is read, because that call overwrites time and width.
  const int out_ts = find_qvtl_timeset(KIND_STB, time, width, net);
  int kind = KIND_DT;
  if (!get_qvtl_drive_timing(c->in_track, net, &kind, &time, &width)) return false;
  add_qvtl_pin_to_group(GROUP_BIDIRECT, find_qvtl_timeset(kind, time, width, net), out_ts, net);
  return true;
}

bool build_qvtl_timing() {
  // The record outlives a file; without clearing, the groups and sets of an earlier header would
  // be printed again.
  qvtl.groups.clear();
  qvtl.timesets.clear();
  qvtl.consts.clear();
  qvtl.masks.clear();
  const double period = sim_timepl_ptr != nullptr ? sim_timepl_ptr->period : 0;
  bool dropped = false;
  qvtl.cycle = to_qvtl(period, &dropped);
  if (dropped) {
    const std::string text = sim_make_zolt_time_str(period);
    sim_xpt_err(2, 22602, "Timeplate %s period %s rounded to QVTL cycle %6.0f.", sim_pattern_timeplate_name(), text.c_str(), qvtl.cycle);
  }
  // Entered first, so that pins with KIND_DT at time 0 find it and get number 0. The header prints
  // sets from index 1 on and so leaves this one out; it must stay the first element.
  qvtl.timesets.push_back({0, 1, KIND_DT, 0, 0});
  bool ok = true;
  for (int net : sim_pattern_nets()) {
    if (net_array[net].flags & SIM_NET_SUPPLY1) {
      qvtl.consts.push_back({net, 1});
    } else if (net_array[net].flags & SIM_NET_SUPPLY0) {
      qvtl.consts.push_back({net, 0});
    } else if (sim_get_net_timepl_chan_ptr(net) != nullptr) {
      // The loop goes on after a failed pin, so that one run reports the errors of the other pins
      // too.
      if (!classify_qvtl_pin(net)) ok = false;
    }
  }
  return ok;
}

void print_qvtl_assign(FILE* f) {
  std::fputs("\nASSIGN\n", f);
  int count = 0;
  bool first = true;
  for (int net : sim_pattern_nets()) {
    if (sim_pattern_supply_net(net)) continue;
    // The separator is written ahead of a name and belongs to the one before it. The 71st name
    // finds count at 70 and ends the block with ':' instead of ','; the last name gets its ';'
    // after the loop.
    if (!first) std::fputs(count == kLineLetters ? ":\n" : ",\n", f);
    if (count == kLineLetters) count = 0;
    std::string name = pin_name(net);
    // The cast is needed because toupper is undefined for negative char values.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::fprintf(f, "  %s", name.c_str());
    ++count;
    first = false;
  }
  std::fputs(";\n", f);
}

// The letter of one pin in the current vector.
char vector_letter(int net, int type, const timepl_chan* c) {
  const int s = sim_get_net_timepl_strobe_state(net, 1);
  char letter;
  if (c->net == c->companion) {
    switch (type) {
      case TRACK_OUT_STROBE: return qvtl_state_letter(ROW_STROBE, s);
      case TRACK_IN_SAMPLE: case TRACK_IN_FORCED: letter = qvtl_state_letter(ROW_DRIVE, s); break;
      case TRACK_RZ: case TRACK_RZ_FORCED: letter = qvtl_state_letter(ROW_RZ, s); break;
      case TRACK_R1: case TRACK_R1_FORCED: letter = qvtl_state_letter(ROW_R1, s); break;
      default: letter = 'X'; break;
    }
  } else {
    // For a bidirectional pin the companion net holds the driven value. While it is in an LS_F
    // state the pin shows its strobe letter, otherwise the drive letter of the companion's state.
    const int cs = sim_get_net_timepl_strobe_state(c->companion, 0);
    if (cs == LS_F0 || cs == LS_F1 || cs == LS_FX) return qvtl_state_letter(ROW_STROBE, s);
    letter = qvtl_state_letter(ROW_DRIVE, cs);
  }
  // Strobe letters have returned above, so an 'X' or 'Z' there is written as it is. Only a drive
  // letter is replaced and reported.
  if (letter == 'X') {
    sim_xpt_err(2, 22620, "Invalid X QVTL input state at pin %s during vector %d.\nChanged to '.' (no change).",
                pin_name(net), vector_count);
    return '.';
  }
  if (letter == 'Z') {
    sim_xpt_err(2, 22621, "Invalid Z QVTL input state at pin %s during vector %d.\nChanged to '.' (no change).",
                pin_name(net), vector_count);
    return '.';
  }
  return letter;
}

void print_qvtl_vector(FILE* f) {
  ++qvtl_file_vector_count;
  std::string line;
  int count = 0;
  sim_for_each_pattern_pin([&](int net, int type, const timepl_chan* c) {
    // Tested before a letter is added, so 140 pins fill two lines without an empty third one.
    if (count == kLineLetters) {
      line += '\n';
      count = 0;
    }
    line += vector_letter(net, type, c);
    ++count;
  });
  line += ";\n";
  std::fputs(line.c_str(), f);
}

}  // namespace

void sim_print_qvtl_header() {
  if (qvtl_file == nullptr) return;
  // The analysis is finished before the first header line is written, so a failure leaves no
  // partial header in the file.
  if (!build_qvtl_timing()) {
    sim_pattern_switch_off(&qvtl_file, &qvtl_file_name);
    sim_xpt_err(3, 22601, "Setup of QVTL output failed, and is disabled.");
    return;
  }
  FILE* f = qvtl_file;
  // The precision 24 cuts the text after 24 characters, the length of a ctime text without its
  // newline.
  std::fprintf(f, "REM KYP %24.24s ;\n", xpt_ctime(xpt_time()));
  std::fprintf(f, "\nTITLE %s;\n\nFUNCTEST FC1;\n", modelname != nullptr ? modelname : "");
  for (const qvtl_pin_group& g : qvtl.groups) {
    if (g.kind == GROUP_INPUT) std::fprintf(f, "\nINPUT(%d)\n", g.in_ts);
    else if (g.kind == GROUP_OUTPUT) std::fprintf(f, "\nOUTPUT(%d)\n", g.out_ts);
    else std::fprintf(f, "\nBIDIRECT(%d,%d)\n", g.in_ts, g.out_ts);
    for (size_t k = 0; k < g.nets.size(); ++k)
      std::fprintf(f, "  %s%s", pin_name(g.nets[k]), k + 1 < g.nets.size() ? ",\n" : ";\n");
  }
  // The ENABLE line further down must name the same timing block number, 1.
  std::fprintf(f, "\nTIMING TS%d;\nCYCLE %6.0f;\n", 1, qvtl.cycle);
  for (size_t k = 1; k < qvtl.timesets.size(); ++k) {
    const qvtl_timeset& t = qvtl.timesets[k];
    switch (t.kind) {
      case KIND_DT: std::fprintf(f, "TIMESET(%d)  DT, %6.0f;\n", t.number, t.time); break;
      case KIND_PP: std::fprintf(f, "TIMESET(%d)  PP, %6.0f, %6.0f;\n", t.number, t.time, t.width); break;
      case KIND_NP: std::fprintf(f, "TIMESET(%d)  NP, %6.0f, %6.0f;\n", t.number, t.time, t.width); break;
      default: std::fprintf(f, "TIMESET(%d) STB, %6.0f, %6.0f;\n", t.number, t.time, t.width); break;
    }
  }
  std::fputs("ENDTIM;\n", f);
  print_qvtl_assign(f);
  std::fprintf(f, "\nTESTPATT TP1;\n\nENABLE   TS%d;\n", 1);
  if (!qvtl.consts.empty()) {
    std::fputs("\nCONST\n", f);
    for (size_t k = 0; k < qvtl.consts.size(); ++k)
      std::fprintf(f, "  %s=%d%s", pin_name(qvtl.consts[k].net), qvtl.consts[k].value,
                   k + 1 < qvtl.consts.size() ? ",\n" : ";\n");
  }
  if (!qvtl.masks.empty()) {
    std::fputs("\nMASK\n", f);
    for (size_t k = 0; k < qvtl.masks.size(); ++k)
      std::fprintf(f, "  %s%s", pin_name(qvtl.masks[k]), k + 1 < qvtl.masks.size() ? ",\n" : ";\n");
  }
  std::fputs("\n", f);
}

void sim_print_qvtl_file() {
  if (qvtl_file == nullptr || trial_lsimg) return;
  // A last_scan_in_vector of 0 stands for no such load and never matches, even when vector_count
  // is 0.
  if (pscan_struct.last_scan_in_vector != 0 && vector_count == pscan_struct.last_scan_in_vector) {
    sim_xpt_err(3, 22600,
                "Virtual scan_in cannot be written to the QVTL output file.\nThe QVTL output file is disabled at "
                "vector %d.  The 'reformat_scan_in' command\ncan be used in lsim and vozo to reformat the virtual scan.",
                vector_count);
    // The closing statements are due only after at least one vector. This call must precede the
    // switch-off, since it needs the open file and its name; afterwards qvtl_file is null and the
    // switch-off only replaces the name. Without vectors the switch-off closes the file itself.
    if (qvtl_file_vector_count != 0) sim_print_qvtl_end();
    sim_pattern_switch_off(&qvtl_file, &qvtl_file_name);
    qvtl_file_vector_count = 0;
    return;
  }
  print_qvtl_vector(qvtl_file);
}

void sim_print_qvtl_end() {
  if (qvtl_file != nullptr) {
    std::fputs("\nENDTEST;\n\nENDFUNC;\n\nEND;\n", qvtl_file);
    sim_close_streamed_output(qvtl_file, qvtl_file_name);
  }
  // Makes a second call, and later header or vector calls, do nothing until a file is opened
  // again.
  qvtl_file = nullptr;
}
