// Testability numbers: SCOAP-style controllability and observability of
// every net, combinational and sequential, computed once per process.
//
// The computation works on 18 numbers per net (values by drive strength:
// active, passive, floating; the cost of keeping a driver out of the way
// (W) and of floating the net (Z)), reduced at the end to the six numbers
// per net of `scoap_data` that every consumer reads. 99999999 means
// infinite (not reachable); no number is larger.
#pragma once

#include <cstdint>

inline constexpr uint32_t TAP_INF = 99999999;

// Indexes of the 18 working numbers of a net; index k + 9 is the
// sequential counterpart of index k (k < 9).
enum tap_index : int {
  CC0A = 0, CC0P = 1, CC0F = 2, CC1A = 3, CC1P = 4, CC1F = 5, CCW = 6, CCZ = 7, CO = 8,
  SC0A = 9, SC0P = 10, SC0F = 11, SC1A = 12, SC1P = 13, SC1F = 14, SCW = 15, SCZ = 16, SO = 17,
};

struct tap_rec {
  uint32_t v[18];
};

// The lasting result: per net CC0, CC1, CO, SC0, SC1, SO.
struct scoap_rec {
  uint32_t v[6];
};

extern scoap_rec* scoap_data;   // net_count + 1 records once computed; entry 0 zero
extern tap_rec* tap_data;       // only while compute_tap runs
extern uint8_t* tap_visited;    // net_count + 1 bytes: 1 while the net is queued
extern int tap_computed;        // 1 once the numbers exist
extern int ram_special;         // memories neither observe nor propagate observability
// Element evaluations of the last computation (both passes; statistics).
extern uint64_t tap_eval_count;

// Computes scoap_data (and, in the testability-number program, the levels
// of level_data through levelize(1)) on the first call; later calls return
// at once. Call after the circuit is loaded, before reading scoap_data.
void compute_tap();

// Queues the net on the work list unless it is already queued.
void add_to_list(int net);

// One element's controllability step: recomputes its output net's numbers
// from its inputs and queues the output when a number fell.
void eval_cont(int el);

// One element's observability step: recomputes its input nets' CO and SO
// from its output and queues every input whose numbers fell.
void eval_obs(int el);

// min(CC0A, CC0P, CC0F) of the net, and the same for 1 and the sequential
// numbers (valid while compute_tap runs).
uint32_t cont_c0(int net);
uint32_t cont_c1(int net);
uint32_t cont_s0(int net);
uint32_t cont_s1(int net);

inline uint32_t tap_min(uint32_t a, uint32_t b) { return a < b ? a : b; }
