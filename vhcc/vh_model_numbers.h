// Behaviour-model numbers and pin lists: every process becomes a behaviour
// model with a number from one running counter of the source file (128 at
// each parse; the first process gets 129). Under the C-output option word
// (option[0], which no command-line option sets) the models of an entity are
// also listed one line each in "<entity>.plb":
//   "%d %-13s %d %d" code (number - 1), process name, output pins, input and
//   bidirectional pins; then, with pins, " " + one letter per pin in pin
//   order (B inout, O out, I otherwise; none for a pin without type) + " ",
//   one "?" per pin, and " 4 DEFAULT TTL ECL CMOS 0\n".
#pragma once

#include <cstdint>
#include <string>

#include "vhcc/vh_tree.h"

namespace vh {

// The number last given (128 at the start of each source's parse).
extern int curr_model_number;

// After a process's pins are numbered, before its pseudo-instance is made:
// gives the process (the current scope's owner) the next model number under
// pkey_model_num and, under the C-output option word, writes its line.
void generate_plb_file();

// The line of a process as generate_plb_file writes it.
std::string plb_line(const id_record* process);

// Ends the pin-list file of the architecture that ends: a file written to
// completion is renamed into place (written under a temporary name until
// then). Called at the end of every architecture.
void close_plb_file();

}  // namespace vh
