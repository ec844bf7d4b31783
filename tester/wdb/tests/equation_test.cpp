// Spec-variable bindings of times: the spec value conversion table, the
// spec sheet wdb.sdb created, written back or not, bindings of periods and
// edges with their report codes, re-evaluation after the sheet changed.
#include "tester/wdb/equation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tester/spec/spec_evaluate.h"
#include "tester/spec/spec_status.h"
#include "tester/spec/spec_variable.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/tester.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

int64_t ps_of(TIME t) { return static_cast<int64_t>(t.hi) * 1000000000LL + t.lo; }
TIME ps(int64_t v) { return TIME{static_cast<int32_t>(v / 1000000000LL), static_cast<int32_t>(v % 1000000000LL)}; }

TEST(Equation, ValueToTimeTable) {
  struct Case {
    int unit;
    double value;
    int error;
    int64_t ps;
  } cases[] = {
      {5, 2.5e-9, 0, 2500},         {5, 1.0000000000005e-9, 0, 1000}, {5, 0, 1, 0},
      {5, 1e-13, 1, 0},             {5, -1e-9, 3, 0},                 {5, 2e6, 2, 0},
      {5, 1e6, 0, 1000000000000000000LL}, {5, 5, 0, 5000000000000LL}, {5, 1e-12, 0, 1},
      {1, 3.0, 4, 0},               {9, 0, 4, 0},
  };
  for (const Case& c : cases) {
    SpecValue v{};
    v.unit = c.unit;
    v.value = c.value;
    int error = -1;
    TIME t = WDBspecValueToTIME(0, &v, &error);
    EXPECT_EQ(error, c.error) << c.value;
    EXPECT_EQ(ps_of(t), c.ps) << c.value;
    EXPECT_GE(t.lo, 0);
    EXPECT_LT(t.lo, 1000000000);
  }
}

struct Report {
  int code;
  WDBtimePlate* plate;
  int track, edge, status;
};
std::vector<Report> g_reports;
void collect(int, int code, WDBtimePlate* plate, int track, intptr_t, int, int edge, int status) {
  g_reports.push_back({code, plate, track, edge, status});
}
std::vector<int> codes() {
  std::vector<int> v;
  for (const Report& r : g_reports) v.push_back(r.code);
  g_reports.clear();
  return v;
}

const char* kSheet =
    "version specdatabase 0 1 0;\n"
    "sheet Sheet1 {\n    variable tper ;\n    variable t2 ;\n    variable volts ;\n    variable zero ;\n\n"
    "    set Set1 {\n        tper = \"100ns\";\n        t2 = \"tper/4\";\n        volts = \"1V\";\n"
    "        zero = \"0s\";\n    \t}\n\n\t}\n";

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct EquationDb : ::testing::Test {
  kyp::test::TempDir tmp;
  std::string dir;
  int db = -1;
  WDBtimePlate* p = nullptr;
  void SetUp() override {
    SpecErrorClear(0);
    dir = (tmp / "db").string();
    fs::create_directories(dir);
    std::ofstream(dir + "/wdb.sdb") << kSheet;
    db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
    ASSERT_GE(db, 0);
    ASSERT_TRUE(WDBinqEquation(db));
    WDBsetTimeEquationCallBack(db, collect);
    p = WDBtimePlateNew();
    p->name = PBcopyStr("tp");
    p->period = ps(1000);
    ASSERT_GE(WDBtimePlateInsert(db, p), 0);
    // Track 0 of slot 0: edges at 0, 10 ns, 15 ns, 20 ns.
    const int64_t at[] = {0, 10000, 15000, 20000};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(WDBtimeStateInsert(p, 0, 0, i, ps(at[i]), 1), 0);
    g_reports.clear();
  }
  void TearDown() override {
    if (db >= 0 && WDBinUse(db)) WDBclose(db);
    SpecErrorClear(0);
  }
  WDBtrack& track() { return p->levels[0].tracks[0]; }
  void set_expr(const char* name, const char* text) {
    SpecSymbol* s = nullptr;
    ASSERT_EQ(ss_getSymbolID(WDBinqEquation(db), name, 0, &s), 0);
    ASSERT_EQ(ss_setSpecExpr(WDBinqEquation(db), s, text, 1), 0);
    ss_evaluate(WDBinqEquation(db), 1, 0);
  }
};

TEST_F(EquationDb, PeriodBindingsAndTheirCodes) {
  EXPECT_EQ(WDBtimePeriodVarInsert(db, p, "tper"), 0);
  EXPECT_EQ(ps_of(p->period), 100000);
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(WDBtimePeriodVarInsert(db, p, "volts"), 0);
  EXPECT_EQ(ps_of(p->period), 0);
  EXPECT_EQ(codes(), std::vector<int>{1});
  EXPECT_EQ(WDBtimePeriodVarInsert(db, p, "nosuch"), 0);
  EXPECT_EQ(codes(), (std::vector<int>{1, 1}));
  EXPECT_EQ(WDBtimePeriodVarInsert(db, p, "zero"), 0);
  EXPECT_EQ(codes(), std::vector<int>{2});
  SpecValue v{};
  int status = 0;
  EXPECT_EQ(WDBgetSpecValue(db, "nosuch", &v, &status), -2);
  EXPECT_EQ(v.unit, 9);
  EXPECT_EQ(WDBgetSpecValue(db, "t2", &v, &status), 0);
  EXPECT_DOUBLE_EQ(v.value, 25e-9);
  EXPECT_EQ(SpecStatusMask, 0);
}

TEST_F(EquationDb, EdgeBindingsOrderChecksAndUpdate) {
  // Edge 2 bound to 25 ns: after edge 3 (20 ns, unbound): code 5.
  EXPECT_EQ(WDBtimeVarInsert(db, p, 0, 0, 2, "t2"), 0);
  EXPECT_EQ(ps_of(track().edges[2]), 25000);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].plate, p);
  EXPECT_EQ(g_reports[0].edge, 2);
  EXPECT_EQ(codes(), std::vector<int>{5});
  // With edge 3 bound, no order report for edge 2.
  EXPECT_EQ(WDBtimeVarInsert(db, p, 0, 0, 3, "tper"), 0);
  codes();
  EXPECT_EQ(WDBtimeVarInsert(db, p, 0, 0, 2, "t2"), 0);
  EXPECT_TRUE(codes().empty());
  // An edge index equal to the edge count: -2, nothing changes.
  EXPECT_EQ(WDBtimeVarInsert(db, p, 0, 0, 4, "t2"), -2);
  // Edge 0 bound is never re-evaluated.
  EXPECT_EQ(WDBtimeVarInsert(db, p, 0, 0, 0, "zero"), 0);
  EXPECT_EQ(codes(), std::vector<int>{7});
  track().edges[0] = ps(3);
  EXPECT_EQ(WDBtimePeriodVarInsert(db, p, "tper"), 0);
  // Change the sheet: tper 200 ns, t2 = tper/4 = 50 ns.
  set_expr("tper", "200ns");
  EXPECT_EQ(WDBtimeVariableUpdate(db), 0);
  EXPECT_EQ(ps_of(p->period), 200000);
  EXPECT_EQ(ps_of(track().edges[2]), 50000);
  EXPECT_EQ(ps_of(track().edges[3]), 200000);
  EXPECT_EQ(ps_of(track().edges[0]), 3);
  EXPECT_TRUE(codes().empty());
  // Unbound sheet variable during update: code 6 twice (lookup, then the
  // undefined value), then 6 for the conversion.
  EXPECT_EQ(WDBtimeVarInsert(db, p, 0, 0, 1, "nosuch"), 0);
  codes();
  EXPECT_EQ(WDBtimeVarUpdateNoPattern(db), 0);
  EXPECT_EQ(codes(), (std::vector<int>{6, 6, 6, 5}));  // 0 ps is not after edge 0
  // Detaching keeps the last times.
  EXPECT_EQ(WDBdetachVariables(db), 0);
  EXPECT_EQ(p->periodVariable, nullptr);
  EXPECT_EQ(track().edgeVariables[2], nullptr);
  EXPECT_EQ(ps_of(track().edges[2]), 50000);
}

// TG repetition periods and edges follow their variables, with codes 9-16,
// through re-evaluation of the time sets; detaching keeps the last values.
TEST_F(EquationDb, TgBindingsFollowTheirVariables) {
  ASSERT_EQ(WDBopen(dir.c_str(), 1, 8, 4, WDB_ATE), db);
  int tg = WDBtgNew(db, "T", 1, 2);
  ASSERT_EQ(WDBtgRepPeriodVarInsert(db, 1, tg, "tper"), 0);
  EXPECT_EQ(WDBtgInqNumTimeSets(db), 2);
  EXPECT_EQ(ps_of(WDBtgInqByID(db, tg)->timingSets[1].repPeriod), 100000);
  ASSERT_EQ(WDBtgEdgeVarInsert(db, 1, tg, 1, "t2", ps(0)), 0);
  EXPECT_EQ(ps_of(WDBtgInqByEdge(db, 1, tg, 1)), 25000);
  ASSERT_EQ(WDBtgEdgeVarInsert(db, 1, tg, 0, nullptr, ps(7)), 0);
  EXPECT_EQ(ps_of(WDBtgInqByEdge(db, 1, tg, 0)), 7);
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(WDBtgEdgeVarInsert(db, 1, tg, 2, "t2", ps(0)), -2);
  EXPECT_EQ(WDBtgEdgeVarDelete(db, 1, tg, 2), -2);
  // Unusable values: the edge codes, then the repetition-period codes.
  for (const char* v : {"volts", "zero", "nosuch"}) WDBtgEdgeVarInsert(db, 0, tg, 0, v, ps(0));
  EXPECT_EQ(codes(), (std::vector<int>{10, 11, 10, 10}));  // undefined, then not in seconds
  for (const char* v : {"volts", "zero"}) WDBtgRepPeriodVarInsert(db, 0, tg, v);
  EXPECT_EQ(codes(), (std::vector<int>{14, 15}));
  WDBtgEdgeVarInsert(db, 0, tg, 0, nullptr, ps(1));
  WDBtgRepPeriodVarInsert(db, 0, tg, nullptr);
  // Re-evaluation walks the TG timing set named by each time set.
  WDBtimeSet* ts = WDBtimeSetNew();
  ts->tgTimingSet = 1;
  WDBidInsert(&ts->timePlates, p->id);
  ASSERT_EQ(WDBtimeSetInsert(db, ts, nullptr), 0);
  set_expr("tper", "200ns");
  ASSERT_EQ(WDBtimeVarUpdateNoPattern(db), 0);
  EXPECT_EQ(ps_of(WDBtgInqByID(db, tg)->timingSets[1].repPeriod), 200000);
  EXPECT_EQ(ps_of(WDBtgInqByEdge(db, 1, tg, 1)), 50000);
  EXPECT_TRUE(codes().empty());
  ASSERT_EQ(WDBdetachVariables(db), 0);
  EXPECT_EQ(WDBtgInqByID(db, tg)->timingSets[1].edgeVariables[1], "");
  EXPECT_EQ(WDBtgInqByID(db, tg)->timingSets[1].repPeriodVariable, "");
  set_expr("tper", "400ns");
  WDBtimeVarUpdateNoPattern(db);
  EXPECT_EQ(ps_of(WDBtgInqByEdge(db, 1, tg, 1)), 50000);
}

TEST_F(EquationDb, LoneTrackUsesItsOwnCodes) {
  WDBtrack t{};
  WDBtimePlateInitTrack(&t);
  ASSERT_EQ(WDBtrackInsert(&t, 0, ps(30000), 1), 0);
  ASSERT_EQ(WDBtrackInsert(&t, 1, ps(40000), 0), 0);
  EXPECT_EQ(WDBtrackVarSet(db, &t, 1, "t2"), 0);
  EXPECT_EQ(codes(), std::vector<int>{20});
  EXPECT_EQ(WDBtrackVarSet(db, &t, 1, "volts"), 0);
  EXPECT_EQ(codes(), (std::vector<int>{21, 20}));
  EXPECT_EQ(WDBtrackVarSet(db, &t, 2, "t2"), -2);
  WDBtrackMemFree(&t);
}

TEST(EquationFile, CreatedWhenMissingWrittenBackOnlyWhenWritable) {
  SpecErrorClear(0);
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  EXPECT_TRUE(WDBequationExists(openDBs[db].path));  // the working copy, until saved
  EXPECT_EQ(WDBclose(db), 0);
  EXPECT_TRUE(WDBequationExists(dir.c_str()));
  // Read-only: the sheet is not written back even when changed.
  std::ofstream(dir + "/wdb.sdb") << kSheet;
  db = WDBopen(dir.c_str(), 0, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  SpecSymbol* s = nullptr;
  ASSERT_EQ(ss_getSymbolID(WDBinqEquation(db), "tper", 0, &s), 0);
  ss_setSpecExpr(WDBinqEquation(db), s, "300ns", 1);
  EXPECT_EQ(WDBclose(db), 0);
  EXPECT_EQ(slurp(dir + "/wdb.sdb"), kSheet);
  // Writable: written back, and read again with the new expression.
  db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_EQ(ss_getSymbolID(WDBinqEquation(db), "tper", 0, &s), 0);
  ss_setSpecExpr(WDBinqEquation(db), s, "300ns", 1);
  EXPECT_EQ(WDBcloseEqType(db, 1), 0);
  db = WDBopen(dir.c_str(), 0, 8, 4, WDB_TIMEPLATES);
  SpecValue v{};
  int status = 0;
  ss_evaluate(WDBinqEquation(db), 1, 0);
  EXPECT_EQ(WDBgetSpecValue(db, "tper", &v, &status), 0);
  EXPECT_DOUBLE_EQ(v.value, 300e-9);
  // Save-as into another directory carries the sheet; destroy removes it.
  std::string other = (tmp / "other").string();
  EXPECT_EQ(WDBsaveAs(db, other.c_str()), 0);
  EXPECT_TRUE(WDBequationExists(other.c_str()));
  EXPECT_EQ(WDBequationCopy((tmp / "none").string().c_str(), dir.c_str()), -2);
  // A read-only database destroys the sheet of its working copy only.
  std::string work = openDBs[db].path;
  EXPECT_EQ(WDBequationDestroy(db), 0);
  EXPECT_FALSE(WDBequationExists(work.c_str()));
  EXPECT_TRUE(WDBequationExists(dir.c_str()));
  EXPECT_EQ(WDBinqEquation(db), nullptr);
  WDBclose(db);
  SpecErrorClear(0);
}

}  // namespace
