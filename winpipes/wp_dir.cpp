// The per-user directory: see wp_dir.h.
#include "winpipes/wp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace wp {

bool check_private_dir(const std::string& dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    errno = EPERM;
    return false;
  }
  return true;
}

std::string user_dir() {
  std::string dir;
  const char* env = std::getenv("WINPIPES_DIR");
  if (env != nullptr && *env != '\0') {
    dir = env;
  } else {
    dir = "/tmp/winpipes-" + std::to_string(geteuid());
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!check_private_dir(dir)) return {};
  return dir;
}

}  // namespace wp
