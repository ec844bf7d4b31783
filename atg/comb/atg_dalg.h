// The combinational D-algorithm: requirement lists, implication in the D
// calculus, primitive D-cubes, wired-bus resolution, input justification
// and the search itself.
//
// Everything works on values[0] of the gate model (atg_gate.h) with the
// value codes 0, 1, X, Z, D, D-bar; values[1] is the trial plane of the
// input justification. The search is single-threaded and keeps its state
// in the process-wide variables below; the lists (modin, inc, dec, setco,
// jfront, the decision stack, the D-frontier front/rear) are those of
// atg_search_lists.h.
//
// The D-algorithm's implication queue is a set of gates of its own (not the
// sequential search's `modin` list), taken in ascending gate order: aug_modin
// adds, dalg_modin_pop takes the smallest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "atg/atg_gate.h"
#include "lib/xpt/xpt_prim.h"

struct frontier_rec;
struct mod_link;
struct wire_link;

inline constexpr int ATG_CUT_GATE = 125;  // cut line of a combinational loop

// ---- search state (the D-algorithm) ----
extern int FAIL;              // 0 a test was found / no conflict, 1 none / conflict
extern int GAVE_UP_F;         // the search stopped at the forward limit or could not try every row
extern int GAVE_UP_B;         // the search stopped at the backtrack or evaluation limit
extern int cpu_bound;         // the search stopped at the per-fault time limit
// The limit behind the latest give-up of the present search (reset by
// each dalg call): none, the backtrack limit (the search's or the
// justification's), the forward limit, the justification's evaluation
// limit, its undo limit (3 x no_comp evaluations), the time limit, or a
// gate without cubes / an unresolved wired bus.
enum atg_giveup : int { GIVEUP_NONE, GIVEUP_BACKTRACK, GIVEUP_FORWARD, GIVEUP_EVALUATION, GIVEUP_UNDO, GIVEUP_TIME, GIVEUP_OTHER };
extern int giveup_cause;
extern int sol_num;           // solutions recorded
extern int max_num_solutions; // solutions wanted [1]
extern int no_backup;         // backtracks of the present call
extern int backup_count;      // backtracks of the present justification
extern int forward_count;     // failed steps of the present row
extern int max_forward;       // their limit [12]
extern int forward_peak;      // the most failed steps any row of the latest search took
extern int check_point;       // no_backup modulo 100
extern int time_cpu, handle;  // the search timer's cell and handle
extern int po_test;           // 1 once the step brought a fault effect to an observation point
extern int target;            // the gate being justified; -1 none
extern int no_tgts;           // observation targets added
extern int jint;              // backward implication starts after this setco position
extern int no_pdcf;           // rows in matrix_pdcf
extern uint8_t nousetap;      // 1: arrival order instead of the testability numbers
extern int default_val;       // first value of a state element without a known value [0]
extern wire_link* reached_wire_list;  // wired gates met by the forward implication, newest first
extern int fault;             // the stuck value of the present target

// ---- requirement lists ----

// Builds the justification frontier jfront of `target`: the walk runs
// backwards through assigned gates and enters the gates whose required
// value their inputs do not yet produce. Called by justify.
void generate_consis_s();

// Queues the fan-out gates of g (except src; -1 none) not queued yet.
void aug_modin(int g, int src);
// Queues every fan-out gate of g.
void aug_modin_all(int g);
// Empties the queue; clear_list, empty_modin and the frame reset call it too.
void empty_dalg_modin();
// Takes g's pending entry off the queue, if any.
void remove_from_modin(int g);
// Takes the smallest queued gate off the queue; -1 when it is empty.
int dalg_modin_pop();
// Whether the queue is empty.
bool dalg_modin_empty();

// Takes (gate, value) off this step's frontier additions, or records its
// removal on dec; returns the gate.
int cdec(int gate, int value);
// Removes the gate from the D-frontier and from this step's additions, or
// records the removal; returns 1 when the gate was on the frontier.
int adec(int gate);
// Applies this step's dec and inc to jfront / reverts them on jfront.
void update_ConDecInc();
void update_ConIncDec();
// Reverts this step's inc and dec on the D-frontier (after pop_previous).
void update_FroIncDec();
// Inserts a record into the non-empty D-frontier by ascending observability.
void insert_by_observ(frontier_rec* p);
// The side value to try: a when CC1 is not below CC0, else its complement.
int assign_by_contr(int gate, int a);
// 1 when the gate is on the D-frontier.
int in_front(int gate);
// Number of records of the D-frontier.
int front_size();
// Adds the gate to the D-frontier (when not on it) and records it on inc.
void add_to_front(int gate);

// ---- implication (D calculus) ----

// Backward implication over setco from position jint+1 to its end.
void D_back_imply();
// Forward implication until modin is empty or a conflict; the faulty gate
// itself is never re-evaluated.
void D_forward_imply(int faulty);
void DforwardImplyAndNandOrNor(int g);
void DforwardImplyXor(int g);
void DforwardImplyInvBuf(int g);
void DforwardImplyTSB(int g);
void DforwardImplyTSI(int g);
void DforwardImplyWired_gate(int g);
void DforwardImplyRAM_gate(int g);
void DforwardImplyMPRAM_gate(int g);
void DforwardImplyMEMCELL_gate(int g);
// AND/NAND/OR/NOR/WIRED_AND/WIRED_OR output from the input codes.
int D_eval(int g);
// Records a gate whose value the implication fixed (observation test,
// frontier removal, setco, fan-outs queued).
void check_reach_po_update(int g);
void check_in_frontier_update(int g);
// The data value for a tri-state gate whose enable carries a fault effect.
int TSB_lookahead(int g);
// Gives every line of prex the value, logs and queues them.
void assign_all_gates_in_prex(int v, int src);
// 1 when SET and CLR of a DLATCH/DFF1 are active together.
int check_DFF1_conflict(int g);
void propagate_DFF1(int g);
int prop_DFF_datapin_fault(int g, int d);
int prop_DFF_ckpin_fault(int g, int d);
int prop_DFF_setpin_fault(int g, int d);
int prop_DFF_resetpin_fault(int g, int d);
// The exclusive-or action table [in0 + 2][in1 + 2][good output + 1].
extern const int matrix_XOR[5][5][3];

// ---- primitive D-cubes ----

// Writes matrix_pdcf / no_pdcf for the fault (fault, gate_input_test,
// fan_no) on the gate with fault-effect value w (D for stuck-at-0).
void gen_pdcf_m(int gate, int w);

// ---- wired-bus resolution ----

// Resolves one wired gate met by the search; FAIL 1 on a conflict.
void wire_gate_backup(int w, int faulty, int stuck);
// Returns a chain of double links to the pool; gives back its head.
struct double_link;
double_link* spool_dl(double_link* chain);

// ---- input justification ----

extern double_link* PI_link;  // the decision list, head first

// One justification of the present target; success is FAIL 0 and sol_num+1.
// An assignment loop that gives up at a limit with inputs first at the
// complement of their present values runs again with every input first at
// 0 and a quarter of the backtrack limit, unless the untestability proof
// (run at most once per search) shows the fault has no test; GAVE_UP_B
// stays set only when the second loop gives up too.
void justify();
// Forgets the untestability proof's answer and the search's justification
// backtracks; called at the start of each search.
void justify_new_search();
// Whether the present search's justifications have spent their bound (in
// all, what one justification may take: the backtrack limit and a quarter
// of it, and 64 more, as many as a loop takes before it asks the line
// justification; or twice the evaluations of one justification's two
// loops): a justification then gives up at once, and the search ends as
// given up.
bool justify_budget_spent();
// The backtracks the present search's justifications took (after a search:
// the last one's); for the tests' probe.
int64_t justify_search_backtracks();
// atg_proves_untestable for the fault, its answer kept until the next
// search starts (a second call for the same fault does not run it again).
bool justify_proves_untestable(int gate, int input_fault, int input_index, int stuck_value);
void create_PI_list();
void insert_into_PI_list(int gate, int cost);
void sort_DIRAD_PIs();
int fetch_value(int element);
// The assignment loop over PI_link (FAIL, GAVE_UP_B). With a goal gate,
// an assignment that leaves the goal's simulated value different from its
// required value (values[0]), X included, counts as a clash of the last
// decision, so the search goes on until the goal is really justified.
// An undo that stops at its limit (3 x no_comp evaluations), in a flip or
// in a step back, ends the loop as a give-up (FAIL 1, GAVE_UP_B 1).
// With `lines` (the combinational justification, no goal), once the
// decisions have stepped back 64 times the line justification
// (atg_justify_lines.h) of the good and faulty values the marked cone
// requires is asked once: a proof that no assignment meets them fails the
// loop at once (FAIL 1 with no give-up, as when every decision is spent),
// and an assignment it finds that the loop's own re-simulation accepts
// ends the loop as a success; the loop's undos then re-simulate only the
// gates the cone reads, the only trial values read before the next
// justification starts again from X.
void consistency(int goal = -1, bool lines = false);
// What the assignment loop's walks read of one gate besides its values:
// its first two inputs and its table row, in one small read-only entry,
// so that a walk reads one flat array instead of each reader's record.
struct atg_trial_node {
  int32_t first = 0;   // fanin[0] and fanin[1] where the gate has them
  int32_t second = 0;
  // The start of the gate's row in atg_trial_plane::table (op x 64 for
  // its op); 0 for a gate the table does not cover, evaluated from its
  // record, and for a gate with a required value (its row is then found
  // by atg_trial_plane::op), so that the walks tell their common gate by
  // one test.
  int32_t row = 0;
};
// One entry of a gate's cone readers (atg_trial_plane::cone_out): the
// reader and its walk entry, so that the forward re-simulation reads the
// list in order instead of each reader's entry.
struct atg_trial_reader {
  int32_t gate = 0;
  atg_trial_node node;
};
// The bits of atg_trial_plane::walk: a state element; a gate of the
// marked cone (jmarks not 0); a gate the cone reads (the cone and every
// gate in front of it); a gate whose cone readers a load lists again (set
// and cleared within the load).
constexpr uint8_t kTrialState = 1, kTrialCone = 2, kTrialRead = 4, kTrialRelist = 8;
// Value classes of the table evaluation (0, 1, X, D, D-bar, any other
// code) and its rows: two-input AND, NAND, OR, NOR, XOR, XNOR, then the
// inverter (column 0 only).
constexpr int kTrialClasses = 6, kTrialOps = 8;
// A gate's input value in the trial plane (the trial value where known,
// else the required one) and that value's class, side by side: written
// together, read one or the other.
struct atg_trial_input {
  int8_t value = 0;
  uint8_t cls = 0;
};
// A gate's values in the trial plane: its input, its trial value
// (values[1], copied to the record when the loop ends) and its required
// value (values[0], fixed while the loop runs), in one small entry per
// gate that the walks read and write.
struct atg_trial_value {
  atg_trial_input in;
  int8_t trial = 0;
  int8_t good = 0;
};
// Per op, the output for (class of input 1) x kTrialStride + class of
// input 0 (a stride of 8 and rows of 64, so that the index is shifts and
// adds), as the whole entry of a gate without a required value that takes
// it: the walks store it as it is.
constexpr int kTrialStride = 8;
using atg_trial_table = std::array<atg_trial_value, kTrialOps * kTrialStride * kTrialStride>;
// The scratch of consistency's assignment loop: the list its
// re-simulations and undos reuse, each gate's values and its walk entry
// (the records take the trial values when the loop ends), so that the
// evaluations read flat arrays.
struct atg_trial_plane {
  std::vector<int> work;
  std::vector<atg_trial_value> value;
  std::vector<atg_trial_node> node;
  std::vector<uint8_t> walk;  // per gate, its kTrialState / kTrialCone / kTrialRead bits
  // Per gate g, [cone_begin[g], cone_end[g]) in cone_out are its readers
  // in the marked cone that are not state elements, in the order of its
  // reader list: those the forward re-simulation evaluates. Each gate's
  // list has a room of its reader count in cone_out, from cone_begin[g]
  // (made by a load of the plane that loads the structure, after cone_out
  // is sized); a later load of the same structure lists again only the
  // gates whose readers' rows or cone or state bits changed (a changed
  // gate's holders), in their rooms. Held as pointers, so that the walk
  // finds a gate's readers by one read each.
  std::vector<atg_trial_reader*> cone_begin;
  std::vector<const atg_trial_reader*> cone_end;
  std::vector<atg_trial_reader> cone_out;
  // At least the most readers one gate has there (the lists made again
  // within one structure only raise it).
  int32_t most_readers = 0;
  // The gates a load found changed (its scratch), and each gate's holders
  // (the gates whose reader lists name it: holders[holder_begin[g] ..
  // holder_begin[g + 1])), made by the first load that lists gates again
  // after the structure was loaded (holders_made until the next).
  std::vector<int32_t> relist;
  std::vector<int32_t> holder_begin;
  std::vector<int32_t> holders;
  bool holders_made = false;
  const atg_trial_table* table = nullptr;  // the evaluation's, made once
  // The search (justify_new_search's count) in which node's inputs, op
  // and walk's state bits were loaded from the model, kept by the loads
  // that follow in the same search (the model does not change within
  // one); 0 for none.
  uint64_t structure_search = 0;
  // The number of the model reads (atg_justify.cpp's model_of_search) the
  // structure was loaded under, by which a later search keeps it; 0 for
  // none.
  uint64_t structure_model = 0;
  std::vector<uint8_t> op;  // per gate, its op in `table` (0: none)
  // Set where the model has no wired net (loaded with the structure): the
  // recording walk then passes over a table gate whose trial value is
  // known (simulate_walk's kKeepKnown).
  bool keeps_known = false;
  // Set where nothing but the loop reads the trial values: an undo then
  // re-simulates only the gates the cone reads (kTrialRead), marked by the
  // first undo that re-simulates (read_marked once they are).
  bool undo_read_only = false;
  bool read_marked = false;
  // With `record`, every trial value the loop changes is logged on `trail`
  // (the gate and its whole entry before), and each decided input's log
  // position on `decided`: stepping back over a decision restores the
  // entries logged since it instead of re-simulating its cone.
  // The trail's entries are trail[0 .. trail_size): the vector is its
  // store, grown ahead of the re-simulation's writes, never shrunk.
  bool record = false;
  std::vector<std::pair<int32_t, atg_trial_value>> trail;
  size_t trail_size = 0;
  std::vector<std::pair<const double_link*, size_t>> decided;
  // The forward re-simulation's list of changed gates, likewise its store.
  std::vector<int32_t> queue;
};
// Steps back to the latest decision with an untried value and sets it;
// null when every decision is spent. Called by consistency only, with its
// scratch.
double_link* backup(double_link* link, atg_trial_plane& p);
// Counts a backtrack and re-simulates the link's cone in the trial plane;
// past 3 x no_comp evaluations it stops and forces the backtrack limit.
// `p` is the caller's scratch.
void compute_backup(double_link* link, atg_trial_plane& p);
// Takes back the link's input decision: counts a backtrack and, where the
// plane records, restores the trial values logged since the decision,
// else sets the input to X and re-simulates its cone (compute_backup).
void withdraw(double_link* link, atg_trial_plane& p);
// The gate's output from its inputs (values[1] where known, else values[0]).
int consis_eval(int gate);
void save_solution();

// ---- the search ----

// The D-algorithm for the fault on `gate` (its cubes in matrix_pdcf).
void dalg(int gate, int stuck_value);
int select_pdcf(int gate, int n, int row);
void construct_init_d_frontier(int gate);
void D_drive(int gate);
void add_target(int gate);
int netlist_check(int gate, int row);
// Whether the search leaves out of the D-frontier the gates from which no
// path of X or effect lines reaches an output (on by default; the probe
// and the benchmark runner turn it off to compare).
void atg_xpath_set_enabled(bool on);

// The search timer: CPU time in 1/100 s since init_timer (the target), read
// from the shared coarse clock (xpt_cpu_time_coarse, at most a millisecond
// behind).
void init_timer();
void stat_timer(int* cell, int handle);
void show_timer();
void free_timer();

// Small helpers shared by the files of the search.
// DLATCH, DFF1, MEMCELL, RAM, MPRAM. Inline: the justification's
// re-simulation asks it for every fan-out it visits.
inline int atg_is_state_gate(int g) {
  const int t = gate_buf[g]->type;
  return t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM;
}
int atg_drives_po(int g);           // the gate drives a primary output
int atg_is_effect(int v);           // D or D-bar
int atg_gate_co(int g);             // CO of the gate's first output net
int atg_gate_cc(int g, int v);      // CC0 / CC1 of the first output net

// ---- line justification by consistency drive ----

// Justifies the required values of the lines behind `target` by deciding
// gate inputs (classical D-algorithm), implying each decision with the two
// functions below and backtracking over this call's decisions only. FAIL 0
// after a solution (the model keeps it, every assigned line marked);
// FAIL 1 with GAVE_UP_B (backtrack limit), cpu_bound, or neither (none).
void consis_drive();
// Backward consistency implication over setco from position jint+1.
void Con_back_imply();
// Forward consistency implication until modin is empty or a conflict.
void Con_forward_imply();
// The forward rule of a TSB or TSI gate in consistency implication.
void XDCforwardImplyTSB(int g);
