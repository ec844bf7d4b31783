// Faults the advisor proves undetectable from the testability numbers: a
// constant that blocks a gate, an unobservable cone, a net that never takes
// a value. Every fault "identify undetectables" lists is proven by Yosys on
// a faulty copy of the source (undetectable_oracle.py); the summary's and
// the command's counts, and the status written back by updatefaults, agree
// with the listing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

using kyp::test::RunResult;

struct Advisor : kyp::test::Workspace {
  void compile(const std::string& verilog) {
    kyp::test::write_file(dir / "top.v", verilog);
    const RunResult r = run({kyp::test::bin("vlcc"), "top.v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
};

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// t is always 0 (g1 has a constant 0 input), so y = b: g1's faults and
// g2.A stuck-at-0 are undetectable; u, w and d reach no output, so every
// fault of g3, g4 and g6 is. g5 is fully testable.
const char* const kRedundant =
    "module top (a, b, c, y, z);\n  input a, b, c;\n  output y, z;\n  wire t, u, w, d;\n"
    "  and g1 (t, a, 1'b0);\n  or g2 (y, t, b);\n  nand g3 (u, a, b);\n  not g4 (w, u);\n"
    "  and g5 (z, c, b, a);\n  xor g6 (d, a, c);\nendmodule\n";

TEST(DuveUndetectables, EveryMarkedFaultIsProvenAndCounted) {
  Advisor a;
  a.compile(kRedundant);
  const RunResult r =
      a.run({kyp::test::bin("kyp_duve"), "top", "-nosummary"}, "identify undetectables\nsummary\nupdatefaults new.flt\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\nNumber of undetectable faults marked by VEZI: 20\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Faults marked undetectable by VEZI: \n\n  1. g1."), std::string::npos) << r.out;
  EXPECT_EQ(count_of(r.out, " SA"), 20u) << r.out;
  EXPECT_EQ(r.out.find(" g5."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    Number of undetectable faults identified by VEZI           20\n"), std::string::npos) << r.out;
  const long total = std::stol(r.out.substr(r.out.find("Total number of undetectable faults:") + 37));
  EXPECT_NE(r.out.find("  Total number of undetectable faults                   " + std::string(total < 10 ? "    " : "   ") +
                       std::to_string(total) + "\n"),
            std::string::npos)
      << r.out;

  kyp::test::write_file(a.dir / "duve.out", r.out);
  const std::string oracle = (kyp::test::source_dir() / "duve/tests/undetectable_oracle.py").string();
  const RunResult o = a.run({"python3", oracle, "top.v", "duve.out"});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("proven 20"), std::string::npos) << o.out;

  // The written list holds as many UNDETECTABLE records as the total.
  std::istringstream in(kyp::test::read_file(a.dir / "new.flt"));
  std::string line;
  std::getline(in, line);
  long threes = 0;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    long el = 0, pin = 0, type = 0, status = -1;
    if (l >> el >> pin >> type >> status && status == 3) ++threes;
  }
  EXPECT_EQ(threes, total);
}

// With an element whose testability numbers are not computed in full (a
// tri-state driver), nothing is marked: the counts stay those of the list.
TEST(DuveUndetectables, IncompleteNumbersMarkNothing) {
  Advisor a;
  a.compile(
      "module top (a, b, e, y, z);\n  input a, b, e;\n  output y, z;\n  wire t;\n  and g1 (t, a, 1'b0);\n"
      "  or g2 (y, t, b);\n  bufif1 g3 (z, a, e);\nendmodule\n");
  const RunResult r = a.run({kyp::test::bin("kyp_duve"), "top", "-nosummary"}, "identify undetectables\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\nNumber of undetectable faults marked by VEZI: 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Faults marked undetectable by VEZI"), std::string::npos) << r.out;
}

}  // namespace
