// Runs an installed program as a process for the advisor's benchmarks:
// wall time, peak resident memory and exit status.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace duve_bench {

struct Outcome {
  double seconds = 0;
  long peak_kb = 0;
  int status = -1;
};

// Runs argv in dir with stdin from `input`; wall time and peak memory.
inline Outcome run(const std::filesystem::path& dir, const std::vector<std::string>& argv, const std::string& input) {
  Outcome o;
  const std::filesystem::path in = dir / "stdin.txt";
  std::ofstream(in) << input;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  std::filesystem::current_path(cwd);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return o;
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.peak_kb = ru.ru_maxrss;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

}  // namespace duve_bench
