// The remembered implication of a restored frame: a replay leaves every
// gate, the queue and FAIL as the implication itself does, a different
// starting state is implied on its own, and a start that ends in a
// conflict is never replayed.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_frame_memo.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_vecseq.h"
#include "atg/tests/atg_seq_model.h"

namespace {

using seq_test::pi;

// Every gate's values and marks, the queue's length and FAIL.
using snapshot = std::vector<std::tuple<int, int, int, int, int>>;

snapshot take(seq_test::model& m) {
  snapshot s;
  for (int g = 0; g < no_gate; ++g)
    s.emplace_back(m[g].values[0], m[g].values[1], m[g].relation, m[g].jmarks, m[g].modin_mark);
  int queued = 0;
  for (const mod_link* e = modin; e != nullptr; e = e->next) ++queued;
  s.emplace_back(queued, FAIL, DOUBTFUL, 0, 0);
  return s;
}

// Reconvergent logic behind an output fault on g2 (stuck at 0) and two
// gates outside its reach: the implication sets gates in both machines and
// marks the effect.
struct circuit {
  seq_test::model m;
  circuit() {
    m.add(AND_GATE, {2, 3});    // 1
    m.add(BUF, {pi(1)});        // 2: the fault site
    m.add(INV, {pi(2)});        // 3
    m.add(OR_GATE, {1, 3});     // 4
    m.add(NAND_GATE, {4, 2});   // 5
    m.add(XOR_GATE, {5, 1});    // 6
    m.build(3);
    m.reach_from(2);
  }
  // A frame reset, the inputs restored and queued, the fault site set, as
  // backing up into a frame does; `required` gives gate 6 a good value.
  void start(const std::vector<std::pair<int, int>>& inputs, int required = ATG_VX) {
    clear_ms_lists();
    initial_circuit_and_imply_VCCGND();
    set_initial_relation();
    for (const auto& [k, v] : inputs) {
      const int g = no_comp + k;
      m[g].values[0] = m[g].values[1] = static_cast<int8_t>(v);
      m[g].relation = 2;
      add_to_modin(g, -1, 0, 0);
    }
    if (required != ATG_VX) m[6].values[0] = static_cast<int8_t>(required);
    seq_test::output_fault(2, 0);
    FAIL = DOUBTFUL = 0;
  }
};

TEST(FrameMemo, ReplayLeavesWhatTheImplicationLeaves) {
  circuit c;
  frame_memo_clear();
  const std::vector<std::pair<int, int>> first{{1, 1}, {2, 0}}, second{{1, 1}, {2, 1}, {3, 0}};
  c.start(first);
  imply_check();
  const snapshot implied = take(c.m);
  ASSERT_EQ(FAIL, 0);
  ASSERT_EQ(c.m[2].relation, 1);  // the effect is marked at the site

  c.start(first);
  imply_restored_frame();
  EXPECT_EQ(take(c.m), implied);
  EXPECT_GT(no_setco, 0);  // implied: the log holds its assignments

  c.start(first);
  imply_restored_frame();
  EXPECT_EQ(take(c.m), implied);
  EXPECT_EQ(no_setco, 0);  // replayed

  // Another start is implied on its own, then replayed as itself.
  c.start(second);
  imply_check();
  const snapshot other = take(c.m);
  ASSERT_NE(other, implied);
  for (int round = 0; round < 2; ++round) {
    c.start(second);
    imply_restored_frame();
    EXPECT_EQ(take(c.m), other) << "round " << round;
  }
  c.start(first);
  imply_restored_frame();
  EXPECT_EQ(take(c.m), implied);
}

TEST(FrameMemo, ConflictIsImpliedEveryTime) {
  circuit c;
  frame_memo_clear();
  // Inputs 1, 0 and 1 make gate 6 a 1 in the good machine.
  const std::vector<std::pair<int, int>> inputs{{1, 1}, {2, 0}, {3, 1}};
  c.start(inputs, 0);
  imply_check();
  const snapshot implied = take(c.m);
  ASSERT_EQ(FAIL, 1);
  for (int round = 0; round < 2; ++round) {
    c.start(inputs, 0);
    imply_restored_frame();
    EXPECT_EQ(take(c.m), implied) << "round " << round;
    EXPECT_GT(no_setco, 0) << "round " << round;
  }
  empty_modin();
}

}  // namespace
