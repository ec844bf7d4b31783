// The simulators' outputs on a full disk: a 2 MB tmpfs (mounted for the
// test, which needs root and is skipped without it) filled up to a few
// bytes of free room. Whatever the room, a run either ends with 0 and
// complete outputs, or ends non-zero naming the file it could not write,
// with every output as it was before the run or absent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

// A tmpfs of 2 MB on a fresh folder, unmounted when the object goes.
class SmallDisk {
 public:
  SmallDisk() {
    if (::geteuid() != 0) return;
    mounted_ = kyp::test::run({"mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", dir_.path().string()}).status == 0;
  }
  ~SmallDisk() {
    if (mounted_) kyp::test::run({"umount", dir_.path().string()});
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const fs::path& path() const { return dir_.path(); }

  // Fills the disk with one file and cuts it so that `room` bytes stay free.
  void fill(off_t room) const {
    const std::string filler = (path() / "filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(1 << 16, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
    ASSERT_EQ(::ftruncate(fd, size > room ? size - room : 0), 0);
    ::close(fd);
  }
  void empty() const { fs::remove(path() / "filler"); }

 private:
  kyp::test::TempDir dir_;
  bool mounted_ = false;
};

const char* kAdder =
    "module half (a, b, s, c);\ninput a, b;\noutput s, c;\nxor x1 (s, a, b);\nand a1 (c, a, b);\nendmodule\n"
    "module top (a, b, ci, s, co);\ninput a, b, ci;\noutput s, co;\nwire s1, c1, c2;\n"
    "half h1 (a, b, s1, c1);\nhalf h2 (s1, ci, s, c2);\nor o1 (co, c1, c2);\nendmodule\n";

// 300 vectors of the adder, each strobed for IDDQ.
std::string vectors() {
  std::string v;
  for (int i = 0; i < 300; ++i) {
    for (int b = 0; b < 3; ++b) v += static_cast<char>('0' + ((i * 7 + b * 3 + i / 5) >> b & 1));
    v += "\nSTROBE_IDDQ\n";
  }
  return v;
}

std::optional<std::string> content(const fs::path& p) {
  if (!fs::exists(p)) return std::nullopt;
  return kyp::test::read_file(p);
}

TEST(FullDisk, RunsEndWithCompleteOutputsOrFailWithTheOldOnes) {
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";
  kyp::test::write_file(disk.path() / "top.v", kAdder);
  kyp::test::RunOptions opt;
  opt.cwd = disk.path();
  ASSERT_EQ(kyp::test::run({kyp::test::bin("vlcc"), "top.v"}, opt).status, 0);
  kyp::test::write_file(disk.path() / "top.vec", vectors());
  const struct {
    const char* program;
    std::vector<std::string> args;  // after the model name
    std::vector<std::string> outputs;
    const char* old;  // the outputs' text before the run, or null: none
  } cases[] = {
      {"kyp_lsim", {"-spt", "top.spt", "-log_file", "null"}, {"top.spt"}, "old\n"},
      {"kyp_lsim", {"-spt", "top.spt", "-log_file", "null"}, {"top.spt"}, nullptr},
      {"kyp_lsim", {"-spt", "null", "-log_file", "top.log"}, {"top.log"}, nullptr},
      {"kyp_iddq", {"-outmodel", "i", "-log_file", "null"}, {"i.idq", "i.itt"}, nullptr},
      {"kyp_vozo", {"-outmodel", "v", "-log_file", "null"}, {"v.dct", "v.out.flt"}, "old\n"},
  };
  for (const auto& c : cases) {
    // The complete outputs, from a run with room.
    std::vector<std::string> argv = {kyp::test::bin(c.program), "top"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunResult r = kyp::test::run(argv, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> complete;
    for (const std::string& o : c.outputs) complete.push_back(kyp::test::read_file(disk.path() / o));
    for (const off_t room : {0, 1024, 8192, 65536}) {
      SCOPED_TRACE(std::string(c.program) + " " + c.outputs[0] + (c.old ? " over an old one" : "") + ", room " +
                   std::to_string(room));
      for (const std::string& o : c.outputs) {
        fs::remove(disk.path() / o);
        if (c.old != nullptr) kyp::test::write_file(disk.path() / o, c.old);
      }
      ASSERT_NO_FATAL_FAILURE(disk.fill(room));
      r = kyp::test::run(argv, opt);
      disk.empty();
      EXPECT_FALSE(r.signaled) << r.out << r.err;
      // Without room the run cannot end well.
      if (room == 0) {
        EXPECT_NE(r.status, 0) << r.out;
      }
      for (size_t k = 0; k < c.outputs.size(); ++k) {
        const auto now = content(disk.path() / c.outputs[k]);
        if (r.status == 0) {
          EXPECT_EQ(now.value_or("(absent)").size(), complete[k].size()) << c.outputs[k];
        } else if (now) {
          EXPECT_EQ(*now, c.old != nullptr ? c.old : "(absent)") << c.outputs[k] << " cut";
        }
      }
      if (r.status != 0) {
        // 21014 for a streamed output, 21405 for the output fault list; a
        // message that cannot be copied into a log on the full disk ends
        // the run at once, with status 1.
        bool named = r.status == 1 && r.out.find("ABORT: Unable to print error message. Perhaps disk is full?\n") !=
                                          std::string::npos;
        for (const std::string& o : c.outputs)
          named = named || r.out.find("<21014> WARNING: Cannot write output file " + o + ";") != std::string::npos ||
                  r.out.find("<21405> ABORT: Cannot open output file " + o + ".") != std::string::npos;
        EXPECT_TRUE(named) << r.out;
      }
      for (const auto& e : fs::directory_iterator(disk.path()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " left";
    }
  }
}

// A log or a coverage curve whose writes fail (/dev/full, named or behind
// a link) while every message still reaches the command output fails the
// run at its end, 21014 and status 18, where it used to end with 0. The
// print file, written whole, stands.
TEST(FullDisk, ALogOrCurveThatCannotBeWrittenFailsTheRun) {
  const struct {
    const char* program;
    std::vector<std::string> args;  // after the model name
    const char* link;               // made a link to /dev/full first, or null
    const char* named;              // the name 21014 gives
  } cases[] = {
      {"kyp_lsim", {"-log_file", "/dev/full"}, nullptr, "/dev/full"},
      {"kyp_vozo", {"-outmodel", "w", "-log_file", "null"}, "w.stt", "w.stt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "top.v", kAdder);
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    ASSERT_EQ(kyp::test::run({kyp::test::bin("vlcc"), "top.v"}, opt).status, 0);
    std::string plain;
    for (int i = 0; i < 20; ++i)
      for (int b = 0; b <= 3; ++b) plain += b < 3 ? static_cast<char>('0' + ((i >> b) & 1)) : '\n';
    kyp::test::write_file(dir / "top.vec", plain);
    if (c.link != nullptr) fs::create_symlink("/dev/full", dir / c.link);
    std::vector<std::string> argv = {kyp::test::bin(c.program), "top", "-spt", "top.spt"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult r = kyp::test::run(argv, opt);
    EXPECT_EQ(r.status, 18) << r.out << r.err;
    EXPECT_NE(r.out.find(std::string("<21014> WARNING: Cannot write output file ") + c.named + ";"),
              std::string::npos)
        << r.out;
    EXPECT_NE(kyp::test::read_file(dir / "top.spt").find("-- Vec#"), std::string::npos);
    if (c.link != nullptr) {
      EXPECT_TRUE(fs::is_symlink(dir / c.link));
    }
  }
}

}  // namespace
