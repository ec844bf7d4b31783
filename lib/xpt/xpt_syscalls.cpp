// Process, file, time and signal services (see xpt_syscalls.h).
#include "lib/xpt/xpt_syscalls.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/times.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "lib/xpt/xpt_children.h"

pid_t xpt_wait(int* status) {
  int local = 0;
  pid_t pid;
  do {
    pid = wait(status ? status : &local);
  } while (pid < 0 && errno == EINTR);
  return pid;
}

int xpt_fgetc(FILE* stream) {
  for (;;) {
    // Cleared first because a successful read need not reset errno, and an old EINTR would make a
    // real error look like an interruption.
    errno = 0;
    int c = fgetc(stream);
    if (c != EOF || !ferror(stream) || errno != EINTR) return c;
    // The error flag is sticky: left set, it would still report an error to the caller after a
    // retry that succeeded.
    clearerr(stream);
  }
}

char* xpt_fgets(char* buffer, int size, FILE* stream) {
  for (;;) {
    errno = 0;
    char* r = fgets(buffer, size, stream);
    // Null without the error flag is a plain end of input and is returned at once.
    if (r || !ferror(stream) || errno != EINTR) return r;
    clearerr(stream);
  }
}

void xpt_exit(int status) { std::exit(status); }

void xpt_abort() { std::abort(); }

const char* xpt_getenv(const char* name) { return name ? std::getenv(name) : nullptr; }

time_t xpt_time() { return time(nullptr); }

const char* xpt_ctime(time_t value) { return ctime(&value); }

int xpt_cpu_time() {
  static long ticks_per_second = 0;
  if (ticks_per_second <= 0) ticks_per_second = sysconf(_SC_CLK_TCK);
  struct tms t;
  times(&t);
  // At 100 ticks a second the count is already in hundredths. A failed sysconf (-1) takes this
  // path too, which keeps it out of the division below.
  if (ticks_per_second == 100 || ticks_per_second <= 0) return static_cast<int>(t.tms_utime);
  // At 250 ticks a second, 500 ticks give 500 * 100 / 250 = 200, that is two seconds.
  return static_cast<int>(static_cast<double>(t.tms_utime) * 100.0 / static_cast<double>(ticks_per_second));
}

int xpt_cpu_time_coarse() {
  static std::chrono::steady_clock::time_point read_at{};
  static int value = 0;
  const auto now = std::chrono::steady_clock::now();
  // read_at starts at the clock's zero point, so the first call normally takes a real reading
  // instead of returning the initial 0.
  if (now - read_at >= std::chrono::milliseconds(1) || now < read_at) {
    value = xpt_cpu_time();
    read_at = now;
  }
  return value;
}

// access judges by the real user and group ids, not the effective ones, which matters in a
// set-user-id program.
int xpt_read_access(const char* path) { return path && access(path, R_OK) == 0 ? 1 : 0; }

int xpt_execute_access(const char* path) { return path && access(path, X_OK) == 0 ? 1 : 0; }

int xpt_write_access(const char* path) {
  if (!path) return 0;
  if (access(path, F_OK) == 0) return access(path, W_OK) == 0 ? 1 : 0;
  // Create the file exclusively so that a file appearing meanwhile is never
  // removed by this test.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return 0;
  close(fd);
  unlink(path);
  return 1;
}

int64_t xpt_get_file_size(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

time_t xpt_get_file_timestamp(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return -1;
  return st.st_mtime;
}

int xpt_rename_file(const char* old_path, const char* new_path) {
  return old_path && new_path && rename(old_path, new_path) == 0 ? 1 : 0;
}

int xpt_remove_file(const char* path) { return path && remove(path) == 0 ? 1 : 0; }

char* xpt_mktemp(char* templ) {
  if (!templ || !*templ) return nullptr;
  int fd = mkstemp(templ);
  if (fd < 0) return nullptr;
  close(fd);
  return templ;
}

int xpt_execute_system(const char* command) {
  if (!command) return -1;
  int status = system(command);
  if (status == -1) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Ended by a signal: report it as the shells do (128 + signal number), so
  // that a killed command never looks like a success.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}


int xpt_run_program(const std::vector<std::string>& argv, const char* out_path, bool errors_too) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  // The entries point into the strings of argv, which outlive the call. The extra slot is for the
  // null that execvp needs at the end.
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int out_fd = -1;
  if (out_path != nullptr) {
    // Close-on-exec drops this descriptor when the program starts; the copies dup2 makes as 1 and
    // 2 do not inherit the flag and stay open.
    out_fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out_fd < 0) return -1;
  }
  // fork and exec rather than posix_spawn: the child must ask to be ended
  // with its parent before it becomes the program.
  const pid_t parent = getpid();
  int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  xpt_child_start_hold hold;  // no signal between the start and the record
  const pid_t pid = fork();
  if (pid == 0) {
    hold.in_child();
    // The death signal is sent only if the parent dies after prctl. If it died earlier, the child
    // already has another parent, which the getppid comparison detects.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
    if (null_fd < 0 || dup2(null_fd, 0) < 0) _exit(127);
    if (out_fd >= 0 && (dup2(out_fd, 1) < 0 || (errors_too && dup2(out_fd, 2) < 0))) _exit(127);
    execvp(args[0], args.data());
    // Reached only when execvp failed. _exit skips the atexit handlers and stream flushing
    // inherited from the parent; with exit, the child could unlink the parent's temporary files
    // and write its buffered output twice.
    _exit(127);
  }
  if (null_fd >= 0) close(null_fd);
  if (out_fd >= 0) close(out_fd);
  if (pid < 0) return 127;
  const xpt_child_guard child(pid);  // ended with the program on a signal
  // Must come after the guard, so that a signal held back until now finds the child already
  // recorded.
  hold.release();
  int status = 0;
  // Waits for this pid alone, leaving the status of other children to whoever waits for them.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by SIGKILL (9) is reported as 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

namespace {
int install(int sig, void (*handler)(int), int flags) {
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = flags;
  return sigaction(sig, &act, nullptr) == 0;
}
}  // namespace

int xpt_signal_trap_program_error(int mode, xpt_signal_handler handler) {
  // The cast sends negative modes to the handler as well: -1 becomes the largest unsigned value,
  // while 0 and 1 give the default action.
  void (*h)(int) = static_cast<unsigned>(mode) > 1 ? handler : SIG_DFL;
  for (int sig : {SIGFPE, SIGBUS, SIGSEGV, SIGSYS}) {
    // Signals handled before a failure keep their new action; nothing is rolled back.
    if (!install(sig, h, SA_RESTART)) return 0;
  }
  return 1;
}

int xpt_signal_trap_break_key(int mode, xpt_signal_handler handler) {
  void (*h)(int) = mode == 0 ? SIG_DFL : mode == 1 ? SIG_IGN : handler;
  // Without SA_RESTART, a blocked terminal read returns with EINTR once the handler is done;
  // xpt_fgetc and xpt_fgets then repeat it themselves.
  return install(SIGINT, h, 0);
}

int xpt_signal_init() {
  struct sigaction act;
  // The current action is read first so that only its flags change. Installing a new SIGALRM
  // action later replaces these flags, so call this after the handler is in place.
  if (sigaction(SIGALRM, nullptr, &act) != 0) return 0;
  act.sa_flags |= SA_RESTART;
  return sigaction(SIGALRM, &act, nullptr) == 0;
}
