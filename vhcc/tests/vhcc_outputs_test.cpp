// The installed vhcc's outputs: the .smo/.sms pair decoded by an
// independent Python reader (tests/data/smo_read.py), the .err file,
// component models from declarations, from earlier runs and along
// KYP_LIB_PATH, the start of the flattener (a stub that records its
// arguments) and the clean-up after it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vhcc/tests/vh_stub_root.h"
#include "vhcc/vh_models.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

const char* kFullAdder =
    "entity fa is\n"
    "  port (s, co : out bit; a, b, ci : in bit);\n"
    "end fa;\n"
    "architecture st of fa is\n"
    "  signal x1, a1, a2 : bit;\n"
    "begin\n"
    "  g1: xor_gate port map (x1, a, b);\n"
    "  g2: Xor_Gate port map (s, x1, ci);\n"
    "  g3: and_GATE port map (a1, a, b);\n"
    "  g4: And_gate port map (a2, x1, ci);\n"
    "  g5: OR_Gate port map (co, a1, a2);\n"
    "end st;\n";

const char* kAdder2 =
    "entity add2 is\n"
    "  generic (n : integer);\n"
    "  port (s : out bit_vector(0 to 1); co : out bit; a, b : in bit_vector(0 to 1); ci : in bit);\n"
    "end add2;\n"
    "architecture st of add2 is\n"
    "  component fa port (s, co : out bit; a, b, ci : in bit); end component;\n"
    "  signal c : bit;\n"
    "  signal u : bit_vector(3 downto 2);\n"
    "begin\n"
    "  f0: fa port map (s(0), c, a(0), b(0), ci);\n"
    "  f1: fa port map (s => s(1), co => co, a => a(1), b => b(1), ci => c);\n"
    "  p: pullup port map (u(2));\n"
    "  d: dff1 generic map ((n + 1) * 2) port map (u(3), open, a(0), b(0), ci);\n"
    "end st;\n";

// A top that instantiates fa without declaring it: its model must come
// from fa.smo.
const char* kUsesFa =
    "entity top is\n"
    "  port (s, co : out bit; a, b, ci : in bit);\n"
    "end top;\n"
    "architecture st of top is\n"
    "begin\n"
    "  u: fa port map (s, co, a, b, ci);\n"
    "end st;\n";

class VhccOutputs : public ::testing::Test {
 protected:
  kyp::test::TempDir dir;

  RunResult vhcc(std::vector<std::string> args, kyp::test::RunOptions opt = {}, const fs::path& cwd = {}) {
    args.insert(args.begin(), kyp::test::bin("vhcc"));
    opt.cwd = cwd.empty() ? dir.path() : cwd;
    return kyp::test::run(args, opt);
  }
  void write(const std::string& name, const std::string& text, const fs::path& where = {}) {
    kyp::test::write_file((where.empty() ? dir.path() : where) / name, text);
  }
  // The reader's text of NAME.smo/.sms in `where`; fails the test when the
  // reader finds a broken invariant.
  std::string decode(const std::string& name, const fs::path& where = {}) {
    const fs::path script = kyp::test::source_dir() / "vhcc" / "tests" / "data" / "smo_read.py";
    auto r = kyp::test::run({"python3", script.string(), (where.empty() ? dir.path() : where).string(), name});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r.out;
  }
  // A stub flatr in the installation folder KYP_ROOT names: appends its
  // arguments to flatr.args in the current directory, creates linkage.c and
  // exits with FLATR_STATUS.
  kyp::test::RunOptions with_stub(int status) {
    const fs::path root = vhcc_test::stub_root(
        dir / "stubroot", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> flatr.args; done\n"
                          "echo >> flatr.args\necho stub > linkage.c\nexit " + std::to_string(status) + "\n");
    kyp::test::RunOptions opt;
    opt.env["KYP_ROOT"] = root.string();
    return opt;
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
};

TEST_F(VhccOutputs, FilesMatchTheIndependentReader) {
  write("fa.vhd", kFullAdder);
  write("add2.vhd", kAdder2);
  auto r = vhcc({"-x", "fa.vhd", "add2.vhd"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(decode("fa"),
            "header 225 2 3 5 5 8 0\n"
            "port 1 O S\nport 2 O CO\nport 3 I A\nport 4 I B\nport 5 I CI\n"
            "inst G1 24 1:X1 2:A 2:B\n"
            "inst G2 24 1:S 2:X1 2:CI\n"
            "inst G3 16 1:A1 2:A 2:B\n"
            "inst G4 16 1:A2 2:X1 2:CI\n"
            "inst G5 18 1:CO 2:A1 2:A2\n");
  // A component model (193, type 1025 for both instances, one model entry
  // with its formals), name associations in pin order, the PULLUP's supply
  // pin, an open actual as its own net "UNUSED", the postfix generic text.
  EXPECT_EQ(decode("add2"),
            "header 193 3 5 8 4 13 1\n"
            "port 1 O S(0)\nport 2 O S(1)\nport 3 O CO\nport 4 I A(0)\nport 5 I A(1)\n"
            "port 6 I B(0)\nport 7 I B(1)\nport 8 I CI\n"
            "inst F0 1025 1:S(0) 1:C 2:A(0) 2:B(0) 2:CI\n"
            "inst F1 1025 1:S(1) 1:CO 2:A(1) 2:B(1) 2:C assoc S CO A B CI\n"
            "inst P 103 1:U(2) 2:KYP_SUPPLY1\n"
            "inst D 49 1:U(3) 2:UNUSED 2:A(0) 2:B(0) 2:CI generic \"N 1 + 2 * \"\n"
            "model FA 5 S CO A B CI\n"
            "generic N\n");
  // Exact bytes of a counted string: "N 1 + 2 * " has 10 characters, no
  // filler; an odd name gets one zero byte.
  const std::string smo = kyp::test::read_file(dir / "add2.smo");
  EXPECT_NE(smo.find(std::string("\0\x0aN 1 + 2 * ", 12)), std::string::npos);
  EXPECT_NE(kyp::test::read_file(dir / "add2.sms").find(std::string("\0\x02" "C\0", 4)), std::string::npos);
  // .err: kept with one block per warning for add2, absent for the clean fa.
  EXPECT_FALSE(exists("fa.err"));
  const std::string err = kyp::test::read_file(dir / "add2.err");
  EXPECT_EQ(err,
            "\n\t   ******  Warning  ******\n\nThe output of the following Signal goes nowhere:\n\n\t\tu(3)"
            "\n\n\t   This may be an error!!!\n\n"
            "\n\t   ******  Warning  ******\n\nThe output of the following Signal goes nowhere:\n\n\t\tu(2)"
            "\n\n\t   This may be an error!!!\n\n");
  EXPECT_NE(r.err.find("warning: The output of Signal `u(3)' goes nowhere."), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat((dir / "fa.smo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Random structural designs of the port-binding oracle: the decoded files
// hold the instances the generator expects (labels, type codes, nets in
// formal order, name associations, generic texts).
TEST_F(VhccOutputs, RandomDesignsMatchTheGeneratorsNetlists) {
  const fs::path tests = kyp::test::source_dir() / "vhcc" / "tests";
  ASSERT_EQ(kyp::test::run({"python3", (tests / "sema" / "gen_structural.py").string(), "1", "40", "good",
                            dir.path().string()})
                .status,
            0);
  for (int seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const std::string name = "good" + std::to_string(seed);
    auto r = vhcc({"-x", "-T", name + ".vhd"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto m = kyp::test::run({"python3", (tests / "data" / "smo_vs_instances.py").string(),
                             (tests / "data" / "smo_read.py").string(), dir.path().string(), "top",
                             (dir / (name + ".exp")).string()});
    EXPECT_EQ(m.status, 0) << m.out << m.err;
  }
}

TEST_F(VhccOutputs, UndrivenNetsAndExemptNames) {
  write("w.vhd",
        "entity w is port (y : out bit; a : in bit); end w;\n"
        "architecture s of w is\n  signal t, vcc, Gnd : bit;\nbegin\n"
        "  g1: nand_gate port map (y, a, t);\n  g2: nand_gate port map (open, vcc, gnd);\nend s;\n");
  auto r = vhcc({"-x", "w.vhd"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: Signal `t' is not driven by any element."), std::string::npos);
  EXPECT_EQ(r.err.find("`vcc'"), std::string::npos);
  EXPECT_EQ(r.err.find("`Gnd'"), std::string::npos);
  EXPECT_EQ(r.err.find("`open'"), std::string::npos);
  EXPECT_NE(kyp::test::read_file(dir / "w.err").find("The following Signal is not driven by any element:\n\n\t\tt"),
            std::string::npos);
  EXPECT_NE(decode("w").find("inst G2 17 1:UNUSED 2:VCC 2:GND"), std::string::npos);
}

TEST_F(VhccOutputs, PortDirectionWarningsAndAnErrFileThatCannotBeCreated) {
  // An input port driven by a gate and an output port read by one.
  write("d.vhd", "entity d is port (y : out bit; a : in bit); end d;\n"
                 "architecture s of d is begin\n  g1: inv port map (a, y);\nend s;\n");
  fs::create_directories(dir / "d.err");  // .err cannot be created
  auto r = vhcc({"-x", "d.vhd"});
  EXPECT_EQ(r.status, 2) << r.err;  // error 0 for the .err
  EXPECT_NE(r.err.find("error: Can not open d.err file."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("warning: The input port 'a' of entity 'd' is connected to an output\n"
                       "          of component 'inv' in instantiation (with label): g1\n\n"
                       "          Perhaps the port 'a' should be bi-directional?"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("warning: The output port 'y' of entity 'd' is connected to an input\n"
                       "          of component 'inv'"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(decode("d"), "header 225 1 1 2 1 2 0\nport 1 O Y\nport 2 I A\ninst G1 23 1:A 2:Y\n");
}

TEST_F(VhccOutputs, PinCountErrorsWriteNoFiles) {
  // Stale files of an earlier run must not survive a failed write.
  write("bad.smo", "old");
  write("bad.sms", "old");
  struct Case {
    const char* instance;
    const char* message;
  };
  const Case cases[] = {
      {"g: dff1 port map (y, a, a);", "error: Not all ports of component `dff1' are specified in instantiation\n"
                                      "          (with label): `g'\n          Component `dff1' requires 5 signals ."},
      {"g: inv port map (y, a, a);", "error: Too many signals specified for component `inv' in instantiation\n"
                                     "          (with lable): `g'\n          Component `inv' requires 2 signals."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instance);
    write("bad.vhd", std::string("entity bad is port (y : out bit; a : in bit); end bad;\n"
                                 "architecture s of bad is begin\n  ") +
                         c.instance + "\nend s;\n");
    auto r = vhcc({"bad.vhd"}, with_stub(0));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Removing bad.smo and bad.sms."), std::string::npos) << r.err;
    EXPECT_FALSE(exists("bad.smo"));
    EXPECT_FALSE(exists("bad.sms"));
    EXPECT_FALSE(exists("flatr.args"));
  }
  // MPRAM needs a multiple of three actuals: error 5, the record is written
  // but the run has a hard error.
  write("m.vhd", "entity m is port (y : out bit; a : in bit); end m;\n"
                 "architecture s of m is begin\n  r: mpram port map (y, a, a, a);\nend s;\n");
  auto r = vhcc({"-x", "m.vhd"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("error: Inconsistent number of signals specified for component `mpram'"), std::string::npos);
}

TEST_F(VhccOutputs, ComponentModelsFromEarlierRunsAndTheLibraryPath) {
  const fs::path lib = dir / "lib";
  fs::create_directories(lib);
  write("fa.vhd", kFullAdder, lib);
  ASSERT_EQ(vhcc({"-x", "fa.vhd"}, {}, lib).status, 0);
  const fs::path work = dir / "work";
  fs::create_directories(work);
  write("top.vhd", kUsesFa, work);

  // Not found anywhere: error 4, status 4, no files of the top.
  auto r = vhcc({"-x", "top.vhd"}, {}, work);
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("error: Component definition of fa is NOT available."), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(work / "top.smo"));

  // Along KYP_LIB_PATH: a missing entry first (without a trailing slash),
  // the library with one.
  kyp::test::RunOptions opt;
  opt.env["KYP_LIB_PATH"] = (dir / "nothing").string() + ":" + lib.string() + "/";
  r = vhcc({"-x", "top.vhd"}, opt, work);
  EXPECT_EQ(r.status, 0) << r.err;
  // A model from a .smo has no formal names; the directions come from the
  // port records.
  EXPECT_EQ(decode("top", work),
            "header 193 2 3 5 1 5 1\n"
            "port 1 O S\nport 2 O CO\nport 3 I A\nport 4 I B\nport 5 I CI\n"
            "inst U 1025 1:S 1:CO 2:A 2:B 2:CI\n"
            "model FA 0\n");

  // The current directory comes first: an unreadable or inconsistent
  // fa.smo there is a missing model naming the file.
  const std::string good = kyp::test::read_file(lib / "fa.smo");
  std::string wrong_version = good;
  wrong_version[27] = 2;
  std::string bad_pin = good;
  bad_pin[31] = 9;  // pin number of the first port record
  for (const std::string& bytes : {good.substr(0, 20), wrong_version, bad_pin, good.substr(0, 40)}) {
    write("fa.smo", bytes, work);
    r = vhcc({"-x", "top.vhd"}, opt, work);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("error: Component definition of fa.smo is NOT available."), std::string::npos) << r.err;
  }
}

TEST_F(VhccOutputs, FlattenerArgumentsStatusAndCleanUp) {
  // fa compiled by an earlier run and found here as a component.
  write("fa.vhd", kFullAdder);
  ASSERT_EQ(vhcc({"-x", "fa.vhd"}).status, 0);
  const std::string fa_smo = kyp::test::read_file(dir / "fa.smo");
  // An entity name with "$", which a shell would expand.
  std::string top = kUsesFa;
  for (auto p = top.find("top"); p != std::string::npos; p = top.find("top", p + 4)) top.replace(p, 3, "t$op");
  write("top.vhd", top);
  write("linkage.o", "mine");

  auto r = vhcc({"top.vhd"}, with_stub(0));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kyp::test::read_file(dir / "flatr.args"), "[t$op]\n");
  // Only this run's files are removed; the component's, the log and a
  // linkage.o that was here before stay; the stub's linkage.c goes.
  EXPECT_FALSE(exists("t$op.smo"));
  EXPECT_FALSE(exists("t$op.sms"));
  EXPECT_EQ(kyp::test::read_file(dir / "fa.smo"), fa_smo);
  EXPECT_TRUE(exists("fa.sms"));
  EXPECT_FALSE(exists("linkage.c"));
  EXPECT_TRUE(exists("linkage.o"));
  EXPECT_TRUE(exists("vhcc.log"));

  // -T: the argument vector carries "-T" before the name; the log goes.
  fs::remove(dir / "flatr.args");
  r = vhcc({"-T", "top.vhd"}, with_stub(0));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kyp::test::read_file(dir / "flatr.args"), "[-T][t$op]\n");
  EXPECT_FALSE(exists("vhcc.log"));

  // A failing flattener: its message, status 3, the log closed and kept,
  // every intermediate file kept.
  fs::remove(dir / "flatr.args");
  r = vhcc({"top.vhd"}, with_stub(7));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("\n***** Error: Cannot expand smo/sms files.\n"), std::string::npos);
  EXPECT_TRUE(exists("t$op.smo"));
  EXPECT_TRUE(exists("t$op.sms"));
  EXPECT_TRUE(exists("fa.smo"));
  EXPECT_TRUE(exists("vhcc.log"));

  // No flattener in the installation folder: the system's reason and the
  // program's path, then the same; one found through PATH is never started.
  kyp::test::RunOptions none = with_stub(0);
  const fs::path nobin = vhcc_test::stub_root(dir / "noflatr", "");
  none.env["KYP_ROOT"] = nobin.string();
  none.env["PATH"] = (dir / "stubroot" / "bin").string() + ":/usr/bin:/bin";
  fs::remove(dir / "flatr.args");
  r = vhcc({"top.vhd"}, none);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("System Error: No such file or directory\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(": cannot start `" + (nobin / "bin" / "flatr").string() + "': No such file or directory\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("\n***** Error: Cannot expand smo/sms files.\n"), std::string::npos);
  EXPECT_FALSE(exists("flatr.args"));
}

// A compiler stopped (SIGTERM, HUP, PIPE) while the flattener runs ends
// the flattener too: the stub, which would write its circuit a second
// later, never does, and its process is gone.
TEST_F(VhccOutputs, FlattenerEndsWithAStoppedCompiler) {
  write("fa.vhd", kFullAdder);
  for (const char* sig : {"TERM", "HUP", "PIPE"}) {
    SCOPED_TRACE(sig);
    fs::remove(dir / "flatr.pid");
    fs::remove(dir / "late.ckt");
    const fs::path root = vhcc_test::stub_root(
        dir / "slowroot", "#!/bin/sh\necho $$ > flatr.pid\nsleep 1 < /dev/null > /dev/null 2>&1\necho late > late.ckt\n");
    kyp::test::RunOptions opt;
    opt.env["KYP_ROOT"] = root.string();
    // --foreground: only the compiler itself is signalled, not its group.
    opt.cwd = dir.path();
    const RunResult stopped =
        kyp::test::run({"timeout", "--foreground", "-s", sig, "0.5", kyp::test::bin("vhcc"), "fa.vhd"}, opt);
    EXPECT_EQ(stopped.status, 124) << stopped.err;
    ASSERT_TRUE(exists("flatr.pid"));
    const pid_t stub = static_cast<pid_t>(std::stol(kyp::test::read_file(dir / "flatr.pid")));
    ASSERT_GT(stub, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(exists("late.ckt"));
    // Running unless gone or a zombie no one has reaped yet.
    std::ifstream stat("/proc/" + std::to_string(stub) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    const bool running = close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    if (running) ::kill(stub, SIGKILL);  // the stub this test started, by its pid
    EXPECT_FALSE(running) << line;
  }
}

// Without a single top-level entity no circuit is built: an error with its
// message (once), status 2, the intermediate files kept, no flattener run.
TEST_F(VhccOutputs, TopLevelSearch) {
  // Two unrelated entities: the warning with both names.
  write("two.vhd", std::string(kFullAdder) + "entity g is port (y : out bit; a : in bit); end g;\n"
                                             "architecture s of g is begin u: inv port map (y, a); end s;\n");
  auto r = vhcc({"two.vhd"}, with_stub(0));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.out.find(" w***   Do not expand top level module due to more than one top level\n"
                       "        entity has been encountered:\n\n                fa\n                g\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(exists("flatr.args"));
  EXPECT_TRUE(exists("fa.smo"));
  EXPECT_TRUE(exists("g.smo"));

  // An entity that instantiates itself: every entity is a component.
  write("self.vhd", "entity e is port (a : in bit; y : out bit); end e;\narchitecture s of e is\n"
                    "component e port (a : in bit; y : out bit); end component;\n"
                    "begin u : e port map (a, y); end s;\n");
  r = vhcc({"self.vhd"}, with_stub(0));
  EXPECT_EQ(r.status, 2) << r.err;
  const std::string note = "h****   -A option cannot be applied, because of circular\n";
  const auto first = r.out.find(note);
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(note, first + 1), std::string::npos) << r.out;
  EXPECT_FALSE(exists("flatr.args"));

  // No entity written (an entity without architecture, a package alone).
  for (const char* text : {"entity n is port (a : in bit; y : out bit); end n;\n",
                           "package p is constant k : integer := 1; end p;\n"}) {
    write("p.vhd", text);
    r = vhcc({"p.vhd"}, with_stub(0));
    EXPECT_EQ(r.status, 2) << text << r.err;
    const std::string none = "e***   No entity with an architecture has been compiled: there is no circuit to build.\n";
    EXPECT_NE(r.out.find(none), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(note), std::string::npos) << r.out;
    EXPECT_FALSE(exists("flatr.args"));
  }
}

TEST_F(VhccOutputs, WorkDirectoryAndUnwritableFiles) {
  fs::create_directories(dir / "w");
  write("fa.vhd", kFullAdder);
  write("bad.vhd", "entity bad is port (y : out bit; a : in bit); end bad;\n"
                   "architecture s of bad is signal t : bit; begin g: inv port map (y, t); end s;\n");
  kyp::test::RunOptions opt;
  opt.env["WORK"] = (dir / "w").string();
  auto r = vhcc({"-x", "fa.vhd", "bad.vhd"}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "w" / "fa.smo"));
  EXPECT_TRUE(fs::exists(dir / "w" / "fa.sms"));
  EXPECT_FALSE(exists("fa.smo"));
  EXPECT_TRUE(exists("bad.err"));  // .err always in the current directory
  decode("fa", dir / "w");

  // A work directory that does not exist: error 0 for the .smo, neither
  // file, a hard error (status 2), no leftovers.
  opt.env["WORK"] = (dir / "missing").string();
  r = vhcc({"-x", "fa.vhd"}, opt);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("error: Can not open " + (dir / "missing" / "fa.smo").string() + " file."),
            std::string::npos)
      << r.err;
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".smo."), std::string::npos) << e.path();
}

TEST_F(VhccOutputs, FailedWriteLeavesNoFile) {
  // A file size limit of a few blocks (SIGXFSZ ignored, so the write fails
  // with EFBIG): the system's reason after "write", status 255, neither file
  // nor temporary left, and an older pair removed neither.
  std::string text = "entity big is port (y : out bit; a : in bit); end big;\narchitecture s of big is begin\n";
  for (int i = 0; i < 400; ++i) text += "  g" + std::to_string(i) + ": inv port map (y, a);\n";
  write("big.vhd", text + "end s;\n");
  write("big.smo", "old");
  auto r = kyp::test::run({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" -x big.vhd",
                           kyp::test::bin("vhcc")},
                          [&] {
                            kyp::test::RunOptions o;
                            o.cwd = dir.path();
                            return o;
                          }());
  EXPECT_EQ(r.status, 255) << r.err;
  EXPECT_NE(r.err.find("write: File too large"), std::string::npos) << r.err;
  EXPECT_EQ(kyp::test::read_file(dir / "big.smo"), "old");
  EXPECT_FALSE(exists("big.sms"));
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.find(".smo.") == std::string::npos && name.find(".sms.") == std::string::npos) << name;
  }
}

TEST_F(VhccOutputs, OversizedNamesAreRefused) {
  const std::string long_name(300, 'q');
  write("l.vhd", "entity l is port (y : out bit; a : in bit); end l;\n"
                 "architecture s of l is signal " + long_name + " : bit; begin\n"
                 "  g1: inv port map (" + long_name + ", a);\n  g2: inv port map (y, " + long_name + ");\nend s;\n");
  auto r = vhcc({"-x", "l.vhd"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("error: Entity `l' is not written: the name `" + long_name +
                       "' is longer than 255 characters"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(exists("l.smo"));
  EXPECT_FALSE(exists("l.sms"));
}

TEST_F(VhccOutputs, EveryEntityStartsAfresh) {
  // Two architectures of one entity: the second write numbers its nets
  // from 1 again, ports first (the entity's signal list holds the signals
  // of both architectures, so the first one's t and d are nets too).
  // After an entity with a warning, a clean entity leaves no .err.
  write("e.vhd",
        "entity e is port (y : out bit; a : in bit); end e;\n"
        "architecture one of e is signal t, d : bit; begin\n"
        "  g1: inv port map (t, a);\n  g2: inv port map (y, t);\n  g3: inv port map (d, a);\nend one;\n"
        "architecture two of e is signal m : bit; begin\n"
        "  h1: buf port map (m, a);\n  h2: buf port map (y, m);\nend two;\n"
        "entity c is port (y : out bit; a : in bit); end c;\n"
        "architecture s of c is begin g: inv port map (y, a); end s;\n");
  auto r = vhcc({"-x", "e.vhd"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(decode("e"), "header 225 1 1 2 2 5 0\nport 1 O Y\nport 2 I A\ninst H1 22 1:M 2:A\ninst H2 22 1:Y 2:M\n");
  EXPECT_TRUE(exists("e.err"));
  EXPECT_FALSE(exists("c.err"));
}

TEST(VhModels, PrimitiveNames) {
  // The table is sorted for the binary search and holds every primitive.
  for (int i = 1; i < vh::PRIM_COUNT; ++i)
    EXPECT_LT(std::string(vh::prim_table[i - 1].name), std::string(vh::prim_table[i].name));
  for (const vh::prim_desc& p : vh::prim_table) {
    EXPECT_EQ(vh::PrimType(p.name), p.code) << p.name;
    EXPECT_EQ(std::string(p.directions).size(), static_cast<std::size_t>(p.outputs + p.inputs)) << p.name;
  }
  struct Case {
    const char* name;
    std::int32_t code;
  };
  const Case cases[] = {{"and", 16},        {"AnD_gAtE", 16}, {"nand_GATE", 17}, {"wired_tri1", 41},
                        {"RCMOS_Gate", 99}, {"_GATE", 0},     {"AND2", 0},       {"and_gate_gate", 0},
                        {"", 0},            {"zzz", 0},       {"aaa", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(vh::PrimType(c.name), c.code) << c.name;
    EXPECT_EQ(vh::isPrim(c.name), c.code ? 1 : 0) << c.name;
  }
}

}  // namespace
