#include "tools/flatr/flz_outfiles.h"
#include "lib/xpt/xpt_tempfiles.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>>& pending() {
  static std::vector<std::pair<std::string, std::string>> files;
  return files;
}

void discard_at_exit() { flz_out_discard(); }

// Every terminating signal (xpt_tempfiles.h): the temporaries go, then the
// program ends as the signal would have ended it.
extern "C" void remove_temporaries_on_signal(int sig) {
  for (const auto& entry : pending()) ::unlink(entry.second.c_str());
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install_handlers() { xpt_install_cleanup_handler(remove_temporaries_on_signal); }

// Removes the temporaries "<path>.flatr<pid>.tmp" that a killed run left:
// those whose process no longer exists.
void remove_stale(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + ".flatr";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
      continue;
    const long pid = std::stol(digits);
    if (pid == static_cast<long>(getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    fs::remove(it->path(), ec);
  }
}

}  // namespace

std::string flz_out_temp(const std::string& path) {
  static bool hooked = false;
  if (!hooked) {
    // The list must outlive the exit handler: make it before registering.
    pending();
    std::atexit(discard_at_exit);
    install_handlers();
    hooked = true;
  }
  for (const auto& [final_path, tmp] : pending())
    if (final_path == path) return tmp;
  remove_stale(path);
  std::string tmp = path + ".flatr" + std::to_string(static_cast<long>(getpid())) + ".tmp";
  xpt_signal_hold guard;  // a handler never walks the list in the middle of a change
  pending().emplace_back(path, tmp);
  return tmp;
}

bool flz_out_commit() {
  xpt_signal_hold guard;  // a handler never walks the list in the middle of a change
  auto& files = pending();
  bool ok = true;
  for (const auto& [final_path, tmp] : files)
    if (ok && std::rename(tmp.c_str(), final_path.c_str()) != 0) ok = false;
  if (!ok) {
    for (const auto& entry : files) std::remove(entry.second.c_str());
  }
  files.clear();
  return ok;
}

void flz_out_discard() {
  xpt_signal_hold guard;  // a handler never walks the list in the middle of a change
  for (const auto& [final_path, tmp] : pending()) std::remove(tmp.c_str());
  pending().clear();
}
