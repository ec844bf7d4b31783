// Signal operations: creation into "ALL" and its direction group, a name
// in use refused, strobe texts and initial values with their statuses.
#include "tester/pif/pi_signal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tester/pif/pi_database.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// Opens a new database in a temporary directory and drives the signal calls through its handle.
// The member helper looks past that interface into the wdb group records, so a test can see in
// which groups a creation filed the signal. A status check stands directly behind the call it
// judges, because a later call may change the status. The handle db_ is shared with the test body,
// which may close it and store a reopened one for TearDown to close.
class PifSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  // The group is given as a wdb id and must exist, since the result is dereferenced at once. The
  // signal's PIF id is translated first because the member list holds wdb ids.
  bool member(int group, PIFobjId id) {
    const WDBidList& m = WDBsignalInqByID(WDBtoWDBid(db_), group)->members;
    for (int i = 0; i < m.len; ++i)
      if (m.ids[i] == PIFidtoWDBid(db_, id)) return true;
    return false;
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
};

TEST_F(PifSignals, CreateStrobesAndInitialValues) {
  // Direction 0 files the signal in group 100001 and direction 2 in 100003, while 100000 takes
  // signals of either direction.
  PIFobjId a = PIFsignalCreate(db_, "A", 0);
  PIFobjId b = PIFsignalCreate(db_, "B", 2);
  ASSERT_NE(a, -1);
  EXPECT_EQ(PIFobjInqClass(db_, a), PIF_SIGNAL);
  EXPECT_TRUE(member(100000, a));
  EXPECT_TRUE(member(100001, a));
  EXPECT_TRUE(member(100003, b));
  EXPECT_FALSE(member(100001, b));
  // Comparing the count before and after shows that the refused creation added no group member.
  int before = WDBsignalInqByID(WDBtoWDBid(db_), 100000)->members.len;
  EXPECT_EQ(PIFsignalCreate(db_, "A", 1), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 7);
  EXPECT_EQ(WDBsignalInqByID(WDBtoWDBid(db_), 100000)->members.len, before);
  EXPECT_EQ(PIFsignalCreate(db_, nullptr, 1), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 10);

  EXPECT_EQ(PIFsignalInqInitialP(db_, a), 'D');
  // Status 0 tells a signal without a strobe from a failed inquiry, which also gives null.
  EXPECT_EQ(PIFsignalInqIStrobe(db_, a), nullptr);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 0);
  EXPECT_EQ(PIFsignalSetIStrobe(db_, a, "first"), 1);
  EXPECT_EQ(PIFsignalSetIStrobe(db_, a, "second"), 1);
  EXPECT_EQ(PIFsignalSetOStrobe(db_, a, "out"), 1);
  // The text returned belongs to the caller, who releases it with free.
  char* t = PIFsignalInqIStrobe(db_, a);
  EXPECT_STREQ(t, "second");
  std::free(t);
  t = PIFsignalInqOStrobe(db_, a);
  EXPECT_STREQ(t, "out");
  std::free(t);
  EXPECT_EQ(PIFsignalSetIStrobe(db_, a, nullptr), 1);
  EXPECT_EQ(PIFsignalInqIStrobe(db_, a), nullptr);
  // One byte is kept: 0x130 & 0xFF = 0x30.
  EXPECT_EQ(PIFsignalSetInitialP(db_, a, 0x130), 1);
  EXPECT_EQ(PIFsignalInqInitialP(db_, a), 0x30);
  // Strobes and initial values survive a close and reopen.
  std::string dir = (tmp_ / "db").string();
  ASSERT_EQ(PIFdataBaseClose(db_), 1);
  // The id in a is used again after this, so ids must stay the same across a reopen.
  db_ = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  t = PIFsignalInqOStrobe(db_, a);
  EXPECT_STREQ(t, "out");
  std::free(t);
  EXPECT_EQ(PIFsignalInqInitialP(db_, a), 0x30);

  // Class and id statuses.
  struct Case {
    PIFobjId id;
    // Two statuses are needed because a group passes the strobe inquiry and fails the other. 5
    // stands for an id not found, 6 for an object of the wrong class.
    int strobeStatus, initialStatus;
  } cases[] = {
      {(3 << 24) | 1, 6, 6},        // a time plate
      {PIF_ALL, 0, 6},              // a group: strobes yes, initial value no
      {-1, 5, 5},
      {(0 << 24) | 777, 5, 5},      // a signal id not in use
  };
  for (const Case& c : cases) {
    char* s = PIFsignalInqIStrobe(db_, c.id);
    EXPECT_EQ(s, nullptr) << c.id;
    std::free(s);
    EXPECT_EQ(PIFerrorStatus(db_, nullptr), c.strobeStatus) << c.id;
    EXPECT_EQ(PIFsignalInqInitialP(db_, c.id), -1) << c.id;
    EXPECT_EQ(PIFerrorStatus(db_, nullptr), c.initialStatus) << c.id;
    EXPECT_EQ(PIFsignalSetInitialP(db_, c.id, 1), 0) << c.id;
  }
}

}  // namespace
