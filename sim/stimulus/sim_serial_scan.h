// Serial scan-in: SCAN_IN vectors reformatted into serial shift
// ("broadside") vectors that put the actual scan chains into scan mode,
// drive each chain's DATA_IN with the values the cells must receive and
// clock the chains once per shift; afterwards the cells and the other
// storage elements are checked.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/kernel/sim_run_state.h"

struct pin_cond;

// The reformatting state sim_serialize: kernel/sim_run_state.h.

// The one-time set-up (validation or search of the chains, clock style,
// buffers); the first-run set-up calls it when reformatting is on. The
// argument is not used.
void sim_setup_serialize(int unused);
// Starts a sequence for a SCAN_IN entry list: 1 when the first shift
// vector was loaded into the input vector, else 0.
int sim_get_first_serial_vec(pin_cond* list);
// Loads the next shift vector: 1, or 0 when the sequence is done.
int sim_get_next_serial_vec();
// At the end of every vector: closes a finished sequence and checks the
// loaded values and the other storage elements.
void sim_validate_serial_scan_in();
// Sets the chain cells' load values from a SCAN_IN entry list.
void sim_load_scan_in_to_chain_cells(pin_cond* list);
// The "reformat_scan_in" command and its registration.
void reformat_scan_in_cmd(char* args);
void initialize_serialize_cmd();
// The clock style of the chains in the current timeplate: *pulsed and
// *forced (both 0: sampled); nonzero when the clocks do not fit.
int check_scan_clock_style(int* pulsed, int* forced, int report);
// Buffers, columns and cumulative parities.
void setup_serial_buffers();
// Fill one chain's rows for a clock style.
void fill_serial_vecs_sampled(struct scan_chain* chain);
void fill_serial_vecs_pulsed(struct scan_chain* chain);
void fill_serial_vecs_forced(struct scan_chain* chain);
// Copies row k of the buffer into the input vector.
void load_serial_vec(int row);
