// The older spec text reader on fixture files: directives, includes,
// comments and assignments, the cells they make, the conversion into an SDB
// file, and the refusals of include cycles and over-long words.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/spec/spec_specfile.h"
#include "tester/spec/tests/spec_sdb_support.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

struct SpecText : ::testing::Test {
  void SetUp() override { ss_statusClear(0); }
  void TearDown() override { ss_statusClear(0); }
  kyp::test::TempDir dir;

  // Reads file into a new instance the way ss_open leaves it: its path and
  // open stream set. Standard error goes to *err.
  SpecInstance* read(const fs::path& file, SpecStatus* st, std::string* err) {
    SpecInstance* in = nullptr;
    ss_instance(&in);
    in->path = strdup(file.c_str());
    in->file = std::fopen(file.c_str(), "r");
    EXPECT_NE(in->file, nullptr);
    testing::internal::CaptureStderr();
    *st = ss_readSPECfile(in, in->file);
    *err = testing::internal::GetCapturedStderr();
    return in;
  }
};

SpecSymbol* var(SpecInstance* in, const char* name) {
  SpecSymbol* v = nullptr;
  ss_lookupSpec(in, name, nullptr, &v);
  return v;
}

int set_of(SpecInstance* in, const char* name) {
  SpecSymbol* sh = in->sheets[0];
  for (int j = 0; j < sh->setCount; ++j) {
    std::string full = sh->sets[j]->name;
    if (full.substr(full.find(':') + 1) == name) return j;
  }
  return -1;
}

struct Cell {
  const char* variable;
  const char* set;
  double value;  // current value at site 0 and nominal
  int unit;
};

void expect_cells(SpecInstance* in, const std::vector<Cell>& cells) {
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::string(c.variable) + " in " + c.set);
    SpecSymbol* v = var(in, c.variable);
    ASSERT_NE(v, nullptr);
    int set = set_of(in, c.set);
    ASSERT_GE(set, 0);
    SpecValue x{}, n{};
    sym_getValue(v, set, 0, &x);
    sym_getNom(v, set, &n);
    EXPECT_DOUBLE_EQ(x.value, c.value);
    EXPECT_DOUBLE_EQ(n.value, c.value);
    EXPECT_EQ(v->valueKind, c.unit);
  }
}

TEST_F(SpecText, DirectivesIncludesAndComments) {
  fs::path main = dir.path() / "board.spec";
  fs::path inc = dir.path() / "levels.inc";
  std::string longSet(120, 's');
  std::string longInclude(130, 'f');
  kyp::test::write_file(inc,
                        "! levels of the inputs\n"
                        "vih = 3.3V /* input high */\n"
                        "#include \"" + main.string() + "\"\n"   // a cycle through this file
                        "vil 0.2V\n");
  kyp::test::write_file(main,
                        "! SPEC text of a board\n"
                        "* a star comment\n"
                        "/* a block comment\n"
                        "   vcc = 99 is no assignment here */\n"
                        "   vcc = 5 ! supply voltage\n"
                        "\tiol = 2a\n"
                        "tper 10ns\n"
                        "small = 1e-3;\n"
                        "tfreq = 1/tper ; the frequency\n"
                        "diff = 2-1\n"
                        "broken = 3+*2\n"   // a syntax error does not stop the reading
                        "#include \"" + inc.string() + "\"\n"
                        "#include \"" + main.string() + "\"\n"      // includes itself
                        "#include \"" + (dir.path() / "missing.spec").string() + "\"\n"
                        "#include \"" + longInclude + "\"\n"
                        "#verylongdirective fast\n"
                        "#ifdef " + longSet + "\n"
                        "#ifdef fast\n"
                        "tper = 5ns\n"
                        "#endif\n"
                        "#if slow=1\n"
                        "tper = 20ns\n"
                        "#endif\n");
  SpecStatus st;
  std::string err;
  SpecInstance* in = read(main, &st, &err);
  EXPECT_EQ(st, 0) << ss_statusMsg();
  // Each refusal is reported once and reading goes on.
  std::string cant = "Error: can't open include file ";
  EXPECT_NE(err.find(cant + main.string() + "\n"), std::string::npos) << err;
  EXPECT_NE(err.find(cant + (dir.path() / "missing.spec").string() + "\n"), std::string::npos) << err;
  EXPECT_NE(err.find(cant + longInclude + "\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Error: directive word too long: verylongdirective\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Error: spec set name too long: " + longSet + "\n"), std::string::npos) << err;
  size_t cycles = 0;
  for (size_t p = err.find(cant + main.string()); p != std::string::npos; p = err.find(cant + main.string(), p + 1))
    ++cycles;
  EXPECT_EQ(cycles, 2u);

  // The sheet and sets: the default set "board" is removed (two sets made,
  // no else); "slow=1" became "slow_1".
  EXPECT_EQ(in->sheets[0]->name, "Global");
  ASSERT_EQ(in->sheets[0]->setCount, 2);
  EXPECT_EQ(set_of(in, "board"), -1);
  expect_cells(in, {{"vcc", "fast", 5, SPEC_INTEGER},
                    {"vcc", "slow_1", 5, SPEC_INTEGER},
                    {"iol", "fast", 2, SPEC_AMPS},
                    {"tper", "fast", 5e-9, SPEC_SECONDS},
                    {"tper", "slow_1", 20e-9, SPEC_SECONDS},
                    {"small", "fast", 1e-3, SPEC_REAL},
                    {"vih", "fast", 3.3, SPEC_VOLTS},
                    {"vil", "slow_1", 0.2, SPEC_VOLTS}});
  SpecSymbol* vcc = var(in, "vcc");
  EXPECT_STREQ(vcc->description, "supply voltage");
  EXPECT_STREQ(var(in, "vih")->description, "input high");
  EXPECT_EQ(var(in, "vcc.nom") , vcc);
  int d = 0;
  sym_getDefault(vcc, 0, &d);
  EXPECT_EQ(d, 6);
  // Expressions: rows of kind 1 with their text parsed in every set.
  for (const char* name : {"tfreq", "diff"}) {
    SpecSymbol* v = var(in, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(in->sheets[0]->items[v->sheetPosition]->type, ITEM_EXPRESSION) << name;
    const char* t = nullptr;
    sym_getExprString(v, 0, &t);
    EXPECT_STREQ(t, std::string(name) == "tfreq" ? "1/tper" : "2-1");
    SpecExpr* root = nullptr;
    sym_getExpr(v, 0, &root);
    EXPECT_NE(root, nullptr) << name;
  }
  ASSERT_NE(var(in, "broken"), nullptr);
  EXPECT_EQ(in->sheets[0]->items[var(in, "broken")->sheetPosition]->type, ITEM_EXPRESSION);
  EXPECT_EQ(var(in, "is"), nullptr);  // the block comment held no assignment
  // Converted: the path lost ".spec" and gained ".sdb", opened for writing.
  EXPECT_EQ(std::string(in->path), (dir.path() / "board.sdb").string());
  EXPECT_STREQ(in->mode, "w");
  ASSERT_NE(in->file, nullptr);
  EXPECT_TRUE(fs::exists(dir.path() / "board.sdb"));
  ss_free(in);
}

TEST_F(SpecText, ElseKeepsTheDefaultSetAndABareNameStops) {
  fs::path main = dir.path() / "chip.v1.txt";
  kyp::test::write_file(main,
                        "#ifdef A\n"
                        "x = 1\n"
                        "#else\n"
                        "x = 2\n"
                        "#endif\n");
  SpecStatus st;
  std::string err;
  SpecInstance* in = read(main, &st, &err);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(in->sheets[0]->setCount, 2);
  expect_cells(in, {{"x", "A", 1, SPEC_INTEGER}, {"x", "chip_v1", 2, SPEC_INTEGER}});
  EXPECT_EQ(std::string(in->path), (dir.path() / "chip.v1.sdb").string());
  ss_free(in);

  fs::path stop = dir.path() / "stop.spec";
  kyp::test::write_file(stop,
                        "a = 1\n"
                        "b = other_name\n"
                        "c = 3\n");
  in = read(stop, &st, &err);
  EXPECT_NE(var(in, "a"), nullptr);
  EXPECT_EQ(var(in, "b"), nullptr);
  EXPECT_EQ(var(in, "c"), nullptr);
  // Not turned into an SDB file: the path only lost its extension.
  EXPECT_EQ(std::string(in->path), (dir.path() / "stop").string());
  EXPECT_FALSE(fs::exists(dir.path() / "stop.sdb"));
  ss_free(in);

  // A dot of a directory is no extension.
  fs::create_directory(dir.path() / "rev.2");
  fs::path plain = dir.path() / "rev.2" / "plain";
  kyp::test::write_file(plain, "a = 1\n");
  in = read(plain, &st, &err);
  EXPECT_EQ(std::string(in->path), plain.string() + ".sdb");
  expect_cells(in, {{"a", "plain", 1, SPEC_INTEGER}});
  ss_free(in);
}

TEST_F(SpecText, LongLinesAreReadInPieces) {
  // A 600-character comment line is three pieces: only the first is a
  // comment; the others must not be taken for assignments with values.
  fs::path main = dir.path() / "long.spec";
  std::string line = "v = 1 !" + std::string(600, 'x') + "\n";
  kyp::test::write_file(main, line + "w = 2\n");
  SpecStatus st;
  std::string err;
  SpecInstance* in = read(main, &st, &err);
  ASSERT_NE(var(in, "v"), nullptr);
  EXPECT_EQ(std::string(var(in, "v")->description).size(), 255u - 7u);
  // The second piece ("xxx...") is a bare name: the reading stops there.
  EXPECT_EQ(var(in, "w"), nullptr);
  ss_free(in);
}

}  // namespace
