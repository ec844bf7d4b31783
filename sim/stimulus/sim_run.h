// The good-machine run loop, the per-run preparation, the stop reasons and
// their report, and the breakpoint execution that does all per-vector work.
//
// A run is a loop over simulated time through the kernel's time wheel and
// overflow queue. Vectors, strobes, vector boundaries and user breakpoints
// all arrive as breakpoints (sim_breakpnt.h) whose earliest time is
// next_breakpnt_timestep; at that time, with the current slot empty, the
// loop calls sim_execute_breakpnt, which may set a stop reason. The loop
// ends when sim_stop_flag is non-zero; the run command prints the report
// (print_stop_message) and clears the reasons that let the next run go on.
#pragma once

#include <cstdint>
#include <csignal>

#include "sim/kernel/sim_run_state.h"



// The stop reason, the vector number, the cycle start, the unsettled-vector
// count, the interrupt flag and the visible-fault monitor are the run state
// of kernel/sim_run_state.h.
extern int sim_run_started;          // 0 until the first run was prepared
extern int min_clock_cycle_needed;   // longest settling time seen (statistics)
extern int sim_ex_breakpnt_commands; // 1 while a when body runs
extern int sim_stop_breakpnt_number;  // the user breakpoint that set reason 3 or 5
// Compare mismatches and RAM writes counted at the last vector boundary.
extern uint64_t sim_num_vecbase_compare_mismatch;
extern int sim_num_vecbase_ram_write_messages;

// Opens the interrupt menu (sim_interrupt_handler) when the key was pressed.
void sim_interrupt_handler();
inline void sim_poll_interrupt() {
  if (sim_interrupt_trapped_flag) sim_interrupt_handler();
}


// Runs the good machine until sim_stop_flag is non-zero.
void run_sim();

// Settles the current time slot without advancing time: the slot's good
// events are applied and the evaluation list evaluated until neither is
// left; past the delta limit the slot is set to X and, when events remain,
// the stop reason becomes SIM_STOP_DELTA_LIMIT. No breakpoint runs. For
// engines that drive the circuit outside a run (the IDDQ fault-model
// generator after its zero-time reset).
void sim_settle_time_slot();

// Prepares one run (per-run output files, first-run counters, IDDQ and
// toggle set-up, the print-file header, the cycle breakpoint); called first
// by run_sim and by the fault-simulation loop. Ends the program with abort
// 21000 when the vector output is the input vector file.
void sim_set_each_run_env();

// The test generator's pattern file when no run opened it (the run made no
// pattern): opened now with only its names header, so that the file put in
// place beside the new fault list is this run's, not an older one. Called
// at the end of a run, before the pair is flushed and committed.
void sim_open_unwritten_tvc_pair();

// Prints the report of the current stop reason through sim_print_alog
// (nothing for 0 and 11).
void print_stop_message();

// Fires every breakpoint due at the current time: strobes, the vector
// boundary with its per-vector outputs and checks, the next vector input
// and the user breakpoints with their when bodies; recomputes
// next_breakpnt_timestep and may set a stop reason. Called by the run loops
// when the time reaches next_breakpnt_timestep with an empty slot.
void sim_execute_breakpnt();

// The visible-fault report of the monitored vector, at every vector
// boundary.
void sim_print_visible_faults();

// 1 when both names denote the same file: equal texts, or an existing file
// reached through both (device and inode). Different files, also names that
// differ only in case, give 0.
int sim_same_file(const char* a, const char* b);

// Points the kernel's run-control table (kernel/sim_run_links.h) at the run
// control, the stimulus and the value-change dump writer. The core's
// start-up calls it before anything runs; calling it again changes nothing.
void sim_install_run_links();
