// Value formatting and the simulation print file: the bus formats (hex,
// octal, decimal, binary, bidir, jedec tester characters), the table writer
// shared by the print file (.spt), the tester vector file (.tvc) and the RAM
// dump (vertical column header, one line per vector or change), and the
// default print vector.
#pragma once

#include <cstdio>

// spt_file, print_vec_change_flag (stimulus/sim_stimulus_settings.h) and
// output_change (sim/sim_control_settings.h) are the lower floors' settings.
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_stimulus_settings.h"

struct sim_bus;
struct sim_vec;

// Value sources of a line or a formatted value ("kind"): 0 current value,
// 1 previous value, 2 RAM contents at an address, 3 the value applied or
// strobed in the current cycle, 4 the expected (strobe) state.
// Returns the bus's value in its number format; valid until the next call.
const char* get_format_value(sim_bus* bus, int kind, double address);

// Writes the column header of a table (names written vertically, footer
// row); nothing for a null stream.
void sim_pr_names_to_file(FILE* stream, sim_vec* vec, int line_type, int time_flag);

// Writes one table line (prefix, columns, tag) and flushes; nothing for a
// null stream. For line type 2 the time carries the RAM address.
void sim_pr_node_table_to_file(FILE* stream, sim_vec* vec, int line_type, int time_flag, double time);

// The print file's header and one line of it (per vector: line type 3,
// every change: line type 0; with the time column when print_time is set).
void sim_print_spt_header();
void sim_print_spt_file(double time);

// Fills the vector with the circuit's edge pins: the inputs not tied to a
// supply, a placeholder column, the outputs (and, for the default PRINT
// vector with scan on, a placeholder and the scan cells' outputs).
void plot_edge_pins(sim_vec* vec);
