// The converter's command line, help texts, statuses and library loop, run
// as a process.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "udp2kyp/tests/udp_run.h"

namespace {

using namespace udptest;
using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

const std::string kIdentity =
    "KYP/UDP2KYP     UDP to KYP primitive conversion program KYP Release 7.0 06/29/07 - sun4 "
    "SunOS5 (b)\n";
const std::string kShortHelp = kIdentity +
                               "Command-line options:\n    -release\n    -help\n    -h\n    -v\n"
                               "    -y\n\nFor more information, try the '-help' command-line option.\n";
const std::string kLongHelp =
    kIdentity +
    "\nudp2kyp - Converts UDP definitions to module definitions in terms of interconnections of "
    "KYP primitives.\n"
    "\nCommand-line option names have to be specified in full,\n"
    "and the case of characters in the option name is ignored.\n"
    "\nCommand-line options:\n"
    "    -release\n            -- Display program release number.\n"
    "    -help\n            -- Display long help message.\n"
    "    -h\n            -- Display short help message.\n"
    "    -v [file name]\n            -- Specify Verilog library file.\n"
    "    -y [directory name]\n            -- Specify Verilog library directory.\n";

const std::string kLib =
    "// a library\nprimitive p (q, a);\n  output q; input a;\n  table 0 : 1 ; 1 : 0 ; endtable\n"
    "endprimitive\n";

struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;        // expected standard output (exact), or
  std::string out_has;    // a text standard output must hold
  std::string err_has;    // a text standard error must hold
  bool log;               // udp2kyp.log is created
  bool converted;         // lib.v.kypatg is created
};

TEST(UdpDriver, CommandLineTable) {
  const std::vector<Case> cases = {
      {"no libraries", {}, 0, "", "", "\nKYP/UDP2KYP     Library Tool KYP Release 7.0", true, false},
      {"upper-case -V", {"-V", "lib.v"}, 0, "", "", "Scanning library file `lib.v'", true, true},
      {"-HELP", {"-HELP"}, 0, kLongHelp, "", "", false, false},
      {"-help", {"-help"}, 0, kLongHelp, "", "", false, false},
      {"-h", {"-h"}, 0, kShortHelp, "", "", false, false},
      {"-release", {"-release"}, 0, kIdentity, "", "", false, false},
      {"-hel is undefined: nothing converted, a failed run",
       {"-hel"},
       1,
       "KYP/UDP2KYP <500014> ERROR: Command-line: argument '-hel' not defined.\n" + kShortHelp,
       "",
       "",
       false,
       false},
      {"-h after -v", {"-v", "lib.v", "-h"}, 0, kShortHelp, "", "", false, false},
      {"-v -y dir",
       {"-v", "-y", "dir"},
       0,
       "KYP/UDP2KYP <500004> ERROR: Command-line: library file name expected after '-v'.\n",
       "",
       "",
       true,
       false},
      {"-y last",
       {"-y"},
       0,
       "KYP/UDP2KYP <500004> ERROR: Command-line: library directory name expected after '-y'.\n",
       "",
       "",
       true,
       false},
      {"hidden options", {"-ACCUR", "-combbuf", "-v", "lib.v"}, 0, "", "", "", true, true},
      {"plain argument ignored", {"lib.v"}, 0, "", "", "", true, false},
      {"missing library", {"-v", "nofile.v"}, 3, "", "", "KYP/VLCC ABORT: Cannot open input file `nofile.v'\n", true, false},
      {"missing directory", {"-y", "nodir"}, 9, "", "", "KYP/VLCC ABORT: Cannot open library directory `nodir'\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "lib.v", kLib);
    auto r = udp2kyp(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_FALSE(r.signaled);
    if (!c.out.empty() || c.out_has.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
    if (!c.out_has.empty()) {
      EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
    }
    if (!c.err_has.empty()) {
      EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
    }
    EXPECT_EQ(fs::exists(dir / "udp2kyp.log"), c.log);
    EXPECT_EQ(fs::exists(dir / "lib.v.kypatg"), c.converted);
  }
}

// An input that is missing or no regular file (a folder, a device that
// never ends) is abort 3, and no converted library is left for it.
TEST(UdpDriver, MissingOrIrregularLibraryIsAbortThree) {
  for (const char* input : {"nofile.v", "folder.v", "/dev/zero"}) {
    SCOPED_TRACE(input);
    TempDir dir;
    fs::create_directory(dir / "folder.v");
    auto r = udp2kyp(dir.path(), {"-v", input});
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(fs::exists(dir / (fs::path(input).filename().string() + ".kypatg")));
    EXPECT_NE(read_file(dir / "udp2kyp.log").find(std::string("ABORT: Cannot open input file `") + input + "'"),
              std::string::npos);
  }
}

// A log that cannot be opened (a folder in its place) is abort 5; one
// whose writes fail (a link to /dev/full stands for a full disk) ends the
// run with abort 6 once the libraries are converted, not with 0.
TEST(UdpDriver, LogThatCannotBeOpenedOrWrittenIsAnAbort) {
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "folder" : "/dev/full");
    TempDir dir;
    write_file(dir / "lib.v", kLib);
    if (folder)
      fs::create_directory(dir / "udp2kyp.log");
    else
      fs::create_symlink("/dev/full", dir / "udp2kyp.log");
    auto r = udp2kyp(dir.path(), {"-v", "lib.v"});
    EXPECT_EQ(r.status, folder ? 5 : 6) << r.err;
    EXPECT_NE(r.err.find(folder ? "KYP/VLCC ABORT: Cannot open output file `udp2kyp.log'\n"
                                : "KYP/VLCC ABORT: Cannot close output file `udp2kyp.log'\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(fs::is_symlink(dir / "udp2kyp.log"), !folder);
  }
}

TEST(UdpDriver, DirectoryRules) {
  TempDir dir;
  fs::create_directory(dir / "lib");
  write_file(dir / "lib" / "a.v", kLib);
  write_file(dir / "lib" / "a.v.kypatg", "old\n");
  write_file(dir / "lib" / "b.kypatg.v", kLib);  // ".kypatg" anywhere: passed over
  fs::create_directory(dir / "lib" / "sub.v");
  write_file(dir / "lib" / "c.v", kLib);
  // An output that cannot be created (a folder in its place): passed over.
  fs::create_directory(dir / "lib" / "c.v.kypatg");
  auto r = udp2kyp(dir.path(), {"-y", "lib"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir / "lib" / "a.v.kypatg").find("module p (q,a);"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "lib" / "b.kypatg.v.kypatg"));
  EXPECT_FALSE(fs::exists(dir / "lib" / "sub.v.kypatg"));
  EXPECT_NE(r.err.find("Scanning library directory `lib'"), std::string::npos);
  EXPECT_NE(r.err.find(" Opening library directory file `lib/a.v'"), std::string::npos);
  EXPECT_EQ(r.err.find("lib/c.v'"), std::string::npos) << r.err;
  // One statistics block per converted file.
  const std::string log = read_file(dir / "udp2kyp.log");
  EXPECT_EQ(log.find("Number of UDPs in input library=1\n"), log.rfind("Number of UDPs in input library=1\n"));
}

TEST(UdpDriver, SameFileTwiceIsConvertedTwice) {
  TempDir dir;
  write_file(dir / "lib.v", kLib);
  auto r = udp2kyp(dir.path(), {"-v", "lib.v", "-v", "lib.v"});
  EXPECT_EQ(r.status, 0);
  const std::string log = read_file(dir / "udp2kyp.log");
  EXPECT_NE(log.find("Number of UDPs in input library=1\n"), log.rfind("Number of UDPs in input library=1\n"));
}

// An output name that is the library itself (a link) would be truncated
// before it is read: the library is passed over and stays unchanged.
TEST(UdpDriver, OutputLinkedToTheLibraryIsPassedOver) {
  TempDir dir;
  write_file(dir / "lib.v", kLib);
  fs::create_symlink("lib.v", dir / "lib.v.kypatg");
  auto r = udp2kyp(dir.path(), {"-v", "lib.v"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "lib.v"), kLib);
  fs::remove(dir / "lib.v.kypatg");
  fs::create_hard_link(dir / "lib.v", dir / "lib.v.kypatg");
  r = udp2kyp(dir.path(), {"-v", "lib.v"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "lib.v"), kLib);
}

// The log or a converted library that is another library of the run would
// destroy it before it is read: the run is refused before anything is
// written (abort 5) and every library stays as it was.
TEST(UdpDriver, OutputThatIsAnotherLibraryIsAbortFive) {
  const struct {
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {{"-v", "udp2kyp.log"}, "udp2kyp.log"},
      {{"-v", "lib.v", "-v", "lib.v.kypatg"}, "lib.v.kypatg"},
      {{"-v", "other.v", "-y", "d"}, "udp2kyp.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    for (const char* f : {"lib.v", "lib.v.kypatg", "udp2kyp.log", "other.v"}) write_file(dir / f, kLib);
    fs::create_directory(dir / "d");
    fs::create_hard_link(dir / "udp2kyp.log", dir / "d" / "cells.v");
    auto r = udp2kyp(dir.path(), c.args);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find(std::string("KYP/VLCC ABORT: Cannot open output file `") + c.output + "'"), std::string::npos)
        << r.err;
    for (const char* f : {"lib.v", "lib.v.kypatg", "udp2kyp.log", "other.v"}) EXPECT_EQ(read_file(dir / f), kLib) << f;
    EXPECT_FALSE(fs::exists(dir / "other.v.kypatg"));
  }
}

// A converted library that cannot be written completely (the file size
// limit stands for a full disk) is abort 6 and leaves the previous one in
// place, with no temporary file beside it.
TEST(UdpDriver, FailedWriteIsAbortSixAndKeepsTheOldOutput) {
  TempDir dir;
  std::string lib = kLib;
  for (int i = 0; i < 200; ++i) lib += "// a long library, line " + std::to_string(i) + "\n";
  write_file(dir / "lib.v", lib);
  write_file(dir / "lib.v.kypatg", "old\n");
  auto r = run_in(dir.path(), {"sh", "-c", "trap '' XFSZ; ulimit -f 4; exec " + kyp::test::bin("udp2kyp") + " -v lib.v"});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_NE(r.err.find("KYP/VLCC ABORT: Cannot close output file `lib.v.kypatg'\n"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir / "lib.v.kypatg"), "old\n");
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().rfind(".lib.v.kypatg", 0), std::string::npos) << e.path();
  }
}

// A run ended by SIGTERM or SIGINT while it writes leaves the previous
// converted library (or the complete new one) and no temporary file.
TEST(UdpDriver, SignalLeavesNoTemporaryAndNoCutOutput) {
  std::string lib;
  for (int i = 0; i < 60000; ++i) {
    lib += "primitive p" + std::to_string(i) + " (q, d, en);\n output q; reg q; input d, en;\n"
           " table 0 1 : ? : 0 ; 1 1 : ? : 1 ; ? 0 : ? : - ; endtable\nendprimitive\n";
  }
  for (const char* sig : {"TERM", "INT"}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    write_file(dir / "lib.v", lib);
    write_file(dir / "lib.v.kypatg", "old\n");
    auto r = run_in(dir.path(), {"timeout", "-s", sig, "0.3", kyp::test::bin("udp2kyp"), "-v", "lib.v"});
    const std::string out = read_file(dir / "lib.v.kypatg");
    EXPECT_TRUE(out == "old\n" || out.find("module p59999 (q,d,en);") != std::string::npos) << out.size();
    for (const auto& e : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(e.path().filename().string().rfind(".lib.v.kypatg", 0), std::string::npos) << e.path();
    }
  }
}

// Paths beyond any fixed buffer work.
TEST(UdpDriver, LongPaths) {
  TempDir dir;
  fs::path deep = dir.path();
  std::string rel;
  for (int i = 0; i < 6; ++i) {
    const std::string part(200, static_cast<char>('a' + i));
    deep /= part;
    rel += (rel.empty() ? "" : "/") + part;
  }
  fs::create_directories(deep);
  write_file(deep / "cells_with_a_long_name.v", kLib);
  ASSERT_GT(rel.size(), 1024u);
  auto r = udp2kyp(dir.path(), {"-y", rel});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(deep / "cells_with_a_long_name.v.kypatg").find("module p (q,a);"), std::string::npos);
}

}  // namespace
