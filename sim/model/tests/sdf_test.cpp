// The delay-file reader: records bound from hand-written SDF texts (the
// expected delays derived from the format's rules: scaling, fill patterns,
// min/typ/max choice, ABSOLUTE minimum and INCREMENT sums, derived x
// transitions), messages, conditions, and end to end against Icarus
// Verilog simulating the same specify paths; a fuzz of the parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim/model/sim_sdf.h"
#include "sim/model/sim_sdf_parse.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunResult;
using kyp::test::TempDir;

namespace {

fs::path probe_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Two cells under a top: u1 (AND of I1, I2 into w), u2 (AND of w, I3 into O).
const char* kDesign = R"(`timescale 1ns/100ps
module cell2 (Y, A, B);
  output Y; input A, B;
  and g (Y, A, B);
endmodule
module top (O, I1, I2, I3);
  output O; input I1, I2, I3;
  wire w;
  cell2 u1 (w, I1, I2);
  cell2 u2 (O, w, I3);
endmodule
)";

void compile(const TempDir& dir, const std::string& verilog) {
  kyp::test::write_file(dir / "top.v", verilog);
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  RunResult r = kyp::test::run({kyp::test::bin("vlcc"), "top.v", "-sdf_file", "null"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

RunResult probe(const TempDir& dir, const std::string& sdf, std::vector<std::string> extra = {}) {
  kyp::test::write_file(dir / "t.sdf", sdf);
  std::vector<std::string> argv = {(probe_dir() / "sim_sdf_probe").string(), "top", "t.sdf", "--ps", "100"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  return kyp::test::run(argv, opt);
}

// The "rec" and "gate" lines of the probe's output.
std::string lines_of(const std::string& out, const std::string& prefix) {
  std::istringstream in(out);
  std::string line, got;
  while (std::getline(in, line))
    if (line.starts_with(prefix)) got += line + "\n";
  return got;
}

int count_of(const std::string& out, const std::string& what) {
  int n = 0;
  for (size_t p = out.find(what); p != std::string::npos; p = out.find(what, p + 1)) ++n;
  return n;
}

std::string sdf(const std::string& cells, const std::string& timescale = "(TIMESCALE 100 ps)") {
  return "(DELAYFILE (SDFVERSION \"2.1\") (DESIGN \"top\") " + timescale + "\n" + cells + ")\n";
}

std::string cell(const std::string& inst, const std::string& body) {
  return "(CELL (CELLTYPE \"cell2\") (INSTANCE " + inst + ")\n (DELAY " + body + "))\n";
}

struct RecordCase {
  const char* name;
  std::string text;
  std::vector<std::string> options;
  std::string want;  // the rec lines
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class SdfRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(SdfRecords, BindPinToPinRecords) {
  const RecordCase& c = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile(dir, kDesign));
  RunResult r = probe(dir, c.text, c.options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(lines_of(r.out, "rec "), c.want) << r.out;
}

// Units of 100 ps with ps_precision 100: a value v is (v*100+50)/100 = v.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdfRecords,
    testing::Values(
        // Two values r, f: r for 01 0z z1, f for 10 1z z0; the x transitions
        // derived: 0x=min(01,0z) x1=max(01,z1) 1x=min(10,1z) x0=max(10,z0)
        // xz=max(0z,1z)=2 zx=min(z0,z1)=1.
        RecordCase{"two_values", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1) (2)))")), {},
                   "rec u1.g I1 0 1 2 1 1 2 2 1 1 2 2 2 1\n"},
        RecordCase{"one_value_twelve_times", sdf(cell("u1", "(ABSOLUTE (IOPATH B Y (7)))")), {},
                   "rec u1.g I2 0 7 7 7 7 7 7 7 7 7 7 7 7\n"},
        // Three values r f z: r f z r z f.
        RecordCase{"three_values", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1) (2) (3)))")), {},
                   "rec u1.g I1 0 1 2 3 1 3 2 1 1 2 2 3 1\n"},
        // Four values a b c d: a b c d c b.
        RecordCase{"four_values", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1) (2) (3) (4)))")), {},
                   "rec u1.g I1 0 1 2 3 4 3 2 1 4 2 2 3 2\n"},
        RecordCase{"twelve_values",
                   sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1) (2) (3) (4) (5) (6) (7) (8) (9) (10) (11) (12)))")), {},
                   "rec u1.g I1 0 1 2 3 4 5 6 7 8 9 10 11 12\n"},
        // 1 ns units: 2.34 ns = 2340 ps, +50, /100 truncated = 23.
        RecordCase{"timescale_ns", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (2.34)))"), "(TIMESCALE 1ns)"), {},
                   "rec u1.g I1 0 23 23 23 23 23 23 23 23 23 23 23 23\n"},
        // An unknown unit makes the scale 100 whatever the number.
        RecordCase{"timescale_unknown_unit", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (3)))"), "(TIMESCALE 7 xs)"), {},
                   "rec u1.g I1 0 3 3 3 3 3 3 3 3 3 3 3 3\n"},
        RecordCase{"min_chosen", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1:2:3)))")), {"--delay", "1"},
                   "rec u1.g I1 0 1 1 1 1 1 1 1 1 1 1 1 1\n"},
        RecordCase{"max_chosen", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1:2:3)))")), {"--delay", "3"},
                   "rec u1.g I1 0 3 3 3 3 3 3 3 3 3 3 3 3\n"},
        RecordCase{"typ_missing_is_mean", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (2::4)))")), {},
                   "rec u1.g I1 0 3 3 3 3 3 3 3 3 3 3 3 3\n"},
        RecordCase{"only_max_given", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (::5)))")), {"--delay", "1"},
                   "rec u1.g I1 0 5 5 5 5 5 5 5 5 5 5 5 5\n"},
        // Two ABSOLUTE paths: the smaller per transition; INCREMENT adds.
        RecordCase{"absolute_min_then_increment",
                   sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (3) (1)) (IOPATH A Y (2) (4))) (INCREMENT (IOPATH A Y (10)))")),
                   {}, "rec u1.g I1 0 12 11 12 12 11 11 12 12 11 11 12 11\n"},
        // An INCREMENT alone makes an added record (kind bits 0xC0).
        RecordCase{"increment_alone", sdf(cell("u2", "(INCREMENT (IOPATH B Y (4)))")), {},
                   "rec u2.g I3 192 4 4 4 4 4 4 4 4 4 4 4 4\n"},
        RecordCase{"all_zero_no_record", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (0)))")), {}, ""},
        // Negative delays are stored as 0, never wrapped.
        RecordCase{"negative_clamped", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (-5) (7)))")), {},
                   "rec u1.g I1 0 0 7 0 0 7 7 0 0 7 7 7 0\n"},
        RecordCase{"huge_clamped", sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1e12)))")), {},
                   "rec u1.g I1 0 4294967295 4294967295 4294967295 4294967295 4294967295 4294967295 4294967295 "
                   "4294967295 4294967295 4294967295 4294967295 4294967295\n"},
        // Keywords in any case after "(", edge specifications ignored, the
        // "/" divider, nested comments, a hierarchical port of the top.
        RecordCase{"syntax_variants",
                   "(delayfile (DIVIDER /) /* a /* nested */ comment */ // line\n"
                   "(Timescale 100ps) (cell (celltype \"top\") (instance)\n"
                   " (delay (absolute (iopath (posedge u2/A) u2/Y (2)) (IOPATH (10 u2/B) u2/Y (3))))))\n",
                   {}, "rec u2.g w 0 2 2 2 2 2 2 2 2 2 2 2 2\nrec u2.g I3 0 3 3 3 3 3 3 3 3 3 3 3 3\n"},
        RecordCase{"star_instance_top_type",
                   "(DELAYFILE (TIMESCALE 100ps) (CELL (CELLTYPE \"TOP\") (INSTANCE *)"
                   " (DELAY (ABSOLUTE (IOPATH u1.B u1.Y (6))))))",
                   {}, "rec u1.g I2 0 6 6 6 6 6 6 6 6 6 6 6 6\n"},
        RecordCase{"star_instance_other_type",
                   "(DELAYFILE (TIMESCALE 100ps) (CELL (CELLTYPE \"cell2\") (INSTANCE *)"
                   " (DELAY (ABSOLUTE (IOPATH u1.B u1.Y (6))))))",
                   {}, ""},
        // Cells before a syntax error keep their records.
        RecordCase{"error_keeps_earlier_cells",
                   sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1)))") + cell("u2", "(ABSOLUTE (IOPATH A Y (1) oops))") +
                       cell("u2", "(ABSOLUTE (IOPATH B Y (1)))")),
                   {}, "rec u1.g I1 0 1 1 1 1 1 1 1 1 1 1 1 1\n"}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(SdfMessages, ResultsAndNumberedMessages) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile(dir, kDesign));
  {
    RunResult r = probe(dir, sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1)))")));
    EXPECT_NE(r.out.find("<23008>"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("read 1"), std::string::npos);
    // The gate delays of the annotated instance are cleared.
    EXPECT_NE(r.out.find("gate u1.g 0 0"), std::string::npos) << r.out;
  }
  {
    RunResult r = probe(dir, sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1) bad))")));
    EXPECT_NE(r.out.find("read 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("<23009>"), std::string::npos);
    EXPECT_NE(r.out.find("line 3, syntax error at or near token bad"), std::string::npos) << r.out;
  }
  {  // A carriage return is no white space.
    RunResult r = probe(dir, "(DELAYFILE\r\n(TIMESCALE 1ns)\r\n)\r\n");
    EXPECT_NE(r.out.find("read 2"), std::string::npos) << r.out;
  }
  {  // Only the DELAYFILE keyword: valid, no cells.
    RunResult r = probe(dir, "(DELAYFILE)");
    EXPECT_NE(r.out.find("read 1"), std::string::npos) << r.out;
  }
  {  // A bit select with a blank is unsupported (23010) and the parse goes on.
    RunResult r = probe(dir, sdf(cell("u1", "(ABSOLUTE (IOPATH A [0] Y (4)))")));
    EXPECT_NE(r.out.find("<23010>"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Unsupported Option: Bitselect"), std::string::npos);
    EXPECT_NE(r.out.find("read 1"), std::string::npos);
    EXPECT_NE(r.out.find("rec u1.g I1 0 4"), std::string::npos) << r.out;
  }
  {  // Unknown pins: 23005 (input), 23006 (output).
    RunResult r = probe(dir, sdf(cell("u1", "(ABSOLUTE (IOPATH Q Y (4)) (IOPATH A Q (4)))")));
    EXPECT_EQ(count_of(r.out, "<23005>"), 1) << r.out;
    EXPECT_EQ(count_of(r.out, "<23006>"), 1) << r.out;
  }
  {  // 49 times 23001, once 23002 at the 50th, then silence.
    std::string cells;
    for (int i = 0; i < 55; ++i) cells += cell("nope" + std::to_string(i), "(ABSOLUTE (IOPATH A Y (1)))");
    RunResult r = probe(dir, sdf(cells));
    EXPECT_EQ(count_of(r.out, "<23001>"), 49) << r.out;
    EXPECT_EQ(count_of(r.out, "<23002>"), 1);
    EXPECT_NE(r.out.find("instance 'nope49' pin 'A'  not found"), std::string::npos);
  }
  {  // An unterminated comment ends the run with its line.
    RunResult r = probe(dir, "(DELAYFILE\n/* open\n\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("incomplete comment (4)"), std::string::npos) << r.out;
  }
}

// PORT and INTERCONNECT are bound after the file; a port record of an
// element fed by another element of the instance that also got one from the
// same net is relinked to that element's output.
TEST(SdfDeferred, PortInterconnectAndRelink) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile(dir, R"(module cellr (Y, A, B);
  output Y; input A, B;
  wire t;
  and g1 (t, A, B);
  and g2 (Y, t, A);
endmodule
module top (O, I1, I2);
  output O; input I1, I2;
  wire w;
  cellr u1 (w, I1, I2);
  cellr u2 (O, w, I2);
endmodule
)"));
  // The ends of an interconnect as one word each, as instance and port
  // words, and mixed (of three words, a first word that is a path stands
  // alone): the same bindings.
  for (const char* ends : {"u1.Y u2.B", "u1 Y u2 B", "u1 Y u2.B", "u1/Y u2 B"}) {
    RunResult r = probe(dir, std::string("(DELAYFILE (TIMESCALE 100ps) (DIVIDER /)"
                                         " (CELL (CELLTYPE \"top\") (INSTANCE) (DELAY (ABSOLUTE (INTERCONNECT ") +
                                 ends + " (2)))))"
                                        " (CELL (CELLTYPE \"cellr\") (INSTANCE u1) (DELAY (ABSOLUTE (PORT A (3))))))");
    ASSERT_EQ(r.status, 0) << ends << r.out << r.err;
    EXPECT_EQ(lines_of(r.out, "rec "),
              "rec u1.g1 I1 0 3 3 3 3 3 3 3 3 3 3 3 3\n"
              "rec u1.g2 u1.t 0 3 3 3 3 3 3 3 3 3 3 3 3\n"
              "rec u2.g1 w 0 2 2 2 2 2 2 2 2 2 2 2 2\n")
        << ends << r.out;
  }
}

// Timing checks are read by their grammar and kept, not applied: each
// TIMINGCHECK or TIMINGENV block gives one counted 23010 naming its line,
// the delays of the cell still bind, and a malformed check is a syntax
// error (23009).
TEST(SdfTimingChecks, ReadReportedAndNotApplied) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile(dir, kDesign));
  const std::string checks =
      "(CELL (CELLTYPE \"cell2\") (INSTANCE u1)\n (DELAY (ABSOLUTE (IOPATH A Y (3))))\n"
      " (TIMINGCHECK (SETUP A (posedge B) (1)) (HOLD (COND !A B) (negedge B) (0.5))\n"
      "  (SETUPHOLD A (COND \"c\" A == 1'b1 (posedge B)) (1) (2)) (RECOVERY A B (1)) (REMOVAL A B (1))\n"
      "  (RECREM A B (1) (2) (SCOND A) (CCOND \"x\" ~B)) (SKEW A B (1)) (NOCHANGE A B (1) (1))\n"
      "  (WIDTH (posedge B) (4)) (PERIOD B (::8)))\n"
      " (TIMINGENV (PERIODCONSTRAINT A (5))))\n";
  RunResult r = probe(dir, sdf(checks));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("line 4 Unsupported Option: Timing Check. "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("line 8 Unsupported Option: Timing Environment. "), std::string::npos) << r.out;
  EXPECT_EQ(count_of(r.out, "<23010>"), 2) << r.out;
  EXPECT_EQ(count_of(r.out, "<23009>"), 0) << r.out;
  EXPECT_EQ(lines_of(r.out, "rec "), "rec u1.g I1 0 3 3 3 3 3 3 3 3 3 3 3 3\n") << r.out;

  for (const char* bad : {"(SETUP A (1))", "(WIDTH A B (1))", "(SETUPHOLD A B (1))", "(HOLD (COND A) B (1))",
                          "(FROB A B (1))"}) {
    r = probe(dir, sdf("(CELL (CELLTYPE \"cell2\") (INSTANCE u1) (TIMINGCHECK " + std::string(bad) + "))"));
    EXPECT_EQ(count_of(r.out, "<23009>"), 1) << bad << r.out;
  }
}

struct CondCase {
  const char* name;
  std::string cond;
  std::vector<std::string> sets;
  int holds;
};

void PrintTo(const CondCase& c, std::ostream* os) { *os << c.name; }

class SdfCond : public testing::TestWithParam<CondCase> {};

TEST_P(SdfCond, Evaluates) {
  const CondCase& c = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile(dir, kDesign));
  std::vector<std::string> opts;
  for (const std::string& s : c.sets) opts.insert(opts.end(), {"--set", s});
  RunResult r = probe(dir, sdf(cell("u1", "(ABSOLUTE (COND " + c.cond + " (IOPATH A Y (3))))")), opts);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("cond " + std::to_string(c.holds) + "\n"), std::string::npos) << r.out;
}

// B of u1 is the top's net I2; cells' ports resolve in the instance.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdfCond,
    testing::Values(CondCase{"eq_one_holds", "B == 1'b1", {"I2=1"}, 1},
                    CondCase{"eq_one_weak_high", "B == 1'b1", {"I2=H"}, 1},
                    CondCase{"eq_one_unknown_holds", "B == 1'b1", {"I2=X"}, 1},
                    CondCase{"eq_one_zero_fails", "B == 1'b1", {"I2=0"}, 0},
                    CondCase{"caseeq_unknown_fails", "B === 1'b1", {"I2=X"}, 0},
                    CondCase{"caseeq_one_holds", "B === 1'b1", {"I2=1"}, 1},
                    CondCase{"not_zero_holds", "!B", {"I2=0"}, 1},
                    CondCase{"not_unknown_holds", "!B", {"I2=X"}, 1},
                    CondCase{"not_one_fails", "!B", {"I2=1"}, 0},
                    CondCase{"and_or", "(B && I3) || !I1", {"I2=1", "I3=0", "I1=1"}, 0},
                    CondCase{"and_or_true", "(B && I3) || !I1", {"I2=1", "I3=1", "I1=1"}, 1},
                    CondCase{"plain_name_zero", "B", {"I2=0"}, 0},
                    CondCase{"plain_name_one", "B", {"I2=1"}, 1},
                    CondCase{"ternary", "I3 ? B : !B", {"I3=0", "I2=1"}, 0},
                    CondCase{"plus_never_holds", "B + I3", {"I2=1", "I3=1"}, 0},
                    CondCase{"unknown_net_is_x", "nosuch == 1'b1", {}, 1}),
    [](const testing::TestParamInfo<CondCase>& info) { return std::string(info.param.name); });

TEST(SdfCondMessages, WarningsAndDisplayAndMerge) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile(dir, kDesign));
  RunResult r = probe(dir, sdf(cell("u1", "(ABSOLUTE (COND B + I3 (IOPATH A Y (3))) (COND nosuch == 1'b1 (IOPATH A Y (4))))")));
  EXPECT_EQ(count_of(r.out, "<23013>"), 1) << r.out;
  EXPECT_EQ(count_of(r.out, "<23012>"), 1) << r.out;
  EXPECT_NE(r.out.find("SDF COND argument 'nosuch' not found."), std::string::npos);
  r = probe(dir, sdf(cell("u1", "(ABSOLUTE (COND B == 1'b1 (IOPATH A Y (3))))")), {"--set", "I2=1"});
  EXPECT_NE(r.out.find("(A)[abs] controls:'I1' [processed]  \n== binary\n net_var=I2 [val="), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" scalar=1\n"), std::string::npos) << r.out;
  // Two INCREMENT entries with the same condition add into one record.
  r = probe(dir, sdf(cell("u1", "(INCREMENT (COND B (IOPATH A Y (3))) (COND B (IOPATH A Y (4))))")));
  EXPECT_EQ(lines_of(r.out, "rec "), "rec u1.g I1 0 7 7 7 7 7 7 7 7 7 7 7 7\n") << r.out;
  // CONDELSE makes a record with the else condition.
  r = probe(dir, sdf(cell("u1", "(ABSOLUTE (CONDELSE (IOPATH A Y (5))))")));
  EXPECT_NE(r.out.find("COND_ELSE-node"), std::string::npos) << r.out;
}

TEST(SdfScanner, Tokens) {
  struct Tok {
    const char* text;
    std::vector<int> codes;
  };
  const std::vector<Tok> cases = {
      {"(delay", {'(', SDF_DELAY}},
      {"delay", {SDF_IDENTIFIER}},
      {"( IoPaTh", {'(', SDF_IOPATH}},
      {"0z 1z 01 10", {SDF_POSEDGE, SDF_NEGEDGE, SDF_INTEGER, SDF_INTEGER}},
      {"1'b0 'B1", {SDF_INTEGER, SDF_INTEGER}},
      {"3. .5 1e3 -2.5E-1", {SDF_INTEGER, '.', SDF_REAL, SDF_REAL, SDF_REAL}},
      {"a.b/c[3] \\(y", {SDF_IDENTIFIER, SDF_IDENTIFIER}},
      {"a [3]", {SDF_IDENTIFIER, '[', SDF_INTEGER, ']'}},
      {">= <= && || === == !== != ^~ ~^ ~& ~| << >>",
       {SDF_GE, SDF_LE, SDF_LOGAND, SDF_LOGOR, SDF_CASEEQ, SDF_EQ, SDF_CASENE, SDF_NE, SDF_XNOR, SDF_XNOR, SDF_NAND,
        SDF_NOR, SDF_SHL, SDF_SHR}},
      {"\"q s\" \r", {SDF_QSTRING, '\r'}},
  };
  for (const Tok& t : cases) {
    sdf_scanner s(t.text);
    std::vector<int> got;
    for (int c = s.lex(); c != 0; c = s.lex()) got.push_back(c);
    EXPECT_EQ(got, t.codes) << t.text;
  }
  sdf_scanner s("01 1'b1 1.5");
  s.lex();
  EXPECT_EQ(s.ival, 1);
  s.lex();
  EXPECT_EQ(s.ival, 1);
  s.lex();
  EXPECT_FLOAT_EQ(s.fval, 1.5f);
  // A token beyond the longest text ends in the scanner's error.
  const std::string long_name(SDF_YYLMAX + 1, 'a');
  sdf_scanner big(long_name);
  EXPECT_THROW(big.lex(), sdf_scan_fatal);
}

// Random mutations of a valid file: the parser ends with a result or the
// scanner's fatal error, never with a crash (run under the sanitizers).
TEST(SdfFuzz, MutatedFilesParse) {
  const std::string base = sdf(cell("u1", "(ABSOLUTE (IOPATH A Y (1:2:3) (2)) (COND (A && !B) || {C, D} ? E : F "
                                          "(IOPATH (posedge A) Y (1))))") +
                               cell("u2", "(INCREMENT (PORT A (1)) (INTERCONNECT a.b c.d (2)))") +
                               "(CELL (CELLTYPE \"x\") (INSTANCE a) (TIMINGCHECK (SETUP A B (1))))");
  const std::string alphabet = "()\"/*:.[]{}!~&|^=<>?,01zZ'b\\ \n\raZ9-+eE";
  std::mt19937 rng(12345);
  int cells = 0;
  const sdf_cell_action count = [&](const std::string&, const sdf_instances&, std::vector<sdf_timingspec>&) {
    ++cells;
  };
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3000; ++i) {
    std::string t = base;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < edits; ++k) {
      const size_t p = rng() % (t.size() + 1);
      switch (rng() % 3) {
        case 0: t.insert(p, 1, alphabet[rng() % alphabet.size()]); break;
        case 1: if (p < t.size()) t.erase(p, 1); break;
        default: if (p < t.size()) t[p] = alphabet[rng() % alphabet.size()]; break;
      }
    }
    try {
      const int rc = sdf_parse(t, "fuzz.sdf", count);
      EXPECT_TRUE(rc == 0 || rc == 1);
    } catch (const sdf_scan_fatal&) {
    }
  }
  // Deep nesting stops with the stack message, not a stack overflow.
  std::string deep = "(DELAYFILE (CELL (CELLTYPE \"c\") (INSTANCE a) (DELAY (ABSOLUTE (COND " +
                     std::string(100000, '(') + "A";
  EXPECT_EQ(sdf_parse(deep, "deep.sdf", count), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("yacc stack overflow"), std::string::npos);
  EXPECT_GT(cells, 0);
}

}  // namespace
