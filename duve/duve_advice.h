// The advice command: observed-fault working copies, the removal of fault
// effects once a point is chosen, the unsensitized-fault count and the
// observation-point option; the advice fault lists (outflt, obsoutflt).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim_fault.h"

// The result of one advice option: chosen nets (options 1, 4) or storage
// elements (2, 3, X) with their additional fault effects or integer score.
struct dft_advice_result {
  std::vector<int32_t> items;
  std::vector<int32_t> values;
  void clear() {
    items.clear();
    values.clear();
  }
  void add(int32_t item, int32_t value) {
    items.push_back(item);
    values.push_back(value);
  }
};

extern dft_advice_result option1, option2, option3, optionX, option4;

// Faults whose effect never reached their own element's output net
// (compute_advice_statistics).
extern int unsensitized_count;

// Working copy of one net's observed-fault list (index = net number).
struct dft_temp_net {
  int32_t remaining = 0;
  std::vector<fault_id> ids;  // zeroed entries are effects already credited
};
extern std::vector<dft_temp_net> temp_net_data;

// The command handler of "advice".
void advice_cmd(char* args);

// Recomputes the statistics when vectors were simulated; for commands that
// use the advice data outside the advice command.
void before_advice();

// Recomputes unsensitized_count from zero and the input shares of the
// AND- and NAND-type gates.
void compute_advice_statistics();

// Refreshes every net's working copy from its observed-fault list and clears
// the per-option marks of the storage elements. Call at the start of an
// option.
void before_option();

// Removes from every other net's working copy the fault effects that net
// `d`'s copy still holds, then empties `d`'s copy.
void delete_fes_this_net(int d);

// Next observation point of option 1 by the working copies: the candidate
// with the largest remaining count (at least per_tpo, not noobs, not unfit,
// on a cell boundary with cell-level reporting), the lowest net on ties;
// 0 when none is left.
int pick_observation_point();

// Option 1: observation points (screen report and <out>.1.duve).
void advice_option1();

// Option 4: test-mode inputs (screen report and <out>.4.duve).
void advice_option4();

// Next test-mode input by the nets' scores, 0 when none is left; nets that
// the testability numbers call easy to control are reported and taken out.
int pick_test_mode_input();

// Options 2, 3 and X: partial scan by heuristic B ignoring violations, by
// heuristic B, and by heuristic C (screen report, <out>.N.duve,
// <out>.N.scnviol and, with stitcher command files, <out>.N.cmd and
// <out>_stitched.N.scn).
void advice_option2();
void advice_option3();
void advice_optionX();

// The next storage element of options 3 and X (position + 1, 0 when none is
// left): the largest score above 1.0; elements the scan file scans are
// skipped, violators and noscan elements refused and recorded.
int pick_scan_element();

// The same for option 2: flip-flops only; violators are chosen (with their
// violation-file entry), only scanned and noscan elements are refused.
int pick_scan_element_ignoring_violations();

// Heuristic C: every storage element's normalised score moves to the
// storage elements that feed it (or stays when none does); the scores are
// weighted by activity once more and normalised again.
void redistribute_scores_to_sources();

// The command "modulescan" (instance paths and -none/-input/-output/-both).
void modulescan_cmd(char* args);

// Module-scan advice for one instance path with the two tracing switches.
void scan_module(const char* path, int trace_inputs, int trace_outputs);

// The module-scan callback: chooses a DFF1 for scan; returns 0 to walk on
// through the element, 1 to stop there, 2 to end the walk. Mode 1 is the
// forward walk (a DFF1 counts only at its data input).
int scan_module_element(int el, int pin, int mode);

// Breadth-first walk backwards from the driver of the net on pin `pin`
// (0-based pin index) of `el` through the drivers of each element's inputs,
// calling `callback` (element, 0, user) once per element.
void walk_backward_els(int el, int pin, int (*callback)(int, int, int), int user);

// Breadth-first walk forwards from `el`'s output net through the fan-out
// pins, calling `callback` (element, pin from 1, user) for every fan-out
// connection reached.
void walk_forward_pins(int el, int (*callback)(int, int, int), int user);

// The commands "outflt" and "obsoutflt" (arguments not read).
void dft_outflt_cmd(char* args);
void obsoutflt_cmd(char* args);

// Help texts registered with the commands.
extern const char* const advice_help;
extern const char* const outflt_help;
extern const char* const obsoutflt_help;
extern const char* const modulescan_help;
