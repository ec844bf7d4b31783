/*
 * Reads the command line with getopt and applies each letter as it comes, so a later option
 * replaces what an earlier one set in the same field. Invalid input does not return to the caller:
 * it ends the run through a usage code of flzError or through unknown_technology.
 */
#include "tools/flatr/flz_options.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_rlibs.h"

namespace {

[[noreturn]] void unknown_technology() {
  std::fputs("Unknown technology specified.\n", stderr);
  std::fputs("Usage : flatr [-t {TTL | ECL | CMOS}] model\n", stderr);
  std::fputs("Default technology : CMOS\n", stderr);
  std::exit(1);
}

}  // namespace

void flzScanOptions(int argc, char** argv, flz_state* options, bool* lib_given) {
  bool wired_given = false;
  // Silences the messages of getopt itself; the default case reports bad options with the usage
  // text instead.
  opterr = 0;
  int c;
  // "+": stop at the first argument that is not an option.
  while ((c = ::getopt(argc, argv, "+bdehl:m:r:t:wT")) != -1) {
    switch (c) {
      case 'e':
        options->report_limit_mode = 0;
        break;
      case 'l':
        build_resource_libs(optarg);
        *lib_given = true;
        break;
      case 'm':
        if (std::strcmp(optarg, "h") == 0) options->hier_map = 1;
        else if (std::strcmp(optarg, "f") == 0) options->flat_map = 1;
        else flzError(-1001, argv[0]);
        break;
      case 'r':
        // For b and r only the first letter counts, so "bus" is accepted, while 0 and 1 must match
        // exactly.
        if (optarg[0] == 'b' || optarg[0] == 'B') options->wired_type = WIRED_BUS;
        else if (std::strcmp(optarg, "0") == 0) options->wired_type = WIRED_F0;
        else if (std::strcmp(optarg, "1") == 0) options->wired_type = WIRED_F1;
        else if (optarg[0] == 'r' || optarg[0] == 'R') options->wired_type = WIRED_REG;
        else flzError(-1002, argv[0]);
        wired_given = true;
        break;
      case 't':
        if (strcasecmp(optarg, "TTL") == 0 || strcasecmp(optarg, "ECL") == 0) {
          options->technology = strcasecmp(optarg, "TTL") == 0 ? 1 : 2;
          // Keeps an explicit choice: "-r 0 -t TTL" stays at WIRED_F0, and "-t TTL -r 0" ends
          // there too because -r assigns last.
          if (!wired_given) options->wired_type = WIRED_F1;
        } else if (strcasecmp(optarg, "CMOS") != 0) {
          unknown_technology();
        }
        break;
      case 'T':
        break;
      default:  // -h, -b, -d, -w, unknown letters, missing values
        flzError(-1001, argv[0]);
    }
  }
}
