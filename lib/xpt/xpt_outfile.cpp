// Output files written under a temporary name and renamed into place.
#include "lib/xpt/xpt_outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

// Temporary files not yet committed: removed when the program ends through
// exit() before its output is complete.
std::set<std::string>& live_temporaries() {
  static auto* names = new std::set<std::string>();
  return *names;
}

void remove_live_temporaries() {
  for (const std::string& name : live_temporaries()) ::unlink(name.c_str());
  live_temporaries().clear();
}

void register_cleanup() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(remove_live_temporaries); });
}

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

mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

xpt_outfile::~xpt_outfile() { abandon(); }

bool xpt_outfile::open(const std::string& target) {
  abandon();
  register_cleanup();
  std::string name;
  struct stat st {};
  bool exists = false;
  if (!follow_links(target, &name, &st, &exists)) return false;
  if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A FIFO or a device is written in place: renaming onto it would
    // replace the node with a regular file. (A directory takes the usual
    // way, and the rename onto it fails at commit.)
    fp_ = std::fopen(name.c_str(), "w");
    if (!fp_) return false;
    target_ = target;
    final_ = name;
    return true;
  }
  const std::size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string templ = dir + "." + base + ".XXXXXX";
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return false;
  live_temporaries().insert(templ);
  // A replaced file keeps its permission bits; a new one gets fopen's.
  const mode_t mode = exists ? static_cast<mode_t>(st.st_mode & 07777) : creation_mode();
  if (::fchmod(fd, mode) != 0 || !(fp_ = ::fdopen(fd, "w"))) {
    const int saved = errno;
    ::close(fd);
    ::unlink(templ.c_str());
    live_temporaries().erase(templ);
    errno = saved;
    return false;
  }
  target_ = target;
  final_ = name;
  temp_ = templ;
  return true;
}

bool xpt_outfile::commit() {
  if (!fp_) return false;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  if (std::fclose(fp_) != 0) ok = false;
  fp_ = nullptr;
  if (temp_.empty()) return ok;  // written straight through
  if (ok && std::rename(temp_.c_str(), final_.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp_.c_str());
  live_temporaries().erase(temp_);
  temp_.clear();
  return ok;
}

void xpt_outfile::abandon() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    live_temporaries().erase(temp_);
    temp_.clear();
  }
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
