// Output files written under a temporary name and renamed into place.
#include "lib/xpt/xpt_outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_tempfiles.h"

namespace {

// Follows `path` through symbolic links (at most 40) to the name that is
// finally written. A relative link is taken from its link's folder. A
// dangling link gives the name it points at. False (errno set) on a loop,
// an unreadable link, or a link of another user (EACCES): a link planted in
// a shared folder must not steer the output onto someone's file.
bool follow_links(const std::string& path, std::string* final_name, struct stat* st, bool* exists) {
  std::string name = path;
  for (int hop = 0; hop < 40; ++hop) {
    if (::lstat(name.c_str(), st) != 0) {
      if (errno != ENOENT) return false;
      *exists = false;
      *final_name = name;
      return true;
    }
    if (!S_ISLNK(st->st_mode)) {
      *exists = true;
      *final_name = name;
      return true;
    }
    if (st->st_uid != ::geteuid() && st->st_uid != 0) {
      errno = EACCES;
      return false;
    }
    std::string link(static_cast<size_t>(st->st_size > 0 ? st->st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= link.size()) {
      --hop;  // grew while being read: read it again with more room
      st->st_size = static_cast<off_t>(link.size() * 2);
      continue;
    }
    link.resize(static_cast<size_t>(n));
    if (!link.empty() && link[0] != '/') {
      const std::size_t slash = name.rfind('/');
      if (slash != std::string::npos) link = name.substr(0, slash + 1) + link;
    }
    name = link;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

bool xpt_output_target(const std::string& target, std::string* final_name, bool* direct, struct stat* st) {
  struct stat own {};
  struct stat* s = st != nullptr ? st : &own;
  // A link under /dev or /proc is written through whatever it leads to:
  // such a link is never replaced, nor what it names (/dev/stdout is the
  // standard output, a file or not).
  struct stat ls {};
  if ((target.rfind("/dev/", 0) == 0 || target.rfind("/proc/", 0) == 0) && ::lstat(target.c_str(), &ls) == 0 &&
      S_ISLNK(ls.st_mode)) {
    if (::stat(target.c_str(), s) != 0) s->st_mode = 0;
    *final_name = target;
    *direct = true;
    return true;
  }
  bool exists = false;
  if (!follow_links(target, final_name, s, &exists)) return false;
  if (!exists) s->st_mode = 0;
  // A FIFO or a device at the end of the links is written in place too:
  // renaming onto it would replace the node with a regular file. (A
  // directory takes the usual way, and the rename onto it fails.)
  *direct = exists && !S_ISREG(s->st_mode) && !S_ISDIR(s->st_mode);
  return true;
}

xpt_outfile::~xpt_outfile() { abandon(); }

bool xpt_outfile::open(const std::string& target, bool own_signals) {
  abandon();
  std::string name;
  struct stat st {};
  bool direct = false;
  if (!xpt_output_target(target, &name, &direct, &st)) return false;
  const bool exists = st.st_mode != 0;
  if (direct) {
    fp_ = std::fopen(name.c_str(), "w");
    if (!fp_) return false;
    target_ = target;
    final_ = name;
    return true;
  }
  // A pid-named temporary file: what a run killed outright leaves is
  // removed by the next run writing the same file. Unless asked, no signal
  // handler is installed, so a program's own (the simulators' interrupt
  // menu) stays.
  std::string templ;
  const int fd = xpt_temp_create(name, &templ, own_signals);
  if (fd < 0) return false;
  // A replaced file keeps its permission bits; a new one has fopen's.
  if ((exists && ::fchmod(fd, static_cast<mode_t>(st.st_mode & 07777)) != 0) || !(fp_ = ::fdopen(fd, "w"))) {
    const int saved = errno;
    ::close(fd);
    xpt_temp_remove(templ);
    errno = saved;
    return false;
  }
  target_ = target;
  final_ = name;
  temp_ = templ;
  return true;
}

bool xpt_outfile::finish() {
  if (!fp_) return false;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  if (std::fclose(fp_) != 0) ok = false;
  fp_ = nullptr;
  return ok;
}

bool xpt_outfile::commit() {
  if (!fp_) return false;
  const bool ok = finish();
  if (temp_.empty()) return ok;  // written straight through
  if (ok && xpt_temp_rename(temp_, final_)) {
    temp_.clear();
    return true;
  }
  abandon();
  return false;
}

void xpt_outfile::abandon() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  if (!temp_.empty()) {
    xpt_temp_remove(temp_);
    temp_.clear();
  }
}

bool xpt_commit_together(xpt_outfile& first, xpt_outfile& second) {
  if (!first.fp_ || !second.fp_) {
    first.abandon();
    second.abandon();
    return false;
  }
  const bool written = first.finish();
  if (!second.finish() || !written) {
    first.abandon();
    second.abandon();
    return false;
  }
  xpt_signal_hold hold;
  // The first file's old contents, to be put back if the second rename
  // fails. A direct target (a device) has nothing to rename or restore.
  bool first_existed = false;
  std::string old;
  if (!first.temp_.empty()) {
    struct stat st {};
    first_existed = ::lstat(first.final_.c_str(), &st) == 0;
    old = xpt_temp_keep_old(first.final_);
    if (!xpt_temp_rename(first.temp_, first.final_)) {
      if (!old.empty()) xpt_temp_remove(old);
      first.abandon();
      second.abandon();
      return false;
    }
    first.temp_.clear();
  }
  if (second.temp_.empty() || xpt_temp_rename(second.temp_, second.final_)) {
    second.temp_.clear();
    if (!old.empty()) xpt_temp_remove(old);
    return true;
  }
  second.abandon();
  if (!old.empty()) {
    if (!xpt_temp_rename(old, first.final_)) xpt_temp_remove(old);
  } else if (!first_existed && !first.final_.empty()) {
    ::unlink(first.final_.c_str());
  }
  return false;
}

bool xpt_close_output_stream(std::FILE* f, const std::string& name) {
  if (f == nullptr) return true;
  bool ok = std::ferror(f) == 0;
  ok = std::fflush(f) == 0 && ok;
  if (f == stdout || f == stderr) return ok;
  ok = std::fclose(f) == 0 && ok;
  struct stat st {};
  if (!ok && !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name.c_str());
  return ok;
}

std::FILE* fopen_ext(const std::string& name, const char* ext, const char* mode, std::string* opened) {
  std::FILE* fp = std::fopen(name.c_str(), mode);
  std::string used = name;
  if (!fp && ext) {
    used = name + ext;
    fp = std::fopen(used.c_str(), mode);
  }
  if (fp && opened) *opened = used;
  return fp;
}

int fdopen_ext(const std::string& name, const char* ext, int flags, std::string* opened) {
  int fd = ::open(name.c_str(), flags, 0666);
  std::string used = name;
  if (fd < 0 && ext) {
    used = name + ext;
    fd = ::open(used.c_str(), flags, 0666);
  }
  if (fd >= 0 && opened) *opened = used;
  return fd;
}
