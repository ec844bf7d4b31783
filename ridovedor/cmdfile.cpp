#include "ridovedor/cmdfile.h"

#include <cstdio>

#include "ridovedor/log.h"

namespace rv {

int CommandFile::read(const char* path, int /*full_scan*/, int /*sort*/) {
  FILE* f = std::fopen(path, "r");
  if (!f) {
    Log::error("Can't read command file %s", path);
    return 0;
  }
  std::fclose(f);
  return 1;
}

}  // namespace rv
