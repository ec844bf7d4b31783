// The benchmarks' child processes: a program run in a folder, or any
// forked child waited for, with its exit status, wall time, user CPU time
// and peak resident memory.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct bench_child_times {
  int status = -1;          // the exit status, 128 + the signal when killed
  double seconds = 0;       // wall time
  double user_seconds = 0;  // user CPU time, steadier than wall time on a loaded machine
  double peak_mb = 0;       // peak resident memory
};

// Waits for child `pid`, forked at `start`.
inline bench_child_times bench_wait_child(pid_t pid, std::chrono::steady_clock::time_point start) {
  bench_child_times t;
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  t.user_seconds = static_cast<double>(use.ru_utime.tv_sec) + static_cast<double>(use.ru_utime.tv_usec) / 1e6;
  t.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  return t;
}

// Runs argv (looked up in PATH) in `dir`, standard error discarded and
// standard output into `out` (discarded when empty).
inline bench_child_times bench_run_child(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                                         const std::string& out = "") {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (std::freopen(out.empty() ? "/dev/null" : out.c_str(), "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return bench_wait_child(pid, start);
}
