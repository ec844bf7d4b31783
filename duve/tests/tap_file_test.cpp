// The testability-number program's file handling: the file appears whole or
// not at all, an existing file survives an interrupt, a write failure and
// an unwritable folder byte for byte, and the exit status tells what
// happened. Faults are injected by tap_probe (the program's own flow with
// a stage hook and a file-size limit).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/kyp_test.h"

using kyp::test::RunResult;
using kyp::test::TempDir;

namespace {

std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

std::string probe() { return (std::filesystem::path(kyp::test::bin("kyp_tap")).parent_path().parent_path().parent_path() / "tests/bin/tap_probe").string(); }

void convert(const std::filesystem::path& bench, const TempDir& dir, const std::string& model) {
  RunResult r = kyp::test::run({python(), (kyp::test::source_dir() / "sim/tests/bench2ckt.py").string(),
                                bench.string(), dir.path().string(), model, "--no-dump"});
  ASSERT_EQ(r.status, 0) << r.err;
}

bool has(const RunResult& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

// Only <model>.ckt, .nnm and (maybe) .tap in the folder: no temporary left.
int files_in(const TempDir& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++n;
  return n;
}

}  // namespace

TEST(TapFile, FaultsLeaveTheOldFileUntouched) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  convert(circuits / "iscas89/s27.bench", dir, "s27");
  const std::string old_file = "$ 211 1 1\n    1         1         1         0         0         0         0         1\n";
  kyp::test::write_file(dir / "s27.tap", old_file);
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"interrupt while loading", {{"TAP_PROBE_RAISE", "loading"}}, 130,
       "\nExiting because of user interrupt.\n\nThe file 's27.tap' was not created/overwritten.\n\n"},
      {"interrupt while writing", {{"TAP_PROBE_RAISE", "writing"}}, 130,
       "\nExiting because of user interrupt.\n\nThe file 's27.tap' was not created/overwritten.\n\n"},
      // Termination signals remove the temporary file and end the run as
      // the signal does.
      {"SIGTERM while writing", {{"TAP_PROBE_RAISE", "writing"}, {"TAP_PROBE_SIGNAL", "TERM"}}, 128 + SIGTERM, ""},
      {"SIGHUP while writing", {{"TAP_PROBE_RAISE", "writing"}, {"TAP_PROBE_SIGNAL", "HUP"}}, 128 + SIGHUP, ""},
      // The whole file fits in the stream buffer: only the final flush fails.
      {"full disk at the final flush", {{"TAP_PROBE_FSIZE", "100"}}, 18,
       "<60606> ABORT: Cannot write file s27.tap. The disk is probably full."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = kyp::test::run({probe(), "s27"}, {.cwd = dir.path(), .env = c.env});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(has(r, c.message)) << r.out;
    EXPECT_EQ(kyp::test::read_file(dir / "s27.tap"), old_file);
    EXPECT_EQ(files_in(dir), 3);
  }
  // A normal run replaces the file.
  RunResult r = kyp::test::run({probe(), "s27"}, {.cwd = dir.path()});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string tap = kyp::test::read_file(dir / "s27.tap");
  EXPECT_EQ(tap.substr(0, 6), "$ 211 ");
  EXPECT_EQ(std::count(tap.begin(), tap.end(), '\n'), 20);
  EXPECT_EQ(files_in(dir), 3);
}

TEST(TapFile, UnwritableFileGives60603) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  convert(circuits / "iscas89/s27.bench", dir, "s27");
  RunResult r;
  // A folder without write permission; permissions do not stop root, so
  // root runs the program as an unprivileged user.
  const bool root = geteuid() == 0;
  const bool nobody = root && kyp::test::run({"sh", "-c", "command -v setpriv"}).status == 0;
  if (!root || nobody) {
    kyp::test::write_file(dir / "s27.tap", "old\n");
    namespace fs = std::filesystem;
    const fs::perms closed = root ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec
                                  : fs::perms::owner_read | fs::perms::owner_exec;
    if (root)
      for (const auto& e : fs::directory_iterator(dir.path())) fs::permissions(e.path(), fs::perms::all);
    fs::permissions(dir.path(), closed);
    std::vector<std::string> argv = {kyp::test::bin("kyp_tap"), "s27"};
    if (root) argv.insert(argv.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    r = kyp::test::run(argv, {.cwd = dir.path()});
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(kyp::test::read_file(dir / "s27.tap"), "old\n");
    EXPECT_EQ(r.status, 18);
    EXPECT_TRUE(has(r, "<60603> ABORT: Cannot write file s27.tap")) << r.out;
    EXPECT_EQ(files_in(dir), 3);
  }
  if (root) {
    // Nor can root replace a non-empty folder in the file's place.
    std::filesystem::remove(dir / "s27.tap");
    std::filesystem::create_directory(dir / "s27.tap");
    kyp::test::write_file(dir / "s27.tap" / "keep", "old\n");
    r = kyp::test::run({kyp::test::bin("kyp_tap"), "s27"}, {.cwd = dir.path()});
    EXPECT_EQ(kyp::test::read_file(dir / "s27.tap" / "keep"), "old\n");
  }
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r, "<60603> ABORT: Cannot write file s27.tap")) << r.out;
  EXPECT_EQ(files_in(dir), 3);
}

TEST(TapFile, OptionsAndNames) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  convert(circuits / "iscas89/s27.bench", dir, "s27");
  // Unreadable scan file without -sf: 60602; abbreviations in any case.
  RunResult r = kyp::test::run({kyp::test::bin("kyp_tap"), "s27", "-SCAN", "missing.scn"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r, "<60602> ABORT: Cannot access scn file 'missing.scn'.")) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "s27.tap"));
  // The same program under the name scoap; the banner names the identity.
  r = kyp::test::run({kyp::test::bin("scoap"), "s27"}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r, "KYP/VAV       Compiler KYP Release 7.0")) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "s27.tap"));
  TempDir empty;
  r = kyp::test::run({kyp::test::bin("kyp_tap")}, {.cwd = empty.path()});
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r, "<60601> ABORT: Model name required.")) << r.out;
  r = kyp::test::run({kyp::test::bin("kyp_tap"), "-help"}, {.cwd = dir.path()});
  EXPECT_TRUE(has(r, "Option to treat a RAMs and MPRAMs in a special manner.")) << r.out;
}
