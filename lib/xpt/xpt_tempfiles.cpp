// Temporary files of outputs, removed at exit, on signals and by the next
// run (see xpt_tempfiles.h).
#include "lib/xpt/xpt_tempfiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The temporary files of this process not yet renamed or removed. Never
// freed: the exit and signal handlers read it until the very end.
std::vector<std::string>& live() {
  static auto* names = new std::vector<std::string>();
  return *names;
}

// The signals after which the temporary files are removed before the
// program ends as the signal would have ended it.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

void remove_at_exit() {
  xpt_signal_hold hold;
  for (const std::string& name : live()) ::unlink(name.c_str());
  live().clear();
}

extern "C" void remove_on_signal(int sig) {
  xpt_temp_unlink_all();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void ensure_cleanup_registered() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(remove_at_exit);
  for (int sig : kCleanupSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // keep a signal the caller ignores ignored
    struct sigaction act {};
    act.sa_handler = remove_on_signal;
    sigemptyset(&act.sa_mask);
    for (int other : kCleanupSignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &act, nullptr);
  }
}

std::string temp_prefix(const std::string& base) { return "." + base + "."; }

// Unlinks the temporary files of `base` in `dir` ("" or ending in '/') that
// a run no longer alive left: ".<base>.<pid>.XXXXXX" whose process is gone.
void remove_leftovers(const std::string& dir, const std::string& base) {
  const std::string prefix = temp_prefix(base);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::vector<std::string> dead;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());  // "<pid>.XXXXXX"
    const std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 18 || rest.size() - dot - 1 != 6) continue;
    if (rest.find_first_not_of("0123456789") != dot) continue;
    if (!std::all_of(rest.begin() + static_cast<long>(dot) + 1, rest.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      continue;
    const long long pid = std::strtoll(rest.substr(0, dot).c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long long>(::getpid()) || pid > 0x7fffffffLL) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    dead.push_back(dir + name);
  }
  ::closedir(d);
  for (const std::string& name : dead) ::unlink(name.c_str());
}

mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

void drop(const std::string& temp_name) {
  xpt_signal_hold hold;
  auto& names = live();
  auto it = std::find(names.begin(), names.end(), temp_name);
  if (it != names.end()) names.erase(it);
}

}  // namespace

xpt_signal_hold::xpt_signal_hold() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals) sigaddset(&set, sig);
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

xpt_signal_hold::~xpt_signal_hold() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

int xpt_temp_create(const std::string& target, std::string* temp_name) {
  ensure_cleanup_registered();
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) {
    errno = EISDIR;
    return -1;
  }
  remove_leftovers(dir, base);
  std::string templ = dir + temp_prefix(base) + std::to_string(::getpid()) + ".XXXXXX";
  xpt_signal_hold hold;  // the name is on the list before a handler can run
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return -1;
  if (::fchmod(fd, creation_mode()) != 0) {
    const int saved = errno;
    ::close(fd);
    ::unlink(templ.c_str());
    errno = saved;
    return -1;
  }
  live().push_back(templ);
  if (temp_name) *temp_name = templ;
  return fd;
}

bool xpt_temp_rename(const std::string& temp_name, const std::string& target) {
  if (std::rename(temp_name.c_str(), target.c_str()) != 0) return false;
  drop(temp_name);
  return true;
}

void xpt_temp_remove(const std::string& temp_name) {
  ::unlink(temp_name.c_str());
  drop(temp_name);
}

void xpt_temp_forget(const std::string& temp_name) { drop(temp_name); }

void xpt_temp_unlink_all() {
  for (const std::string& name : live()) ::unlink(name.c_str());
}
