// The seven services the simulation core needs from the program built on
// it, as one table of function pointers (`core_program_hooks`). Each
// program fills its table and installs it once at start-up, before the
// core's own start-up; the core calls every hook through the installed
// table. Until a program installs one, the neutral table is in place, so a
// test or tool that links the core without a program still runs.
//
// Which program supplies what: kyp_atg its end of run (call_atg_terminate),
// its interrupt choices, its pin-freeze lookup and its number-cell pool
// (atg/run/atg_hooks.cpp); kyp_duve its per-vector collection
// (programs/kyp_duve/duve_hooks.cpp); kyp_sfsim a silent table
// (programs/kyp_sfsim/sfsim_hooks.cpp); kyp_vozo (with kyp_lsim, kyp_iddq
// and kyp_fsimslave), kyp_tap and kyp_vavavu install the neutral table.
#pragma once

struct num_descr;
struct sim_symbol;

struct core_program_hooks {
  // Ends a test-generator run with the status (fatal message after its
  // start-up, failed simulation step). The core relies on the test
  // generator's entry not returning; elsewhere it is never reached.
  int (*call_atg_terminate)(int status);

  // Handles an interrupt-menu choice the core leaves to the program (first
  // character of the answer, rest of the line or null), output included;
  // the menu prompts again when it returns. Result unused.
  int (*atg_interrupt_option)(int choice, char* rest);

  // Called once at the end of every vector in the advisor programs; the
  // argument is not meaningful and the result is ignored.
  int (*dft_collect_data)(int value);

  // The text of the value a test-generator pin freeze holds on the net, or
  // null ("show" of a net in the test generator).
  const char* (*atg_lookup_global_pin_freeze)(int net);

  // Prints a behavioural-model variable's value ("print"/"show" in the test
  // generator). Result unused.
  int (*print_bml_var_value)(sim_symbol* symbol);

  // A number cell holding the number, or null when the program keeps no
  // number cells (the scan file reader then builds no copy of the list).
  num_descr* (*alloc_num_descr)(int number);

  // Takes over a chain of number cells (the scan file reader and the serial
  // scan-in set-up hand lists over and no longer own the cells). Result
  // unused.
  int (*spool_num_list)(num_descr* list);
};

// The neutral table: call_atg_terminate, dft_collect_data and
// print_bml_var_value do nothing and return 0 (dft_collect_data returns its
// argument), the pin-freeze lookup and alloc_num_descr return null,
// atg_interrupt_option prints "\n" and "Unrecognized response!\n" on
// standard output, and spool_num_list frees the cells it is handed.
extern const core_program_hooks sim_neutral_program_hooks;

// A spool_num_list entry that leaves the cells it is handed alone, for a
// program whose number cells are not the core's to free (kyp_duve,
// kyp_sfsim). Returns 0.
int sim_keep_num_list(num_descr* list);

// Installs the program's table (copied; an entry left null gets the neutral
// one). Call once at start-up, before the core's start-up; a later call
// replaces the table.
void sim_install_program_hooks(const core_program_hooks& hooks);

// The installed table (the neutral one until a program installs its own);
// the core's call sites go through it.
const core_program_hooks& sim_program_hooks();
