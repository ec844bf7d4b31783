// The frame both circuit printers (vlogdump, vhdump) share: their command
// line, the loading of the compiled circuit with its names, and the pieces
// of an element instance they print alike (its label, its pin list, the
// line-length count). Each printer adds its own language around them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct comp_rec;

// The printer's command line "<prog> [options] <model>": every argument
// before the last is an option, read from the last one backwards and given
// by its letter to `option`, which returns false for a letter the printer
// does not know ("%s: %c Illegal Option" and the usage). -h, an argument
// shorter than two characters or a model named -h or -help print the
// usage; no argument at all prints "%s: No modelname specified". Returns
// the model name, or nullptr after the message: the caller then ends with
// PRT_EXIT_USAGE.
const char* prt_printer_args(int argc, char** argv, void (*usage)(const char* prog),
                             const std::function<bool(char)>& option);

// Loads the model for printing: opens its files (init), records the
// circuit in the environment with the naming style `vhdl_names` (1 for
// VHDL names, 0 for Verilog), reads the circuit and its names. Every
// failure ends the program with its status.
void prt_load_circuit(const char* prog, const char* model, int32_t vhdl_names);

// Adds an estimate of `n` printed characters to the line's count; at the
// line limit a newline starts a new line.
void prt_bump(int n);

// Prints an element's label, followed by "(e:<element>)" under -d. Returns
// the length to count for the line (the label and the element number's
// digits).
int prt_print_label(const std::string& label, int32_t el);

// Prints the pin list of element `c` and its closing ");\n": the net names
// given by `net_name`, each preceded by the pin's mode word under -j and
// followed by "(n:<net>)" under -d, separated by ", "; at the line limit
// the list goes on on a new line indented by `indent` spaces. Pull gates
// show their output pin only. With `group_from` > 0 the pins from that
// index on are one concatenation "{a, b, c}", the form in which the Verilog
// models of the wired nets and memories take their variable number of
// inputs (drivers, address pins).
void prt_print_pins(const comp_rec& c, int indent, const std::function<std::string(int32_t net)>& net_name,
                    int32_t group_from = 0);
