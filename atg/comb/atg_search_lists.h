// Search lists and decision stack of the test generator's searches.
//
// The sequential search (and the combinational one, which shares them)
// keeps its working state in process-wide lists of pool records (see
// atg_pools.h):
//
//   modin        implication queue: (gate, direction 1 backward / 0 forward,
//                machine 0 good / 1 faulty); a backward segment (FIFO, last
//                entry brear) before a forward segment (FIFO, last frear).
//                A gate's modin_mark has one bit per entry kind (1 forward
//                good, 2 forward faulty, 4 backward good, 8 backward
//                faulty): at most one queued entry of each kind.
//   inc, dec     frontier additions / removals: (gate, 0, machine 0/1/2),
//                ascending gate, counted by no_inc / no_dec
//   setco        assignment log: (gate, machine), in order, no_setco
//   prev_frame   requirements for the previous frame: (gate, machine,
//                value), in order, no_nodes_prev_frame
//   supp_frame1..5, close_latch_reqs   requirements, newest first
//   jfront/jrear justification frontier (gate, machine), ordered by
//                insert_by_contrl
//
// inc, dec, setco and prev_frame keep their nodes: a head node made once,
// a count of the nodes in use, a rear pointer at the last one in use, and
// one spare node made after the rear before each addition. A gate's
// entries in inc (dec) lie together; there is at most one per machine. The
// gate record's jmarks holds the frontier bits (1 good, 2 faulty) and
// `relation` the effect mark (0 may carry the fault effect, 1 carries it,
// 2 cannot).
//
// The decision stack (ptr_backup, depth num_backup) holds one atg_decision
// block per decision: ten 8-byte words (previous, depth, decision gate,
// last_branch, cur_machine, tag, no_prex, no_inc, no_dec, no_setco), then
// the prex entries (one word each), the inc and dec entries (three words
// each) and the setco entries (two words each), integers sign-extended.
//
// The vector sequence under construction runs from vector_seq_head
// (earliest) to vector_seq_tail, with vector_seq_current.
#pragma once

#include <cstdint>

#include "atg/atg_gate.h"
#include "atg/atg_pools.h"

struct pin_cond;

// One decision record; its entries follow it in the same block.
struct atg_decision {
  atg_decision* previous;
  int64_t depth;
  int64_t decision;
  int64_t last_branch;
  int64_t cur_machine;
  int64_t tag;
  int64_t no_prex;
  int64_t no_inc;
  int64_t no_dec;
  int64_t no_setco;
};
static_assert(sizeof(atg_decision) == 80, "ten 8-byte words");

// Room of the alternatives of one decision.
inline constexpr int ATG_MAX_PREX = 4096;

// Modin mark bits.
inline constexpr uint8_t MODIN_FWD_GOOD = 1;
inline constexpr uint8_t MODIN_FWD_FAULTY = 2;
inline constexpr uint8_t MODIN_BWD_GOOD = 4;
inline constexpr uint8_t MODIN_BWD_FAULTY = 8;

extern mod_link* modin;
extern mod_link* brear;
extern mod_link* frear;
extern mod_link* inc;
extern mod_link* rear_inc;
extern int no_inc;
extern mod_link* dec;
extern mod_link* rear_dec;
extern int no_dec;
extern mod_link* setco;
extern mod_link* rear_setco;
extern int no_setco;
extern mod_link* prev_frame;
extern mod_link* rear_prev_frame;
extern int no_nodes_prev_frame;
extern mod_link* supp_frame1;
extern mod_link* supp_frame2;
extern mod_link* supp_frame3;
extern mod_link* supp_frame4;
extern mod_link* supp_frame5;
extern int supp_frame_reqd;
extern mod_link* close_latch_reqs;
extern frontier_rec* jfront;
extern frontier_rec* jrear;
// The D-algorithm's D-frontier (front .. rear).
extern frontier_rec* front;
extern frontier_rec* rear;

extern atg_decision* ptr_backup;
extern int num_backup;
extern int prex[ATG_MAX_PREX];
extern int no_prex;
extern int last_branch;
extern int cur_machine;
extern int tag;

extern vector_link* vector_seq_head;
extern vector_link* vector_seq_tail;
extern vector_link* vector_seq_current;

// Empties every search list before a new target: both frontiers and modin
// back to their pools, the kept lists' counts 0 (their head nodes made on
// first use), the decision stack freed, deferred scan-ins and supplementary
// requirements cleared.
void clear_list();

// Empties modin and the justification frontier and zeroes the counts of
// inc, dec, setco and prev_frame; before a new time frame.
void clear_ms_lists();

// A new time frame: every gate's values X and marks 0, modin emptied; the
// supply nets' gates, frozen inputs and (with loop processing) the
// feedback gates take their values and queue forward implication
// (`sequential`: as seq_add_to_modin queues it).
void initial_circuit_and_imply_VCCGND(bool sequential = false);

// initial_circuit_and_imply_VCCGND(true) followed by the effect marks of a
// new target (each gate's `relation`: 0 on an element whose drivabilities
// are not both impossible, else 2; record 0 as the reset leaves it), in
// one pass over the gates, from the frame resets' marks of the target (see
// reset_frame), which it makes first when they are not made yet. Call at
// the start of each target, after clear_list, with the fault's
// drivabilities computed.
void reset_target();

// initial_circuit_and_imply_VCCGND without the queue: the same values and
// marks, but no reader of the supply nets' gates, frozen inputs or
// feedback gates queued on modin. For the combinational search, which
// implies through a queue of its own (aug_modin) and empties modin with
// clear_list before reading it: the entries would only be made and freed.
void reset_combinational_circuit();

// initial_circuit_and_imply_VCCGND(true) followed by set_initial_relation,
// in one pass over the gates: the reset before each sequential frame. The
// effect marks and the imposed gates (supply nets, frozen inputs) come
// from the first reset after clear_list: drivabilities, fan-outs, the fault
// site and those lists are fixed while a target is searched.
void reset_frame();

// Queues implication of `gate` in `machine` (2: both): direction 1 queues
// the gate backward and then its fan-outs forward, direction 0 its fan-outs
// forward (except `source`; -1 excludes nothing). A good-machine change
// outside the fault's reach also queues reachable fan-outs in the faulty
// machine.
void add_to_modin(int gate, int source, int direction, int machine);
// add_to_modin for the sequential implication (imply_check): readers of a
// state type (latch, flip-flop, memory) are not queued forward, as
// imply_check passes their forward entries over, except the fault site in
// the faulty machine.
void seq_add_to_modin(int gate, int source, int direction, int machine);
// seq_add_to_modin(gate, -1, 0, machine) for machine 0 or 1: the fan-outs
// of a gate just given its value, as the forward implication queues them
// (for every value it sets), without the source, direction and
// both-machines tests.
void seq_queue_readers_forward(int gate, int machine);
// The count of modin_marks_cleared calls, which a remembered fan-out walk
// of add_to_modin is valid for (inline: imply_check calls it per entry).
extern uint64_t modin_mark_epoch;
// To be called whenever modin_mark bits are cleared: add_to_modin then
// walks a gate's fan-outs afresh instead of trusting its latest walk.
inline void modin_marks_cleared() { ++modin_mark_epoch; }

// Empties the modified-gate queue: clears each entry's mark, gives its
// links back to the pool and resets both rears (marks cleared, see above).
void empty_modin();

// Queues one entry without fan-out expansion (when its mark is clear).
void insert_modin(int gate, int direction, int machine);

// Sorted insertion into inc / dec with the merge rules (machine 2 absorbs
// and widens); add_to_inc ignores a gate already on the frontier for the
// machine.
void add_to_inc(int gate, int machine);
void add_to_dec(int gate, int machine);

// Takes the (gate, machine) addition of this step back out of inc, if
// there is one (the links behind it move up one place).
void remove_from_inc(int gate, int machine);

// cdec of the sequential search (machine 0 or 1): there a justification
// frontier record (gate, machine) always has its jmarks bit (machine + 1)
// set, so a clear bit spares the walk of jfront; otherwise the same as
// cdec.
void seq_cdec(int gate, int machine);

// Whether the fault's effect cannot reach the gate (it can drive neither D
// nor D-bar there): its faulty X then reads as its good value.
inline bool atg_unreachable(const atg_gate* r) {
  return r->drive_d == ATG_IMPOSSIBLE && r->drive_dbar == ATG_IMPOSSIBLE;
}

// add_to_setco's rare case, out of line: makes the log's head and the
// spare node past its rear where they are missing.
[[gnu::cold]] void make_setco_spare();

// Appends to the assignment log; sets the effect mark to 1 when the gate's
// two machines now differ (a faulty X outside the fault's reach read as
// the good value). Inline: the implications log every value they set.
inline void add_to_setco(int gate, int machine) {
  mod_link* rear = rear_setco;
  if (setco == nullptr || rear == nullptr || rear->next == nullptr) [[unlikely]] {
    make_setco_spare();
    rear = rear_setco;
  }
  const int count = no_setco;
  mod_link* n = count == 0 ? setco : rear->next;
  n->gate = gate, n->second = machine, n->value = 0;
  rear_setco = n;
  no_setco = count + 1;
  if (machine != 0 && machine != 1) return;
  atg_gate* r = gate_buf[gate];
  auto effective = [r](int m) {
    return m == 1 && r->values[1] == ATG_VX && atg_unreachable(r) ? r->values[0] : r->values[m];
  };
  const int v = effective(machine), o = effective(1 - machine);
  if (o != ATG_VX && v != o) r->relation = 1;
}

// Appends a requirement for the previous frame.
void add_to_prev_frame(int gate, int machine, int value);

// Prepends a requirement to supplementary frame 1..5; any other frame
// number does nothing.
void add_to_supp_frame(int gate, int machine, int value, int frame);

// Prepends a close-latch requirement.
void add_to_close_latch_reqs(int gate, int machine, int value);

// supp_frame_reqd = 0 and the five supplementary lists back to the pool.
void clear_supp_reqs();

// The close-latch requirements back to the pool.
void clear_close_latch_reqs();

// Pushes a decision record (decision gate, last_branch, cur_machine, tag,
// prex, inc, dec, setco).
void store(int decision);

// Pops the top decision record, restores what store saved and returns the
// decision gate. The stack must not be empty.
int pop_previous();

// Inserts the record into the justification frontier from `head` on, in
// descending order of its gate's working controllability for its good
// value (99999999 when it carries the fault effect), newest first among
// equals; a null head takes nothing.
void insert_by_contrl(frontier_rec* head, frontier_rec* record);

// Requirements that let the first user clock net with a path reach the
// gate's output: the side inputs of AND-type gates on the path 1, of
// OR-type gates 0, each logged, queued backward and put on prev_frame.
void add_gated_clock_reqs(int gate, int machine);

// 1 for an element of a state type (latches, flip-flops, memories).
int is_state(int element);

// The clock_input_list record of the gate, or null.
struct clock_input_rec;
clock_input_rec* get_clk_ptr(int gate);

// A new vector record before / after the current one (the first becomes
// head, tail and current); the current record does not change.
void create_vector_back_link();
void create_vector_forward_link();

// Adds (gate, value) to the current record unless the gate has an entry
// (append_vec) or overwriting the entry's value (force_vec).
void append_vec(int gate, int value);
void force_vec(int gate, int value);

// Debugging pause: prompts and reads one line from standard input.
void halt();
