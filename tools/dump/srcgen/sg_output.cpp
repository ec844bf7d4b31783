// srcgen: output files complete or absent.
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
  // Needed before std::exit, which does not run the destructors of local objects. Committed files
  // are no longer in the list and stay.
  for (sg_output* o : pending()) o->out_.abandon();
  pending().clear();
}

sg_output::sg_output(const std::string& name) : name_(name) {
  if (!out_.open(name)) {
    std::perror("fopen");
    remove_pending();
    std::exit(SG_EXIT_SYSTEM);
  }
  pending().push_back(this);
}

sg_output::~sg_output() {
  // Takes the object off the list before it is gone, so remove_pending can't follow a dangling
  // pointer.
  std::erase(pending(), this);
  out_.abandon();
}

void sg_output::print(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The error is only remembered here; commit() reports it.
  if (std::vfprintf(out_.fp(), format, ap) < 0) failed_ = true;
  va_end(ap);
}

void sg_output::put(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), out_.fp()) != text.size()) failed_ = true;
}

void sg_output::fail() {
  // Saved first, because abandon() may change errno. EIO stands in when no cause was recorded.
  const int saved = errno ? errno : EIO;
  out_.abandon();
  std::fprintf(stderr, "srcgen: cannot write %s: %s\n", name_.c_str(), std::strerror(saved));
  remove_pending();
  std::exit(SG_EXIT_SYSTEM);
}

void sg_output::commit() {
  if (failed_ || std::ferror(out_.fp()) || std::fflush(out_.fp()) != 0) fail();
  // Cleared so that a failed commit does not report a stale error.
  errno = 0;
  if (!out_.commit()) {
    const int saved = errno ? errno : EIO;
    std::fprintf(stderr, "srcgen: cannot write %s: %s\n", name_.c_str(), std::strerror(saved));
    remove_pending();
    std::exit(SG_EXIT_SYSTEM);
  }
  std::erase(pending(), this);
}
