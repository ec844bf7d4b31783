// Pins, columns and pin formats: tables and ids, wdb.p written and read
// back (versions 0-2, refused content), purge, the pin-format section.
#include "tester/wdb/tests/scratch_dir.h"
#include "tester/wdb/pin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// The record takes its own copies of the strings, and a null argument leaves the field null, which
// is how the tests make a pin with no name or number. Only the number text is set here. The tests
// expect insertion and loading to derive the numeric field from it.
WDBpinRec* pin(const char* name, const char* number) {
  WDBpinRec* p = WDBpinNew();
  p->name = name ? PBcopyStr(name) : nullptr;
  p->numberText = number ? PBcopyStr(number) : nullptr;
  return p;
}

TEST(Pins, IdsLookupsRehashAndRoundTrip) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_PINS | WDB_SIGNALS);
  ASSERT_GE(db, 0);
  int a = WDBATEpinInsert(db, pin("ch1", "12"));
  int b = WDBATEpinInsert(db, pin(nullptr, nullptr));
  // Tester and device pins draw ids from one counter, so after tester pins 1 and 2 this device pin
  // becomes 3. The blanks around the 7 are deliberate: the reloaded record must still have number
  // 7.
  int d = WDBDUTpinInsert(db, pin("A0", " 7 "));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(WDBATEpinCount(db), 2);
  EXPECT_EQ(WDBATEpinInqByName(db, "ch1")->id, a);
  EXPECT_EQ(WDBATEpinInqByNumber(db, 12)->id, a);
  // Pin b has no name, and a null name must find nothing rather than match it.
  EXPECT_EQ(WDBATEpinInqByName(db, nullptr), nullptr);
  EXPECT_EQ(WDBDUTpinInqByName(db, "ch1"), nullptr);
  // Renumbering is seen only after a rehash.
  WDBpinRec* pa = WDBATEpinInqByID(db, a);
  // The setter changes the record but leaves the lookup index keyed by the old number, so "40"
  // finds nothing until the pin is rehashed.
  WDBpinSetNumber(db, pa, 40);
  EXPECT_EQ(WDBATEpinInqByNumberName(db, "40"), nullptr);
  EXPECT_EQ(WDBATEpinRehash(db, a), 0);
  EXPECT_EQ(WDBATEpinInqByNumberName(db, "40"), pa);
  // Rehashing an unnamed, unnumbered pin has to succeed without entering a null key that a later
  // null lookup could hit.
  EXPECT_EQ(WDBATEpinRehash(db, b), 0);
  EXPECT_EQ(WDBATEpinInqByName(db, nullptr), nullptr);
  // Links, a column, texts with leading blanks, unset direction and code.
  WDBpinRec* pd = WDBDUTpinInqByID(db, d);
  // Links are stored as ids, not pointers, and each side is linked by hand. The purge check near
  // the end needs both the back link in pd and the column entry to exist.
  WDBidInsert(&pa->pins, d);
  WDBidInsert(&pd->pins, a);
  pa->variety = 3;
  pa->extraText = PBcopyStr("  extra");
  WDBcolumnRec* c = WDBcolumnNew();
  int cid = WDBcolumnInsert(db, c);
  WDBidInsert(&c->atePins, a);
  WDBidInsert(&c->dutPins, d);
  WDBidInsert(&pa->columns, cid);
  // Closing writes the tables to disk. The record pointers taken so far belong to the closed
  // database, so pa, pd and c are looked up again after the reopen.
  EXPECT_EQ(WDBclose(db), 0);

  db = WDBopen(dir.c_str(), 1, 8, 4, WDB_PINS | WDB_SIGNALS);
  ASSERT_GE(db, 0);
  EXPECT_EQ(WDBATEpinCount(db), 2);
  pa = WDBATEpinInqByName(db, "ch1");
  ASSERT_NE(pa, nullptr);
  EXPECT_EQ(pa->number, 40);
  EXPECT_EQ(pa->direction, -1);
  EXPECT_EQ(pa->variety, 3);
  EXPECT_STREQ(pa->extraText, "  extra");
  // The length is asserted before the first element is read, so a lost link ends the test instead
  // of indexing an empty list.
  ASSERT_EQ(pa->pins.len, 1);
  EXPECT_EQ(pa->pins.ids[0], d);
  pd = WDBDUTpinInqByName(db, "A0");
  ASSERT_NE(pd, nullptr);
  EXPECT_EQ(pd->number, 7);
  c = WDBcolumnInqByID(db, cid);
  ASSERT_NE(c, nullptr);
  // The column was inserted with its defaults, so an unset code has to survive the file as -1.
  EXPECT_EQ(c->code, -1);
  WDBpinRec* pb = WDBATEpinInqByID(db, b);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(pb->name, nullptr);
  // Purge removes every reference.
  EXPECT_EQ(WDBATEpinPurge(db, a), 0);
  EXPECT_EQ(WDBATEpinInqByID(db, a), nullptr);
  // pd and c were fetched before the purge and remain in the database, so their lists show
  // directly that id 1 was taken out of them.
  EXPECT_EQ(pd->pins.len, 0);
  EXPECT_EQ(c->atePins.len, 0);
  EXPECT_EQ(WDBATEpinCount(db), 1);
  // Ids wrap at INT32_MAX to the first free one.
  openDBs[db].pinTables->nextId = INT32_MAX;
  // The search for a free id looks only at the table being inserted into. Tester pin b still holds
  // id 2, yet "y" gets 2 as a device pin, while 3 is skipped because A0 has it in the device
  // table.
  EXPECT_EQ(WDBDUTpinInsert(db, pin("x", nullptr)), 1);
  EXPECT_EQ(WDBDUTpinInsert(db, pin("y", nullptr)), 2);
  EXPECT_EQ(WDBDUTpinInsert(db, pin("z", nullptr)), 4);  // 3 is a device pin
  WDBclose(db);
}

// The name labels a failing case and also picks out the version 0 case for its field checks. The
// ok flag says whether opening the database with this text must succeed.
struct FileCase {
  const char* name;
  std::string text;
  bool ok;
};

TEST(Pins, ReaderVersionsAndRefusedContent) {
  // After the keyword line comes the next id, 9. The tester pin then has id 5, direction 1, a -1,
  // the name length 3 with "ch1", the number length 2 with "12", and four empty id lists. Column 6
  // follows at position 1 with code -1, listing tester pin 5.
  const std::string v0 = "PINS 0\n9\nATE\n5\n1\n-1\n3\nch1\n2\n12\n0\n0\n0\n0\nCOL\n6\n1\n-1\n1\n5\n0\n0\n";
  // The accepted texts differ by version: 1 adds a variety line before the name, and 2 also adds a
  // length-prefixed extra text at the end of a pin. The refused ones each break one rule, such as
  // a name length of 3 whose text is split by a newline, or a direction of 900, which does not fit
  // the int8_t the tests use for directions.
  const FileCase cases[] = {
      {"version 0", v0, true},
      {"version 1", "PINS 1\n9\nDUT\n5\n0\n-1\n2\n0\n1\nx\n0\n0\n0\n0\n", true},
      {"version 2", "PINS 2\n9\nATE\n5\n2\n-1\n1\n3\nabc\n0\n0\n0\n0\n0\n2\nzz\n", true},
      {"bad keyword", "PONS 2\n9\n", false},
      {"version 3", "PINS 3\n9\n", false},
      {"no next id", "PINS 2\n", false},
      {"unknown record", "PINS 2\n9\nXYZ\n", false},
      {"name past the end", "PINS 2\n9\nATE\n5\n2\n-1\n1\n300\nabc\n", false},
      {"negative name length", "PINS 2\n9\nATE\n5\n2\n-1\n1\n-3\nabc\n", false},
      {"name with newline", "PINS 2\n9\nATE\n5\n2\n-1\n1\n3\na\nc\n0\n0\n0\n0\n0\n0\n", false},
      {"huge id count", "PINS 2\n9\nATE\n5\n2\n-1\n1\n0\n0\n2000000000\n1\n", false},
      {"negative id count", "PINS 2\n9\nCOL\n5\n2\n1\n-1\n", false},
      {"direction out of range", "PINS 2\n9\nATE\n5\n900\n-1\n1\n0\n0\n0\n0\n0\n0\n0\n", false},
      {"truncated", "PINS 2\n9\nATE\n5\n2\n", false},
  };
  for (const FileCase& fc : cases) {
    kyp::test::TempDir tmp;
    std::string dir = (tmp / "db").string();
    // The first open asks for signals only and just creates the database, so the pin file read by
    // the second open is the one written by hand below.
    int db = WDBopen(scratch_dir(dir.c_str()), 0, 8, 4, WDB_SIGNALS);
    ASSERT_GE(db, 0);
    WDBclose(db);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the database is opened again.
    std::ofstream(dir + "/wdb.p") << fc.text;
    // Clearing here makes the error count checked after a refused open belong to this case alone.
    PBclearError();
    db = WDBopen(scratch_dir(dir.c_str()), 0, 8, 4, WDB_PINS);
    EXPECT_EQ(db >= 0, fc.ok) << fc.name;
    if (db >= 0) {
      if (std::string(fc.name) == "version 0") {
        WDBpinRec* p = WDBATEpinInqByID(db, 5);
        ASSERT_NE(p, nullptr);
        // Version 0 has no lines for variety and extra text, so the reader must fill in 0 and
        // null.
        EXPECT_EQ(p->variety, 0);
        EXPECT_EQ(p->number, 12);
        EXPECT_EQ(p->extraText, nullptr);
        EXPECT_EQ(p->direction, 1);
        EXPECT_EQ(WDBcolumnInqByID(db, 6)->atePins.ids[0], 5);
      }
      WDBclose(db);
    } else {
      EXPECT_GT(PBinqNumErrors(), 0) << fc.name;
    }
  }
}

TEST(PinFormats, InsertGrowShapesAndSection) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_SIGNALS);
  ASSERT_GE(db, 0);
  // The table keeps a new format that is inserted, so the result of make is freed by the test only
  // when the insert reports a duplicate.
  auto make = [](const char* name, const char* shapes) {
    WDBpinFormat* f = WDBpinFormatNew();
    f->name = PBcopyStr(name);
    WDBformatSetShapes(f, shapes);
    return f;
  };
  // Starting at -1 shows that the insert really writes the flag, since both of its results, 0 and
  // 1, differ from it.
  int isNew = -1;
  for (int i = 0; i < 10; ++i) {
    std::string n = "f" + std::to_string(i);
    EXPECT_EQ(WDBpinFormatInsert(db, make(n.c_str(), "NR"), &isNew), i);
    EXPECT_EQ(isNew, 1);
  }
  // Ten inserts fill the capacity of 10 exactly. The eleventh entry is the one that raises it to
  // 20.
  EXPECT_EQ(openDBs[db].pinFormatCapacity, 10);
  WDBpinFormat* dup = make("f3", "NR");
  EXPECT_EQ(WDBpinFormatInsert(db, dup, &isNew), 3);
  EXPECT_EQ(isNew, 0);
  // A duplicate name returns the existing id 3 and leaves the record with the caller. The name is
  // released separately, before the format itself.
  std::free(dup->name);
  WDBpinFormatFree(dup);
  EXPECT_EQ(WDBpinFormatInsert(db, make("f10", ""), &isNew), 10);
  EXPECT_EQ(openDBs[db].pinFormatCapacity, 20);
  WDBpinFormat* f = WDBpinFormatInqByID(db, 10);
  // Writing index 3 of an empty shape list makes its length 4 and fills indexes 0 to 2 with '?'.
  // Writing index 0 afterwards replaces that filler without changing the length.
  EXPECT_EQ(WDBformatShapeInsert(f, 3, 'Z'), 0);
  // The string is built with an explicit count, so the check does not depend on a terminator after
  // the shapes.
  EXPECT_EQ(std::string(f->shapes, f->shapeCount), "???Z");
  EXPECT_EQ(WDBformatShapeInsert(f, 0, 'A'), 0);
  EXPECT_EQ(std::string(f->shapes, f->shapeCount), "A???Z");
  EXPECT_EQ(WDBpinFormatDelete(db, 10), 0);
  EXPECT_EQ(WDBpinFormatDelete(db, 2), 0);
  // Deletion leaves a hole instead of moving later entries, so f4 keeps id 4 after slot 2 is
  // emptied.
  EXPECT_EQ(WDBpinFormatInqByName(db, "f4"), 4);
  int n = 0;
  int* all = WDBpinFormatInqAll(db, &n);
  // Eleven formats were added and two deleted, which leaves 9. The id array is heap memory that
  // the caller frees.
  EXPECT_EQ(n, 9);
  std::free(all);
  // Section written and read back: deleted slots stay empty entries.
  std::string path = (tmp / "section").string();
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_EQ(WDBpinFormatSave(db, out), 0);
  std::fclose(out);
  FILE* in = std::fopen(path.c_str(), "rb");
  // The section is loaded into the same open database, so the table now comes from the stream. The
  // stored count is 11, not 9, because empty slots are written too and ids keep their positions.
  ASSERT_EQ(WDBpinFormatInit(db, in), 0);
  std::fclose(in);
  EXPECT_EQ(WDBpinFormatStoredCount(db), 11);
  EXPECT_EQ(WDBpinFormatInqByID(db, 2), nullptr);
  EXPECT_EQ(WDBpinFormatInqByID(db, 10), nullptr);
  ASSERT_NE(WDBpinFormatInqByID(db, 9), nullptr);
  EXPECT_STREQ(WDBpinFormatInqName(db, 9), "f9");
  EXPECT_EQ(std::string(WDBpinFormatInqByID(db, 9)->shapes, 2), "NR");
  // A read format grows from its shape count.
  EXPECT_EQ(WDBformatShapeInsert(WDBpinFormatInqByID(db, 9), -1, 'X'), 0);
  // Index -1 appends, turning "NR" into "NRX".
  EXPECT_EQ(std::string(WDBpinFormatInqByID(db, 9)->shapes, 3), "NRX");
  // Refused sections: counts beyond the bytes of the stream.
  const std::string bad[] = {
      std::string("\x7f\xff\xff\xff", 4),
      std::string("\x00\x00\x00\x01\x7f\x00\x00\x00", 8),
      std::string("\x00\x00\x00\x01\x00\x00\x00\x02" "a\0" "\xff\xff\xff\xff" "\x00" "\x7f\x00\x00\x00", 19),
      std::string("\x00\x00\x00\x01\xff\xff\xff\xff", 8),
  };
  // The strings carry explicit lengths because they contain zero bytes, which would otherwise cut
  // them short.
  for (const std::string& b : bad) {
    FILE* s = std::fopen(path.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), s);
    std::fclose(s);
    s = std::fopen(path.c_str(), "rb");
    // A refused section must return -2 and leave the database in a state that the next load and
    // the final close can handle.
    EXPECT_EQ(WDBpinFormatInit(db, s), -2);
    std::fclose(s);
  }
  WDBclose(db);
}

}  // namespace
