// What the base library's core parts (allocator, symbol table, record pools)
// need of the programs built on the simulation core: the simulator control's
// message and end-of-run services, the kernel's fault-list shedding, and a
// view of the loaded circuit model.
//
// The base library is linked alone by the compilers, tools and their tests,
// so it cannot call into the core library directly. Instead every service
// sits in `sim_links`, a table of function pointers whose defaults are the
// neutral behaviour of a program without a simulation core (no circuit
// loaded, no faults, messages on standard output, the run ends with exit()).
// The simulator control and the circuit model overwrite the entries they own
// when they start; the callers here never change.
#pragma once

#include <cstdarg>

struct sim_symbol;

// The table of core services. Every entry is always set (never null).
struct sim_core_links {
  // --- simulator control and run control ---

  // The body of `sim_xpt_err`: prints one core message and, for severity 4,
  // ends the run. Default: a newline, the numbered message (`vxpt_err`) and
  // a newline on standard output, flushed; severity 4 calls `exit_simulation`
  // with 18, and a second severity-4 message while that runs exits at once
  // with the low byte of the message number as status (18 when that byte is
  // 0, so that a fatal message never reports success).
  void (*vmessage)(int severity, int number, const char* format, va_list args);

  // Ends a simulation run with the given exit status; must not return.
  // Default: flush standard output and exit with the status.
  void (*exit_simulation)(int status);

  // Runs the show command on a command text (used for the ranking of
  // memory-intensive faults). Default: nothing.
  void (*show_cmd)(const char* text);

  // --- fault simulation kernel ---

  // Sheds fault effects by repartitioning the fault list (percent, flag).
  // Default: nothing.
  void (*process_fep_repartition)(int percent, int flag);

  // Number of simulated fault origins (with_counts, selective). Default: 0.
  int (*count_active_foa)(int with_counts, int selective);

  // --- the loaded circuit model ---

  int (*element_count)();                  // elements 1..n; default 0 (no model)
  int (*fault_total)();                    // fault origins loaded; default 0
  int (*in_pin_count)();                   // input ports of the circuit; default 0
  int (*el_type)(int el);                  // primitive type code of an element
  int (*el_pin_count)(int el);             // output count + input count
  int (*el_pin_net)(int el, int pin);      // net on pin 1..count; 0 for none
  sim_symbol* (*el_symbol)(int el);        // the element's own symbol or null
  sim_symbol* (*net_symbol)(int net);      // the net's symbol or null
  int (*net_driver_el)(int net);           // driving element of a net; 0 for none
};

// The process-wide service table, filled with the defaults at start.
extern sim_core_links sim_links;

// Puts every entry of `sim_links` back to its default (tests, and programs
// that drop their core).
void sim_links_reset();

// Program identity flags that the core parts read. The entry routine of a
// program sets them before anything else runs.
extern int fault_sim_flag;        // the run is a fault simulation
extern int slave_fault_sim_flag;  // distributed fault-simulation worker
extern int iddq_flag;             // IDDQ simulator
extern int dfta_flag;             // testability advisor or testability-number program

// 1 while the vector command runs (net lookups of element names then print a
// mapping warning).
extern int sim_cmd_in_vector_cmd_flag;

// The core's numbered message: severity 0 INFORMATION, 1 CONTINUED,
// 2 WARNING, 3 ERROR, 4 ABORT (ends the run). Routed through
// `sim_links.vmessage`.
void sim_xpt_err(int severity, int number, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// A copy of a text in allocator memory (length + 1 bytes from `m_alloc`);
// the owner frees it with `m_free`. A null text gives null.
char* strsave(const char* text);
