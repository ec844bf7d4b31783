// The pin file reader: default template, assignments with columns, groups
// and the group text, redefinition warnings, single-attribute records,
// reference pins, reserved pins at cross-linking, pin-file order groups,
// radix names.
#include "tester/wdb/tests/scratch_dir.h"
#include "tester/wdb/pinfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// Gives each test its own database with the scalar signals A, B and C. The parse helper runs a
// text through the reader, and the other helpers turn the ids stored in signals and groups back
// into records and names.
struct PinFile : ::testing::Test {
  kyp::test::TempDir tmp;
  int db = -1;
  std::vector<std::string> logged;
  void SetUp() override {
    std::string dir = (tmp / "db").string();
    db = WDBopen(scratch_dir(dir.c_str()), 0, 8, 4, WDB_PINS | WDB_SIGNALS);
    ASSERT_GE(db, 0);
    for (const char* n : {"A", "B", "C"}) {
      WDBsignalRec* r = WDBsignalNew();
      r->name = PBcopyStr(n);
      r->type = WDB_SCALAR;
      // Direction 0 on the signals matters to the first test, where a pin from a plain atepin
      // column takes over the direction of its signal.
      r->direction = 0;
      ASSERT_GE(WDBsignalAdd(db, r), 0);
    }
    // Cleared after the setup, so the counts checked by a test come from its own parsing.
    ErrorLogClear();
    WarnLogClear();
  }
  void TearDown() override { WDBclose(db); }
  // The text replaces the previous pin file on disk, but the database stays open. A second call in
  // one test therefore builds on the pins and signals left by the first.
  int parse(const std::string& text, char** groups = nullptr) {
    std::string path = (tmp / "pins.srf").string();
    std::ofstream(path) << text;
    int status = 0;
    int r = WDBparsePinFile(db, path.c_str(), &status, groups);
    if (r == -2 && status != -2) status = 0;
    return r;
  }
  // Returns null when the signal is unknown or has no tester pin at that index, so a test can
  // check that nothing was assigned.
  WDBpinRec* ate_of(const char* sig, int i = 0) {
    WDBsignalRec* s = WDBsignalInqByName(db, sig);
    return s && i < s->testerPins.len ? WDBATEpinInqByID(db, s->testerPins.ids[i]) : nullptr;
  }
  // Names come back in stored member order, and an unknown group gives an empty list.
  std::vector<std::string> names_of(const char* group) {
    std::vector<std::string> v;
    WDBsignalRec* g = WDBsignalInqByName(db, group);
    for (int i = 0; g && i < g->members.len; ++i) v.emplace_back(WDBsignalInqByID(db, g->members.ids[i])->name);
    return v;
  }
};

TEST_F(PinFile, DefaultTemplateAssignsPinsColumnsAndGroups) {
  char* groups = nullptr;
  // This header has no percent sign, unlike the templates in the other tests, so the default
  // column order applies, and a dash leaves a column empty. By position, A gets 12 as atepin, B
  // gets 14 as iatepin and C gets 15 as oatepin, which explains the directions 0, 0 and 1 below.
  EXPECT_EQ(parse("# signal class atepin iatepin oatepin atename atenode dutpin dutname group igroup ogroup radix\n"
                  "A - 12 - - ch12 - 3 - G - - -\n"
                  "B - - 14 - - - - - G - - -\n"
                  "C - - - 15 - - 9 - - IG - -\n",
                  &groups),
            0);
  WDBpinRec* a = ate_of("A");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->numberText, "12");
  EXPECT_STREQ(a->name, "ch12");
  EXPECT_EQ(a->direction, 0);  // the signal's own direction
  EXPECT_EQ(ate_of("B")->direction, 0);
  EXPECT_EQ(ate_of("C")->direction, 1);
  WDBsignalRec* sa = WDBsignalInqByName(db, "A");
  // The signal refers to a column by id, and the column joins the two sides: tester pin 12 and
  // device pin 3 for A.
  ASSERT_EQ(sa->pinColumns.len, 1);
  WDBcolumnRec* col = WDBcolumnInqByID(db, sa->pinColumns.ids[0]);
  EXPECT_EQ(col->position, 1);
  ASSERT_EQ(col->dutPins.len, 1);
  EXPECT_STREQ(WDBDUTpinInqByID(db, col->dutPins.ids[0])->numberText, "3");
  EXPECT_EQ(col->atePins.ids[0], a->id);
  EXPECT_EQ(names_of("G"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(WDBsignalInqByName(db, "IG")->direction, 0);
  // The text has one entry per record, in file order and with repeats, so G appears for both A and
  // B. The caller frees it.
  EXPECT_STREQ(groups, "G G IG");
  std::free(groups);
  // The order groups list each name once: the first holds the groups, the flat one the signals
  // themselves.
  EXPECT_EQ(names_of("TLK_PinFileOrder"), (std::vector<std::string>{"G", "IG"}));
  EXPECT_EQ(names_of("TLK_PinFileOrderFlat"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ErrorLogCount(), 0);
}

TEST_F(PinFile, RedefinedPinWarnsAndReplaces) {
  // The second record replaces the first instead of adding to it, which leaves one warning, one
  // tester pin on A and one pin record in the database.
  EXPECT_EQ(parse("#% signal atepin\nA 12\nA 12\n"), 0);
  EXPECT_EQ(WarnLogCount(), 1);
  WDBsignalRec* a = WDBsignalInqByName(db, "A");
  EXPECT_EQ(a->testerPins.len, 1);
  EXPECT_STREQ(ate_of("A")->numberText, "12");
  EXPECT_EQ(WDBATEpinCount(db), 1);
}

TEST_F(PinFile, FailuresAndReferencePins) {
  EXPECT_EQ(parse("#% signal\nA\n"), -2);  // a single attribute: message 6
  EXPECT_EQ(ErrorLogCount(), 1);
  ErrorLogClear();
  // An unknown signal logs an error without stopping the file, so the record for A is still
  // handled. The word "reference" gives the signal variety 2 and no tester pin.
  EXPECT_EQ(parse("#% signal atepin\nNOPE 3\nA reference\n"), 0);
  EXPECT_EQ(ErrorLogCount(), 1);  // message 2, the record passes
  EXPECT_EQ(WDBsignalInqByName(db, "A")->variety, 2);
  EXPECT_EQ(ate_of("A"), nullptr);
  ErrorLogClear();
  EXPECT_EQ(parse("#% atepin class\n7 weird\n"), -2);  // message 7
  EXPECT_EQ(ErrorLogCount(), 1);
  ErrorLogClear();
  // A reserved pin then assigned: cross-linking refuses it.
  testing::internal::CaptureStderr();
  int r = parse("#% atepin class\n8 reserved\n#% signal atepin\nB 8\n");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, 0);  // the assignment replaces the reserved pin
  (void)err;
  // A pin of the database that a later pin file declares reserved: the
  // signal still lists it, and cross-linking refuses it.
  ASSERT_EQ(parse("#% signal atepin\nC 9\n"), 0);
  // Signal C still lists pin 9 from the previous call, and that leftover link is what makes the
  // reserved declaration fail here.
  testing::internal::CaptureStderr();
  r = parse("#% atepin class\n9 reserved\n");
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, -2);
  // The name in the message is empty because pin 9 was only ever given by number.
  EXPECT_NE(err.find("Error, a database pin has been redefined in the pin file as reserved\nPin , Number 9\n"),
            std::string::npos)
      << err;
}

TEST_F(PinFile, MutatedPinFilesNeverOverrun) {
  const std::string base =
      "#% signal atepin dutpin group radix pinclass mode class atename\n"
      "A 12 3 G hex edge normal normal chA\n\"B\" 14 4 G - - monitor - -\n"
      "C reference - - - reference - - -\n#% dutpin dutname\n5 d5\n#% atepin class\n9 reserved\n";
  std::mt19937 rng(125);
  const char bytes[] = "\"\\#%- \nABCG0123";
  for (int round = 0; round < 200; ++round) {
    // Every round edits a fresh copy of the base text, but the database is shared by all 200
    // rounds and keeps what earlier ones defined.
    std::string t = base;
    for (int k = 0; k < 1 + static_cast<int>(rng() % 5); ++k) {
      size_t at = rng() % t.size();
      // An edit overwrites one byte or inserts a run of 1 to 40 equal bytes. Nothing is removed,
      // so the text never becomes empty and the modulo by its size stays valid.
      if (rng() % 2) t[at] = bytes[rng() % (sizeof bytes - 1)];
      else t.insert(at, std::string(1 + rng() % 40, bytes[rng() % (sizeof bytes - 1)]));
    }
    // Every tenth round adds a line of blanks and a 600-character word, to try lengths that the
    // short base text does not reach.
    if (round % 10 == 0) t += std::string(40, ' ') + "\n" + std::string(600, 'x') + "\n";
    ErrorLogClear();
    WarnLogClear();
    testing::internal::CaptureStderr();
    parse(t);
    testing::internal::GetCapturedStderr();
    // The parse result is ignored because many texts are rightly refused. What must hold is that
    // the check either passes or an error has been logged in this round.
    EXPECT_EQ(WDBcheckPinFile(db) == 0 || ErrorLogCount() > 0, true);
  }
}

TEST(PinFileRadix, Names) {
  struct Case {
    // The table shows that blanks around the word and letter case do not matter: " Hex " gives 3
    // and "DEC" gives 2. An unknown word such as "q" falls back to 0, the same code as "binary",
    // while empty or blank text is refused.
    const char* text;
    int rc, code;
  } cases[] = {{" Hex ", 0, 3}, {"q", 0, 0}, {"", -2, 0}, {"   ", -2, 0}, {"o", 0, 1},
               {"DEC", 0, 2}, {"s", 0, 4}, {"binary", 0, 0}};
  for (const Case& c : cases) {
    // The start value -1 is none of the expected codes, so a successful call that wrote nothing
    // would be noticed.
    int code = -1;
    EXPECT_EQ(WDBparseRadix(c.text, &code), c.rc) << c.text;
    if (c.rc == 0) {
      EXPECT_EQ(code, c.code) << c.text;
    }
  }
  // A word of 600 characters is refused, and the null pointer shows that no code may be written on
  // that path.
  EXPECT_EQ(WDBparseRadix(std::string(600, 'h').c_str(), nullptr), -2);
}

}  // namespace
