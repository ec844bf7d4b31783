// Output-is-input and regular-file checks (see xpt_fileguard.h).
#include "lib/xpt/xpt_fileguard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// Decides whether two names lead to one file by comparing the device and inode numbers that stat
// returns, so hard links and symbolic links match too. The descriptor checks stat the path first
// and pass the result to writes_to, which compares it with what an open descriptor refers to. A
// path that cannot be examined counts as no match, and only xpt_require_regular reports why. No
// state is kept between calls.
bool xpt_same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool xpt_output_is_input(const std::string& output, const std::vector<std::string>& inputs,
                         std::string* which) {
  struct stat so {};
  if (::stat(output.c_str(), &so) != 0) return false;
  for (const std::string& in : inputs) {
    struct stat si {};
    if (::stat(in.c_str(), &si) != 0) continue;
    if (si.st_dev == so.st_dev && si.st_ino == so.st_ino) {
      if (which) *which = in;
      return true;
    }
  }
  return false;
}

bool xpt_outputs_over_inputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                             std::string* output, std::string* input) {
  // Each file is examined once: a run over a folder of thousands of files
  // compares sorted identities, not every output with every input.
  struct identity {
    dev_t dev;
    ino_t ino;
    size_t index;
    // The index takes no part in the order, so a search key with index 0 still matches an input at
    // any position.
    bool operator<(const identity& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
  };
  std::vector<identity> ins;
  ins.reserve(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    struct stat si {};
    // Inputs that cannot be examined are left out and sorting moves the rest, so the index is what
    // leads back to the name.
    if (::stat(inputs[i].c_str(), &si) == 0) ins.push_back({si.st_dev, si.st_ino, i});
  }
  std::sort(ins.begin(), ins.end());
  for (const std::string& out : outputs) {
    struct stat so {};
    if (::stat(out.c_str(), &so) != 0) continue;
    // lower_bound gives the first identity not below the key, which may be another file: with
    // inodes 10 and 30 on one device, a search for 20 lands on 30. The next line rejects that.
    const auto it = std::lower_bound(ins.begin(), ins.end(), identity{so.st_dev, so.st_ino, 0});
    if (it == ins.end() || it->dev != so.st_dev || it->ino != so.st_ino) continue;
    if (output) *output = out;
    if (input) *input = inputs[it->index];
    return true;
  }
  return false;
}

namespace {

// True when descriptor `fd` is open for writing on the file of `st`.
bool writes_to(int fd, const struct stat& st) {
  const int flags = ::fcntl(fd, F_GETFL);
  // The access mode is a value under a mask, not a single bit. A negative result covers numbers
  // that are not open, so callers may try any descriptor.
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
  struct stat sf {};
  return ::fstat(fd, &sf) == 0 && sf.st_dev == st.st_dev && sf.st_ino == st.st_ino;
}

}  // namespace

bool xpt_is_standard_output(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return writes_to(STDOUT_FILENO, st) || writes_to(STDERR_FILENO, st);
}

bool xpt_stdout_is_input(const std::vector<std::string>& inputs, std::string* which) {
  for (const std::string& in : inputs) {
    struct stat si {};
    if (::stat(in.c_str(), &si) == 0 && S_ISREG(si.st_mode) && writes_to(STDOUT_FILENO, si)) {
      if (which) *which = in;
      return true;
    }
  }
  return false;
}

bool xpt_open_for_writing(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    // Reading the folder opens a descriptor of its own, which the loop must pass over.
    const int own = ::dirfd(dir);
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
      char* end = nullptr;
      const long fd = std::strtol(e->d_name, &end, 10);
      // The entries "." and ".." hold no digits, so strtol stops at their start and they are
      // skipped.
      if (end == e->d_name || *end != '\0' || fd == own || fd <= STDERR_FILENO) continue;
      if (writes_to(static_cast<int>(fd), st)) {
        found = true;
        // Leaves the loop instead of returning, so that closedir still runs.
        break;
      }
    }
    ::closedir(dir);
    return found;
  }
  const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
  for (int fd = STDERR_FILENO + 1; fd < limit; ++fd)
    if (writes_to(fd, st)) return true;
  return false;
}

bool xpt_not_regular(const std::string& path, std::string* why) {
  struct stat st {};
  // A path that cannot be examined gives false and leaves *why unchanged, unlike in
  // xpt_require_regular.
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
  if (why) *why = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
  return true;
}

bool xpt_require_regular(const std::string& path, std::string* why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (why) *why = errno == ENOENT ? "does not exist" : std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  if (why) *why = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
  return false;
}
