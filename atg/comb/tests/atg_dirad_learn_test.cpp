// The learned implications follow the model they are prepared for: a model
// with a D flip-flop has none, and a combinational model built in the same
// place afterwards gets its own.
#include <gtest/gtest.h>

#include <vector>

#include "atg/atg_dirad_learn.h"
#include "atg/atg_gate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

struct Gate {
  int type;
  std::vector<int> fanin;
};

class AtgLearnModels : public ::testing::Test {
 protected:
  // Gate 0 is the constant record; the gates given become 1..; the last
  // `inputs` are primary inputs.
  void build(const std::vector<Gate>& gates, int inputs) {
    const int n = static_cast<int>(gates.size()) + 1;
    records_.assign(static_cast<std::size_t>(n), atg_gate{});
    ptrs_.assign(static_cast<std::size_t>(n), nullptr);
    fanin_.assign(static_cast<std::size_t>(n), {});
    fanout_.assign(static_cast<std::size_t>(n), {});
    records_[0].type = ATG_CONST_GATE;
    for (int g = 1; g < n; ++g) {
      records_[static_cast<std::size_t>(g)].type = static_cast<int16_t>(gates[static_cast<std::size_t>(g - 1)].type);
      fanin_[static_cast<std::size_t>(g)] = gates[static_cast<std::size_t>(g - 1)].fanin;
      for (int f : fanin_[static_cast<std::size_t>(g)]) fanout_[static_cast<std::size_t>(f)].push_back(g);
    }
    for (int g = 0; g < n; ++g) {
      atg_gate& r = records_[static_cast<std::size_t>(g)];
      r.fanin = fanin_[static_cast<std::size_t>(g)].data();
      r.no_fanin = static_cast<int16_t>(fanin_[static_cast<std::size_t>(g)].size());
      r.fanout = fanout_[static_cast<std::size_t>(g)].data();
      r.no_fanout = static_cast<int32_t>(fanout_[static_cast<std::size_t>(g)].size());
      r.no_outputs = 1;
      r.values[0] = r.values[1] = ATG_VX;
      ptrs_[static_cast<std::size_t>(g)] = &r;
    }
    gate_buf = ptrs_.data();
    no_gate = n;
    no_comp = n - 1 - inputs;
    nbr_PI = inputs;
  }
  void TearDown() override {
    gate_buf = nullptr;
    no_gate = 0;
  }

 private:
  std::vector<atg_gate> records_;
  std::vector<atg_gate*> ptrs_;
  std::vector<std::vector<int32_t>> fanin_, fanout_;
};

TEST_F(AtgLearnModels, EachModelGetsItsOwnTable) {
  // f = (a & b) | (a & c): a = 0 gives f = 0 directly, its contrapositive
  // f = 1 => a = 1 is learned. Gates: 1 f, 2 d, 3 e, 4 a, 5 b, 6 c.
  const std::vector<Gate> reconvergent = {{OR_GATE, {2, 3}}, {AND_GATE, {4, 5}}, {AND_GATE, {4, 6}},
                                          {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}};
  std::vector<Gate> with_flip_flop = reconvergent;
  with_flip_flop[1].type = DFF1;
  std::vector<Gate> other_flip_flop = with_flip_flop;
  other_flip_flop[2].fanin = {5, 6};

  build(reconvergent, 3);
  atg_learn_prepare();
  const long learned = atg_learned_count();
  EXPECT_GT(learned, 0);

  struct Step {
    const std::vector<Gate>* model;
    long expected;
  };
  // The same records hold each model in turn: a flip-flop empties the
  // table, another model with one keeps it empty, and the combinational
  // model, the flip-flop's gate an AND again, learns as at first.
  const Step steps[] = {{&with_flip_flop, 0}, {&other_flip_flop, 0}, {&reconvergent, learned},
                        {&with_flip_flop, 0}, {&reconvergent, learned}};
  for (const Step& s : steps) {
    build(*s.model, 3);
    atg_learn_prepare();
    EXPECT_EQ(atg_learned_count(), s.expected);
  }
}

}  // namespace
