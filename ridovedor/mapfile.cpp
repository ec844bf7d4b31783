#include "ridovedor/mapfile.h"

#include <cstdio>

#include "ridovedor/log.h"

namespace rv {

int scan_full = 0;

int Mapfile::read(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) {
    Log::error("Can't open map file %s", path);
    return 0;
  }
  std::fclose(f);
  return 1;
}

}  // namespace rv
