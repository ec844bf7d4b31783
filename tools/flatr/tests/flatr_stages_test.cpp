// The expansion, generic and output stages on their own edges: postfix
// expressions, register names of the flat map, pin reordering by position
// and by name, pin-count checks, undeclared generics, an entity that holds
// itself, and whole runs on damaged files that must end with a complete
// set of new files or leave the old ones untouched.
#include <random>

#include "tools/flatr/flz_generics.h"
#include "tools/flatr/flz_outputs.h"
#include "tools/flatr/tests/flatr_test_util.h"

namespace {

using namespace flatrtest;

TEST(FlatrStages, PostfixExpressions) {
  const std::pair<const char*, int32_t> cases[] = {
      {"3 4 * 2 +", 14}, {"10 3 -", 7}, {"10 3 /", 3}, {"-5", -5}, {"-5 ", -5}, {"7 -2 *", -14},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"1 2 3 + +", 6}, {"7 q", -1}, {"", 0}};
  for (const auto& [text, value] : cases) {
    if (*text == '\0') continue;
    EXPECT_EQ(xrEvalPostfix(text), value) << text;
  }
}

TEST(FlatrStagesDeathTest, PostfixFaultsEndTheRun) {
  // An operator without operands and a stack deeper than 256 end the run
  // with status 255 and their own text; division by zero and results
  // outside 32 bits are fatal -715 with the text.
  std::string deep;
  for (int i = 0; i < 257; ++i) deep += "1 ";
  EXPECT_EXIT(xrEvalPostfix("4 +"), testing::ExitedWithCode(255), "Trying to pop off empty stack, exiting...\n");
  EXPECT_EXIT(xrEvalPostfix("-"), testing::ExitedWithCode(255), "Trying to pop off empty stack, exiting...\n");
  EXPECT_EXIT(xrEvalPostfix(deep), testing::ExitedWithCode(255), "Stack runs out of memory, exiting...\n");
  const std::string texts[] = {"1 0 /", "2147483647 1 +", "-2147483648 -1 /", "99999999999", "65536 65536 *"};
  for (const std::string& text : texts)
    EXPECT_EXIT(xrEvalPostfix(text), testing::ExitedWithCode(status_of(-715)),
                "Front end has generated wrong smo expr")
        << text;
}

TEST(FlatrStages, RegisterNamesOfTheFlatMap) {
  const std::pair<const char*, const char*> cases[] = {
      {"Q_REG@M3@O@M4@O", "Q[3,4]"}, {"u1.state_REG/x", "u1.state"}, {"cnt_REG", "cnt"},
      {"a/b_REG/c", "a/b"},          {"x_REG@M5", "x[5]"},          {"r_REG@M12@O", "r[12]"}};
  for (const auto& [name, mapped] : cases) {
    const auto got = FLZ_MapFunc(name);
    ASSERT_TRUE(got.has_value()) << name;
    EXPECT_EQ(*got, mapped) << name;
  }
  EXPECT_FALSE(FLZ_MapFunc("AND_3").has_value());
  EXPECT_FALSE(FLZ_MapFunc("a_REG/b/c").has_value());
}

// Declarations in another order, by position and by name; an undeclared
// generic reported once per entity; a BUF with three pins and a PULLUP
// with two.
TEST(FlatrStages, PinOrderGenericsAndPinCounts) {
  kyp::test::TempDir dir;
  ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "assoc"}).status, 0);
  const RunResult r = flatr(dir.path(), {"-m", "f", "atop"});
  ASSERT_EQ(r.status, 0) << r.err;
  const RunResult c = oracle(dir.path(), {"check", dir.path().string(), "atop"});
  EXPECT_EQ(c.status, 0) << c.out << c.err;
  const std::string log = kyp::test::read_file(dir / "flatr.log");
  auto count = [&](const std::string& s) {
    size_t n = 0;
    for (size_t at = log.find(s); at != std::string::npos; at = log.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Comp bb: KYP primitive buf requires 2 ports, too many portmaps specified."), 1u) << log;
  EXPECT_EQ(count("Generic map name Q, is not declared in model asub"), 1u) << log;
  EXPECT_EQ(count("pu"), 0u) << log;
  EXPECT_EQ(kyp::test::read_file(dir / "atop.fff"), "$ physical correspondence\n$ port correspondence\n"
                                                     "y   y ; \nz   z ; \nx   x ; \na   a ; \nb   b ; \n");
  // -m h: one map per entity, the port section appended to the top's only.
  ASSERT_EQ(flatr(dir.path(), {"-m", "h", "atop"}).status, 0);
  EXPECT_EQ(kyp::test::read_file(dir / "asub.fff"), "$ physical correspondence\n");
  EXPECT_EQ(kyp::test::read_file(dir / "atop.fff"), "$ physical correspondence\n$ port correspondence\n"
                                                     "y   y ; \nz   z ; \nx   x ; \na   a ; \nb   b ; \n");
}

// Name associations that do not fit leave the pins as they are (error
// -404 with the pin count); a name the entity lacks is fatal -721.
TEST(FlatrStages, NameAssociationFaults) {
  kyp::test::TempDir dir;
  ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "assocerr"}).status, 0);
  RunResult r = flatr(dir.path(), {"etop"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Too few name-association maps, element v1's definition nbr of port maps is 3."),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Too many name-association maps, element v2's definition nbr of port maps is 3."),
            std::string::npos) << r.err;
  r = flatr(dir.path(), {"ntop"});
  EXPECT_EQ(r.status, status_of(-721));
  EXPECT_NE(r.err.find("The Association name zz of element v1 in model 'ntop'"), std::string::npos) << r.err;
}

TEST(FlatrStages, UsedUnusedNetTakesThePortName) {
  kyp::test::TempDir dir;
  ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "unused"}).status, 0);
  const RunResult r = flatr(dir.path(), {"utop"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kyp::test::read_file(dir / "utop.nnm"),
            "    1\t    1     0     0\ty\n    2\t    0     1     0\ta\n    3\t    1     1     0\tu.i\n"
            "    1  b\n    2  u.g\n");
}

// A write that fails (here the file size limit, as on a full disk) ends
// the run with a fatal or the circuit writer's status 1, and the older
// outputs stay as they were.
TEST(FlatrStages, FailedWritesLeaveTheOldFiles) {
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  const fs::path bench = circuits / "iscas85" / "c880.bench";
  const fs::path source = circuits / "iscas85" / "c880.v";
  ASSERT_EQ(oracle(dir.path(), {"bench", dir.path().string(), "c880", bench.string(), source.string(), "flat"}).status, 0);
  for (const char* ext : {".ckt", ".nnm", ".nam"}) kyp::test::write_file(dir / (std::string("c880") + ext), "old");
  for (const char* limit : {"4", "12", "20"}) {
    const RunResult r = run_in(dir.path(), {"bash", "-c", std::string("trap '' XFSZ; ulimit -f ") + limit +
                                                              "; exec " + kyp::test::bin("flatr") + " c880"});
    EXPECT_TRUE(r.status == status_of(-713) || r.status == status_of(-709) || r.status == 1)
        << limit << " status " << r.status << r.err;
    for (const char* ext : {".ckt", ".nnm", ".nam"})
      EXPECT_EQ(bytes(dir / (std::string("c880") + ext)), "old") << limit << ext;
    for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

TEST(FlatrStages, EntityHoldingItselfIsFatal) {
  kyp::test::TempDir dir;
  ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "cycle"}).status, 0);
  const RunResult r = flatr(dir.path(), {"ctop"});
  EXPECT_EQ(r.status, status_of(-734));
  EXPECT_NE(r.err.find("Model c1 contains itself through component x_c1."), std::string::npos) << r.err;
  for (const char* ext : {".ckt", ".nnm", ".nam"}) EXPECT_FALSE(fs::exists(dir / (std::string("ctop") + ext)));
}

// Whole runs on damaged intermediate files: a complete run replaces every
// output, a rejected run all but the circuit (which goes), and any other end
// leaves the older files as they were, with no temporary file left.
TEST(FlatrStages, DamagedFilesNeverLeaveMixedOutputs) {
  const char* kinds[][2] = {{"wired", "wtop"}, {"assoc", "atop"}, {"supply", "stop"}};
  std::mt19937 rng(1812);
  for (const auto& [kind, top] : kinds) {
    kyp::test::TempDir dir;
    ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), kind}).status, 0);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().extension() == ".smo" || e.path().extension() == ".sms") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::map<fs::path, std::string> original;
    for (const fs::path& f : files) original[f] = bytes(f);
    for (int round = 0; round < 60; ++round) {
      for (const auto& [f, b] : original) kyp::test::write_file(f, b);
      const fs::path& f = files[rng() % files.size()];
      std::string b = original[f];
      if (round % 3 == 0) {
        b.resize(rng() % b.size());
      } else {
        for (int k = 0; k < 3; ++k) b[rng() % b.size()] = static_cast<char>(rng());
      }
      kyp::test::write_file(f, b);
      for (const char* ext : {".ckt", ".nnm", ".nam"}) kyp::test::write_file(dir / (std::string(top) + ext), "old");
      const RunResult r = flatr(dir.path(), {top});
      const std::string what = f.filename().string() + " round " + std::to_string(round);
      ASSERT_FALSE(r.signaled) << what;
      EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << what << r.err;
      EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << r.err;
      const bool ckt = fs::exists(dir / (std::string(top) + ".ckt"));
      const bool old_ckt = ckt && bytes(dir / (std::string(top) + ".ckt")) == "old";
      const bool old_nnm = bytes(dir / (std::string(top) + ".nnm")) == "old";
      const bool old_nam = bytes(dir / (std::string(top) + ".nam")) == "old";
      if (r.status == 0) {
        EXPECT_TRUE(ckt && !old_ckt && !old_nnm && !old_nam) << what;
      } else if (r.status == 2) {
        EXPECT_TRUE(!ckt && !old_nnm && !old_nam) << what;
      } else {
        EXPECT_TRUE(old_ckt && old_nnm && old_nam) << what << " status " << r.status << r.err;
        EXPECT_NE(r.status, 1) << what;
      }
      for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".tmp") << what << e.path();
    }
  }
}

}  // namespace
