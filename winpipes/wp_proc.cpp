// Process signalling: see wp_proc.h.
#include "winpipes/wp_proc.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

namespace wp {

bool process_running(pid_t pid) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  // The state letter follows the last ')' of /proc/<pid>/stat (the command
  // name in parentheses may itself hold blanks and parentheses).
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return false;
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  char state = stat[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

bool signal_group(pid_t pgid, int sig) {
  if (pgid <= 0) {
    errno = ESRCH;
    return false;
  }
  return kill(-pgid, sig) == 0;
}

bool kill_process(pid_t pid) {
  if (pid <= 0) {
    errno = ESRCH;
    return false;
  }
  return kill(pid, SIGKILL) == 0;
}

}  // namespace wp
