// srcgen: the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "tools/dump/srcgen/srcgen.h"

namespace {

// Handles the command line in two steps: leading switches are stored in sg_switches, then each
// remaining argument is loaded as a design and passed to one writer. The switch scan stops at the
// first argument that does not begin with '-', so switches must come before the names, and they
// apply to every design. With both -vhdl and -verilog, VHDL wins; with neither, the ASCII dump is
// written. A name that is too long ends the run, after the designs before it have been handled.
const char* program = "srcgen";

void smosPrintCmdLineInterface() {
  std::printf("\n\nUsage: %s [-vhdl|-verilog|-C|-T|-h] module_name\n", program);
  std::printf("           -vhdl: generate VHDL netlist.\n");
  std::printf("        -verilog: generate VERILOG netlist.\n");
  std::printf("              -C: capitalize the model name.\n");
  std::printf("              -T: disable VERILOG timescale generation.\n\n");
  std::printf("              -h: display on-line help.\n");
}

[[noreturn]] void smosCmdLineError(const char* text) {
  std::fprintf(stderr, "\n********** %s **********\n", text);
  smosPrintCmdLineInterface();
  std::exit(SG_EXIT_USAGE);
}

// One switch; `next` is the following argument (for -o). Returns the
// number of arguments used.
int smosGetCmdLineSwitches(const char* arg, const char* next) {
  if (strcasecmp(arg, "-vhdl") == 0 || strcasecmp(arg, "-vhd") == 0) {
    sg_switches.vhdl = true;
  } else if (strcasecmp(arg, "-verilog") == 0 || strcasecmp(arg, "-ver") == 0) {
    sg_switches.verilog = true;
  } else if (strcasecmp(arg, "-C") == 0) {
    sg_switches.capitalize = true;
  } else if (strcasecmp(arg, "-T") == 0) {
    sg_switches.timescale = false;
  } else if (strcasecmp(arg, "-h") == 0) {
    smosPrintCmdLineInterface();
    std::exit(0);
  } else if (strcasecmp(arg, "-o") == 0) {
    // `next` is null when -o is the last argument.
    if (!next) smosCmdLineError("Too few arguments");
    if (sg_switches.output_dir_given) smosCmdLineError("Output directory is given twice");
    sg_switches.output_dir_given = true;
    sg_switches.output_dir = next;
    // Two, so that the loop in main steps over the directory and does not take it for a design
    // name.
    return 2;
  } else {
    smosCmdLineError("Bad command line switch");
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("SRCGEN", "Translate Compiled Circuit", KYP_RELEASE_STRING,
                   "SRCGEN - produces Verilog or VHDL source files from KYP intermediate files.");
  program = argv[0];
  // argc counts the program name too, so 1023 arguments pass and 1024 are refused.
  if (argc > 1024) smosCmdLineError("Too many arguments");
  if (argc < 2) smosCmdLineError("Too few argument");
  int i = 1;
  while (i < argc && argv[i][0] == '-') i += smosGetCmdLineSwitches(argv[i], i + 1 < argc ? argv[i + 1] : nullptr);
  std::printf("KYP smo/sms Reader    %s", xpt_ctime(xpt_time()));
  std::fflush(stdout);
  for (; i < argc; ++i) {
    const std::string design = argv[i];
    // 5 is the length of ".dump", the longest suffix: a name of 250 characters gives 255 and
    // passes, 251 is refused.
    if (design.size() + 5 > SG_MAX_FILENAME) {
      std::fprintf(stderr, "\n***** Design name too long: %s\n", design.c_str());
      return SG_EXIT_USAGE;
    }
    smos_pair* h = smosLoad(design);
    if (sg_switches.vhdl) {
      xpt_set_xpt_env_ckt(design.c_str(), 1, 1);
      smos2vhdl(*h);
    } else if (sg_switches.verilog) {
      xpt_set_xpt_env_ckt(design.c_str(), 0, 0);
      smos2verilog(*h);
    } else {
      xpt_set_xpt_env_ckt(design.c_str(), 1, 1);
      smosDump(*h);
    }
  }
  return 0;
}
