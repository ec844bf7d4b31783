// Gate-level netlists as synthesis tools write them, through the installed
// vhcc: a package of the design's own declaring the encoding attribute and
// std_logic helpers, formals indexed like a port of the architecture,
// std_logic compared with character literals, statements the compiler
// refuses (each reported once with its file and line, the rest of the file
// compiled), delays it drops (a warning) and many copies of one labelled
// instance (linear, each element named apart).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

// Runs the installed compiler in `cwd` and returns its status and output. `args` is taken by
// value, so putting the program in front changes only this copy, and callers pass just options and
// file names.
RunResult vhcc(const fs::path& cwd, std::vector<std::string> args) {
  kyp::test::RunOptions opt;
  opt.cwd = cwd;
  // `getenv` gives null when the variable is unset, and a null pointer must not be appended to a
  // string, hence the fixed fallback on the next line.
  const char* path = std::getenv("PATH");
  // The installation's own bin folder goes first, so a program looked up by name is taken from
  // there before one of the same name elsewhere on the machine.
  opt.env["PATH"] = (kyp::test::kyp_root() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
  args.insert(args.begin(), kyp::test::bin("vhcc"));
  return kyp::test::run(args, opt);
}

// Counts matches by restarting the search one character after each hit, so overlapping ones count
// too: "aa" occurs twice in "aaa". An empty `what` still ends the loop, with the text's length
// plus one.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The package a synthesis tool writes before its netlist.
constexpr const char* kConvPack =
    "library IEEE;\n"
    "use IEEE.std_logic_1164.all;\n"
    "package CONV_PACK_top is\n"
    "-- define attributes\n"
    "attribute ENUM_ENCODING : STRING;\n"
    "-- define any necessary types\n"
    "type TYPE_STATE is (IDLE, RUN, DONE);\n"
    "attribute ENUM_ENCODING of TYPE_STATE : type is \"00 01 10\";\n"
    "subtype std_logic_word is std_logic_vector(1 downto 0);\n"
    "end CONV_PACK_top;\n\n";

// One row of the table that `cases()` fills and `SynthesisFormsAndRefusals` runs. Initialisation
// is positional, so a new field must go into every row in the same place.
struct Case {
  const char* name;
  std::string source;
  std::vector<const char*> args;  // before the source
  // The exact exit status. A row that expects only a warning still has 0 here.
  int status;
  // Matched as substrings. They carry line numbers counted from the newlines in `source`, so a
  // line added to a source shifts every number after it.
  std::vector<std::string> messages;  // each on standard error exactly once
  std::vector<std::string> absent;    // never on standard error
};

std::vector<Case> cases() {
  return {
      {"own_enum_encoding",
       std::string(kConvPack) +
           "library IEEE;\nuse IEEE.std_logic_1164.all;\nuse work.CONV_PACK_top.all;\n"
           "entity top is\n  port (a, b : in std_logic; y : out std_logic);\nend top;\n"
           "architecture SYN of top is\n  signal w : std_logic_word;\nbegin\n"
           "  U1 : AND_GATE port map (y, a, b);\nend SYN;\n",
       {},
       0,
       {},
       {"has already been declared", "error"}},
      {"indexed_formal",
       "entity sub is\n  port (a : in bit_vector(1 downto 0); y : out bit);\nend sub;\n"
       "architecture s of sub is\nbegin\n  g : AND_GATE port map (y, a(1), a(0));\nend s;\n"
       "entity top is\n  port (a : in bit_vector(1 downto 0); z, w : out bit);\nend top;\n"
       "architecture s of top is\n"
       "  component sub port (a : in bit_vector(1 downto 0); y : out bit); end component;\n"
       "begin\n"
       "  u1 : sub port map (a(1) => a(0), a(0) => a(1), y => z);\n"
       "  u2 : sub port map (a(1 downto 0) => a, y => w);\nend s;\n",
       {},
       0,
       {},
       {"Port name", "error"}},
      {"unknown_indexed_formal",
       "entity sub is\n  port (a : in bit_vector(1 downto 0); y : out bit);\nend sub;\n"
       "architecture s of sub is\nbegin\n  g : AND_GATE port map (y, a(1), a(0));\nend s;\n"
       "entity top is\n  port (a : in bit_vector(1 downto 0); z : out bit);\nend top;\n"
       "architecture s of top is\n"
       "  component sub port (a : in bit_vector(1 downto 0); y : out bit); end component;\n"
       "begin\n  u1 : sub port map (b(1) => a(0), a(0) => a(1), y => z);\nend s;\n",
       {"-x"},
       2,
       {"`n.vhd', line 14, error: Port name `b' is not defined in the component"},
       {"Port name `'"}},
      {"std_logic_comparison",
       "entity c is\n  port (a, d : in std_logic; y : out std_logic);\nend c;\n"
       "architecture s of c is\n  signal t : std_logic;\nbegin\n"
       "  p : process (a, d)\n  begin\n"
       "    if a = '1' then y <= d; elsif t /= '0' then y <= a; end if;\n"
       "  end process;\nend s;\n",
       {"-x"},
       4,
       {"`n.vhd', line 7, error: Component definition of process `p' (behaviour models are off), is NOT "
        "available."},
       {"Incompatible operand types", "___"}},
      {"recovery",
       "entity inv1 is\n  port (a : in bit; y : out bit);\nend inv1;\n"
       "architecture s of inv1 is\nbegin\n  g : INV port map (y, a);\nend s;\n"
       "entity t1 is\n  port (d : in bit_vector(1 downto 0); q : out bit_vector(1 downto 0));\nend t1;\n"
       "architecture s of t1 is\n"
       "  component inv1 port (a : in bit; y : out bit); end component;\n"
       "  signal d1, d0 : bit;\n"
       "begin\n"
       "  gen : for i in 0 to 1 generate\n    u : inv1 port map (d(i), q(i));\n  end generate;\n"
       "  u2 : entity work.inv1 port map (a => d(0), y => q(0));\n"
       "  (d1, d0) <= d;\n"
       "  c : if true generate\n    u : inv1 port map (d(1), q(1));\n  end generate c;\n"
       "  u3 : inv1 port map (d(1), q(1));\n"
       "end s;\n"
       "entity t2 is\n  port (a : in bit; y : out bit);\nend t2;\n"
       "architecture s of t2 is\nbegin\n  y <= a after 5 ns;\nend s;\n",
       {"-x"},
       2,
       {"`n.vhd', line 15, error: Generate statement (label : for ... generate) is not implemented yet",
        "`n.vhd', line 18, error: Entity instantiation (label : entity ...) is not implemented yet",
        "`n.vhd', line 19, error: Aggregate target ((a, b) <= ...) is not implemented yet",
        "`n.vhd', line 20, error: Generate statement (label : if ... generate) is not implemented yet",
        "`n.vhd', line 30, warning: The delay (after) of a signal assignment in an architecture is not "
        "implemented yet - ignored"},
       {"Incomplete program structure", "does not match", "Syntax error"}},
      {"named_call",
       "entity fn is port (y, z : out bit; a : in bit); end fn;\n"
       "architecture s of fn is\n"
       "  function f (i : in bit) return bit is begin return i; end f;\n"
       "begin\n"
       "  y <= f(i => a);\n"
       "  g : inv port map (z, a);\n"
       "end s;\n",
       {"-x"},
       2,
       {"`n.vhd', line 5, error: Named association in function calls is not implemented yet"},
       {}},
      {"delay_warning",
       "entity t2 is\n  port (a : in bit; y, z : out bit);\nend t2;\n"
       "architecture s of t2 is\nbegin\n  y <= a after 5 ns;\n  z <= a after 0 ns;\nend s;\n",
       {"-x"},
       0,
       {"`n.vhd', line 6, warning: The delay (after) of a signal assignment in an architecture is not "
        "implemented yet - ignored"},
       {"line 7"}},
  };
}

TEST(VhccNetlists, SynthesisFormsAndRefusals) {
  if (!fs::exists(kyp::test::bin("flatr"))) GTEST_SKIP() << "flatr not installed";
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new directory for each row: the first two both produce `top.ckt`, so in a shared one the
    // second could pass on the file left by the first.
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "n.vhd", c.source);
    // Copies the row's options into owned strings; the source name is added after them, so options
    // precede the file on the command line.
    std::vector<std::string> args(c.args.begin(), c.args.end());
    args.push_back("n.vhd");
    const RunResult r = vhcc(dir.path(), args);
    // EXPECT rather than ASSERT, so a wrong status still lets the message checks below run and
    // show what was printed.
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    for (const std::string& m : c.messages) EXPECT_EQ(count_of(r.err, m), 1u) << m << "\n" << r.err;
    for (const std::string& m : c.absent) EXPECT_EQ(r.err.find(m), std::string::npos) << m << "\n" << r.err;
    // Only successful rows without options must leave a circuit. It is named after the top entity,
    // so such a row has to call that entity `top`.
    if (c.status == 0 && c.args.empty()) {
      EXPECT_TRUE(fs::exists(dir / "top.ckt")) << r.out;
    }
  }
}

// A label repeated on thousands of instances: every element gets a name of
// its own ("U1", "U1_2" ... "U1_3000") and the run stays linear.
TEST(VhccNetlists, ManyCopiesOfOneLabel) {
  if (!fs::exists(kyp::test::bin("flatr"))) GTEST_SKIP() << "flatr not installed";
  // The number is also written out in the port range `1 to 3000` and in the names `U1_3000` and
  // `U1_3001` below; change them together.
  constexpr int kCopies = 3000;
  std::string source = "entity rep is port (a : in bit; y : out bit_vector(1 to 3000)); end rep;\n"
                       "architecture s of rep is\nbegin\n";
  // Each copy drives its own bit of `y`, so the instances share a label but no output net.
  for (int i = 1; i <= kCopies; ++i) source += "  u1 : INV port map (y(" + std::to_string(i) + "), a);\n";
  source += "end s;\n";
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "rep.vhd", source);
  const RunResult r = vhcc(dir.path(), {"rep.vhd"});
  // Stops here on failure, because the checks below need the files of a finished run. The error
  // text is cut since it can hold thousands of warnings.
  ASSERT_EQ(r.status, 0) << r.out << r.err.substr(0, 2000);
  // The first use of the label is legitimate and each later one is warned about: 3000 copies give
  // 2999 warnings.
  EXPECT_EQ(count_of(r.err, "warning: \"u1\" has already been declared as a label"),
            static_cast<std::size_t>(kCopies - 1));
  const std::string nnm = kyp::test::read_file(dir / "rep.nnm");
  // The leading spaces and the newline pin down the whole name; without the newline, `U1` would
  // also match inside `U1_2`.
  EXPECT_NE(nnm.find("  U1\n"), std::string::npos);
  EXPECT_NE(nnm.find("  U1_2\n"), std::string::npos);
  EXPECT_NE(nnm.find("  U1_3000\n"), std::string::npos);
  // The plain name counts as the first, so copy n ends in `_n` and the last is `U1_3000`. A
  // `U1_3001` would mean a skipped number or an extra element.
  EXPECT_EQ(nnm.find("  U1_3001\n"), std::string::npos);
}

}  // namespace
