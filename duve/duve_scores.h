// Control scores: how much the coverage of the simulated vectors would
// gain if a net could be set to 0 or to 1 at will. Demand comes from
// unsensitized faults and from fault effects blocked at a gate input; it is
// weighted by how seldom the net had the wanted value and pushed backwards
// through the combinational logic. Results live in net_data (score0,
// score1) and storage_data (control_score).
#pragma once

#include <cstdint>

// Per element pin: shares towards 0 and 1 of an AND/NAND-type gate input
// and the fault effects blocked at the input.
struct dft_pin_cell {
  float share0 = 0, share1 = 0;
  int32_t blocked = 0;
};

// The cell of input k (from 1) of element `el`; the table is made on first
// use.
dft_pin_cell& dft_input_cell(int el, int k);

extern int propagation_positive;
extern double score_normalizer;

// Input shares of every AND- and NAND-type gate (the second half of
// compute_advice_statistics).
void compute_input_shares();

// Computes every net's and storage element's score; start 0 normalises the
// storage elements' scores, 1 the nets'. Call after before_option, only
// when at least one vector was collected.
void calc_cont_scores(int start);

// Fault effects that reached input net `a` but not output net `b` (the
// working copies of both).
int count_blocked_fes(int a, int b);

void add_unsensitized_fault_demand();
void add_blocked_fe_demand();
void propagate_control_demand();

// Pushes the demand (d0, d1) of net `a` backwards into its fan-in; `mark`
// identifies the source in net_visited. Walks with its own stack.
void propagate_demand_from_net(int a, int mark, float d0, float d1);

// Removes the score x that net `a` passed to its fan-in for value 0 or 1.
void withdraw_control_demand(int a, int value, float x);

// Divides by a hundredth of the mean score (storage elements for start 0,
// nets otherwise) and records the divisor in score_normalizer.
void normalize_scores(int start);

// Zeroes both scores of every net reached from `a` through elements
// without state; the caller clears net_visited first.
void clear_fanout_scores(int a);
