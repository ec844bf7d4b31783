// Output files written as one set under temporary names (see vc_outfiles.h).
#include "vlcc/vc_outfiles.h"

#include <sys/stat.h>
#include <unistd.h>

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

// At program end every temporary file not committed is removed (a run that
// aborts leaves no partial files behind).
void remove_temporaries() {
  for (auto& f : pending()) {
    if (f->fp) std::fclose(f->fp);
    f->fp = nullptr;
    if (!f->temp_name.empty()) ::unlink(f->temp_name.c_str());
  }
  pending().clear();
}

void ensure_cleanup_registered() {
  static bool registered = false;
  if (!registered) {
    std::atexit(remove_temporaries);
    registered = true;
  }
}

mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

vc_outfile* vc_open_output(const std::string& final_name) {
  ensure_cleanup_registered();
  const std::size_t slash = final_name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : final_name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? final_name : final_name.substr(slash + 1);
  std::string templ = dir + "." + base + ".XXXXXX";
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
  pending().push_back(std::move(f));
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

void vc_commit_outputs() {
  for (auto& f : pending()) {
    if (f->fp) vc_close_output(f.get());
  }
  for (auto& f : pending()) {
    if (std::rename(f->temp_name.c_str(), f->final_name.c_str()) != 0) vcabort(6, f->final_name);
    f->temp_name.clear();
  }
  pending().clear();
  for (const std::string& name : stale()) ::unlink(name.c_str());
  stale().clear();
}

}  // namespace vc
