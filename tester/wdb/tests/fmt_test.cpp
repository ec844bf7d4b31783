// State formats: writing text into row columns in every radix (the
// decimal fit at 31, 32 and 33 columns), rendering codes back, widths,
// symbols through a value table, waveform states, display radixes.
#include "tester/wdb/fmt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_files.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// A heap row buffer wide enough for 80 columns.
struct Row {
  // Forty bytes after the head hold the 80 columns, two to a byte. The zero fill makes a column
  // that was never written read as state 0.
  std::vector<unsigned char> bytes = std::vector<unsigned char>(WDB_ROW_HEAD + 40, 0);
  WDBpatternRow* get() { return reinterpret_cast<WDBpatternRow*>(bytes.data()); }
  std::vector<int> states(int n) {
    std::vector<int> out;
    for (int c = 0; c < n; ++c) out.push_back(WDBrowState(get(), c));
    return out;
  }
};

struct Cols {
  std::vector<int> ids;
  // The list borrows the storage of ids, so the Cols object must outlive it and ids must not grow
  // meanwhile. It must not be passed to WDBidListFree.
  WDBidList list() { return WDBidList{ids.data(), static_cast<int>(ids.size()), static_cast<int>(ids.size())}; }
};

Cols first(int n) {
  Cols c;
  for (int i = 0; i < n; ++i) c.ids.push_back(i);
  return c;
}

// Runs without a database (-1) or signal record, so the text is judged by radix and column count
// alone. In decimal the value must fit the columns: 2147483647 fills 31 columns with ones, while
// 2147483648 needs a 32nd and is refused.
TEST(Fmt, WritingInEveryRadix) {
  struct Case {
    const char* text;
    int radix, columns, rc;
    std::vector<int> states;  // of the first `columns` columns when rc is 0
  };
  // State 1 is a 0, 2 is a 1, 3 is Z and 4 is X; radix 0 is binary, 1 octal, 2 decimal and 3
  // hexadecimal. The first column takes the highest bit. Hexadecimal A5 is 1010 0101, so eight
  // columns get 2 1 2 1 1 2 1 2. Six columns keep the low six bits, 10 0101, and three keep 101.
  // One digit for eight columns is too few and is refused.
  const Case cases[] = {
      {"01XZ", 0, 4, 0, {1, 2, 4, 3}},
      {"0?", 0, 2, -2, {}},
      {"01", 0, 3, -2, {}},
      {"A5", 3, 8, 0, {2, 1, 2, 1, 1, 2, 1, 2}},
      {"X5", 3, 8, 0, {4, 4, 4, 4, 1, 2, 1, 2}},
      {"A5", 3, 6, 0, {2, 1, 1, 2, 1, 2}},
      {"A5", 3, 3, 0, {2, 1, 2}},
      {"1A5", 3, 3, -2, {}},
      {"5", 3, 8, -2, {}},
      {"17", 1, 6, 0, {1, 1, 2, 2, 2, 2}},
      {"8", 1, 3, -2, {}},
      {"5", 2, 3, 0, {2, 1, 2}},
      {"8", 2, 3, -2, {}},
      {"  7  ", 2, 3, 0, {2, 2, 2}},
      {"7x", 2, 3, -2, {}},
      {"X", 2, 3, 0, {4, 4, 4}},
      {"ZZ", 2, 3, 0, {3, 3, 3}},
      {"XZ", 2, 3, -2, {}},
      {"-", 2, 3, 0, {0, 0, 0}},  // code 0 leaves the columns
      {"2147483647", 2, 31, 0, std::vector<int>(31, 2)},
      {"2147483648", 2, 31, -2, {}},
      {"4294967295", 2, 32, 0, std::vector<int>(32, 2)},
      {"4294967296", 2, 32, -2, {}},
      {"1", 2, 32, 0, [] { std::vector<int> v(32, 1); v[31] = 2; return v; }()},
      {"8589934591", 2, 33, 0, std::vector<int>(33, 2)},
      {"8589934592", 2, 33, -2, {}},
      {"99999999999999999999999", 2, 70, -2, {}},
  };
  for (const Case& c : cases) {
    Row row;
    Cols cols = first(c.columns);
    WDBidList l = cols.list();
    EXPECT_EQ(WDBfmtPut(-1, &l, row.get(), c.text, c.radix, nullptr, 0, nullptr), c.rc) << c.text << " r" << c.radix;
    if (c.rc == 0) {
      EXPECT_EQ(row.states(c.columns), c.states) << c.text << " r" << c.radix;
    }
  }
  // Columns written before a refusal stay written; a position without a
  // column consumes its character.
  Row row;
  Cols cols = first(3);
  WDBidList l = cols.list();
  EXPECT_EQ(WDBfmtPut(-1, &l, row.get(), "1!0", 0, nullptr, 0, nullptr), -2);
  // The 1 was stored as state 2, the ! stopped the write, and the final 0 was not reached, or
  // column 2 would read 1.
  EXPECT_EQ(row.states(3), (std::vector<int>{2, 0, 0}));
  Cols gap{{0, -1, 2}};
  l = gap.list();
  Row r2;
  // 5 is binary 101. Its middle bit falls on the -1 entry and is dropped, so column 1 still reads
  // 0 and not 1.
  EXPECT_EQ(WDBfmtPut(-1, &l, r2.get(), "5", 2, nullptr, 0, nullptr), 0);
  EXPECT_EQ(r2.states(3), (std::vector<int>{2, 0, 2}));
}

TEST(Fmt, RenderingAndWidths) {
  struct Case {
    std::vector<unsigned char> states;
    int radix;
    const char* text;
  };
  std::vector<unsigned char> ones32(32, 2), x33(33, 4);
  // Digits are grouped from the right: 2 1 2 2 2 in octal is 10 and 111, giving 27. A digit mixing
  // known and X bits shows as ?, while one of X alone shows as X. Decimal text is right-aligned to
  // the width of the largest value, so eight columns (up to 255) show 5 as two blanks and a 5.
  const Case cases[] = {
      {{2, 1, 4, 4}, 3, "?"},
      {{4, 4, 4, 4}, 3, "X"},
      {{2, 2, 1, 1}, 3, "C"},
      {{2, 1, 2, 2, 2}, 1, "27"},
      {{1, 2, 4, 3}, 0, "01XZ"},
      {x33, 2, "??????????"},
      {ones32, 2, "4294967295"},
      {{2, 1, 2}, 2, "5"},
      {{2, 4, 2}, 2, "?"},
      {{3, 3}, 2, "Z"},
      {{1, 1, 1, 1, 1, 2, 1, 2}, 2, "  5"},
      {{0, 0}, 3, "-"},
      {{2, 5, 2}, 1, "5"},  // '?' codes are passed over
  };
  for (const Case& c : cases)
    EXPECT_STREQ(WDBfmtRadix(-1, c.states.data(), static_cast<int>(c.states.size()), c.radix, nullptr, 0, nullptr),
                 c.text)
        << c.text;
  // A radix outside the known ones gives an empty string, just as its width below is 0.
  EXPECT_STREQ(WDBfmtRadix(-1, x33.data(), 3, 7, nullptr, 0, nullptr), "");
  EXPECT_STREQ(WDBfmtRadix(-1, x33.data(), 2, 0, nullptr, 0, WmMap), "XX");
  std::vector<unsigned char> zero{0, 0};
  // With WmMap state 0 shows as a blank, where the default rendering shows a dash.
  EXPECT_STREQ(WDBfmtRadix(-1, zero.data(), 2, 0, nullptr, 0, WmMap), "  ");
  const int widths[][3] = {{0, 0, 0}, {5, 1, 2}, {5, 3, 2}, {1, 2, 1}, {10, 2, 4}, {31, 2, 10},
                           {32, 2, 10}, {0, 2, 10}, {64, 2, 10}, {7, 9, 0}};
  // Each entry is column count, radix and expected width. Five columns need two octal or two
  // hexadecimal digits, and ten need four decimal ones (1023). Decimal stays at 10 characters for
  // 32 and 64 columns, and for none.
  for (const auto& w : widths) EXPECT_EQ(WDBfmtWidth(-1, w[0], w[1], nullptr, 0), w[2]) << w[0] << " " << w[1];
  // Waveform states: 0 and 1 forced, unknown, hi-Z.
  EXPECT_STREQ(SEFfmtRadix("DUNZ", 4, 0, nullptr), "01XZ");
  EXPECT_STREQ(SEFfmtRadix("UUDD", 4, 3, nullptr), "C");
}

// Symbols are matched against value pages stored as rows, so these tests need a real database,
// unlike the ones above.
class FmtDb : public ::testing::Test {
 protected:
  void SetUp() override {
    setQRB_tmpdir(tmp_.path().c_str());
    db_ = WDBopen((tmp_ / "db").c_str(), 1, 8, 8, WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS);
    ASSERT_GE(db_, 0);
  }
  void TearDown() override { WDBclose(db_); }
  kyp::test::TempDir tmp_;
  int db_ = -1;
};

TEST_F(FmtDb, SymbolsThroughTheValueTable) {
  // A bus of four input signals with a table whose IDLE value page holds
  // 1 0 * 1 (codes 2 1 7 2).
  std::vector<int> sigs;
  for (int i = 0; i < 4; ++i) {
    WDBsignalRec* s = WDBsignalNew();
    s->name = strdup(("S" + std::to_string(i)).c_str());
    s->direction = 0;
    sigs.push_back(WDBsignalAdd(db_, s));
  }
  WDBsignalRec* g = WDBsignalNew();
  g->name = strdup("G");
  g->type = WDB_GROUP;
  g->direction = 0;
  int gid = WDBsignalAdd(db_, g);
  for (int id : sigs) ASSERT_EQ(WDBmemberInsert(db_, gid, -1, id), 1);
  // WDBfmtMapSig fills this list with the columns of the group, and the test must release it with
  // WDBidListFree.
  WDBidList cols = NULL_LIST;
  ASSERT_EQ(WDBfmtMapSig(db_, gid, 0, &cols, 0), 0);
  ASSERT_EQ(cols.len, 4);
  WDBpatternRow* page = WDBpatternNew(db_);
  const int codes[4] = {2, 1, 7, 2};
  for (int k = 0; k < 4; ++k) WDBrowSetState(page, cols.ids[k], codes[k]);
  // The id is read before the page is freed; the symbol table refers to the page by this id only.
  int pageId = page->rowId();
  wdbRowWrite(db_, page);
  WDBpatternFree(db_, page);
  WDBsignalRec* rec = wdbSignalLookupId(db_, gid);
  WDBsymbolTable& t = rec->tables[0];
  // This radix takes over whenever a text is no symbol or the states match none.
  t.radix = 3;
  ASSERT_EQ(wdbTableSetSymbol(&t, 0, "IDLE"), 0);
  t.values[0] = pageId;
  ASSERT_EQ(wdbTableSetSymbol(&t, 1, "EMPTY"), 0);

  WDBpatternRow* row = WDBpatternNew(db_);
  // F sets all four columns to 1 first, so the * position of IDLE can be seen to keep its 2
  // instead of an untouched 0.
  ASSERT_EQ(WDBfmtPut(db_, &cols, row, "F", 4, rec, 0, nullptr), 0);  // not a symbol: hexadecimal
  ASSERT_EQ(WDBfmtPut(db_, &cols, row, "IDLE", 4, rec, 0, nullptr), 0);
  std::vector<int> got;
  for (int k = 0; k < 4; ++k) got.push_back(WDBrowState(row, cols.ids[k]));
  EXPECT_EQ(got, (std::vector<int>{2, 1, 2, 2}));  // * kept the column
  // Padded to five characters, the length of the longest symbol, EMPTY. The * column matches
  // although it holds a 1.
  EXPECT_STREQ(WDBfmtGet(db_, &cols, row, 4, rec, 0, nullptr, 0), "IDLE ");
  // The row holds 1011; with 1 and 0 swapped it reads 0100, which is 4.
  EXPECT_STREQ(WDBfmtGet(db_, &cols, row, 3, rec, 0, nullptr, 1), "4");  // swapped 1/2
  ASSERT_EQ(WDBfmtPut(db_, &cols, row, "0", 3, rec, 0, nullptr), 0);
  EXPECT_STREQ(WDBfmtGet(db_, &cols, row, 4, rec, 0, nullptr, 0), "    0");  // no match: table radix
  // EMPTY was given no value page, and writing it clears the columns to state 0, shown as dashes
  // below.
  ASSERT_EQ(WDBfmtPut(db_, &cols, row, "EMPTY", 4, rec, 0, nullptr), 0);
  EXPECT_STREQ(WDBfmtGet(db_, &cols, row, 0, rec, 0, nullptr, 0), "----");
  WDBpatternFree(db_, row);
  WDBidListFree(&cols);

  EXPECT_EQ(WDBsetRadix(db_, gid, 3), 1);
  EXPECT_EQ(WDBinqRadix(db_, gid), 3);
  int reg = WDBscanRegisterCreate(db_, "R", 3, 0, 1);
  EXPECT_EQ(WDBinqRadix(db_, reg), 1);
  EXPECT_EQ(WDBinqRadix(db_, 0x08000005), 5);
  // Both unknown ids report radix 5, so only the error status tells them apart. It is read after
  // each query, before the next one sets its own.
  EXPECT_EQ(WDBerrorStatus(db_, nullptr), 6);
  EXPECT_EQ(WDBinqRadix(db_, 0x06000999), 5);
  EXPECT_EQ(WDBerrorStatus(db_, nullptr), 5);
}

}  // namespace
