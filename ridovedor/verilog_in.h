// zVERILOG_in: the structural Verilog reader's entry. Reads library and
// source files into the netlist database (see vreader.h for the builders).
#pragma once

#include "ridovedor/database.h"

namespace rv {

class zVERILOG_in {
 public:
  // Reads and parses every file of the null-terminated list into the
  // database, in order: library files when library_flag is 1, source files
  // when 0. Reports "Reading verilog %s %s" ("library" or "source", path)
  // or "Cannot read %s" per file. 1 when every file was opened and parsed
  // to its end, else 0 (errors reported while building do not count).
  int read(zDataBase& db, const char* const* paths, int library_flag);
  static void reset() {}
};

}  // namespace rv
