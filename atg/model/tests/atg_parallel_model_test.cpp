// The bit-parallel gate model's fault detections against a serial
// simulation of each faulty circuit, on random circuits with reconvergent
// fanout, fanout-free chains, inputs read twice by one gate, gates that
// reach no output and output drivers that also feed other gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "atg/atg_gate.h"
#include "atg/atg_parallel_model.h"
#include "atg/tests/atg_gate_tables.h"
#include "lib/xpt/xpt_prim.h"

namespace {

using word = atg_parallel_model::word;

// A random combinational circuit in the gate model's tables: gates 1..n
// (each reading inputs and lower gates only), inputs n+1..n+m; the net of
// gate or input g is g.
class random_circuit {
 public:
  random_circuit(unsigned seed, int gates, int inputs) : n_(gates), m_(inputs) {
    std::mt19937 rng(seed);
    const int types[] = {AND_GATE, NAND_GATE, OR_GATE, NOR_GATE, XOR_GATE, XNOR_GATE, INV, BUF};
    const int total = n_ + m_ + 1;
    recs_.assign(static_cast<std::size_t>(total), atg_gate{});
    fanin_.resize(static_cast<std::size_t>(total));
    fanout_.resize(static_cast<std::size_t>(total));
    out_net_.resize(static_cast<std::size_t>(total));
    for (int g = 1; g <= n_; ++g) {
      const int type = types[rng() % 8];
      const int k = type == INV || type == BUF ? 1 : 2 + static_cast<int>(rng() % 2);
      auto& in = fanin_[static_cast<std::size_t>(g)];
      for (int i = 0; i < k; ++i) {
        // Mostly a recent gate, for deep reconvergence; sometimes an input;
        // now and then the previous input again.
        int d = 0;
        if (i > 0 && rng() % 8 == 0) d = in.back();
        else if (g > 1 && rng() % 4 != 0) d = g - 1 - static_cast<int>(rng() % std::min(g - 1, 6));
        else d = n_ + 1 + static_cast<int>(rng() % static_cast<unsigned>(m_));
        in.push_back(d);
      }
      recs_[static_cast<std::size_t>(g)].type = static_cast<int16_t>(type);
    }
    for (int g = 1; g <= n_; ++g)
      for (int d : fanin_[static_cast<std::size_t>(g)]) fanout_[static_cast<std::size_t>(d)].push_back(g);
    for (int g = n_ + 1; g < total; ++g) recs_[static_cast<std::size_t>(g)].type = ATG_PI_GATE;
    recs_[0].type = ATG_CONST_GATE;
    for (int g = 0; g < total; ++g) {
      atg_gate& r = recs_[static_cast<std::size_t>(g)];
      out_net_[static_cast<std::size_t>(g)] = g;
      r.no_fanin = static_cast<int16_t>(fanin_[static_cast<std::size_t>(g)].size());
      r.fanin = fanin_[static_cast<std::size_t>(g)].data();
      r.in_nets = fanin_[static_cast<std::size_t>(g)].data();
      r.no_fanout = static_cast<int32_t>(fanout_[static_cast<std::size_t>(g)].size());
      r.fanout = fanout_[static_cast<std::size_t>(g)].data();
      r.no_outputs = g == 0 ? 0 : 1;
      r.out_nets = &out_net_[static_cast<std::size_t>(g)];
      ptrs_.push_back(&r);
    }
    // The last gate, a few others (some with readers) and one input drive
    // the outputs.
    outputs_ = {n_, n_ - 3, n_ / 2, n_ / 3, n_ + 1};
    for (int g : outputs_) fans_.push_back({0, g, g <= n_ ? g : 0});
    tables_.emplace(ptrs_.data(), total, n_, m_, fans_);
  }
  random_circuit(const random_circuit&) = delete;
  random_circuit& operator=(const random_circuit&) = delete;

  // Every stuck-at fault on a pin of a gate.
  std::vector<atg_parallel_fault> faults() const {
    std::vector<atg_parallel_fault> out;
    for (int g = 1; g <= n_; ++g)
      for (int pin = 1; pin <= 1 + static_cast<int>(fanin_[static_cast<std::size_t>(g)].size()); ++pin)
        for (int s = 0; s <= 1; ++s)
          out.push_back({g, pin, s, pin == 1 ? g : fanin_[static_cast<std::size_t>(g)][static_cast<std::size_t>(pin - 2)]});
    return out;
  }

  // The output values of the circuit with fault f (null: none).
  std::vector<int> outputs_of(const std::string& v, const atg_parallel_fault* f) const {
    std::vector<int> val(static_cast<std::size_t>(n_ + m_ + 1), 0);
    for (int i = 0; i < m_; ++i) val[static_cast<std::size_t>(n_ + 1 + i)] = v[static_cast<std::size_t>(i)] - '0';
    for (int g = 1; g <= n_; ++g) {
      const auto& in = fanin_[static_cast<std::size_t>(g)];
      auto x = [&](std::size_t i) {
        return f != nullptr && f->element == g && f->pin == static_cast<int>(i) + 2 ? f->stuck_at
                                                                                    : val[static_cast<std::size_t>(in[i])];
      };
      const int type = recs_[static_cast<std::size_t>(g)].type;
      int y = x(0);
      for (std::size_t i = 1; i < in.size(); ++i) {
        if (type == AND_GATE || type == NAND_GATE) y &= x(i);
        else if (type == OR_GATE || type == NOR_GATE) y |= x(i);
        else y ^= x(i);
      }
      if (type == NAND_GATE || type == NOR_GATE || type == XNOR_GATE || type == INV) y ^= 1;
      val[static_cast<std::size_t>(g)] = f != nullptr && f->element == g && f->pin == 1 ? f->stuck_at : y;
    }
    std::vector<int> out;
    for (int g : outputs_) out.push_back(val[static_cast<std::size_t>(g)]);
    return out;
  }

 private:
  int n_, m_;
  std::vector<atg_gate> recs_;
  std::vector<atg_gate*> ptrs_;
  std::vector<std::vector<int32_t>> fanin_, fanout_;
  std::vector<int32_t> out_net_;
  std::vector<int> outputs_;
  std::vector<atg_out_fan> fans_;
  std::optional<atg_test_gate_tables> tables_;  // last: put back first
};

std::vector<std::string> random_vectors(unsigned seed, int count, int inputs) {
  std::mt19937 rng(seed);
  std::vector<std::string> out(static_cast<std::size_t>(count));
  for (auto& v : out)
    for (int i = 0; i < inputs; ++i) v.push_back(rng() % 2 == 0 ? '0' : '1');
  return out;
}

TEST(AtgParallelModel, DetectionsOfEveryFaultMatchASerialSimulation) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const int inputs = 7;
    random_circuit c(seed, 45, inputs);
    atg_parallel_model model;
    ASSERT_TRUE(model.build());
    std::vector<atg_parallel_fault> faults = c.faults();
    // Gates in a scrambled order, so that a gate's observability is asked
    // for before and after the gates it leads to.
    std::shuffle(faults.begin(), faults.end(), std::mt19937(seed));
    // Six and three words of vectors, the last one part full (words whose
    // vectors are all observed at different points of a flip), then one
    // word part full (the model's one-word case, bits past the last vector
    // unused).
    std::vector<std::string> vectors;
    for (const std::size_t count : {330u, 150u, 40u}) {
      SCOPED_TRACE(std::to_string(count) + " vectors");
      vectors = random_vectors(seed + 100, static_cast<int>(count), inputs);
      ASSERT_TRUE(model.set_vectors(vectors));
      const std::size_t words = (count + 63) / 64;
      std::vector<std::vector<int>> good;
      for (const std::string& v : vectors) good.push_back(c.outputs_of(v, nullptr));
      int detected = 0;
      std::vector<word> mask;
      for (const atg_parallel_fault& f : faults) {
        ASSERT_TRUE(model.detections(f, mask));
        ASSERT_EQ(mask.size(), words);
        for (std::size_t v = 0; v < vectors.size(); ++v) {
          const bool bit = ((mask[v / 64] >> (v % 64)) & 1) != 0;
          ASSERT_EQ(bit, c.outputs_of(vectors[v], &f) != good[v])
              << "gate " << f.element << " pin " << f.pin << " stuck-at " << f.stuck_at << " vector " << v;
          detected += bit ? 1 : 0;
        }
        for (std::size_t v = vectors.size(); v < words * 64; ++v) EXPECT_EQ((mask[v / 64] >> (v % 64)) & 1, 0u);
      }
      EXPECT_GT(detected, 0);
    }
    std::vector<std::vector<int>> good;
    for (const std::string& v : vectors) good.push_back(c.outputs_of(v, nullptr));
    // One vector at a time, 64 faults to a word.
    for (std::size_t v = 0; v < 4; ++v) {
      ASSERT_TRUE(model.set_vectors({vectors[v]}));
      for (std::size_t b = 0; b < faults.size(); b += 64) {
        const std::size_t n = std::min<std::size_t>(64, faults.size() - b);
        const word got = model.detect_group(faults.data() + b, n);
        for (std::size_t k = 0; k < n; ++k)
          ASSERT_EQ(((got >> k) & 1) != 0, c.outputs_of(vectors[v], &faults[b + k]) != good[v])
              << "vector " << v << " fault " << b + k;
      }
    }
  }
}

// The vector changed in place (only the gates its changed inputs reach
// evaluated) and a fault judged by its gate's flip, as the full-scan run's
// filter judges each frame: the same detections as the serial simulation,
// vector after vector, with the flip-flop cut model's build too.
TEST(AtgParallelModel, ChangedVectorsAndGateFlipsMatchASerialSimulation) {
  for (unsigned seed = 11; seed <= 16; ++seed) {
    for (const bool cut : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (cut ? " cut" : ""));
      const int inputs = 7;
      random_circuit c(seed, 45, inputs);
      atg_parallel_model model;
      ASSERT_TRUE(model.build(cut));
      const std::vector<atg_parallel_fault> faults = c.faults();
      // Repeats and single-bit changes among the random vectors.
      std::vector<std::string> vectors = random_vectors(seed + 200, 12, inputs);
      vectors.insert(vectors.begin() + 3, vectors[2]);
      std::string one = vectors[5];
      one[0] = one[0] == '0' ? '1' : '0';
      vectors.insert(vectors.begin() + 6, one);
      ASSERT_TRUE(model.set_vectors({vectors[0]}));
      for (std::size_t v = 0; v < vectors.size(); ++v) {
        if (v > 0) {
          const long changed = model.change_vector(vectors[v]);
          ASSERT_GE(changed, 0);
          if (vectors[v] == vectors[v - 1]) {
            EXPECT_EQ(changed, 0);
          }
        }
        const std::vector<int> good = c.outputs_of(vectors[v], nullptr);
        for (const atg_parallel_fault& f : faults) {
          const bool judged = model.excited(f) && model.flip_observed(f.element);
          // What the filter reads before evaluating the gate: an output
          // fault flips it where the good value is not the stuck one, an
          // input fault never where the gate driving its pin holds the
          // stuck value.
          if (f.pin == 1) {
            ASSERT_EQ(model.excited(f), model.gate_value(f.element) != f.stuck_at) << "gate " << f.element;
          } else if (model.gate_value(gate_buf[f.element]->fanin[f.pin - 2]) == f.stuck_at) {
            ASSERT_FALSE(model.excited(f)) << "gate " << f.element << " pin " << f.pin;
          } else {
            ASSERT_EQ(model.input_sensitized(f.element, f.pin - 2), model.excited(f)) << "gate " << f.element << " pin " << f.pin;
          }
          if (f.pin == 1) {
            ASSERT_EQ(model.bit(f.element), model.gate_value(f.element));
          }
          ASSERT_EQ(judged, c.outputs_of(vectors[v], &f) != good)
              << "vector " << v << " gate " << f.element << " pin " << f.pin << " stuck-at " << f.stuck_at;
        }
      }
      EXPECT_EQ(model.change_vector("01"), -1);  // short: no vector set
      EXPECT_EQ(model.gate_value(1), 2);
    }
  }
}

}  // namespace
