// kyp_duve's inspection commands on small hand-made designs: exact layouts
// of show, undriven, trace, tap and the path commands worked out from the
// rules, argument casts and depths, the messages, and walks over a 10^5
// element chain (explicit stacks, run under the sanitizers too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

using kyp::test::RunResult;

namespace {

// Wraps one compiled model in a private workspace. Objects that a command defines, such as a
// vector or a bus, are gone at the next cmd call, so a test that needs them must pass the defining
// lines and the using line together in one string.
struct Design : kyp::test::Workspace {
  explicit Design(const std::string& text) {
    kyp::test::write_file(dir / "top.v", text);
    const RunResult r = run({kyp::test::bin("vlcc"), "top.v"}, "");
    // A constructor cannot hold a gtest ASSERT, which returns from the function, so a failed
    // compile is only recorded here. The test then runs on, and the later output checks will most
    // likely fail too; read this failure first.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  // The output of one command (each command runs in a fresh advisor).
  std::string cmd(const std::string& line) const {
    // The added newline ends the last command line; earlier lines in a multi-line string bring
    // their own.
    const RunResult r = run({kyp::test::bin("kyp_duve"), "top", "-nosummary"}, line + "\n");
    // The zero status is expected even for rows whose command is refused with a WARNING, so such a
    // refusal must not change the exit status of the run.
    EXPECT_EQ(r.status, 0) << r.err;
    // Standard error is put after all of standard output, so the true interleaving of the two is
    // lost. Expected pieces that come from both streams can only be listed with the standard
    // output ones first.
    return r.out + r.err;
  }
};

// n1/n2 reconverge at g3; f1 a flip-flop, l1 a latch on ck; u undriven;
// g6 reads d twice; n_a/n_b a NAND ring.
constexpr const char* kDesign = R"(
module top (a, b, ck, d, y, q, z, w, v, x);
  input a, b, ck, d;
  output y, q, z, w, v, x;
  wire n1, n2, u, lq, x2;
  and g1 (n1, a, b);
  or g2 (n2, n1, a);
  xor g3 (y, n1, n2);
  kyp_dff1 f1 (q, n2, ck, 1'b1, 1'b1);
  not g4 (z, q);
  and g5 (w, u, d);
  kyp_dlatch l1 (lq, d, ck, 1'b1, 1'b1);
  and g6 (v, d, d);
  nand n_a (x, a, x2);
  nand n_b (x2, b, x);
endmodule
)";

// The block has no blank line before or after it, so the rows add those themselves. Spaces count:
// pin names are right-aligned in three columns and the net name is padded to a fixed width, which
// leaves trailing blanks on the output pin's line.
const char* const kG1 =
    "Element:    g1\ntype:       and\npins:\n  Z  net n1                  \n"
    "  A  net a                     driver: primary input\n  B  net b                     driver: primary input\n";
// The ports of f1 map in order to Q, D, CK, SET and CLR. Both 1'b1 ties show up as the one net
// KYP_SUPPLY1 with driver supply. A driver that is an element pin, here g2.Z, is followed by two
// blanks, while "primary input" and "supply" are not.
const char* const kF1 =
    "Element:    f1\ntype:       KYP_DFF1\npins:\n  Q  net q                   \n"
    "  D  net n2                    driver: g2.Z  \n CK  net ck                    driver: primary input\n"
    "SET  net KYP_SUPPLY1           driver: supply\nCLR  net KYP_SUPPLY1           driver: supply\n";

// Text between two pieces is not checked, so a row fixes the exact layout only inside a piece.
// Where a blank line or the absence of other output matters, it has to be part of the piece
// itself.
struct Case {
  // May hold several lines joined by newlines; they run in one session, which is how "show V2"
  // sees the vector defined two lines earlier.
  const char* command;
  std::vector<std::string> want;  // each piece must appear, in this order
};

}  // namespace

TEST(DuveInspectDesign, LayoutsAndMessages) {
  Design d(kDesign);
  // Copies as std::string let the rows write "\n" + g1; adding a literal to a const char pointer
  // would not compile.
  const std::string g1 = kG1, f1 = kF1;
  // The tap figures follow from the gates, with primary inputs at 1 and each gate adding 1. For n1
  // = a and b, control to 0 is min(1,1)+1 = 2 and to 1 is 1+1+1 = 3. For n2 the pair is 4 and 2,
  // so y = n1 xor n2 gets min(2+4, 3+2)+1 = 6 and min(2+2, 3+4)+1 = 5. Observing n1 through g3
  // costs 0+2+1 = 3, and b through g1 costs 3+1+1 = 5. Changing a gate in kDesign changes these
  // numbers.
  const std::vector<Case> cases = {
      {"show (net) n1", {"\nNet:        n1\ndriver:     g1.Z  \nfanout:     g2.A  \nfanout:     g3.A  \n\n"}},
      {"show g1", {"\n" + g1 + "\n"}},
      {"show g1.A", {"\nPin g1.A   connected to net a.\n\n"}},
      {"show allinputvec", {"\nALLINPUTVEC port list (4 components):\n\n    a\n    b\n    ck\n    d\n\n"}},
      {"vector V a b\nbus BB hex n1 n2\nvector V2 BB $ a\nshow V2\nshow BB",
       {"\nVector V2 (3 components):\n\n    Bus  BB:\n          n1\n          n2\n    SPACE ($)\n    a\n\n",
        "\nBus name:  BB (2 components):\nFormat: hex\n\n    n1\n    n2\n"}},
      {"undriven", {"\nThere is 1 undriven net:\n\n   Net:     u\n    driver: no driver\n\n"}},
      // Depth 1: g1 and its fanouts; 010 is 8: reconvergence at g3.
      {"trace forward g1", {"\n" + g1 + "\n   Element:    g2\n", "   Element:    g3\n   type:       xor\n"}},
      {"trace forward g1 010",
       {"      Element:    g3\n", "         Net y is a primary output.\n\n      Element:    f1\n",
        "   Element g3 revisited (reconvergent fanout).\n\n"}},
      // The start flip-flop is passed; its output is a primary output.
      {"trace forward f1 2", {"\n" + f1 + "\n   Net q is a primary output.\n\n   Element:    g4\n",
                              "      Net z is a primary output.\n\n"}},
      {"trace forward n_a 5", {"      Element n_a revisited (combinational loop or reconvergent fanout).\n\n"}},
      {"trace backward n_a 3",
       {"   Net a is a primary input.\n\n   Element:    n_b\n", "      Net b is a primary input.\n\n"
                                                              "      Element n_a revisited (combinational loop or "
                                                              "reconvergent fanout).\n\n"}},
      {"trace targets (net) n1",
       {"Targets are :\n\n   Primary Output: y\n      driver:      g3.Z  \n\n   Element:        f1\n"
        "      type:        KYP_DFF1\n\n"}},
      {"trace targets (net) z", {"Net z is a primary output.\n\n"}},
      {"trace sources g3", {"Sources are :\n\n   Primary Input: a\n\n   Primary Input: b\n\n"}},
      {"trace sources g6", {"Sources are :\n\n   Primary Input:   d\n\n   Primary Input:   d\n\n"}},
      {"trace clock f1", {"\n" + f1 + "\nPin f1.CK  connected to net ck.\n\n   Net ck is a primary input.\n\n"}},
      {"trace clock *", {"\nWildcarded input.\n\nMatch 1:\n\nElement:    f1\n", "\nMatch 2:\n\nElement:    l1\n",
                         "Pin l1.EN  connected to net ck.\n"}},
      {"trace clock g1", {"<60924> WARNING: Invalid trace request.\n'Trace clock' needs a DFF1 or DLATCH as input."}},
      {"trace clock (net) n1", {"<60922> WARNING: Invalid trace request."}},
      {"trace clock f1.D", {"<60923> WARNING: Invalid trace request."}},
      {"trace path (net) a* (element) g3",
       {"\nMatch 1: (Point 1: Net a, Point 2: Element g3)\n\nForward Path:\n\nSource:\n\nNet:        a\n",
        "    Net:        n1\n     driver:    g1.Z  \n\n    Net:        n2\n     driver:    g2.Z  \n\n"
        "         Target:\n\n         Element:    g3\n",
        "\nNo Reverse Path.\n\n"}},
      {"trace path (net) n1 g3.A", {"\nThe two points are directly connected.\n\n"}},
      {"trace path $ g3", {"<60916> WARNING: Invalid first argument.  Command ignored."}},
      {"trace path g1 V", {"<60919> WARNING: Invalid second argument.  Command ignored."}},
      {"trace path (net) a zz*", {"\nWildcarded input.\n\nNo match.\n\n"}},
      {"trace bogus", {"<20601> WARNING: Undefined trace command 'bogus'", "List of trace subcommands:\n"}},
      {"tap g1", {"\nElement:    g1\n type:      and\n output:    n1\n\nNet:        n1\n driver:    g1.Z  \n"
                  "Comb controllability to (0,1) :  2,  3. Comb observability :  3\n"
                  "Seq  controllability to (0,1) :  0,  0. Seq  observability :  0\n\n"}},
      // "r" selects the range subcommand; equal highest values: the higher net.
      {"tap r", {"\nHighest finite value of each testability measure:\n\nComb controllability to 0 :   6  (y)\n\n"
                 "Comb controllability to 1 :   5  (y)\n\nComb observability        :   5  (b)\n\n"}},
      {"tap sources (net) q", {"Net q is driven by a state element.\n\n"}},
      {"tap backward (net) q", {"Seq  observability :  0\n\nElement:    f1\n type:      KYP_DFF1\n\n"}},
      {"tap backward n_a 3", {"         Net x2 revisited (combinational loop or reconvergent fanout).\n\n"}},
      {"tap path g1.A g3",
       {"\nForward Path:\n\nSource:\n\nPin g1.A   connected to net a.\n\nNet:        a\n", "\n" + g1 + "\n   Net:        n1\n",
        "         Target:\n\n         Element:    g3\n", "         Net:        y\n          driver:    g3.Z  \n",
        "\nNo Reverse Path.\n\n"}},
      {"tap", {"<60960> WARNING: Incomplete input."}},
      // A name the circuit lacks, or an object of another kind, is named.
      {"tap nosuchnet", {"<60934> WARNING: Invalid tap request.\n'nosuchnet' is no net, element or pin of the circuit."}},
      {"trace forward nosuchnet",
       {"<60904> WARNING: Invalid trace request.\n'nosuchnet' is no net, element or pin of the circuit."}},
      {"vector V3 a b\ntap V3", {"<60934> WARNING: Invalid tap request.\n'V3' is no net, element or pin of the circuit."}},
      // Casts: N nets only, E elements only, pins by name in any case.
      {"show (N) n*", {"\nMatch 1:\n\nNet:        n1\n", "\nMatch 2:\n\nNet:        n2\n"}},
      {"show (E) n*", {"\nMatch 1:\n\nElement:    n_a\n", "\nMatch 2:\n\nElement:    n_b\n"}},
      {"show (pin) g*.a", {"Match 1:\n\nPin g1.A   connected to net a.\n", "Match 6:\n\nPin g6.A   connected to net d.\n"}},
      {"show (P) f1.c*", {"Match 1:\n\nPin f1.CK  connected to net ck.\n"}},
      {"show (pin) g1*", {"<60967> WARNING: Was expecting a pin", "Match 1:\n\nElement:    g1\n"}},
      {"show (Q) n*", {"<60963> WARNING: Invalid cast operator 'Q' with wildcard input.  Cast ignored.", "Match 2:\n\nNet:"}},
      {"show (net n*", {"<60965> WARNING: Unrecognized expression. Expecting ')' not 'n*'.\nCommand ignored."}},
      {"show zz*", {"\nWildcarded input.\n\nNo match.\n\n"}},
      {"trace forward g1 0", {"<60902> WARNING: Invalid depth '0'. Trace command ignored."}},
      {"trace forward g1 -1", {"<60902> WARNING: Invalid depth '-'. Trace command ignored."}},
      {"tap forward g1 abc", {"<60936> WARNING: Invalid depth 'abc'. Tap command ignored."}},
      {"trace targets g1 extra", {"<60905> WARNING: Extra input 'extra'. Ignored.", "Targets are :\n"}},
  };
  for (const Case& c : cases) {
    const std::string out = d.cmd(c.command);
    // Position just behind the last piece found; it starts over for each row because each row has
    // its own output.
    size_t at = 0;
    for (const std::string& piece : c.want) {
      const size_t found = out.find(piece, at);
      EXPECT_NE(found, std::string::npos) << c.command << "\n--- wanted:\n" << piece << "\n--- got:\n" << out;
      // Moving past the whole match keeps pieces from overlapping or matching the same text twice.
      // After a miss the position stays, so the remaining pieces are still looked for and
      // reported.
      if (found != std::string::npos) at = found + piece.size();
    }
  }
  // A wildcard that matches nothing prints nothing but the two texts.
  const std::string none = d.cmd("show zz*");
  // Compares everything from the first text to the end of the output, including standard error, so
  // any extra line fails. The "(step) " is what the run prints after its last command. If the
  // first text is missing, substr throws out_of_range and gtest reports that as the failure.
  EXPECT_EQ(none.substr(none.find("\nWildcarded input.")), "\nWildcarded input.\n\nNo match.\n\n(step) \n");
}

// Arguments of any length: a 5,000-character wildcard (its pattern is far
// longer), a plain name and a pin text of the same length.
TEST(DuveInspectDesign, LongArgumentsHaveNoLimit) {
  Design d(kDesign);
  // The word starts like the nets n1 and n2 and the elements n_a and n_b but equals none of them,
  // so a match could only come from a cut-off argument.
  const std::string word(5000, 'n');
  std::string out = d.cmd("show " + word + "*");
  // Only the first 300 characters go into the failure message, since the output may repeat the
  // long argument.
  EXPECT_NE(out.find("\nWildcarded input.\n\nNo match.\n\n"), std::string::npos) << out.substr(0, 300);
  // The element part g* does match gates here; it is the pin part that must find nothing.
  out = d.cmd("show (pin) g*." + word + "*");
  EXPECT_NE(out.find("\nWildcarded input.\n\nNo match.\n\n"), std::string::npos) << out.substr(0, 300);
  // Without a wildcard an unknown name is an invalid request, not an empty match, so a numbered
  // warning is expected instead of "No match."
  out = d.cmd("trace sources " + word);
  EXPECT_NE(out.find("<60914> WARNING: Invalid trace request."), std::string::npos) << out.substr(0, 300);
}

// 10^5 buffers: the sources and targets walks and the path search go as
// deep as the chain.
TEST(DuveInspectDesign, LongChainWalks) {
  // g0 copies a into w[0], and each g<i> drives w[i] from w[i-1]; i = 1 gives "buf g1 (w[1],
  // w[0]);". The range 100000:0 therefore holds 100001 nets.
  std::string text = "module top (a, b, y);\n  input a, b;\n  output y;\n  wire [100000:0] w;\n  buf g0 (w[0], a);\n";
  for (int i = 1; i <= 100000; ++i)
    text += "  buf g" + std::to_string(i) + " (w[" + std::to_string(i) + "], w[" + std::to_string(i - 1) + "]);\n";
  // Input b joins only at the last gate, so a sources walk from y has one source next to it and
  // one at the far end of the chain.
  text += "  and ga (y, w[100000], b);\nendmodule\n";
  Design d(text);
  // All four commands share one run, and each sends its output to its own file, so the results can
  // be checked apart.
  const RunResult r = d.run({kyp::test::bin("kyp_duve"), "top", "-nosummary"},
                            "trace sources (net) y > s.out\ntap sources (net) y > t.out\ntrace targets (net) a > g.out\n"
                            "trace path (net) a (net) y > p.out\n");
  // Stops the test here, because the files read below are of no use if the run failed.
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string s = kyp::test::read_file(d.dir / "s.out");
  // The order matters: a, behind the whole chain on the first pin of ga, is listed before b on the
  // second pin.
  EXPECT_NE(s.find("Sources are :\n\n   Primary Input: a\n\n   Primary Input: b\n\n"), std::string::npos) << s;
  const std::string t = kyp::test::read_file(d.dir / "t.out");
  EXPECT_NE(t.find("   Primary Input:\n   Net:        a\n"), std::string::npos);
  EXPECT_NE(kyp::test::read_file(d.dir / "g.out").find("   Primary Output: y\n"), std::string::npos);
  const std::string p = kyp::test::read_file(d.dir / "p.out");
  size_t nets = 0;
  // The newline and exactly four blanks select the nets between the two end points. The source net
  // is printed without indent and the target deeper, as the path rows of the layout test show, so
  // a and y are not counted.
  const std::string line = "\n    Net:        ";
  for (size_t at = p.find(line); at != std::string::npos; at = p.find(line, at + 1)) ++nets;
  // An exact count shows that the path neither skips nor repeats a net of the chain.
  EXPECT_EQ(nets, 100001u);  // w[0] .. w[100000]
}
