// The driver of udp2kyp: identity, options, the log file and the loop over
// the libraries named with -v (files) and -y (directories). Each library
// file F gives the converted library F.kypatg; statistics go to
// udp2kyp.log in the working directory.
#pragma once

#include "lib/xpt/xlist.h"

namespace udp {

// One library named on the command line; taken from the compilers' arena
// and never freed.
struct lib_entry {
  int kind;    // 0: file given with -v; 1: directory given with -y
  char* name;  // arena copy of the argument
};

// The options read by parse_command_line.
struct Options {
  xreflist* liblist = nullptr;  // lib_entry values in command-line order
  int iCombBuf = 0;                // hidden -combbuf
  int iAccur = 0;                  // hidden -accur
};

// Reads the command line into `opt`. Ends the program for -release, -h and
// -help (status 0) and for an undefined option (its error and the short
// help; status 1).
void parse_command_line(int argc, char** argv, Options& opt);

// The whole program: set-up, options, banner, the check that neither the
// log nor a converted library is one of the libraries read, log, libraries
// (in command-line order). Returns the
// exit status (0; 12 when a library had syntax errors).
int udp2kyp_main(int argc, char** argv);

}  // namespace udp
