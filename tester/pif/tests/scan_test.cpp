// Scan objects: chains and their signal directions, registers and their
// cells, scan-state values, runs on scan rows and the waveform of each scan
// cycle (scan-in and scan-out of a short chain in a longer scan row), and a
// scan row replaced by plain rows.
#include "tester/pif/pi_scan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_signal.h"
#include "tests/support/kyp_test.h"

namespace {

// Each test starts with a new store that already holds two signals, SI with direction 0 and SO
// with direction 1, which the chains use as scan-in and scan-out.
class PifScan : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
    in_ = PIFsignalCreate(db_, "SI", 0);
    out_ = PIFsignalCreate(db_, "SO", 1);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  int status() { return PIFerrorStatus(db_, nullptr); }
  // A chain of n cells (one register, bits n-1 down to 0).
  PIFobjId chain(const char* name, int n, PIFobjId in, PIFobjId out) {
    PIFobjId c = PIFscanChainCreate(db_, name, in, out);
    // Bounds n-1 and 0 give n cells with the highest bit at position 0. Deriving the name from the
    // chain keeps registers of several chains apart in one store.
    PIFobjId r = PIFscanRegisterCreate(db_, (std::string(name) + "_r").c_str(), n - 1, 0, 0);
    EXPECT_EQ(PIFmemberInsert(db_, c, -1, r, 0), 1);
    return c;
  }
  PIFobjId row(int type, int at) {
    WDBkey k = zeroKey;
    k.type = static_cast<uint8_t>(type);
    // The position matters when rows are added in sequence: the run test puts the scan row at 0
    // and the vector row behind it at 1.
    k.rows = at;
    return PIFpatternRowCreate(db_, -1, &k, 0, -1);
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  PIFobjId in_ = -1, out_ = -1;
};

TEST_F(PifScan, ChainsRegistersAndStates) {
  // SO has direction 1 and is refused as a scan-in (16); an implicit group is no signal at all
  // (6).
  EXPECT_EQ(PIFscanChainCreate(db_, "bad", out_, -1), -1);
  EXPECT_EQ(status(), 16);
  EXPECT_EQ(PIFscanChainCreate(db_, "bad2", PIF_ALL, -1), -1);
  EXPECT_EQ(status(), 6);
  PIFobjId bare = PIFscanChainCreate(db_, "bare", -1, -1);
  ASSERT_NE(bare, -1);
  EXPECT_EQ(PIFobjInqClass(db_, bare), PIF_SCANCHAIN);
  EXPECT_EQ(PIFscanChainInqInSignal(db_, bare), -1);
  // A chain may be created with -1 for its signals, but the setter does not accept -1.
  EXPECT_EQ(PIFscanChainSetInSignal(db_, bare, -1), 0);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(PIFscanChainSetInSignal(db_, bare, in_), 1);
  EXPECT_EQ(PIFscanChainSetOutSignal(db_, bare, out_), 1);
  EXPECT_EQ(PIFscanChainInqInSignal(db_, bare), in_);
  EXPECT_EQ(PIFscanChainInqOutSignal(db_, bare), out_);
  // The result -1 also stands for an unset signal, as on the bare chain above, so only the status
  // tells that the object was of the wrong class.
  EXPECT_EQ(PIFscanChainInqOutSignal(db_, in_), -1);
  EXPECT_EQ(status(), 6);

  PIFobjId reg = PIFscanRegisterCreate(db_, "R", 7, 0, 0);
  ASSERT_NE(reg, -1);
  EXPECT_EQ(PIFmemberInqCount(db_, reg, 0), 8);
  // Position 0 is the highest bit, so index 0 of a value array for this register belongs to R[7],
  // not R[0].
  PIFobjId bit7 = PIFmemberInqByPos(db_, reg, 0, 0);
  char* name = PIFobjName(db_, bit7);
  EXPECT_STREQ(name, "R[7]");
  std::free(name);
  EXPECT_EQ(PIFscanCellInqParent(db_, bit7), reg);
  EXPECT_EQ(PIFscanRegisterCreate(db_, "R2", 32768, 0, 0), -1);
  EXPECT_EQ(status(), 14);
  PIFobjId lone = PIFscanCellCreate(db_, "C");
  EXPECT_EQ(PIFscanCellInqParent(db_, lone), -1);

  PIFobjId st = PIFscanStateCreate(db_, "S");
  ASSERT_NE(st, -1);
  // Starting from zeros shows that the 4s checked below are written by the query; cells never set
  // read as 4.
  unsigned char v[8] = {};
  ASSERT_EQ(PIFscanStateInqValue(db_, st, reg, v), 1);
  for (unsigned char x : v) EXPECT_EQ(x, 4);
  const unsigned char set[8] = {1, 2, 3, 4, 1, 1, 2, 2};
  EXPECT_EQ(PIFscanStateSetValue(db_, st, reg, set), 1);
  ASSERT_EQ(PIFscanStateInqValue(db_, st, reg, v), 1);
  EXPECT_EQ(std::vector<unsigned char>(v, v + 8), std::vector<unsigned char>(set, set + 8));
  // Clearing one cell puts it back to 4; R[7] held code 1 from the array above. A query on a
  // single cell fills just v[0].
  EXPECT_EQ(PIFscanStateClearValue(db_, st, bit7), 1);
  ASSERT_EQ(PIFscanStateInqValue(db_, st, bit7, v), 1);
  EXPECT_EQ(v[0], 4);
  EXPECT_EQ(PIFscanStateInqValue(db_, reg, st, v), 0);  // arguments swapped
  EXPECT_EQ(status(), 6);
  // Two characters cover the eight cells in format 3, and the text read back must be the same;
  // format 5 is refused with a null result.
  EXPECT_EQ(PIFsetStateFmt(db_, st, reg, 3, "A5"), 1);
  char* text = PIFinqStateFmt(db_, st, reg, 3);
  EXPECT_STREQ(text, "A5");
  std::free(text);
  EXPECT_EQ(PIFinqStateFmt(db_, st, reg, 5), nullptr);
  EXPECT_EQ(status(), 12);
}

TEST_F(PifScan, RunsAndTheWaveformOfEachScanCycle) {
  PIFobjId st = PIFscanStateCreate(db_, "S");
  // The lengths differ on purpose: five cells set the cycle count of the row, and the three-cell
  // chain has to be padded to fit it.
  PIFobjId longc = chain("long", 5, -1, -1);
  PIFobjId shortc = chain("short", 3, in_, out_);
  PIFobjId onlyIn = chain("onlyin", 2, in_, -1);
  // Cells of the short chain from the scan-in end: 0, 1, Z.
  PIFobjId reg = PIFmemberInqByPos(db_, shortc, 0, 0);
  const unsigned char vals[3] = {1, 2, 3};
  ASSERT_EQ(PIFscanStateSetValue(db_, st, reg, vals), 1);

  PIFobjId scan = row(7, 0);
  PIFobjId vec = row(5, 1);
  ASSERT_NE(vec, -1);
  EXPECT_EQ(PIFpatternRowInqScanCycles(db_, vec), -1);
  // Run type 1 is refused on a chain that has a scan-in but no scan-out.
  EXPECT_EQ(PIFscanRunCreate(db_, scan, 1, onlyIn, st), -1);
  EXPECT_EQ(status(), 17);
  EXPECT_EQ(PIFscanRunCreate(db_, scan, 0, st, st), -1);
  EXPECT_EQ(status(), 6);
  // A run on the 5-cell chain only sets the count (its chain has no signals).
  PIFobjId r5 = PIFscanRunCreate(db_, scan, 3, longc, st);
  EXPECT_EQ(r5, -1);
  // With a scan-in signal in place, a run of type 0 on the same chain is accepted.
  ASSERT_EQ(PIFscanChainSetInSignal(db_, longc, in_), 1);
  r5 = PIFscanRunCreate(db_, scan, 0, longc, st);
  ASSERT_NE(r5, -1);
  PIFobjId r3 = PIFscanRunCreate(db_, scan, 2, shortc, st);
  ASSERT_NE(r3, -1);
  EXPECT_EQ(PIFscanRunInqType(db_, r3), 2);
  EXPECT_EQ(PIFscanRunInqScanChain(db_, r3), shortc);
  EXPECT_EQ(PIFscanRunInqScanState(db_, r3), st);
  EXPECT_EQ(PIFscanRunInqType(db_, st), -1);
  // The count follows the longest chain, 5 for chains of 5 and 3 cells, not their sum of 8.
  EXPECT_EQ(PIFpatternRowInqScanCycles(db_, scan), 5);
  ASSERT_EQ(PIFscanRunSetType(db_, r5, 0), 1);
  EXPECT_EQ(PIFscanRunInqType(db_, r5), 0);
  // Cycles count from 0, so 4 is the last of five and 5 is out of range. That returns 0, while a
  // target that is not a row returns -1.
  EXPECT_EQ(PIFpatternRowStateToWaveform(db_, scan, 4, vec), 1);
  EXPECT_EQ(PIFpatternRowStateToWaveform(db_, scan, 5, vec), 0);
  EXPECT_EQ(status(), 19);
  EXPECT_EQ(PIFpatternRowStateToWaveform(db_, scan, 0, PIF_ALL), -1);
  EXPECT_EQ(status(), 6);

  // Replacing the scan row: one vector row per scan cycle, whose scan-out
  // column carries cells 2, 1, 0 and then X (codes 3, 2, 1, 4, 4).
  WDBkey k = zeroKey;
  // The zero key selects row 0, the scan row; count starts at -1 so that the 5 must come from the
  // call.
  int count = -1;
  ASSERT_EQ(PIFpatternRowConvertToWaveform(db_, -1, -1, &k, &count), 1);
  EXPECT_EQ(count, 5);
  // The cell nearest scan-out leaves first, so vals {1, 2, 3} appears reversed in cycles 0 to 2.
  // The short chain is then used up, and the remaining 5 - 3 = 2 cycles read 4.
  const int outs[5] = {3, 2, 1, 4, 4};
  for (int c = 0; c < 5; ++c) {
    WDBkey q = zeroKey;
    q.rows = c;
    EXPECT_EQ(PIFpatternRowInqState(db_, -1, &q, 0, -1, out_, 1), outs[c]) << c;
  }
  WDBkey q = zeroKey;
  // Five rows took the place of one, so the vector row moved from 1 to 5 and kept its id.
  q.rows = 5;
  EXPECT_EQ(PIFpatternRowInq(db_, &q, 0, -1), vec);
  EXPECT_EQ(PIFpatternRowConvertToWaveform(db_, -1, -1, nullptr, &count), 0);
  EXPECT_EQ(status(), 28);
}

}  // namespace
