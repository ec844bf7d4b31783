// The start-up alias file kyp_vhdl.init read by the installed vhcc: the
// banners, the warnings of bad entries and the syntax-error lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vhcc/tests/vh_front_status.h"

namespace {

std::string run_with_init(const std::string& init) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "kyp_vhdl.init", init);
  kyp::test::write_file(dir / "e.vhd", "entity e is end e;\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto res = kyp::test::run({kyp::test::bin("vhcc"), "-T", "-x", "e.vhd"}, opt);
  EXPECT_EQ(vh::test::front_status(res), 0) << res.err;
  return res.err;
}

const std::string kOpen = "\n>>>>>>>>>>>>>>>>>>>> Reading vhcc start-up file 'kyp_vhdl.init' ...\n\n";
const std::string kClose = "\n<<<<<<<<<<<<<<<<<<<< Finish reading vhcc start-up file 'kyp_vhdl.init'.\n\n";

TEST(VhccAliasFile, EntriesAndTheirWarnings) {
  struct Row {
    std::string init;
    std::string between;  // what is printed between the two banners
  };
  const std::vector<Row> rows = {
      {"$$$$$ # function-alias-section myedge up_edge ;", ""},
      {"$$$$$\n# function-alias-section\n bit up_edge\n;\n",
       "w***** External name 'bit' at line 4 is already a predefined name which\n"
       "       can not be aliased.\n"},
      {"$$$$$\n# type-alias-section\nword bit_vector;\nfoo up_edge;\n",
       "w***** Internal name 'up_edge' at line 4 is not a predefined type id.\n"},
      {"$$$$$\n# function-alias-section\nf1 bit;\n",
       "w***** Internal name 'bit' at line 3 is not a predefined function id.\n"},
      {"$$$$$\n# procedure-alias-section\np1 up_edge;\np2 inc;\n",
       "w***** Internal name 'up_edge' at line 3 is not a predefined procedure id.\n"},
      // Declared after the file is read: not yet predefined.
      {"$$$$$ # function-alias-section\nsh shift;\nst A0;\nt ns;\n",
       "w***** Internal name 'shift' at line 2 is not a predefined name which\n"
       "       can be aliased to.\n"
       "w***** Internal name 'A0' at line 3 is not a predefined name which\n"
       "       can be aliased to.\n"
       "w***** Internal name 'ns' at line 4 is not a predefined name which\n"
       "       can be aliased to.\n"},
      // A leading digit is skipped; the second entry sees the first alias.
      {"$$$$$ # function-alias-section 9edge up_edge; edge down_edge;\n",
       "w***** External name 'edge' at line 1 is already a predefined name which\n"
       "       can not be aliased.\n"},
      {"", "\nw***** Syntax error detected at line 1 of the alias file 'kyp_vhdl.init'.\n"
           "       The next token is ''.\n"},
      {"$$$$$\n# TYPE-ALIAS-SECTION word bit_vector;\n",
       "\nw***** Syntax error detected at line 2 of the alias file 'kyp_vhdl.init'.\n"
       "       The next token is 'TYPE'.\n"},
      // Aliases before the error stay; no recovery after it.
      {"$$$$$ # type-alias-section w bit_vector; ; x y;",
       "\nw***** Syntax error detected at line 1 of the alias file 'kyp_vhdl.init'.\n"
       "       The next token is ';'.\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.init);
    std::string err = run_with_init(r.init);
    EXPECT_EQ(err.substr(0, kOpen.size() + r.between.size() + kClose.size()), kOpen + r.between + kClose);
  }
}

// An aliased standard procedure is called by its new name: the scanner sees
// a procedure name and the parser reduces a procedure call (production 204);
// without the alias the same text is no procedure call.
TEST(VhccAliasFile, SourceCallsAProcedureByItsAlias) {
  const std::string source =
      "entity e is end e;\narchitecture a of e is signal s : bit_vector(3 downto 0); begin\n"
      "process begin bump(s); wait; end process;\nend a;\n";
  auto calls = [&](const std::string& init) {
    kyp::test::TempDir dir;
    if (!init.empty()) kyp::test::write_file(dir / "kyp_vhdl.init", init);
    kyp::test::write_file(dir / "e.vhd", source);
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    opt.env["YYDEBUG"] = "1";
    auto res = kyp::test::run({kyp::test::bin("vhcc"), "-T", "-x", "e.vhd"}, opt);
    int n = 0;
    for (auto p = res.out.find("reducing by rule 204 "); p != std::string::npos;
         p = res.out.find("reducing by rule 204 ", p + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(calls("$$$$$ # procedure-alias-section bump inc;\n"), 1);
  EXPECT_EQ(calls(""), 0);
}

TEST(VhccAliasFile, NoFileIsSilent) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "e.vhd", "entity e is end e;\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto res = kyp::test::run({kyp::test::bin("vhcc"), "-T", "-x", "e.vhd"}, opt);
  EXPECT_EQ(res.err.find("start-up"), std::string::npos) << res.err;
}

// The alias grammar's lists are left-recursive: a file of 20,000 sections
// and 100,000 entries never deepens the parser's stack (no stack message,
// no syntax error), and a 100,000-character name is read whole (its warning
// quotes it in full). The last alias is still usable.
TEST(VhccAliasFile, LongFilesAndLongNamesDoNotOverflow) {
  std::string init = "$$$$$\n";
  for (int s = 0; s < 20000; ++s) {
    init += "# procedure-alias-section\n";
    for (int e = 0; e < 5; ++e) init += "zz" + std::to_string(s * 5 + e) + " inc;\n";
  }
  const std::string long_name(100000, 'q');
  init += "# function-alias-section\nzzlong " + long_name + ";\n";
  init += "# procedure-alias-section\nbump inc;\n";
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "kyp_vhdl.init", init);
  kyp::test::write_file(dir / "e.vhd",
                        "entity e is end e;\narchitecture a of e is signal s : bit_vector(3 downto 0); begin\n"
                        "process begin bump(s); wait; end process;\nend a;\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto res = kyp::test::run({"timeout", "120", kyp::test::bin("vhcc"), "-T", "-x", "e.vhd"}, opt);
  EXPECT_EQ(vh::test::front_status(res), 0) << res.err.substr(0, 2000);
  EXPECT_EQ(res.err.find("Syntax error"), std::string::npos);
  EXPECT_EQ(res.err.find("overflow"), std::string::npos);
  const std::string warning =
      "w***** Internal name '" + long_name + "' at line 120003 is not a predefined name which\n";
  EXPECT_NE(res.err.find(warning), std::string::npos) << res.err.substr(0, 2000);
  EXPECT_EQ(res.err.find("External name"), std::string::npos) << res.err.substr(0, 2000);
}

}  // namespace
