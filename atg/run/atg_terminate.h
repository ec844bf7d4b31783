// The end of every test generator run that got past its set-up: pending
// scan operations, the diagnosis report <out_model>.diag (value and
// transition statistics of the applied vectors, internal bus conflicts, the
// partial-scan safety lists, scan violations, the CPU-time histogram, the
// summary, the command line), the time totals, and the core's
// exit_simulation. Also the core's hook of that name: fatal messages, fatal
// stop reasons and the interrupt menu's quit end here.
#pragma once

#include <cstdio>

#include "atg/atg_run_state.h"

// Ends the run with `code` (0 normal, 18 errors, 111 a declined database
// mismatch); never returns. A report that cannot be written is an ERROR
// (1103): the rest of the end runs with the run's code and the process
// ends with status 18.
[[noreturn]] int call_atg_terminate(int code);
// 1 once call_atg_terminate has started: the vector limit must not start a
// second end of run from the vectors the end of run itself applies.
extern int atg_end_of_run_active;

// Report items 1 to 6 (banner, value and transition sections, floating
// outputs, time lines) into `out`; nothing when it is null.
void vector_distribution(FILE* out);
// Item 7: unresolved conflicts on internal buses.
void print_internal_conflicts();
// Item 8: the partial-scan safety lists.
void ps_print_tgtexp_list();
// Item 10: the CPU time per attempted fault.
void print_time_histogram();
