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
#include <map>
#include <string>
#include <vector>

#include "lib/xpt/xpt_children.h"

namespace {

// The temporary files of this process not yet renamed or removed. Never
// freed: the exit and signal handlers read it until the very end.
// Made on first use by the code that lists a name, never by a signal
// handler: a handler that allocated could run while the program is inside
// malloc. Null until then (a constant initialization, with no guard).
std::vector<std::string>* live_names = nullptr;

std::vector<std::string>& live() {
  if (live_names == nullptr) live_names = new std::vector<std::string>();
  return *live_names;
}

// The signals after which the temporary files are removed (and the
// children ended) before the program ends as the signal would have ended
// it: every signal whose default action ends the process, apart from the
// program-error signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS), which the
// programs trap for their own reports. SIGABRT only for the list's own
// handler.
constexpr int kCleanupSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGXFSZ, SIGXCPU,
                                   SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGABRT};

// Signals a program may put to its own use (timers, requests, a pipe it
// watches): a handler the program installed for one of them is never
// replaced, only a default action is.
bool program_may_own(int sig) {
  return sig == SIGPIPE || sig == SIGALRM || sig == SIGUSR1 || sig == SIGUSR2 || sig == SIGVTALRM || sig == SIGPROF;
}

// Installs `handler` for the clean-up signals (SIGABRT with `with_abort`).
// A signal the program ignores stays ignored; with `default_only`, and for
// the signals a program may own, only a default action is replaced.
void install_cleanup(void (*handler)(int), bool with_abort, bool default_only) {
  for (int sig : kCleanupSignals) {
    if (sig == SIGABRT && !with_abort) continue;
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;  // an ignored signal stays ignored
    const bool is_default = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
    if ((default_only || program_may_own(sig)) && !is_default) continue;
    struct sigaction act {};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    for (int other : kCleanupSignals) sigaddset(&act.sa_mask, other);
    // The temporary-file list's own handler (with SIGABRT) resets itself on
    // entry; the programs' handlers restore the default themselves, and
    // resetting theirs on entry lost SIGINT's clean-up under the sanitizers.
    act.sa_flags = with_abort ? SA_RESETHAND : 0;
    ::sigaction(sig, &act, nullptr);
  }
}

void remove_at_exit() {
  xpt_signal_hold hold;
  for (const std::string& name : live()) ::unlink(name.c_str());
  live().clear();
}

extern "C" void remove_on_signal(int sig) {
  xpt_end_children();
  xpt_temp_unlink_all();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void ensure_cleanup_registered(bool own_signals) {
  static bool at_exit = false, on_signals = false;
  if (!at_exit) {
    at_exit = true;
    std::atexit(remove_at_exit);
  }
  if (own_signals && !on_signals) {
    on_signals = true;
    install_cleanup(remove_on_signal, true, false);
  }
  // A signal no handler of the program covers would end it with the file
  // left behind: the list's handler takes every default action.
  if (!own_signals) xpt_temp_cleanup_on_default_signals();
}

std::string temp_prefix(const std::string& base) { return "." + base + "."; }

// True when `name` has the form of a temporary name, ".<base>.<pid>.XXXXXX",
// of a process other than this one that no longer exists.
bool is_dead_temporary(const std::string& name) {
  if (name.size() < 11 || name[0] != '.') return false;
  const std::size_t last = name.rfind('.');
  if (last == std::string::npos || name.size() - last - 1 != 6) return false;
  if (!std::all_of(name.begin() + static_cast<long>(last) + 1, name.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
    return false;
  const std::size_t before = name.rfind('.', last - 1);
  if (before == std::string::npos || before == 0 || last - before - 1 == 0 || last - before - 1 > 10) return false;
  const std::string digits = name.substr(before + 1, last - before - 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const long long pid = std::strtoll(digits.c_str(), nullptr, 10);
  if (pid <= 0 || pid > 0x7fffffffLL || pid == static_cast<long long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The temporary names of dead runs in each folder ("" or ending in '/'),
// read once per process: a program writing many outputs into one folder
// does not read it again for each.
std::map<std::string, std::vector<std::string>>& dead_by_folder() {
  static auto* folders = new std::map<std::string, std::vector<std::string>>();
  return *folders;
}

// Unlinks the temporary files of `base` in `dir` that a run no longer alive
// left. Files of a run still going are left alone.
void remove_leftovers(const std::string& dir, const std::string& base) {
  auto [it, fresh] = dead_by_folder().try_emplace(dir);
  std::vector<std::string>& dead = it->second;
  if (fresh) {
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
      while (const dirent* e = ::readdir(d))
        if (is_dead_temporary(e->d_name)) dead.push_back(e->d_name);
      ::closedir(d);
    }
  }
  const std::string prefix = temp_prefix(base);
  for (auto name = dead.begin(); name != dead.end();) {
    // The rest after the prefix must be exactly "<pid>.XXXXXX".
    if (name->size() > prefix.size() && name->compare(0, prefix.size(), prefix) == 0 &&
        name->find('.', prefix.size()) == name->size() - 7) {
      ::unlink((dir + *name).c_str());
      name = dead.erase(name);
    } else {
      ++name;
    }
  }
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

void xpt_install_cleanup_handler(void (*handler)(int), bool with_abort) {
  install_cleanup(handler, with_abort, false);
}

void xpt_temp_cleanup_on_default_signals() { install_cleanup(remove_on_signal, true, true); }

xpt_signal_hold::xpt_signal_hold() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals) sigaddset(&set, sig);
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

xpt_signal_hold::~xpt_signal_hold() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

int xpt_temp_create(const std::string& target, std::string* temp_name, bool own_signals) {
  ensure_cleanup_registered(own_signals);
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
  // Called from signal handlers: reads the list, never makes it.
  if (const std::vector<std::string>* names = live_names)
    for (const std::string& name : *names) ::unlink(name.c_str());
}

std::string xpt_temp_keep_old(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  std::string name;
  const int fd = xpt_temp_create(target, &name, false);
  if (fd < 0) return "";
  ::close(fd);
  ::unlink(name.c_str());  // the name stays on the cleanup list
  if (::link(target.c_str(), name.c_str()) != 0) {
    xpt_temp_forget(name);
    return "";
  }
  return name;
}
