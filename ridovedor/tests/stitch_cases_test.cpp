// Full-scan runs on small designs: the repaired modules' text for target
// repairs, failures that must end with status 1 (a bad rule, an output that
// would overwrite an input or another output, a top module name that cannot
// name a file), and a top module without port list gaining its scan ports;
// the output folder changing as a whole (a failed rename, a killed run).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

using kyp::test::TempDir;
namespace fs = std::filesystem;

namespace {

const char kLib[] =
    "module sdff (D, SI, TE, CK, Q); input D, SI, TE, CK; output Q; reg Q;\n"
    "  always @(posedge CK) Q <= TE ? SI : D; endmodule\n"
    "module sdffsr (D, SI, TE, CK, SN, RN, Q); input D, SI, TE, CK, SN, RN; output Q; reg Q;\n"
    "  always @(posedge CK or negedge SN or negedge RN) if (!RN) Q <= 0; else if (!SN) Q <= 1; else Q <= TE ? SI : D;\n"
    "endmodule\n"
    "module dffsr (CK, SN, RN, D, Q); input CK, SN, RN, D; output Q; reg Q;\n"
    "  always @(posedge CK or negedge SN or negedge RN) if (!RN) Q <= 0; else if (!SN) Q <= 1; else Q <= D;\n"
    "endmodule\n"
    "module lat (D, G, Q); input D, G; output Q; reg Q; always @(D or G) if (G) Q <= D; endmodule\n"
    "module inv (Z, A); input A; output Z; not (Z, A); endmodule\n"
    "module tbuf (Z, A); input A; output Z; buf (Z, A); endmodule\n"
    "module or2 (Z, A, B); input A, B; output Z; or (Z, A, B); endmodule\n"
    "module and2 (Z, A, B); input A, B; output Z; and (Z, A, B); endmodule\n"
    "module mux2 (Z, A, B, S); input A, B, S; output Z; wire n, a, b;\n"
    "  not (n, S); and (a, A, n); and (b, B, S); or (Z, a, b); endmodule\n";

const char kMap[] =
    "rule dffsr (CK, SN, RN, D, Q') -> sdffsr (D, ScanIn, TestEnable, CK, SN, RN, Q), Clock=CK, Set=!SN, Clr=!RN, "
    "ScanOut=Q\n"
    "rule0 lat (D, G, Q'), Enable=G\n"
    "gate inv inv (Out, In0)\ngate tree_buf tbuf (Out, In0)\ngate or or2 (Out, In0, In1)\n"
    "gate and and2 (Out, In0, In1)\ngate mux mux2 (Out, In0, In1, Select)\n";

const char kChain[] = "SCN_CHAIN c0 MD 1 SM DATA_IN 1 SI DATA_OUT 1 SO CLOCK 1 SC CONTROL 1 TE\n";

kyp::test::RunResult stitch(const TempDir& dir, const std::string& cmd, std::vector<std::string> sources,
                            const std::string& top, const std::string& outdir = "out") {
  kyp::test::write_file(dir / "lib.v", kLib);
  kyp::test::write_file(dir / "m.map", kMap);
  kyp::test::write_file(dir / "c.cmd", std::string(kChain) + cmd);
  std::vector<std::string> args = {kyp::test::bin("kyp_ridovedor"), "-sf", "-map", "m.map", "-cmd", "c.cmd", "-top",
                                   top, "-outdir", outdir, "-library", "lib.v", "-source"};
  args.insert(args.end(), sources.begin(), sources.end());
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  return kyp::test::run(args, opt);
}

// A chain of 20,000 flip-flops in d.v: long enough for a run to be caught
// by a signal while it reads or writes.
void write_long_chain(const TempDir& dir) {
  std::string design = "module top (ck, s, r, d, q);\n  input ck, s, r, d; output q; wire [20000:0] w;\n"
                       "  assign w[0] = d; assign q = w[20000];\n";
  for (int i = 0; i < 20000; ++i)
    design += "  dffsr f" + std::to_string(i) + " (ck, s, r, w[" + std::to_string(i) + "], w[" +
              std::to_string(i + 1) + "]);\n";
  kyp::test::write_file(dir / "d.v", design + "endmodule\n");
}

// Starts the stitcher on d.v in `dir` (files of an earlier stitch() call),
// sends `sig` once `ready()` holds or after 20 s, and returns the wait
// status.
template <typename Ready>
int stitch_and_signal(const TempDir& dir, int sig, Ready ready) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::execl(kyp::test::bin("kyp_ridovedor").c_str(), "kyp_ridovedor", "-sf", "-map", "m.map", "-cmd", "c.cmd", "-top",
            "top", "-outdir", "out", "-library", "lib.v", "-source", "d.v", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0) return -1;
  for (int i = 0; i < 200000 && !ready() && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(100);
  ::kill(pid, sig);
  ::waitpid(pid, &status, 0);
  return status;
}

const char kDesign[] =
    "module top (ck, s, r, d, q);\n  input ck, s, r, d; output q; wire m;\n"
    "  dffsr f1 (ck, s, r, d, m);\n  dffsr f2 (.CK(ck), .SN(s), .RN(r), .D(m), .Q(q));\nendmodule\n";

}  // namespace

TEST(RvStitchCases, TargetRepairsInTheRepairedModules) {
  TempDir dir;
  kyp::test::write_file(dir / "d.v", kDesign);
  auto r = stitch(dir, "REPAIR ESETTGT f1\nREPAIR ECKTGT f2\n", {"d.v"}, "top");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string rep = kyp::test::read_file(dir / "out/kyp_repairs.ver");
  // An active-low set held inactive through an or gate with TestEnable.
  EXPECT_NE(rep.find("// dffsr_r4F\n// repair: ESETTGT \n"), std::string::npos) << rep;
  EXPECT_NE(rep.find("    or2    i1(SN_r,SN,TestEnable);\n"), std::string::npos) << rep;
  EXPECT_NE(rep.find("    sdffsr i(D,ScanIn,TestEnable,CK,SN_r,RN,Q);\n"), std::string::npos) << rep;
  // The clock multiplexed with the scan clock in test mode.
  EXPECT_NE(rep.find("    mux2   i1(CK_r,CK,ScanClock,TestEnable);\n"), std::string::npos) << rep;
  EXPECT_NE(rep.find("module dffsr_r2F (TestEnable,ScanClock,ScanIn,ScanOut,\n           CK,SN,RN,D,Q);\n"
                     "    input  TestEnable,ScanClock,ScanIn,CK,SN,RN,D;\n    output ScanOut,Q;\n"),
            std::string::npos)
      << rep;
  std::string top = kyp::test::read_file(dir / "out/d.v");
  // By name and by position; the scan clock now comes in as a top port.
  EXPECT_NE(top.find("dffsr_r2F f2 (.TestEnable(TE_l),.ScanClock(SC_l),.ScanIn(LocalChain_2),.ScanOut(SO),\n"),
            std::string::npos)
      << top;
  EXPECT_NE(top.find("module top_stitched (TE,SC,SI,SO,\n"), std::string::npos) << top;
  // The stitched files compile.
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto c = kyp::test::run({"iverilog", "-o", "x.vvp", "out/d.v", "out/kyp_repairs.ver", "lib.v"}, opt);
  EXPECT_EQ(c.status, 0) << c.out << c.err;
  std::string sout = kyp::test::read_file(dir / "out/top_stitched.sout");
  EXPECT_NE(sout.find("-- REPAIR ESETTGT f1.i\n-- REPAIR ECKTGT  f2.i\n"), std::string::npos) << sout;
  EXPECT_NE(sout.find("SCN_CHAIN c0 MD 1 TE \\\n\t\tDATA_IN 1 SI \\\n\t\tCLOCK 1 SC \\\n"), std::string::npos) << sout;
}

TEST(RvStitchCases, ReportedFailuresEndWithStatus1) {
  {
    // A target repair on a cell with only a rule0 line: bad rule.
    TempDir dir;
    kyp::test::write_file(dir / "d.v", std::string(kDesign).replace(std::string(kDesign).find("endmodule"), 0,
                                                                      "  lat l1 (d, ck, m);\n"));
    auto r = stitch(dir, "REPAIR ECKTGT l1\n", {"d.v"}, "top");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERR bad rule for lat in map file\n"), std::string::npos) << r.err;
    EXPECT_NE(kyp::test::read_file(dir / "out/kyp_repairs.ver").find("// cannot define module \"lat_r2F\""),
              std::string::npos);
  }
  {
    // Two sources of one base name would share one output file.
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    kyp::test::write_file(dir / "a/x.v", kDesign);
    kyp::test::write_file(dir / "b/x.v", std::string(kDesign).replace(7, 3, "sub"));
    auto r = stitch(dir, "", {"a/x.v", "b/x.v"}, "top");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERR output file out/x.v would be written for both "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out/x.v"));
  }
  {
    // An output that is an input.
    TempDir dir;
    kyp::test::write_file(dir / "d.v", kDesign);
    auto r = stitch(dir, "", {"d.v"}, "top", ".");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERR input file d.v and output file ./d.v are identical\n"), std::string::npos) << r.err;
    EXPECT_EQ(kyp::test::read_file(dir / "d.v"), kDesign);
  }
  {
    // An escaped top module name with "/" cannot name the scan output file.
    TempDir dir;
    kyp::test::write_file(dir / "d.v", std::string(kDesign).replace(7, 3, "\\t/op "));
    auto r = stitch(dir, "", {"d.v"}, "t/op");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERR top module name t/op cannot name an output file\n"), std::string::npos) << r.err;
  }
}

// The files of the output folder change as one: when one cannot be put in
// place, every file is as the previous run left it and no temporary file
// stays.
TEST(RvStitchCases, TheOutputFolderChangesAsAWhole) {
  TempDir dir;
  kyp::test::write_file(dir / "d.v", kDesign);
  auto r = stitch(dir, "", {"d.v"}, "top");
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(dir / "out"))
    before[e.path().filename().string()] = kyp::test::read_file(e.path());
  ASSERT_EQ(before.count("top_stitched.sout_sed"), 1u);
  fs::remove(dir / "out/top_stitched.sout_sed");
  fs::create_directory(dir / "out/top_stitched.sout_sed");  // its rename fails
  kyp::test::write_file(dir / "d.v", "// changed\n" + std::string(kDesign));
  r = stitch(dir, "", {"d.v"}, "top");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write output file out/top_stitched.sout_sed"), std::string::npos) << r.err;
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(dir / "out"))
    if (e.is_regular_file()) after[e.path().filename().string()] = kyp::test::read_file(e.path());
  before.erase("top_stitched.sout_sed");
  EXPECT_EQ(after, before);
}

// The log is complete or absent: a run killed before its end leaves the
// older log and no temporary file; a run that ends with an error still puts
// its log (with the error) in place.
TEST(RvStitchCases, TheLogIsWholeOrTheOlderOne) {
  TempDir dir;
  write_long_chain(dir);
  auto r = stitch(dir, "", {"d.v"}, "top");  // writes the map, command and library files
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path log = dir / "kyp_ridovedor.log";
  auto temporaries = [&] {
    std::vector<std::string> t;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".kyp_ridovedor.log.", 0) == 0) t.push_back(e.path().string());
    return t;
  };
  for (int sig : {SIGTERM, SIGINT}) {
    kyp::test::write_file(log, "old log\n");
    const int status = stitch_and_signal(dir, sig, [&] { return !temporaries().empty(); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal";
    EXPECT_EQ(kyp::test::read_file(log), "old log\n") << sig;
    EXPECT_TRUE(temporaries().empty()) << sig;
  }
  r = stitch(dir, "", {"d.v"}, "nosuchtop");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(kyp::test::read_file(log).find("nosuchtop"), std::string::npos) << kyp::test::read_file(log);
  EXPECT_TRUE(temporaries().empty());
}

// A run killed while it writes the output folder leaves the files of the
// previous run, or all new ones when it got through, and no temporary file.
TEST(RvStitchCases, AKilledRunLeavesNoTemporaryFile) {
  TempDir dir;
  write_long_chain(dir);
  auto r = stitch(dir, "", {"d.v"}, "top");
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> fresh;  // what a whole run writes
  for (const auto& e : fs::directory_iterator(dir / "out")) fresh[e.path().string()] = kyp::test::read_file(e.path());
  auto temporaries = [&] {
    std::vector<std::string> t;
    for (const auto& e : fs::directory_iterator(dir / "out"))
      if (e.path().filename().string()[0] == '.') t.push_back(e.path().string());
    return t;
  };
  int hits = 0;
  for (int attempt = 0; attempt < 6 && hits < 2; ++attempt) {
    for (const auto& f : fresh) kyp::test::write_file(f.first, "old\n");
    const int status =
        stitch_and_signal(dir, attempt % 2 ? SIGINT : SIGTERM, [&] { return !temporaries().empty(); });
    EXPECT_TRUE(temporaries().empty());
    int old = 0, whole = 0;
    for (const auto& [name, text] : fresh) {
      const std::string now = kyp::test::read_file(name);
      old += now == "old\n";
      whole += now == text;
    }
    EXPECT_TRUE(old == static_cast<int>(fresh.size()) || whole == static_cast<int>(fresh.size()))
        << old << " old and " << whole << " new of " << fresh.size();
    if (WIFSIGNALED(status)) ++hits;
  }
  EXPECT_GT(hits, 0) << "no run was caught while writing";
}

TEST(RvStitchCases, TopWithoutPortListGetsItsPortsInParentheses) {
  TempDir dir;
  kyp::test::write_file(dir / "d.v",
                        "module top;\n  wire ck, s, r, d, q;\n  dffsr f1 (ck, s, r, d, q);\nendmodule\n");
  auto r = stitch(dir, "", {"d.v"}, "top");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string top = kyp::test::read_file(dir / "out/d.v");
  EXPECT_EQ(top.rfind("module top_stitched(TE,SI,SO);\n    input  TE,SI;\n    output SO;\n", 0), 0u) << top;
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto c = kyp::test::run({"iverilog", "-o", "x.vvp", "out/d.v", "out/kyp_repairs.ver", "lib.v"}, opt);
  EXPECT_EQ(c.status, 0) << c.out << c.err;
}

TEST(RvStitchCases, TopPortsNamedLikeScanPins) {
  struct Case {
    std::string header;  // replaces "ck, s, r, d, q" and its declarations
    int status;
    std::string err_has, log_has;
  } cases[] = {
      {"module top (ck, s, r, d, q, TE);\n  input ck, s, r, d, TE; output q; wire m;\n", 0, "",
       "    Using top level pin 'TE' as scan pin\n"},
      {"module top (ck, s, r, d, q, TE);\n  input ck, s, r, d; output q, TE; wire m;\n", 1,
       "ERR d.v line 2: Can't use top level pin 'TE' as scan pin: pin has wrong direction\n", ""},
      {"module top (ck, s, r, d, q, SI);\n  input ck, s, r, d, SI; output q; wire m;\n", 1,
       "ERR d.v line 2: Can't use top level pin 'SI' as ScanIn\n", ""},
      {"module top (ck, s, r, d, q, SO);\n  input ck, s, r, d; output q, SO; wire m;\n", 1,
       "ERR d.v line 2: Can't use top level pin 'SO' as ScanOut\n", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string design = kDesign;
    // The errors give the line of the top's port list: here the second.
    design.replace(0, design.find("wire m;\n") + 8, "// top\n" + c.header);
    kyp::test::write_file(dir / "d.v", design);
    auto r = stitch(dir, "", {"d.v"}, "top");
    EXPECT_EQ(r.status, c.status) << c.header << r.err;
    if (!c.err_has.empty()) { EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err; }
    if (!c.log_has.empty()) {
      EXPECT_NE(kyp::test::read_file(dir / "kyp_ridovedor.log").find(c.log_has), std::string::npos);
      // The top keeps its own TE port and gets no new one; the CONTROL clause stays.
      std::string top = kyp::test::read_file(dir / "out/d.v");
      EXPECT_NE(top.find("module top_stitched (SI,SO,\n"), std::string::npos) << top;
      EXPECT_NE(kyp::test::read_file(dir / "out/top_stitched.sout").find("CONTROL 1 TE"), std::string::npos);
    }
  }
}

TEST(RvStitchCases, DebugDumpInTheLog) {
  TempDir dir;
  kyp::test::write_file(dir / "d.v", kDesign);
  kyp::test::write_file(dir / "lib.v", kLib);
  kyp::test::write_file(dir / "m.map", kMap);
  kyp::test::write_file(dir / "c.cmd", kChain);
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto r = kyp::test::run({kyp::test::bin("kyp_ridovedor"), "-sf", "-debug", "-map", "m.map", "-cmd", "c.cmd", "-top",
                           "top", "-outdir", "out", "-library", "lib.v", "-source", "d.v"},
                          opt);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = kyp::test::read_file(dir / "kyp_ridovedor.log");
  EXPECT_NE(log.find("    CopyModule top->top_stitched, file \"d.v\" -> \"out/d.v\"\n"
                     "      start=0 name=7 firstpin=12 endports=28 endmodule=158\n"
                     "    \tFlipFlop dffsr, chain=1,in=1,out=-2\n"
                     "      crefname=70, iname=76, firstpin=80\n"),
            std::string::npos)
      << log;
}

TEST(RvStitchCases, MissingGateBecomesACommentedPlaceholderOnce) {
  TempDir dir;
  kyp::test::write_file(dir / "d.v", kDesign);
  kyp::test::write_file(dir / "lib.v", kLib);
  std::string map = kMap;
  map.erase(map.find("gate or or2 (Out, In0, In1)\n"), std::string("gate or or2 (Out, In0, In1)\n").size());
  kyp::test::write_file(dir / "m.map", map);
  kyp::test::write_file(dir / "c.cmd", std::string(kChain) + "REPAIR ESETTGT f1\nREPAIR ESETTGT f2\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto r = kyp::test::run({kyp::test::bin("kyp_ridovedor"), "-sf", "-map", "m.map", "-cmd", "c.cmd", "-top", "top",
                           "-outdir", "out", "-library", "lib.v", "-source", "d.v"},
                          opt);
  EXPECT_EQ(r.status, 1);  // written as far as it goes, then reported as a failure
  const std::string msg = "ERR gate or is not defined in mapfile\n    Add a line like: gate or your_or(Out,In0,In1)\n";
  std::size_t first = r.err.find(msg);
  EXPECT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(msg, first + 1), std::string::npos) << r.err;  // once per run
  std::string rep = kyp::test::read_file(dir / "out/kyp_repairs.ver");
  EXPECT_NE(rep.find("    //or   i1(SN_r,SN,TestEnable);\n"), std::string::npos) << rep;
  EXPECT_TRUE(fs::exists(dir / "out/d.v"));
  EXPECT_TRUE(fs::exists(dir / "out/top_stitched.sout"));
}
