// The circuit summary: structural statistics of the loaded circuit that
// show what makes it hard to test (combinational loops, uninitialisable
// storage elements, cross-coupled latches, monostables, ripple chains,
// potencies, the longest combinational path, the largest cone), computed
// once per run and kept for the whole run. The summary command and the
// analysis commands read the results.
#pragma once

#include <cstdint>
#include <vector>

// Per net (index 1..net_count; entry 0 unused): the three potencies, the
// cone count, and a flag for the output of an element with one input.
struct summary_rec {
  uint32_t potency = 0;
  uint32_t zero_potency = 0;
  uint32_t one_potency = 0;
  uint32_t cone_count = 0;
  uint8_t single_input_out = 0;
};

// One strongly connected combinational component: its nets in the order in
// which they left the search stack (the closing net last).
struct strong_comp {
  std::vector<int32_t> nets;
};

// One ripple chain: element numbers from the first element (whose output
// clocks the next) to the last.
struct ripple_chain {
  std::vector<int32_t> elements;
};

extern std::vector<summary_rec> summary_data;
extern int strong_comp_count;
extern std::vector<strong_comp> strong_comp_list;
extern int uninit_count, uninit_0_count, uninit_1_count;
extern int certain_mono0_count, certain_mono1_count, potential_mono0_count, potential_mono1_count;
extern int coupled_latch_count, nand_latch_count, nor_latch_count;
extern std::vector<int32_t> latch_list;  // pairs: smaller element first
extern int ripple_cntr_count;
extern std::vector<ripple_chain> ripple_cntr_list;
extern int long_ripple_length;
extern int high_pot_net, high_0_pot_net, high_1_pot_net;
extern std::vector<int32_t> longest_path;  // net numbers
extern int longest_length;                 // nets on longest_path
extern int largest_cone_net;               // 0 when no net has a cone
// Undetectable-fault counters of the report: every fault whose status is
// UNDETECTABLE, and those of them the run marked (duve_undetectables.h).
extern int summary_undetectable_count, summary_advisor_undetectable_count;

// Computes every statistic the first time it is called; later calls return
// at once. Call after the advisor's set-up (dft_init_circuit).
void compute_summary();

// The "summary" command: computes the summary if needed and prints the
// report on standard output. Arguments are ignored.
void summary_cmd(char* args);
