// The memory load commands: "memload VEC [file]" loads address and data
// lines (from the file, or from the command input up to "end") into the
// RAMs that drive the vector's nets; "memunload VEC" prints their contents.
#pragma once

struct sim_vec;

// 0 when every net of the vector (also inside its buses; placeholders
// skipped) is driven by a memory primitive; else 1 after reporting the first
// offending net (20525-20529). IN is never accepted.
int sim_check_ram_vector(sim_vec* vec, const char* name);

void memload_cmd(char* args);
void memunload_cmd(char* args);
