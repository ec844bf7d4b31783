// Subroutines: creation (names may repeat), row and cycle counts with a
// repeated call, the main pattern as -1, class refusals, start addresses,
// nesting.
#include "tester/pif/pi_subroutine.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tester/pif/pi_database.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/timeplate.h"
#include "tests/support/kyp_test.h"

namespace {

// Writes pattern rows straight into the wdb layer and checks the counts, addresses and nesting
// that the handle interface derives from them. slot_ is the wdb id of the database behind db_, so
// rows put through one are seen through the other. Subroutines must be created before rows are put
// into them or call them.
class PifSubroutines : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
    slot_ = WDBtoWDBid(db_);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  // A sub of -1 writes to the main pattern, and a ref of -1 leaves the row without a reference.
  // The row made here is also released here, after the insertion.
  void put(int sub, int pos, int type, int repeat, int ref = -1) {
    WDBpatternRow* row = WDBpatternNew(slot_);
    row->setType(type);
    row->setRepeat(repeat);
    if (ref != -1) row->setRef(ref);
    WDBkey key = zeroKey;
    key.rows = pos;
    ASSERT_GE(WDBpatternInsert(slot_, sub, &key, WDB_BY_ROW, row), 0);
    WDBpatternFree(slot_, row);
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  int slot_ = -1;
};

TEST_F(PifSubroutines, CountsAddressesAndNesting) {
  PIFobjId inner = PIFsubroutineCreate(db_, "inner");
  PIFobjId outer = PIFsubroutineCreate(db_, "outer");
  PIFobjId twin = PIFsubroutineCreate(db_, "inner");  // names may repeat
  ASSERT_NE(twin, -1);
  EXPECT_EQ(PIFobjInqClass(db_, inner), PIF_SUBROUTINE);
  EXPECT_EQ(PIFsubroutineCreate(db_, nullptr), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 10);
  // Rows, references and the nesting arrays use wdb ids, while the inquiries take PIF ids.
  int in = PIFidtoWDBid(db_, inner), out = PIFidtoWDBid(db_, outer);
  put(in, 0, WDB_ROW_VECTOR, 1);
  put(in, 1, WDB_ROW_VECTOR, 1);
  put(out, 0, WDB_ROW_VECTOR, 1);
  put(out, 1, WDB_ROW_CALL, 4, in);
  put(out, 2, WDB_ROW_VECTOR, 1);
  put(-1, 0, WDB_ROW_CALL, 1, out);
  EXPECT_EQ(PIFsubroutineInqRowCount(db_, outer), 3);
  // The two vector rows give 2 cycles and the call gives 4 * 2 = 8. The row count above takes the
  // call as one row, whatever its repeat.
  EXPECT_EQ(PIFsubroutineInqCycleCount(db_, outer), 2 + 8);
  EXPECT_EQ(PIFsubroutineInqRowCount(db_, -1), 1);
  EXPECT_EQ(PIFsubroutineInqCycleCount(db_, -1), 10);
  EXPECT_EQ(PIFsubroutineInqRowCount(db_, (3 << 24) | 1), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 6);
  // A duration has no -1 to return, so failure shows as maxTIME.
  TIME d = PIFsubroutineInqDuration(db_, (3 << 24) | 1);
  EXPECT_EQ(cmpTIME(d, maxTIME), 0);
  EXPECT_EQ(PIFsubroutineSetAddr(db_, -1, 77), 1);
  EXPECT_EQ(PIFsubroutineInqAddr(db_, -1), 77);
  EXPECT_EQ(PIFsubroutineSetAddr(db_, inner, -5), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 14);
  EXPECT_EQ(PIFsubroutineSetAddr(db_, inner, 12), 1);
  EXPECT_EQ(PIFsubroutineInqAddr(db_, inner), 12);
  // The class byte is that of a subroutine but number 99 is not in use, hence status 5 and not 6.
  EXPECT_EQ(PIFsubroutineInqAddr(db_, (14 << 24) | 99), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 5);
  int* calls = nullptr;
  int* loops = nullptr;
  int n = PIFsubroutineInqNesting(db_, &calls, &loops);
  ASSERT_GE(n, 3);
  // The level grows from the called to the caller: outer calls inner, so it stands one higher.
  EXPECT_EQ(calls[out], calls[in] + 1);
}

}  // namespace
