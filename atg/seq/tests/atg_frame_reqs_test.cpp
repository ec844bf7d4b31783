// Frame requirements: the previous frame set up from its requirements (a
// later requirement on the same gate and machine wins), the move into
// supplementary list 5, and the implicit-clock rule on a clock vector.
#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

#include "atg/atg_frame_reqs.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_this_vector.h"
#include "atg/tests/atg_seq_model.h"
#include "lib/xpt/sim_pools.h"

namespace {

using seq_test::pi;

TEST(FrameReqs, PreviousFrameRequirementsInListOrder) {
  seq_test::model m;
  const int g = m.add(AND_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  faulty_gate = g;
  stuck_val = 0;
  m[2].values[0] = 1;  // the frame before: reset by the set-up
  add_to_prev_frame(2, 0, 0);
  add_to_prev_frame(3, 0, 1);
  add_to_prev_frame(2, 0, 1);  // later: wins
  xform_prev_to_current_frame();
  EXPECT_EQ(no_nodes_prev_frame, 0);
  EXPECT_EQ(m[g].values[1], 0);  // the output fault re-applied
  imply_check();
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(m[2].values[0], 1);
  EXPECT_EQ(m[g].values[0], 1);
  EXPECT_EQ(m[4].values[0], 1);  // primary input 1 behind gate 2
}

TEST(FrameReqs, TransferToSupplementaryListFive) {
  seq_test::model m;
  m.add(BUF, {pi(1)});
  m.build(1);
  add_to_prev_frame(1, 0, 1);
  add_to_prev_frame(2, 1, 0);
  transfer_prev_to_supp5();
  EXPECT_EQ(no_nodes_prev_frame, 0);
  ASSERT_NE(supp_frame5, nullptr);
  EXPECT_EQ(supp_frame5->gate, 2);  // newest first
  ASSERT_NE(supp_frame5->next, nullptr);
  EXPECT_EQ(supp_frame5->next->gate, 1);
  clear_supp_reqs();
}

TEST(FrameReqs, ImplicitClocksVoidAClockOnlyVector) {
  seq_test::model m;
  m.add(AND_GATE, {pi(1), pi(2)});
  m.build(2);
  const int clk = 2, data = 3;  // primary-input gates
  clock_input_rec rec{clk, 1, '1', '0', nullptr};
  clock_input_list = &rec;
  implicit_clock_flag = 1;
  create_vector_forward_link();
  m[data].values[0] = 1;
  append_vec(data, 1);  // equal to the frame's value
  append_vec(clk, 0);   // a clock input
  void_vector_if_necessary();
  EXPECT_EQ(vector_seq_current->conditions, nullptr);
  EXPECT_EQ(m[clk].values[0], 1);  // the clock's on value
  append_vec(clk, 0);
  append_vec(data, 0);  // a data input that differs: the vector stays
  void_vector_if_necessary();
  EXPECT_NE(vector_seq_current->conditions, nullptr);
  spool_pin_cond_list(vector_seq_current->conditions);
  vector_seq_current->conditions = nullptr;
  clock_input_list = nullptr;
  implicit_clock_flag = 0;
  vector_seq_head = vector_seq_tail = vector_seq_current = nullptr;
  clear_list();
}

}  // namespace

namespace {

// A requirement list as the memories' supplementary lists hold it.
mod_link* requirement_list(std::initializer_list<std::tuple<int, int, int>> reqs) {
  mod_link* head = nullptr;
  for (const auto& [g, m, v] : reqs) {
    mod_link* n = alloc_mod_link();
    n->gate = g, n->second = m, n->value = v;
    n->next = head;
    head = n;
  }
  return head;
}

TEST(ThisVector, CombinationalRequirementsAreJustifiedOrRefused) {
  seq_test::model m;
  const int g = m.add(NAND_GATE, {2, 3});
  m.add(BUF, {pi(1)});
  m.add(BUF, {pi(2)});
  m.build(2);
  faulty_gate = 99;
  gate_input_test = 1;  // no output fault to re-apply
  EXPECT_EQ(create_this_vector(nullptr), 0);
  termination_code = 'D';
  mod_link* ok = requirement_list({{g, 0, 1}});
  EXPECT_EQ(create_this_vector(ok), 0);
  EXPECT_EQ(termination_code, 'D');
  EXPECT_TRUE(m[4].values[0] == 0 || m[5].values[0] == 0);  // one input at 0
  EXPECT_EQ(vector_seq_head, nullptr);
  mod_link* bad = requirement_list({{g, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(create_this_vector(bad), 1);
  EXPECT_EQ(termination_code, 'U');
  spool_mod_link_list(ok);
  spool_mod_link_list(bad);
}

}  // namespace
