// Value-change dump (IEEE 1364 VCD, with the extended-VCD port changes) as
// the vector input: the header's declarations bind identifier codes to
// circuit nets (scope path, "." separated, the top module's own name
// dropped); value changes of inputs become events at their dump times,
// changes of outputs the expected states of their timeplate channels. The
// dump is cut into vectors at the period boundaries of the current
// timeplate.
#pragma once

#include <string>

// Reads the declarations (the first line is in vector_buffer); nothing
// unless vcd_file_flag is set.
void sim_read_vcd_header();
// Reads the changes of one vector (up to the next period boundary); nothing
// unless vcd_file_flag is set.
void sim_read_vcd_vector();
// Reads changes until a dump time at or beyond `cycle_end`: 1 then, 0 at
// the end of the input.
int sim_read_vcd_cycle(double cycle_end);
// The variable type code of a declaration word (1 event ... 17 wor, 0 other).
int sim_vcd_var_type(const char* word);
// The extended-VCD port state table: drive and expected values of a state
// character with its 0- and 1-strength digits; 1 when valid.
int sim_vcd_port_state(int state, int s0, int s1, int* drive, int* expected);
