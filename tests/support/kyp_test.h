// Helpers for the suite's tests: run installed programs as processes, make
// scratch folders, read and write files, find the benchmark circuits.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kyp::test {

// The result of a program run: `status` is the exit status, or 128+signal
// when the process was killed by a signal (`signaled` then is true).
struct RunResult {
  int status = -1;
  bool signaled = false;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::filesystem::path cwd;                      // empty: the current folder
  std::map<std::string, std::string> env;         // added to / replacing the environment
  std::vector<std::string> unset_env;             // removed from the environment
  std::string input;                              // fed to standard input
};

// Runs argv[0] (a path, or a name searched in PATH) with the arguments and
// waits for it. Standard output and error are captured separately.
RunResult run(const std::vector<std::string>& argv, const RunOptions& opt = {});

// The installation tree the build made (KYP_ROOT for the programs).
std::filesystem::path kyp_root();
// The path of an installed program: kyp_root()/bin/name.
std::string bin(const std::string& name);
// The project's source folder (for fixtures shipped in the repo).
std::filesystem::path source_dir();
// The folder of the ISCAS benchmark circuits, or nothing when it is absent.
std::optional<std::filesystem::path> circuits_dir();

// A fresh empty folder, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The environment to add for a program that is not instrumented but loads
// instrumented shared objects (tclsh with the suite's Tcl extension): in
// the sanitizer build the sanitizer runtimes preloaded and leak checks off;
// empty in every other build. Pass it in RunOptions::env.
std::map<std::string, std::string> sanitizer_preload_env();

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& content);

// A scratch folder to run installed programs in as a user would, with an
// empty home folder of its own (no start-up file of the test process's
// HOME is read): every run starts in `dir` with HOME at `home`. Both
// folders go with the object.
struct Workspace {
  TempDir dir, home;

  // Runs argv in dir with HOME=home, feeding `input` to standard input;
  // `env` is added to the environment.
  RunResult run(const std::vector<std::string>& argv, const std::string& input = "",
                const std::map<std::string, std::string>& env = {}) const;
  // Writes or reads the file `name` of dir.
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
};

}  // namespace kyp::test

// Skips the current test with a clear message when the benchmark circuits
// are not there; otherwise binds `dir` to their folder.
#define KYP_REQUIRE_CIRCUITS(dir)                                                     \
  auto dir##_opt = ::kyp::test::circuits_dir();                                       \
  if (!dir##_opt) GTEST_SKIP() << "benchmark circuits folder not found "              \
                                  "(set the CMake cache variable KYP_CIRCUITS_DIR)";  \
  const std::filesystem::path dir = *dir##_opt
