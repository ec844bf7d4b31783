// The choice of a combinational run's kept vectors: the vectors' detections
// of the run's detected faults on the bit-parallel gate model, and a small
// subset of the vectors that still detects every one of them.
#pragma once

#include <string>
#include <vector>

#include "atg/atg_parallel_model.h"

// The kept vectors: `vectors` one character per primary input ('0' or
// '1', position g - no_comp - 1 for input gate g), `faults` (element, pin,
// stuck-at value, net) the faults to cover. Two covers are formed and the
// smaller kept: passes in reverse order (each fault keeps its last
// detecting vector) and forward, keeping a vector only when it detects a
// fault no vector kept before it in the pass detects, repeated until they
// drop nothing; and a greedy cover (the vector detecting the most faults
// not yet covered first) without the vectors whose every fault another
// chosen vector detects. Then a kept vector is dropped where the others,
// each changed in an input or a few to the dropped one's values, take over
// the faults only it detects without losing any fault only they detect
// (the vectors with the fewest such faults tried first; the work bounded
// by eight times that of the detections and by 10^8 gate-vector and
// fault-vector pairs). A changed vector that stays is added at the end of
// `vectors` (the vector it came from keeps its value). Returns the
// indices of the vectors kept: those not changed in ascending order, then
// the added ones; and, per fault, the position in `kept` of the first kept
// vector that detects it. False when the gate model is not one this
// simulation handles (element types other than AND, NAND, OR, NOR, XOR,
// XNOR, INV, BUF; more than one output; undriven inputs; loops; a vector
// not binary) or when a fault is detected by no vector;
// `vectors` is then as it was.
// The detections listed per vector are bounded by `listed_pairs`
// fault-vector pairs: beyond it the first
// reverse pass is made from each fault's last detecting vector alone (the
// vectors it keeps are exactly those), `vectors` becomes the vectors it
// keeps, in order, and the choice goes on over them; where they too are
// beyond the bound it returns false with `*too_many` set (when given),
// `vectors` as it was.
using atg_compaction_fault = atg_parallel_fault;
constexpr double atg_compaction_listed_pairs = 5e7;
bool atg_compaction_keep(std::vector<std::string>& vectors, const std::vector<atg_compaction_fault>& faults,
                         std::vector<int>& kept, std::vector<int>& first, bool* too_many = nullptr,
                         double listed_pairs = atg_compaction_listed_pairs);
