// Type checking against GHDL: small VHDL-93 designs inside the dialect
// (bit and bit_vector ports, processes with sensitivity lists), analysed by
// `ghdl -a --std=93 -Werror=runtime-error` and compiled by `vhcc -x` in a
// scratch folder. Legal designs: both accept; vhcc reports no "error:" or
// "abort:" line but, for an architecture with a process, the model that no
// file provides (error 4, behaviour models off), and a structural one gets
// its .smo and .sms. Illegal designs: both refuse, and vhcc gives the
// expected message (its table text; the lines carry no code).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

// One design and the verdict expected of it. All three pointers are read without a null check, and
// CorpusAgreesCaseByCase treats every entry alike, so adding a case takes a table row and no new
// test code.
struct Case {
  // Shown by SCOPED_TRACE in a failure report and used nowhere else, so it should be unique enough
  // to find the row by.
  const char* name;
  // The whole text of e.vhd. The design unit has to be called e, because the outputs looked for
  // afterwards are e.smo and e.sms.
  const char* source;
  // An illegal design needs a substring of what vhcc prints, not a full line. The duplicate-case
  // entry stops at "Last reference to the same case was", so whatever follows those words is not
  // compared. It must be "" and not null for a legal design, since the first character is read to
  // tell the two kinds apart.
  const char* message;  // empty: legal
};

// The legal designs come first, then the illegal ones. Each source repeats the same entity e,
// whose ports a, b, c, clk, y and z serve all the bodies, so a case differs only in its
// architecture. The legal bodies sit on the edge of a rule: v(3 downto 0) := v(5 downto 2) copies
// four elements onto a range that shares elements 3 and 2 with its source, and a & b joins 4 + 4
// bits to fill the eight of v. An illegal body breaks one: v(5) lies outside 3 downto 0.
const std::vector<Case> kCases = {
    {"slice_overlap", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit_vector(7 downto 0);\n"
         "  begin\n"
         "    v(3 downto 0) := v(5 downto 2);\n"
         "    y <= v(0);\n"
         "  end process;\n"
         "end x;\n"
         "",
     ""},
    {"aggr_others", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit_vector(3 downto 0);\n"
         "  begin\n"
         "    v := (others => '0');\n"
         "    v := (0 => '1', others => '0');\n"
         "    z <= v;\n"
         "  end process;\n"
         "end x;\n"
         "",
     ""},
    {"concat", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit_vector(7 downto 0);\n"
         "  begin\n"
         "    v := a & b;\n"
         "    y <= v(7);\n"
         "  end process;\n"
         "end x;\n"
         "",
     ""},
    {"int_case_if", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable i : integer;\n"
         "  begin\n"
         "    i := 2;\n"
         "    case i is when 0 => y <= '0'; when 1 to 3 => y <= '1'; when others => y <= c; end case;\n"
         "    if i > 1 then i := 0; end if;\n"
         "  end process;\n"
         "end x;\n"
         "",
     ""},
    {"enums", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "  type st is (s0, s1);\n"
         "  type ch is ('x', 'w');\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable s : st;\n"
         "    variable h : ch;\n"
         "  begin\n"
         "    s := s1;\n"
         "    h := 'x';\n"
         "    if s = s0 then y <= '1'; end if;\n"
         "  end process;\n"
         "end x;\n"
         "",
     ""},
    {"static_const", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "  constant k : integer := 2 * 3 + 1;\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable i : integer;\n"
         "  begin\n"
         "    i := k;\n"
         "    y <= c;\n"
         "  end process;\n"
         "end x;\n"
         "",
     ""},
    {"event", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "  begin\n"
         "    if clk'event and clk = '1' then y <= c; end if;\n"
         "  end process;\n"
         "end x;\n"
         "",
     ""},
    {"concurrent", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "  signal m : bit;\n"
         "begin\n"
         "  m <= c;\n"
         "  y <= m;\n"
         "  z <= a;\n"
         "end x;\n"
         "",
     ""},
    {"e11_undeclared", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "  begin\n"
         "    y <= q;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: Variable q is undeclared"},
    {"e10_redeclared", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit;\n"
         "    variable v : bit;\n"
         "  begin\n"
         "    y <= c;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: \"v\" has already been declared as a variable"},
    {"e23_type_mark_variable", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit;\n"
         "    variable w : v;\n"
         "  begin\n"
         "    y <= c;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: Type identifier is expected.  \"v\" is a variable"},
    {"e72_assign_signal", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "  begin\n"
         "    y := c;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: To assign values to a signal or a port, use signal assignment"},
    {"e78_sig_to_variable", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit;\n"
         "  begin\n"
         "    v <= c;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: To assign values to a variable, use a variable assignment"},
    {"e122_vector_if", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "  begin\n"
         "    if a then y <= c; end if;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: The condition of the if/elsif statement is evaluated to a vector"},
    {"e138_dup_case", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable i : integer;\n"
         "  begin\n"
         "    case i is when 1 => y <= c; when 1 => y <= c; when others => null; end case;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: Duplicated case: 1. Last reference to the same case was"},
    {"e90_dup_aggr_index", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit_vector(3 downto 0);\n"
         "  begin\n"
         "    v := (0 => '1', 0 => '0', others => '0');\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: Index 0 has been associated with more than one value"},
    {"e96_index_range", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit_vector(3 downto 0);\n"
         "  begin\n"
         "    v(5) := '1';\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: The index or constraint is not in the range of v's base type"},
    {"e97_slice_direction", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit_vector(3 downto 0);\n"
         "  begin\n"
         "    v(0 to 1) := \"00\";\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: Null slice detected."},
    {"e95_signal_in_process", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    signal s : bit;\n"
         "  begin\n"
         "    y <= c;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: Signal declaration is not allowed in processes."},
    {"e55_unconstrained", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "  signal s : bit_vector;\n"
         "begin\n"
         "end x;\n"
         "",
     "error: Bit_vector is a unconstrained type."},
    {"e119_const_type", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "  constant k : integer := '1';\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "  begin\n"
         "    y <= c;\n"
         "  end process;\n"
         "end x;\n"
         "",
     "error: Type of the value in the constant declaration is not correct"},
    {"e140_positional_after_named", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "  component g port (o : out bit; i : in bit); end component;\n"
         "begin\n"
         "  u : g port map (o => y, c);\n"
         "end x;\n"
         "",
     "error: Positional associations must precede all named associations"},
    {"e25_undeclared_call", "entity e is port (a, b : in bit_vector(3 downto 0); c, clk : in bit; y : out bit; z : out bit_vector(3 downto 0)); end e;\n"
         "architecture x of e is\n"
         "begin\n"
         "  process (a, b, c, clk)\n"
         "    variable v : bit;\n"
         "  begin\n"
         "    v := f(c);\n"
         "  end process;\n"
         "end x;\n",
     "error: f is not an array, a type identifier or a function name"},
};

// vhcc's error and abort lines other than the missing process model.
std::vector<std::string> hard_lines(const std::string& err) {
  // Keeps the order in which vhcc printed the lines. An empty result is what a legal design must
  // give.
  std::vector<std::string> out;
  // Start of the line being read; it moves past one newline per round.
  std::size_t at = 0;
  // Text that ends in a newline leaves at equal to the size, so no empty last line is examined,
  // and empty text skips the loop altogether.
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    // A last line without a newline runs to the end of the text. With "a\nb" the second round
    // finds no newline, end becomes 3 and at becomes 4, which ends the loop. If npos were kept,
    // end + 1 would wrap to 0 and the scan would start over without end.
    if (end == std::string::npos) end = err.size();
    // The newline itself is left out, so the lines print cleanly in a failure message.
    const std::string line = err.substr(at, end - at);
    // The two words are matched with their colon and space, anywhere in the line, because vhcc
    // puts the file name and line number in front of them. The excluded phrase is how vhcc reports
    // a process while behaviour models are off; without that exclusion each legal design with a
    // process would count as refused.
    if ((line.find("error: ") != std::string::npos || line.find("abort: ") != std::string::npos) &&
        line.find("Component definition of") == std::string::npos)
      out.push_back(line);
    at = end + 1;
  }
  return out;
}

// Runs the whole table in one test. The checks inside are EXPECT and not ASSERT, so a case that
// disagrees is reported and the later ones still run.
TEST(VhccGhdlTypeCheck, CorpusAgreesCaseByCase) {
  // The shell returns non-zero when it cannot find the program, so this one call tells whether
  // GHDL can be used. It is made once, before the loop, and not for each case.
  const bool have_ghdl = std::system("ghdl --version >/dev/null 2>&1") == 0;
  // The test goes on without GHDL instead of skipping, because vhcc's own verdicts can still be
  // checked against the table.
  if (!have_ghdl) std::fprintf(stderr, "ghdl not installed: the GHDL side is skipped\n");
  for (const Case& c : kCases) {
    // All cases share the same few check lines, so the name is what tells which design failed.
    SCOPED_TRACE(c.name);
    // A new folder for each case: every design is compiled as e.vhd, and an e.smo left by an
    // earlier one would otherwise satisfy the check for output files.
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / "e.vhd", c.source);
    // True when the message is empty; it then sets what is expected of both compilers.
    const bool legal = !*c.message;
    if (have_ghdl) {
      // The command changes into the scratch folder first, so that the library file GHDL writes on
      // analysis stays there. The -Werror option turns a warning about an error bound to happen at
      // run time into a refusal. Output is dropped, as only the exit status counts.
      const std::string cmd = "cd '" + dir.path().string() +
                              "' && ghdl -a --std=93 -Werror=runtime-error e.vhd >/dev/null 2>&1";
      // Compares two truth values, so it works both ways: a legal design must give status 0 and an
      // illegal one anything else.
      EXPECT_EQ(std::system(cmd.c_str()) == 0, legal);
    }
    kyp::test::RunOptions opt;
    // The source is named relative to this folder, and the .smo and .sms files are looked for
    // here.
    opt.cwd = dir.path();
    auto r = kyp::test::run({kyp::test::bin("vhcc"), "-x", "e.vhd"}, opt);
    // Used for legal designs only; an illegal one is searched for in the full error text below.
    const auto lines = hard_lines(r.err);
    // The verdict rests on the messages and not on the exit status, since a legal design with a
    // process still draws the error about its missing model.
    if (legal) {
      EXPECT_TRUE(lines.empty()) << r.err;
      // A plain, case-sensitive text search decides whether the design is structural, so a new
      // source must write "process" in lower case and must not use the word in a comment or a
      // name. In the present table only "concurrent" gets past this test among the legal designs.
      if (std::string(c.source).find("process") == std::string::npos) {
        // Both files of the pair must be there; their contents are not compared.
        EXPECT_TRUE(fs::exists(dir / "e.smo") && fs::exists(dir / "e.sms")) << r.err;
      }
    } else {
      // Further errors beside the expected one are accepted, as one mistake may lead vhcc to
      // report others.
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
}

}  // namespace
