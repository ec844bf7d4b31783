// Starting a worker's pass (see sim_dfsim_master.h): fork/exec on this
// host, ssh for another; no shell runs on this machine.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/control/sim_dfsim_master.h"

std::string dfsim_shell_quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "";
    if (c == '\'')
      q += "'\\''";
    else if (c == '!')  // a C shell's history mark, even inside quotes
      q += "'\\!'";
    else
      q += c;
  }
  return q + "'";
}

std::string dfsim_remote_line(const std::string& dir, const std::string& root, const std::string& bin,
                              const std::vector<std::string>& command) {
  // No "VAR=value command" (a C shell does not know it) and no variable
  // but $PATH, in double quotes, which both families expand alike.
  std::vector<std::string> quoted = {dfsim_shell_quote(dir), dfsim_shell_quote("KYP_ROOT=" + root),
                                     dfsim_shell_quote("PATH=" + bin + ":" + root + "/pub:")};
  for (const std::string& w : command) quoted.push_back(dfsim_shell_quote(w));
  for (const std::string& q : quoted)
    if (q.empty()) return "";
  std::string line = "cd " + quoted[0] + " && exec env " + quoted[1] + " " + quoted[2] + "\"$PATH\"";
  for (size_t i = 3; i < quoted.size(); ++i) line += " " + quoted[i];
  return line;
}

bool dfsim_valid_host(const std::string& host) {
  if (host.empty() || host[0] == '-') return false;
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

bool dfsim_local_host(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == dfsim.DfsimHost;
}

namespace {

// Writes a message on standard error from the child (no stdio buffers).
void child_error(const std::string& what) {
  const std::string text = what + ": " + std::strerror(errno) + "\n";
  [[maybe_unused]] ssize_t k = ::write(2, text.data(), text.size());
}

}  // namespace

pid_t dfsim_launch(const slave_record& s, int n, int delay_seconds, const std::string& log) {
  const std::string program = s.bin + "/kyp_fsimslave";
  const dfsim_listener& l = dfsim.listeners[static_cast<size_t>(s.listener)];
  std::vector<std::string> worker = {program, "-slavenum", std::to_string(n), "-dfsimhost", l.address,
                                     "-port", std::to_string(l.port), "-model", dfsim.ModelName};
  std::vector<std::string> args;
  if (s.local) {
    args = worker;
  } else {
    const std::string remote = dfsim_remote_line(dfsim.NetPath, s.root, s.bin, worker);
    if (remote.empty()) {
      errno = EINVAL;  // a line break in a path or in the model name
      return -1;
    }
    args = {"ssh", "-o", "BatchMode=yes", "--", s.host, remote};
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string command;
  for (const std::string& a : args) command += (command.empty() ? "" : " ") + a;
  if (dfsim.Verbose) {
    std::printf("[local] %s\n", command.c_str());
    std::fflush(stdout);
  }
  // The environment of a local worker, made before the fork.
  const char* old_path = std::getenv("PATH");
  const std::string path = s.bin + ":" + s.root + "/pub" + (old_path != nullptr ? std::string(":") + old_path : "");

  int token_pipe[2];
  if (::pipe2(token_pipe, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int e = errno;
    ::close(token_pipe[0]);
    ::close(token_pipe[1]);
    errno = e;
    return -1;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    if (delay_seconds > 0) ::sleep(static_cast<unsigned>(delay_seconds));
    if (::chdir(dfsim.NetPath.c_str()) != 0) {
      child_error("cd " + dfsim.NetPath);
      ::_exit(1);
    }
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      child_error("open " + log);
      ::_exit(1);
    }
    ::dup2(token_pipe[0], 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    if (fd > 2) ::close(fd);
    if (s.local) {
      ::setenv("KYP_ROOT", s.root.c_str(), 1);
      ::setenv("PATH", path.c_str(), 1);
      ::execv(argv[0], argv.data());
    } else {
      ::execvp(argv[0], argv.data());
    }
    child_error(command + " FAILED");
    ::_exit(1);
  }
  ::setpgid(pid, pid);  // also here, so that a kill right away reaches the group
  ::close(token_pipe[0]);
  const std::string line = s.token + " " + s.master_token + "\n";
  [[maybe_unused]] ssize_t k = ::write(token_pipe[1], line.data(), line.size());
  ::close(token_pipe[1]);
  return pid;
}
