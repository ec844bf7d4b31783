// The signal namespace: wdb.s checked by an independent Python reader, ids,
// names and groups of the namespace, old file versions, refused
// files, and random edits against a model across save/close/reopen.
#include "tester/wdb/wdbsignal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/wdb/safefile.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Runs the Python reader on `file` and returns what it prints. A non-zero exit is recorded as a
// non-fatal failure with the reader's stderr, so the caller still goes on to search whatever
// output it got.
std::string py_wdbs(const fs::path& file) {
  auto r = kyp::test::run({"python3", WDB_TESTS_DIR "/wdbs_reader.py", file.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Searches the whole error list, since the expected number need not be the first entry. An entry
// can be null, hence the check before its number is read.
bool has_error(int number) {
  for (int i = 0; i < PBinqNumErrors(); ++i)
    if (PBerrorAt(i) && PBerrorAt(i)->number == number) return true;
  return false;
}

// Builds a record that is not yet in a namespace. Direction 0 is input, 1 output and 2 both. After
// a successful WDBsignalAdd the tests leave the record to the namespace; a refused record is still
// theirs to free.
WDBsignalRec* scalar(const char* name, int direction) {
  WDBsignalRec* r = WDBsignalNew();
  r->name = strdup(name);
  r->direction = static_cast<char>(direction);
  return r;
}

// Copies the ids, so the result can be compared with == and outlives a change to the list.
std::vector<int> ids(const WDBidList& l) { return std::vector<int>(l.ids, l.ids + l.len); }

// Gives each test a database path in its own temporary directory. TearDown closes the databases,
// so a test that stops at a failed ASSERT leaves no slot open, and the directory goes after that,
// when the fixture is destroyed.
class Signals : public ::testing::Test {
 protected:
  // The error list outlives a test, so a number left by an earlier one could satisfy has_error
  // here.
  void SetUp() override { PBclearError(0); }
  void TearDown() override {
    WDBcloseAll(0);
    PBclearError(0);
  }
  int open(bool writable = true) { return WDBopen(db().c_str(), writable, 4, 0, WDB_SIGNALS); }
  fs::path db() const { return tmp / "db"; }
  kyp::test::TempDir tmp;
};

// A new namespace has five groups, ids 100000 to 100004, and saves them before a signal is added.
// Adding A then changes the second line of wdb.s from "0 1" to "1 2" and gives a record that
// starts with its id, 1.
TEST_F(Signals, NewNamespaceAndTheFileExample) {
  int slot = open();
  ASSERT_GE(slot, 0);
  int n = 0;
  int* groups = WDBgroupsInqAll(slot, &n);
  EXPECT_EQ(std::vector<int>(groups, groups + n), (std::vector<int>{100000, 100001, 100002, 100003, 100004}));
  ASSERT_NE(wdbSignalLookupName(slot, "ALLSCAN"), nullptr);
  EXPECT_EQ(wdbSignalLookupName(slot, "ALLSCAN")->id, WDB_ALLSCAN);
  EXPECT_EQ(WDBsignalInqByName(slot, "ALLSCAN"), nullptr);  // scan class: not a signal
  EXPECT_EQ(WDBsave(slot), 0);
  std::string text = kyp::test::read_file(db() / "wdb.s");
  // rfind with position 0 can match nowhere but at the start, so a result of 0 means that the file
  // begins with this text.
  EXPECT_EQ(text.rfind("SIGNALS 10\n0 1\n5\n100000\n100001\n100002\n100003\n100004\n", 0), 0u);
  EXPECT_NE(py_wdbs(db() / "wdb.s").find("\"117640512\": {\"dir\": -1"), std::string::npos);

  EXPECT_EQ(WDBsignalAdd(slot, scalar("A", 0)), 1);
  EXPECT_EQ(WDBsave(slot), 0);
  text = kyp::test::read_file(db() / "wdb.s");
  EXPECT_EQ(text.substr(0, 15), "SIGNALS 10\n1 2\n");
  EXPECT_NE(text.find("\n1 0 -1 0 0 0 -1 -1 -1 0 D 0 -1 0 0 -1 0\n1\nA\n0\n0\n0\n0\n0\n0\n0\n"), std::string::npos);
  EXPECT_EQ(ids(WDBsignalInqByID(slot, WDB_ALL)->members), std::vector<int>{1});
  EXPECT_EQ(ids(WDBsignalInqByID(slot, WDB_ALLINPUT)->members), std::vector<int>{1});
}

TEST_F(Signals, ColumnsBussesNamesAndIds) {
  int slot = open();
  WDBsignalRec* b = scalar("B", 2);
  WDBsignalAdd(slot, b);
  EXPECT_EQ(b->inputColumn, 0);
  EXPECT_EQ(b->outputColumn, 1);
  WDBsignalRec* in = scalar("I", 0);
  WDBsignalRec* out = scalar("O", 1);
  WDBsignalAdd(slot, in);
  WDBsignalAdd(slot, out);
  EXPECT_EQ(in->inputColumn, 2);
  EXPECT_EQ(out->outputColumn, 3);
  WDBsignalSetDirection(out, 0);  // keeps its one column, now on the input side
  EXPECT_EQ(out->inputColumn, 3);
  EXPECT_EQ(out->outputColumn, -1);

  WDBsignalRec* bus = scalar("D", 1);
  // Adding a bus makes its bits too. The range 3 to 0 gives D[0] to D[3], listed from low to high
  // although `first` is the larger end.
  bus->type = WDB_BUS;
  bus->first = 3;
  bus->last = 0;
  int busId = WDBsignalAdd(slot, bus);
  ASSERT_GT(busId, 0);
  std::vector<std::string> names;
  for (int id : ids(bus->members)) names.push_back(WDBsignalInqByID(slot, id)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"D[0]", "D[1]", "D[2]", "D[3]"}));
  // O is still listed although its direction is now input: the change moved its column, not its
  // group membership. The bus counts as one entry; its bits and the bidirectional B are not
  // listed.
  EXPECT_EQ(ids(WDBsignalInqByID(slot, WDB_ALLOUTPUT)->members), (std::vector<int>{out->id, busId}));
  int n = 0;
  WDBsignalInqScalars(slot, busId, &n);
  EXPECT_EQ(n, 4);

  // Duplicate names, scan elements included.
  WDBsignalRec* dup = scalar("ALLSCAN", 0);
  // A refused insert leaves the id at -1 and the record with the caller, which is why it is freed
  // below.
  EXPECT_EQ(WDBsignalInsert(slot, dup), -1);
  EXPECT_EQ(dup->id, -1);
  EXPECT_EQ(WDBerrorStatus(slot, nullptr), 7);
  EXPECT_TRUE(has_error(126));
  WDBsignalMemFree(dup);

  // Id wrap.
  openDBs[slot].signals->nextId = WDB_MAX_ID;
  WDBsignalRec* w = scalar("W", 0);
  EXPECT_EQ(WDBsignalInsert(slot, w), 9);  // wraps to 1; 1 to 8 are taken

  // Unknown ids are refused with status 5.
  EXPECT_EQ(WDBsignalDelete(slot, 999999), -2);
  EXPECT_EQ(WDBerrorStatus(slot, nullptr), 5);
  EXPECT_EQ(WDBsignalInqScalars(slot, 999999, &n), nullptr);
  // The count is set to -1 on failure, so it cannot be taken for an empty list.
  EXPECT_EQ(n, -1);
  EXPECT_EQ(WDBerrorStatus(slot, nullptr), 5);
}

// A is put in a group and in a bus to show the difference: on delete the group drops the id at
// once, while the bus still holds it until the namespace has been closed and reopened.
TEST_F(Signals, DeleteAndTheDeleteMap) {
  int slot = open();
  WDBsignalRec* a = scalar("A", 0);
  int aId = WDBsignalAdd(slot, a);
  WDBsignalRec* g = scalar("G", 0);
  g->type = WDB_GROUP;
  int gId = WDBsignalAdd(slot, g);
  WDBidInsert(&g->members, aId);
  WDBsignalRec* bus = scalar("D", 0);
  bus->type = WDB_BUS;
  bus->first = 0;
  bus->last = 1;
  int busId = WDBsignalAdd(slot, bus);
  WDBsignalRec* bus2 = scalar("K", 0);
  bus2->type = WDB_BUS;
  // K must come back empty after the reopen, so a range of 0 to 0 may give it no bit of its own; A
  // is the one member put in by hand.
  bus2->first = bus2->last = 0;
  WDBsignalAdd(slot, bus2);
  WDBidInsert(&bus2->members, aId);

  EXPECT_EQ(WDBsignalDelete(slot, aId), 0);
  EXPECT_FALSE(WDBidListContains(&WDBsignalInqByID(slot, WDB_ALL)->members, aId));
  EXPECT_FALSE(WDBidListContains(&WDBsignalInqByID(slot, WDB_ALLINPUT)->members, aId));
  EXPECT_FALSE(WDBidListContains(&g->members, aId));
  EXPECT_TRUE(WDBidListContains(&bus2->members, aId));  // busses keep it
  // Taken while the bus exists, because deleting the bus deletes its bits too and their ids are
  // needed afterwards.
  std::vector<int> members = ids(bus->members);
  EXPECT_EQ(WDBsignalDelete(slot, busId), 0);
  EXPECT_EQ(WDBsignalDelete(slot, gId), 0);
  int n = 0;
  WDBgroupsInqAll(slot, &n);
  EXPECT_EQ(n, 5);
  // No WDBsave comes first: the close itself writes wdb.s, which the Python reader then opens.
  ASSERT_EQ(WDBclose(slot), 0);
  std::string json = py_wdbs(db() / "wdb.s");
  for (int id : members) EXPECT_EQ(json.find("\"" + std::to_string(id) + "\": {"), std::string::npos) << id;
  EXPECT_NE(json.find("\"name\": \"K\""), std::string::npos);
  slot = open();
  EXPECT_EQ(WDBsignalInqByName(slot, "D[0]"), nullptr);
  ASSERT_NE(WDBsignalInqByName(slot, "K"), nullptr);
  EXPECT_TRUE(WDBsignalInqByName(slot, "K")->members.len == 0);  // the deleted id was left out
}

// Each text becomes the wdb.s of a directory of its own. An accepted file must yield the named
// record and be written back as version 10; a refused one must report error 87 and stay as it was,
// with no wdb.h made beside it.
TEST_F(Signals, OldVersionsAndRefusedFiles) {
  struct Case {
    std::string text;
    bool ok;
    const char* name;  // a record expected after reading
  };
  // A name is preceded by its length, so the two leading spaces of "  sp" count: 4 characters. Its
  // symbol table holds one entry, IDLE with value 17, and the group ALL lists id 1.
  const std::string v10 =
      "SIGNALS 10\n3 4\n1\n100000\n"
      "1 0 -1 0 2 0 1 -1 -1 0 D 3 -1 1 0 -1 0\n4\n  sp\n0\n0\n0\n0\n0\n0\n0\n4\nIDLE\n17\n"
      "100000 0 -1 2 -1 -1 -1 -1 -1 0 D 0 -1 0 0 -1 0\n3\nALL\n0\n0\n1\n1\n0\n0\n0\n0\n";
  // Order matters: the checks below pick out the first and the fifth case by number.
  const std::vector<Case> cases = {
      {v10, true, "  sp"},
      {"SIGNALS 9\n1 2\n0\n1 0 -1 0 0 0 -1 -1 -1 0 D 0 -1 0 0 -1 0\n1\nA\n0\n0\n0\n0\n0\n0\n", true, "A"},
      {"SIGNALS 0\n1 2\n0\n1\nA\n0\n-1\n0\n0\n0\n-1\n-1\n-1\n0\n0\n0\n0\n", true, "A"},
      {"SIGNALS 1\n1 2\n0\n1\n0\n-1\n0\n0\n0\n-1\n-1\n-1\n1\nA\n0\n0\n0\n0\n0\n0\n", true, "A"},
      {"SIGNALS 3\n1 2\n0\n1 0 -1 0 0 0 -1 -1 -1 0 U\n1\nA\n0\n0\n0\n0\n0\n0\n", true, "A"},
      {"SIGNALS 5\n1 2\n0\n", false, nullptr},
      {"SIGNALS 11\n1 2\n0\n", false, nullptr},
      {"SIGNAL 10\n1 2\n0\n", false, nullptr},
      {"SIGNALSSIGNALSSIGNALSSIGNALS 10\n1 2\n0\n", false, nullptr},
      {"SIGNALS 10\n1 2\n-4\n", false, nullptr},
      {"SIGNALS 10\n1 2\n0\n1 0 -1 0 0 0 -1\n", false, nullptr},
      {"SIGNALS 10\n1 2\n0\n1 0 -1 0 0 0 -1 -1 -1 0 D 0 -1 0 0 -1 0\n5\nAB\n", false, nullptr},
      {"SIGNALS 10\n1 2\n0\n1 0 -1 0 0 0 -1 -1 -1 0 D 0 -1 -7 0 -1 0\n1\nA\n0\n0\n0\n0\n0\n0\n0\n", false, nullptr},
      {"SIGNALS 10\n1 2\n0\n1 0 -1 0 0 0 -1 -1 -1 0 D 0 -1 0 0 -1 0\n1\nA\n0\n0\n-5\n", false, nullptr},
      {"SIGNALS 10\n1 2\n0\n1 0 -1 0 0 0 -1 -1 -1 0 D 0 -1 0 0 -1 0\n-9\n", false, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // The increment makes n count from 1 for the rest of the round, while the trace and the
    // directory name count from 0.
    fs::path dir = tmp / ("v" + std::to_string(n++));
    fs::create_directory(dir);
    kyp::test::write_file(dir / "wdb.s", c.text);
    PBclearError(0);
    int slot = WDBopen(dir.c_str(), 1, 4, 0, WDB_SIGNALS);
    if (!c.ok) {
      EXPECT_EQ(slot, -1);
      EXPECT_TRUE(has_error(87));
      EXPECT_EQ(kyp::test::read_file(dir / "wdb.s"), c.text);
      EXPECT_FALSE(fs::exists(dir / "wdb.h"));
      continue;
    }
    ASSERT_GE(slot, 0);
    WDBsignalRec* r = WDBsignalInqByName(slot, c.name);
    ASSERT_NE(r, nullptr);
    if (n == 1) {
      EXPECT_EQ(r->tables[0].length, 1);
      EXPECT_STREQ(r->tables[0].symbols[0], "IDLE");
      EXPECT_EQ(r->tables[0].values[0], 17);
      EXPECT_EQ(ids(WDBsignalInqByID(slot, WDB_ALL)->members), std::vector<int>{1});
    }
    if (n == 5) {
      EXPECT_EQ(r->initialState, 'U');
    }
    // The Python reader of the old version sees the same record; written
    // back, the file is version 10 (records outside "ALL" are dropped).
    std::string before = py_wdbs(dir / "wdb.s");
    EXPECT_NE(before.find("\"name\": \"" + std::string(c.name) + "\""), std::string::npos);
    // The close rewrites the file, so `before` had to be read first.
    ASSERT_EQ(WDBclose(slot), 0);
    std::string after = py_wdbs(dir / "wdb.s");
    EXPECT_NE(after.find("\"version\": 10"), std::string::npos);
    // The first text alone has a group ALL that names the record, so its record is the one that
    // survives the rewrite.
    EXPECT_EQ(after.find("\"name\": \"" + std::string(c.name) + "\"") != std::string::npos, n == 1);
  }
}

// A child adds a signal and saves; it is killed before each write of the
// header and before each rename. The reopened namespace is the old one or
// the new one, never an error.
TEST_F(Signals, KilledSaveKeepsOldOrNewNamespace) {
  int slot = open();
  WDBsignalAdd(slot, scalar("OLD", 0));
  ASSERT_EQ(WDBclose(slot), 0);
  // Rounds 1 to 5 stop before wdb.s is renamed, so each leaves the old namespace for the next.
  // Round 6 lies past that rename, and NEW6 must be there.
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Static, so that the lambda can read it without a capture.
      static int kill_at;
      kill_at = k;
      wdb::safeFileHook = [](int step) {
        // SIGKILL cannot be caught, so no cleanup or flushing in the child can complete the save.
        if (step == kill_at) ::kill(::getpid(), SIGKILL);
      };
      int s = WDBopen(db().c_str(), 1, 4, 0, WDB_SIGNALS);
      WDBsignalAdd(s, scalar(("NEW" + std::to_string(kill_at)).c_str(), 1));
      WDBsave(s);
      // _exit skips destructors, which could otherwise remove the temporary directory that the
      // parent still uses.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    PBclearError(0);
    int s = WDBopen(db().c_str(), 0, 4, 0, WDB_SIGNALS);
    ASSERT_GE(s, 0);
    EXPECT_NE(WDBsignalInqByName(s, "OLD"), nullptr);
    // Steps 1-3 write the header, 4 renames it, 5 renames wdb.s.
    EXPECT_EQ(WDBsignalInqByName(s, ("NEW" + std::to_string(k)).c_str()) != nullptr, k > 5);
    WDBclose(s);
  }
}

// Random edits against a model of the namespace; the database is saved,
// closed and reopened at random points and compared with the model, and
// the Python reader of the saved file agrees too.
TEST_F(Signals, RandomEditsMatchModel) {
  struct M {
    std::string name;
    int type, dir;
    std::vector<int> members;
  };
  std::map<int, M> model;
  std::mt19937 rng(102);
  int slot = open();
  int counter = 0;
  // An ASSERT in a lambda leaves the lambda and not the test, so the main loop asks
  // HasFatalFailure after each check. The slot is captured by reference because a reopen can
  // change it.
  auto check = [&] {
    for (auto& [id, m] : model) {
      WDBsignalRec* r = WDBsignalInqByID(slot, id);
      ASSERT_NE(r, nullptr) << id;
      ASSERT_STREQ(r->name, m.name.c_str());
      ASSERT_EQ(r->type, m.type);
      ASSERT_EQ(r->direction, m.dir);
      ASSERT_EQ(ids(r->members), m.members) << m.name;
    }
    std::vector<int> all;
    for (auto& [id, m] : model) all.push_back(id);
    std::vector<int> got = ids(WDBsignalInqByID(slot, WDB_ALL)->members);
    // Sorted to match the model, whose map runs in ascending id order.
    std::sort(got.begin(), got.end());
    std::vector<int> want;
    for (auto& [id, m] : model) {
      if (m.type != WDB_GROUP) want.push_back(id);
    }
    ASSERT_EQ(got, want);
  };
  for (int step = 0; step < 3000; ++step) {
    // Of the ten values, 0 to 2 add a scalar, 3 adds a group, 4 and 5 delete, 6 renames, 7 puts a
    // member in a group, 8 reopens one time in eight, and 9 changes nothing. With an empty model
    // pick is -1 and 4 to 7 do nothing.
    int op = static_cast<int>(rng() % 10);
    std::vector<int> keys;
    for (auto& [id, m] : model) keys.push_back(id);
    int pick = keys.empty() ? -1 : keys[rng() % keys.size()];
    if (op < 4) {
      int dir = static_cast<int>(rng() % 3);
      // The counter does not go back, so no two names clash and an add or rename cannot fail as a
      // duplicate.
      std::string name = "s" + std::to_string(counter++);
      WDBsignalRec* r = scalar(name.c_str(), dir);
      if (op == 3) r->type = WDB_GROUP;
      int id = WDBsignalAdd(slot, r);
      ASSERT_GT(id, 0);
      model[id] = {name, r->type, dir, {}};
    } else if (op < 6 && pick > 0) {
      ASSERT_EQ(WDBsignalDelete(slot, pick), 0);
      model.erase(pick);
      for (auto& [id, m] : model) {
        if (m.type == WDB_GROUP) std::erase(m.members, pick);
      }
    } else if (op == 6 && pick > 0) {
      std::string name = "r" + std::to_string(counter++);
      ASSERT_EQ(WDBsignalChangeName(slot, WDBsignalInqByID(slot, pick), name.c_str()), 0);
      model[pick].name = name;
    } else if (op == 7 && pick > 0 && model[pick].type == WDB_GROUP) {
      int member = keys[rng() % keys.size()];
      if (model[member].type != WDB_GROUP) {
        // The same member can be drawn twice for one group. The model appends it again, so the
        // list must keep duplicates and insertion order, through a save as well.
        WDBidInsert(&WDBsignalInqByID(slot, pick)->members, member);
        model[pick].members.push_back(member);
      }
    } else if (op == 8 && rng() % 8 == 0) {
      ASSERT_EQ(WDBclose(slot), 0);
      std::string json = py_wdbs(db() / "wdb.s");
      for (auto& [id, m] : model) ASSERT_NE(json.find("\"name\": \"" + m.name + "\""), std::string::npos);
      // The model keeps its ids, so the reopened records must have the same ones.
      slot = open();
      ASSERT_GE(slot, 0);
    }
    check();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
