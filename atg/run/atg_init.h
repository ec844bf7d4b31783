// Circuit initialisation of the sequential search: the classification of
// the state elements by how their set and reset pins are driven, the
// strategies that bring every state element to a known value, the
// uninitialised list, and the single-gate justifications (set/reset pins,
// data lines, clock pins) and vector-writing services the scan operations
// and the search share.
#pragma once

#include "atg/atg_sinit.h"  // inversion_count, inputs_assignable, the shared helpers
#include "atg/atg_run_state.h"

struct num_descr;
struct pin_cond;
struct double_link;

// Class lists ff_control0 .. ff_control8 (number cells of element gates):
// ff_control0 by sequential distance, largest first; the others in
// decreasing gate number.
extern num_descr* ff_control0;
extern num_descr* ff_control1;
extern num_descr* ff_control2;
extern num_descr* ff_control3;
extern num_descr* ff_control4;
extern num_descr* ff_control5;
extern num_descr* ff_control6;
extern num_descr* ff_control7;
extern num_descr* ff_control8;
// The class table [set kind][reset kind]; kinds 0 supply, 1 logic, 2 input.
extern const int SR_control[3][3];
// Set once a strategy must look through state elements; never cleared.
extern int try_harder;

// Classes the state elements (SR_control table), fills the nine lists, the
// flip-flop records' set/reset fields and SR_PI_pin_nbr. Called once.
void classify_flip_flops();
// The number of uninitialised state elements (X output; RAM, MPRAM and
// MEMCELL never count).
int uninit_check();
// Prints the uninitialised list to standard output.
void print_uninitialized_ff_list();
// The strategy sequence that initialises the state elements.
void circuit_RESET();
// Pulses the set (selector 2) or reset (3) input of each X element of list.
void second_try(num_descr* list, int selector);
// Clocks a known data value into each X element of list.
void initialize_with_clock(num_descr* list);
// Justifies `target` to value and its complement; applies the value's
// vector (and with flag the complement's) only when both succeed.
void process_set_reset(int value, int flag);
// Justifies `target` (a data line) to value with one vector; 1 on success.
int process_data_line(int value);
// Justifies the clock (enable) pin of state element g to value.
void gate_gen(int g, int value);
// Gives state element g a rising clock edge.
void clock_gen(int g);
// ---- shared services ----

// Writes '0' + value at input position pos (guarded by nbr_PI + 4) and
// updates the joined inputs when the position is marked.
void set_input_char(int pos, int value);
// A copy of an input list from the double-link pool.
double_link* replicate_PI_list(double_link* list);
