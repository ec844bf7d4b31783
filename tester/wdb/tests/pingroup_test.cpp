// Pin groups: predefined groups from tester pins, the table operations,
// wdb.pg written and read back (no predefined groups in the file, version
// 1, refused content), unique ids after a load, the dump.
#include "tester/wdb/tests/scratch_dir.h"
#include "tester/wdb/pingroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/tester.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// The lookup by name makes the group current, and the member query then reads the current group.
// Calling this helper therefore changes which group later calls work on. An unknown group gives an
// empty list.
std::vector<std::string> members(int db, const char* group) {
  std::vector<std::string> v;
  if (!WDBpinGroupInqByName(db, group)) return v;
  int n = 0;
  char** m = WDBpinGroupInqMembers(db, &n);
  for (int i = 0; i < n; ++i) v.emplace_back(m[i]);
  return v;
}

// The direction is set before the insert, and the returned id is what signals store to refer to
// the pin.
int ate(int db, const char* name, const char* number, int dir) {
  WDBpinRec* p = WDBpinNew();
  p->name = name ? PBcopyStr(name) : nullptr;
  p->numberText = number ? PBcopyStr(number) : nullptr;
  p->direction = static_cast<int8_t>(dir);
  return WDBATEpinInsert(db, p);
}

// Returns void because ASSERT_GE leaves the function with a plain return. Variety 2 marks a
// reference signal, as the pin file tests also show.
void signal_with_pins(int db, const char* name, std::vector<int> pins, int variety) {
  WDBsignalRec* r = WDBsignalNew();
  r->name = PBcopyStr(name);
  r->type = WDB_SCALAR;
  r->direction = 0;
  r->variety = variety;
  for (int p : pins) WDBidInsert(&r->testerPins, p);
  ASSERT_GE(WDBsignalAdd(db, r), 0);
}

std::string slurp(const std::string& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(PinGroups, PredefinedSaveReloadAndUniqueIds) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_PINS | WDB_SIGNALS);
  ASSERT_GE(db, 0);
  EXPECT_EQ(WDBpinGroupCount(db), 0);  // no wdb.pg: no predefined groups
  int in = ate(db, "ch_in", nullptr, 0);
  int bi = ate(db, "ch_bi", nullptr, 2);
  int un = ate(db, nullptr, "77", -1);
  int ref = ate(db, "ch_ref", nullptr, 1);
  signal_with_pins(db, "a", {in, bi}, 0);
  signal_with_pins(db, "b", {un}, 0);
  signal_with_pins(db, "r", {ref}, 2);
  // Pins reach the predefined groups through the signals that list them. Direction 0 goes to IPIN,
  // 2 to IPIN, OPIN and IOPIN, and -1 to ALLPIN only. The pin ch_ref has direction 1 but is left
  // out everywhere, because its signal has variety 2. The unnamed pin appears under its number,
  // "77".
  ASSERT_EQ(WDBpinGroupIObuild(db), 0);
  EXPECT_EQ(members(db, "IPIN"), (std::vector<std::string>{"ch_in", "ch_bi"}));
  EXPECT_EQ(members(db, "OPIN"), std::vector<std::string>{"ch_bi"});
  EXPECT_EQ(members(db, "IOPIN"), std::vector<std::string>{"ch_bi"});
  EXPECT_EQ(members(db, "ALLPIN"), (std::vector<std::string>{"ch_in", "ch_bi", "77"}));

  ASSERT_EQ(WDBpinGroupAdd(db, "CLK", 0, 1), 0);
  WDBpinGroupAddMember(db, "ch_in");
  // Member names are compared without regard to case, so this adds nothing. Timing generator ids
  // behave differently: the repeated 7 below is kept, and the reload finds 2 of them.
  WDBpinGroupAddMember(db, "CH_IN");
  WDBpinGroupSetModule(db, 4);
  WDBpinGroupSetScanChannel(db, 3);
  WDBpinGroupSetVoltage(db, 1, 2, 1.5, 1);
  WDBpinGroupAddTG(db, 7);
  WDBpinGroupAddTG(db, 7);
  // The name matches CLK apart from case, so no new group is made. The call still returns 0,
  // selects the existing group and leaves its direction at 0 instead of 2.
  ASSERT_EQ(WDBpinGroupAdd(db, "Clk", 2, 2), 0);
  EXPECT_STREQ(WDBpinGroupInqName(db), "CLK");
  EXPECT_EQ(WDBpinGroupInqDir(db), 0);
  EXPECT_EQ(members(db, "clk"), std::vector<std::string>{"ch_in"});
  ErrorLogClear();
  // Range index 3 is one past the last of the three ranges, so the query logs an error.
  WDBpinGroupInqVoltage(db, 0, 3);
  EXPECT_EQ(ErrorLogCount(), 1);

  ASSERT_EQ(WDBpinGroupSave(db, nullptr), 0);
  std::string file = slurp(std::string(openDBs[db].path) + "/wdb.pg");  // the working copy
  // Searching backwards from position 0 tests whether the file starts with this line. The 1 is the
  // group count: CLK alone, with the four predefined groups left out.
  EXPECT_EQ(file.rfind("PINGROUP 2 1\n", 0), 0u) << file;
  EXPECT_EQ(file.find("IPIN"), std::string::npos);
  EXPECT_EQ(members(db, "IPIN").size(), 2u);  // rebuilt after the save
  EXPECT_EQ(WDBclose(db), 0);

  db = WDBopen(dir.c_str(), 1, 8, 4, WDB_PINS | WDB_SIGNALS);
  ASSERT_GE(db, 0);
  ASSERT_TRUE(WDBpinGroupInqByName(db, "CLK"));
  EXPECT_EQ(WDBpinGroupInqModule(db), -1);  // not in the file
  EXPECT_EQ(WDBpinGroupInqScanChannel(db), 3);
  EXPECT_FLOAT_EQ(WDBpinGroupInqVoltage(db, 1, 2).value, 1.5f);
  EXPECT_EQ(WDBpinGroupInqVoltage(db, 1, 2).flag, 1);
  // A level that was never set comes back with flag -1, which tells it apart from a stored value.
  EXPECT_EQ(WDBpinGroupInqVoltage(db, 0, 0).flag, -1);
  int n = 0;
  WDBpinGroupInqTGs(db, &n);
  EXPECT_EQ(n, 2);
  // Ids stay unique across the predefined groups and the loaded ones.
  WDBpinGroupAdd(db, "NEW", 1, 0);
  std::vector<int> ids;
  for (int ok = WDBpinGroupFirst(db); ok; ok = WDBpinGroupNext(db)) ids.push_back(WDBpinGroupInqID(db));
  std::vector<int> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, equal ids would be neighbours, so finding no equal pair proves that all ids
  // differ.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  WDBclose(db);
}

TEST(PinGroups, AndDiffDuplicatesAndDump) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(scratch_dir(dir.c_str()), 0, 8, 4, WDB_PINS | WDB_SIGNALS | WDB_ATE);
  ASSERT_GE(db, 0);
  // The group added last stays current, so a test has to select the one it wants before a call
  // that takes no group name.
  auto group = [&](const char* name, int dir_, std::vector<const char*> ms) {
    WDBpinGroupAdd(db, name, dir_, 0);
    for (const char* m : ms) WDBpinGroupAddMember(db, m);
  };
  group("G1", 0, {"a", "b", "c"});
  group("G2", 1, {"B", "c"});
  group("G3", 2, {"a", "b", "x"});
  group("G4", 0, {"c", "a", "b"});
  WDBpinGroupInqByName(db, "G1");
  // The current group is G1 with a, b and c. With 0, the smaller G2 is already a match. With 1, G2
  // and G3 are passed over and G4 is found, which has the same members in another order.
  EXPECT_STREQ(WDBpinGroupFindDupPins(db, 0), "G2");
  EXPECT_STREQ(WDBpinGroupFindDupPins(db, 1), "G4");
  // The first group named is the one changed: a, b, x against a, b, c leaves a, b. Subtracting G4
  // from itself empties it, and a group left empty is removed. The last call keeps "B" as G2
  // spells it, although G3 has "b".
  WDBpinGroupAnd(db, "G3", "G1");
  EXPECT_EQ(members(db, "G3"), (std::vector<std::string>{"a", "b"}));
  WDBpinGroupDiff(db, "G4", "G4");
  EXPECT_FALSE(WDBpinGroupInqByName(db, "G4"));
  WDBpinGroupAnd(db, "G2", "G3");
  EXPECT_EQ(members(db, "G2"), std::vector<std::string>{"B"});
  // Timing generators: G1 lists two TGs (one twice) and an id that names no
  // TG, which the dump skips; the replica keeps them in order.
  const int tg_a = WDBtgNew(db, "tgA", 0, 2);
  const int tg_b = WDBtgNew(db, "tgB", 1, 4);
  ASSERT_GE(tg_a, 0);
  ASSERT_GE(tg_b, 0);
  WDBpinGroupInqByName(db, "G1");
  // Adding does not check that the id exists, so 99 is stored and only the dump passes over it.
  for (int tg : {tg_b, 99, tg_a, tg_b}) WDBpinGroupAddTG(db, tg);
  // The copy is made from the current group, G1, under the new name.
  WDBpinGroupReplicate(db, "G5");
  EXPECT_EQ(members(db, "G5"), (std::vector<std::string>{"a", "b", "c"}));
  std::string out = (tmp / "dump").string();
  FILE* f = std::fopen(out.c_str(), "w");
  WDBpinGroupDump(db, f);
  // The file has to be closed before it is read back, or buffered text could be absent from the
  // comparison.
  std::fclose(f);
  EXPECT_EQ(slurp(out),
            "--- Pin Groups ---\n"
            "G1 I := [a, b, c]\n        () (tgB tgA tgB )\n"
            "G2 O := [B]\n        () ()\n"
            "G3 B := [a, b]\n        () ()\n"
            "G5 I := [a, b, c]\n        () (tgB tgA tgB )\n");
  WDBpinGroupClear(db);
  f = std::fopen(out.c_str(), "w");
  WDBpinGroupDump(db, f);
  std::fclose(f);
  EXPECT_EQ(slurp(out), "No pin groups in database.\n");
  // Message 0 for handle -1, message 1 for a closed slot.
  ErrorLogClear();
  EXPECT_EQ(WDBpinGroupInqPos(-1), -1);
  // An invalid handle still gives a defined answer, here radix 5, and each of the two calls logs
  // one message.
  EXPECT_EQ(WDBpinGroupInqRadix(15), 5);
  EXPECT_EQ(ErrorLogCount(), 2);
  WDBclose(db);
}

TEST(PinGroups, ReaderVersionsAndRefusedContent) {
  const std::string levels = std::string(12, 'x');
  std::string lv;
  // Twelve pairs of a value and a flag, the number each group record carries: three currents and
  // nine voltages.
  for (int i = 0; i < 12; ++i) lv += "0.500000\n-1\n";
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  } cases[] = {
      {"version 1", "PINGROUP 1 1\n3\nABC\n5\n1\n1\n0\n2\n-1\n-1\n-1\n" + lv + "2\np1\n9\n", true},
      {"version 2", "PINGROUP 2 1\n3\nABC\n5\n1\n0\n0\n2\n4\n-1\n-1\n-1\n" + lv + "2\np1\n", true},
      {"bad keyword", "PINGRUPP 2 0\n", false},
      {"version 3", "PINGROUP 3 0\n", false},
      {"trailing data", "PINGROUP 2 0\nxyz\n", false},
      {"huge member count", "PINGROUP 2 1\n3\nABC\n5\n999999999\n0\n0\n2\n4\n-1\n-1\n-1\n" + lv, false},
      {"negative count", "PINGROUP 2 -1\n", false},
      {"name past the end", "PINGROUP 2 1\n300\nABC\n", false},
      {"short levels", "PINGROUP 2 1\n3\nABC\n5\n0\n0\n0\n2\n4\n-1\n-1\n-1\n0.5\n", false},
  };
  for (const Case& c : cases) {
    kyp::test::TempDir tmp;
    std::string dir = (tmp / "db").string();
    int db = WDBopen(scratch_dir(dir.c_str()), 0, 8, 4, WDB_SIGNALS);
    ASSERT_GE(db, 0);
    WDBclose(db);
    // The database was created above without pins, so this text is what the next open reads. The
    // temporary stream closes the file at the end of the statement.
    std::ofstream(dir + "/wdb.pg") << c.text;
    ErrorLogClear();
    db = WDBopen(scratch_dir(dir.c_str()), 0, 8, 4, WDB_PINS | WDB_SIGNALS);
    EXPECT_EQ(db >= 0, c.ok) << c.name;
    if (db < 0) {
      // A refused file must leave at least one message in the log, besides the negative handle.
      EXPECT_GE(ErrorLogCount(), 1) << c.name;
      continue;
    }
    // Besides checking that the group exists, this selects it for the scan channel and current
    // queries that follow.
    ASSERT_TRUE(WDBpinGroupInqByName(db, "ABC")) << c.name;
    // Version 1 has no scan channel line, so the reader must supply -1, the value for none.
    EXPECT_EQ(WDBpinGroupInqScanChannel(db), std::string(c.name) == "version 1" ? -1 : 4);
    EXPECT_FLOAT_EQ(WDBpinGroupInqCurrent(db, 2).value, 0.5f);
    EXPECT_EQ(members(db, "ABC"), std::vector<std::string>{"p1"});
    WDBclose(db);
  }
}

}  // namespace
