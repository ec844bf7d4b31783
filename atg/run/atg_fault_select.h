// Target-fault selection of the fault loop: the walk over the fault list in
// one of three orders (downward, upward with -reverse_fault_list, a fixed
// pseudo-random order with -randomize_fault_list or -compact_test), the
// filters that skip faults no longer undetected and postpone faults of
// storage elements whose present state makes them pointless to target now,
// the postponed list offered once the list is exhausted, the report of a
// fault the combinational generator failed on, and the running coverage
// line.
#pragma once

#include <cstdint>

#include "atg/atg_run_state.h"

// One postponed fault (newest first).
struct postpone_rec {
  int element;
  int index;
  int filler_el;     // filled, never read
  int filler_kind;   // filled, never read (0, 1 or 2)
  int16_t taken;     // 1 once the fault loop took it as a target
  postpone_rec* next;
};
extern postpone_rec* postponed_faults;

// Faults the full-scan loop proved untestable.
extern int redundant_faults;

// One entry of the random order table.
struct flt_order_entry {
  int64_t key;
  int element;
  int index;
};

// Moves the cursor and judges the fault there: -1 when the list is
// exhausted, 1 when the fault was skipped or postponed (ask again), 0 when
// it is the next target. The fault loop calls it until it answers 0 or -1.
int read_fault();

// The first postponed fault that is still UNDETECTED and not yet taken, or
// null. The fault loop asks once read_fault answered -1.
postpone_rec* search_postpone_list();

// Reports on standard error and marks the current target after the
// combinational generator failed on it (its give-up flags decide).
void categorize_undetecteds();

// Prints the coverage line when the hard or probable count grew since the
// last line.
void print_fault_coverage();

// Prints the coverage line whether or not a count changed: the progress
// line that -print_percent asks for after every target of the fault loop.
void print_fault_coverage_line();

// The random table's order: the difference of the keys, cut to 32 bits.
int cmp_flt_order_key(const void* a, const void* b);

// Returns its argument; the end of run and the pin-list commands call it.
void* gen_undetect_fault_list(void* list);

// The entries of the random table in reading order (tests and the fault
// loop's report); builds it when not yet built.
int atg_flt_order_count();
