// kyp_vavavu end to end: cells compiled by the installed vlcc, the
// generated models checked against vavavu_oracle.py (an enumeration of the
// cell over the values 0/1/X/Z, writing the model file itself), read
// back by kyp_iddq for a design that instantiates the cell, and the
// program's edge cases (storage elements, oscillation, early ends, wide
// cells, long detect lines).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A work folder with one compiled cell.
struct Work {
  kyp::test::TempDir dir, home;
  RunResult run(std::vector<std::string> argv, const fs::path& where = {}) {
    kyp::test::RunOptions opt;
    opt.cwd = where.empty() ? dir.path() : where;
    opt.env["HOME"] = home.path().string();
    return kyp::test::run(argv, opt);
  }
  void write(const std::string& name, const std::string& text) { kyp::test::write_file(dir / name, text); }
  std::string read(const std::string& name) { return kyp::test::read_file(dir / name); }
  bool exists(const std::string& name) { return fs::exists(dir / name); }
  void compile(const std::string& model, const std::string& verilog) {
    write(model + ".v", verilog);
    auto r = run({kyp::test::bin("vlcc"), model + ".v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  RunResult vavavu(const std::string& model) { return run({kyp::test::bin("kyp_vavavu"), model}); }
};

// The detect lines of a generated model: combination text and entries,
// continuation lines joined.
std::vector<std::pair<std::string, std::set<std::string>>> detect_lines(std::string text) {
  for (size_t p; (p = text.find("\\\n")) != std::string::npos;) text.erase(p, 2);
  std::vector<std::pair<std::string, std::set<std::string>>> lines;
  std::istringstream in(text.substr(text.find("$DETECT") + 8));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '$') continue;
    std::istringstream words(line);
    std::string combo, entry;
    words >> combo;
    std::set<std::string> entries;
    while (words >> entry) entries.insert(entry);
    lines.emplace_back(combo, entries);
  }
  return lines;
}

const char* const kPrimitiveFixture =
    "; primitive IDDQ fault models of the test cells\n"
    "$IDDQ_MODEL\nnand 2 1\n$DETECT\n00 1 n00\n11 0 n11\n$END\n"
    "$IDDQ_MODEL\nnor 2 1\n$DETECT\n00 1 r00\n+1 0 r_1\n$END\n"
    "$IDDQ_MODEL\nnot 1 1\n$DETECT\n1 0 i1\n$END\n"
    "$IDDQ_MODEL\nbufif1 2 1\n$DETECT\n11 1 b11\n+0 Z bz\n$END\n"
    "$IDDQ_MODEL\nand 2 1\n$DETECT\nZ1 X az\n11 1 a11\n0+ 0 a0\n$END\n";

// NAND, NOR, inverter, a tri-state output "w" and a bidirectional port
// "wb" whose input-side net "wb___I" starts with the name "w".
const char* const kOracleCell =
    "module ocell (y, z, w, wb, a, b, c, en);\n"
    "  input a, b, c, en;\n  output y, z, w;\n  inout wb;\n  wire t, u;\n"
    "  nand g1 (t, a, b);\n  nor g2 (y, t, c);\n  not g3 (z, t);\n"
    "  bufif1 g4 (w, a, en);\n  bufif1 g5 (wb, b, c);\n  and g6 (u, wb, c);\nendmodule\n";

TEST(Vavavu, GeneratedModelEqualsTheEnumerationOracle) {
  Work w;
  w.compile("ocell", kOracleCell);
  w.write("ocell.fmd", kPrimitiveFixture);
  auto r = w.vavavu("ocell");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  w.write("vavavu.stdout", r.out);
  const std::string model = w.read("ocell.out.fmd");
  // The bidirectional port is one output; its input side is not listed.
  EXPECT_EQ(model.rfind("\n$IDDQ_MODEL\nocell 4 4 a b c en y z w wb \n$DETECT\n\n", 0), 0u) << model.substr(0, 200);
  const std::string oracle = (kyp::test::source_dir() / "programs/kyp_vavavu/tests/vavavu_oracle.py").string();
  auto o = w.run({"python3", oracle, "ocell.v", "ocell.fmd", "ocell.out.fmd", "vavavu.stdout"});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  // The first element of the cell (the port's input-side delay) has no
  // model: lines are written for the faults of the other elements.
  EXPECT_FALSE(detect_lines(model).empty());
  EXPECT_TRUE(model.size() > 10 && model.compare(model.size() - 10, 10, "$IDDQ_END\n") == 0);
}

// The cell model read by kyp_iddq reproduces the primitive-level
// detections of the same design compiled without the cell directive.
TEST(Vavavu, CellModelReproducesThePrimitiveDetectionsInKypIddq) {
  const std::string cell =
      "module cellr (y, z, w, a, b, c, en);\n  input a, b, c, en;\n  output y, z, w;\n  wire t;\n"
      "  nand g1 (t, a, b);\n  nor g2 (y, t, c);\n  not g3 (z, t);\n  bufif1 g4 (w, a, en);\nendmodule\n";
  const std::string top =
      "module top (a, b, c, d, en, y1, z1, w1, y2, z2, w2, o);\n  input a, b, c, d, en;\n"
      "  output y1, z1, w1, y2, z2, w2, o;\n  cellr u1 (y1, z1, w1, a, b, c, en);\n"
      "  cellr u2 (y2, z2, w2, c, d, a, b);\n  nand n1 (o, a, d);\nendmodule\n";
  // A NAND fault that only unknown inputs detect: no combination of the
  // cell shows it.
  std::string fmd = kPrimitiveFixture;
  fmd.replace(fmd.find("11 0 n11\n"), 9, "11 0 n11\nXX 1 nxx\n");
  Work w;
  w.compile("cellr", cell);
  w.write("cellr.fmd", fmd);
  auto r = w.vavavu("cellr");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string cell_model = w.read("cellr.out.fmd");
  ASSERT_FALSE(has(cell_model, "nxx"));

  std::string vectors;
  unsigned seed = 12345;
  for (int v = 0; v < 48; ++v) {
    for (int b = 0; b < 5; ++b) {
      seed = seed * 1103515245u + 12345u;
      vectors += static_cast<char>('0' + ((seed >> 16) & 1));
    }
    vectors += "\nSTROBE_IDDQ\n";
  }
  std::string counts[2], reports[2];
  for (int k = 0; k < 2; ++k) {
    const fs::path d = w.dir / (k == 0 ? "flat" : "cell");
    fs::create_directories(d);
    kyp::test::write_file(d / "top.v", (k == 0 ? cell : "`defineiddqcell\n" + cell + "`end_defineiddqcell\n") + top);
    kyp::test::write_file(d / "top.fmd", k == 0 ? fmd : fmd + cell_model);
    kyp::test::write_file(d / "in.vec", vectors);
    auto c = w.run({kyp::test::bin("vlcc"), "top.v"}, d);
    ASSERT_EQ(c.status, 0) << c.out << c.err;
    auto s = w.run({kyp::test::bin("kyp_iddq"), "top", "-vector_file", "in.vec"}, d);
    ASSERT_EQ(s.status, 0) << s.out << s.err;
    reports[k] = s.out;
    std::istringstream idq(kyp::test::read_file(d / "top.idq"));
    for (std::string line; std::getline(idq, line);)
      if (line.rfind("c:", 0) == 0) counts[k] += line + "\n";
  }
  EXPECT_FALSE(counts[0].empty());
  EXPECT_EQ(counts[1], counts[0]);
  // Only the totals differ: 2 x 8 cell faults and 3 of n1 at the primitive
  // level; the cell models lose their never-detected nxx.
  EXPECT_TRUE(has(reports[0], "TOTAL NUMBER OF IDDQ FAULTS     = 19")) << reports[0].substr(reports[0].size() - 400);
  EXPECT_TRUE(has(reports[1], "TOTAL NUMBER OF IDDQ FAULTS     = 17")) << reports[1].substr(reports[1].size() - 400);
}

// An inverter shows only 01 and 10: input 0 with output 0 (or Z) is dropped
// silently, and the two usable combinations come in combination order.
TEST(Vavavu, CombinationsThatContradictTheInputsAreDropped) {
  Work w;
  w.compile("icell", "module icell (y, a);\n  input a;\n  output y;\n  not g1 (y, a);\nendmodule\n");
  w.write("icell.fmd", "$IDDQ_MODEL\nnot 1 1\n$DETECT\n++ i\n$END\n");
  auto r = w.vavavu("icell");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(w.read("icell.out.fmd"),
            "\n$IDDQ_MODEL\nicell 1 1 a y \n$DETECT\n\n01  \\g1.i \n\n10  \\g1.i \n\n$IDDQ_END\n");
  EXPECT_EQ(r.out.substr(r.out.find("\nTotal")), "\nTotal number of detectable IDDQ faults in icell = 1 \n");
}

// A DFF1 whose inputs are all known but whose output is unknown can show 0
// or 1 at its output, never Z; set and clear decide it otherwise.
TEST(Vavavu, StorageOutputTakesTheRequestedLevel) {
  Work w;
  w.compile("dcell",
            "module dcell (q, qn, d, ck, s, r);\n  input d, ck, s, r;\n  output q, qn;\n"
            "  KYP_DFF1 f1 (q, d, ck, s, r);\n  not g1 (qn, q);\nendmodule\n");
  w.write("dcell.fmd", "$IDDQ_MODEL\nnot 1 1\n$DETECT\n01 i0\n10 i1\n$END\n");
  auto r = w.vavavu("dcell");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::pair<std::string, std::set<std::string>>> expected;
  for (int in = 0; in < 16; ++in) {
    const std::string inputs = {static_cast<char>('0' + (in >> 3 & 1)), static_cast<char>('0' + (in >> 2 & 1)),
                                static_cast<char>('0' + (in >> 1 & 1)), static_cast<char>('0' + (in & 1))};
    const bool set = inputs[2] == '0', clear = inputs[3] == '0';
    // SET and CLR are active at 0; alone each decides the output.
    if (!(set && !clear)) expected.push_back({inputs + "01", {"\\g1.i0"}});
    if (!(clear && !set)) expected.push_back({inputs + "10", {"\\g1.i1"}});
  }
  EXPECT_EQ(detect_lines(w.read("dcell.out.fmd")), expected);
  EXPECT_TRUE(has(r.out, "Total number of detectable IDDQ faults in dcell = 2 \n")) << r.out;
}

// A NAND with an enable and two inverters in a ring: the trial implication
// stops at the visit limit, the program warns and finishes its model.
TEST(Vavavu, RingOscillatorIsWarnedAndTheModelCompleted) {
  Work w;
  w.compile("ring",
            "module ring (c, en);\n  input en;\n  output c;\n  wire a, b;\n"
            "  nand g1 (a, en, c);\n  not g2 (b, a);\n  not g3 (c, b);\nendmodule\n");
  w.write("ring.fmd", "$IDDQ_MODEL\nnand 2 1\n$DETECT\n+++ n\n$END\n$IDDQ_MODEL\nnot 1 1\n$DETECT\n++ i\n$END\n");
  auto r = w.vavavu("ring");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "Warning -- Vector 10 caused oscillation, generated fmd may not be valid.\n")) << r.out;
  EXPECT_FALSE(has(r.out, "Vector 00 caused")) << r.out;
  const std::string model = w.read("ring.out.fmd");
  EXPECT_TRUE(has(model, "\n01  \\g1.n \\g2.i \\g3.i \n")) << model;
  EXPECT_TRUE(model.size() > 10 && model.compare(model.size() - 10, 10, "$IDDQ_END\n") == 0) << model;
}

// Justification through a loop in which one gate has both inputs unknown
// comes back to the gate it is justifying; the repeat ends instead of
// recursing until the stack overflows. A cross-coupled latch still gets
// both of its held states.
TEST(Vavavu, BacktraceThroughALoopEnds) {
  Work w;
  w.compile("lp",
            "module lp (p, a);\n  input a;\n  output p;\n  wire q, q2;\n"
            "  nand g1 (p, q, q2);\n  not g2 (q, p);\n  not g3 (q2, p);\nendmodule\n");
  w.write("lp.fmd", "$IDDQ_MODEL\nnand 2 1\n$DETECT\n+++ n\n$END\n");
  auto r = w.vavavu("lp");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(w.read("lp.out.fmd"), "\n$IDDQ_MODEL\nlp 1 1 a p \n$DETECT\n\n$IDDQ_END\n");
  EXPECT_TRUE(has(r.out, "Total number of detectable IDDQ faults in lp = 0 \n")) << r.out;

  w.compile("sr",
            "module sr (q, qn, s, r);\n  input s, r;\n  output q, qn;\n"
            "  nand g1 (q, s, qn);\n  nand g2 (qn, r, q);\nendmodule\n");
  w.write("sr.fmd", "$IDDQ_MODEL\nnand 2 1\n$DETECT\n+++ n\n$END\n");
  r = w.vavavu("sr");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> combos;
  for (const auto& line : detect_lines(w.read("sr.out.fmd"))) combos.push_back(line.first);
  EXPECT_EQ(combos, (std::vector<std::string>{"0011", "0110", "1001", "1101", "1110"}));
}

// An element type the engine cannot evaluate ends the run with the failure
// status 18 and leaves no model behind (an older one stays as it was).
TEST(Vavavu, UnknownElementTypeEndsWithoutAModel) {
  struct Case {
    const char* name;
    const char* verilog;
  };
  const Case cases[] = {
      {"mcell", "module mcell (q, d);\n  input d;\n  output q;\n  KYP_MEMCELL m1 (q, d);\nendmodule\n"},
      {"ucell",
       "primitive mux (o, s, a, b);\n  output o;\n  input s, a, b;\n  table\n    0 0 ? : 0;\n    0 1 ? : 1;\n"
       "    1 ? 0 : 0;\n    1 ? 1 : 1;\n  endtable\nendprimitive\n"
       "module ucell (y, s, a, b);\n  input s, a, b;\n  output y;\n  mux m1 (y, s, a, b);\nendmodule\n"},
  };
  for (const Case& c : cases) {
    Work w;
    w.compile(c.name, c.verilog);
    w.write(std::string(c.name) + ".fmd", kPrimitiveFixture);
    w.write(std::string(c.name) + ".out.fmd", "older model\n");
    auto r = w.vavavu(c.name);
    EXPECT_EQ(r.status, 18) << c.name << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Unknown element type in the cell \n")) << c.name << r.out;
    EXPECT_FALSE(has(r.out, "Total number")) << c.name;
    EXPECT_EQ(w.read(std::string(c.name) + ".out.fmd"), "older model\n") << c.name;
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(w.dir.path())) files += e.path().filename().string().find(".out.fmd") != std::string::npos;
    EXPECT_EQ(files, 1u) << c.name << ": no temporary file is left";
  }
}

// A cell with `outputs` outputs y<k> and `inputs` inputs a<k>: output k is
// driven by a gate of the type from a<k> (a buf) or from a<k> and
// a<k + outputs> (any other gate).
std::string many_port_cell(const std::string& name, int outputs, int inputs, const std::string& gate) {
  std::string v = "module " + name + " (";
  for (int k = 0; k < outputs; ++k) v += "y" + std::to_string(k) + ", ";
  for (int k = 0; k < inputs; ++k) v += "a" + std::to_string(k) + (k < inputs - 1 ? ", " : ");\n");
  for (int k = 0; k < inputs; ++k) v += "  input a" + std::to_string(k) + ";\n";
  for (int k = 0; k < outputs; ++k) {
    v += "  output y" + std::to_string(k) + ";\n  " + gate + " g" + std::to_string(k) + " (y" + std::to_string(k) +
         ", a" + std::to_string(k);
    if (gate != "buf") v += ", a" + std::to_string(k + outputs);
    v += ");\n";
  }
  return v + "endmodule\n";
}

// 2^20 x 3^8 combinations do not fit in the count: the cell is refused.
TEST(Vavavu, TooManyCombinationsAreRefused) {
  const std::string v = many_port_cell("wide", 8, 20, "buf");
  Work w;
  w.compile("wide", v);
  auto r = w.vavavu("wide");
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "Cell wide has 20 inputs and 8 outputs: more than 2147483647 port combinations, too many "
                         "to enumerate. No fault model is written.\n"))
      << r.out;
  EXPECT_FALSE(w.exists("wide.out.fmd"));
}

// No model is a failure: a damaged circuit, a primitive model file that
// cannot be read, an output that cannot be put in place. The status is 18,
// and an older model stays as it was.
TEST(Vavavu, FailuresEndWithStatus18AndNoModel) {
  const char* cell = "module inv1 (y, a);\n  input a;\n  output y;\n  not n1 (y, a);\nendmodule\n";
  {
    Work w;
    w.compile("inv1", cell);
    w.write("inv1.fmd", "no model in this file\n");
    w.write("inv1.out.fmd", "older model\n");
    auto r = w.vavavu("inv1");
    EXPECT_EQ(r.status, 18) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "No IDDQ fault model for the cell inv1 could be read from 'inv1.fmd'.")) << r.out;
    EXPECT_EQ(w.read("inv1.out.fmd"), "older model\n");
  }
  {
    Work w;
    w.compile("inv1", cell);
    w.write("inv1.fmd", kPrimitiveFixture);
    fs::create_directory(w.dir / "inv1.out.fmd");  // the rename onto it fails
    auto r = w.vavavu("inv1");
    EXPECT_EQ(r.status, 18) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "<22048>")) << r.out;
  }
  {
    Work w;
    w.compile("inv1", cell);
    w.write("inv1.nnm", "1 0 1 0 a\n");  // fewer nets than the circuit
    auto r = w.vavavu("inv1");
    EXPECT_EQ(r.status, 18) << r.out << r.err;
    EXPECT_FALSE(w.exists("inv1.out.fmd"));
  }
}

// The model never goes over an input: "<model>.out.fmd" as a link to the
// circuit's names file or to the primitive model file is refused before
// anything is written (status 18, message 20728), and the input stays.
TEST(Vavavu, ModelNamedLikeAnInputIsRefused) {
  const char* cell = "module inv1 (y, a);\n  input a;\n  output y;\n  not n1 (y, a);\nendmodule\n";
  for (const char* input : {"inv1.nnm", "inv1.fmd"}) {
    Work w;
    w.compile("inv1", cell);
    w.write("inv1.fmd", kPrimitiveFixture);
    const std::string before = w.read(input);
    fs::create_symlink(input, w.dir / "inv1.out.fmd");
    auto r = w.vavavu("inv1");
    EXPECT_EQ(r.status, 18) << input << r.out << r.err;
    EXPECT_TRUE(has(r.out, "<20728>")) << input << r.out;
    EXPECT_EQ(w.read(input), before) << input;
    EXPECT_TRUE(fs::is_symlink(w.dir / "inv1.out.fmd")) << input;
  }
}

// A full disk: the model written onto /dev/full (through a link named
// like the output) fails with ENOSPC; the run says so and ends with 18, and
// /dev/full stays the device it was.
TEST(Vavavu, FullDiskEndsWithStatus18) {
  struct stat st {};
  if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full on this machine";
  const char* cell = "module inv1 (y, a);\n  input a;\n  output y;\n  not n1 (y, a);\nendmodule\n";
  Work w;
  w.compile("inv1", cell);
  w.write("inv1.fmd", kPrimitiveFixture);
  fs::create_symlink("/dev/full", w.dir / "inv1.out.fmd");
  auto r = w.vavavu("inv1");
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "<22048>")) << r.out;
  struct stat after {};
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, st.st_rdev);
}

// SIGTERM while the combinations are enumerated: the run ends as the
// signal ends it, an older model stays and no temporary file is left.
TEST(Vavavu, TerminatedRunLeavesTheOlderModelAndNoTemporaryFile) {
  const std::string v = many_port_cell("big", 4, 14, "nand");
  Work w;
  w.compile("big", v);
  w.write("big.fmd", kPrimitiveFixture);
  w.write("big.out.fmd", "older model\n");
  const std::string script =
      "\"$0\" big >/dev/null 2>&1 & pid=$!\n"
      "n=0; while [ -z \"$(ls -A | grep '^\\.big\\.out\\.fmd\\.')\" ] && [ $n -lt 400 ]; do sleep 0.02; n=$((n+1)); done\n"
      "kill -TERM $pid; wait $pid; echo status=$?\n";
  auto r = w.run({"bash", "-c", script, kyp::test::bin("kyp_vavavu")});
  EXPECT_NE(r.out.find("status=143"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(w.read("big.out.fmd"), "older model\n");
  for (const auto& e : fs::directory_iterator(w.dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".big.out.fmd.", 0), 0u) << e.path() << " left behind";
}

// A run killed outright (SIGKILL) cannot remove its temporary file; the
// file carries its pid, and the next run writing the model removes it.
TEST(Vavavu, KilledRunsTemporaryFileIsRemovedByTheNextRun) {
  const std::string v = many_port_cell("big", 4, 14, "nand");
  Work w;
  w.compile("big", v);
  w.write("big.fmd", kPrimitiveFixture);
  const std::string start_and_wait =
      "\"$0\" big >/dev/null 2>&1 & pid=$!\n"
      "n=0; while [ -z \"$(ls -A | grep \"^\\.big\\.out\\.fmd\\.$pid\\.\")\" ] && [ $n -lt 400 ]; do sleep 0.02; "
      "n=$((n+1)); done\n";
  const std::string script = start_and_wait + "kill -KILL $pid; wait $pid; echo killed=$pid\n" +
                             "echo left=$(ls -A | grep '^\\.big\\.out\\.fmd\\.' | wc -l)\n" + start_and_wait +
                             "kill -TERM $pid; wait $pid\n";
  auto r = w.run({"bash", "-c", script, kyp::test::bin("kyp_vavavu")});
  const size_t at = r.out.find("killed=");
  ASSERT_NE(at, std::string::npos) << r.out << r.err;
  const std::string dead = r.out.substr(at + 7, r.out.find('\n', at) - at - 7);
  EXPECT_TRUE(has(r.out, "left=1")) << r.out;
  for (const auto& e : fs::directory_iterator(w.dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".big.out.fmd." + dead + ".", 0), 0u) << e.path() << " stays";
}

// Long detect lines are continued by the running count, which is not reset
// at the end of a line.
TEST(Vavavu, LongDetectLinesAreContinuedByTheRunningCount) {
  const int gates = 90;
  std::string v = "module longc (y, a, b);\n  input a, b;\n  output y;\n  buf o1 (y, a);\n";
  std::vector<std::string> names;
  for (int k = 0; k < gates; ++k) {
    names.push_back("nand_gate_with_a_long_instance_name_" + std::to_string(100 + k));
    v += "  nand " + names.back() + " (t" + std::to_string(k) + ", a, b);\n";
  }
  v += "endmodule\n";
  Work w;
  w.compile("longc", v);
  w.write("longc.fmd", "$IDDQ_MODEL\nnand 2 1\n$DETECT\n+++ the_fault\n$END\n");
  auto r = w.vavavu("longc");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string model = w.read("longc.out.fmd");
  // Replay the count over the entries in file order: a continuation comes
  // exactly where the count reaches 8192.
  std::string expected_body;
  long count = 0;
  for (const char* combo : {"000", "010", "101", "111"}) {
    expected_body += std::string(combo) + "  ";
    for (const std::string& n : names) {
      const long size = static_cast<long>(n.size() + std::string("the_fault").size());
      if (count + size + 5 >= 8192) {
        expected_body += "\\\n";
        count = 0;
      } else {
        count += size + 5;
      }
      expected_body += "\\" + n + ".the_fault ";
      count += size + 4;
    }
    expected_body += "\n\n";
  }
  EXPECT_EQ(model, "\n$IDDQ_MODEL\nlongc 2 1 a b y \n$DETECT\n\n" + expected_body + "$IDDQ_END\n");
  std::istringstream lines(model);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 8189u);
  EXPECT_GE(std::count(model.begin(), model.end(), '\\') - 4 * gates, 2) << "continuations";
}

}  // namespace
