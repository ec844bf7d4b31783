// Status word and error rows, spec symbols (names, values, spreading) and
// the instance made by ss_instance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/spec/spec_instance.h"
#include "tester/spec/spec_status.h"
#include "tester/spec/spec_symbol.h"

namespace {

// Exercises error reporting, name repair and symbol storage on their own, then the instance that
// brings them together. The status word and its log belong to no instance, so the fixture clears
// them around each test, and tests clear them again between checks that compare an exact status.
// The symbol test creates and releases its symbols by hand, while the instance test finds the
// built-in ones through the instance's hash table.
struct SpecFixture : ::testing::Test {
  void SetUp() override { SpecErrorClear(0); }
  void TearDown() override { SpecErrorClear(0); }
};

TEST_F(SpecFixture, ErrorRowsSetBitsAndCoordinates) {
  EXPECT_EQ(ss_status(), 0);
  SpecError1(13, "foo", nullptr);
  SpecError2(17, "12", "x y", nullptr);
  SpecSheetError(12, "1 +", 3, 1, 0, 0, nullptr);
  // Three reports leave two bits, so rows can share a bit and the status is a union. InfoLogCount
  // below still counts all three, and ss_statusMsg gives the latest.
  EXPECT_EQ(ss_status(), 0x40 | 0x100);
  EXPECT_STREQ(ss_statusMsg(), "Expression syntax error in '1 +'");
  const SpecSheetMsgRecord* r = SpecSheetMsg(0x40, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->text, "Expression syntax error in '1 +'");
  EXPECT_EQ(r->a, 1);  // coordinates {b, a, c, d}
  EXPECT_EQ(r->c, 3);
  EXPECT_EQ(SpecSheetMsg(0x40, 2), nullptr);
  EXPECT_EQ(InfoLogCount(2), 3);
  EXPECT_EQ(ss_statusClear(7), 7);
  EXPECT_EQ(ss_status(), 0);
  EXPECT_EQ(InfoLogCount(2), 0);
  // Each row's code equals its index, so a row inserted in the middle without renumbering the rest
  // fails here.
  for (int i = 0; i < SPEC_ERROR_ROWS; ++i) EXPECT_EQ(SpecErrorTable[i].code, i);
}

TEST_F(SpecFixture, NameRepairTable) {
  // The mode decides which characters pass: with 0 the colon in a:b becomes an underscore, with 2
  // it stays. A leading digit or a reserved word such as loop gets the prefix a_ instead.
  struct {
    const char* in;
    int mode;
    const char* out;
    bool reported;
  } cases[] = {
      {"9volts", 2, "a_9volts", true}, {"loop", 2, "a_loop", true}, {"x y", 2, "x_y", true},
      {"a:b", 0, "a_b", true},         {"a:b", 2, "a:b", false},    {"vdd", 0, "vdd", false},
      {"::", 0, "__", true},           {"[", 2, "_", true},
  };
  for (auto& c : cases) {
    // Without this, the bit from one repaired name would remain and make the later unchanged names
    // look reported.
    SpecErrorClear(0);
    std::string out;
    sym_fixName(c.in, c.mode, &out);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(ss_status() == 0x10000, c.reported) << c.in;
  }
  SpecErrorClear(0);
  std::string out;
  sym_fixName("9v", 2, &out);
  EXPECT_STREQ(ss_statusMsg(), "Invalid name \"9v\" is being converted to \"a_9v\".");
  // A null name counts as valid, while the reserved word EOF does not.
  EXPECT_EQ(sym_validName(nullptr, 0), 1);
  EXPECT_EQ(sym_validName("EOF", 0), 0);
  EXPECT_EQ(sym_nameContainsInvalidChar("", 0), 0);
  // A name that cannot be repaired within 509 characters stays as after the
  // character repair, without a report.
  SpecErrorClear(0);
  // At 601 characters the name is over the limit, so it keeps its leading digit.
  std::string longName = "1" + std::string(600, 'x');
  sym_fixName(longName.c_str(), 0, &out);
  EXPECT_EQ(out, longName);
  EXPECT_EQ(ss_status(), 0);
}

TEST_F(SpecFixture, SymbolCreationValuesAndSpread) {
  SpecSymbol* sp = sym_create("_spacer_sym12", SYM_VARIABLE, 0, nullptr);
  // The spacer name is not kept as given: its number 12 comes back as 10000 - 12 = 9988.
  EXPECT_EQ(sp->name, ".sym9988");
  SpecSymbol* c = sym_create("c", 16, std::nan(""), nullptr);
  // A NaN start value has no integer form, and the largest 32-bit int is stored for it.
  EXPECT_EQ(c->intValue, 2147483647);
  // For the one-letter name, 'c' is 99, 1 ^ 99 = 98, and 98 % 541 stays 98.
  EXPECT_EQ(sym_Hash(c), std::abs((1 ^ 'c') % 541));
  SpecSymbol* v = sym_create("v", SYM_VARIABLE, 1.5, nullptr);
  SpecValue x{};
  x.unit = 3;
  x.value = 7;
  sym_setValue(v, 2, 3, &x);
  SpecValue g{};
  sym_getValue(v, 0, 0, &g);
  EXPECT_EQ(g.unit, 1);
  EXPECT_EQ(g.value, 1.5);
  sym_getValue(v, 1, 2, &g);
  // Writing cell (2, 3) leaves the creation value at (0, 0) alone, and a cell that was not written
  // reads as undefined.
  EXPECT_TRUE(SpecIsUndefined(g.value));
  sym_getValue(v, 2, 3, &g);
  EXPECT_EQ(g.value, 7);
  sym_getValue(v, 5, 0, &g);
  EXPECT_EQ(g.unit, 9);
  sym_setExprString(v, 0, "");
  const char* t = nullptr;
  sym_getExprString(v, 0, &t);
  EXPECT_STREQ(t, "1.5");
  sym_getExprString(v, 4, &t);
  EXPECT_STREQ(t, "");
  sym_setMin(v, 1, &x);
  // The last argument selects what is spread: 5 carries the minimum from 1 to 0, 4 below carries
  // the value 1.5 from (0, 0) to (2, 0), and 3 carries the expression text.
  sym_spread(nullptr, v, 0, 1, 3, 5);
  sym_getMin(v, 0, &g);
  EXPECT_EQ(g.value, 7);
  sym_spread(nullptr, v, 0, 0, 3, 4);
  sym_getValue(v, 2, 0, &g);
  EXPECT_EQ(g.value, 1.5);
  sym_spread(nullptr, v, 0, 0, 3, 3);
  sym_getExprString(v, 2, &t);
  EXPECT_STREQ(t, "1.5");
  int d = 0;
  sym_getDefault(v, 3, &d);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(sym_getTLKused(nullptr), -1);
  for (SpecSymbol* s : {sp, c, v}) {
    sym_free(s);
    sym_freeNode(s);
  }
  EXPECT_TRUE(ss_symbolInvalid(v));
}

TEST_F(SpecFixture, NewInstanceDefaultsAndAttributes) {
  SpecInstance* in = nullptr;
  EXPECT_EQ(ss_instance(&in), 0);
  ASSERT_NE(in, nullptr);
  EXPECT_FALSE(ss_invalid(in));
  ASSERT_EQ(in->sheets.size(), 1u);
  EXPECT_EQ(in->sheets[0]->name, "Sheet1");
  EXPECT_EQ(in->sheets[0]->sets[0]->name, "Sheet1:Set1");
  EXPECT_EQ(in->sites[0]->name, "Site1");
  EXPECT_EQ(in->selections[0]->name, "Select1");
  // Only the name is filled in before each lookup, so the table has to find symbols by name alone.
  SpecSymbol probe;
  for (const char* n : {"PI", "E", "DEG", "ACOS", "TANH", "POW", "MODF", "Sheet1:Set1", "Site1"}) {
    probe.name = n;
    EXPECT_NE(lst_hashLookUp(in->symbols, &probe), nullptr) << n;
  }
  probe.name = "Sheet1";
  // Sets are entered under their full name Sheet1:Set1, but the sheet itself is not in the table.
  EXPECT_EQ(lst_hashLookUp(in->symbols, &probe), nullptr);
  probe.name = "POW";
  auto* pw = static_cast<SpecSymbol*>(lst_hashLookUp(in->symbols, &probe));
  EXPECT_EQ(pw->type, SYM_FUNCTION2);
  // The routine is stored without its signature, and the type checked above tells that it takes
  // two doubles. 2 to the power 10 is 1024.
  EXPECT_EQ(reinterpret_cast<double (*)(double, double)>(pw->routine)(2, 10), 1024);
  EXPECT_EQ(ss_specSetInvalid(in, 0), 0);
  // The new instance has one set, so index 1 is the first one past the end.
  EXPECT_EQ(ss_specSetInvalid(in, 1), 1);
  EXPECT_EQ(ss_siteInvalid(in, 1), 1);
  int col = 0;
  ss_getShowColumn(in, 1, &col);
  EXPECT_EQ(col, Spec.nameWidth);
  ss_getShowColumn(in, 6, &col);
  EXPECT_EQ(col, 0);
  ss_setShowColumn(in, 9, 1);
  int cs = 0;
  ss_getChangeStatus(in, &cs);
  EXPECT_EQ(cs, 1);
  const char* name = nullptr;
  ss_getSDBname(in, &name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(ss_testerControl(4), 0x800);
  // The refused value 4 must not be stored.
  EXPECT_EQ(Spec.testerControl, 3);
  EXPECT_STREQ(ss_statusMsg(), "Invalid SpecSystem handle (setting tester control).");
  SpecErrorClear(0);
  EXPECT_EQ(ss_free(nullptr), 0x800);
  // Both refusals return 0x800, so the message is what tells them apart.
  EXPECT_STREQ(ss_statusMsg(), "Invalid SpecSystem handle (freeing spec).");
  SpecErrorClear(0);
  EXPECT_EQ(ss_free(in), 0);
}

}  // namespace
