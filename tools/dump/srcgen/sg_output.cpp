// srcgen: output files complete or absent.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/dump/srcgen/srcgen.h"

namespace {
// The files being written, so that a failure removes every partial file.
std::vector<sg_output*>& pending() {
  static std::vector<sg_output*> files;
  return files;
}
}  // namespace

void sg_output::remove_pending() {
  for (sg_output* o : pending()) {
    if (o->fp_) std::fclose(o->fp_);
    o->fp_ = nullptr;
    std::remove(o->temp_.c_str());
  }
  pending().clear();
}

sg_output::sg_output(const std::string& name) : name_(name), temp_(name + ".srcgenXXXXXX") {
  const int fd = ::mkstemp(temp_.data());
  if (fd >= 0) {
    ::fchmod(fd, 0644);
    fp_ = ::fdopen(fd, "w");
  }
  if (!fp_) {
    std::perror("fopen");
    if (fd >= 0) std::remove(temp_.c_str());
    remove_pending();
    std::exit(SG_EXIT_SYSTEM);
  }
  pending().push_back(this);
}

sg_output::~sg_output() {
  std::erase(pending(), this);
  if (fp_) {
    std::fclose(fp_);
    std::remove(temp_.c_str());
  }
}

void sg_output::print(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  if (std::vfprintf(fp_, format, ap) < 0) failed_ = true;
  va_end(ap);
}

void sg_output::put(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), fp_) != text.size()) failed_ = true;
}

void sg_output::fail() {
  const int saved = errno ? errno : EIO;
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  std::remove(temp_.c_str());
  std::fprintf(stderr, "srcgen: cannot write %s: %s\n", name_.c_str(), std::strerror(saved));
  remove_pending();
  std::exit(SG_EXIT_SYSTEM);
}

void sg_output::commit() {
  if (failed_ || std::ferror(fp_) || std::fflush(fp_) != 0) fail();
  FILE* fp = fp_;
  fp_ = nullptr;
  if (std::fclose(fp) != 0 || std::rename(temp_.c_str(), name_.c_str()) != 0) {
    const int saved = errno;
    std::remove(temp_.c_str());
    std::fprintf(stderr, "srcgen: cannot write %s: %s\n", name_.c_str(), std::strerror(saved));
    remove_pending();
    std::exit(SG_EXIT_SYSTEM);
  }
  std::erase(pending(), this);
}
