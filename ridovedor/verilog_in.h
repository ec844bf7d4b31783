// zVERILOG_in: the structural Verilog reader's entry.
//
// STAND-IN: this version opens and reports each file but does not parse it.
#pragma once

#include "ridovedor/database.h"

namespace rv {

class zVERILOG_in {
 public:
  // Reads the null-terminated list of paths into the database: library
  // files when library_flag is 1, source files when 0. Reports
  // "Reading verilog %s %s" ("library" or "source", path) or
  // "Cannot read %s" per file; 1 when every file was read, else 0.
  int read(zDataBase& db, const char* const* paths, int library_flag);
  static void reset() {}
};

}  // namespace rv
