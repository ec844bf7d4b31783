/*
 * Starts a program in a child process with its own environment, folder and standard input, and
 * gathers its two output streams and its exit status or signal. Workspace::run builds on the free
 * run, fixing the folder and HOME to the object's two temporary folders. Failed pipe and fork
 * calls throw, whereas a program that fails only shows up in RunResult. Program and fixture paths
 * come from environment variables, two of them with a path compiled in as fallback.
 */
#include "tests/support/kyp_test.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kyp::test {
namespace fs = std::filesystem;

namespace {
std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The value of a variable, or the path the build compiled in: ctest passes
// only the first entry of a test's ENVIRONMENT list through
// gtest_discover_tests, so the build paths are also known at compile time.
std::string env_or(const char* name, const char* fallback) {
  std::string v = env_or_empty(name);
  return v.empty() ? fallback : v;
}
}  // namespace

RunResult run(const std::vector<std::string>& argv, const RunOptions& opt) {
  if (argv.empty()) throw std::invalid_argument("run: empty argv");
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");

  // Build the environment before fork: the child only calls async-safe functions.
  std::map<std::string, std::string> env;
  // The split is at the first '=', so a value may hold more of them: A=b=c gives A the value b=c.
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    auto eq = s.find('=');
    if (eq != std::string::npos) env[s.substr(0, eq)] = s.substr(eq + 1);
  }
  // Removal comes before the additions, so a name in both unset_env and env ends up set.
  for (const auto& u : opt.unset_env) env.erase(u);
  for (const auto& [k, v] : opt.env) env[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  // These arrays point into env_strings and argv_copy, so both must be complete before the
  // pointers are taken: a later push_back could move the strings.
  std::vector<char*> envp, args;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);
  std::string cwd = opt.cwd.string();

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must also drop its copy of in_pipe[1]; holding it open, it would never see end of
    // file on its own standard input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // Set before execvp, so a bare program name is searched in the PATH of the new environment. A
    // failed exec gives status 127, a failed chdir 126.
    environ = envp.data();
    execvp(args[0], args.data());
    _exit(127);
  }
  // While the parent held the write ends of the output pipes, read would never return 0 and the
  // loop below would not end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Writing to a child that has closed its input then fails with an error instead of killing this
  // process. The setting outlasts the call.
  signal(SIGPIPE, SIG_IGN);

  RunResult r;
  size_t in_off = 0;
  int in_fd = in_pipe[1];
  if (opt.input.empty()) { close(in_fd); in_fd = -1; }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  char buf[65536];
  // Ends when both outputs have reached end of file, even if the child left part of its input
  // unread.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      int fd = fds[i].fd;
      if (fd == in_fd) {
        ssize_t w = write(in_fd, opt.input.data() + in_off, opt.input.size() - in_off);
        if (w > 0) in_off += size_t(w);
        // Closing after the last byte is what gives the child its end of file; a write error drops
        // the rest of the input.
        if (w < 0 || in_off >= opt.input.size()) { close(in_fd); in_fd = -1; }
      } else {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got > 0) {
          (fd == out_fd ? r.out : r.err).append(buf, size_t(got));
        } else if (got == 0 || errno != EINTR) {
          close(fd);
          if (fd == out_fd) out_fd = -1; else err_fd = -1;
        }
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(st)) {
    r.status = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    r.signaled = true;
    // A child killed by signal 9 gives 137.
    r.status = 128 + WTERMSIG(st);
  }
  return r;
}

fs::path kyp_root() {
  std::string r = env_or_empty("KYP_TEST_ROOT");
  if (r.empty()) throw std::runtime_error("KYP_TEST_ROOT is not set: run the tests through ctest");
  return r;
}

std::string bin(const std::string& name) { return (kyp_root() / "bin" / name).string(); }

fs::path source_dir() { return env_or("KYP_TEST_SOURCE", KYP_TEST_SOURCE_DEFAULT); }

std::optional<fs::path> circuits_dir() {
  std::string c = env_or("KYP_TEST_CIRCUITS", KYP_TEST_CIRCUITS_DEFAULT);
  if (c.empty() || !fs::is_directory(c)) return std::nullopt;
  return fs::path(c);
}

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so tmpl holds the real name only after the call.
  std::string tmpl = (fs::temp_directory_path() / "kyptest.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error code remove_all does not throw on a file system error, which in a destructor
  // would end the process.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::map<std::string, std::string> sanitizer_preload_env() {
  std::map<std::string, std::string> env;
#if defined(__SANITIZE_ADDRESS__)
  // The compiler prints the path with a newline, which is cut off here; empty output stays empty,
  // as npos + 1 is 0.
  const auto runtime = [](const char* lib) {
    std::string path = run({"g++", std::string("-print-file-name=") + lib}).out;
    return path.substr(0, path.find_last_not_of("\n") + 1);
  };
  // The address sanitizer runtime has to come first in the list of loaded libraries.
  env["LD_PRELOAD"] = runtime("libasan.so") + " " + runtime("libubsan.so");
  env["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
  return env;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + p.string());
  out << content;
}

RunResult Workspace::run(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& env) const {
  RunOptions opt;
  opt.cwd = dir.path();
  opt.input = input;
  opt.env = env;
  // Set after env is copied, so a HOME passed by the caller is overridden.
  opt.env["HOME"] = home.path().string();
  return kyp::test::run(argv, opt);
}

void Workspace::write(const std::string& name, const std::string& text) const { write_file(dir / name, text); }

std::string Workspace::read(const std::string& name) const { return read_file(dir / name); }

}  // namespace kyp::test
