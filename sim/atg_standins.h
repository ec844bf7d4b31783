// Stand-ins for the test generator's settings that the simulation kernel
// reads. The test generator replaces them when it is built.
#pragma once

#include <cstdint>

struct num_descr;

// 1 while the test generator runs a trial good-machine simulation.
extern int8_t trial_lsimg;
// When set, the unsettled events of a trial simulation are printed.
extern int8_t trial_dbug;

// Ends a test-generator run with its reports; the other programs' version,
// this one, does nothing.
void call_atg_terminate(int code);

// A number-descriptor cell holding `number` with a null next, from the
// program's pool (m_alloc when the pool is empty); keeps the flag bytes it had.
num_descr* alloc_num_descr(int number);
// Prepends a chain of cells to the pool; returns null.
num_descr* spool_num_list(num_descr* list);

// The test generator's identity flag (0 here).
extern int32_t natg_flag;
