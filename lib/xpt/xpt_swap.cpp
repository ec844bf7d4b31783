// The available swap space (see xpt_get_swap_limit in xpt_syscalls.h). The
// report is read directly from the kernel: no temporary file, no shell.
#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>

#include "lib/xpt/xpt_syscalls.h"

namespace {
// -1: the file cannot be read or has no SwapFree line.
int64_t swap_free_kb(const char* path) {
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return -1;
  char line[256];
  int64_t kb = -1;
  while (std::fgets(line, sizeof line, f)) {
    long long v;
    if (std::strncmp(line, "SwapFree:", 9) == 0 && std::sscanf(line + 9, "%lld", &v) == 1) {
      kb = v;
      break;
    }
  }
  std::fclose(f);
  return kb;
}
}  // namespace

int xpt_swap_limit_from_kb(int64_t kb) {
  int64_t units = kb / 1000;
  return (units >= 4 && units <= 2000) ? static_cast<int>(units) : 0;
}

int xpt_swap_limit_from_meminfo(const char* path) {
  int64_t kb = swap_free_kb(path);
  return kb < 0 ? 0 : xpt_swap_limit_from_kb(kb);
}

int xpt_get_swap_limit() {
  int64_t kb = swap_free_kb("/proc/meminfo");
  if (kb < 0) {
    struct sysinfo si;
    if (sysinfo(&si) != 0) return 0;
    kb = static_cast<int64_t>(si.freeswap) * si.mem_unit / 1024;
  }
  return xpt_swap_limit_from_kb(kb);
}
