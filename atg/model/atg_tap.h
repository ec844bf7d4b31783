// Testability numbers of the test generator.
//
// At start-up the generator starts the testability-number program as a
// child process under the name `scoap` (fork and exec through the search
// path, no shell), waits for it, reads the numbers file <model>.tap it
// wrote, keeps one triple per net in `tapnums` and removes the file.
//
// The file: an optional header "$ <version> <circuit time stamp> <nets>",
// then one line per net: net number, combinational CC0 CC1 CO, sequential
// SC0 SC1 SO, and with version 211 the net's level. One flavour is kept:
// the combinational numbers for a circuit without state elements, a
// full-scan run or -use_comb_tap_nums, otherwise the sequential ones.
//
// The file is trusted only when the child ended with status 0: a child
// that failed or died leaves no file the generator reads (a partial or
// stale file is removed). A line that is not seven (eight) decimal numbers
// or names a net outside 1..no_net ends the run (ABORT 709).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The numbers of one net.
struct tap_triple {
  int32_t CC0;
  int32_t CC1;
  int32_t CO;
};

// Per net 0..no_net (no_net + 1 records, zero-filled); null before start-up.
extern tap_triple* tapnums;

// The open numbers file while read_tap runs.
extern FILE* tap;

// The child's argument vector ("scoap", the model name as typed, "-st",
// "-sf" or "-sp", "-scan_file" and its name) from the options as typed;
// without -scan_file, the scan file the run read when it is not
// <model>.scn (the full-scan list made under the output model's name);
// "-outmodel" and the output model's name when that differs from the
// model's, so that the numbers file is <outmodel>.tap.
std::vector<std::string> tap_child_arguments();

// Runs the child program (unless -use_existing_tap_file), reads the file
// into tapnums and removes it (unless -use_existing_tap_file); returns 1.
// The arguments are not used. Exits with 7 when no child can be started;
// a missing or untrusted file is ABORT 715 (state elements) or WARNING 716
// (all numbers 0).
int execute_and_read_tap(int argc, char** argv);

// Reads the open file `tap` into a newly allocated tapnums.
void read_tap();
