/*
 * Tries to open each path of the null-terminated list in turn; one that cannot be opened is logged
 * and skipped, and the result becomes 0.
 */
#include "ridovedor/verilog_in.h"

#include <cstdio>

#include "ridovedor/log.h"

namespace rv {

int zVERILOG_in::read(zDataBase& /*db*/, const char* const* paths, int library_flag) {
  int ok = 1;
  for (; *paths; ++paths) {
    FILE* f = std::fopen(*paths, "r");
    if (!f) {
      Log::error("Cannot read %s", *paths);
      ok = 0;
      continue;
    }
    Log::info("Reading verilog %s %s", library_flag ? "library" : "source", *paths);
    std::fclose(f);
  }
  return ok;
}

}  // namespace rv
