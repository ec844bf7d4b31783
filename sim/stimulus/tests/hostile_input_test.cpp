// Inputs the logic simulator must refuse rather than simulate, run end to
// end on the installed kyp_lsim. Event vector (BVC) files whose repeat
// blocks the run could never simulate: a repeat event before its
// iteration's start (a negative, a fractional and a huge negative time), a
// repeat starting before time 0, a repeat running far beyond what the run
// simulates, and one whose iterations all fall at one instant. Each is
// refused before the first vector with an error naming the file and the
// line, the batch run fails, and the output stays small. An error in the
// event list fails the batch run too. A repeat that
// mismatches on every iteration prints its mismatch warnings up to the
// message limit and then the notice, not one line per iteration. A vector
// file none of whose lines is a vector (a names listing, a Verilog source)
// keeps its per-line warnings and fails the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

using kyp::test::RunResult;

constexpr const char* kCircuit = R"(`timescale 1ns/100ps
module cell2 (Y, A, B);
  output Y; input A, B;
  and g (Y, A, B);
endmodule
module m (y0, y1, y2, y3, z, q, bz, o3, a0, a1, a2, a3, c, ck, en);
  output y0, y1, y2, y3, z, q, bz, o3;
  input a0, a1, a2, a3, c, ck, en;
  wire n1, w, qwe;
  buf g0 (y0, a0);
  cell2 u1 (w, a1, a0);
  cell2 u2 (y1, w, c);
  or g2 (y2, a2, n1);
  xor g3 (y3, a3, q);
  not g4 (z, c);
  nand g5 (n1, a0, c);
  kyp_dff1 ff (q, n1, ck, 1'b1, 1'b1);
  kyp_dff1 ff2 (qwe, a3, ck, 1'b1, 1'b1);
  kyp_ram mem (o3, a2, qwe, a1);
  bufif1 t1 (bz, a1, en);
  bufif0 t2 (bz, a2, en);
endmodule
)";

// The file's first repeat block (line 14 onwards) is the case's; the rest
// is a small valid file.
std::string bvc(const std::string& first_repeat) {
  return " *** BVC Vector Format ***\n Module m\n Timescale: 1 ns\n *** Symbol List *** \n"
         "1 a0\n2 a1\n3 a2\n4 a3\n5 c\n6 y0\n7 z\n8 ck\n *** Repeat List *** \n" +
         first_repeat +
         "125 2 1\nB 6 7.77 Z\n *** Event List *** \nF 1 0 1\nF 5 2.5 0\nF 8 1.0 1\nN 0 3\n"
         "B 6 4 1\nF 2 10 1\nF 8 5 0\n";
}

struct Lsim : kyp::test::Workspace {
  Lsim() {
    write("m.v", kCircuit);
    const RunResult r = run({kyp::test::bin("vlcc"), "m.v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  // kyp_lsim on t.bvc, bounded in time (status 124 when it runs out) and in
  // output (the first 4 MB are kept).
  RunResult lsim(const std::string& text) const {
    write("t.bvc", text);
    return lsim_file("m", "t.bvc");
  }
  RunResult lsim_file(const std::string& model, const std::string& vectors) const {
    return run({"bash", "-c",
                "timeout -k 5 60 \"$0\" \"$1\" -vector_file \"$2\" -spt null 2>&1 | head -c 4000000; "
                "exit ${PIPESTATUS[0]}",
                kyp::test::bin("kyp_lsim"), model, vectors});
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BvcRepeats, RepeatsTheRunCannotSimulateAreRefused) {
  Lsim w;
  struct Case {
    const char* name;
    std::string repeat;
    std::string message;
  };
  const std::string before = "<22917> ERROR: Bvc file t.bvc repeat event at line 15 lies before the start of its repeat.";
  const Case cases[] = {
      {"negative", "0.4 3 2\nF 5 -1 1\nB 7 1.3 Z\n", before},
      {"fraction", "0.4 3 2\nF 5 -0.26 1\nB 7 1.3 Z\n", before},
      {"below -2^31", "0.4 3 2\nF 5 -3000000000 1\nB 7 1.3 Z\n", before},
      // The second event brings the running time below the start.
      {"sum below start", "0.4 3 2\nF 5 1 1\nB 7 -1.3 Z\n",
       "<22917> ERROR: Bvc file t.bvc repeat event at line 16 lies before the start of its repeat."},
      {"negative start", "-0.4 3 2\nF 5 1 1\nB 7 1.3 Z\n",
       "<22916> ERROR: Bvc file t.bvc negative repeat time -0.4 at line 14."},
      // 2^31 - 1 iterations of 23 units: 12 million default periods.
      {"huge repeat", "0.4 2147483647 2\nF 5 1 1\nB 7 1.3 Z\n",
       "<22916> ERROR: Bvc file t.bvc repeat at line 14 runs to time 49392123885.\nIt lies beyond the end of "
       "simulated time or more than 1000000 timeplate periods ahead."},
      {"no time", "0.4 2147483647 2\nF 5 0 1\nB 7 0 Z\n",
       "<22916> ERROR: Bvc file t.bvc repeat at line 14 repeats 2147483647 times at one time: its events add up to "
       "no time."},
  };
  for (const Case& c : cases) {
    const RunResult r = w.lsim(bvc(c.repeat));
    EXPECT_EQ(r.status, 18) << c.name << "\n" << r.out;
    EXPECT_TRUE(has(r.out, c.message)) << c.name << "\n" << r.out;
    EXPECT_FALSE(has(r.out, "<22901>") || has(r.out, "ABORT")) << c.name << "\n" << r.out;
    EXPECT_LT(r.out.size(), 5000u) << c.name;
  }
}

// An error in the event list ends the input at its line (a dropped event
// in the past lets the run go on), and the batch run fails; the same file
// without the bad line ends well.
TEST(BvcEvents, ErrorsInTheEventListFailTheRun) {
  Lsim w;
  const std::string head = " *** BVC Vector Format ***\n Module m\n Timescale: 1 ns\n *** Symbol List *** \n"
                           "1 a0\n2 a1\n3 a2\n4 a3\n5 c\n6 y0\n7 z\n8 ck\n *** Event List *** \n"
                           "F 1 0 1\nF 5 2.5 0\nB 6 1 1\n";
  const RunResult good = w.lsim(head + "F 2 10 1\n");
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_FALSE(has(good.out, "ERROR")) << good.out;
  struct Case {
    const char* line;
    std::string message;
  };
  const Case cases[] = {
      {"F 1\n", "<22918> ERROR: Bvc file missing event field at line 17."},
      {"F 1 1e40 0\n", "<22918> ERROR: Bvc file missing event field or time too large at line 17."},
      {"F 1 -50 0\nF 2 60 1\n", "<22918> ERROR: Bvc file missing event field or time too large at line 17."},
      {"Q 1 1 0\n", "<22919> ERROR: Bvc file invalid event type field at line 17."},
      {"F 11 1 0\n", "<22920> ERROR: Bvc file invalid event symbol id field at line 17."},
      {"E 1 1 0\n", "<22922> ERROR: Bvc file missing event msi/lsi field at line 17."},
      {"E 1 1 3 7 0\n", "<22923> ERROR: Bvc file invalid event msi/lsi field at line 17."},
      {"F 1 1 'h0\n", "<22925> ERROR: Bvc file invalid format 'h' at line 17."},
      {"F 1 1 *\n", "<22926> ERROR: Bvc file invalid or missing state '*' at line 17."},
      {"F 1 1\n", "<22924> ERROR: Bvc file missing event values at line 17."},
      {"F 1 1 01\n", "<22927> ERROR: Bvc file extra states at line 17."},
  };
  for (const Case& c : cases) {
    const RunResult r = w.lsim(head + c.line + "F 2 10 1\n");
    EXPECT_EQ(r.status, 18) << c.line << "\n" << r.out;
    EXPECT_TRUE(has(r.out, c.message)) << c.line << "\n" << r.out;
  }
}

// 6000 iterations within reach, each expecting Z on a net that never
// floats: 5000 warnings, the notice once, then silence; the run ends well.
TEST(BvcRepeats, MismatchWarningsStopAtTheLimit) {
  Lsim w;
  const RunResult r = w.lsim(bvc("0.4 6000 2\nF 5 1 1\nB 7 1.3 Z\n"));
  EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_EQ(count(r.out, "<22901> WARNING: VTI vector "), 5000u);
  EXPECT_EQ(count(r.out, "<22588> WARNING: Too many mismatches.  Future mismatches will not be reported."), 1u);
  // The notice follows the last warning printed.
  EXPECT_GT(r.out.find("<22588>"), r.out.rfind("<22901>"));
}

// The circuit's own Verilog source as its vector file: every line warns,
// none is a vector, and the run fails naming the file. One clean line among
// the same lines is a vector file with bad lines, simulated as before.
TEST(VectorFileContent, NoLineIsAVectorFailsTheRun) {
  Lsim w;
  RunResult r = w.lsim_file("m", "m.v");
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_TRUE(has(r.out, "<21805> WARNING: Invalid logic state 'm' found in m.v at line 2 (ignored).")) << r.out;
  EXPECT_TRUE(has(r.out, "<21858> ERROR: Vector file m.v holds no vector: each of its 22 lines read as a vector "
                         "holds characters that are not states.")) << r.out;
  w.write("mixed.vec", w.read("m.v") + "0101010\n");
  r = w.lsim_file("m", "mixed.vec");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "<21805> WARNING")) << r.out;
  EXPECT_FALSE(has(r.out, "<21858>")) << r.out;
}

// A start-up file that is the file the run's standard output is redirected
// to (by its name, or as /dev/stdout) would read back what the run prints
// without end: it is refused as an output of the run, and the batch run
// that went on without it fails.
TEST(StartupFile, TheRunsOwnStandardOutputIsNotRead) {
  Lsim w;
  w.write("t.vec", "0101010\n1010101\n");
  for (const char* name : {"run.out", "/dev/stdout"}) {
    SCOPED_TRACE(name);
    const RunResult r = w.run({"bash", "-c",
                               "timeout -k 5 60 \"$0\" m -vector_file t.vec -init_file \"$1\" -spt null > run.out 2>&1; "
                               "s=$?; head -c 4000000 run.out; exit $s",
                               kyp::test::bin("kyp_lsim"), name});
    EXPECT_EQ(r.status, 18) << r.out.substr(0, 3000);
    EXPECT_TRUE(has(r.out, std::string("<20774> WARNING: Input file '") + name +
                               "' is an output file of this run; it is not read.")) << r.out.substr(0, 3000);
    EXPECT_LT(r.out.size(), 100000u);
  }
}

// A vector time before the current time stops the run there (reason 12)
// and, as every refused input time, fails the batch run.
TEST(VectorFileContent, TimeBeforeTheCurrentTimeFailsTheRun) {
  Lsim w;
  w.write("back.vec", "@8000 0000000\n@100 1111111\n");
  const RunResult r = w.lsim_file("m", "back.vec");
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_TRUE(has(r.out, "<21801> ERROR: Invalid time in vector file back.vec at line 2.\nTime    100 is less than "
                         "current time   8000.")) << r.out;
  EXPECT_TRUE(has(r.out, "because of invalid vector time.")) << r.out;
}

// The names file of c432 (the case met in use): 356 lines, none a vector.
TEST(VectorFileContent, NamesFileOfACircuitFailsTheRun) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Lsim w;
  w.write("c432.v", kyp::test::read_file(circuits / "iscas85" / "c432.v"));
  ASSERT_EQ(w.run({kyp::test::bin("vlcc"), "c432.v"}).status, 0);
  const RunResult r = w.lsim_file("c432", "c432.nnm");
  EXPECT_EQ(r.status, 18) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_TRUE(has(r.out, "<21858> ERROR: Vector file c432.nnm holds no vector: each of its 356 lines")) << r.out;
}

}  // namespace
