// Memory load text: fills RAM contents from lines of a vector's columns
// (nets driven by memory elements), one address per line ("@address"
// explicit, else the previous address plus one), up to an "end" line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct sim_vec;

// Reads lines from `stream` until "end" or its end and writes every given
// column into its RAM at the line's address; `name` names the text in
// messages. Returns the vector.
sim_vec* sim_load_ram_memory(sim_vec* vec, FILE* stream, const char* name);
// Finds "@digits" in the line, blanks it and stores the address (which may
// exceed 32 bits); 1 when found. Warning 21803 for a bad delimiter.
int sim_get_memload_address(std::string& line, int64_t* address, const char* name, int line_num);
// Fills the vector's values with the present RAM contents at the address
// (23 and 21846/21847 for a RAM without that address).
void sim_get_ram_vector_memory(sim_vec* vec, int64_t address);
// Writes the vector's given values (reduced to 0, 1, X) into the RAMs.
void sim_put_ram_vector_memory(sim_vec* vec, int64_t address);
