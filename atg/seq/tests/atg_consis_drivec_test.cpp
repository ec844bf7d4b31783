// The justification search: nothing to do, candidate order (fan-in order
// on ties at an AND-class gate, the later driver at a bus, the XOR
// alternatives), backtracking into the next alternative, the time limit,
// a repeated state and backing up with no earlier frame left.
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

#include "atg/atg_seq_fault.h"
#include "atg/atg_seq_justify.h"
#include "atg/atg_settings.h"
#include "atg/tests/atg_seq_model.h"

namespace {

using seq_test::pi;
constexpr int X = ATG_VX, Z = ATG_VZ;

// Requirements on the model, implied and entered into the frontier.
void start(std::initializer_list<std::tuple<int, int, int>> reqs) {
  for (const auto& [g, m, v] : reqs) seq_test::require(g, m, v);
  imply_check();
  ASSERT_EQ(FAIL, 0);
  update_ConDecInc();
  cpu_limit = 1000000;
  begin_cpu_time = 0;
  cpu_bound = 0;
}

TEST(Justify, EmptyFrontierReturnsAtOnce) {
  seq_test::model m;
  m.add(BUF, {pi(1)});
  m.build(1);
  forced_consis = 0;
  consis_drivec(1);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(frame_backup, nullptr);
}

TEST(Justify, AndClassTieKeepsFaninOrder) {
  seq_test::model m;
  const int g = m.add(NAND_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  start({{g, 0, 1}});
  ASSERT_NE(jfront, nullptr);
  consis_drivec(0);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(m[2].values[0], 0);
  EXPECT_EQ(m[3].values[0], X);
  EXPECT_EQ(jfront, nullptr);
}

TEST(Justify, CheaperCandidateFirst) {
  seq_test::model m;
  const int g = m.add(NAND_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  m[2].cc0 = 5, m[3].cc0 = 1;  // gate 3 is cheaper to set to 0
  start({{g, 0, 1}});
  consis_drivec(0);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(m[2].values[0], X);
  EXPECT_EQ(m[3].values[0], 0);
}

TEST(Justify, BusTieTakesTheLaterDriver) {
  seq_test::model m;
  const int bus = m.add(WIRED_BUS, {2, 3});
  m.add(BUFIF1, {4, 5});
  m.add(BUFIF1, {6, 7});
  for (int i = 1; i <= 4; ++i) m.add(BUF, {pi(i)});
  m.build(4);
  m.reach_from(0);
  start({{bus, 0, 1}});
  ASSERT_NE(jfront, nullptr);
  consis_drivec(0);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(m[3].values[0], 1);
  EXPECT_EQ(m[2].values[0], Z);
}

TEST(Justify, XorFirstAlternative) {
  seq_test::model m;
  const int g = m.add(XOR_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  start({{g, 0, 1}});
  consis_drivec(0);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(m[2].values[0], 1);
  EXPECT_EQ(m[3].values[0], 0);
}

// XOR(a, a) required 1: both alternatives fail, found only by trying.
void impossible_xor(seq_test::model& m) {
  m.add(XOR_GATE, {2, 2});
  m.add(BUF, {pi(1)});
  m.build(1);
  start({{1, 0, 1}});
  ASSERT_NE(jfront, nullptr);
}

TEST(Justify, AlternativesExhausted) {
  seq_test::model m;
  impossible_xor(m);
  consis_drivec(0);
  EXPECT_EQ(FAIL, 1);
  EXPECT_EQ(DOUBTFUL, 0);
  EXPECT_EQ(cpu_bound, 0);
}

TEST(Justify, TimeLimitEndsTheSearchAtTheFirstBacktrack) {
  seq_test::model m;
  impossible_xor(m);
  cpu_limit = -1;  // spent before the first backtrack
  termination_code = 'D';
  consis_drivec(0);
  EXPECT_EQ(FAIL, 1);
  EXPECT_EQ(cpu_bound, 1);
  EXPECT_EQ(termination_code, 'T');
}

// Under full scan the limit is also 200 backtracks per hundredth of a
// second of cpu_limit, counted over the attempt: past it the search ends
// as at the time limit; without scan only the clock ends it.
TEST(Justify, FullScanBacktrackBoundEndsTheSearch) {
  struct bound_case {
    int scan;
    int spent;  // backtracks of the attempt before this justification
    bool ended;
  };
  for (const bound_case c : {bound_case{1, 200000001, true}, bound_case{1, 0, false}, bound_case{0, 200000001, false}}) {
    SCOPED_TRACE(testing::Message() << "scan " << c.scan << ", " << c.spent << " backtracks spent");
    seq_test::model m;
    impossible_xor(m);  // cpu_limit 1000000: a bound of 2 x 10^8 backtracks
    scan_flag = c.scan;
    seq_backtracks = c.spent;
    termination_code = 'D';
    consis_drivec(0);
    scan_flag = 0;
    EXPECT_EQ(FAIL, 1);
    EXPECT_EQ(cpu_bound, c.ended ? 1 : 0);
    EXPECT_EQ(termination_code, c.ended ? 'T' : 'D');
    if (!c.ended) {
      EXPECT_GT(seq_backtracks, c.spent);
    }
  }
}

TEST(Justify, NoEarlierFrameRecordToBackUpInto) {
  seq_test::model m;
  impossible_xor(m);
  no_prex = 0, tag = 0;
  store(0);          // a decision of an earlier frame
  no_inc = no_dec = no_setco = 0;
  back_frames = 2;   // frames counted, but no frame record left
  consis_drivec(1);
  EXPECT_EQ(FAIL, 1);
  EXPECT_EQ(frame_backup, nullptr);
  back_frames = 0;
}

TEST(Justify, FrameRecordRestoresTheBoundary) {
  seq_test::model m;
  m.add(DFF1, {2, 3, 3, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  flip_flop_rec ff{};
  ff.gate = 1;
  flip_flop_array = &ff;
  ff_count = 1;
  m[1].values[0] = 1, m[1].values[1] = 0, m[1].relation = 1;
  m[4].values[0] = 0;
  back_frames = 4;
  store_frame_status(7);
  m[1].values[0] = m[1].values[1] = X;
  m[4].values[0] = X;
  back_frames = 9;
  EXPECT_EQ(restore_previous_frame(0), 7);
  EXPECT_EQ(back_frames, 4);
  EXPECT_EQ(m[1].values[0], 1);
  EXPECT_EQ(m[1].values[1], 0);
  EXPECT_EQ(m[1].relation, 1);
  EXPECT_EQ(m[4].values[0], 0);
  EXPECT_EQ(m[4].values[1], 0);
  EXPECT_EQ(frame_backup, nullptr);
  flip_flop_array = nullptr;
  ff_count = 0;
  back_frames = 0;
}

}  // namespace
