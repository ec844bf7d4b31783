#include "tools/flatr/flz_outfiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>>& pending() {
  static std::vector<std::pair<std::string, std::string>> files;
  return files;
}

void discard_at_exit() { flz_out_discard(); }

}  // namespace

std::string flz_out_temp(const std::string& path) {
  static bool hooked = false;
  if (!hooked) {
    // The list must outlive the exit handler: make it before registering.
    pending();
    std::atexit(discard_at_exit);
    hooked = true;
  }
  for (const auto& [final_path, tmp] : pending())
    if (final_path == path) return tmp;
  std::string tmp = path + ".flatr" + std::to_string(static_cast<long>(getpid())) + ".tmp";
  pending().emplace_back(path, tmp);
  return tmp;
}

bool flz_out_commit() {
  auto& files = pending();
  bool ok = true;
  for (const auto& [final_path, tmp] : files)
    if (ok && std::rename(tmp.c_str(), final_path.c_str()) != 0) ok = false;
  if (!ok) flz_out_discard();
  files.clear();
  return ok;
}

void flz_out_discard() {
  for (const auto& [final_path, tmp] : pending()) std::remove(tmp.c_str());
  pending().clear();
}
