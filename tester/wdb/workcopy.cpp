// Private working copies of open databases and the publish of a save.
#include "tester/wdb/workcopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/xpt/xpt_fileguard.h"
#include "tester/wdb/wdb.h"

namespace wdb {

void (*workCopyHook)(const char* step) = nullptr;

namespace {

constexpr const char* kStage = ".wdbsave";
constexpr const char* kManifest = "COMMIT";
constexpr const char* kManifestNew = "COMMIT.new";
constexpr const char* kWorkPrefix = ".wdbwork.";
constexpr const char* kViewPrefix = "wdbview.";

void step(const char* what) {
  if (workCopyHook) workCopyHook(what);
}

std::string in(const std::string& dir, const std::string& name) { return dir + "/" + name; }

bool is_store_name(const std::string& n) { return n.size() > 3 && n.compare(0, 3, "wdb") == 0; }

bool is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Entries of dir without "." and ".."; false when it cannot be listed.
bool list_dir(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  while (const dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names->push_back(n);
  }
  ::closedir(d);
  return true;
}

// Store files of dir (names beginning with "wdb"), regular or not.
std::vector<std::string> store_names(const std::string& dir) {
  std::vector<std::string> all, store;
  list_dir(dir, &all);
  for (const std::string& n : all)
    if (is_store_name(n)) store.push_back(n);
  return store;
}

bool sync_path(const std::string& path, bool dir) {
  int fd = ::open(path.c_str(), (dir ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return false;
  step("fsync");
  bool ok = !WDBisFsyncSet() || ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Opens a source file for reading; anything but a regular file (a device,
// a FIFO, a directory) is refused. -1 with the reason in *why.
int open_source(const std::string& path, std::string* why) {
  std::string reason;
  if (!xpt_require_regular(path, &reason)) {
    if (why) *why = path + ": " + reason;
    return -1;
  }
  // Not blocking on a FIFO put in the file's place since the check.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Copies src to a new file dst (created exclusively, never through a link)
// with the given mode; synced when `sync` is set.
bool copy_file(const std::string& src, const std::string& dst, mode_t mode, bool sync, std::string* why) {
  int in_fd = open_source(src, why);
  if (in_fd < 0) return false;
  int out_fd = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out_fd < 0) {
    if (why) *why = dst + ": " + std::strerror(errno);
    ::close(in_fd);
    return false;
  }
  ::fchmod(out_fd, mode & 07777);
  std::vector<char> buf(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in_fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      if (why) *why = src + ": " + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    if (sync) step("write");
    if (!write_all(out_fd, buf.data(), static_cast<size_t>(n))) {
      ok = false;
      if (why) *why = dst + ": " + std::strerror(errno);
      break;
    }
  }
  if (ok && sync) {
    step("fsync");
    ok = !WDBisFsyncSet() || ::fsync(out_fd) == 0;
  }
  ok = ::close(out_fd) == 0 && ok;
  ::close(in_fd);
  if (!ok) ::unlink(dst.c_str());
  return ok;
}

// True when both files exist and hold the same bytes.
bool same_content(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
  int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC), fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  bool same = fa >= 0 && fb >= 0;
  std::vector<char> x(1 << 16), y(1 << 16);
  while (same) {
    ssize_t n = ::read(fa, x.data(), x.size());
    if (n <= 0) {
      same = n == 0;
      break;
    }
    ssize_t got = 0;
    while (got < n) {
      ssize_t m = ::read(fb, y.data() + got, static_cast<size_t>(n - got));
      if (m <= 0) break;
      got += m;
    }
    same = got == n && std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) == 0;
  }
  if (fa >= 0) ::close(fa);
  if (fb >= 0) ::close(fb);
  return same;
}

// Reads the manifest of a stage: true only when it is complete (closed by
// "END"), with the names of the saved state in *names.
bool read_manifest(const std::string& stage, std::vector<std::string>* names) {
  names->clear();
  FILE* f = std::fopen(in(stage, kManifest).c_str(), "r");
  if (!f) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  if (text.compare(0, 10, "WDBSAVE 1\n") != 0) return false;
  size_t at = 10;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == "END") return at == text.size();
    if (!is_store_name(line) || line.find('/') != std::string::npos) return false;
    names->push_back(line);
  }
  return false;
}

// Process id in a folder name "<prefix><pid>.XXXXXX"; 0 when it has none.
pid_t folder_pid(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string rest = name.substr(prefix.size());
  size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string::npos) return 0;
  for (size_t i = 0; i < dot; ++i)
    if (rest[i] < '0' || rest[i] > '9') return 0;
  long pid = std::strtol(rest.substr(0, dot).c_str(), nullptr, 10);
  return pid > 0 && pid < (1L << 30) ? static_cast<pid_t>(pid) : 0;
}

// Removes the folders of `prefix` in dir whose process no longer runs (a
// killed run's copies); folders of other users are left alone.
void remove_dead_copies(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  if (!list_dir(dir, &names)) return;
  for (const std::string& n : names) {
    pid_t pid = folder_pid(n, prefix);
    if (pid == 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    std::string path = in(dir, n);
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    workCopyRemove(path);
  }
}

std::string make_folder(const std::string& dir, const std::string& prefix, std::string* why) {
  std::string templ = in(dir, prefix + std::to_string(::getpid()) + ".XXXXXX");
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    if (why) *why = dir + ": " + std::strerror(errno);
    return "";
  }
  return buf.data();
}

mode_t mode_of(const std::string& path, mode_t fallback) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : fallback;
}

}  // namespace

namespace {

// Empties the folder open as `fd` with getdents64 and unlinkat (both safe in
// a signal handler); sub-folders down to `depth` levels are emptied and
// removed too.
void empty_folder_at(int fd, int depth) {
  alignas(8) char buf[4096];
  for (int pass = 0; pass < 1000; ++pass) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return;
    bool removed = false;
    long n;
    while ((n = ::syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0) {
      for (long at = 0; at < n;) {
        const auto* e = reinterpret_cast<const dirent64*>(buf + at);
        at += e->d_reclen;
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (::unlinkat(fd, name, 0) == 0) {
          removed = true;
        } else if ((errno == EISDIR || errno == EPERM) && depth > 0) {
          int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (sub >= 0) {
            empty_folder_at(sub, depth - 1);
            ::close(sub);
          }
          if (::unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
        }
      }
    }
    if (!removed) return;
  }
}

}  // namespace

void workCopyRemoveInHandler(const char* dir) {
  if (!dir) return;
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  empty_folder_at(fd, 3);
  ::close(fd);
  ::rmdir(dir);
}

void workCopyRemove(const std::string& dir) {
  // A link or file under the folder's name is removed, never followed.
  struct stat top {};
  if (::lstat(dir.c_str(), &top) != 0) return;
  if (!S_ISDIR(top.st_mode)) {
    ::unlink(dir.c_str());
    return;
  }
  std::vector<std::string> names;
  if (list_dir(dir, &names)) {
    for (const std::string& n : names) {
      std::string p = in(dir, n);
      struct stat st {};
      if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        workCopyRemove(p);
      else
        ::unlink(p.c_str());
    }
  }
  ::rmdir(dir.c_str());
}

int workCopyRecover(const std::string& home) {
  std::string stage = in(home, kStage);
  struct stat st {};
  if (::lstat(stage.c_str(), &st) != 0) return 0;
  std::vector<std::string> names;
  // Only a real folder is a stage: a link planted under its name is dropped.
  if (S_ISDIR(st.st_mode) && read_manifest(stage, &names)) {
    // Roll forward: every step can be repeated after a kill.
    for (const std::string& n : names) {
      std::string from = in(stage, n);
      if (!exists(from)) continue;
      step("rename");
      if (::rename(from.c_str(), in(home, n).c_str()) != 0) return -2;
    }
    std::set<std::string> keep(names.begin(), names.end());
    for (const std::string& n : store_names(home)) {
      if (keep.count(n)) continue;
      step("unlink");
      if (::unlink(in(home, n).c_str()) != 0 && errno != ENOENT) return -2;
    }
    if (!sync_path(home, true)) return -2;
    step("unlink");
    if (::unlink(in(stage, kManifest).c_str()) != 0) return -2;
  }
  workCopyRemove(stage);
  return is_dir(stage) || !sync_path(home, true) ? -2 : 0;
}

std::string workCopyMake(const std::string& home, bool writable, std::string* why) {
  if (!is_dir(home)) {
    if (why) *why = home + ": " + (exists(home) ? "is not a directory" : "does not exist");
    return "";
  }
  std::string folder;
  std::vector<std::string> names;
  std::set<std::string> staged;
  std::string stage = in(home, kStage);
  if (writable) {
    remove_dead_copies(home, kWorkPrefix);
    if (workCopyRecover(home) != 0) {
      if (why) *why = stage + ": an interrupted save cannot be finished";
      return "";
    }
    names = store_names(home);
    folder = make_folder(home, kWorkPrefix, why);
  } else {
    // A read-only open sees an interrupted but complete save as done,
    // without finishing it in the home.
    std::vector<std::string> listed;
    struct stat st {};
    if (::lstat(stage.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && read_manifest(stage, &listed)) {
      names = listed;
      for (const std::string& n : listed)
        if (exists(in(stage, n))) staged.insert(n);
    } else {
      names = store_names(home);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp && is_dir(tmp) ? tmp : "/tmp";
    remove_dead_copies(base, kViewPrefix);
    folder = make_folder(base, kViewPrefix, why);
  }
  if (folder.empty()) return "";
  for (const std::string& n : names) {
    std::string src = in(staged.count(n) ? stage : home, n);
    if (!copy_file(src, in(folder, n), writable ? mode_of(src, 0644) : 0600, false, why)) {
      workCopyRemove(folder);
      return "";
    }
  }
  return folder;
}

int workCopyCommit(const std::string& work, const std::string& home) {
  if (workCopyRecover(home) != 0) return -2;
  // The files of the new state, and those of them that differ from the home.
  std::vector<std::string> names, changed;
  for (const std::string& n : store_names(work)) {
    struct stat st {};
    if (::lstat(in(work, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(n);
    if (!same_content(in(work, n), in(home, n))) changed.push_back(n);
  }
  // Nothing to publish when the home already holds exactly this state.
  std::vector<std::string> present = store_names(home);
  if (changed.empty() && std::set<std::string>(present.begin(), present.end()) ==
                             std::set<std::string>(names.begin(), names.end()))
    return 0;
  std::string stage = in(home, kStage);
  step("mkdir");
  if (::mkdir(stage.c_str(), 0700) != 0) return -2;
  auto fail = [&] {
    workCopyRemove(stage);
    return -2;
  };
  for (const std::string& n : changed) {
    struct stat st {};
    std::string src = in(work, n), target = in(home, n);
    if (::lstat(src.c_str(), &st) != 0) return fail();
    if (!copy_file(src, in(stage, n), mode_of(target, st.st_mode & 07777), true, nullptr)) return fail();
  }
  std::string manifest = "WDBSAVE 1\n";
  for (const std::string& n : names) manifest += n + "\n";
  manifest += "END\n";
  std::string tmp = in(stage, kManifestNew);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail();
  step("write");
  bool ok = write_all(fd, manifest.data(), manifest.size());
  step("fsync");
  ok = (!WDBisFsyncSet() || ::fsync(fd) == 0) && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || !sync_path(stage, true)) return fail();
  if (!sync_path(home, true)) return fail();
  step("rename");
  if (::rename(tmp.c_str(), in(stage, kManifest).c_str()) != 0) return fail();
  if (!sync_path(stage, true)) return -2;
  return workCopyRecover(home);
}

}  // namespace wdb
