#include "tester/util/pb_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"
#include "tester/util/qrb_hooks.h"

namespace {

char g_qrbdir[PB_PATH_MAX] = "";
char g_tmpdir[PB_PATH_MAX] = "";
bool g_tmp_from_env = false;
char g_file_path[PB_PATH_MAX] = "";
std::string g_dir_path;
char g_tmp_name[PB_PATH_MAX] = "";
unsigned g_tmp_counter = 0;
char g_cwd[PB_PATH_MAX] = "";
std::string g_stripped;
bool g_initialised = false;
bool g_upcase_time = false;
time_t g_time = 0;

struct Listing {
  bool open = false;
  std::deque<std::string> names;
};
Listing g_listing;

// Refuses a text that does not fit a PB_PATH_MAX buffer: pushes an entry
// with errno ENAMETOOLONG and returns false.
bool fits(const char* who, const std::string& text) {
  if (text.size() < static_cast<size_t>(PB_PATH_MAX)) return true;
  errno = ENAMETOOLONG;
  PBpushError(who, 0, text.c_str());
  return false;
}

std::string join(const char* dir, const char* name) {
  std::string s = dir ? dir : "";
  if (!s.empty() && s.back() != '/') s += '/';
  s += name ? name : "";
  return s;
}

const char* store_file_path(const char* who, const std::string& s) {
  if (!fits(who, s)) return nullptr;
  std::memcpy(g_file_path, s.c_str(), s.size() + 1);
  return g_file_path;
}

std::string without_trailing_slash(const char* path) {
  std::string s = path;
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void exit_on_signal(int) { _exit(2); }

}  // namespace

const char* PBextractFileName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

char* PBmakeDirName(char* path) {
  char* slash = std::strrchr(path, '/');
  if (slash) *slash = '\0';
  return path;
}

const char* PBformDir(const char* dir, const char* name) {
  g_dir_path = join(dir, name);
  if (g_dir_path.size() > 3 && g_dir_path.compare(0, 3, "///") == 0) g_dir_path.erase(0, 1);
  return g_dir_path.c_str();
}

const char* PBformFile(const char* dir, const char* name) {
  return store_file_path("PBformFile", join(dir, name));
}

const char* PBformQrbFile(const char* sub, const char* name) {
  std::string d = PBformDir(g_qrbdir, sub);
  return store_file_path("PBformQrbFile", join(d.c_str(), name));
}

const char* PBmakeTmpName(const char* prefix) {
  if (!prefix) prefix = "";
  if (std::strlen(prefix) > 246) {
    PBpushError("PBmakeTmpName", 0, prefix);
    return nullptr;
  }
  std::snprintf(g_tmp_name, sizeof g_tmp_name, "%sqrb%05u%02u", prefix,
                static_cast<unsigned>(getpid()), g_tmp_counter++);
  return g_tmp_name;
}

const char* PBformTmpFile(const char* dir) {
  // Names are predictable, so the file is made here, exclusively: a file or
  // link planted under the next name only moves us on to the one after.
  for (int tries = 0; tries < 10000; ++tries) {
    const char* name = PBmakeTmpName("");
    const char* path = PBformFile(dir, name);
    if (!path) return nullptr;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      errno = 0;
      return path;
    }
    if (errno != EEXIST) break;
  }
  PBpushError("PBformTmpFile", 85, g_file_path);
  return nullptr;
}

int setQRBdir(const char* dir) {
  std::string s = dir ? dir : "";
  if (!fits("setQRBdir", s)) return -2;
  std::memcpy(g_qrbdir, s.c_str(), s.size() + 1);
  return 0;
}

const char* getQRBdir() { return g_qrbdir; }

int setQRB_tmpdir(const char* dir) {
  if (g_tmp_from_env) return 0;
  std::string s = dir ? dir : "";
  if (!fits("setQRB_tmpdir", s)) return -2;
  std::memcpy(g_tmpdir, s.c_str(), s.size() + 1);
  return 0;
}

const char* getQRB_tmpdir() { return g_tmpdir; }
void setQRB_tmpEnviron(int flag) { g_tmp_from_env = flag != 0; }

int PBcreateDir(const char* path) {
  std::string s = without_trailing_slash(path);
  if (::mkdir(s.c_str(), 0777) != 0) {
    PBpushError("PBcreateDir", 0, path);
    return -2;
  }
  return 0;
}

int PBcreateDirForFile(const char* file) {
  const char* slash = std::strrchr(file, '/');
  if (!slash || slash == file) return 0;
  std::string dir(file, static_cast<size_t>(slash - file));
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  errno = 0;
  return PBcreateDir(dir.c_str());
}

int PBremoveDir(const char* path) {
  std::string s = without_trailing_slash(path);
  return ::rmdir(s.c_str()) == 0 ? 0 : -2;
}

const char* PBcurrentDir() { return ::getcwd(g_cwd, sizeof g_cwd) ? g_cwd : nullptr; }

int PBdirExists(const char* path) {
  if (!path || g_listing.open) return 0;
  DIR* d = ::opendir(path);
  if (d) {
    ::closedir(d);
    return 1;
  }
  PBclearError();
  return 0;
}

int PBopenDir(const char* path) {
  if (!path) return 0;
  if (g_listing.open) {
    PBpushError("PBopendir", 106, "directory already opened");
    return -2;
  }
  DIR* d = ::opendir(path);
  if (!d) {
    PBpushError("PBopendir", 81, path);
    return -2;
  }
  g_listing.names.clear();
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    g_listing.names.emplace_back(e->d_name);
  }
  ::closedir(d);
  errno = 0;
  g_listing.open = true;
  return 0;
}

int PBlengthNameInDir() {
  return g_listing.names.empty() ? 0 : static_cast<int>(g_listing.names.front().size());
}

int PBnextNameInDir(char* buf) {
  if (g_listing.names.empty()) return -1;
  const std::string& n = g_listing.names.front();
  std::memcpy(buf, n.c_str(), n.size() + 1);
  g_listing.names.pop_front();
  return 0;
}

void PBcloseDir() {
  g_listing.names.clear();
  g_listing.open = false;
}

int PBnukeDir(const char* path) {
  if (PBopenDir(path) != 0) return -2;
  while (!g_listing.names.empty()) {
    std::string entry = join(path, g_listing.names.front().c_str());
    g_listing.names.pop_front();
    PBunlink(entry.c_str());
  }
  PBcloseDir();
  return PBremoveDir(path);
}

const char* PBstripPWD(const char* path) {
  if (!path) return nullptr;
  const char* cwd = PBcurrentDir();
  size_t n = cwd ? std::strlen(cwd) : 0;
  if (cwd && std::strncmp(cwd, path, n) == 0 && path[n] != '\0') {
    const char* rest = path + n;
    if (*rest == '/' || *rest == ']') ++rest;
    g_stripped = rest;
  } else {
    g_stripped = path;
  }
  if (!g_stripped.empty() && g_stripped.back() == '/') g_stripped.pop_back();
  return g_stripped.c_str();
}

char* QRBinqExtension(char* name) {
  char* start = std::strrchr(name, ']');
  return std::strrchr(start ? start : name, '.');
}

void QRBcheckExtension(char** name, const char* ext) {
  if (!name || !*name || !ext) return;
  size_t n = std::strlen(*name);
  size_t e = std::strlen(ext);
  if (n > e) {
    std::string tail(*name + n - e);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ext) return;
  }
  char* start = std::strrchr(*name, ']');
  for (char* p = start ? start : *name; *p; ++p) {
    if (*p == '.') *p = '_';
  }
  char* joined = static_cast<char*>(XMalloc(n + e + 1));
  std::memcpy(joined, *name, n);
  std::memcpy(joined + n, ext, e + 1);
  *name = joined;
}

int PBfileExists(const char* path) {
  struct stat st {};
  if (path && *path && ::stat(path, &st) == 0) return 1;
  errno = 0;
  return 0;
}

int PBunlink(const char* path) {
  if (::unlink(path) != 0) {
    PBpushError("PBunlink", 0, path);
    return -2;
  }
  return 0;
}

int PBcopyNFile(const char* dest, const char* src, long count) {
  int in = ::open(src, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    PBpushError("PBcopyNFile", 87, src);
    return -2;
  }
  int out = ::open(dest, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    PBpushError("PBcopyNFile", 85, dest);
    ::close(in);
    return -2;
  }
  char buf[8192];
  int rc = 0;
  long left = count;
  while (count < 0 || left > 0) {
    size_t want = sizeof buf;
    if (count >= 0 && static_cast<unsigned long>(left) < want) want = static_cast<size_t>(left);
    ssize_t got = ::read(in, buf, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      PBpushError("PBcopyNFile", 87, src);
      rc = -2;
      break;
    }
    if (got == 0) break;
    ssize_t put = ::write(out, buf, static_cast<size_t>(got));
    if (put != got) {
      PBpushError("PBcopyNFile", 85, dest);
      rc = -2;
      break;
    }
    left -= got;
  }
  ::close(in);
  if (::close(out) != 0 && rc == 0) {
    PBpushError("PBcopyNFile", 85, dest);
    rc = -2;
  }
  return rc;
}

int PBcopyFile(const char* dest, const char* src) { return PBcopyNFile(dest, src, -1); }

int PBrenameFile(const char* oldpath, const char* newpath) {
  if (::rename(oldpath, newpath) == 0) return 0;
  errno = 0;
  if (PBcopyFile(newpath, oldpath) != 0) {
    PBpushError("PBrenameFile", 0, nullptr);
    return -2;
  }
  PBunlink(oldpath);
  return 0;
}

time_t* PBGetTime() {
  g_time = QRBgetHooks().now();
  return &g_time;
}

const char* PBDateAndTime() {
  static char buf[64];
  time_t now = QRBgetHooks().now();
  if (!::ctime_r(&now, buf)) buf[0] = '\0';
  size_t n = std::strlen(buf);
  if (n > 0 && buf[n - 1] == '\n') buf[n - 1] = '\0';
  if (g_upcase_time) {
    for (char* p = buf; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  return buf;
}

int PBUpcaseTime(int flag) {
  g_upcase_time = flag != 0;
  return 0;
}

void PBddmmyy(int* day, int* month, int* year) {
  time_t now = QRBgetHooks().now();
  struct tm t {};
  ::localtime_r(&now, &t);
  *day = t.tm_mday;
  *month = t.tm_mon;
  *year = t.tm_year;
}

PBsigHandler PBsignal(int sig, PBsigHandler handler) {
  struct sigaction sa {};
  struct sigaction old {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // stays installed; the signal is held while its handler runs
  if (::sigaction(sig, &sa, &old) != 0) return SIG_ERR;
  return old.sa_handler;
}

int PBsigBlock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  return ::sigprocmask(SIG_BLOCK, &set, nullptr) == 0 ? 0 : -1;
}

int PBsigUnblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  return ::sigprocmask(SIG_UNBLOCK, &set, nullptr) == 0 ? 0 : -1;
}

int QRBinit() {
  if (g_initialised) return 0;
  // A handler the program installed itself (to remove its own temporary
  // files first) is kept.
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) PBsignal(sig, exit_on_signal);
  }
  const char* dir = std::getenv("QRBDIR");
  if (!dir) {
    std::fputs("QRBDIR is not set.  Please consult the installation instructions\n", stderr);
    std::fputs("for more information.\n", stderr);
    std::fflush(stderr);
    return -2;
  }
  if (setQRBdir(dir) != 0) return -2;
  if (const char* tmp = std::getenv("QRB_TMPDIR")) {
    std::string t = PBformDir(tmp, "");
    if (PBdirExists(t.c_str()) && setQRB_tmpdir(t.c_str()) == 0) setQRB_tmpEnviron(1);
  }
  g_initialised = true;
  return 0;
}

int QRBnotice(const char* version) {
  if (QRBinit() != 0) return 0;
  std::fprintf(stderr, "Tester database library %s\n", version ? version : "");
  std::fputs("Reads and writes tester waveform databases.\n", stderr);
  PBclearError();
  return 1;
}

void QRBinitReset() { g_initialised = false; }
