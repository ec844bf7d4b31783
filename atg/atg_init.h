// Circuit initialisation of the sequential search: the classification of
// the state elements by how their set and reset pins are driven, the
// strategies that bring every state element to a known value, the
// uninitialised list, and the single-gate justifications (set/reset pins,
// data lines, clock pins) and vector-writing services the scan operations
// and the search share.
#pragma once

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
// Inputs driving a set or reset pin: object = input number (1-based),
// value = the input's inactive value.
extern pin_cond* SR_PI_pin_nbr;
// Parity of the inverters crossed by the last trace (0 or 1).
extern int inversion_count;
// Set once a strategy must look through state elements; never cleared.
extern int try_harder;
// 1 when PI_link holds assignable primary inputs.
extern int inputs_assignable;

// Classes the state elements (SR_control table), fills the nine lists, the
// flip-flop records' set/reset fields and SR_PI_pin_nbr. Called once.
void classify_flip_flops();
// The trace of gate g through buffers and inverters to its source (updates
// inversion_count).
int find_set_reset_source(int g);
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
// Steps 3-6 of the initialisation phase: ordering and classing the state
// elements, seed vectors, the strategies, the uninitialised list, the scan
// chain tests and the coverage line. Called by sinit_input after the input
// vector's start values are set.
void sinit_state_elements();
// The initialisation phase: the input vector's start values (every input
// '1', supply-0 positions '0', timeplate clocks off), then with state
// elements or seed vectors sinit_state_elements.
void sinit_input();
// Step 1 of the initialisation phase.
void force_inputs_high();

// ---- shared services ----

// Applies the input vector: the trial conflict check, then vector_vozo
// when it reports no conflict.
void apply_vector();
// Writes '0' + value at input position pos (guarded by nbr_PI + 4) and
// updates the joined inputs when the position is marked.
void set_input_char(int pos, int value);
// Writes an input list into the vector; nonzero when a position changed
// or vector_count is below 2.
int make_vector_from_PI_list(double_link* list);
// Both value bytes of every gate become X / every frontier mark cleared.
void zap_gate_buf();
void zap_jfront();
// Assigns value to g and back through buffers and inverters; at an input
// gate it sets (or inserts) the input's PI_link entry.
void imply_value(int g, int value);
// Forward-implies the present value of a state element or input.
void propagate_value(int g);
// Takes the state elements out of PI_link (propagating their values);
// returns them as a number list.
num_descr* propagate_DFF_values();
// A copy of an input list from the double-link pool.
double_link* replicate_PI_list(double_link* list);
