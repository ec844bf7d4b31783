// Compaction of a combinational run's vectors by fault simulation.
//
// Every vector the generator simulates is recorded. After the fault loop
// the vectors are fault-simulated again, 64 to a machine word, over the
// faults the run detected, and a subset of them that still detects every
// one of those faults is kept (some changed in a few inputs to take over
// the faults of vectors dropped, see atg_compaction_cover.h). In a
// circuit without state elements a vector's detections do not depend on
// the vectors before it, so the kept vectors detect every fault the run
// detected, in any order. The core's detections are then taken back and
// the kept vectors applied again in their original order (the changed
// ones last), so the pattern file, the detected-fault list, the
// coverage curve, the fault list and the reports all describe the kept
// vectors only. Where the compaction applies, the fault loop's vectors are
// not given to the fault simulation at all: each is simulated on the gate
// model, which drops the faults it detects, and the fault simulation
// simulates only the kept vectors.
#pragma once

#include <string>
#include <vector>

#include "atg/atg_compaction_cover.h"
#include "atg/atg_parallel_model.h"

struct fault_origin;

// 1 (the default): the fault loop's vectors are compacted when the run
// allows it (and then dropped faults by the loop's own simulation, see
// atg_parallel_drops). The tests' probe clears it to obtain the
// uncompacted run, every vector fault-simulated as it is applied.
extern int atg_compaction_enabled;

// 1 (the default): where the fault loop's own simulation dropped the
// faults and its gate model judges the kept vectors exactly as the fault
// simulation would, the kept vectors' detections are taken from the gate
// model and the fault simulation applies them for the good machine only.
// A tests' probe clears it to have the fault simulation judge them.
extern int atg_compaction_model_detections;

// Records the input vector that vector_vozo is about to simulate (the
// input positions of incoming_vector_array). Does nothing while the
// compaction applies its kept vectors. At the first vector it decides
// whether the fault loop's vectors are fault-simulated on the gate model
// (atg_parallel_drops).
void atg_compaction_note_vector();

// Whether the run's vectors are fault-simulated on the gate model instead
// of by the fault simulation: in a run the compaction will compact (and a
// fault dropped at its first detection, none dropped before the first
// vector, no tri-state output, every fault on a pin of the model), until
// atg_compact_vectors or the end of run applies the kept vectors through
// the fault simulation, which then judges every fault again.
bool atg_parallel_drops();

// With atg_parallel_drops: simulates the input vector (the input positions
// of incoming_vector_array) on the gate model, 64 faults to a word, and drops every fault it detects
// (DETECTED, counted as the fault simulation counts a hard detection);
// counts the vector in vector_count.
void atg_parallel_drop_vector();

// With atg_parallel_drops: the faults the next vector given to
// atg_parallel_drop_vector detects among those still simulated, as the
// caller's own simulation of that vector on the gate model found them (a
// fault detected only where no earlier vector of the run detects it, as
// the drop judges); the drop then marks them without simulating the
// vector's faults. The list must stay until the vector is applied; call
// with null after it (the vector may also not be simulated, unchanged).
void atg_parallel_drop_known(const std::vector<fault_origin*>* detected);

// With atg_parallel_drops: the value (0 or 1) of a gate's or primary
// input's net in the vector last simulated on the gate model; 2 for any
// other net or a vector that is not binary.
int atg_parallel_net_value(int net);

// Whether the compaction is applying its kept vectors.
bool atg_compaction_reapplying();

// Whether the kept vector being applied is judged by the gate model, so
// that the fault simulation applies it for the good machine only: no
// fault is simulated, the strobes record the model's detections. The
// faulty machines then lag the good one; this application is the run's
// last simulation.
bool atg_compaction_good_machine_only();

// The end of run's call: with atg_parallel_drops still on (a run stopped
// before the fault loop ended, e.g. at the vector limit), applies every
// vector through the fault simulation, each fault from the first vector
// that detects it.
void atg_settle_parallel_drops();

// After the fault loop of a combinational run: keeps the vectors that
// atg_compaction_keep chooses over the DETECTED faults, takes the
// detections back and applies the kept vectors again, each fault
// simulated again from the first kept vector that detects it (the fault
// simulation's activity and fault-effect limits off meanwhile: each fault
// simulated again is dropped at its detection). Does nothing on a circuit
// with state elements. Leaves the run as it is, with a line saying why,
// with combinational loops, frozen inputs or input ports tied to a supply
// (a constant output ties none), seed vectors, the
// validation mode, possible detections, vectors applied outside
// vector_vozo, print, waveform, toggle or IDDQ outputs beside the pattern
// file, elements the bit-parallel model does not handle, or more than
// 10^9 gate-vector pairs to simulate or 5 * 10^7 fault-vector pairs over
// the vectors that are the last to detect some fault. Prints the
// counts on standard output. With atg_parallel_drops the kept vectors are
// always applied (every vector when they cannot be compacted), and a
// fault the fault simulation does not detect there stays undetected;
// where they are compacted and atg_compaction_model_detections holds, the
// gate model's detections of each kept vector are recorded at its strobes
// instead, no fault simulated: those of the DETECTED faults and of the
// faults still simulated that the run left undetected, so that every
// fault a kept vector detects ends DETECTED.
void atg_compact_vectors();
