// The printers' output: formatted text on prt.vhdl_file (standard output),
// written through a large buffer and checked at the end, so that a full disk
// or a closed pipe ends the program with status 1 instead of a silent,
// truncated listing.
#pragma once

#include <string>

// Call before the first output: ignores SIGPIPE (a closed pipe becomes a
// write error) and gives the output a large buffer.
void prt_prepare_output();

// Announces `program` ("VHDUMP") on standard error, prepares the output
// (prt_prepare_output) and opens it with the banner: program, release,
// model and time, each line led by the language's `comment` ("--").
void prt_start_output(const char* program, const char* comment);

// printf-style text on the output.
void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A string as it is.
void outs(const std::string& text);

// Flushes and closes the output; a failed write, flush or close prints
// "%s: cannot write the output: %s\n" on standard error and ends the
// program with status 1.
void prt_close_output();

// The option letter of a command-line argument (its second character); an
// argument shorter than two characters prints "%s: %s Illegal Option\n"
// and returns 0.
char prt_option_letter(const char* prog, const char* arg);

// The model name after its last "/".
std::string prt_base_name(const std::string& model);
