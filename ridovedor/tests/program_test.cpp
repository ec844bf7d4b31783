// kyp_ridovedor as a process: command lines from the option rules (status,
// usage, messages, log file name and contents, output folder mode), and the
// probe's abnormal ends and log destinations.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunOptions;
using kyp::test::TempDir;

namespace {

// Compared byte for byte with standard error, and in LogFileNamedAfterTheProgram with the whole
// log, so a changed option, blank or closing empty line in the program's usage has to be changed
// here too.
const std::string kUsage =
    "    Command-line options:\n"
    "        -sf | -sp [-sort]\n"
    "        -cmd <file>\n"
    "        -map <file>\n"
    "        -top <module>\n"
    "        -outdir <dir>\n"
    "        -library <primitive_file(s)>\n"
    "        -source <source_file(s)>\n"
    "        -h | -help\n"
    "\n";

std::string probe() { return (kyp::test::kyp_root().parent_path() / "tests/bin/rv_probe").string(); }

// args is taken by value because the program is put in front of the caller's list. The working
// directory is the test's folder, so relative names, the output folder and the log file land
// there.
kyp::test::RunResult run_in(const TempDir& dir, std::vector<std::string> args,
                            const std::string& program = kyp::test::bin("kyp_ridovedor")) {
  args.insert(args.begin(), program);
  RunOptions opt;
  opt.cwd = dir.path();
  return kyp::test::run(args, opt);
}

// A map file, command files for partial (c) and full (cf) scan, and sources.
void write_inputs(const TempDir& dir) {
  kyp::test::write_file(dir / "m", "rule DFF (D, CK, Q') -> SDFF (D, ScanIn, TestEnable, CK, Q), Clock = CK\n");
  kyp::test::write_file(dir / "badmap", "bogus\n");
  const std::string chain = "SCN_CHAIN c0 MD 1 ScanMode DATA_IN 1 si DATA_OUT 1 so CLOCK 1 CK CONTROL 1 TE\n";
  kyp::test::write_file(dir / "c", chain + "SCN_CHAIN_EL c0 1 u1\n");
  kyp::test::write_file(dir / "cf", chain);
  kyp::test::write_file(dir / "a.v", "module t; endmodule\n");
  kyp::test::write_file(dir / "b.v", "");
  kyp::test::write_file(dir / "lib.v", "module DFF (D, CK, Q); input D, CK; output Q; endmodule\n");
  kyp::test::write_file(dir / "huge.v", "module " + std::string(9000, 'x') + ";\n");
  // The directory d and the FIFO p are inputs that are no regular files. Opening a FIFO for
  // reading normally blocks until a writer comes, so a program that opened p before checking its
  // type would hang here instead of failing.
  fs::create_directory(dir / "d");
  ::mkfifo((dir / "p").c_str(), 0600);
}

}  // namespace

TEST(RvProgram, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The map is read before the command file, then the library, then the sources. A case that fails
  // late therefore starts with these lines, and one refused before any reading has none of them.
  const std::string map = "    Reading map file m\n";
  const std::string both = map + "    Reading command file c\n";
  const std::string both_full = map + "    Reading command file cf\n";
  std::vector<Case> cases = {
      {{"-h"}, 0, kUsage},
      {{"-help", "-bogus"}, 0, kUsage},
      {{"-sf", "-xyz", "-h"}, 1, "ERR Unknown option -xyz\n" + kUsage},
      {{"-sf", "-sp", "-map", "m", "-cmd", "c", "-top", "t", "-outdir", "o", "-source", "a.v"}, 1, kUsage},
      {{"-map", "m", "-cmd", "c", "-top", "t", "-outdir", "o", "-source", "a.v"}, 1, kUsage},
      {{"-sf", "-map", "m", "-cmd", "c", "-outdir", "o", "-source", "a.v", "-top"}, 1, kUsage},
      {{"-sf", "-top", "t", "-map", "m", "-cmd", "c", "-outdir", "o", "-source", "a.v", "-top"}, 1, kUsage},
      {{"-sf", "-map", "m", "-cmd", "c", "-top", "t", "-outdir", "o"}, 1, kUsage},
      {{"-sf", "-source", "a.v", "-source", "b.v"}, 1, "ERR Unknown option b.v\n" + kUsage},
      {{"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "f", "-source", "a.v"}, 1,
       "ERR Can't create output directory f\n"},
      {{"-sf", "-map", "nomap", "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "a.v"}, 1,
       "ERR Can't open map file nomap\n"},
      // Inputs that are not files are refused before anything is read or made.
      {{"-sf", "-map", "d", "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "a.v"}, 1,
       "ERR Can't read map file d: is a directory\n"},
      {{"-sf", "-map", "m", "-cmd", "d", "-top", "t", "-outdir", "o", "-source", "a.v"}, 1,
       "ERR Can't read command file d: is a directory\n"},
      {{"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "o", "-library", "d", "-source", "a.v"}, 1,
       "ERR Can't read library file d: is a directory\n"},
      {{"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "a.v", "p"}, 1,
       "ERR Can't read source file p: is not a regular file\n"},
      {{"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "/dev/zero"}, 1,
       "ERR Can't read source file /dev/zero: is not a regular file\n"},
      {{"-sf", "-map", "badmap", "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "a.v"}, 1,
       "    Reading map file badmap\nERR badmap: map file line 1: syntax error\n"},
      {{"-sp", "-map", "m", "-cmd", "nocmd", "-top", "t", "-outdir", "o", "-source", "a.v"}, 1,
       map + "ERR Can't read command file nocmd\n"},
      {{"-sp", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "a.v"}, 1,
       map + "    Reading command file cf\nERR cf line 2: missing SCN_CHAIN_EL definition(s) for chain c0\n"},
      // Library first, then the sources; every following non-option joins a list.
      {{"-sp", "-sort", "-debug", "-source", "a.v", "b.v", "-library", "lib.v", "-map", "m", "-cmd", "c", "-top",
        "t", "-outdir", "o"},
       1,
       both + "    Reading verilog library lib.v\n    Reading verilog source a.v\n    Reading verilog source b.v\n"
              "    Stitching design t in partial scan mode\n"
              "ERR c line 2: Component u1 doesn't exist\n"},
      // The first argument after -library is always taken; -library again is skipped alone.
      {{"-library", "-x.v", "lib.v", "-top", "t", "-library", "-sf", "-map", "m", "-cmd", "cf", "-outdir", "o",
        "-source", "a.v"},
       1, both_full + "ERR Cannot read -x.v\n    Reading verilog library lib.v\n"},
      {{"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "a.v", "missing.v"}, 1,
       both_full + "    Reading verilog source a.v\nERR Cannot read missing.v\n"},
      {{"-sf", "-map", "m", "-cmd", "cf", "-top", "nosuch", "-outdir", "o", "-source", "a.v"}, 1,
       both_full + "    Reading verilog source a.v\nERR Can't find top module nosuch\n"},
      {{"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "huge.v"}, 2,
       both_full + "    Reading verilog source huge.v\ntoken too large, exceeds YYLMAX\n"},
  };
  // The folder is made anew for each case, so a log or output folder from one case can't influence
  // the next.
  for (const Case& c : cases) {
    TempDir dir;
    write_inputs(dir);
    // An ordinary file named f makes -outdir f fail, because a directory can't be created over it.
    kyp::test::write_file(dir / "f", "");
    auto r = run_in(dir, c.args);
    std::string line;
    for (auto& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line;
    EXPECT_FALSE(r.signaled) << line;
    EXPECT_EQ(r.err, c.err) << line;
    EXPECT_EQ(r.out, "") << line;
    // Every message of these levels goes to the log file as well (the
    // scanner's fatal line goes to the screen only; accepted map lines go
    // to the log only).
    std::string log = c.err;
    const std::string read_m = "    Reading map file m\n";
    // rfind with start 0 matches only a prefix. read_m ends in a newline, so "Reading map file
    // badmap" doesn't match and gets no accepted rule line. A case that read m gets the line
    // directly after the reading message, before the one of the command file.
    if (log.rfind(read_m, 0) == 0) log.insert(read_m.size(), "    map file line 1: rule DFF -> SDFF\n");
    if (c.status == 2) log = log.substr(0, log.find("token too large"));
    EXPECT_EQ(kyp::test::read_file(dir / "kyp_ridovedor.log"), log) << line;
  }
}

TEST(RvProgram, OutputFolderCreatedWithMode0770) {
  TempDir dir;
  write_inputs(dir);
  // The mask can be read through umask only by setting it, so it is set to 0 and put back at once.
  // It has to be restored before the run, since the child process inherits it.
  mode_t mask = umask(0);
  umask(mask);
  auto r = run_in(dir, {"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "out/", "-source", "a.v"});
  EXPECT_EQ(r.status, 1) << r.err;  // nothing to stitch in t, but the folder is made first
  struct stat st;
  ASSERT_EQ(stat((dir / "out").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // With a mask of 022 this is 0770 & ~022 = 0750.
  EXPECT_EQ(st.st_mode & 0777, 0770 & ~mask);
  // An existing folder is used unchanged.
  ASSERT_EQ(chmod((dir / "out").c_str(), 0755), 0);
  // 0755 gives access to others, which a folder made with 0770 can't have under any mask, so
  // making it again or resetting its mode would fail the comparison.
  r = run_in(dir, {"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "out", "-source", "a.v"});
  ASSERT_EQ(stat((dir / "out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // A folder that cannot be made (missing parent).
  r = run_in(dir, {"-sf", "-map", "m", "-cmd", "cf", "-top", "t", "-outdir", "no/such", "-source", "a.v"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERR Can't create output directory no/such\n");
}

TEST(RvProgram, AnInputNamedLikeTheLogIsNotEmptied) {
  TempDir dir;
  write_inputs(dir);
  // The text is kept before the rename, as the file then carries the log's name. Opening the log
  // for writing would empty it, so the inputs have to be compared with the log before it is
  // opened.
  const std::string map = kyp::test::read_file(dir / "m");
  fs::rename(dir / "m", dir / "kyp_ridovedor.log");
  // The second spelling differs as a string but names the same file, so comparing the names alone
  // wouldn't catch it. Both rounds share the folder, so the second also needs the first to have
  // left the file whole.
  for (const std::string name : {"kyp_ridovedor.log", "./kyp_ridovedor.log"}) {
    auto r = run_in(dir, {"-sf", "-map", name, "-cmd", "cf", "-top", "t", "-outdir", "o", "-source", "a.v"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERR input file " + name + " and log file kyp_ridovedor.log are identical\n");
    EXPECT_EQ(kyp::test::read_file(dir / "kyp_ridovedor.log"), map);
  }
}

// The log takes the name the program was started under: a final .exe is dropped if something
// remains before it, and the rest is limited to 50 characters before .log is added. 52 q's and
// .exe give 50 q's and .log, while .exe alone stays and gives .exe.log.
TEST(RvProgram, LogFileNamedAfterTheProgram) {
  struct Case {
    std::string name, log;
  } cases[] = {
      {"kyp_ridovedor.exe", "kyp_ridovedor.log"},
      {".exe", ".exe.log"},
      {"x.exe", "x.log"},
      {std::string(60, 'p'), std::string(50, 'p') + ".log"},
      {std::string(52, 'q') + ".exe", std::string(50, 'q') + ".log"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "bin");
    fs::create_symlink(kyp::test::bin("kyp_ridovedor"), dir / "bin" / c.name);
    auto r = run_in(dir, {"-h"}, (dir / "bin" / c.name).string());
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(kyp::test::read_file(dir / c.log), kUsage) << c.name;
  }
}

// The log that cannot be opened is an error: the help still reaches the
// screen, but the run does not end 0.
TEST(RvProgram, UnwritableLogLeavesTheScreen) {
  TempDir dir;
  // A folder blocks the opening for any user; a file without write permission wouldn't stop root.
  fs::create_directory(dir / "kyp_ridovedor.log");  // a folder where the log should go
  auto r = run_in(dir, {"-h"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERR Can't open logfile\n" + kUsage);
}

TEST(RvProbe, AbnormalEnds) {
  struct Case {
    std::vector<std::string> args;
    // The list message contains an address that can change from run to run. Its text is split into
    // the part before the address, which must begin the output, and a part after it, which is
    // searched for.
    std::string err_start, err_has;
  } cases[] = {
      {{"strref-index", "3"}, "Error: StrRef abc index 3 out of range\n", ""},
      {{"strref-index", "-1"}, "Error: StrRef abc index -1 out of range\n", ""},
      {{"strref-unref"}, "Error: StrRef damaged too many unref\n", ""},
      {{"list-range", "-1"}, "intern error: List 0x", "count=2, index -1 is out of range\n"},
      {{"list-range", "2"}, "intern error: List 0x", "count=2, index 2 is out of range\n"},
      {{"fatal"}, "    before\nFAT inconsistent state 7\n", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto r = run_in(dir, c.args, probe());
    EXPECT_TRUE(r.signaled) << c.args[0];
    EXPECT_EQ(r.status, 128 + SIGABRT) << c.args[0];
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
  }
  // A separate run checks the log: both lines must have reached the file before the abort, since
  // abort doesn't have to flush open streams.
  TempDir dir;
  run_in(dir, {"fatal"}, probe());
  EXPECT_EQ(kyp::test::read_file(dir / "rv_probe.log"), "    before\nFAT inconsistent state 7\n");
}

TEST(RvProbe, OutOfMemoryIsFatal) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer reserves a very large range of addresses for its shadow memory, which a limit on
  // the address space would deny it. Both modes are skipped in such a build.
  GTEST_SKIP() << "an address-space limit cannot be used under the address sanitizer";
#else
  for (const char* mode : {"oom-limit", "oom-huge"}) {
    TempDir dir;
    auto r = run_in(dir, {mode}, probe());
    EXPECT_TRUE(r.signaled) << mode;
    EXPECT_EQ(r.status, 128 + SIGABRT) << mode;
    EXPECT_EQ(r.err, "FAT Out of memory\n") << mode;
    EXPECT_EQ(kyp::test::read_file(dir / "rv_probe.log"), "FAT Out of memory\n") << mode;
  }
#endif
}

TEST(RvProbe, LogLevelsAndDuplicates) {
  TempDir dir;
  auto r = run_in(dir, {"log"}, probe());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string longname(5000, 'n');
  // Set against the log below, this shows the routing: "screen only" and "after close" are missing
  // there, while "file only", the DBG line and the quiet ones are missing here. The 5000 n's must
  // arrive uncut in both.
  EXPECT_EQ(r.err,
            "    Reading command file c.cmd\n"
            "    screen only\n"
            "WAR warn w\n"
            "ERR long " + longname + " end\n"
            "    after close\n");
  EXPECT_EQ(kyp::test::read_file(dir / "rv_probe.log"),
            "    Reading command file c.cmd\n"
            "    file only\n"
            "DBG debug 1\n"
            "WAR warn w\n"
            "ERR quiet error\n"
            "    quiet info\n"
            "ERR long " + longname + " end\n");
  EXPECT_EQ(r.out, "0 1 0 0\n0\n");
}
