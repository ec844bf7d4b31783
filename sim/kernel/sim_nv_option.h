// Strobe condition lists: on which vectors, or in which circuit states, a
// kind of strobe is suppressed or forced. Five commands own one list each
// ("no_detect_strobe", "no_iddq_strobe", "set_iddq_strobe",
// "no_toggle_strobe", "set_toggle_strobe"); their handlers store the list's
// code and hand the argument text to `sim_process_nv_option_cmd`. The
// strobing code asks `sim_nv_option_is_active` once per strobe.
//
// A list holds vector ranges (inclusive, ordered by first vector, overlaps
// allowed) and groups of nets; it applies when the current vector lies in
// one of its ranges or when every net of one of its groups is active (1).
// A scan position remembers the range the next test starts from, so that a
// run over a long range list costs little per vector.
#pragma once

#include <cstddef>
#include <vector>

// One range of vectors, first to last inclusive (n to n for a single vector).
struct sim_nv_range {
  int first = 0;
  int last = 0;
};

struct sim_nv_option {
  // 0 while the list is not in use; otherwise its command's code (1
  // no_detect_strobe, 2 no_iddq_strobe, 3 set_iddq_strobe, 4
  // no_toggle_strobe, 5 set_toggle_strobe).
  int code = 0;
  // The net groups in the order given; each is a list of net numbers whose
  // required active state is 1.
  std::vector<std::vector<int>> groups;
  // The vector ranges, ordered by first vector; the last range is back().
  std::vector<sim_nv_range> ranges;
  // Index into `ranges` of the range the next test starts from
  // (ranges.size(): past every range).
  std::size_t scan = 0;
  // The vector of the last recorded test; a test at an earlier vector (a
  // new run) starts again from the first range.
  int scan_vector = 0;
};

// The five lists, one per command.
extern sim_nv_option sim_nv_option_no_detect_strobe;  // code 1
extern sim_nv_option sim_nv_option_no_iddq_strobe;    // code 2
extern sim_nv_option sim_nv_option_set_iddq_strobe;   // code 3
extern sim_nv_option sim_nv_option_no_togs_strobe;    // code 4
extern sim_nv_option sim_nv_option_set_togs_strobe;   // code 5

// Parses a condition command's argument text (null or empty: only print):
// "delete..." empties the list, "vec..." adds vector ranges ("5", "5-10",
// "5 - 10"; 21702-21706), "net..." appends one group of the named nets
// (21707); any other word gives 21708. Errors are warnings that end the
// parsing; what was added before stays. Then prints the setting.
void sim_process_nv_option_cmd(const char* args, const char* name, sim_nv_option* list);

// 1 when the list applies at the current vector (`vector_count`): ranges
// first, then groups; 0 for a null list, code 0 or an empty list. With
// `update` set the scan position moves to the matching range, or to the
// first range beginning after the current vector.
int sim_nv_option_is_active(sim_nv_option* list, int update);

// 1 for a null list, code 0, or a list without ranges and groups.
int sim_nv_option_is_empty(const sim_nv_option* list);

// Frees every range and group and resets the list to code 0.
void sim_clear_all_nv_option(sim_nv_option* list);

// Prints the list's setting on the command output (nothing for null or
// code 0): the "no vectors" line, or the active line and one line per group
// and lines of at most 8 ranges.
void sim_print_nv_option(sim_nv_option* list, const char* name);

// Inserts the range first..last in order; drops it when an existing range
// with the same start (or, for a range placed before the last one, the
// range before its place) already covers it. Nothing for a null list or a
// negative first vector.
void sim_add_nv_option_range(sim_nv_option* list, int first, int last);
