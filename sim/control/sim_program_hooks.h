// The seven functions the simulation core calls but does not define: every
// program built on the core supplies all of them (the test generator and the
// testability advisor with real behaviour, the others neutral; the simulator
// program's neutral set is the library `sim_vozo_hooks`, sim/hooks/).
#pragma once

struct num_descr;
struct sim_symbol;

// Ends a test-generator run with the status (fatal message after its
// start-up, failed simulation step). The core relies on the test
// generator's definition not returning; elsewhere it is never reached.
int call_atg_terminate(int status);

// Handles an interrupt-menu choice the core leaves to the program (first
// character of the answer, rest of the line or null), output included;
// the menu prompts again when it returns. Result unused.
int atg_interrupt_option(int choice, char* rest);

// Called once at the end of every vector in the advisor programs; the
// argument is not meaningful and the result is ignored.
int dft_collect_data(int value);

// The text of the value a test-generator pin freeze holds on the net, or
// null ("show" of a net in the test generator).
const char* atg_lookup_global_pin_freeze(int net);

// Prints a behavioural-model variable's value ("print"/"show" in the test
// generator). Result unused.
int print_bml_var_value(sim_symbol* symbol);

// A number cell holding the number, or null (not called by the core).
num_descr* alloc_num_descr(int number);

// Takes over a chain of number cells (the serial scan-in set-up hands its
// scan-out list over and no longer owns the cells). Result unused.
int spool_num_list(num_descr* list);
