// The choice of the kept vectors on two AND gates side by side (z1 = a & b,
// z2 = c & d, both outputs): where another kept vector, changed in an
// input, takes over a vector's faults, that vector is dropped and the
// changed one is added at the end; where the change would lose a fault
// only the changed vector detects, nothing changes. Each fault's first
// kept vector is checked against a serial simulation of the fixture.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "atg/atg_compaction_cover.h"
#include "atg/atg_gate.h"
#include "atg/tests/atg_gate_tables.h"
#include "lib/xpt/xpt_prim.h"

namespace {

// Gates 1 and 2 (the ANDs, each driving an output), inputs 3..6 (a, b, c,
// d); the net of gate or input g is g.
class two_ands {
 public:
  two_ands() {
    recs_.assign(7, atg_gate{});
    fanin_ = {{}, {3, 4}, {5, 6}, {}, {}, {}, {}};
    fanout_ = {{}, {}, {}, {1}, {1}, {2}, {2}};
    out_net_ = {0, 1, 2, 3, 4, 5, 6};
    for (std::size_t g = 0; g < recs_.size(); ++g) {
      atg_gate& r = recs_[g];
      r.type = static_cast<int16_t>(g == 0 ? ATG_CONST_GATE : g <= 2 ? AND_GATE : ATG_PI_GATE);
      r.no_fanin = static_cast<int16_t>(fanin_[g].size());
      r.fanin = fanin_[g].data();
      r.in_nets = fanin_[g].data();
      r.no_fanout = static_cast<int32_t>(fanout_[g].size());
      r.fanout = fanout_[g].data();
      r.no_outputs = g == 0 ? 0 : 1;
      r.out_nets = &out_net_[g];
      ptrs_.push_back(&r);
    }
    fans_ = {{0, 1, 1}, {0, 2, 2}};
    tables_.emplace(ptrs_.data(), 7, 2, 4, fans_);
  }
  two_ands(const two_ands&) = delete;
  two_ands& operator=(const two_ands&) = delete;

  // Whether vector v (a b c d) detects fault f: an output differs.
  bool detects(const std::string& v, const atg_parallel_fault& f) const {
    auto out = [&](int g, const atg_parallel_fault* fault) {
      int y = 1;
      for (std::size_t i = 0; i < 2; ++i) {
        int x = v[static_cast<std::size_t>(fanin_[static_cast<std::size_t>(g)][i] - 3)] - '0';
        if (fault != nullptr && fault->element == g && fault->pin == static_cast<int>(i) + 2) x = fault->stuck_at;
        y &= x;
      }
      return fault != nullptr && fault->element == g && fault->pin == 1 ? fault->stuck_at : y;
    };
    return out(1, nullptr) != out(1, &f) || out(2, nullptr) != out(2, &f);
  }

 private:
  std::vector<atg_gate> recs_;
  std::vector<atg_gate*> ptrs_;
  std::vector<std::vector<int32_t>> fanin_, fanout_;
  std::vector<int32_t> out_net_;
  std::vector<atg_out_fan> fans_;
  std::optional<atg_test_gate_tables> tables_;  // last: put back first
};

const atg_parallel_fault z1_sa0{1, 1, 0, 1}, z2_sa0{2, 1, 0, 2}, a_sa1{1, 2, 1, 3};

TEST(AtgCompactionCover, AChangedVectorTakesOverOrNothingChanges) {
  struct row {
    const char* what;
    std::vector<atg_parallel_fault> faults;
    std::vector<std::string> vectors;
    std::vector<std::string> kept;  // the kept vectors' values, in their order
    std::size_t added;              // how many vectors were added at the end
  };
  const std::vector<row> rows = {
      // 1101 detects only z1 s-a-0, 0111 only z2 s-a-0: 0111 with a = 1
      // detects both.
      {"take-over", {z1_sa0, z2_sa0}, {"1101", "0111"}, {"1111"}, 1},
      // 0111 also detects a s-a-1, which needs a = 0: 1101 with c = 1
      // takes over z2 s-a-0, but no change of it detects a s-a-1 and keeps
      // z1 s-a-0, so that change is undone.
      {"kept as they were", {z1_sa0, z2_sa0, a_sa1}, {"1101", "0111"}, {"1101", "0111"}, 0},
      // 0011 with b = 1 takes over a s-a-1 from 0100; 1101, unchanged,
      // comes before the changed vector.
      {"unchanged first", {a_sa1, z1_sa0, z2_sa0}, {"0100", "1101", "0011"}, {"1101", "0111"}, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const two_ands circuit;
    std::vector<std::string> vectors = r.vectors;
    std::vector<int> kept, first;
    ASSERT_TRUE(atg_compaction_keep(vectors, r.faults, kept, first));
    ASSERT_EQ(vectors.size(), r.vectors.size() + r.added);
    for (std::size_t v = 0; v < r.vectors.size(); ++v) EXPECT_EQ(vectors[v], r.vectors[v]);
    std::vector<std::string> values;
    for (int v : kept) values.push_back(vectors[static_cast<std::size_t>(v)]);
    EXPECT_EQ(values, r.kept);
    // Each fault's first kept vector detects it, no kept vector before it.
    ASSERT_EQ(first.size(), r.faults.size());
    for (std::size_t k = 0; k < r.faults.size(); ++k) {
      ASSERT_GE(first[k], 0);
      ASSERT_LT(static_cast<std::size_t>(first[k]), values.size());
      EXPECT_TRUE(circuit.detects(values[static_cast<std::size_t>(first[k])], r.faults[k])) << k;
      for (int j = 0; j < first[k]; ++j) EXPECT_FALSE(circuit.detects(values[static_cast<std::size_t>(j)], r.faults[k])) << k;
    }
  }
}

// A fault no vector detects: false, the vectors as they were.
TEST(AtgCompactionCover, AFaultNoVectorDetects) {
  const two_ands circuit;
  std::vector<std::string> vectors = {"1100", "0011"};
  std::vector<int> kept, first;
  EXPECT_FALSE(atg_compaction_keep(vectors, {z1_sa0, a_sa1}, kept, first));
  EXPECT_EQ(vectors, (std::vector<std::string>{"1100", "0011"}));
}

// Beyond the bound on listed detections the choice is made over each
// fault's last detecting vector: of 1111 (z1 and z2 s-a-0), 0100 (a
// s-a-1), 1100 (z1 s-a-0), 0111 (a s-a-1, z2 s-a-0) and 0000, 1100 and
// 0111, which become the vectors; where those are still beyond it, false
// with too_many set and the vectors as they were.
TEST(AtgCompactionCover, BeyondTheListedBoundTheLastDetectingVectors) {
  const two_ands circuit;
  const std::vector<atg_parallel_fault> faults = {z1_sa0, z2_sa0, a_sa1};
  const std::vector<std::string> given = {"1111", "0100", "1100", "0111", "0000"};
  std::vector<std::string> vectors = given;
  std::vector<int> kept, first;
  bool too_many = true;
  // 3 faults x 5 vectors is beyond 10, 3 x 2 within it.
  ASSERT_TRUE(atg_compaction_keep(vectors, faults, kept, first, &too_many, 10));
  EXPECT_FALSE(too_many);
  EXPECT_EQ(vectors, (std::vector<std::string>{"1100", "0111"}));
  EXPECT_EQ(kept, (std::vector<int>{0, 1}));
  ASSERT_EQ(first.size(), faults.size());
  for (std::size_t k = 0; k < faults.size(); ++k) {
    const std::string& v = vectors[static_cast<std::size_t>(kept[static_cast<std::size_t>(first[k])])];
    EXPECT_TRUE(circuit.detects(v, faults[k])) << k;
  }
  vectors = given;
  EXPECT_FALSE(atg_compaction_keep(vectors, faults, kept, first, &too_many, 5));
  EXPECT_TRUE(too_many);
  EXPECT_EQ(vectors, given);
}

}  // namespace
