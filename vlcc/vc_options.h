// The command line of vlcc: options, help and release texts, and the ordered
// list of inputs (`sourceList`).
#pragma once

namespace vc {

// The program's identity as xpt_init_xpt_env receives it.
inline constexpr const char* VLCC_PROG_ID = "VLCC";
inline constexpr const char* VLCC_TITLE = "Verilog Compiler";
inline constexpr const char* VLCC_DESCRIPTION = "VLCC - compiles Verilog circuits.";
inline constexpr int VLCC_DEFAULT_TRANIF_FANOUT_LIMIT = 50;

// Prints the release line, the long help and the short help to standard
// output (kyp_env must be set up).
void vlcc_print_release();
void vlcc_print_long_help();
void vlcc_print_short_help();

// Scans the words argv[1..argc-1] left to right: options set the globals of
// vc_globals.h, `+define+` and `+incdir+` words go to their handlers, other
// words become source nodes of sourceList. Ends the program with status 0
// after -release, -help, -h and an unknown option (its error and the short
// help), and with abort 1 when no source, library file or directory was
// named. Unless -kyplib was given, appends the default primitive library
// $KYP_ROOT/lib/verilog/kyplib.ver after all other inputs.
void vlcc_scan_options(int argc, char** argv);

}  // namespace vc
