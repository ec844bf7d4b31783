// The command "info primitives": the list of the built-in primitive types.
#pragma once

#include <cstdio>

// The command output stream (standard output unless redirected); owned by
// the simulator control. Null stands for standard output.
extern FILE* sim_stdout;

// Handler of "info primitives" (the argument is ignored): a blank line,
// "The built-in primitive element types supported by kyp:", a blank line,
// then the primitive table (xpt_primitives_info) on sim_stdout.
void sim_primitives_info(const char* arg);
