// Output-is-input and regular-file checks on real files, links and devices.
#include "lib/xpt/xpt_fileguard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path dir;
  TempDir() {
    // mkdtemp writes the chosen name over the X characters, so the template must be a writable
    // array and not a literal.
    char tmpl[] = "/tmp/fileguardXXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(dir); }
  std::string file(const char* name, const char* text = "x\n") const {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is returned.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};

}  // namespace

TEST(FileGuard, OutputIsInputUnderEverySpelling) {
  TempDir t;
  const std::string in = t.file("m.vec");
  const std::string other = t.file("m.ckt");
  fs::create_symlink(in, t.dir / "link.vec");
  fs::create_hard_link(in, t.dir / "hard.vec");
  const std::string dotted = (t.dir / "." / "m.vec").string();

  std::string which;
  // Four different strings lead to one file, two by path, one by symbolic link and one by hard
  // link, so comparing names could not pass.
  const std::string names[] = {in, dotted, (t.dir / "link.vec").string(), (t.dir / "hard.vec").string()};
  for (const std::string& out : names) {
    // The real input comes second in the list, so the search must go past the first entry. It
    // reports the input as spelled in the list, not the output's spelling.
    EXPECT_TRUE(xpt_output_is_input(out, {other, in}, &which)) << out;
    EXPECT_EQ(which, in);
  }
  EXPECT_FALSE(xpt_output_is_input(other, {in}));
  // An output that does not exist yet cannot be an input, and a missing input on the next line
  // matches nothing.
  EXPECT_FALSE(xpt_output_is_input((t.dir / "new.log").string(), {in, other}));
  EXPECT_FALSE(xpt_output_is_input(in, {(t.dir / "missing").string()}));
  EXPECT_TRUE(xpt_same_file(in, (t.dir / "hard.vec").string()));
  EXPECT_FALSE(xpt_same_file(in, other));
}

TEST(FileGuard, OnlyRegularFilesPass) {
  TempDir t;
  const std::string f = t.file("a.ckt");
  ::mkfifo((t.dir / "fifo").c_str(), 0600);
  struct Case { std::string path; bool ok; const char* why; };
  // The fifo has no writer, so a check that opened it for reading in the ordinary way would block
  // here.
  const Case cases[] = {
      {f, true, ""},
      {t.dir.string(), false, "is a directory"},
      {"/dev/zero", false, "is not a regular file"},
      {(t.dir / "fifo").string(), false, "is not a regular file"},
      {(t.dir / "none").string(), false, "does not exist"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so that a reason left from the case before cannot pass for
    // this one.
    std::string why;
    EXPECT_EQ(xpt_require_regular(c.path, &why), c.ok) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
}

// A file counts as open for writing while a stream of this process writes
// it (under any name), not once it is closed or while it is only read.
TEST(FileGuard, OpenForWritingFollowsTheProcessStreams) {
  TempDir t;
  const std::string log = t.file("x.log");
  const std::string in = t.file("m.vec");
  fs::create_symlink(log, t.dir / "link.log");
  EXPECT_FALSE(xpt_open_for_writing(log));
  std::FILE* reader = std::fopen(in.c_str(), "r");
  // Append mode leaves the content alone; it is the writing that counts, not truncation.
  std::FILE* writer = std::fopen(log.c_str(), "a");
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(xpt_open_for_writing(log));
  EXPECT_TRUE(xpt_open_for_writing((t.dir / "link.log").string()));
  EXPECT_TRUE(xpt_open_for_writing((t.dir / "." / "x.log").string()));
  // This file is open as well, but for reading, so the stream's mode must be looked at and not
  // just the file.
  EXPECT_FALSE(xpt_open_for_writing(in));
  EXPECT_FALSE(xpt_open_for_writing((t.dir / "none").string()));
  EXPECT_FALSE(xpt_open_for_writing("/dev/null"));
  std::fclose(writer);
  // The answer follows the streams open at the moment of the call; nothing is remembered after the
  // close.
  EXPECT_FALSE(xpt_open_for_writing(log));
  std::fclose(reader);
}
