// The value-change dump (VCD, the four-state text format of IEEE 1364) of
// the good machine: a header with date, banner and time scale, the scope
// tree of the circuit from its name file with one one-bit variable per net,
// an initial dump, then one value-change line per executed event of a
// declared net. (The bus-bit name tests are in sim_vector_bits.h.)
#pragma once

#include <cstdio>
#include <string>

#include "sim/kernel/sim_run_state.h"

// The open value-change dump, or null (vcd_file, kernel/sim_run_state.h: the
// kernel writes to it); its file name ("null" when off).
extern char* vcd_file_name;

// Writes the header, the declarations and the initial dump to the just
// opened `vcd_file` (the run set-up calls it). Does nothing when no stream
// is open. A name file that cannot be read gives warning 23101 and closes
// the dump.
void sim_print_vcd_header();

// Writes one change of a declared net (the kernel's good-machine events and
// freeze): a time line when the time changed since the last change written,
// then the value letter and the net's identifier code. A failed write gives
// warning 23100 once, removes the incomplete file and switches output off.
void sim_print_vcd_event(int net, int value);

// Flushes the dump (after every run command and when the interrupt menu
// opens); a failure is handled as a failed write.
void sim_flush_vcd_file();

// Closes the dump (the vcd command and the end of the program); a failed
// flush or close is handled as a failed write. The name is kept.
void sim_close_vcd_file();

// True once a write to a dump has failed in this process (its file is
// removed, not left short); the end of the run then fails with status 18.
bool sim_vcd_output_failed();

// The identifier code of a net: its number in base 94, least significant
// digit first, digit d written as the character 33 + d; empty below 1.
std::string sim_vcd_id_code(int net);

