// wdb.p and wdb.pg against independent Python readers,
// and seeded mutations of both files fed to the readers (run under the
// sanitizers: a damaged file fails cleanly or loads, never overruns).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/util/tests/util_test.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/pingroup.h"
#include "tester/wdb/safefile.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Reads wdb.p: prints per record kind, id, and its fields in a fixed form.
const char* kPinReader = R"(
import sys
d = sys.stdin.read().strip()
lines = open(d + '/wdb.p').read().split('\n')
i = 0
def nxt():
    global i
    i += 1
    return lines[i - 1]
def text():
    n = int(nxt())
    return nxt() if n > 0 else None
def ids():
    return [int(nxt()) for _ in range(int(nxt()))]
kw, ver = nxt().split()
assert kw == 'PINS' and ver == '2'
nxt()
out = []
while i < len(lines) and lines[i] != '':
    k = nxt()
    if k in ('ATE', 'DUT'):
        pid, dr, pl, var = int(nxt()), int(nxt()), int(nxt()), int(nxt())
        name, num = text(), text()
        pins, sigs, cols, aux = ids(), ids(), ids(), ids()
        extra = text()
        out.append('%s %d %d %d %s %s %s %s' % (k, pid, dr, var, name, num, sorted(pins), extra))
    else:
        cid, pos, code = int(nxt()), int(nxt()), int(nxt())
        a, u, s = ids(), ids(), ids()
        out.append('COL %d %d %d %s %s' % (cid, pos, code, a, u))
print('\n'.join(sorted(out)))
)";

// Reads wdb.pg: name, direction, radix, members, tgs per group.
const char* kGroupReader = R"(
import sys
d = sys.stdin.read().strip()
lines = open(d + '/wdb.pg').read().split('\n')
i = 0
def nxt():
    global i
    i += 1
    return lines[i - 1]
kw, ver, n = nxt().split()
assert kw == 'PINGROUP' and ver == '2'
out = []
for _ in range(int(n)):
    ln = int(nxt()); name = nxt() if ln else None
    gid, mc, tc, dr, rx, sc = [int(nxt()) for _ in range(6)]
    fm = [int(nxt()) for _ in range(3)]
    lv = [(float(nxt()), int(nxt())) for _ in range(12)]  # currents[3], voltages[dir][range]
    mem = []
    for _ in range(mc):
        ln = int(nxt()); mem.append(nxt())
    tg = [int(nxt()) for _ in range(tc)]
    out.append('%s %d %d %d %s %s %s %.3f %d' % (name, dr, rx, sc, fm, mem, tg, lv[8][0], lv[8][1]))
assert i == len(lines) - 1 and lines[-1] == ''
print('\n'.join(out))
)";

// Python prints a missing text as None, so a null string is spelled the same way here.
std::string none(const char* s) { return s ? s : "None"; }

// Ids are written the way Python prints a list: 7 and 3 give "[3, 7]" when sorted and "[7, 3]"
// when not. Sorting works on a copy, so the order inside the record is left alone.
std::string list(const WDBidList& l, bool sort) {
  std::vector<int> v(l.ids, l.ids + l.len);
  if (sort) std::sort(v.begin(), v.end());
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
  return s + "]";
}

// Builds from the open database the exact text that the Python pin reader prints from the file.
// The two must be changed together: same fields, same order, same spacing. Signal, column and
// auxiliary id lists are parsed by the script but not printed, so they do not appear here either.
std::string model_pins(int db) {
  std::vector<std::string> out;
  auto pin = [&](const char* k, const WDBpinRec* p) {
    out.push_back(std::string(k) + " " + std::to_string(p->id) + " " + std::to_string(p->direction) + " " +
                  std::to_string(p->variety) + " " + none(p->name) + " " + none(p->numberText) + " " +
                  list(p->pins, true) + " " + none(p->extraText));
  };
  // The first and next calls take only the handle, so the position of the walk is kept with the
  // database. Finish one walk over a table before starting another over it.
  for (WDBpinRec* p = WDBATEpinInqFirst(db); p; p = WDBATEpinInqNext(db)) pin("ATE", p);
  for (WDBpinRec* p = WDBDUTpinInqFirst(db); p; p = WDBDUTpinInqNext(db)) pin("DUT", p);
  for (WDBcolumnRec* c = WDBcolumnInqFirst(db); c; c = WDBcolumnInqNext(db))
    out.push_back("COL " + std::to_string(c->id) + " " + std::to_string(c->position) + " " +
                  std::to_string(c->code) + " " + list(c->atePins, false) + " " + list(c->dutPins, false));
  // Both sides sort whole lines as text, so the comparison does not depend on the order in which
  // the tables are walked or saved.
  std::sort(out.begin(), out.end());
  std::string s;
  for (size_t i = 0; i < out.size(); ++i) s += (i ? "\n" : "") + out[i];
  // The last newline matches the one Python's print adds.
  return s + "\n";
}

TEST(PinFileOracle, RandomPinsAndGroupsAgreeWithPythonReaders) {
  // A fixed seed makes a failing run repeatable.
  std::mt19937 rng(20261218);
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_PINS | WDB_SIGNALS);
  ASSERT_GE(db, 0);
  std::vector<int> ates, duts;
  for (int i = 0; i < 60; ++i) {
    WDBpinRec* p = WDBpinNew();
    // About a quarter of the pins stay unnamed, and some names contain a blank, which the
    // line-based file has to keep intact.
    if (rng() % 4) p->name = PBcopyStr(("p" + std::to_string(i) + (rng() % 3 ? "" : " x")).c_str());
    if (rng() % 3) p->numberText = PBcopyStr(std::to_string(rng() % 500).c_str());
    // The generator yields unsigned values, so the result is cast to int before 1 is subtracted.
    // Without that, a draw of 0 would wrap to a huge number instead of giving -1. The range is -1
    // to 2.
    p->direction = static_cast<int8_t>(static_cast<int>(rng() % 4) - 1);
    p->variety = static_cast<int>(rng() % 5);
    if (rng() % 5 == 0) p->extraText = PBcopyStr("e");
    bool ate = rng() % 2;
    int id = ate ? WDBATEpinInsert(db, p) : WDBDUTpinInsert(db, p);
    (ate ? ates : duts).push_back(id);
  }
  // The two emptiness tests guard the modulo by the vector sizes below, which would otherwise
  // divide by zero.
  for (int i = 0; i < 20 && !ates.empty() && !duts.empty(); ++i) {
    WDBcolumnRec* c = WDBcolumnNew();
    c->position = i + 1;
    WDBcolumnInsert(db, c);
    WDBidInsert(&c->atePins, ates[rng() % ates.size()]);
    WDBidInsert(&c->dutPins, duts[rng() % duts.size()]);
    WDBidInsert(&WDBATEpinInqByID(db, ates[rng() % ates.size()])->pins, duts[rng() % duts.size()]);
  }
  // Random deletions and purges.
  for (int i = 0; i < 10; ++i) {
    // The id vectors are not updated after a removal, so a later draw can name a pin that is
    // already gone. The results are therefore not checked.
    if (i % 2) WDBATEpinPurge(db, ates[rng() % ates.size()]);
    else WDBDUTpinDelete(db, duts[rng() % duts.size()]);
  }
  for (int g = 0; g < 12; ++g) {
    std::string name = "G" + std::to_string(g);
    // Adding a group also makes it the current one, and the calls below act on the current group
    // without naming it. The expected text is later read from the database, not from these draws,
    // so the order in which the two arguments are evaluated does not matter.
    WDBpinGroupAdd(db, name.c_str(), static_cast<int>(rng() % 3), static_cast<int>(rng() % 5));
    // The bound is drawn again before each pass, so a group gets from 0 to 5 additions. Only eight
    // member names exist, which makes repeated names likely.
    for (int m = 0; m < static_cast<int>(rng() % 6); ++m)
      WDBpinGroupAddMember(db, ("m" + std::to_string(rng() % 8)).c_str());
    if (rng() % 2) WDBpinGroupAddTG(db, static_cast<int>(rng() % 9));
    // In the file this level is the pair at index 8: three currents come first, then 1 * 3 + 2 = 5
    // voltages before it. That is why the Python reader prints lv[8].
    WDBpinGroupSetVoltage(db, 1, 2, (rng() % 1000) / 100.0, static_cast<int>(rng() % 2));
    WDBpinGroupSetScanChannel(db, static_cast<int>(rng() % 3) - 1);
    WDBpinGroupSetFormat(db, static_cast<int>(rng() % 4) - 1, 1);
  }
  WDBpinGroupDelete(db, "G3");
  // The expected texts are collected while the database is open, because the close that writes the
  // files also ends access to the records.
  std::string before = model_pins(db);
  std::string groups;
  // Stepping moves the current group, which the member and voltage queries in the loop then read.
  // Groups are not sorted on either side, so the file must keep the order of this walk.
  for (int ok = WDBpinGroupFirst(db); ok; ok = WDBpinGroupNext(db)) {
    const WDBpinGroupInfo* gi = WDBpinGroupInq(db);
    int n = 0;
    char** m = WDBpinGroupInqMembers(db, &n);
    std::string mem = "[";
    // Members get single quotes because Python prints strings inside a list that way.
    for (int i = 0; i < n; ++i) mem += std::string(i ? ", " : "") + "'" + m[i] + "'";
    std::string tg = "[";
    for (int i = 0; i < gi->tgCount; ++i) tg += (i ? ", " : "") + std::to_string(gi->tgs[i]);
    WDBpinLevel v = WDBpinGroupInqVoltage(db, 1, 2);
    char lv[64];
    std::snprintf(lv, sizeof lv, "%.3f %d", static_cast<double>(v.value), v.flag);
    groups += std::string(gi->name) + " " + std::to_string(gi->direction) + " " + std::to_string(gi->radix) + " " +
              std::to_string(gi->scanChannel) + " [" + std::to_string(gi->formats[0]) + ", " +
              std::to_string(gi->formats[1]) + ", " + std::to_string(gi->formats[2]) + "] " + mem + "] " + tg +
              "] " + lv + "\n";
  }
  ASSERT_EQ(WDBclose(db), 0);
  // The directory reaches the script through standard input, and its printed output is compared as
  // a whole.
  EXPECT_EQ(qrbtest::run_python(kPinReader, dir), before);
  EXPECT_EQ(qrbtest::run_python(kGroupReader, dir), groups);
  db = WDBopen(dir.c_str(), 0, 8, 4, WDB_PINS | WDB_SIGNALS);
  ASSERT_GE(db, 0);
  // The same text from the reopened database checks the C++ reader as well, where the Python
  // comparison covers only the writer.
  EXPECT_EQ(model_pins(db), before);
  WDBclose(db);
}

// Binary mode keeps the bytes exact, so the mutations start from what is really on disk.
std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(PinFileOracle, MutatedFilesFailCleanly) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_PINS | WDB_SIGNALS);
  ASSERT_GE(db, 0);
  for (int i = 0; i < 8; ++i) {
    WDBpinRec* p = WDBpinNew();
    p->name = PBcopyStr(("pin" + std::to_string(i)).c_str());
    p->numberText = PBcopyStr(std::to_string(i).c_str());
    // One auxiliary id per pin puts a non-empty list into the file, giving the mutations an id
    // count and an element to damage.
    WDBidInsert(&p->auxIds, i);
    WDBATEpinInsert(db, p);
    WDBpinGroupAdd(db, ("G" + std::to_string(i)).c_str(), i % 3, 0);
    WDBpinGroupAddMember(db, ("pin" + std::to_string(i)).c_str());
  }
  WDBcolumnInsert(db, WDBcolumnNew());
  ASSERT_EQ(WDBclose(db), 0);
  // Each round starts from these two undamaged images, so damage does not pile up over the 300
  // rounds.
  const std::string pins = slurp(dir + "/wdb.p"), groups = slurp(dir + "/wdb.pg");
  std::mt19937 rng(77);
  const char bytes[] = "0123456789-\n ABCxyz\xff";
  for (int round = 0; round < 300; ++round) {
    std::string p = pins, g = groups;
    // Odd rounds damage the pin file and even rounds the group file. The other one stays valid, so
    // a failure on it cannot hide the reader under test.
    std::string& t = round % 2 ? p : g;
    // The limit is drawn again on each pass. It is at least 1, so there is at least one edit, and
    // at most four.
    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) {
      size_t at = rng() % t.size();
      switch (rng() % 3) {
        // Subtracting 1 from the array size keeps the terminating zero out of the choice.
        case 0: t[at] = bytes[rng() % (sizeof bytes - 1)]; break;
        case 1: t.erase(at, 1 + rng() % 8); break;
        // A full 32-bit draw written as decimal digits can turn a small count or length into one
        // beyond the range of int.
        default: t.insert(at, std::to_string(rng())); break;
      }
      // An empty string would make the modulo by its size on the next pass a division by zero.
      if (t.empty()) t = "x";
    }
    std::ofstream(dir + "/wdb.p", std::ios::binary | std::ios::trunc) << p;
    std::ofstream(dir + "/wdb.pg", std::ios::binary | std::ios::trunc) << g;
    PBclearError();
    ErrorLogClear();
    // Both outcomes are accepted, since some edits leave a readable file. The round passes if open
    // and close return without a crash or a sanitizer report.
    db = WDBopen(dir.c_str(), 0, 8, 4, WDB_PINS | WDB_SIGNALS);
    if (db >= 0) WDBclose(db);
  }
}

// A kill at any write of the save (pins, then groups) leaves wdb.p and
// wdb.pg old or new, each readable.
TEST(PinFileOracle, KilledSaveKeepsOldOrNewFiles) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_PINS | WDB_SIGNALS);
  ASSERT_GE(db, 0);
  WDBpinRec* p = WDBpinNew();
  p->name = PBcopyStr("old");
  WDBATEpinInsert(db, p);
  WDBpinGroupAdd(db, "OLDG", 0, 0);
  ASSERT_EQ(WDBclose(db), 0);
  // These copies serve twice: to recognise an untouched file after a kill, and to restore the
  // starting state for the next round.
  const std::string oldPins = kyp::test::read_file(fs::path(dir) / "wdb.p");
  const std::string oldGroups = kyp::test::read_file(fs::path(dir) / "wdb.pg");
  int kills = 0;
  for (int killAt = 0; killAt < 6; ++killAt) {
    pid_t pid = fork();
    // The child leaves only through _exit, which skips destructors and exit handlers. A normal
    // return would remove the temporary directory that the parent still uses and run the rest of
    // the tests twice.
    if (pid == 0) {
      int d = WDBopen(dir.c_str(), 1, 8, 4, WDB_PINS | WDB_SIGNALS);
      WDBpinRec* q = WDBpinNew();
      q->name = PBcopyStr(("new" + std::to_string(killAt)).c_str());
      WDBATEpinInsert(d, q);
      WDBpinGroupAdd(d, "NEWG", 1, 0);
      // The hook is a lambda without captures, so the kill position has to be in static storage
      // for it to be visible there.
      static int target;
      target = killAt;
      wdb::safeFileHook = [](int step) {
        static int seen = 0;
        // Calls are counted from zero: a target of 0 stops at the first call, while 2 lets two
        // calls pass and stops at the third. The counter starts at 0 in each child, because the
        // parent never runs the hook.
        if (seen++ == target) _exit(9);
        (void)step;
      };
      WDBsave(d);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has crashed rather than been stopped by the hook, so it fails the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    std::string pins = kyp::test::read_file(fs::path(dir) / "wdb.p");
    std::string groups = kyp::test::read_file(fs::path(dir) / "wdb.pg");
    // Status 9 means the hook stopped the save. Status 0 means the save finished before reaching
    // the target, so that round does not count as a kill.
    if (WEXITSTATUS(status) == 9) {
      ++kills;
      EXPECT_TRUE(pins == oldPins || pins.find("new") != std::string::npos) << killAt;
      EXPECT_TRUE(groups == oldGroups || groups.find("NEWG") != std::string::npos) << killAt;
    }
    db = WDBopen(dir.c_str(), 0, 8, 4, WDB_PINS | WDB_SIGNALS);
    ASSERT_GE(db, 0) << killAt;
    // The child adds to the existing data, so the pin "old" must be found whether the old or the
    // new file survived.
    EXPECT_NE(WDBATEpinInqByName(db, "old"), nullptr);
    WDBclose(db);
    // Back to the old files for the next round.
    std::ofstream(dir + "/wdb.p", std::ios::binary | std::ios::trunc) << oldPins;
    std::ofstream(dir + "/wdb.pg", std::ios::binary | std::ios::trunc) << oldGroups;
  }
  // A target is hit only if the save calls the hook more than that many times. Four kills in six
  // rounds therefore prove at least four calls, and the test cannot pass with a hook that never
  // runs.
  EXPECT_GE(kills, 4);
}

}  // namespace
