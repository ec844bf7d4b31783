// Small structural designs over the suite's primitives, compiled by vhcc and
// the flattener and simulated by kyp_lsim, against GHDL's simulation of the
// same source (tests/data/ghdl_sim.py gives GHDL models of the primitives
// written from their truth rules and a test bench). Both apply the same 64
// random vectors; every output of every vector must agree, a conflict on a
// wired net ('C' in the print file) being GHDL's 'X'. The designs cover
// positional generic maps with expressions (unary minus included), a
// hierarchy of entities, buses and slices in port maps, wired nets of
// tri-state drivers, `open` outputs, clocked flip-flops and a netlist as a
// synthesis tool writes it over a cell library. Skipped without GHDL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

struct Design {
  const char* name;
  const char* library;  // entities the source instantiates, or ""
  const char* source;   // entity "top" last; std_logic ports
  const char* inputs;   // names of the input nets, bus elements as "v(3)"
  const char* outputs;  // the output nets in the order of top's ports
};

void PrintTo(const Design& d, std::ostream* os) { *os << d.name; }

constexpr const char* kHalfAdder =
    "entity half is\n"
    "  generic (t : integer);\n"
    "  port (a, b : in std_logic; s, c : out std_logic);\n"
    "end half;\n"
    "architecture s of half is\n"
    "begin\n"
    "  x : XOR_GATE generic map (-t + 10, t) port map (s, a, b);\n"
    "  n : AND_GATE generic map (t, -(-t)) port map (c, a, b);\n"
    "end s;\n";

// Cells of a standard-cell library as a synthesis tool's netlist
// instantiates them, built here from the suite's primitives, after the
// package such a netlist begins with.
constexpr const char* kCells =
    "library IEEE;\n"
    "use IEEE.std_logic_1164.all;\n"
    "package CONV_PACK_top is\n"
    "-- define attributes\n"
    "attribute ENUM_ENCODING : STRING;\n"
    "end CONV_PACK_top;\n"
    "entity MUX2_X1 is\n  port (A, B, S : in std_logic; Z : out std_logic);\nend MUX2_X1;\n"
    "architecture s of MUX2_X1 is\n  signal sn, t1, t2 : std_logic;\nbegin\n"
    "  i : INV port map (sn, S);\n  a1 : AND_GATE port map (t1, A, sn);\n"
    "  a2 : AND_GATE port map (t2, B, S);\n  o : OR_GATE port map (Z, t1, t2);\nend s;\n"
    "entity FA_X1 is\n  port (A, B, CI : in std_logic; S, CO : out std_logic);\nend FA_X1;\n"
    "architecture s of FA_X1 is\n  signal g, p, c : std_logic;\nbegin\n"
    "  u_x : XOR_GATE port map (S, A, B, CI);\n  u_g : AND_GATE port map (g, A, B);\n"
    "  u_p : OR_GATE port map (p, A, B);\n  u_c : AND_GATE port map (c, p, CI);\n"
    "  u_co : OR_GATE port map (CO, g, c);\nend s;\n"
    "entity DFFR_X1 is\n  port (D, CK, RN : in std_logic; Q : out std_logic);\nend DFFR_X1;\n"
    "architecture s of DFFR_X1 is\nbegin\n  f : DFF1 port map (Q, D, CK, '1', RN);\nend s;\n";

const Design kDesigns[] = {
    {"gates", "",
     "entity top is\n"
     "  port (a, b, c : in std_logic; y : out std_logic_vector(7 downto 0); k : out std_logic);\n"
     "end top;\n"
     "architecture s of top is\n"
     "begin\n"
     "  g0 : AND_GATE generic map (-1 + 3, 4) port map (y(0), a, b, c);\n"
     "  g1 : NAND_GATE generic map (2) port map (y(1), a, b, c);\n"
     "  g2 : OR_GATE port map (y(2), a, b, c);\n"
     "  g3 : NOR_GATE generic map (-(-1), 1 - (-1)) port map (y(3), a, b, c);\n"
     "  g4 : XOR_GATE port map (y(4), a, b, c);\n"
     "  g5 : XNOR_GATE port map (y(5), a, b, c);\n"
     "  g6 : INV port map (y(6), a);\n"
     "  g7 : BUF port map (y(7), b);\n"
     "  g8 : NAND_GATE port map (k, a, '1', c);\n"
     "end s;\n",
     "a b c", "y(7) y(6) y(5) y(4) y(3) y(2) y(1) y(0) k"},
    {"hierarchy", kHalfAdder,
     // Two levels: full adders of half adders, chained through a bus.
     "entity full is\n"
     "  generic (t1, t2 : integer);\n"
     "  port (a, b, ci : in std_logic; s, co : out std_logic);\n"
     "end full;\n"
     "architecture s of full is\n"
     "  component half generic (t : integer); port (a, b : in std_logic; s, c : out std_logic); end component;\n"
     "  signal p, c1, c2 : std_logic;\n"
     "begin\n"
     "  h1 : half generic map (t1) port map (a, b, p, c1);\n"
     "  h2 : half generic map (-t2 + 2 * t1) port map (p, ci, s, c2);\n"
     "  o : OR_GATE generic map (t2, t1) port map (co, c1, c2);\n"
     "end s;\n"
     "entity top is\n"
     "  port (a, b : in std_logic_vector(2 downto 0); ci : in std_logic;\n"
     "        s : out std_logic_vector(2 downto 0); co : out std_logic);\n"
     "end top;\n"
     "architecture s of top is\n"
     "  component full generic (t1, t2 : integer);\n"
     "    port (a, b, ci : in std_logic; s, co : out std_logic); end component;\n"
     "  signal c : std_logic_vector(1 downto 0);\n"
     "begin\n"
     "  f0 : full generic map (3, -1) port map (a(0), b(0), ci, s(0), c(0));\n"
     "  f1 : full generic map (-(-2), 4) port map (a(1), b(1), c(0), s(1), c(1));\n"
     "  f2 : full generic map (1, 1) port map (a(2), b(2), c(1), s(2), co);\n"
     "end s;\n",
     "a(2) a(1) a(0) b(2) b(1) b(0) ci", "s(2) s(1) s(0) co"},
    {"buses", "",
     // Vector ports of a sub-entity bound to slices in both directions.
     "entity swap is\n"
     "  port (a : in std_logic_vector(1 downto 0); y : out std_logic_vector(0 to 1));\n"
     "end swap;\n"
     "architecture s of swap is\n"
     "begin\n"
     "  i0 : INV port map (y(0), a(0));\n"
     "  b1 : BUF port map (y(1), a(1));\n"
     "end s;\n"
     "entity top is\n"
     "  port (v : in std_logic_vector(3 downto 0); y : out std_logic_vector(0 to 3); z : out std_logic);\n"
     "end top;\n"
     "architecture s of top is\n"
     "  component swap port (a : in std_logic_vector(1 downto 0); y : out std_logic_vector(0 to 1)); end component;\n"
     "  signal m : std_logic_vector(3 downto 0);\n"
     "begin\n"
     "  u0 : swap port map (v(3 downto 2), m(1 downto 0));\n"
     "  u1 : swap port map (a => v(1 downto 0), y => m(3 downto 2));\n"
     "  u2 : swap port map (m(3 downto 2), y(2 to 3));\n"
     "  u3 : swap port map (a(1) => m(0), a(0) => m(1), y => y(0 to 1));\n"
     "  g : XOR_GATE port map (z, m(3), m(2), m(1), m(0));\n"
     "end s;\n",
     "v(3) v(2) v(1) v(0)", "y(0) y(1) y(2) y(3) z"},
    {"wired", "",
     // Tri-state drivers on one net, one of them inside a sub-entity.
     "entity drv is\n"
     "  port (a, en : in std_logic; y : out std_logic);\n"
     "end drv;\n"
     "architecture s of drv is\n"
     "  signal n : std_logic;\n"
     "begin\n"
     "  i : INV port map (n, a);\n"
     "  t : BUFIF1 port map (y, n, en);\n"
     "end s;\n"
     "entity top is\n"
     "  port (a, b, e1, e2, e3 : in std_logic; w, f : out std_logic);\n"
     "end top;\n"
     "architecture s of top is\n"
     "  component drv port (a, en : in std_logic; y : out std_logic); end component;\n"
     "  signal bus1 : std_logic;\n"
     "begin\n"
     "  t1 : BUFIF1 port map (bus1, a, e1);\n"
     "  t2 : BUFIF0 port map (bus1, b, e2);\n"
     "  d : drv port map (b, e3, bus1);\n"
     "  o : BUF port map (w, bus1);\n"
     "  t3 : BUFIF1 port map (f, a, e1);\n"
     "  t4 : BUFIF1 port map (f, b, e3);\n"
     "end s;\n",
     "a b e1 e2 e3", "w f"},
    {"open", kHalfAdder,
     // Unused outputs left open, positionally and by name.
     "entity top is\n"
     "  port (a, b, c : in std_logic; s, k : out std_logic);\n"
     "end top;\n"
     "architecture s of top is\n"
     "  component half generic (t : integer); port (a, b : in std_logic; s, c : out std_logic); end component;\n"
     "  signal p : std_logic;\n"
     "begin\n"
     "  h1 : half generic map (2) port map (a, b, p, open);\n"
     "  h2 : half generic map (1) port map (a => p, b => c, s => s, c => open);\n"
     "  h3 : half generic map (4) port map (a => a, b => c, s => open, c => k);\n"
     "end s;\n",
     "a b c", "s k"},
    {"flipflops", "",
     // Two stages clocked together, one cleared and one set by rstn (held
     // low by the first two vectors).
     "entity top is\n"
     "  port (d, ck, rstn : in std_logic; q, r : out std_logic);\n"
     "end top;\n"
     "architecture s of top is\n"
     "  signal n, p, m : std_logic;\n"
     "begin\n"
     "  b : BUF port map (n, d);\n"
     "  f1 : DFF1 generic map (2, 3) port map (p, n, ck, '1', rstn);\n"
     "  f2 : DFF1 port map (m, p, ck, rstn, '1');\n"
     "  o : BUF port map (q, p);\n"
     "  i : INV port map (r, m);\n"
     "end s;\n",
     "d ck rstn", "q r"},
    {"synthesis", kCells,
     // A netlist as a synthesis tool writes it: its own package declaring
     // the encoding attribute, the cells as components, a sub-block whose
     // indexed formals are named like the architecture's own ports (the two
     // bits crossed), a slice formal and registered outputs.
     "library IEEE;\n"
     "use IEEE.std_logic_1164.all;\n"
     "use work.CONV_PACK_top.all;\n"
     "entity adder2 is\n"
     "  port (a, b : in std_logic_vector(1 downto 0); ci : in std_logic; s : out std_logic_vector(1 downto 0); "
     "co : out std_logic);\n"
     "end adder2;\n"
     "architecture SYN_rpl of adder2 is\n"
     "  component FA_X1\n    port (A, B, CI : in std_logic; S, CO : out std_logic);\n  end component;\n"
     "  signal carry_1 : std_logic;\n"
     "begin\n"
     "  U1 : FA_X1 port map (A => a(0), B => b(0), CI => ci, S => s(0), CO => carry_1);\n"
     "  U2 : FA_X1 port map (A => a(1), B => b(1), CI => carry_1, S => s(1), CO => co);\n"
     "end SYN_rpl;\n"
     "library IEEE;\n"
     "use IEEE.std_logic_1164.all;\n"
     "use work.CONV_PACK_top.all;\n"
     "entity top is\n"
     "  port (a, b : in std_logic_vector(1 downto 0); sel, ci, ck, rstn : in std_logic; "
     "y, s, q : out std_logic_vector(1 downto 0); co : out std_logic);\n"
     "end top;\n"
     "architecture SYN of top is\n"
     "  component MUX2_X1\n    port (A, B, S : in std_logic; Z : out std_logic);\n  end component;\n"
     "  component DFFR_X1\n    port (D, CK, RN : in std_logic; Q : out std_logic);\n  end component;\n"
     "  component adder2\n"
     "    port (a, b : in std_logic_vector(1 downto 0); ci : in std_logic; s : out std_logic_vector(1 downto 0); "
     "co : out std_logic);\n"
     "  end component;\n"
     "  signal n_y : std_logic_vector(1 downto 0);\n"
     "begin\n"
     "  U3 : MUX2_X1 port map (A => a(0), B => b(0), S => sel, Z => n_y(0));\n"
     "  U4 : MUX2_X1 port map (A => a(1), B => b(1), S => sel, Z => n_y(1));\n"
     "  add : adder2 port map (a(1) => a(0), a(0) => a(1), b(1 downto 0) => b, ci => ci, s => s, co => co);\n"
     "  R0 : DFFR_X1 port map (D => n_y(0), CK => ck, RN => rstn, Q => q(0));\n"
     "  R1 : DFFR_X1 port map (D => n_y(1), CK => ck, RN => rstn, Q => q(1));\n"
     "  y <= n_y;\n"
     "end SYN;\n",
     "a(1) a(0) b(1) b(0) sel ci ck rstn", "y(1) y(0) s(1) s(0) q(1) q(0) co"},
};

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The print file's values of each vector after the first (the state before
// the first line), a conflict written as X.
std::vector<std::string> printed_values(const std::string& print) {
  std::vector<std::string> rows;
  std::stringstream in(print);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("--", 0) == 0) continue;
    std::stringstream fields(line);
    std::string vector, time, values;
    if (!(fields >> vector >> time >> values)) continue;
    for (char& c : values)
      if (c == 'C') c = 'X';
    rows.push_back(values);
  }
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class VhccGhdlSimulation : public testing::TestWithParam<Design> {};

TEST_P(VhccGhdlSimulation, KypLsimPrintsWhatGhdlSimulates) {
  if (!fs::exists(kyp::test::bin("flatr")) || !fs::exists(kyp::test::bin("kyp_lsim")))
    GTEST_SKIP() << "flatr or kyp_lsim not installed";
  if (!have("ghdl") || !have("python3")) GTEST_SKIP() << "ghdl or python3 missing: no GHDL simulation to compare";
  const Design& d = GetParam();
  kyp::test::TempDir dir;
  const std::string source = std::string(d.library) + d.source;
  kyp::test::write_file(dir / "top.vhd", source);

  std::stringstream names(d.inputs);
  std::vector<std::string> inputs;
  for (std::string n; names >> n;) inputs.push_back(n);
  std::mt19937 random(1993);
  std::string vectors = std::string(d.inputs) + "\n";
  for (int v = 0; v < 64; ++v) {
    for (const std::string& in : inputs)  // a reset input is low for the first two vectors only
      vectors += static_cast<char>(in == "rstn" ? (v < 2 ? '0' : '1') : '0' + (random() & 1));
    vectors += "\n";
  }
  kyp::test::write_file(dir / "top.vec", vectors);
  kyp::test::write_file(dir / "top.ord", std::string(d.outputs) + "\n");

  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  const char* path = std::getenv("PATH");
  opt.env["PATH"] = (kyp::test::kyp_root() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
  auto r = kyp::test::run({kyp::test::bin("vhcc"), "top.vhd"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = kyp::test::run({kyp::test::bin("kyp_lsim"), "top", "-spt", "out.spt", "-log_file", "null"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> kyp = printed_values(kyp::test::read_file(dir / "out.spt"));

  r = kyp::test::run({"python3", (kyp::test::source_dir() / "vhcc" / "tests" / "data" / "ghdl_sim.py").string(),
                      dir.path().string(), "top.vhd", "top.vec", "ghdl.txt"},
                     opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> ghdl = lines_of(kyp::test::read_file(dir / "ghdl.txt"));
  ASSERT_EQ(ghdl.size(), 64u);
  ASSERT_EQ(kyp.size(), ghdl.size()) << kyp::test::read_file(dir / "out.spt");
  for (size_t v = 0; v < ghdl.size(); ++v)
    EXPECT_EQ(kyp[v], ghdl[v]) << "vector " << v + 1 << ": " << vectors.substr(0, vectors.find('\n')) << " = "
                               << lines_of(vectors)[v + 1];
}

INSTANTIATE_TEST_SUITE_P(Designs, VhccGhdlSimulation, testing::ValuesIn(kDesigns),
                         [](const testing::TestParamInfo<Design>& i) { return std::string(i.param.name); });

}  // namespace
