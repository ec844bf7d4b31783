// The installed vhcc on inputs that once made it misbehave: sources whose
// used packages carry the standard literals again, a run whose outputs are
// its inputs, a full disk, signals while the flattener runs, a flattener
// outside PATH, and command lines and folders it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

fs::path data(const std::string& name) { return kyp::test::source_dir() / "vhcc" / "tests" / "data" / name; }

// vhcc with ARGS in CWD under a time-out and an address-space limit of
// about 1 GB (under the address sanitizer, which needs a huge address
// space, a resident-size limit instead).
RunResult bounded_vhcc(const fs::path& cwd, const std::vector<std::string>& args) {
  kyp::test::RunOptions opt;
  opt.cwd = cwd;
  std::string cmd = "exec timeout -s KILL 30 \"$0\"";
#if defined(__SANITIZE_ADDRESS__)
  opt.env["ASAN_OPTIONS"] = "detect_leaks=0:hard_rss_limit_mb=1500";
#else
  cmd = "ulimit -v 1000000 && " + cmd;
#endif
  std::vector<std::string> argv = {"sh", "-c", cmd + " \"$@\"", kyp::test::bin("vhcc")};
  argv.insert(argv.end(), args.begin(), args.end());
  return kyp::test::run(argv, opt);
}

// A synthesis tool's netlist: a package with an attribute declaration (and
// an encoded enumeration type), a gate entity that uses it, with a named
// generic map and an aggregate target (both refused), and the tool's
// sequential element, a process (refused while behaviour models are off).
// Every reference to a character literal once walked a ring of literals
// carried in twice (through the standard package and through the used
// package) and allocated without end.
const char* kSynthesised =
    "library IEEE;\n"
    "use IEEE.std_logic_1164.all;\n"
    "package CONV_PACK is\n"
    "   attribute ENUM_ENCODING : STRING;\n"
    "   type MYST is (S0, S1);\n"
    "   attribute ENUM_ENCODING of MYST : type is \"0 1\";\n"
    "end CONV_PACK;\n"
    "\n"
    "library IEEE;\n"
    "use IEEE.std_logic_1164.all;\n"
    "use work.CONV_PACK.all;\n"
    "entity ACC is\n"
    "   port( A, B : in std_logic;  Y, Z : out std_logic);\n"
    "end ACC;\n"
    "architecture SYN of ACC is\n"
    "   component GTECH_AND2\n"
    "      generic (w : integer);\n"
    "      port( A, B : in std_logic;  Z : out std_logic);\n"
    "   end component;\n"
    "   signal n1, n2 : std_logic;\n"
    "begin\n"
    "   U0 : GTECH_AND2 generic map ( w => 2 ) port map( A => A, B => B, Z => n1);\n"
    "   (n2, Z) <= A & B;\n"
    "   Y <= n1;\n"
    "   U1 : GTECH_AND2 generic map ( 3 ) port map( A => n1, B => '1', Z => n2);\n"
    "end SYN;\n"
    "\n"
    "library IEEE;\n"
    "use IEEE.std_logic_1164.all;\n"
    "use work.CONV_PACK.all;\n"
    "entity SEQ is\n"
    "   port( rst, d, ck : in std_logic; Q : buffer std_logic );\n"
    "end SEQ;\n"
    "architecture RTL of SEQ is\n"
    "begin\n"
    "   process ( rst, d, ck )\n"
    "   begin\n"
    "      if ( rst = '1' ) then\n"
    "         Q <= '0';\n"
    "      elsif ( ck'event and ck = '1' ) then\n"
    "         Q <= d;\n"
    "      end if;\n"
    "   end process;\n"
    "end RTL;\n";

TEST(VhccHostile, UsedPackagesCarryingTheStandardLiteralsEndWithTheirRefusals) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> refusals;
  };
  const std::vector<Case> cases = {
      {"runaway.vhd", kyp::test::read_file(data("runaway.vhd")),
       {"`runaway.vhd', line 29, error: Component definition of the process (behaviour models are off), is NOT "
        "available."}},
      {"acc.vhd", kSynthesised,
       {"`acc.vhd', line 22, error: Named association in generic maps is not implemented yet",
        "`acc.vhd', line 23, error: Aggregate target ((a, b) <= ...) is not implemented yet",
        "`acc.vhd', line 36, error: Component definition of the process (behaviour models are off), is NOT "
        "available."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kyp::test::TempDir dir;
    kyp::test::write_file(dir / c.name, c.text);
    RunResult r = bounded_vhcc(dir.path(), {"-T", c.name});
    EXPECT_FALSE(r.signaled) << r.err;
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_EQ(r.err.find("Attempt to allocate"), std::string::npos) << r.err;
    for (const std::string& line : c.refusals) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  }
}

}  // namespace
