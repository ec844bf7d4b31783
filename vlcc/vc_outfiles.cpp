// Output files written as one set under temporary names (see vc_outfiles.h).
#include "vlcc/vc_outfiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmsg.h"

namespace vc {

namespace {

// Files of the current set, and stale names to remove at commit.
std::vector<std::unique_ptr<vc_outfile>>& pending() {
  static auto* files = new std::vector<std::unique_ptr<vc_outfile>>();
  return *files;
}
std::vector<std::string>& stale() {
  static auto* names = new std::vector<std::string>();
  return *names;
}

// The signals after which the temporary files are removed before the
// program ends as the signal would have ended it.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// Holds the cleanup signals off while the set is changed, so that a handler
// never sees a half-changed list.
class SignalGuard {
 public:
  SignalGuard() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalGuard() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  sigset_t saved_;
};

// At program end every temporary file not committed is removed (a run that
// aborts leaves no partial files behind).
void remove_temporaries() {
  SignalGuard guard;
  for (auto& f : pending()) {
    if (f->fp) std::fclose(f->fp);
    f->fp = nullptr;
    if (!f->temp_name.empty()) ::unlink(f->temp_name.c_str());
  }
  pending().clear();
}

// On a signal: unlink (async-signal-safe) the temporary files, then end as
// the signal would have.
extern "C" void remove_temporaries_on_signal(int sig) {
  vc_unlink_output_temporaries();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void ensure_cleanup_registered() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(remove_temporaries);
  for (int sig : kCleanupSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // keep a signal the caller ignores ignored
    struct sigaction act {};
    act.sa_handler = remove_temporaries_on_signal;
    sigemptyset(&act.sa_mask);
    for (int other : kCleanupSignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &act, nullptr);
  }
}

// The prefix of the temporary names of `base` in `dir`: ".<base>." followed
// by the writer's process id, a dot and six random characters.
std::string temp_prefix(const std::string& base) { return "." + base + "."; }

// Removes the temporary files of `base` in `dir` that a killed run of vlcc
// left behind: names of the pattern above whose process no longer exists.
// Files of a run still going are left alone.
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
    if (dot == 0 || dot == std::string::npos || rest.size() - dot - 1 != 6) continue;
    if (rest.find_first_not_of("0123456789") != dot) continue;
    const std::string random = rest.substr(dot + 1);
    bool pattern = true;
    for (char c : random) pattern = pattern && std::isalnum(static_cast<unsigned char>(c));
    if (!pattern) continue;
    const long pid = std::strtol(rest.substr(0, dot).c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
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

}  // namespace

void vc_unlink_output_temporaries() {
  for (auto& f : pending()) {
    if (!f->temp_name.empty()) ::unlink(f->temp_name.c_str());
  }
}

vc_outfile* vc_open_output(const std::string& final_name) {
  ensure_cleanup_registered();
  const std::size_t slash = final_name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : final_name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? final_name : final_name.substr(slash + 1);
  remove_leftovers(dir, base);
  std::string templ = dir + temp_prefix(base) + std::to_string(::getpid()) + ".XXXXXX";
  SignalGuard guard;  // the name is in the set before a handler can run
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) vcabort(5, final_name);
  ::fchmod(fd, creation_mode());
  std::FILE* fp = ::fdopen(fd, "w+b");
  if (!fp) {
    ::close(fd);
    ::unlink(templ.c_str());
    vcabort(5, final_name);
  }
  auto f = std::make_unique<vc_outfile>();
  f->fp = fp;
  f->final_name = final_name;
  f->temp_name = templ;
  f->failed = false;
  vc_outfile* raw = f.get();
  pending().push_back(std::move(f));  // still under the guard
  return raw;
}

void vc_close_output(vc_outfile* f) {
  if (!f->fp) return;
  bool ok = !f->failed;
  if (std::fflush(f->fp) != 0 || std::ferror(f->fp)) ok = false;
  if (std::fclose(f->fp) != 0) ok = false;
  f->fp = nullptr;
  if (!ok) vcabort(6, f->final_name);
}

std::string vc_output_temp_name(const std::string& final_name) {
  for (auto it = pending().rbegin(); it != pending().rend(); ++it) {
    if ((*it)->final_name == final_name) return (*it)->temp_name;
  }
  return "";
}

void vc_output_remove_at_commit(const std::string& final_name) { stale().push_back(final_name); }

namespace {

bool is_circuit(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".ckt") == 0;
}

void rename_into_place(vc_outfile* f) {
  if (std::rename(f->temp_name.c_str(), f->final_name.c_str()) != 0) vcabort(6, f->final_name);
  SignalGuard guard;
  f->temp_name.clear();
}

}  // namespace

// The compiled circuit (.ckt) is what the loader opens first: the old one
// is removed before any file of the set is renamed and the new one is
// renamed last, so a run killed half-way through the renames leaves no
// circuit beside a mix of new and old files (the set is refused as
// missing, never read torn).
void vc_commit_outputs() {
  for (auto& f : pending()) {
    if (f->fp) vc_close_output(f.get());
  }
  for (auto& f : pending()) {
    if (is_circuit(f->final_name) && ::unlink(f->final_name.c_str()) != 0 && errno != ENOENT) {
      vcabort(6, f->final_name);
    }
  }
  for (const std::string& name : stale()) ::unlink(name.c_str());
  stale().clear();
  for (auto& f : pending()) {
    if (!is_circuit(f->final_name)) rename_into_place(f.get());
  }
  for (auto& f : pending()) {
    if (is_circuit(f->final_name)) rename_into_place(f.get());
  }
  SignalGuard guard;
  pending().clear();
}

}  // namespace vc
