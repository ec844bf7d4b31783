// The IDDQ fault simulation end to end and step by step.
//
// kyp_iddq runs compiled ISCAS circuits with a STROBE_IDDQ line after every
// vector; iddq_oracle.py (an independent Python model) evaluates
// the .bench netlist for the same vectors and gives the expected counts
// lines and coverage. iddq_probe (tests/probes) loads a compiled circuit and
// drives the model file reader, the set-up, detection passes, the strobe
// decision, the report files and the cell-level and submodule commands one
// step at a time, with values put on nets directly.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

std::string probe() { return (fs::read_symlink("/proc/self/exe").parent_path() / "iddq_probe").string(); }

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A work folder with a compiled design.
struct Design : kyp::test::Workspace {
  Design(const std::string& model, const std::string& verilog) {
    kyp::test::write_file(dir / (model + ".v"), verilog);
    auto r = run({kyp::test::bin("vlcc"), model + ".v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  RunResult probe_run(std::vector<std::string> args) {
    args.insert(args.begin(), probe());
    return run(args);
  }
};

const char* const kC17 =
    "module c17 (N1,N2,N3,N6,N7,N22,N23);\ninput N1,N2,N3,N6,N7;\noutput N22,N23;\nwire N10,N11,N16,N19;\n"
    "nand NAND2_1 (N10, N1, N3);\nnand NAND2_2 (N11, N3, N6);\nnand NAND2_3 (N16, N2, N11);\n"
    "nand NAND2_4 (N19, N11, N7);\nnand NAND2_5 (N22, N10, N16);\nnand NAND2_6 (N23, N16, N19);\nendmodule\n";

// A cell type (defineiddqcell), a plain module with a nested one, and a
// 3-input NAND.
const char* const kHier =
    "`defineiddqcell\nmodule cellx (y, a, b);\n  input a, b;\n  output y;\n  wire t;\n  nand g1 (t, a, b);\n"
    "  nand g2 (y, t, a);\nendmodule\n`end_defineiddqcell\n"
    "module leaf (q, d);\n  input d;\n  output q;\n  nand k1 (q, d, d);\nendmodule\n"
    "module mid (w, c, e);\n  input c, e;\n  output w;\n  wire m;\n  leaf l1 (m, c);\n  nand h1 (w, m, e);\n"
    "endmodule\n"
    "module top (a, b, c, y, z, w, v);\n  input a, b, c;\n  output y, z, w, v;\n  cellx u1 (y, a, b);\n"
    "  cellx u2 (z, b, c);\n  mid u3 (w, c, a);\n  nand n3 (v, a, b, c);\nendmodule\n";

// ---- detection against the independent oracle ----

// Runs kyp_iddq on an ISCAS circuit with a strobe after each of 250 seeded
// vectors and compares its counts lines, curve and coverage with the oracle.
// `oracle_mode` "library" leaves the model file to the installed default
// library; otherwise the oracle writes <model>.fmd of seeded patterns.
RunResult run_against_oracle(const fs::path& circuits, const std::string& model, const std::string& oracle_mode) {
  const kyp::test::Workspace w;
  fs::copy_file(circuits / "iscas85" / (model + ".v"), w.dir / (model + ".v"));
  auto r = w.run({kyp::test::bin("vlcc"), model + ".v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string oracle = (kyp::test::source_dir() / "sim/testmode/tests/iddq_oracle.py").string();
  std::vector<std::string> args = {"python3", oracle, (circuits / "iscas85" / (model + ".bench")).string(),
                                   model + ".v", model, "250", "2027", "."};
  if (!oracle_mode.empty()) args.push_back(oracle_mode);
  r = w.run(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = w.run({kyp::test::bin("kyp_iddq"), model, "-vector_file", "in.vec"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string lines;
  const std::string idq = kyp::test::read_file(w.dir / (model + ".idq"));
  for (size_t p = 0; p < idq.size();) {
    size_t e = idq.find('\n', p);
    if (e == std::string::npos) e = idq.size();
    if (idq.compare(p, 2, "c:") == 0) lines += idq.substr(p, e - p) + "\n";
    p = e + 1;
  }
  EXPECT_EQ(lines, kyp::test::read_file(w.dir / "expected.idq"));
  EXPECT_EQ(idq.rfind("-- Number of IDDQ faults    ", 0), 0u) << idq.substr(0, 200);
  const std::string cov = kyp::test::read_file(w.dir / "expected.cov");
  const std::string cov_line = cov.substr(0, cov.find('\n'));
  const std::string total_line = cov.substr(cov.find('\n') + 1, cov.find('\n', cov.find('\n') + 1) - cov.find('\n') - 1);
  EXPECT_TRUE(has(r.out, cov_line)) << cov_line << "\n" << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  EXPECT_TRUE(has(r.out, total_line)) << total_line;
  // The curve file: one line per counted strobe, then the final line and EOF.
  const std::string itt = kyp::test::read_file(w.dir / (model + ".itt"));
  EXPECT_EQ(count_of(itt, "\n"), count_of(lines, "\n") + 2);
  EXPECT_TRUE(itt.size() > 4 && itt.compare(itt.size() - 4, 4, "EOF\n") == 0);
  return r;
}

class IddqChain : public testing::TestWithParam<const char*> {};

TEST_P(IddqChain, ForcedStrobesEqualTheOracle) {
  KYP_REQUIRE_CIRCUITS(circuits);
  run_against_oracle(circuits, GetParam(), "");
}

INSTANTIATE_TEST_SUITE_P(Iscas, IddqChain, testing::Values("c432", "c880"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Without a model file of its own a run reads the installed library, whose
// transistor shorts the oracle states in closed form: every gate of c17 and
// c880 has a model and the coverage is the oracle's.
class IddqDefaultLibrary : public testing::TestWithParam<const char*> {};

TEST_P(IddqDefaultLibrary, TransistorShortsEqualTheOracle) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const RunResult r = run_against_oracle(circuits, GetParam(), "library");
  EXPECT_TRUE(has(r.out, "lib/iddq/iddq.fmd")) << r.out;
  for (const char* absent : {"<22035>", "<22006>", "<22030>", "IDDQ FAULT COVERAGE = 0.000"})
    EXPECT_FALSE(has(r.out, absent)) << absent << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(Iscas, IddqDefaultLibrary, testing::Values("c17", "c880"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---- cells ----

// The cell's contents carry no faults; its ports drive the cell patterns.
// Without a model of the cell type one 22030 is given for both instances.
TEST(IddqCells, PortsDriveTheCellPatternsAndTheContentsCarryNoFaults) {
  Design d("top", kHier);
  d.write("top.fmd",
          "$IDDQ_MODEL\nCELLX 2 1 A b Y\n$DETECT\n11 1 c11\n0++ c0x\n$END\n"
          "$IDDQ_MODEL\nnand 2 1\n$DETECT\n00 1 n00\n$END\n$IDDQ_MODEL\nnand 3 1\n$DETECT\n111 0 all1\n$END\n");
  // 3 vectors of a b c, each strobed.
  d.write("in.vec", "110\nSTROBE_IDDQ\n011\nSTROBE_IDDQ\n000\nSTROBE_IDDQ\n111\nSTROBE_IDDQ\n");
  auto r = d.run({kyp::test::bin("kyp_iddq"), "top", "-vector_file", "in.vec"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "<22030>")) << r.out;
  // Faults: u1, u2 (c11, c0x each), u3.l1.k1 and u3.h1 (n00), n3 (all1).
  EXPECT_TRUE(has(r.out, "TOTAL NUMBER OF IDDQ FAULTS     = 7")) << r.out;
  // y = nand(nand(a, b), a). Vector 110: u1 reads 111 (c11), k1 reads c c
  // = 00 with output 1 (n00). 011: u1 0.. (c0x), u2 reads 111 (c11), h1
  // reads m = 0, a = 0, w = 1 (n00). 000: u2 0.. (c0x). 111: n3 (all1).
  const std::string idq = d.read("top.idq");
  EXPECT_TRUE(has(idq, "c:2       i:2     v:1\nc:5       i:3     v:2\nc:6       i:1     v:3\nc:7       i:1     v:4\n"))
      << idq;

  // Without the cell model: one 22030 for the type, the contents still
  // excluded (only k1, h1 and n3 remain: 2 faults).
  d.write("top.fmd", "$IDDQ_MODEL\nnand 2 1\n$DETECT\n00 1 n00\n$END\n$IDDQ_MODEL\nnand 3 1\n$DETECT\n111 0 all1\n$END\n");
  r = d.probe_run({"top", "fmd", "top.fmd", "setup", "faulty", "stat"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count_of(r.out, "<22030>"), 1u) << r.out;
  EXPECT_TRUE(has(r.out, "Did not find an IDDQ fault model for cell instance u1.\nThe cell type is cellx.")) << r.out;
  EXPECT_TRUE(has(r.out, "faulty: n3 u3.h1 u3.l1.k1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "stat total=3 ")) << r.out;
}

// ---- the report files ----

// .iut lists exactly the undetected faults; .out.fmd reads back as named
// models whose "*" entries hold the detected faults.
TEST(IddqFiles, UndetectedReportAndOutputModelsReadBack) {
  Design d("c17", kC17);
  d.write("c17.fmd",
          "-- models\n$IDDQ_MODEL\nnand 2 1\n$DETECT\n001 f1\n011 f1 F2\n101 f2\n$END\n"
          "$IDDQ_MODEL\nnand 2 1\nNAND2_1\n$DETECT\n0+1 g1\n***  g2\n$END\n");
  // NAND2_1 reads N1=0 N3=1 N10=1: g1 detected; NAND2_2 reads N3=1 N6=0 N11=1: f2.
  auto r = d.probe_run({"c17", "setup", "net", "N1=0", "net", "N3=1", "net", "N10=1", "net", "N6=0", "net", "N11=1",
                        "short", "N1", "N3", "short", "N6", "N7", "strobe", "stat", "iut", "fmdout"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // 2 (NAND2_1) + 5 x 2 + 2 shorts; g2 at set-up, g1, f2 of NAND2_2 and the
  // short N1-N3 at the strobe (N7 is X).
  EXPECT_TRUE(has(r.out, "stat total=14 detected=4 this=3 ")) << r.out;
  const std::string iut = d.read("c17.iut");
  EXPECT_EQ(iut.rfind("\n\nNUMBER OF IDDQ STROBES          = 0\n\nTOTAL NUMBER OF IDDQ FAULTS     = 14\n", 0), 0u)
      << iut;
  const size_t body = iut.find("IDDQ_SHORT");
  ASSERT_NE(body, std::string::npos) << iut;
  EXPECT_EQ(iut.substr(body),
            "IDDQ_SHORT N6 N7\n\nNAND2_2 f1\nNAND2_3 f1 F2\nNAND2_4 f1 F2\nNAND2_5 f1 F2\nNAND2_6 f1 F2\n");
  const std::string out = d.read("c17.out.fmd");
  EXPECT_TRUE(has(out, "-- Source fmd file: c17.fmd\n")) << out;
  EXPECT_TRUE(has(out, "-- TOTAL NUMBER OF IDDQ FAULTS     = 14\n")) << out;
  EXPECT_TRUE(has(out, "$IDDQ_MODEL\nnand  2 1\nNAND2_1 \n$DETECT \n***  g1 g2 \n$END\n")) << out;
  EXPECT_TRUE(has(out, "$IDDQ_MODEL\nnand  2 1\nNAND2_2 \n$DETECT \n001  f1 \n011  f1 \n***  F2 \n$END\n")) << out;
  EXPECT_TRUE(has(out, "NAND2_3 \nNAND2_4 \nNAND2_5 \nNAND2_6 \n$DETECT \n001  f1 \n011  f1 F2 \n101  F2 \n$END\n"))
      << out;
  // Read back: the same faults, the detected ones detected at set-up (the
  // shorts are not part of the model file).
  d.write("back.fmd", out);
  r = d.probe_run({"c17", "fmd", "back.fmd", "setup", "stat", "models"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "stat total=12 detected=3 ")) << r.out;
  EXPECT_EQ(count_of(r.out, "model 0 "), 3u) << r.out;
  EXPECT_EQ(count_of(r.out, "model 0 17 2 1 1 "), 3u) << r.out;  // all named
}

// ---- the model file reader ----

struct ReaderCase {
  const char* name;
  std::string file;
  std::vector<std::string> expect;  // texts the probe output must hold
  bool disabled;
};

TEST(IddqModelFile, ReaderCases) {
  Design d("c17", kC17);
  const std::string long_ok(8189 - 4, 'x');
  const std::string long_name(3000, 'n');
  const std::vector<ReaderCase> cases = {
      {"comments only", "-- nothing\n; nothing\n\n   // still nothing\n", {"set_up=1 disabled=0"}, false},
      {"exclusive and identifiers",
       "$IDDQ_MODEL\nnand 2 1\n$DETECT\n001 f1\n011 f1 f2\n101 f2\n$END\n",
       {"model 0 17 2 1 0 1 2 3\n  name 1 f1\n  name 2 f2\n"},
       false},
      {"+ clears exclusive", "$M\nnand 2 1\n$D\n001 f1\n011 f1 f2\n101 f2\n+11 f3\n$E\n", {"model 0 17 2 1 0 0 3 4"}, false},
      {"overlap clears exclusive", "$M\nnand 2 1\n$D\n0+1 f1\n$E\n$M\nnor 2 1\n$D\n001 f1\n001 f2\n$E\n",
       {"model 0 19 2 1 0 0 2 2"}, false},
      {"star entry", "$M\nnand 2 1\n$D\n* * * f1 f2\n$E\n", {"entry *** 1 2", "detected=12"}, false},
      {"names ignore case", "$M\nnand 2 1\n$D\n001 F1\n011 f1\n$E\n", {"model 0 17 2 1 0 1 1 2"}, false},
      {"point in a plain name", "$M\nnand 2 1\n$D\n001 u1.f1\n$E\n", {"<22046>"}, true},
      {"escaped name kept whole", "$M\nnand 2 1\n$D\n001 \\u1.f1 f2\n$E\n", {"name 1 \\u1.f1\n  name 2 f2\n"}, false},
      {"continued names", "$M\nnand 2 1\n$D\n001 f1 \\\n   -- comment line\n  f2 f3\n101 f3\n$E\n",
       {"entry 001 1 2 3\n  entry 101 3\n"}, false},
      {"continuation at the end", "$M\nnand 2 1\n$D\n001 f1 \\\n", {"<22044>"}, true},
      {"backslash then blank", "$M\nnand 2 1\n$D\n001 \\ f1\n$E\n", {"<22045> WARNING: Invalid character ' ' (0x32)"}, true},
      {"bad first character", "$M\nnand 2 1\n$D\n001 9f\n$E\n", {"Invalid first character '9' (0x57)"}, true},
      {"bad pattern", "$M\nnand 2 1\n$D\n0Q1 f1\n$E\n", {"<22044>"}, true},
      {"refused primitive", "$M\nKYP_BUFF 1 1\n$D\n01 f1\n$E\n",
       {"<22039> WARNING: Line 'KYP_BUFF 1 1'\nin m.fmd contains a invalid primitive for IDDQ testing. Line number 2."},
       true},
      {"bad numbers", "$M\nnand 0 1\n$D\n$E\n", {"<22041>"}, true},
      {"counts whose sum overflows", "$M\nnand 2147483647 2147483647\n$D\n$E\n", {"<22041>"}, true},
      {"missing header at the end", "$IDDQ_MODEL\n", {"<22040>"}, true},
      {"unknown type", "$M\nfrob 2 1\nx\n$D\n01 f\n$E\n$M\nnand 2 1\n$D\n001 f1\n$E\n",
       {"<22038>", "model 0 17 2 1 0 1 1 1"}, false},
      {"second default model", "$M\nnand 2 1\n$D\n001 f1\n$E\n$M\nnand 2 1\n$D\n001 g1\n$E\n",
       {"<22037> WARNING: Multiple IDDQ fault models for a type.\nThe element type is nand, and the number of inputs is 2.",
        "name 1 f1\n"},
       false},
      {"line of 8189 characters", "$M\nnand 2 1\n$D\n001 " + long_ok + "\n$E\n", {"set_up=1 disabled=0"}, false},
      {"line of 8190 characters", "$M\nnand 2 1\n$D\n001 " + long_ok + "y\n$E\n", {"<22047>"}, true},
      {"long fault name", "$M\nnand 2 1\n$D\n001 " + long_name + "\n$E\n", {"name 1 " + long_name + "\n"}, false},
      {"assignment of a missing element", "$M\nnand 2 1\nNAND2_1 nosuch\n$D\n001 f1\n$E\n",
       {"<22042> WARNING: Cannot assign an IDDQ fault model to element nosuch.", "model 0 17 2 1 1 "}, false},
      {"model with more outputs than the element", "$M\nnand 2 2\nNAND2_1\n$D\n0011 f1\n$E\n",
       {"<22034>", "Number of outputs does not match."}, false},
      {"truncated last line", "$M\nnand 2 1\n$D\n001 f1", {"<22047>"}, true},
      // A default model comparing two outputs does not match a one-output
      // element: the element gets the empty model.
      {"default model with more outputs", "$M\nnand 2 2\n$D\n0011 f1\n$E\n", {"<22030>", "stat total=0 "}, false},
  };
  for (const ReaderCase& c : cases) {
    d.write("m.fmd", c.file);
    auto r = d.probe_run({"c17", "fmd", "m.fmd", "setup", "models", "stat"});
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out << r.err;
    for (const std::string& e : c.expect) EXPECT_TRUE(has(r.out, e)) << c.name << ": " << e << "\n" << r.out;
    EXPECT_EQ(has(r.out, "set_up=0 disabled=1"), c.disabled) << c.name << "\n" << r.out;
    if (c.disabled) {
      EXPECT_TRUE(has(r.out, "<22006>")) << c.name;
    }
  }
  // "null", "/dev/null" and a missing file.
  auto r = d.probe_run({"c17", "fmd", "NULL", "setup", "stat"});
  EXPECT_TRUE(has(r.out, "<22035> WARNING: Cannot open IDDQ fault model file NULL.")) << r.out;
  EXPECT_TRUE(has(r.out, "set_up=0 disabled=1")) << r.out;
  r = d.probe_run({"c17", "fmd", "/dev/null", "short", "N1", "N2", "setup", "stat"});
  EXPECT_FALSE(has(r.out, "<22030>")) << r.out;
  EXPECT_TRUE(has(r.out, "stat total=1 ")) << r.out;
  // Unrecognised type names with -suppress_unused: one message, then the count.
  d.write("m.fmd", "$M\nfrob 2 1\n$D\n$E\n$M\nfrab 2 1\n$D\n$E\n$M\nfrib 2 1\n$D\n$E\n");
  r = d.probe_run({"c17", "suppress", "fmd", "m.fmd", "setup", "stat"});
  EXPECT_EQ(count_of(r.out, "<22038>"), 2u) << r.out;
  EXPECT_TRUE(has(r.out, "Line 'frob 2 1'\nin m.fmd contains an invalid/unused primitive type name. Line number 2."))
      << r.out;
  EXPECT_TRUE(has(r.out, "<22038> WARNING: 2 `invalid/unused primitive' messages suppressed. \n")) << r.out;
  EXPECT_TRUE(has(r.out, "set_up=1 disabled=0")) << r.out;
  // No name: <model>.fmd, else the library's iddq/iddq.fmd (its six NAND2
  // models: 4 transistor shorts each).
  r = d.probe_run({"c17", "setup", "stat"});
  EXPECT_TRUE(has(r.out, "/lib/iddq/iddq.fmd.")) << r.out;
  EXPECT_FALSE(has(r.out, "<22035>")) << r.out;
  EXPECT_TRUE(has(r.out, "stat total=24 ")) << r.out;
}

// Cell models: port names ignoring case, named instances, hierarchy models
// that are not cells skipped silently, bad port names.
TEST(IddqModelFile, CellModels) {
  Design d("top", kHier);
  d.write("c.fmd", "$M\nCellX 2 1 A b Y\nu1\n$D\n0++ c0x\n$E\n$M\nleaf 1 1 d q\n$D\n01 z\n$E\n");
  auto r = d.probe_run({"top", "fmd", "c.fmd", "setup", "faulty", "models", "stat"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "faulty: [u1]\n")) << r.out;  // the named model is no default for u2
  EXPECT_TRUE(has(r.out, "Did not find an IDDQ fault model for cell instance u2.")) << r.out;
  EXPECT_FALSE(has(r.out, "<22038>")) << r.out;
  EXPECT_TRUE(has(r.out, "set_up=1 disabled=0")) << r.out;
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"$M\ncellx 2 1 a q y\n$D\n$E\n",
       "<22039> WARNING: Line number 2 in m.fmd contains invalid port name.\n'q' is not a valid port name for cell 'cellx'."},
      {"$M\ncellx 2 1 a b\n$D\n$E\n",
       "<22039> WARNING: Line number 2 in m.fmd contains incorrect number of port\nnames. 3 names expected but 2 found."},
      {"$M\ncellx 2 1 a b y\nu3\n$D\n$E\n",
       "<22033> WARNING: Cannot assign an IDDQ fault model to component u3.\nThe component type is mid."},
      {"$M\ncellx 2 1 a b y\nnosuch\n$D\n$E\n",
       "<22042> WARNING: Cannot assign an IDDQ fault model to instance nosuch."},
  };
  for (const auto& [file, message] : bad) {
    d.write("m.fmd", file);
    r = d.probe_run({"top", "fmd", "m.fmd", "setup", "stat"});
    EXPECT_TRUE(has(r.out, message)) << message << "\n" << r.out;
  }
}

// ---- detection rules ----

TEST(IddqDetection, PatternsCountsAndShorts) {
  Design d("top", kHier);
  // 2-input and 3-input NAND elements share one missing model message per
  // type and input count.
  d.write("two.fmd", "$M\nnor 2 1\n$D\n00 1 f\n$E\n");
  auto r = d.probe_run({"top", "fmd", "two.fmd", "setup", "stat"});
  EXPECT_EQ(count_of(r.out, "<22030> WARNING: Did not find an IDDQ fault model for primitive instance"), 2u) << r.out;
  EXPECT_TRUE(has(r.out, "The element type is nand, and the number of inputs is 2.")) << r.out;
  EXPECT_TRUE(has(r.out, "The element type is nand, and the number of inputs is 3.")) << r.out;

  // Pattern 0+1 against the states of h1 (m, e = a, w): 001, 0Z1 match,
  // 0Z0 not.
  // The same fault twice in one entry is counted once; a count pass then a
  // strobe pass detect the same faults.
  d.write("p.fmd", "$M\nnand 2 1\nu3.h1\n$D\n0+1 f1 f1 f2\n$E\n$M\nnand 3 1\n$D\n++++ \\x\n$E\n");
  struct Case {
    const char* a;
    const char* w;
    const char* expect;
  };
  for (const Case& c : {Case{"0", "1", "this=2 "}, Case{"Z", "1", "this=2 "}, Case{"Z", "0", "this=0 "}}) {
    r = d.probe_run({"top", "fmd", "p.fmd", "net", "u3.m=0", "net", "a=" + std::string(c.a), "net",
                     "w=" + std::string(c.w), "setup", "count", "stat", "strobe", "stat"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // n3's "+++" fault is met in every state.
    const std::string count_this = std::string("this=") + std::to_string(std::stoi(c.expect + 5) + 1) + " ";
    EXPECT_TRUE(has(r.out, "stat total=3 detected=0 " + count_this)) << c.a << c.w << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "stat total=3 detected=" + std::to_string(std::stoi(c.expect + 5) + 1) + " " + count_this))
        << c.a << c.w << "\n"
        << r.out;
  }
  // Shorts: A0 with A1 is met, A0 with P1 is not.
  r = d.probe_run({"top", "fmd", "/dev/null", "net", "a=0", "net", "b=1", "net", "c=H", "short", "a", "b", "short",
                   "a", "c", "setup", "strobe", "stat", "iut"});
  EXPECT_TRUE(has(r.out, "stat total=2 detected=1 this=1 ")) << r.out;
  EXPECT_TRUE(has(d.read("top.iut"), "IDDQ_SHORT a c\n")) << d.read("top.iut");
  EXPECT_FALSE(has(d.read("top.iut"), "IDDQ_SHORT a b")) << d.read("top.iut");
}

// ---- the strobe decision ----

TEST(IddqStrobe, DecisionTable) {
  Design d("c17", kC17);
  d.write("none.fmd", "-- no models\n");
  // 205 faults remain: shorts N1-N3 at 0/1 give detections.
  std::vector<std::string> base = {"c17", "fmd", "none.fmd", "net", "N1=0", "net", "N3=1", "net", "N6=1", "net", "N7=0"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = base;
    a.insert(a.end(), more.begin(), more.end());
    return d.probe_run(a);
  };
  // Percent threshold 10: 204 remaining gives threshold 20, 205 gives 21.
  // 20 short pairs are met.
  std::vector<std::string> shorts;
  for (int k = 0; k < 10; ++k) shorts.insert(shorts.end(), {"short", "N1", "N3", "short", "N6", "N7"});
  for (auto [total, strobed] : {std::pair{204, true}, std::pair{205, false}}) {
    std::vector<std::string> a = shorts;
    a.insert(a.end(), {"setup", "opt", "total=" + std::to_string(total), "opt", "percent=10", "decide", "5"});
    auto r = with(a);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(has(r.out, "performed=1 counted=1 last_strobe=5 last_detect=5"), strobed) << total << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "this=20 ")) << r.out;
  }
  // The limit 3: three counted strobes, then none, 22004 once.
  {
    std::vector<std::string> a = {"setup", "opt", "each=1", "opt", "limit=3"};
    for (int v = 1; v <= 5; ++v) {
      a.insert(a.end(), {"short", "N1", "N3"});
      a.insert(a.end(), {"decide", std::to_string(v)});
    }
    auto r = with(a);
    EXPECT_TRUE(has(r.out, "decide 3: stat total=3 detected=3 this=1 performed=3 counted=3")) << r.out;
    EXPECT_TRUE(has(r.out, "decide 5: stat total=5 detected=3 this=1 performed=3 counted=3")) << r.out;
    EXPECT_EQ(count_of(r.out, "<22004> INFORMATION: IDDQ number of strobes limit 3 achieved."), 1u) << r.out;
  }
  // A set list naming vectors 10 to 12: only those are strobed.
  {
    std::vector<std::string> a = {"setup", "opt", "each=1", "setlist", "10-12"};
    for (int v = 8; v <= 14; ++v) a.insert(a.end(), {"decide", std::to_string(v)});
    auto r = with(a);
    EXPECT_TRUE(has(r.out, "decide 9: stat total=0 detected=0 this=0 performed=0")) << r.out;
    EXPECT_TRUE(has(r.out, "decide 12: stat total=0 detected=0 this=0 performed=3")) << r.out;
    EXPECT_TRUE(has(r.out, "decide 14: stat total=0 detected=0 this=0 performed=3")) << r.out;
  }
  // Pending events refuse an automatic strobe (22008) unless allow_events;
  // a forced strobe skips the checks but not the limit.
  {
    auto r = with({"short", "N1", "N3", "setup", "opt", "each=1", "opt", "check=1", "events", "4", "decide", "2"});
    EXPECT_TRUE(has(r.out, "<22008> WARNING: The circuit state is not quiescent.\nThere are 4 events pending")) << r.out;
    EXPECT_TRUE(has(r.out, "performed=0")) << r.out;
    r = with({"short", "N1", "N3", "setup", "opt", "each=1", "opt", "check=1", "opt", "report=0", "events", "4",
              "decide", "2"});
    EXPECT_FALSE(has(r.out, "<22008>")) << r.out;
    r = with({"short", "N1", "N3", "setup", "opt", "each=1", "opt", "check=1", "opt", "allow_events=1", "events", "4",
              "decide", "2"});
    EXPECT_TRUE(has(r.out, "performed=1 counted=1")) << r.out;
    r = with({"short", "N1", "N3", "setup", "opt", "check=1", "events", "4", "opt", "requested=2", "decide", "2"});
    EXPECT_TRUE(has(r.out, "performed=1 counted=1 last_strobe=2 last_detect=2 requested=0")) << r.out;
    r = with({"short", "N1", "N3", "setup", "opt", "limit=1", "opt", "requested=1", "decide", "1", "short", "N6", "N7",
              "opt", "requested=2", "decide", "2"});
    EXPECT_TRUE(has(r.out, "decide 2: stat total=2 detected=1 this=1 performed=1 counted=1")) << r.out;
    EXPECT_FALSE(has(r.out, "<22004>")) << r.out;
  }
  // A vector strobed already is not strobed again.
  {
    auto r = with({"short", "N1", "N3", "setup", "opt", "each=1", "decide", "3", "decide", "3"});
    EXPECT_EQ(count_of(r.out, "performed=1 counted=1 last_strobe=3"), 2u) << r.out;
  }
  // A set-up that fails inside the strobe: 22003, the options cleared.
  {
    auto r = d.probe_run({"c17", "fmd", "NULL", "opt", "each=1", "decide", "1", "decide", "2"});
    EXPECT_EQ(count_of(r.out, "<22003> INFORMATION: IDDQ strobe options are disabled."), 1u) << r.out;
    EXPECT_TRUE(has(r.out, "decide 2: stat total=0 detected=0 this=0 performed=0 counted=0 last_strobe=0 "
                           "last_detect=0 requested=0 set_up=0 disabled=1")) << r.out;
  }
  // Nothing on and nothing requested: no strobe, no set-up.
  auto r = with({"short", "N1", "N3", "decide", "1"});
  EXPECT_TRUE(has(r.out, "performed=0 counted=0 last_strobe=0 last_detect=0 requested=0 set_up=0")) << r.out;
}

// ---- cell-level lookups and submodule selection ----

TEST(CellLevel, LookupsCommandsAndSelection) {
  Design d("top", kHier);
  struct Case {
    std::vector<std::string> steps;
    std::vector<std::string> expect;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      // State only; an empty list answers null.
      {{"cmd", "report_cell_level", "", "ports", "b"}, {"cell level reporting is off.\nports b:\nfirst_output (null)"}, {}},
      // Instances in list order, ports in port order; deepest and highest.
      {{"cmd", "report_cell_level", "boundary u1 u2", "cmd", "report_cell_level", "all u3", "ports", "b", "ports", "c"},
       {"ports b: u1.b u2.a\n", "ports c: u2.b u3.c u3.l1.d\n", "lowest_input u3.l1.d\n", "highest_input u2.b\n"},
       {}},
      // The top-level instance: the port names alone.
      {{"cmd", "report_cell_level", "boundary .", "ports", "a", "observed"},
       {"ports a: a\n", "observed: y z w v a b c\n"}, {}},
      // Whole design: later requests ignored until clear.
      {{"cmd", "report_cell_level", "all .", "cmd", "report_cell_level", "boundary u1", "ports", "a", "cmd",
        "report_cell_level", "clear", "observed", "ports", "a"},
       {"ports a: a u1.a u3.e\n", "observed:\nports a:\n"}, {}},
      // An instance listed twice is kept once.
      {{"cmd", "report_cell_level", "boundary u1", "cmd", "report_cell_level", "boundary u1 u1", "ports", "a"},
       {"ports a: u1.a\n"}, {}},
      // Messages.
      {{"cmd", "report_cell_level", "all", "cmd", "report_cell_level", "some u1", "cmd", "report_cell_level",
        "boundary u* n3"},
       {"<22056> WARNING: Component name(s) must be supplied for \"boundary\" or \"all\".\ncell level reporting is off.",
        "<22056> WARNING: report_cell_level argument must be \"boundary <comp>+\" or \"all <comp>+\".",
        "<22056> WARNING: wild card arguments not allowed for report_cell_level command.",
        "<62010> ERROR: No such module found : n3."},
       {}},
      {{"togs_setup", "cmd", "report_cell_level", "boundary u1"},
       {"<22056> WARNING: Can not change the report_cell_level option during simulation.\ncell level reporting is off."},
       {}},
      // IDDQ selection: instances, elements by name, wildcards refused.
      {{"cmd", "iddq_submodule", "u3 u* n3 nosuch", "marks", "cmd", "iddq_submodule", "", "cmd", "iddq_submodule",
        "u3"},
       {"<62050> WARNING: Wild cards are not allowed for iddq_submodule command. Input 'u*' skipped",
        "<62010> ERROR: No such instance found : nosuch.", "3 primitive instances were added by iddq_submodule.\n",
        "marks: n3 u3.h1 u3.l1.k1\niddq_submodule is on.\n0 primitive instances"},
       {}},
      {{"cmd", "iddq_submodule", ".", "cmd", "iddq_submodule", "u1"},
       {"7 primitive instances were added by iddq_submodule.", "0 primitive instances were added by iddq_submodule."},
       {}},
      // toggle_exclude_submodule u1, then the set-up: every instance but u1.
      {{"cmd", "toggle_exclude_submodule", "u1", "fmd", "/dev/null", "setup", "ports", "a"},
       {"ports a: a u3.e\n"}, {"u1.a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> a = {"top"};
    a.insert(a.end(), c.steps.begin(), c.steps.end());
    auto r = d.probe_run(a);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& e : c.expect) EXPECT_TRUE(has(r.out, e)) << c.steps[1] << ": " << e << "\n" << r.out;
    for (const std::string& e : c.absent) EXPECT_FALSE(has(r.out, e)) << e << "\n" << r.out;
  }
  // Submodule selection applied by the set-up, and its exclusion.
  d.write("top.fmd", "$M\nCELLX 2 1 a b y\n$D\n11 1 c11\n$E\n$M\nnand 2 1\n$D\n00 1 n00\n$E\n$M\nnand 3 1\n$D\n++++ x\n$E\n");
  auto r = d.probe_run({"top", "cmd", "iddq_submodule", "u3", "setup", "faulty", "cmd", "iddq_submodule", "u1"});
  EXPECT_TRUE(has(r.out, "faulty: u3.h1 u3.l1.k1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "<22056> WARNING: Can not change the cell_toggle option during simulation.")) << r.out;
  r = d.probe_run({"top", "cmd", "iddq_exclude_submodule", "u3", "setup", "faulty"});
  EXPECT_TRUE(has(r.out, "faulty: n3 [u1] [u2]\n")) << r.out;
}

}  // namespace
