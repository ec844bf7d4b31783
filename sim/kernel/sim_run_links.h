// The services of the run control (stimulus/) and of the value-change dump
// writer (testmode/) that the kernel and the pattern writers call while a
// run goes on. They sit on higher floors of the core, so the callers reach
// them through `sim_run_links`, a table of function pointers that the core's
// start-up fills (sim_install_run_links, stimulus/sim_run.h, called by the
// control's sim_control_install_links) before any run.
// Until then every entry is a neutral default (nothing done, 0 returned);
// an entry is never null.
#pragma once

#include <cstdio>

struct event_link;
struct pin_cond;
struct timepl;

struct sim_run_link_table {
  // --- the run control ---

  // Runs the good machine until sim_stop_flag is non-zero (fault_controller
  // without faults).
  void (*run_sim)();
  // Prints the report of the current stop reason.
  void (*print_stop_message)();
  // Executes the breakpoints due at the current time (vectors, strobes,
  // vector boundaries, user breakpoints); may set a stop reason.
  void (*execute_breakpnt)();
  // The per-run preparation before the fault-simulation loop.
  void (*set_each_run_env)();
  // Opens the interrupt menu (after the interrupt key was pressed).
  void (*interrupt_handler)();
  // The break_unknown check of a new value (break_on_to_unknown set).
  void (*test_break_on_to_unknown)(event_link* event);

  // --- the stimulus, for the pattern writers ---

  // Checks the actual scan chains against the scan elements: 1 when they
  // may be used.
  int (*validate_actual_chains)();
  // Sets the chain cells' load values from a SCAN_IN entry list.
  void (*load_scan_in_to_chain_cells)(pin_cond* list);
  // Prints a timeplate definition (mapped: tester names).
  void (*display_timepl)(FILE* stream, const timepl* t, int mapped);

  // --- the value-change dump ---

  // Writes one value change of a dumped net to vcd_file.
  void (*print_vcd_event)(int net, int value);
};

// The process-wide table, filled with the neutral defaults at start.
extern sim_run_link_table sim_run_links;
