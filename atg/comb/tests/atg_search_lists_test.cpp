// Search lists and decision stack: queue order and marks, the merge rules
// of inc/dec, the effect mark of the assignment log, store/pop round
// trips, the frontier order and the vector links, on a small hand-made
// gate model.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"

namespace {

using Entry = std::tuple<int, int, int>;

// Gates 0..9: gate 1 fans out to 2, 3 and 4; gate 5 to 6; 6 none.
class SearchLists : public testing::Test {
 protected:
  void SetUp() override {
    records_.assign(10, atg_gate{});
    for (int g = 0; g < 10; ++g) {
      ptr_[g] = &records_[g];
      records_[g].type = 16;
      records_[g].drive_d = records_[g].drive_dbar = 5;
    }
    gate_buf = ptr_;
    no_gate = 10;
    fanout1_ = {2, 3, 4};
    records_[1].fanout = fanout1_.data();
    records_[1].no_fanout = 3;
    fanout5_ = {6};
    records_[5].fanout = fanout5_.data();
    records_[5].no_fanout = 1;
    clear_list();
  }
  static std::vector<Entry> modin_entries() {
    std::vector<Entry> v;
    for (mod_link* e = modin; e; e = e->next) v.emplace_back(e->gate, e->second, e->value);
    return v;
  }
  static std::vector<std::pair<int, int>> kept(mod_link* head, int count) {
    std::vector<std::pair<int, int>> v;
    for (mod_link* n = head; count-- > 0; n = n->next) v.emplace_back(n->gate, n->value);
    return v;
  }
  // Every gate's values and marks set to what no reset leaves.
  void dirty() {
    for (atg_gate& r : records_) r.values[0] = r.values[1] = 1, r.relation = 1, r.jmarks = 3, r.modin_mark = 0;
  }
  // Every gate's values and marks, for comparing two resets.
  using Gate = std::tuple<int, int, int, int, int>;
  std::vector<Gate> state() const {
    std::vector<Gate> v;
    for (const atg_gate& r : records_) v.emplace_back(r.values[0], r.values[1], r.relation, r.jmarks, r.modin_mark);
    return v;
  }
  std::vector<atg_gate> records_;
  atg_gate* ptr_[10] = {};
  std::vector<int32_t> fanout1_, fanout5_;
};

TEST_F(SearchLists, ModinKeepsBackwardBeforeForwardAndOneEntryPerKind) {
  add_to_modin(1, 3, 0, 0);  // fan-outs 2 and 4 forward (3 is the source)
  add_to_modin(6, -1, 1, 1);  // no fan-outs: only the backward entry
  add_to_modin(5, -1, 1, 2);  // backward 5 good and faulty, each with 6 forward
  add_to_modin(1, -1, 0, 0);  // 2 and 4 already queued; 3 now
  EXPECT_EQ(modin_entries(), (std::vector<Entry>{{6, 1, 1}, {5, 1, 0}, {5, 1, 1}, {2, 0, 0}, {4, 0, 0},
                                                 {6, 0, 0}, {6, 0, 1}, {3, 0, 0}}));
  EXPECT_EQ(records_[6].modin_mark, MODIN_FWD_GOOD | MODIN_FWD_FAULTY | MODIN_BWD_FAULTY);
  EXPECT_EQ(brear->gate, 5);
  EXPECT_EQ(frear->gate, 3);
  clear_ms_lists();
  EXPECT_EQ(modin, nullptr);
  EXPECT_EQ(records_[6].modin_mark, 0);
}

TEST_F(SearchLists, GoodChangeOutsideTheReachQueuesTheFaultyMachine) {
  records_[1].drive_d = records_[1].drive_dbar = ATG_IMPOSSIBLE;
  records_[4].drive_d = records_[4].drive_dbar = ATG_IMPOSSIBLE;
  records_[2].type = 92;  // RNMOS fan-outs are not queued
  add_to_modin(1, 3, 0, 0);
  EXPECT_EQ(modin_entries(), (std::vector<Entry>{{3, 0, 1}, {4, 0, 0}}));
}

// The sequential implication's queue leaves out flip-flop readers, which
// imply_check passes over, but not the fault site in the faulty machine;
// the general queue keeps them, also right after a remembered walk of the
// sequential form over the same gate.
TEST_F(SearchLists, SequentialQueueLeavesOutStateReadersButTheFaultSite) {
  const int saved_fault = faulty_gate;
  records_[2].type = records_[4].type = DFF1;
  faulty_gate = 4;
  seq_add_to_modin(1, -1, 0, 2);
  EXPECT_EQ(modin_entries(), (std::vector<Entry>{{3, 0, 0}, {3, 0, 1}, {4, 0, 1}}));
  clear_ms_lists();
  add_to_modin(1, -1, 0, 0);
  EXPECT_EQ(modin_entries(), (std::vector<Entry>{{2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
  clear_ms_lists();
  std::vector<int32_t> wide = {0, 2, 3, 4, 5, 6, 8, 9};  // eight readers: the walk is remembered
  records_[7].fanout = wide.data();
  records_[7].no_fanout = 8;
  seq_add_to_modin(7, -1, 0, 0);
  EXPECT_EQ(modin_entries().size(), 6U);
  add_to_modin(7, -1, 0, 0);
  EXPECT_EQ(modin_entries().size(), 8U);
  EXPECT_EQ(std::get<0>(modin_entries().back()), 4);
  faulty_gate = saved_fault;
}

// The forward form queues what seq_add_to_modin(gate, -1, 0, machine)
// queues, in either machine: a gate outside the fault's reach with its
// reachable readers in the faulty machine too, a state reader only as the
// fault site in the faulty machine, short and remembered walks.
TEST_F(SearchLists, ForwardFormQueuesAsTheSequentialWalk) {
  const int saved_fault = faulty_gate;
  // A gate table of its own: the reader lists made here, for types set
  // here, are made again for the next table.
  std::vector<atg_gate*> table(ptr_, ptr_ + 10);
  gate_buf = table.data();
  std::vector<int32_t> wide = {0, 2, 3, 4, 5, 6, 8, 9};  // eight readers: the walk is remembered
  records_[7].fanout = wide.data();
  records_[7].no_fanout = 8;
  records_[1].drive_d = records_[1].drive_dbar = ATG_IMPOSSIBLE;
  records_[7].drive_d = records_[7].drive_dbar = ATG_IMPOSSIBLE;
  records_[3].drive_d = records_[3].drive_dbar = ATG_IMPOSSIBLE;
  records_[4].type = DFF1;
  for (int fault : {-1, 4})
    for (int gate : {1, 5, 7})
      for (int machine : {0, 1}) {
        faulty_gate = fault;
        clear_list();
        seq_add_to_modin(gate, -1, 0, machine);
        const std::vector<Entry> expected = modin_entries();
        clear_list();
        seq_queue_readers_forward(gate, machine);
        EXPECT_EQ(modin_entries(), expected) << "gate " << gate << " machine " << machine << " fault " << fault;
        // Again with the marks standing: nothing more is queued.
        seq_queue_readers_forward(gate, machine);
        EXPECT_EQ(modin_entries(), expected);
      }
  faulty_gate = saved_fault;
  gate_buf = ptr_;
  clear_list();
}

// A backward entry with a source queues the same on a gate whose reader
// list is already made (taken directly) as on the walk that made it: the
// gate backward, its readers but the source forward, a gate outside the
// fault's reach with its reachable readers in the faulty machine too, and
// a state reader only as the fault site in the faulty machine.
TEST_F(SearchLists, BackwardEntryQueuesTheSameOnAMadeReaderList) {
  const int saved_fault = faulty_gate;
  // Two gate tables of the same gates: switching tables makes the lists
  // anew, keeping one takes them as made.
  std::vector<atg_gate*> first(ptr_, ptr_ + 10), second(ptr_, ptr_ + 10);
  std::vector<int32_t> wide = {0, 2, 3, 4, 5, 6, 8, 9};  // eight readers: the general walk
  records_[7].fanout = wide.data();
  records_[7].no_fanout = 8;
  records_[1].drive_d = records_[1].drive_dbar = ATG_IMPOSSIBLE;
  records_[3].drive_d = records_[3].drive_dbar = ATG_IMPOSSIBLE;
  records_[4].type = DFF1;
  bool flip = false;
  for (int fault : {-1, 4})
    for (int gate : {1, 5, 7})
      for (int source : {-1, 3, 6})
        for (int machine : {0, 1}) {
          faulty_gate = fault;
          gate_buf = (flip = !flip) ? first.data() : second.data();
          clear_list();
          seq_add_to_modin(gate, source, 1, machine);
          const std::vector<Entry> made = modin_entries();
          clear_list();
          seq_add_to_modin(gate, source, 1, machine);
          EXPECT_EQ(modin_entries(), made)
              << "gate " << gate << " source " << source << " machine " << machine << " fault " << fault;
        }
  faulty_gate = saved_fault;
  gate_buf = ptr_;
  clear_list();
}

// The one-pass frame reset leaves the gates as the reset and the effect
// marks one after the other do: a frozen element keeps the effect mark of
// its drivability (the separate pass overwrote the imposed 2), a frozen
// gate past the inputs keeps 2; the imposed values queue their readers.
TEST_F(SearchLists, FrameResetMatchesTheResetAndTheEffectMarks) {
  const int saved_comp = no_comp, saved_pi = nbr_PI;
  pin_cond* const saved_freeze = global_pin_freeze_list;
  no_comp = 6, nbr_PI = 2;  // elements 1..6, inputs 7 and 8, gate 9 beyond
  records_[2].drive_d = records_[2].drive_dbar = ATG_IMPOSSIBLE;
  pin_cond f9{8, '0', 0, 0, 0, nullptr, nullptr};
  pin_cond f5{4, '1', 0, 0, 0, &f9, nullptr};
  pin_cond f1{0, '1', 0, 0, 0, &f5, nullptr};
  global_pin_freeze_list = &f1;
  dirty();
  initial_circuit_and_imply_VCCGND(true);
  set_initial_relation();
  const std::vector<Gate> two_passes = state();
  const std::vector<Entry> queued = modin_entries();
  dirty();
  reset_frame();
  EXPECT_EQ(state(), two_passes);
  EXPECT_EQ(modin_entries(), queued);
  std::vector<int> relation;
  for (const atg_gate& r : records_) relation.push_back(r.relation);
  EXPECT_EQ(relation, (std::vector<int>{0, 0, 2, 0, 0, 0, 0, 2, 2, 2}));
  EXPECT_EQ(records_[5].values[0], 1);
  EXPECT_EQ(records_[9].values[1], 0);
  EXPECT_EQ(queued, (std::vector<Entry>{{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1},
                                        {6, 0, 0}, {6, 0, 1}}));
  global_pin_freeze_list = saved_freeze;
  no_comp = saved_comp, nbr_PI = saved_pi;
}

// The target reset leaves the gates and the queue as the sequential reset
// followed by the target's effect marks (0 on a reachable element, else 2,
// record 0 untouched): a frozen element keeps its effect mark, frozen
// record 0 and a frozen gate past the inputs keep 2. The frame marks it
// makes on the way give the frame reset that follows the same gates as a
// frame reset that makes its own.
TEST_F(SearchLists, TargetResetMatchesTheResetAndTheEffectMarks) {
  const int saved_comp = no_comp, saved_pi = nbr_PI;
  pin_cond* const saved_freeze = global_pin_freeze_list;
  no_comp = 6, nbr_PI = 2;  // elements 1..6, inputs 7 and 8, gate 9 beyond
  records_[2].drive_d = records_[2].drive_dbar = ATG_IMPOSSIBLE;
  records_[5].drive_d = ATG_IMPOSSIBLE;  // D-bar still reachable
  records_[0].drive_d = records_[0].drive_dbar = ATG_IMPOSSIBLE;
  pin_cond f9{8, '0', 0, 0, 0, nullptr, nullptr};
  pin_cond f5{4, '1', 0, 0, 0, &f9, nullptr};
  pin_cond f1{0, '1', 0, 0, 0, &f5, nullptr};
  pin_cond f0{-1, '0', 0, 0, 0, &f1, nullptr};
  std::vector<int> relation;  // the target reset's, with every gate frozen last
  for (pin_cond* freeze : {static_cast<pin_cond*>(nullptr), &f1, &f0}) {
    SCOPED_TRACE(freeze == nullptr ? "nothing frozen" : freeze == &f1 ? "gates 1, 5, 9 frozen" : "gate 0 too");
    global_pin_freeze_list = freeze;
    clear_list();
    dirty();
    initial_circuit_and_imply_VCCGND(true);
    for (int g = 1; g < no_gate; ++g) {
      atg_gate& r = records_[static_cast<std::size_t>(g)];
      const bool reach = r.drive_d < ATG_IMPOSSIBLE || r.drive_dbar < ATG_IMPOSSIBLE;
      r.relation = static_cast<int8_t>(g <= no_comp && reach ? 0 : 2);
    }
    const std::vector<Gate> two_passes = state();
    const std::vector<Entry> queued = modin_entries();
    dirty();
    reset_frame();
    const std::vector<Gate> own_marks = state();
    clear_list();
    dirty();
    reset_target();
    EXPECT_EQ(state(), two_passes);
    EXPECT_EQ(modin_entries(), queued);
    relation.clear();
    for (const atg_gate& r : records_) relation.push_back(r.relation);
    dirty();
    reset_frame();
    EXPECT_EQ(state(), own_marks);
  }
  EXPECT_EQ(relation, (std::vector<int>{2, 0, 2, 0, 0, 0, 0, 2, 2, 2}));
  global_pin_freeze_list = saved_freeze;
  no_comp = saved_comp, nbr_PI = saved_pi;
}

// The frame reset's effect marks follow the drivabilities of each new
// target (clear_list), not those of the target before.
TEST_F(SearchLists, FrameResetMarksFollowEachTargetsDrivabilities) {
  const int saved_comp = no_comp, saved_pi = nbr_PI;
  no_comp = 6, nbr_PI = 2;
  auto marks = [this] {
    std::vector<int> v;
    for (const atg_gate& r : records_) v.push_back(r.relation);
    return v;
  };
  records_[3].drive_d = records_[3].drive_dbar = ATG_IMPOSSIBLE;
  reset_frame();
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 2, 0, 0, 0, 2, 2, 0}));
  // The next fault's drivabilities: gate 3 reachable, gate 4 not.
  records_[3].drive_d = 5;
  records_[4].drive_dbar = records_[4].drive_d = ATG_IMPOSSIBLE;
  clear_list();
  reset_frame();
  EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 2, 0, 0, 2, 2, 0}));
  no_comp = saved_comp, nbr_PI = saved_pi;
}

// A frozen gate read only by a flip-flop queues nothing in the frame reset,
// unless the flip-flop is the fault site, which the faulty machine queues:
// the reset follows the fault site of each target.
TEST_F(SearchLists, FrameResetQueuesAFrozenGatesFlipFlopOnlyAsTheFaultSite) {
  const int saved_fault = faulty_gate, saved_comp = no_comp, saved_pi = nbr_PI;
  pin_cond* const saved_freeze = global_pin_freeze_list;
  no_comp = 6, nbr_PI = 2;
  records_[6].type = DFF1;
  pin_cond f5{4, '1', 0, 0, 0, nullptr, nullptr};  // gate 5, read by gate 6 only
  global_pin_freeze_list = &f5;
  faulty_gate = 3;
  reset_frame();
  EXPECT_EQ(modin_entries(), std::vector<Entry>{});
  EXPECT_EQ(records_[5].values[0], 1);
  faulty_gate = 6;
  clear_list();
  reset_frame();
  EXPECT_EQ(modin_entries(), (std::vector<Entry>{{6, 0, 1}}));
  EXPECT_EQ(records_[5].values[1], 1);
  global_pin_freeze_list = saved_freeze;
  faulty_gate = saved_fault, no_comp = saved_comp, nbr_PI = saved_pi;
}

TEST_F(SearchLists, IncMergesAndSorts) {
  add_to_inc(5, 0);
  add_to_inc(3, 1);
  add_to_inc(7, 0);
  add_to_inc(5, 1);  // another single machine: in front of (5, 0)
  add_to_inc(5, 0);  // present: nothing
  EXPECT_EQ(kept(inc, no_inc), (std::vector<std::pair<int, int>>{{3, 1}, {5, 1}, {5, 0}, {7, 0}}));
  add_to_inc(5, 2);  // widens the first pair of the gate
  add_to_inc(3, 0);
  EXPECT_EQ(kept(inc, no_inc), (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {5, 2}, {5, 0}, {7, 0}}));
  EXPECT_EQ(rear_inc->gate, 7);
  records_[8].jmarks = 1;
  add_to_inc(8, 0);  // already on the frontier for the good machine
  add_to_inc(8, 2);  // not for both
  EXPECT_EQ(no_inc, 6);
  EXPECT_EQ(rear_inc->gate, 8);
  add_to_dec(4, 1);
  add_to_dec(2, 1);
  EXPECT_EQ(kept(dec, no_dec), (std::vector<std::pair<int, int>>{{2, 1}, {4, 1}}));
}

TEST_F(SearchLists, SetcoMarksTheEffectWhenTheMachinesDiffer) {
  records_[2].values[0] = 1, records_[2].values[1] = 0;
  records_[3].values[0] = 1, records_[3].values[1] = ATG_VX;
  records_[4].values[0] = 1, records_[4].values[1] = ATG_VX;
  records_[4].drive_d = records_[4].drive_dbar = ATG_IMPOSSIBLE;  // its X reads as the good value
  add_to_setco(2, 0);
  add_to_setco(3, 0);
  add_to_setco(4, 1);
  EXPECT_EQ(records_[2].relation, 1);
  EXPECT_EQ(records_[3].relation, 0);
  EXPECT_EQ(records_[4].relation, 0);
  EXPECT_EQ(no_setco, 3);
  EXPECT_EQ(rear_setco->gate, 4);
}

TEST_F(SearchLists, StoreAndPopGiveBackTheLists) {
  add_to_inc(4, 0);
  add_to_dec(2, 2);
  add_to_setco(3, 1);
  prex[0] = 7, prex[1] = -1, no_prex = 2;
  last_branch = 5, cur_machine = 1, tag = 1;
  store(9);
  EXPECT_EQ(num_backup, 1);
  add_to_inc(1, 0);
  add_to_inc(6, 1);
  add_to_setco(5, 0);
  add_to_setco(6, 0);
  prex[0] = 3, no_prex = 1, tag = 0, cur_machine = 0;
  store(8);
  EXPECT_EQ(num_backup, 2);
  EXPECT_EQ(ptr_backup->depth, 2);
  clear_ms_lists();
  EXPECT_EQ(pop_previous(), 8);
  EXPECT_EQ(kept(inc, no_inc), (std::vector<std::pair<int, int>>{{1, 0}, {4, 0}, {6, 1}}));
  EXPECT_EQ(no_setco, 3);
  EXPECT_EQ(rear_setco->gate, 6);
  EXPECT_EQ(pop_previous(), 9);
  EXPECT_EQ(num_backup, 0);
  EXPECT_EQ(ptr_backup, nullptr);
  EXPECT_EQ(kept(inc, no_inc), (std::vector<std::pair<int, int>>{{4, 0}}));
  EXPECT_EQ(kept(dec, no_dec), (std::vector<std::pair<int, int>>{{2, 2}}));
  EXPECT_EQ(setco->gate, 3);
  EXPECT_EQ(setco->second, 1);
  EXPECT_EQ(std::make_tuple(no_prex, prex[0], prex[1], last_branch, cur_machine, tag),
            std::make_tuple(2, 7, -1, 5, 1, 1));
  store(1);
  clear_list();
  EXPECT_EQ(ptr_backup, nullptr);
  EXPECT_EQ(num_backup, 0);
}

// A decision's block is used again by the next decision at its depth: one
// with more entries than the block held before, with a decision stored on
// top of it, must still give back its own lists.
TEST_F(SearchLists, AReusedDecisionBlockGivesBackTheLongerLists) {
  add_to_setco(2, 0);
  store(4);
  EXPECT_EQ(pop_previous(), 4);
  clear_ms_lists();
  for (int g = 1; g <= 8; ++g) add_to_setco(g, g % 2);
  add_to_inc(5, 1);
  store(6);
  clear_ms_lists();
  add_to_setco(3, 1);
  store(7);
  clear_ms_lists();
  EXPECT_EQ(pop_previous(), 7);
  EXPECT_EQ(no_setco, 1);
  EXPECT_EQ(setco->gate, 3);
  EXPECT_EQ(pop_previous(), 6);
  EXPECT_EQ(kept(inc, no_inc), (std::vector<std::pair<int, int>>{{5, 1}}));
  std::vector<std::pair<int, int>> entries;
  const mod_link* n = setco;
  for (int i = 0; i < no_setco; ++i, n = n->next) entries.emplace_back(n->gate, n->second);
  EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}, {7, 1}, {8, 0}}));
  EXPECT_EQ(num_backup, 0);
  EXPECT_EQ(ptr_backup, nullptr);
}

TEST_F(SearchLists, FrontierOrderByControllability) {
  auto rec = [](int gate) {
    frontier_rec* f = alloc_frontier();
    f->gate = gate;
    return f;
  };
  // Good value 1 reads cc1_order, 0 reads cc0_order.
  records_[2].values[0] = 1, records_[2].cc1_order = 50;
  records_[3].values[0] = 1, records_[3].cc1_order = 30;
  records_[4].values[0] = 0, records_[4].cc0_order = 30, records_[4].cc1_order = 99;
  records_[5].values[0] = 1, records_[5].cc1_order = 10, records_[5].relation = 1;  // carries the effect
  jfront = jrear = rec(2);
  insert_by_contrl(jfront, rec(3));
  insert_by_contrl(jfront, rec(4));  // equal key: newest first
  insert_by_contrl(jfront, rec(5));  // 99999999: in front of all
  records_[6].values[0] = 1, records_[6].cc1_order = 1;
  insert_by_contrl(jfront, rec(6));
  std::vector<int> order;
  for (frontier_rec* f = jfront; f; f = f->next) order.push_back(f->gate);
  EXPECT_EQ(order, (std::vector<int>{5, 2, 4, 3, 6}));
  EXPECT_EQ(jrear->gate, 6);
  frontier_rec* lone = rec(7);
  insert_by_contrl(nullptr, lone);  // an empty list takes nothing
  EXPECT_EQ(lone->next, nullptr);
  // clear_list returns both frontiers to the pool.
  front = rear = rec(8);
  clear_list();
  EXPECT_EQ(jfront, nullptr);
  EXPECT_EQ(front, nullptr);
  int pooled = 0;
  for (frontier_rec* f = frontier_pool; f; f = f->next) ++pooled;
  EXPECT_GE(pooled, 6);
}

TEST_F(SearchLists, SupplementaryFramesOutsideOneToFiveTakeNoNode) {
  add_to_supp_frame(3, 0, 1, 2);
  add_to_supp_frame(4, 1, 0, 2);
  EXPECT_EQ(supp_frame2->gate, 4);
  EXPECT_EQ(supp_frame2->next->gate, 3);
  mod_link* pool = mod_link_pool;
  add_to_supp_frame(5, 0, 1, 6);
  add_to_supp_frame(5, 0, 1, 0);
  EXPECT_EQ(mod_link_pool, pool);
  supp_frame_reqd = 1;
  clear_supp_reqs();
  EXPECT_EQ(supp_frame2, nullptr);
  EXPECT_EQ(supp_frame_reqd, 0);
  add_to_prev_frame(3, 1, 0);
  add_to_prev_frame(4, 0, 1);
  EXPECT_EQ(no_nodes_prev_frame, 2);
  EXPECT_EQ(rear_prev_frame->gate, 4);
  EXPECT_EQ(rear_prev_frame->value, 1);
}

TEST_F(SearchLists, VectorLinksAroundTheCurrentRecord) {
  vector_seq_head = vector_seq_tail = vector_seq_current = nullptr;
  create_vector_back_link();
  vector_link* first = vector_seq_current;
  create_vector_back_link();  // new head in front
  create_vector_forward_link();  // new tail behind
  create_vector_back_link();  // between the head and the current record
  std::vector<vector_link*> seq;
  for (vector_link* v = vector_seq_head; v; v = v->next) seq.push_back(v);
  ASSERT_EQ(seq.size(), 4u);
  EXPECT_EQ(seq[2], first);
  EXPECT_EQ(vector_seq_current, first);
  EXPECT_EQ(vector_seq_tail, seq[3]);
  for (size_t i = 1; i < seq.size(); ++i) EXPECT_EQ(seq[i]->previous, seq[i - 1]);
  append_vec(12, 1);
  append_vec(12, 0);  // the first value stays
  force_vec(13, 0);
  force_vec(13, 1);  // the last value stays
  std::vector<std::pair<int, int>> entries;
  for (pin_cond* p = first->conditions; p; p = p->next) entries.emplace_back(p->object, p->value);
  EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{13, 1}, {12, 1}}));
}

}  // namespace
