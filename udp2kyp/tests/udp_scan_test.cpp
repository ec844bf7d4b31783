// The copying scanner and the parser, run as a process: everything outside
// primitives is copied byte for byte, each primitive's module stands at its
// place, syntax errors are reported with their line and end the file.
#include "udp2kyp/tests/udp_run.h"

namespace {

using namespace udptest;
using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

// The text ends without a newline, so each caller chooses what follows "endprimitive". The word
// "dropped" stands only in its two comments, one of each kind, and expect_copied searches the
// output for it.
const std::string kPrim =
    "primitive p%d (q, a, b);\n  output q;\n  // dropped comment\n  input a, b;\n"
    "  table\n    1 1 : 1 ; /* dropped */\n    0 ? : 0 ;\n    ? 0 : 0 ;\n  endtable\nendprimitive";

// Numbers the primitive: prim(2) starts with "primitive p2 (q, a, b);". The leading "p" matters,
// because expect_copied finds primitives and their modules by "primitive p" and "module p".
std::string prim(int i) {
  std::string s = kPrim;
  s.replace(s.find("%d"), 2, std::to_string(i));
  return s;
}

// Cuts [from "begin" .. end of "end"] spans, `begin` found at the start of a
// line (or of the text).
std::string cut(const std::string& text, const std::string& begin, const std::string& end) {
  std::string out;
  size_t p = 0;
  for (;;) {
    // A match in the middle of a line is ordinary text, so the search moves on one character at a
    // time until a match opens a line.
    size_t b = text.find(begin, p);
    while (b != std::string::npos && b > 0 && text[b - 1] != '\n') b = text.find(begin, b + 1);
    if (b == std::string::npos) break;
    const size_t e = text.find(end, b);
    // A span that never closes is not cut; everything from p on is returned as it is.
    if (e == std::string::npos) break;
    out += text.substr(p, b - p);
    p = e + end.size();
  }
  return out + text.substr(p);
}

// The input without its primitives equals the output without its modules.
void expect_copied(const std::string& input, const std::vector<std::string>& opts = {}) {
  TempDir dir;
  write_file(dir / "lib.v", input);
  std::vector<std::string> args = opts;
  args.insert(args.end(), {"-v", "lib.v"});
  auto r = udp2kyp(dir.path(), args);
  // A fatal assertion leaves only this helper, so a caller's loop still goes on to its next input.
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string out = read_file(dir / "lib.v.kypatg");
  // The two end marks differ on purpose: the newline after "endmodule" belongs to the module,
  // while whatever follows "endprimitive" is input text that must survive. For prim(1) + "\n//
  // tail" both sides reduce to "\n// tail".
  EXPECT_EQ(cut(out, "module p", "endmodule\n"), cut(input, "primitive p", "endprimitive"));
  // Every primitive has its module at its place.
  size_t n = 0;
  // The pattern needs a newline before it, so a primitive at the very start of the text is counted
  // separately below. The counts are needed because the comparison above cuts the modules out and
  // would not notice a missing one.
  for (size_t p = input.find("\nprimitive p"); p != std::string::npos; p = input.find("\nprimitive p", p + 1)) ++n;
  if (input.rfind("primitive p", 0) == 0) ++n;
  size_t m = 0;
  for (size_t p = out.find("\nmodule p"); p != std::string::npos; p = out.find("\nmodule p", p + 1)) ++m;
  if (out.rfind("module p", 0) == 0) ++m;
  EXPECT_EQ(m, n);
  EXPECT_EQ(out.find("dropped"), std::string::npos);
}

TEST(UdpScanner, CopyThroughIsByteExact) {
  // The explicit length keeps the zero byte; built from the bare literal, the string would be
  // empty.
  const std::string nul("\0", 1);
  const std::vector<std::string> inputs = {
      "",
      "module top (a);\n  input a;\nendmodule\n",
      "// no primitive, last line without newline",
      prim(1) + "\n",
      "/* head */\n" + prim(1) + "\n// between\n" + prim(2) + "\n/* tail */ module m; endmodule\n",
      "/* outer /* nested */ still */\n" + prim(1) + "\n/* a /* b /* c */ */ */ x\n",
      "// crlf\r\n" + prim(1) + "\r\nmodule m;\r\nendmodule\r\n",
      "a" + nul + "b\n" + prim(1) + "\n" + nul + "\xff\xfe\x80 latin \xe9\n",
      prim(1) + "\n// tail",
      // "primitive" inside longer words, strings and directives is text.
      "module my_primitive_cell; endmodule\n`kypprimitive and\n`endkypprimitive\n"
      "initial $display(\"primitive /* not a comment // either\");\n" + prim(1) + "\nPRIMITIVE\n",
      "module m; wire \\primitive.x ; endmodule\n" + prim(3) + "\n",
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    expect_copied(inputs[i]);
  }
  // Index 4 is the text with two primitives and comments before, between and after them; keep the
  // index in step with the list. The options must not affect copying.
  expect_copied(inputs[4], {"-accur", "-combbuf"});
}

// The comment is longer than the 8192 limit that the last test expects for a token, so comments
// must not fall under it.
TEST(UdpScanner, LongCommentsAndNamesAreWrittenWhole) {
  const std::string comment = "/*" + std::string(20000, 'c') + "*/\n";
  const std::string nested = std::string(1000 * 2, ' ');
  std::string deep;
  // The depth must return to exactly zero after 1000 levels, or the primitive behind would be
  // taken for comment text.
  for (int i = 0; i < 1000; ++i) deep += "/* ";
  for (int i = 0; i < 1000; ++i) deep += "*/ ";
  const std::string name = "p" + std::string(300, 'n');
  std::string p = prim(1);
  p.replace(p.find("p1"), 2, name);
  TempDir dir;
  write_file(dir / "lib.v", comment + deep + "\n" + p + "\n");
  auto r = udp2kyp(dir.path(), {"-v", "lib.v"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = read_file(dir / "lib.v.kypatg");
  // rfind with position 0 tests for a prefix: it tries no later position.
  EXPECT_EQ(out.rfind(comment + deep + "\n", 0), 0u);
  EXPECT_NE(out.find("module " + name + " (q,a,b);\n"), std::string::npos);
}

TEST(UdpScanner, SyntaxErrorEndsTheFileWithStatus12AndTheNextFileStartsClean) {
  TempDir dir;
  // The table is cut in the middle of a row: the next library must still
  // start in the copy state with a fresh row.
  write_file(dir / "bad.v", "// before\n" + prim(1) + "\nprimitive p2 (q, a);\n  output q; input a;\n"
                                                   "  table\n    0 1\n  ) oops\nendprimitive\n// after\n");
  write_file(dir / "good.v", "// good\n" + prim(3) + "\n");
  auto r = udp2kyp(dir.path(), {"-v", "bad.v", "-v", "good.v"});
  EXPECT_EQ(r.status, 12);
  EXPECT_NE(r.err.find("`bad.v', line 16, SYNTAX ERROR at or near token )\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("KYP/VLCC ABORT: syntax/semantic errors encountered\n"), std::string::npos);
  const std::string bad = read_file(dir / "bad.v.kypatg");
  // What was converted before the error stays in the output; p2 and the text after it do not
  // appear.
  EXPECT_NE(bad.find("module p1 (q,a,b);"), std::string::npos);
  EXPECT_EQ(bad.find("after"), std::string::npos);
  EXPECT_EQ(bad.find("p2"), std::string::npos);
  const std::string good = read_file(dir / "good.v.kypatg");
  EXPECT_EQ(good.rfind("// good\nmodule p3 (q,a,b);\n", 0), 0u) << good;
  const std::string log = read_file(dir / "udp2kyp.log");
  EXPECT_NE(log.find("SYNTAX ERROR at or near token )"), std::string::npos);
  // p1 and p3 are both converted, yet a count of 1 is expected: the log counts by library, not
  // over the run.
  EXPECT_NE(log.find("Number of UDPs in input library=1\nNumber of UDPs successfully converted=1\n"),
            std::string::npos);
}

// Some of these forms, such as "output reg" and ports declared in the header, are legal
// Verilog-2001; the test pins that this grammar refuses them. The offending token is not compared.
TEST(UdpScanner, ConstructsOutsideTheGrammarAreSyntaxErrors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"directive", "primitive p (q, a);\n`ifdef X\n output q; input a;\n table 0 : 1 ; endtable\nendprimitive\n"},
      {"output reg", "primitive p (q, a);\n output reg q; input a;\n table 0 : ? : 1 ; endtable\nendprimitive\n"},
      {"ansi ports", "primitive p (output q, input a);\n table 0 : 1 ; endtable\nendprimitive\n"},
      {"1'bX", "primitive p (q, a);\n output q; reg q; input a;\n initial q = 1'bX;\n table 0 : ? : 1 ; endtable\nendprimitive\n"},
      {"edge with blanks", "primitive p (q, a);\n output q; reg q; input a;\n table ( 01 ) : ? : 1 ; endtable\nendprimitive\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    write_file(dir / "lib.v", text);
    auto r = udp2kyp(dir.path(), {"-v", "lib.v"});
    EXPECT_EQ(r.status, 12);
    EXPECT_NE(r.err.find("SYNTAX ERROR at or near token"), std::string::npos) << r.err;
  }
}

// These errors give status 1, unlike the 12 of a syntax error.
TEST(UdpScanner, UnterminatedCommentAndOversizeTokenEndTheRun) {
  TempDir dir;
  write_file(dir / "c.v", "// x\n/* open\n\n");
  auto r = udp2kyp(dir.path(), {"-v", "c.v"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Fatal error: file "), std::string::npos);
  EXPECT_NE(r.err.find("incomplete comment (4)\n"), std::string::npos) << r.err;
  write_file(dir / "t.v", "primitive " + std::string(9000, 'n') + " (q, a);\nendprimitive\n");
  r = udp2kyp(dir.path(), {"-v", "t.v"});
  EXPECT_EQ(r.status, 1);
  // This message goes to standard output and must be all that is printed there.
  EXPECT_EQ(r.out, "Input string too long, limit 8192\n");
}

}  // namespace
