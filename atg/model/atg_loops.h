// Combinational loop analysis (option -comb_loops).
//
// At start-up, after the gate model is built, the entry calls the three
// steps in order: dep_look_for_loops finds the strongly connected
// components of the net graph (signal flow through every gate except state
// elements), cut_all_loops walks the model backwards from the primary
// outputs and the state elements' inputs and opens each loop it reaches by
// a cut gate (type ATG_CUT_GATE) between a loop gate and its successor in
// the same component, and create_feedback_list makes the cut gates part of
// the model and lists them in ffb_list. The searches treat a cut gate as a
// feedback state element whose value is carried between time frames.
//
// A cut gate has fan-in count 0 (implication does not pass it) but a
// fan-in list of one entry: fanin[0] is the gate whose value the cut
// carries (cut_gate_source). Its one output net is that gate's first
// output net and its one fan-out is the successor it feeds.
#pragma once

#include <vector>

// One cut gate of a combinational loop (feedback list, newest first).
struct ffb_link {
  int gate;
  int value;  // the stored value (X, 2, when none)
  ffb_link* next;
};

// The feedback list: one record per cut gate, the last cut first.
extern ffb_link* ffb_list;

// One strongly connected component: its nets in popping order, the root
// last.
struct strong_comp {
  std::vector<int> nets;
};

// The components found, in the order they were completed.
extern std::vector<strong_comp> strong_comp_list;
extern int strong_comp_count;
// Next free gate number while cut gates are inserted; cuts made.
extern int xnogate;
extern int loops_broken;

// Finds the strongly connected components of the net graph (Tarjan's
// algorithm with an explicit stack; nets visited from 1 to no_net). A lone
// net forms a component only when its driver feeds itself. Call once,
// after the gate model is built.
void dep_look_for_loops();

// 1 for a state element of the component search (NAND_LATCH, NOR_LATCH,
// DLATCH, DFF1, MEMCELL, RAM, MPRAM); 0 otherwise and for gates below 1.
int is_depstate(int gate);

// 1 when the gate is one of its own fan-outs that are not state elements.
int dep_self_loop(int gate);

// Appends a component record with room for n nets; returns n.
int dep_create_scc(int n);

// Appends a net to the last component; returns the net.
int dep_add_to_scc(int net);

// Cuts the loops reached from the primary outputs and the state elements'
// inputs. Without components: warning 301 and comb_loops_flag cleared;
// with components but no cut: warning 300 and the flag cleared. Call after
// dep_look_for_loops.
void cut_all_loops();

// The cut step for one loop gate: cuts its connection to the first fan-out
// in its own component, or prints the error line when it has none.
void analize_loop(int gate);

// Inserts a cut gate (number xnogate) on the connection from `gate` to
// `successor`; advances xnogate.
void insert_cut_gate(int gate, int successor);

// Lists the cut gates in ffb_list (the last cut first, stored value 0) and
// makes them gates of the model (no_gate becomes xnogate). Call after
// cut_all_loops.
void create_feedback_list();

// The gate whose value a cut gate carries (its fan-in list's one entry);
// 0 for a gate without a fan-in list.
int cut_gate_source(int gate);
