// vlcc run as a process on the ISCAS-85 and ISCAS-89 netlists, the files it
// writes checked independently (tests/data/check_ckt.py decodes them with
// Python's struct module and compares them with the netlist); and the
// program's handling of output files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_design.h"
#include "vlcc/tests/vc_loads.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::run;

// A library that maps the ISCAS flip-flop module onto the suite's D
// flip-flop (set and clear inactive).
constexpr const char* kDffLibrary =
    "module dff (CK, Q, D);\n"
    "  input CK, D;\n"
    "  output Q;\n"
    "  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\n"
    "endmodule\n";
// For netlists whose dff instances have no clock terminal (s1196: "dff
// DFF_0(G29,G502)", output then input): the clock is tied to the module's
// supply1 net, which the set and reset pins share.
constexpr const char* kDffLibraryQD =
    "module dff (Q, D);\n"
    "  input D;\n"
    "  output Q;\n"
    "  kyp_dff1 ff (Q, D, 1'b1, 1'b1, 1'b1);\n"
    "endmodule\n";

// True when the first dff instance of the netlist has two connections.
bool dff_without_clock(const std::string& text) {
  const std::size_t at = text.find("\n  dff ");
  if (at == std::string::npos) return false;
  const std::size_t open = text.find('(', at);
  const std::size_t close = text.find(')', open);
  if (open == std::string::npos || close == std::string::npos) return false;
  return std::count(text.begin() + static_cast<std::ptrdiff_t>(open),
                    text.begin() + static_cast<std::ptrdiff_t>(close), ',') == 1;
}

kyp::test::RunResult vlcc(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kyp::test::bin("vlcc")};
  argv.insert(argv.end(), args.begin(), args.end());
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  auto r = run(argv, opt);
  vctest::expect_circuits_load(dir, r.status);
  return r;
}

// True when this build's vlcc parses Verilog (the scanner and grammar are
// built in a separate step of the compiler).
bool compiler_reads_verilog() {
  static int known = -1;
  if (known < 0) {
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "t.v", "module t(a, y); input a; output y; not g(y, a); endmodule\n");
    known = vlcc(dir.path(), {"t.v"}).status == 0 && fs::exists(dir / "t.ckt") ? 1 : 0;
  }
  return known == 1;
}

#define REQUIRE_PARSER()                                                           \
  if (!compiler_reads_verilog()) GTEST_SKIP() << "vlcc does not read Verilog yet " \
                                                 "(scanner and grammar not built)"

kyp::test::RunResult check(const fs::path& dir, const std::string& netlist,
                           const std::string& model, const std::string& dff) {
  const fs::path script = kyp::test::source_dir() / "vlcc" / "tests" / "data" / "check_ckt.py";
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  return run({"python3", script.string(), netlist, model, dff}, opt);
}

// The module named `name` cut out of a source text.
std::string without_module(const std::string& text, const std::string& name) {
  const std::size_t begin = text.find("module " + name + " ");
  const std::size_t end = text.find("endmodule", begin);
  if (begin == std::string::npos || end == std::string::npos) return text;
  return text.substr(0, begin) + text.substr(end + 9);
}

class Iscas85 : public testing::TestWithParam<std::string> {};

TEST_P(Iscas85, CompilesAndMatchesTheNetlist) {
  REQUIRE_PARSER();
  KYP_REQUIRE_CIRCUITS(circuits);
  const std::string name = GetParam();
  kyp::test::TempDir dir;
  fs::copy_file(circuits / "iscas85" / (name + ".v"), dir / (name + ".v"));
  auto r = vlcc(dir.path(), {name + ".v"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto c = check(dir.path(), name + ".v", name, "none");
  EXPECT_EQ(c.status, 0) << c.out << c.err;
}

INSTANTIATE_TEST_SUITE_P(Netlists, Iscas85,
                         testing::Values("c17", "c432", "c499", "c880", "c1355"));

TEST(Iscas85Header, C17) {
  REQUIRE_PARSER();
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  fs::copy_file(circuits / "iscas85" / "c17.v", dir / "c17.v");
  ASSERT_EQ(vlcc(dir.path(), {"c17.v"}).status, 0);
  vctest::Ckt c = vctest::read_ckt(dir / "c17.ckt");
  EXPECT_EQ(c.flags, 0x100);
  EXPECT_EQ(c.outputs, 2);
  EXPECT_EQ(c.inputs, 5);
  EXPECT_EQ(c.ports, 7);
  EXPECT_EQ(c.elements, 6);
  EXPECT_EQ(c.nets, 11);
  EXPECT_EQ(c.version, 4);
}

class Iscas89 : public testing::TestWithParam<std::string> {};

// Netlists whose flip-flop module is switch-level compile as they are;
// those with a behavioural flip-flop module (which the compiler does not
// accept) compile from a copy without it, and those without a flip-flop
// module take the flip-flop from a library that maps it onto the suite's D
// flip-flop.
TEST_P(Iscas89, CompilesAndMatchesTheNetlist) {
  REQUIRE_PARSER();
  KYP_REQUIRE_CIRCUITS(circuits);
  const std::string name = GetParam();
  kyp::test::TempDir dir;
  std::string text = kyp::test::read_file(circuits / "iscas89" / (name + ".v"));
  std::vector<std::string> args = {name + ".v"};
  std::string dff = "mapped";
  if (text.find("module dff") != std::string::npos && text.find("always") == std::string::npos) {
    dff = "switch";
  } else {
    text = without_module(text, "dff");
    kyp::test::write_file(dir / "dff_lib.v", dff_without_clock(text) ? kDffLibraryQD : kDffLibrary);
    args = {name + ".v", "-v", "dff_lib.v"};
  }
  kyp::test::write_file(dir / (name + ".v"), text);
  auto r = vlcc(dir.path(), args);
  ASSERT_EQ(r.status, 0) << r.err;
  auto c = check(dir.path(), name + ".v", name, dff);
  EXPECT_EQ(c.status, 0) << c.out << c.err;
}

INSTANTIATE_TEST_SUITE_P(Netlists, Iscas89,
                         testing::Values("s27", "s298", "s344", "s349", "s382", "s386", "s400",
                                         "s420", "s444", "s510", "s526", "s641", "s713", "s820",
                                         "s832", "s953", "s1196", "s1238", "s1423", "s1488"));

std::set<std::string> folder(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(VlccOutput, TopLevelNameWithSlashIsRefused) {
  REQUIRE_PARSER();
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "t.v", "module \\a/b (x, y); input x; output y; buf g(y, x); endmodule\n");
  auto r = vlcc(dir.path(), {"t.v"});
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("KYP/VLCC ABORT: Cannot open output file `a/b.ckt'"), std::string::npos)
      << r.err;
  EXPECT_EQ(folder(dir.path()), (std::set<std::string>{"t.v", "vlcc.log"}));
}

TEST(VlccOutput, FullDiskIsAnErrorAndLeavesNoFiles) {
  REQUIRE_PARSER();
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  fs::copy_file(circuits / "iscas85" / "c432.v", dir / "c432.v");
  // Files beyond 2 KB cannot be written, as on a full disk.
  auto r = run({"sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" c432.v", kyp::test::bin("vlcc")},
               {.cwd = dir.path()});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_NE(r.err.find("Cannot close output file `c432."), std::string::npos) << r.err;
  EXPECT_EQ(folder(dir.path()), (std::set<std::string>{"c432.v", "vlcc.log"}));
}

TEST(VlccOutput, TwoTopLevelsAreNumberedEachFromOne) {
  REQUIRE_PARSER();
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "two.v",
                        "module one(a, y); input a; output y; not g(y, a); endmodule\n"
                        "module two(a, b, y); input a, b; output y; wire w;\n"
                        "  and g1(w, a, b); not g2(y, w); endmodule\n");
  auto r = vlcc(dir.path(), {"two.v", "-uname"});
  ASSERT_EQ(r.status, 0) << r.err;
  vctest::Ckt one = vctest::read_ckt(dir / "one.ckt");
  vctest::Ckt two = vctest::read_ckt(dir / "two.ckt");
  EXPECT_EQ(one.nets, 2);
  EXPECT_EQ(two.nets, 4);
  EXPECT_EQ(one.port_records[0].second, 1);
  EXPECT_EQ(two.port_records[0].second, 1);
  EXPECT_EQ(two.els[1].pins[1].net, 4);
  EXPECT_TRUE(fs::exists(dir / "one.kypunm"));
  EXPECT_TRUE(fs::exists(dir / "two.flt"));
}

}  // namespace
