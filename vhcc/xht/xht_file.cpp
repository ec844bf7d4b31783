// File test (see xht_file.h).
#include "vhcc/xht/xht_file.h"

#include <sys/stat.h>

int file_exist(const char* path) {
  struct stat st{};
  return path && stat(path, &st) == 0 ? 1 : 0;
}
