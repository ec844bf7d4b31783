// Command-line options of the test generator: its 32 options declared in
// help order (with the core's common options after -wesk_internal, then
// -fault_file, then the core's fault-simulation options), parsed, and
// checked in their fixed order (messages 720 to 726).
#pragma once

// Declares the options and parses the command line. A malformed command
// line ends the program with 92 (also a negative -seq_back_frames, -time
// or -max_vectors), -help/-h/-release with 0, failed core option checks
// with 3.
void atg_parse_options(int argc, char** argv);

// The checks after parsing, in order: model name (ABORT 720), scan and
// retry settings (721 to 726). Fatal messages end the run with 18.
void atg_check_options();
