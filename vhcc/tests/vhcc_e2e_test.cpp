// vhcc and the flattener end to end against vlcc: the same netlist written
// in VHDL and in Verilog over the suite's primitives gives two compiled
// circuits, decoded by the independent reader vlcc/tests/data/ckt_dump.py
// and proved equivalent by ABC (tests/data/ckt_equiv.py: flip-flops cut and
// matched by their output net). The netlists: every ISCAS-85/-89 circuit of
// the shared circuits (written by tests/data/bench2hdl.py) and an 8-bit
// adder of full-adder entities, whose full adder also comes from an earlier
// run, found in the current directory and along KYP_LIB_PATH. GHDL checks
// that the hand-written VHDL is legal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

fs::path data(const std::string& name) { return kyp::test::source_dir() / "vhcc" / "tests" / "data" / name; }

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// PATH with the installed programs first, so that vhcc finds flatr.
kyp::test::RunOptions in(const fs::path& cwd, kyp::test::RunOptions opt = {}) {
  opt.cwd = cwd;
  const char* path = std::getenv("PATH");
  opt.env["PATH"] = (kyp::test::kyp_root() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
  return opt;
}

RunResult vhcc(const fs::path& cwd, std::vector<std::string> args, kyp::test::RunOptions opt = {}) {
  args.insert(args.begin(), kyp::test::bin("vhcc"));
  return kyp::test::run(args, in(cwd, opt));
}

RunResult vlcc(const fs::path& cwd, const std::string& source) {
  return kyp::test::run({kyp::test::bin("vlcc"), source}, in(cwd));
}

// ABC's verdict on the two circuits; empty when equivalent.
std::string differences(const fs::path& a, const fs::path& b, const std::string& model) {
  auto r = kyp::test::run({"python3", data("ckt_equiv.py").string(),
                           (kyp::test::source_dir() / "vlcc" / "tests" / "data" / "ckt_dump.py").string(),
                           "yosys-abc", a.string(), model, b.string(), model});
  return r.status == 0 ? "" : r.out + r.err;
}

#define REQUIRE_TOOLS()                                                                \
  if (!fs::exists(kyp::test::bin("flatr")) || !fs::exists(kyp::test::bin("vlcc")))     \
    GTEST_SKIP() << "flatr or vlcc not installed";                                     \
  if (!have("yosys-abc") || !have("python3")) GTEST_SKIP() << "yosys-abc or python3 missing"

void iscas_suite(const char* suite) {
  auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "ISCAS circuits not found (KYP_CIRCUITS_DIR)";
  std::vector<fs::path> benches;
  for (const auto& e : fs::directory_iterator(*circuits / suite))
    if (e.path().extension() == ".bench" && fs::file_size(e.path()) > 0) benches.push_back(e.path());
  std::sort(benches.begin(), benches.end());
  ASSERT_FALSE(benches.empty());
  for (const fs::path& bench : benches) {
    const std::string name = bench.stem().string();
    SCOPED_TRACE(name);
    kyp::test::TempDir dir;
    const fs::path a = dir / "vhdl", b = dir / "verilog";
    fs::create_directories(a);
    fs::create_directories(b);
    for (const fs::path& d : {a, b})
      ASSERT_EQ(kyp::test::run({"python3", data("bench2hdl.py").string(), bench.string(), d.string(), name}).status, 0);
    auto rv = vhcc(a, {"-T", name + ".vhd"});
    ASSERT_EQ(rv.status, 0) << rv.err.substr(0, 2000);
    ASSERT_TRUE(fs::exists(a / (name + ".ckt"))) << rv.out << rv.err.substr(0, 2000);
    // The clean-up removed this run's intermediate files.
    EXPECT_FALSE(fs::exists(a / (name + ".smo")));
    auto rl = vlcc(b, name + ".v");
    ASSERT_EQ(rl.status, 0) << rl.err.substr(0, 2000);
    EXPECT_EQ(differences(a, b, name), "");
  }
}

TEST(VhccEndToEnd, Iscas85MatchesVlcc) {
  REQUIRE_TOOLS();
  iscas_suite("iscas85");
}

TEST(VhccEndToEnd, Iscas89MatchesVlcc) {
  REQUIRE_TOOLS();
  iscas_suite("iscas89");
}

const char* kFa =
    "entity fa is\n"
    "  port (s, co : out bit; a, b, ci : in bit);\n"
    "end fa;\n"
    "architecture st of fa is\n"
    "  component xor_gate port (o : out bit; i1, i2 : in bit); end component;\n"
    "  component and_gate port (o : out bit; i1, i2 : in bit); end component;\n"
    "  component or_gate port (o : out bit; i1, i2 : in bit); end component;\n"
    "  signal x1, a1, a2 : bit;\n"
    "begin\n"
    "  g1: xor_gate port map (x1, a, b);\n"
    "  g2: xor_gate port map (s, x1, ci);\n"
    "  g3: and_gate port map (a1, a, b);\n"
    "  g4: and_gate port map (i1 => x1, i2 => ci, o => a2);\n"
    "  g5: or_gate port map (co, a1, a2);\n"
    "end st;\n";

// The adder; `declared` adds the component declaration of fa (else its
// model comes from fa.smo).
std::string add8(bool declared) {
  std::string t =
      "entity add8 is\n"
      "  port (s : out bit_vector(7 downto 0); co : out bit;\n"
      "        a, b : in bit_vector(7 downto 0); ci : in bit);\n"
      "end add8;\n"
      "architecture st of add8 is\n";
  if (declared) t += "  component fa port (s, co : out bit; a, b, ci : in bit); end component;\n";
  t += "  signal c : bit_vector(7 downto 1);\nbegin\n";
  t += "  f0: fa port map (s(0), c(1), a(0), b(0), ci);\n";
  for (int i = 1; i < 7; ++i) {
    const std::string n = std::to_string(i), m = std::to_string(i + 1);
    t += "  f" + n + ": fa port map (s(" + n + "), c(" + m + "), a(" + n + "), b(" + n + "), c(" + n + "));\n";
  }
  t += "  f7: fa port map (s(7), co, a(7), b(7), c(7));\nend st;\n";
  return t;
}

const char* kAdd8Verilog =
    "module fa(s, co, a, b, ci);\n"
    "  output s, co; input a, b, ci; wire x1, a1, a2;\n"
    "  xor g1(x1, a, b); xor g2(s, x1, ci); and g3(a1, a, b); and g4(a2, x1, ci); or g5(co, a1, a2);\n"
    "endmodule\n"
    "module add8(s, co, a, b, ci);\n"
    "  output [7:0] s; output co; input [7:0] a, b; input ci; wire [7:1] c;\n"
    "  fa f0(s[0], c[1], a[0], b[0], ci);\n"
    "  fa f1(s[1], c[2], a[1], b[1], c[1]);\n"
    "  fa f2(s[2], c[3], a[2], b[2], c[2]);\n"
    "  fa f3(s[3], c[4], a[3], b[3], c[3]);\n"
    "  fa f4(s[4], c[5], a[4], b[4], c[4]);\n"
    "  fa f5(s[5], c[6], a[5], b[5], c[5]);\n"
    "  fa f6(s[6], c[7], a[6], b[6], c[6]);\n"
    "  fa f7(s[7], co, a[7], b[7], c[7]);\n"
    "endmodule\n";

TEST(VhccEndToEnd, HierarchicalAdderMatchesVlcc) {
  REQUIRE_TOOLS();
  kyp::test::TempDir dir;
  const fs::path ref = dir / "verilog";
  fs::create_directories(ref);
  kyp::test::write_file(ref / "add8.v", kAdd8Verilog);
  auto rl = vlcc(ref, "add8.v");
  ASSERT_EQ(rl.status, 0) << rl.err;

  // One run with both entities.
  const fs::path one = dir / "one";
  fs::create_directories(one);
  kyp::test::write_file(one / "add8.vhd", std::string(kFa) + add8(true));
  if (have("ghdl")) {
    auto g = kyp::test::run({"ghdl", "-a", "add8.vhd"}, in(one));
    EXPECT_EQ(g.status, 0) << g.err;
  }
  auto r = vhcc(one, {"-T", "add8.vhd"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(differences(one, ref, "add8"), "");

  // fa compiled by an earlier run in the current directory; add8 without
  // its declaration takes the model from fa.smo.
  const fs::path later = dir / "later";
  fs::create_directories(later);
  kyp::test::write_file(later / "fa.vhd", kFa);
  kyp::test::write_file(later / "add8.vhd", add8(false));
  ASSERT_EQ(vhcc(later, {"-T", "-x", "fa.vhd"}).status, 0);
  r = vhcc(later, {"-T", "add8.vhd"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(differences(later, ref, "add8"), "");
  EXPECT_TRUE(fs::exists(later / "fa.smo"));  // not this run's file

  // fa in a library directory named by KYP_LIB_PATH (for vhcc and flatr).
  const fs::path lib = dir / "lib", top = dir / "top";
  fs::create_directories(lib);
  fs::create_directories(top);
  kyp::test::write_file(lib / "fa.vhd", kFa);
  ASSERT_EQ(vhcc(lib, {"-T", "-x", "fa.vhd"}).status, 0);
  kyp::test::write_file(top / "add8.vhd", add8(false));
  kyp::test::RunOptions opt;
  opt.env["KYP_LIB_PATH"] = (dir / "none").string() + ":" + lib.string();
  r = vhcc(top, {"-T", "add8.vhd"}, opt);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(differences(top, ref, "add8"), "");
}

}  // namespace

namespace {

// Concurrent assignments in an architecture: a signal driving a port is
// another name of the port's net, further copies are delay elements (a
// buffer), '1' is the supply, vectors go element by element; the same
// netlist with Verilog continuous assignments.
constexpr const char* kAssignVhdl =
    "entity top is\n"
    "  port (a, b : in bit; y, w, k, g : out bit; z : out bit_vector(1 downto 0); v : in bit_vector(1 downto 0));\n"
    "end top;\n"
    "architecture s of top is\n"
    "  signal m, n, c : bit;\n"
    "begin\n"
    "  u0 : nand_gate port map (m, a, b);\n"
    "  y <= m;\n"
    "  w <= m;\n"
    "  n <= m;\n"
    "  u1 : inv_gate port map (k, n);\n"
    "  z <= v;\n"
    "  c <= '1';\n"
    "  u2 : and_gate port map (g, c, a);\n"
    "end s;\n";
constexpr const char* kAssignVerilog =
    "module top (a, b, y, w, k, g, z, v);\n"
    "  input a, b; output y, w, k, g; output [1:0] z; input [1:0] v;\n"
    "  wire m, n, c;\n"
    "  nand u0 (m, a, b);\n"
    "  assign y = m;\n"
    "  assign w = m;\n"
    "  assign n = m;\n"
    "  not u1 (k, n);\n"
    "  assign z = v;\n"
    "  assign c = 1'b1;\n"
    "  and u2 (g, c, a);\n"
    "endmodule\n";

}  // namespace

TEST(VhccEndToEnd, ConcurrentAssignmentsMatchVerilogAssigns) {
  REQUIRE_TOOLS();
  kyp::test::TempDir dir;
  const fs::path a = dir / "vhdl", b = dir / "verilog", c = dir / "mutant";
  for (const fs::path& d : {a, b, c}) fs::create_directories(d);
  kyp::test::write_file(a / "top.vhd", kAssignVhdl);
  kyp::test::write_file(b / "top.v", kAssignVerilog);
  std::string mutant = kAssignVhdl;
  mutant.replace(mutant.find("w <= m;"), 7, "w <= b;");
  kyp::test::write_file(c / "top.vhd", mutant);
  if (have("ghdl")) {
    auto g = kyp::test::run({"ghdl", "-s", "--std=93", (a / "top.vhd").string()}, in(c));
    EXPECT_NE(g.err.find("nand_gate"), std::string::npos) << "only the primitives are unknown to GHDL: " << g.err;
  }
  for (const fs::path& d : {a, c}) {
    auto rv = vhcc(d, {"-T", "top.vhd"});
    ASSERT_EQ(rv.status, 0) << rv.err;
    ASSERT_TRUE(fs::exists(d / "top.ckt")) << rv.out << rv.err;
  }
  auto rl = vlcc(b, "top.v");
  ASSERT_TRUE(fs::exists(b / "top.ckt")) << rl.out << rl.err;
  EXPECT_EQ(differences(a, b, "top"), "");
  EXPECT_NE(differences(c, b, "top"), "");
}

// The installed standard logic package: a design written with std_logic
// and std_logic_vector, as GHDL reads it, compiles to the circuit of the
// same netlist in Verilog; each std_logic signal is one net (an encoding
// of the nine literals that took several bits would not match).
constexpr const char* kStdLogicVhdl = R"(library ieee;
use ieee.std_logic_1164.all;
entity top is
  port (a : in std_logic_vector(1 downto 0); s : in std_logic;
        y : out std_logic_vector(1 downto 0); z : out std_logic);
end top;
architecture rtl of top is
  signal t : std_logic;
begin
  g0 : AND_GATE port map (t, a(0), s);
  g1 : OR_GATE port map (y(1), a(1), t);
  g2 : INV port map (y(0), t);
  g3 : NAND_GATE port map (z, t, '1');
end rtl;
)";
constexpr const char* kStdLogicVerilog = R"(module top (a, s, y, z);
  input [1:0] a;
  input s;
  output [1:0] y;
  output z;
  wire t;
  and g0 (t, a[0], s);
  or g1 (y[1], a[1], t);
  not g2 (y[0], t);
  nand g3 (z, t, 1'b1);
endmodule
)";

TEST(VhccEndToEnd, StdLogicDesignMatchesVlcc) {
  REQUIRE_TOOLS();
  kyp::test::TempDir dir;
  const fs::path a = dir / "vhdl", b = dir / "verilog";
  for (const fs::path& d : {a, b}) fs::create_directories(d);
  kyp::test::write_file(a / "top.vhd", kStdLogicVhdl);
  kyp::test::write_file(b / "top.v", kStdLogicVerilog);
  auto rv = vhcc(a, {"-T", "top.vhd"});
  ASSERT_EQ(rv.status, 0) << rv.out << rv.err;
  auto rl = vlcc(b, "top.v");
  ASSERT_TRUE(fs::exists(b / "top.ckt")) << rl.out << rl.err;
  EXPECT_EQ(differences(a, b, "top"), "");
  // One net per scalar: ports a(1), a(0), s, y(1), y(0), z, the signal t and
  // the supply (net lines are the .nnm lines with a tab).
  const std::string nnm = kyp::test::read_file(a / "top.nnm");
  int nets = 0;
  for (size_t at = 0; (at = nnm.find('\t', at)) != std::string::npos; at = nnm.find('\n', at)) ++nets;
  EXPECT_EQ(nets, 8) << nnm;
}

// Ports of the top named like the flattener's supplies (VDD, GND) stay
// ports: only internal nets of those names are merged into the supplies.
TEST(VhccEndToEnd, PortsNamedLikeSuppliesStayPorts) {
  REQUIRE_TOOLS();
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "top.vhd",
                        "entity top is port (vdd, gnd, x : in bit; y : out bit); end top;\n"
                        "architecture s of top is begin\n"
                        "  g : AND_GATE port map (y, vdd, gnd, x);\nend s;\n");
  auto rv = vhcc(dir.path(), {"-T", "top.vhd"});
  ASSERT_EQ(rv.status, 0) << rv.out << rv.err;
  const std::string nnm = kyp::test::read_file(dir / "top.nnm");
  // Net lines: number, drivers, fanouts, kind (0 wire, 8 supply0, 9 supply1), name.
  EXPECT_NE(nnm.find("    0     1     0\tVDD\n"), std::string::npos) << nnm;
  EXPECT_NE(nnm.find("    0     1     0\tGND\n"), std::string::npos) << nnm;
  EXPECT_EQ(nnm.find("VCC"), std::string::npos) << nnm;
}

// A name declared twice in one list or in several declarations is the
// duplicate-name error, status 2, however often it repeats (the compiler
// used to loop on the identifier chain).
TEST(VhccEndToEnd, DuplicateNamesAreErrors) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"port (a, a : in bit; y : out bit)", 1},
      {"port (a, b, a : in bit; y : out bit)", 1},
      {"port (a : in bit; a : in bit; y : out bit)", 1},
      {"port (a : in bit; a : in bit; a : in bit; y : out bit)", 2},
  };
  for (const auto& [ports, errors] : cases) {
    SCOPED_TRACE(ports);
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "e.vhd", "entity e is " + ports + "; end e;\narchitecture s of e is\n"
                                         "  signal t, t : bit;\nbegin\n  g : INV port map (y, a);\nend s;\n");
    auto r = vhcc(dir.path(), {"-x", "e.vhd"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    size_t found = 0;
    for (size_t at = 0; (at = r.err.find("has already been declared", at)) != std::string::npos; ++at) ++found;
    EXPECT_EQ(found, static_cast<size_t>(errors) + 1) << r.err;  // and the signal t
  }
}

// A log named like a source (directly, through the ".vhd" the compiler
// adds, or through a link) is refused before anything is written.
TEST(VhccEndToEnd, LogThatIsASourceIsRefused) {
  const std::string text = "entity e is port (a : in bit; y : out bit); end e;\n"
                           "architecture s of e is begin g : INV port map (y, a); end s;\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-le.vhd", "e.vhd"}, {"-le.vhd", "e"}, {"-llink", "e.vhd"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "e.vhd", text);
    fs::create_symlink("e.vhd", dir / "link");
    auto r = vhcc(dir.path(), args);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("is the input"), std::string::npos) << r.err;
    EXPECT_EQ(kyp::test::read_file(dir / "e.vhd"), text);
  }
}

// An entity's files (<entity>.err, .smo, .sms) named like a source of the
// run, or like a source a later argument names, are refused before they
// are written (status 2): the source stays.
TEST(VhccEndToEnd, EntityFilesThatAreASourceAreRefused) {
  const std::string text = "entity e is port (a : in bit; y : out bit); end e;\n"
                           "architecture s of e is begin g : INV port map (y, a); end s;\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-x", "e.smo"}, {"-x", "e.err"},
                                               {"-x", "e.vhd", "e.sms"}}) {
    SCOPED_TRACE(args[1]);
    kyp::test::TempDir dir;
    for (const char* f : {"e.vhd", "e.smo", "e.err", "e.sms"}) kyp::test::write_file(dir / f, text);
    auto r = vhcc(dir.path(), args);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("is the input"), std::string::npos) << r.err;
    for (const char* f : {"e.vhd", "e.smo", "e.err", "e.sms"})
      EXPECT_EQ(kyp::test::read_file(dir / f), text) << f;
  }
}

// A source named like one of the flattener's outputs (<top>.ckt, .nnm,
// .nam, flatr.log) is refused before the flattener starts (status 2), so
// the circuit never replaces it.
TEST(VhccEndToEnd, FlattenerOutputsThatAreASourceAreRefused) {
  const std::string text = "entity e is port (a : in bit; y : out bit); end e;\n"
                           "architecture s of e is begin g : INV port map (y, a); end s;\n";
  for (const char* source : {"e.ckt", "e.nnm", "e.nam", "flatr.log"}) {
    SCOPED_TRACE(source);
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / source, text);
    auto r = vhcc(dir.path(), {"-T", source});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(std::string("the output file `") + source + "' is the input `" + source + "'"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(kyp::test::read_file(dir / source), text);
  }
}

// Generic maps reach the flattener as positional postfix texts: what it can
// evaluate is built (unary minus included), what it cannot is refused by
// vhcc with the file and line instead of a 0 substituted later.
TEST(VhccEndToEnd, GenericMapExpressions) {
  REQUIRE_TOOLS();
  struct Case {
    const char* inner;   // the INV's generic map inside sub
    const char* outer;   // sub's generic map in top
    int status;
    const char* expect;  // vlogdump's delays, or the message
  };
  const Case cases[] = {
      {"t1, t2", "3, 9", 0, "#( 3,  9)"},
      {"-t1 + 10, t2 * 2", "3, 9", 0, "#( 7, 18)"},
      {"t1 - 1, t2 / 2", "-(-3), +9", 0, "#( 2,  4)"},
      {"t1, t2", "t1 => 3, t2 => 9", 2, "line 6, error: Named association in generic maps is not implemented yet"},
      {"t1 mod 4, t2", "7, 9", 2, "line 2, error: Operator mod or rem in generic maps is not implemented yet"},
      {"t1 rem 4, t2", "7, 9", 2, "line 2, error: Operator mod or rem in generic maps is not implemented yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inner) + " / " + c.outer);
    kyp::test::TempDir dir;
    kyp::test::write_file(
        dir / "top.vhd",
        std::string("entity sub is generic (t1, t2 : integer); port (a : in bit; y : out bit); end sub;\n"
                    "architecture s of sub is begin g : INV generic map (") +
            c.inner +
            ") port map (y, a); end s;\n"
            "entity top is port (a : in bit; y : out bit); end top;\narchitecture s of top is\n"
            "component sub generic (t1, t2 : integer); port (a : in bit; y : out bit); end component;\n"
            "begin u : sub generic map (" +
            c.outer + ") port map (a, y); end s;\n");
    auto r = vhcc(dir.path(), {"top.vhd"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
      continue;
    }
    auto v = kyp::test::run({kyp::test::bin("vlogdump"), "top"}, in(dir.path()));
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.out.find(c.expect), std::string::npos) << v.out;
  }
}

// A repeated instance label is warning 6 and the second element gets a name
// of its own; a selected or conditional assignment (behaviour models off)
// is error 4 at its line, with a message that says what has no model.
TEST(VhccEndToEnd, RepeatedLabelsAndAssignmentsWithoutModel) {
  REQUIRE_TOOLS();
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "e.vhd", "entity e is port (a : in bit; y, z : out bit); end e;\n"
                                       "architecture s of e is begin\n  g : INV port map (y, a);\n"
                                       "  g : INV port map (z, a);\nend s;\n");
  auto r = vhcc(dir.path(), {"e.vhd"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("warning: \"g\" has already been declared as a label"), std::string::npos) << r.err;
  const std::string nnm = kyp::test::read_file(dir / "e.nnm");
  EXPECT_NE(nnm.find("    1  G\n"), std::string::npos) << nnm;
  EXPECT_NE(nnm.find("    2  G_2\n"), std::string::npos) << nnm;

  for (const char* stmt : {"with c select y <= a when '1', b when others;", "y <= a when c = '1' else b;"}) {
    SCOPED_TRACE(stmt);
    kyp::test::TempDir d;
    kyp::test::write_file(d / "s.vhd", std::string("entity s is port (a, b, c : in bit; y : out bit); end s;\n"
                                                   "architecture r of s is begin\n  ") +
                                           stmt + "\nend r;\n");
    r = vhcc(d.path(), {"s.vhd"});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("`s.vhd', line 3, error: Component definition of the selected or conditional signal "
                         "assignment (behaviour models are off), is NOT available."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Component definition of  is"), std::string::npos) << r.err;
  }
}
