// The D-algorithm: value tables against a model of (good, faulty) pairs,
// primitive D-cubes, implication rules and the search's give-up flags on
// hand-made gate models; and end to end, the probe's result for every
// stuck-at fault of the ISCAS-85 circuits and of small fixtures checked by
// atg_dalg_oracle.py (three-valued simulation of each cube from the
// Verilog source, Yosys proofs of every "no test").
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_dirad.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_implier.h"
#include "atg/atg_loops.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/tests/atg_test_util.h"
#include "lib/xpt/xpt_prim.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;
namespace fs = std::filesystem;

constexpr int X = ATG_VX, Z = ATG_VZ, D = ATG_VD, B = ATG_VDBAR;

// ---- value tables: a table index stands for a set of (good, faulty) pairs ----

using Pairs = std::vector<std::pair<int, int>>;
Pairs pairs_of(int index) {
  switch (index) {
    case 0: return {{0, 0}};
    case 1: return {{1, 1}};
    case 3: return {{1, 0}};
    case 4: return {{0, 1}};
    default: return {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // X: either value in each circuit
  }
}
// The smallest index whose pair set holds every result.
int index_of(const Pairs& results) {
  for (int idx : {0, 1, 3, 4}) {
    const Pairs p = pairs_of(idx);
    if (std::all_of(results.begin(), results.end(), [&](auto r) { return r == p[0]; })) return idx;
  }
  return 2;
}
template <class F>
int model(int a, int b, F f) {
  Pairs out;
  for (auto x : pairs_of(a))
    for (auto y : pairs_of(b)) out.push_back({f(x.first, y.first), f(x.second, y.second)});
  return index_of(out);
}

TEST(DalgTables, AndOrXorAgainstPairModel) {
  for (int a = 0; a < 5; ++a) {
    for (int b = 0; b < 5; ++b) {
      EXPECT_EQ(D_AND[a][b], model(a, b, [](int x, int y) { return x & y; })) << a << " AND " << b;
      EXPECT_EQ(D_OR[a][b], model(a, b, [](int x, int y) { return x | y; })) << a << " OR " << b;
      EXPECT_EQ(D_EXOR[a][b], model(a, b, [](int x, int y) { return x ^ y; })) << a << " XOR " << b;
    }
  }
  // The translations: an index to its code, and to the complement's code.
  const int code[5] = {0, 1, X, D, B}, comp[5] = {1, 0, X, B, D};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(D_TRANSLATE[i], code[i]);
    EXPECT_EQ(DN_TRANSLATE[i], comp[i]);
  }
  EXPECT_EQ(D_TRANSLATE[6], Z);
  EXPECT_EQ(DN_TRANSLATE[6], Z);
}

TEST(DalgTables, WiredNetResolution) {
  // A driver at Z (index 6..8) leaves the other driver's value; two
  // drivers agree or conflict (5) in each circuit.
  for (int a : {0, 1, 3, 4}) EXPECT_EQ(W_AND[8][a], a);
  for (int a : {0, 1}) EXPECT_EQ(W_AND[a][8], a);
  for (int a : {0, 1, 3, 4}) {
    for (int b : {0, 1, 3, 4}) {
      const auto pa = pairs_of(a)[0], pb = pairs_of(b)[0];
      EXPECT_EQ(W_AND[a][b], pa == pb ? a : 5) << a << " with " << b;
    }
  }
  EXPECT_EQ(W_AND[8][8], 6);  // Z as a table index
}

TEST(DalgTables, MatrixXorActions) {
  // Every action against its meaning: o known and an input effect or the
  // two known inputs disagreeing with o give 1 (conflict); with o X two
  // known inputs give 5, 6 or 7 by whether the result is binary, D, D-bar.
  const int codes[5] = {B, X, 0, 1, D};
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      const int a = codes[i], b = codes[j];
      if (a == X || b == X) continue;
      const int ia = a == D ? 3 : a == B ? 4 : a, ib = b == D ? 3 : b == B ? 4 : b;
      const int r = D_EXOR[ia][ib];
      const int want = r == 3 ? 6 : r == 4 ? 7 : 5;
      EXPECT_EQ(matrix_XOR[i][j][0], want) << i << "," << j;
      const int good = pairs_of(r)[0].first;
      EXPECT_EQ(matrix_XOR[i][j][1 + good], 3) << i << "," << j;
      EXPECT_EQ(matrix_XOR[i][j][2 - good], 1) << i << "," << j;
    }
  }
}

// ---- hand-made gate models ----

struct Gate {
  int type;
  std::vector<int> fanin;
  bool po = false;
};

class DalgModel : public testing::Test {
 protected:
  // 1 = OR(a, c) required 1, with c the end of a chain of `chain` buffers
  // from b (a is gate chain + 2, b gate chain + 3): deciding b evaluates the
  // whole chain. Sets the target and clears min_changes.
  void build_required_or_of_a_chain(int chain) {
    std::vector<Gate> gates = {{OR_GATE, {chain + 2, chain + 1}, true}};
    for (int k = 0; k < chain; ++k) gates.push_back({BUF, {k == 0 ? chain + 3 : k + 1}});
    gates.push_back({ATG_PI_GATE, {}});
    gates.push_back({ATG_PI_GATE, {}});
    build(gates, chain + 1);
    gate_buf[1]->values[0] = 1;
    target = 1;
    min_changes = 0;
  }

  // A new search's justification of gate g required 1, with min_changes
  // cleared (every first value 0).
  void justify_in_new_search(int g) {
    min_changes = 0;
    justify_new_search();
    gate_buf[g]->values[0] = 1;
    target = g;
    justify();
  }

  // Gate 0 is the constant record; the gates given become 1.., inputs are
  // type ATG_PI_GATE with no fan-in.
  void build(const std::vector<Gate>& gates, int comps) {
    const int n = static_cast<int>(gates.size()) + 1;
    records_.assign(static_cast<size_t>(n), atg_gate{});
    ptrs_.assign(static_cast<size_t>(n), nullptr);
    fanin_.assign(static_cast<size_t>(n), {});
    fanout_.assign(static_cast<size_t>(n), {});
    outs_.assign(static_cast<size_t>(n), {});
    records_[0].type = ATG_CONST_GATE;
    for (int g = 1; g < n; ++g) {
      const Gate& d = gates[static_cast<size_t>(g - 1)];
      records_[g].type = static_cast<int16_t>(d.type);
      records_[g].po_mark = d.po ? ATG_PO_MARK : 0;
      fanin_[g] = d.fanin;
      for (int f : d.fanin) fanout_[f].push_back(g);
    }
    for (int g = 0; g < n; ++g) {
      std::sort(fanout_[g].begin(), fanout_[g].end());
      atg_gate& r = records_[g];
      r.fanin = fanin_[g].data();
      r.no_fanin = static_cast<int16_t>(fanin_[g].size());
      r.fanout = fanout_[g].data();
      r.no_fanout = static_cast<int32_t>(fanout_[g].size());
      r.values[0] = r.values[1] = X;
      ptrs_[g] = &r;
    }
    gate_buf = ptrs_.data();
    no_gate = n;
    no_comp = comps;
    nbr_PI = n - 1 - comps;
    max_no_fanin = 4;
    size_pdcf = 5;
    cells_.assign(20, -1);
    matrix_pdcf = cells_.data();
    nousetap = 1;
    clear_list();
    FAIL = GAVE_UP_F = GAVE_UP_B = 0;
  }
  void TearDown() override {
    clear_list();
    empty_dalg_modin();
    gate_buf = nullptr;
    no_gate = 0;
  }
  // The search for gate 1's output stuck at 0 (one cube), every first
  // value 0, with the given backtrack limit.
  void search_output_sa0_of_1(int backtrack_limit) {
    faulty_gate = 1;
    fault = 0;
    gate_input_test = 0;
    fan_no = 0;
    min_changes = 0;
    gen_pdcf_m(1, D);
    ASSERT_EQ(no_pdcf, 1);
    const int saved_max_backup = max_backup;
    max_backup = backtrack_limit;
    dalg(1, 0);
    max_backup = saved_max_backup;
  }
  std::vector<int> row(int r, int n) const {
    return std::vector<int>(cells_.begin() + r * (n + 1), cells_.begin() + (r + 1) * (n + 1));
  }
  std::vector<atg_gate> records_;
  std::vector<atg_gate*> ptrs_;
  std::vector<std::vector<int>> fanin_, fanout_, outs_;
  std::vector<int> cells_;
};

// The implication over the good circuit and the faulty copy of the fault's
// reach: 1 = OR(2, a) with 2 = AND(a, b), a gate 3 and b gate 4. The faulty
// copy of 1 reads the faulty site and the good line a, so values pass
// between the circuits through a; line 0 in a case is gate 1's faulty copy.
TEST_F(DalgModel, ImplierCarriesValuesBetweenTheGoodAndTheFaultyCircuit) {
  build({{OR_GATE, {2, 3}, true}, {AND_GATE, {3, 4}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}}, 2);
  const std::vector<int> order = atg_implier_supported_order();
  ASSERT_EQ(order.size(), 5u);
  struct Case {
    const char* what;
    int input_fault, stuck;                       // on gate 1's input 0 or gate 2's output
    std::vector<std::pair<int, int>> given;       // (line, value)
    bool consistent;
    std::vector<std::pair<int, int>> implied;     // (line, value), X for open
    std::vector<std::pair<int, bool>> waiting;    // (line, unjustified)
  };
  const std::vector<Case> cases = {
      {"faulty 1 at 1 needs a", 0, 0, {{0, 1}}, true, {{3, 1}, {1, 1}, {2, X}}, {{1, false}}},
      {"a at 1 reaches the faulty copy", 0, 0, {{3, 1}}, true, {{0, 1}, {1, 1}}, {}},
      {"faulty 1 at 1 against a at 0", 0, 0, {{3, 0}, {0, 1}}, false, {}, {}},
      {"b at 0 decides the good site only", 0, 0, {{4, 0}}, true, {{2, 0}, {0, X}, {1, X}}, {}},
      {"good 1 at 1 waits for an input", 0, 0, {{1, 1}}, true, {{3, X}}, {{1, true}}},
      {"the input stuck at 1 fixes faulty 1", 1, 1, {}, true, {{0, 1}, {1, X}}, {}},
      {"faulty 1 at 0 against the input stuck at 1", 1, 1, {{0, 0}}, false, {}, {}},
  };
  // One implier reset between the cases of a fault stands for a new one:
  // each case runs on a fresh implier, then again on the same one reset
  // after another case of the fault has left values and work in it, on
  // one that took its good lines from a good-circuit implier, and on one
  // refitted to the fault from the other fault's implier (other faulty
  // lines, other good lines' reader lists) with values and work left in it.
  std::vector<atg_implier> reused;
  reused.emplace_back(2, 0, 0, 0, order);
  reused.emplace_back(1, 1, 0, 1, order);
  const atg_implier good;
  for (const Case& c : cases) {
    atg_implier fresh(c.input_fault ? 1 : 2, c.input_fault, 0, c.stuck, order);
    atg_implier& again = reused[static_cast<size_t>(c.input_fault)];
    again.reset();
    atg_implier from_good(good, c.input_fault ? 1 : 2, c.input_fault, 0, c.stuck, order);
    atg_implier refitted(good, c.input_fault ? 2 : 1, !c.input_fault, 0, !c.stuck, order);
    ASSERT_TRUE(refitted.assign(3, 1) && refitted.propagate());
    refitted.refit(good, c.input_fault ? 1 : 2, c.input_fault, 0, c.stuck, order);
    std::vector<std::pair<long, std::vector<int>>> runs;  // per implier: work and trail
    for (atg_implier* p : {&fresh, &again, &from_good, &refitted}) {
      atg_implier& im = *p;
      const std::string what = std::string(c.what) + (p == &again        ? ", reset"
                                                      : p == &from_good ? ", from good"
                                                      : p == &refitted  ? ", refitted"
                                                                        : "");
      EXPECT_EQ(im.work(), 0) << what;
      const auto line = [&](int l) { return l == 0 ? im.faulty_line(1) : l; };
      EXPECT_EQ(im.faulty_line(3), 3) << what;  // outside the reach
      EXPECT_NE(im.faulty_line(1), 1) << what;
      bool ok = true;
      for (const auto& [l, v] : c.given) ok = ok && im.assign(line(l), v);
      ok = ok && im.propagate();
      EXPECT_EQ(ok, c.consistent) << what;
      for (const auto& [l, v] : c.implied) EXPECT_EQ(im.value(line(l)), v) << what << ", line " << l;
      for (const auto& [l, w] : c.waiting) EXPECT_EQ(im.unjustified(line(l)), w) << what << ", line " << l;
      runs.emplace_back(im.work(), std::vector<int>(im.trail().begin(), im.trail().end()));
    }
    EXPECT_EQ(runs[0], runs[1]) << c.what;
    EXPECT_EQ(runs[0], runs[2]) << c.what;
    EXPECT_EQ(runs[0], runs[3]) << c.what;
    fresh.undo(0);
    for (int l = 0; l < no_gate; ++l) EXPECT_EQ(fresh.value(l), X) << c.what << ", undone line " << l;
  }
}

// At one AND-class or exclusive-or gate of two inputs (looked up in the
// two-input table, their inputs read from the line's record) or three (the
// rules for any input count), or at an inverter or a buffer, each reached
// from its inputs (looked up in the readers' table) and from its output,
// implication finds a conflict exactly when no
// completion of the open values meets the gate, and otherwise gives every
// line the value all completions share (the rules are complete at one
// gate): every type and every values, the gate's inputs given first, then
// its output, and in the other order. Before the implication, the gate
// waits exactly when its output has a value and, for the AND class, that
// value needs an input at the controlling value and none has it, or, for
// exclusive-or, an input is open.
TEST_F(DalgModel, ImplierAtOneGateGivesWhatEveryCompletionShares) {
  for (const int inputs : {1, 2, 3})
    for (const int type : inputs == 1 ? std::vector<int>{INV, BUF}
                                      : std::vector<int>{AND_GATE, NAND_GATE, OR_GATE, NOR_GATE, XOR_GATE, XNOR_GATE}) {
      std::vector<Gate> gates = {{type, {}, true}};
      for (int i = 0; i < inputs; ++i) {
        gates[0].fanin.push_back(2 + i);
        gates.push_back({ATG_PI_GATE, {}});
      }
      build(gates, 1);
      const std::vector<int> order = atg_implier_supported_order();
      ASSERT_EQ(order.size(), static_cast<size_t>(inputs + 2));
      const bool exclusive_or = type == XOR_GATE || type == XNOR_GATE;
      const auto out_of = [&](const std::vector<int>& in) {
        int v = in[0];
        for (int i = 1; i < inputs; ++i)
          v = exclusive_or ? v ^ in[static_cast<size_t>(i)]
              : atg_controlling(type) == 0 ? v & in[static_cast<size_t>(i)]
                                           : v | in[static_cast<size_t>(i)];
        return v ^ atg_inverting(type);
      };
      // Lines 2, 3, ... (the inputs), then line 1 (the output).
      std::vector<int> lines;
      for (int i = 0; i < inputs; ++i) lines.push_back(2 + i);
      lines.push_back(1);
      const int n = inputs + 1;
      int codes = 1;
      for (int i = 0; i < n; ++i) codes *= 3;
      for (int code = 0; code < codes; ++code) {
        std::vector<int> given(static_cast<size_t>(n));
        for (int i = 0, c = code; i < n; ++i, c /= 3) given[static_cast<size_t>(i)] = c % 3;
        // The completions of the open values that meet the gate.
        std::vector<std::vector<int>> meet;
        for (int bits = 0; bits < (1 << inputs); ++bits) {
          std::vector<int> c;
          for (int i = 0; i < inputs; ++i) c.push_back((bits >> i) & 1);
          c.push_back(out_of(c));
          bool fits = true;
          for (int i = 0; i < n; ++i)
            fits = fits && (given[static_cast<size_t>(i)] == X || given[static_cast<size_t>(i)] == c[static_cast<size_t>(i)]);
          if (fits) meet.push_back(c);
        }
        for (const bool inputs_first : {true, false}) {
          atg_implier im;
          bool ok = true;
          for (int k = 0; k < n; ++k) {
            const size_t i = static_cast<size_t>(inputs_first ? k : (k + n - 1) % n);
            if (given[i] != X) ok = ok && im.assign(lines[i], given[i]);
          }
          std::string what = "type " + std::to_string(type) + ", values ";
          for (int v : given) what += std::to_string(v);
          if (!inputs_first) what += ", output first";
          const int out = given[static_cast<size_t>(inputs)];
          const int c = atg_controlling(type);
          bool open_input = false, controlled = false;
          for (int i = 0; i < inputs; ++i) {
            open_input = open_input || given[static_cast<size_t>(i)] == X;
            controlled = controlled || given[static_cast<size_t>(i)] == c;
          }
          const bool unjustified = atg_and_class(type) && out != X && (out ^ atg_inverting(type)) == c && !controlled;
          EXPECT_EQ(im.unjustified(1), unjustified) << what;
          EXPECT_EQ(im.waits(1), exclusive_or ? out != X && open_input : unjustified) << what;
          // The scans' filter passes every line that waits.
          EXPECT_TRUE(!im.waits(1) || im.may_wait(1)) << what;
          ok = ok && im.propagate();
          EXPECT_EQ(ok, !meet.empty()) << what;
          if (!ok || meet.empty()) continue;
          for (int i = 0; i < n; ++i) {
            int shared = meet[0][static_cast<size_t>(i)];
            for (const auto& c : meet)
              if (c[static_cast<size_t>(i)] != shared) shared = X;
            EXPECT_EQ(im.value(lines[static_cast<size_t>(i)]), shared) << what << ", line " << lines[static_cast<size_t>(i)];
          }
        }
      }
    }
}

// Whether the line justification must decide at a line: an AND-class line
// waiting for an input at the controlling value, or an exclusive-or line
// with a value and an open input (two or more, as implication leaves it);
// never an open line, an input, or a gate whose inputs all hold values.
// The trail's scan from each position finds the first line that waits.
// 1 = XOR(4, 5, 6), 2 = NAND(4, 5), 3 = INV(6), 4..6 inputs.
TEST_F(DalgModel, ImplierWaitsAtUndecidedAndClassAndExclusiveOrLines) {
  build({{XOR_GATE, {4, 5, 6}, true}, {NAND_GATE, {4, 5}, true}, {INV, {6}, true}, {ATG_PI_GATE, {}},
         {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}},
        3);
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> given;  // (line, value)
    std::vector<int> waiting;                // the lines that wait; every other line does not
  };
  const std::vector<Case> cases = {
      {"nothing given", {}, {}},
      {"xor with three open inputs", {{1, 1}}, {1}},
      {"xor with two open inputs", {{1, 0}, {4, 1}}, {1}},
      {"xor with one open input is implied", {{1, 0}, {4, 1}, {5, 1}}, {}},
      {"xor with its inputs given", {{4, 1}, {5, 0}, {6, 1}}, {}},
      {"nand at 1 waits for an input at 0", {{2, 1}}, {2}},
      {"nand at 1 with an input at 0", {{2, 1}, {5, 0}}, {}},
      {"nand at 0 implies its inputs", {{2, 0}}, {}},
      {"inverter and inputs never wait", {{3, 1}, {4, 0}}, {}},
      {"xor and nand both wait", {{1, 1}, {2, 1}}, {1, 2}},
  };
  for (const Case& c : cases) {
    atg_implier im;
    bool ok = true;
    for (const auto& [l, v] : c.given) ok = ok && im.assign(l, v);
    ASSERT_TRUE(ok && im.propagate()) << c.what;
    for (int l = 0; l < no_gate; ++l) {
      const bool expected = std::find(c.waiting.begin(), c.waiting.end(), l) != c.waiting.end();
      EXPECT_EQ(im.waits(l), expected) << c.what << ", line " << l;
      EXPECT_TRUE(!expected || im.may_wait(l)) << c.what << ", line " << l;
    }
    const std::span<const int> trail = im.trail();
    for (size_t from = 0; from <= trail.size(); ++from) {
      size_t first = from;
      while (first < trail.size() && !im.waits(trail[first])) ++first;
      EXPECT_EQ(im.first_waiting(from), first) << c.what << ", from " << from;
    }
  }
}

// A gate that reads one line on several inputs is examined once for each
// value the line gets: 1 = XOR(3, 3), 2 = AND(3, 3, 4). 3 at 1 examines 3,
// then its readers 1 and 2 once each, then 1 again for the value it took.
TEST_F(DalgModel, ImplierExaminesAReaderOfOneLineOnSeveralInputsOnce) {
  build({{XOR_GATE, {3, 3}, true}, {AND_GATE, {3, 3, 4}, true}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}}, 2);
  atg_implier im;
  ASSERT_TRUE(im.assign(3, 1) && im.propagate());
  EXPECT_EQ(im.value(1), 0);
  EXPECT_EQ(im.value(2), X);
  EXPECT_EQ(im.work(), 4);
  ASSERT_TRUE(im.assign(2, 1) && im.propagate());
  EXPECT_EQ(im.value(4), 1);
}

TEST_F(DalgModel, PrimitiveCubesTable) {
  struct Case {
    int type, fanin, input_fault, pin, stuck;
    std::vector<std::vector<int>> rows;
  };
  const std::vector<Case> cases = {
      {AND_GATE, 3, 0, 0, 1, {{0, 1, 1, B}, {X, 0, 1, B}, {X, X, 0, B}}},
      {AND_GATE, 3, 0, 0, 0, {{1, 1, 1, D}}},
      {NOR_GATE, 2, 1, 1, 1, {{0, 0, D}}},
      {TSB, 2, 1, 0, 1, {{0, 0, D}, {0, 1, B}}},
      {WIRED_BUS, 3, 1, 1, 0, {{Z, 1, Z, D}}},
      {XNOR_GATE, 2, 1, 0, 0, {{1, 0, B}, {1, 1, D}}},
      {INV, 1, 0, 0, 0, {{0, D}}},
  };
  for (const Case& c : cases) {
    std::vector<Gate> gates = {{c.type, {}}};
    for (int i = 0; i < c.fanin; ++i) gates[0].fanin.push_back(2 + i), gates.push_back({ATG_PI_GATE, {}});
    build(gates, 1);
    fault = c.stuck;
    gate_input_test = c.input_fault;
    fan_no = c.pin;
    gen_pdcf_m(1, c.stuck == 0 ? D : B);
    ASSERT_EQ(no_pdcf, static_cast<int>(c.rows.size())) << "type " << c.type;
    for (int r = 0; r < no_pdcf; ++r) EXPECT_EQ(row(r, c.fanin), c.rows[static_cast<size_t>(r)]) << "type " << c.type;
  }
}

TEST_F(DalgModel, WiredGateWithAllDriversUnknownImpliesNothing) {
  // 1: WIRED_BUS of drivers 2 and 3 (buffers of inputs 4, 5).
  build({{WIRED_BUS, {2, 3}, true}, {BUF, {4}}, {BUF, {5}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}}, 3);
  DforwardImplyWired_gate(1);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(gate_buf[1]->values[0], X);
  // Drivers at 1 and D-bar fight.
  gate_buf[2]->values[0] = 1;
  gate_buf[3]->values[0] = B;
  DforwardImplyWired_gate(1);
  EXPECT_EQ(FAIL, 1);
  // Both off: the floating value of the bus.
  FAIL = 0;
  gate_buf[2]->values[0] = gate_buf[3]->values[0] = Z;
  DforwardImplyWired_gate(1);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(gate_buf[1]->values[0], Z);
  while (reached_wire_list != nullptr) {
    wire_link* l = reached_wire_list->next;
    reached_wire_list->next = wire_link_pool;
    wire_link_pool = reached_wire_list;
    reached_wire_list = l;
  }
}

TEST_F(DalgModel, NoCubeIsAGiveUpNotAProof) {
  build({{ATG_X_GATE, {2}, true}, {ATG_PI_GATE, {}}}, 1);
  fault = 0;
  gate_input_test = 0;
  gen_pdcf_m(1, D);
  EXPECT_EQ(no_pdcf, 0);
  dalg(1, 0);
  EXPECT_EQ(FAIL, 1);
  EXPECT_EQ(GAVE_UP_F, 1);
}

TEST_F(DalgModel, BackwardAndForwardConflicts) {
  // 1 = AND(3, 4), 2 = NAND(3, 4); required outputs against known inputs.
  build({{AND_GATE, {3, 4}, true}, {NAND_GATE, {3, 4}, true}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}}, 2);
  // AND required 0 with one input D and no X input: a conflict.
  gate_buf[1]->values[0] = 0;
  gate_buf[3]->values[0] = D;
  gate_buf[4]->values[0] = 1;
  jint = -1;
  add_to_setco(1, 0);
  D_back_imply();
  EXPECT_EQ(FAIL, 1);
  // With one X input, that input becomes 0.
  clear_list();
  gate_buf[4]->values[0] = X;
  jint = -1;
  add_to_setco(1, 0);
  D_back_imply();
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(gate_buf[4]->values[0], 0);
  // NAND with every input 1 and output 1 conflicts in forward implication.
  clear_list();
  gate_buf[3]->values[0] = gate_buf[4]->values[0] = 1;
  gate_buf[2]->values[0] = 1;
  DforwardImplyAndNandOrNor(2);
  EXPECT_EQ(FAIL, 1);
}

TEST_F(DalgModel, QueueMergesInOrderWithoutDuplicates) {
  // 1 feeds 2, 3 (twice) and 4; 5 feeds 3 and 6.
  build({{ATG_PI_GATE, {}}, {BUF, {1}}, {AND_GATE, {1, 1, 5}}, {BUF, {1}}, {ATG_PI_GATE, {}}, {BUF, {5}}}, 6);
  auto drain = [] {
    std::vector<int> q;
    for (int g = dalg_modin_pop(); g >= 0; g = dalg_modin_pop()) q.push_back(g);
    EXPECT_TRUE(dalg_modin_empty());
    return q;
  };
  aug_modin(5, -1);
  aug_modin(1, 2);
  EXPECT_FALSE(dalg_modin_empty());
  EXPECT_EQ(drain(), (std::vector<int>{3, 4, 6}));
  aug_modin(5, -1);
  aug_modin(1, 2);
  remove_from_modin(4);
  EXPECT_EQ(drain(), (std::vector<int>{3, 6}));
  // A gate taken off and queued again is taken once, in its place.
  aug_modin(1, 2);
  remove_from_modin(4);
  aug_modin(1, 2);
  aug_modin(5, -1);
  EXPECT_EQ(drain(), (std::vector<int>{3, 4, 6}));
  aug_modin(1, -1);
  empty_dalg_modin();
  EXPECT_TRUE(dalg_modin_empty());
  EXPECT_EQ(dalg_modin_pop(), -1);
}

TEST_F(DalgModel, QueueOrdersGatesAcrossWordsOfAGrownModel) {
  // A small model first, so that the larger one below grows the queue.
  build({{ATG_PI_GATE, {}}, {BUF, {1}}}, 1);
  aug_modin(1, -1);
  EXPECT_EQ(dalg_modin_pop(), 2);
  EXPECT_EQ(dalg_modin_pop(), -1);
  // 9,000 buffers; those in `a` read input 9001, those in `b` input 9002,
  // the others input 9003: gates on both sides of 64-gate words and of
  // 4,096-gate groups of words.
  const std::vector<int> a = {63, 64, 4095, 4096, 4097, 8999}, b = {1, 65, 4160, 9000};
  const int A = 9001, B = 9002;
  std::vector<Gate> gates;
  for (int g = 1; g <= 9000; ++g) {
    const bool in_a = std::find(a.begin(), a.end(), g) != a.end();
    const bool in_b = std::find(b.begin(), b.end(), g) != b.end();
    gates.push_back({BUF, {in_a ? A : in_b ? B : 9003}});
  }
  for (int k = 0; k < 3; ++k) gates.push_back({ATG_PI_GATE, {}});
  build(gates, 9000);
  auto drain = [] {
    std::vector<int> q;
    for (int g = dalg_modin_pop(); g >= 0; g = dalg_modin_pop()) q.push_back(g);
    return q;
  };
  // Gates queued below the last one taken come first.
  aug_modin(A, -1);
  EXPECT_EQ(dalg_modin_pop(), 63);
  aug_modin(B, -1);
  EXPECT_EQ(drain(), (std::vector<int>{1, 64, 65, 4095, 4096, 4097, 4160, 8999, 9000}));
  aug_modin(A, -1);
  remove_from_modin(4096);
  remove_from_modin(8999);
  remove_from_modin(8999);
  EXPECT_EQ(drain(), (std::vector<int>{63, 64, 4095, 4097}));
  // Emptying leaves nothing behind in any word.
  aug_modin(A, -1);
  aug_modin(B, -1);
  EXPECT_EQ(dalg_modin_pop(), 1);
  empty_dalg_modin();
  EXPECT_TRUE(dalg_modin_empty());
  EXPECT_EQ(dalg_modin_pop(), -1);
  aug_modin(B, 65);
  EXPECT_EQ(drain(), (std::vector<int>{1, 4160, 9000}));
}

TEST_F(DalgModel, FrontierStepAppliedAndRevertedLeavesTheFrontier) {
  build({{AND_GATE, {5, 6}}, {OR_GATE, {5, 6}}, {AND_GATE, {5, 6}}, {OR_GATE, {5, 6}}, {ATG_PI_GATE, {}},
         {ATG_PI_GATE, {}}},
        4);
  // jfront holds (1, 0) and (2, 1); the step removes (2, 1) and adds (3, 1), (4, 0).
  auto enter = [](int g, int v) {
    frontier_rec* f = alloc_frontier();
    f->gate = g;
    f->value = v;
    gate_buf[g]->jmarks = static_cast<int8_t>(gate_buf[g]->jmarks | (v + 1));
    if (jfront == nullptr) jfront = jrear = f;
    else jrear->next = f, jrear = f;
  };
  enter(1, 0);
  enter(2, 1);
  auto snapshot = [] {
    std::vector<std::pair<int, int>> s;
    for (frontier_rec* f = jfront; f != nullptr; f = f->next) s.push_back({f->gate, f->value});
    std::sort(s.begin(), s.end());
    std::vector<int> marks;
    for (int g = 1; g <= 4; ++g) marks.push_back(gate_buf[g]->jmarks);
    return std::make_pair(s, marks);
  };
  const auto before = snapshot();
  add_to_dec(2, 1);
  add_to_inc(3, 1);
  add_to_inc(4, 0);
  update_ConDecInc();
  const auto after = snapshot();
  EXPECT_EQ(after.first, (std::vector<std::pair<int, int>>{{1, 0}, {3, 1}, {4, 0}}));
  EXPECT_EQ(after.second, (std::vector<int>{1, 0, 2, 1}));
  update_ConIncDec();
  EXPECT_EQ(snapshot(), before);
  // The D-frontier: a step that added 3 and removed 1, reverted.
  no_inc = no_dec = 0;
  add_to_front(3);
  frontier_rec* f = alloc_frontier();
  f->gate = 1;
  f->next = front;
  front = f;
  adec(1);
  EXPECT_EQ(front_size(), 1);
  update_FroIncDec();
  EXPECT_EQ(front_size(), 1);
  EXPECT_EQ(front->gate, 1);
}

TEST_F(DalgModel, DecisionListOrderAndFirstValues) {
  // 1 = AND(3, 4, 5) required 1; inputs 3..5 fan out once, 3 also to 2.
  build({{AND_GATE, {3, 4, 5}, true}, {BUF, {3}, true}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}},
        2);
  gate_buf[1]->values[0] = 1;
  target = 1;
  generate_consis_s();
  ASSERT_NE(jfront, nullptr);
  EXPECT_EQ(jfront->gate, 1);
  create_PI_list();
  // Costs: 5 first (1 fan-out), then 4 (2), then 3 (2 + 2): descending.
  std::vector<std::pair<int, int>> order;
  for (double_link* l = PI_link; l != nullptr; l = l->next) order.push_back({l->gate, l->value});
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{3, X}, {4, X}, {5, X}}));
  spool_PI_list(PI_link);
  PI_link = nullptr;
  // Equal costs keep the order in which they were found.
  insert_into_PI_list(4, 7);
  insert_into_PI_list(5, 7);
  insert_into_PI_list(3, 9);
  order.clear();
  for (double_link* l = PI_link; l != nullptr; l = l->next) order.push_back({l->gate, l->value});
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{3, 9}, {4, 7}, {5, 7}}));
  spool_PI_list(PI_link);
  PI_link = nullptr;
  // The justification finds the only assignment: every input 1.
  min_changes = 0;
  sol_num = 0;
  justify();
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(sol_num, 1);
  for (int g = 3; g <= 5; ++g) EXPECT_EQ(gate_buf[g]->values[0], 1) << g;
}

// The walk reads a dequeued gate as its readers' first input; a reader
// whose table inputs it is not goes the full evaluation. 1 = XOR(3, 4, 5)
// required 1 reads 3 and 4 alone (as the evaluation does); 5, with one
// reader, is decided last. With every first value 0, 3 = 0 and 4 = 0
// clash, 4 = 1 meets the requirement, and 5 = 0 changes nothing: read as
// XOR(5, 3) it would clash and be flipped.
TEST_F(DalgModel, WalkFromAGateTheTableDoesNotRead) {
  build({{XOR_GATE, {3, 4, 5}, true}, {AND_GATE, {3, 4}, true}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}},
        2);
  gate_buf[1]->values[0] = 1;
  target = 1;
  min_changes = 0;
  sol_num = 0;
  justify();
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(sol_num, 1);
  EXPECT_EQ(gate_buf[3]->values[0], 0);
  EXPECT_EQ(gate_buf[4]->values[0], 1);
  EXPECT_EQ(gate_buf[5]->values[0], 0);
}

// A justification that gives up at the evaluation limit leaves the cube's
// inputs as they were: its partial assignment is no test. 1 = OR(a, c) is
// required 1, c the end of a chain of 25,000 buffers from b, so deciding b
// passes the limit.
TEST_F(DalgModel, GivenUpJustificationLeavesTheInputsUnassigned) {
  const int chain = 25000;
  build_required_or_of_a_chain(chain);
  sol_num = 0;
  const int saved_max_backup = max_backup;
  max_backup = 100;  // the evaluation limit is then its floor, 20,000
  justify();
  max_backup = saved_max_backup;
  EXPECT_EQ(FAIL, 1);
  EXPECT_EQ(GAVE_UP_B, 1);
  EXPECT_EQ(sol_num, 0);
  EXPECT_EQ(gate_buf[chain + 2]->values[0], X);
  EXPECT_EQ(gate_buf[chain + 3]->values[0], X);
}

// The justifications of one search share an evaluation bound, twice what
// one may take in its two loops: on the chain above each justification
// stops at its evaluation limit (20,000 at 100 backtracks, no second loop
// here), so the fourth spends what is left, the bound holds from then on
// (the search ends as given up), and the next search starts afresh.
TEST_F(DalgModel, JustificationsOfOneSearchShareAnEvaluationBound) {
  const int chain = 25000;
  build_required_or_of_a_chain(chain);
  const int saved_max_backup = max_backup;
  max_backup = 100;
  justify_new_search();
  std::vector<int> spent;
  for (int k = 0; k < 5; ++k) {
    justify();
    EXPECT_EQ(FAIL, 1) << k;
    EXPECT_EQ(GAVE_UP_B, 1) << k;
    EXPECT_EQ(giveup_cause, GIVEUP_EVALUATION) << k;
    spent.push_back(justify_budget_spent() ? 1 : 0);
  }
  justify_new_search();
  const bool fresh = justify_budget_spent();
  max_backup = saved_max_backup;
  EXPECT_EQ(spent, (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_FALSE(fresh);
  EXPECT_EQ(gate_buf[chain + 2]->values[0], X);
  EXPECT_EQ(gate_buf[chain + 3]->values[0], X);
}

// Two justifications of one search whose cones differ: the second loads
// the plane of the same structure, and the cone reader lists of the gates
// whose readers changed are made again, so that its walks see its own
// cone. 1 = AND(3, 4) and 2 = OR(4, 5), inputs 3, 4 and 5, every first
// value 0: first 1 is required 1 (cone 1, 3, 4), then 2 is required 1
// (cone 2, 4, 5), where 4 = 5 = 0 clashes at 2 only if the lists of 4 and
// 5 name 2.
TEST_F(DalgModel, JustificationsOfOneSearchWalkTheirOwnCones) {
  build({{AND_GATE, {3, 4}, true}, {OR_GATE, {4, 5}, true}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}},
        2);
  justify_in_new_search(1);
  ASSERT_EQ(FAIL, 0);
  EXPECT_EQ(gate_buf[3]->values[0], 1);
  EXPECT_EQ(gate_buf[4]->values[0], 1);
  for (int g = 1; g <= 5; ++g) gate_buf[g]->values[0] = X;
  gate_buf[2]->values[0] = 1;
  target = 2;
  justify();
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(gate_buf[4]->values[0], 0);
  EXPECT_EQ(gate_buf[5]->values[0], 1);
}

// Searches on one model keep the assignment loop's structure and the
// implication's stores from search to search; a search on another model
// of the same size (another type, another input, another input count)
// loads them again. Gate 1 of AND(2, 3), OR(2, 3), AND(2, 4) or OR(2),
// inputs 2, 3 and 4, required 1 with every first value 0: the first input
// is decided first, so an AND takes both its inputs 1, the two-input OR
// 2 = 0 and 3 = 1, the one-input OR 2 = 1, and the inputs it does not
// read stay open (with the structure of the case before kept, a case
// would take that case's values).
TEST_F(DalgModel, SearchOnAnotherModelLoadsItsOwnStructure) {
  struct Case {
    int type;
    std::vector<int> inputs;
    std::array<int, 3> values;  // of inputs 2, 3 and 4
  };
  const std::vector<Case> cases = {{AND_GATE, {2, 3}, {1, 1, X}}, {OR_GATE, {2, 3}, {0, 1, X}},
                                   {OR_GATE, {2, 3}, {0, 1, X}},  {AND_GATE, {2, 3}, {1, 1, X}},
                                   {AND_GATE, {2, 4}, {1, X, 1}}, {OR_GATE, {2}, {1, X, X}},
                                   {OR_GATE, {2, 3}, {0, 1, X}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " of " << c.inputs.size() << " inputs, the last " << c.inputs.back());
    build({{c.type, c.inputs, true}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}}, 1);
    justify_in_new_search(1);
    ASSERT_EQ(FAIL, 0);
    for (int in = 2; in <= 4; ++in) EXPECT_EQ(gate_buf[in]->values[0], c.values[static_cast<size_t>(in - 2)]) << in;
  }
}

// A second justification of one search with the same frontier replays
// the first one's decision list walks, with the costs the inputs' values
// give now. 1 = AND(2, 3) with 2 = OR(s, k, a) and 3 = OR(c, s) required
// 1, s reading into both, c into four more buffers. Walked from 2, then
// 3: a known k counts in the weight before s, so s (cost 6) comes before
// c (5) and a (1), and every first value 0 gives s = 0, c = 1, a = 1;
// with k's weight left out s (4) would come after c, and s = 1 would meet
// both. The first justification, with k open, is the walk replayed.
TEST_F(DalgModel, SecondJustificationOfOneSearchReplaysWithInputsAsTheyAre) {
  const int s = 8, k = 9, a = 10, c = 11;
  build({{AND_GATE, {2, 3}, true}, {OR_GATE, {s, k, a}}, {OR_GATE, {c, s}}, {BUF, {c}}, {BUF, {c}}, {BUF, {c}},
         {BUF, {c}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}},
        7);
  min_changes = 0;
  const int podem = podem_flag;
  podem_flag = 1;
  const auto require = [&](int k_value) {
    for (int g = 1; g <= c; ++g) gate_buf[g]->values[0] = X;
    for (int g = 1; g <= 3; ++g) gate_buf[g]->values[0] = 1;
    gate_buf[k]->values[0] = static_cast<int8_t>(k_value);
    target = 1;
    justify();
  };
  for (const bool fresh : {true, false}) {
    SCOPED_TRACE(fresh ? "walked" : "replayed");
    justify_new_search();
    if (!fresh) require(X);
    require(0);
    EXPECT_EQ(FAIL, 0);
    EXPECT_EQ(gate_buf[s]->values[0], 0);
    EXPECT_EQ(gate_buf[c]->values[0], 1);
    EXPECT_EQ(gate_buf[a]->values[0], 1);
  }
  podem_flag = podem;
}

// A step back must leave no value of the undone trial behind: a stale
// value would fake or hide a conflict. The fault is 1 = BUF(f) stuck-at-0,
// seen at the output 2 = AND(1, XNOR(a, q), OR(b, a1), OR(NOT b, a1)),
// a1 = BUF(a) and q = a through layers of four AND4 gates: f = a = 1 with
// any b is a test. The justification decides a first; a = 0 leaves no
// value of b, and the step back to a = 1 undoes a's cone. A stale q = 0
// would make XNOR(1, q) a conflict; with 3 layers and with 20 (where a
// re-simulation of the cone passes 3 x no_comp evaluations before it
// reaches q) the undo restores every value the trial changed and the test
// is found.
TEST_F(DalgModel, StepBackLeavesNoStaleValue) {
  for (const int layers : {3, 20}) {
    SCOPED_TRACE(layers);
    // 1 BUF(f), 2 the output, 3 XNOR, 4 OR(b, a1), 5 OR(nb, a1), 6 nb,
    // 7 a1, 8 q, then the layers, then the inputs f, a and b.
    const int first = 9, comps = first - 1 + 4 * layers, f = comps + 1, a = comps + 2, b = comps + 3;
    std::vector<Gate> gates = {{BUF, {f}}, {AND_GATE, {1, 3, 4, 5}, true}, {XNOR_GATE, {a, 8}}, {OR_GATE, {b, 7}},
                               {OR_GATE, {6, 7}}, {INV, {b}}, {BUF, {a}}};
    const int last = first + 4 * (layers - 1);
    gates.push_back({AND_GATE, {last, last + 1, last + 2, last + 3}});
    for (int k = 0; k < layers; ++k) {
      const int p = first + 4 * (k - 1);
      for (int j = 0; j < 4; ++j)
        gates.push_back(k == 0 ? Gate{BUF, {a}} : Gate{AND_GATE, {p, p + 1, p + 2, p + 3}});
    }
    for (int i = 0; i < 3; ++i) gates.push_back({ATG_PI_GATE, {}});
    build(gates, comps);
    fault = 0;
    gate_input_test = 0;
    min_changes = 0;
    gen_pdcf_m(1, D);
    ASSERT_EQ(no_pdcf, 1);
    dalg(1, 0);
    EXPECT_EQ(FAIL, 0);
    EXPECT_EQ(GAVE_UP_B, 0);
    EXPECT_EQ(sol_num, 1);
    EXPECT_EQ(gate_buf[f]->values[0], 1);
    EXPECT_EQ(gate_buf[a]->values[0], 1);
    EXPECT_EQ(gate_buf[2]->values[0], D);
    clear_list();
    empty_dalg_modin();
  }
}

// A justification that gives up is one target not justified, not the end
// of the search: the other targets and frontier choices are still tried,
// and when none gives a test the fault stays given up, never proven. The
// fault is 1 = BUF(a) stuck-at-0, seen at 2 = AND(1, 4) and at 3. With a
// backtrack limit of 1, 4 = AND(OR(p1, p2), OR(p3, p4)) at 1 takes two
// flips of the inputs' first value 0, so the justification through 2 gives
// up. 3 = OR(1, AND(p5, p6)) is then justified with its first values;
// 3 = AND(1, 4) needs the same side input as 2 and gives up too.
TEST_F(DalgModel, GivenUpJustificationLeavesTheOtherChoicesOpen) {
  struct Case {
    Gate second;
    int fail, gave_up_b;
  };
  for (const Case& c : {Case{{OR_GATE, {1, 5}, true}, 0, 1}, Case{{AND_GATE, {1, 4}, true}, 1, 1}}) {
    SCOPED_TRACE(c.fail);
    build({{BUF, {8}}, {AND_GATE, {1, 4}, true}, c.second, {AND_GATE, {6, 7}}, {AND_GATE, {13, 14}},
           {OR_GATE, {9, 10}}, {OR_GATE, {11, 12}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}},
           {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}},
          7);
    search_output_sa0_of_1(1);
    EXPECT_EQ(FAIL, c.fail);
    EXPECT_EQ(GAVE_UP_B, c.gave_up_b);
    if (c.fail == 0) {
      // The test seen at 3: a = 1 and AND(p5, p6) at 0 by its first values.
      EXPECT_EQ(sol_num, 1);
      EXPECT_EQ(gate_buf[8]->values[0], 1);
      EXPECT_EQ(gate_buf[3]->values[0], D);
      EXPECT_EQ(gate_buf[13]->values[0], 0);
      EXPECT_EQ(gate_buf[14]->values[0], 0);
    }
    clear_list();
    empty_dalg_modin();
  }
}

// A target whose input decisions keep stepping back is settled by the
// line justification. The fault is 1 = BUF(a) stuck-at-0, seen at 2 =
// AND(1, 3) with 3 = OR(4, 5) required at 1. 4 reads p1 through a chain of
// ten buffers, so p1 is found last and decided first; 5 = AND(x, INV x),
// with x the parity of q1..q8, is 0 only once every q is decided. With
// every first value 0 the loop so tries all 256 values of the q before
// p1's second value, past a backtrack limit of 200: the old loop gave up
// (FAIL 1, GAVE_UP_B 1). With 4 = BUF(chain) the line justification finds
// p1 = 1 at the limit; with 4 = AND(chain, INV chain) it proves after 64
// steps back that 3 can never be 1, a failure with no give-up (the fault
// is untestable).
TEST_F(DalgModel, StalledJustificationIsSettledByTheLines) {
  const int a = 25, p1 = 26, q1 = 27;
  struct Case {
    Gate t;
    int fail;
  };
  for (const Case& c : {Case{{BUF, {15}}, 0}, Case{{AND_GATE, {15, 14}}, 1}}) {
    SCOPED_TRACE(c.fail);
    std::vector<Gate> gates = {{BUF, {a}},         {AND_GATE, {1, 3}, true}, {OR_GATE, {4, 5}},
                               c.t,                {AND_GATE, {6, 7}},      {XOR_GATE, {8, q1}},
                               {INV, {6}},         {XOR_GATE, {9, q1 + 1}}, {XOR_GATE, {10, q1 + 2}},
                               {XOR_GATE, {11, q1 + 3}}, {XOR_GATE, {12, q1 + 4}}, {XOR_GATE, {13, q1 + 5}},
                               {XOR_GATE, {q1 + 6, q1 + 7}}, {INV, {15}}};
    for (int g = 15; g < 24; ++g) gates.push_back({BUF, {g + 1}});
    gates.push_back({BUF, {p1}});
    for (int i = 0; i < 10; ++i) gates.push_back({ATG_PI_GATE, {}});
    build(gates, 24);
    search_output_sa0_of_1(200);
    EXPECT_EQ(FAIL, c.fail);
    EXPECT_EQ(GAVE_UP_B, 0);
    EXPECT_EQ(sol_num, 1 - c.fail);
    if (c.fail == 0) {
      EXPECT_EQ(gate_buf[a]->values[0], 1);
      EXPECT_EQ(gate_buf[p1]->values[0], 1);
      EXPECT_EQ(gate_buf[2]->values[0], D);
    }
    clear_list();
    empty_dalg_modin();
  }
}

TEST_F(DalgModel, SharedSelectOnTwoDriversSetsTheOtherData) {
  // 1 = WIRED_BUS(2, 3); 2 = TSB(en 4, a 5); 3 = TSB(en 6, a 7); 8 the faulty gate elsewhere.
  build({{WIRED_BUS, {2, 3}, true}, {TSB, {4, 5}}, {TSB, {6, 7}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}},
         {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {BUF, {4}}},
        8);
  gate_buf[4]->values[0] = D;
  gate_buf[6]->values[0] = B;
  gate_buf[5]->values[0] = 0;
  gate_buf[2]->values[0] = B;  // on in the good circuit only, driving 0
  gate_buf[1]->values[0] = D;
  fan_no = 0;
  wire_gate_backup(1, 8, 0);
  EXPECT_EQ(FAIL, 0);
  EXPECT_EQ(gate_buf[7]->values[0], 1);
  // A driver at 1 beside one at D-bar is a conflict; so are all drivers X.
  gate_buf[2]->values[0] = 1;
  gate_buf[3]->values[0] = B;
  wire_gate_backup(1, 8, 0);
  EXPECT_EQ(FAIL, 1);
  gate_buf[2]->values[0] = gate_buf[3]->values[0] = X;
  wire_gate_backup(1, 8, 0);
  EXPECT_EQ(FAIL, 1);
  // A wired gate without a fault effect is left alone.
  gate_buf[1]->values[0] = 1;
  wire_gate_backup(1, 8, 0);
  EXPECT_EQ(FAIL, 0);
}

TEST_F(DalgModel, LatchSetAndClear) {
  // 1 = DFF1(data 2, clock 3, set 4, clear 5).
  build({{DFF1, {2, 3, 4, 5}, true}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}}, 1);
  struct Case {
    int s, r, conflict;
  };
  for (const Case& c : {Case{0, B, 1}, Case{0, 0, 1}, Case{B, B, 1}, Case{D, D, 1}, Case{0, 1, 0}, Case{1, 1, 0}}) {
    gate_buf[4]->values[0] = static_cast<int8_t>(c.s);
    gate_buf[5]->values[0] = static_cast<int8_t>(c.r);
    EXPECT_EQ(check_DFF1_conflict(1), c.conflict) << c.s << " " << c.r;
  }
  // SET at 0 and CLR at 1: the element becomes 1 and leaves the D-frontier.
  gate_buf[4]->values[0] = 0;
  gate_buf[5]->values[0] = 1;
  add_to_front(1);
  propagate_DFF1(1);
  EXPECT_EQ(gate_buf[1]->values[0], 1);
  EXPECT_EQ(front, nullptr);
}

TEST_F(DalgModel, FeedbackStateIsJustifiedAfterTheModelReset) {
  // 1 = BUF(2) drives an output; 2 is the cut gate of the loop line 3 =
  // AND(4, 5). The test found needs the loop at 1: the re-justification
  // must require 3 at 1 and so both inputs at 1 (the model reset clears
  // both value bytes, so the needed value must survive it).
  build({{BUF, {2}, true}, {ATG_CUT_GATE, {3}}, {AND_GATE, {4, 5}}, {ATG_PI_GATE, {}}, {ATG_PI_GATE, {}}}, 3);
  records_[2].no_fanin = 0;   // implication does not pass a cut gate
  records_[3].no_fanout = 0;  // the loop line no longer feeds it
  ffb_link entry{2, 0, nullptr};
  ffb_list = &entry;
  gate_buf[2]->values[0] = 1;
  GAVE_UP_LOOP = 0;
  set_new_state();
  ffb_list = nullptr;
  EXPECT_EQ(GAVE_UP_LOOP, 0);
  EXPECT_EQ(set_fback_values_flag, 1);
  EXPECT_EQ(gate_buf[3]->values[0], 1);
  EXPECT_EQ(gate_buf[4]->values[0], 1);
  EXPECT_EQ(gate_buf[5]->values[0], 1);
  EXPECT_EQ(gate_buf[2]->values[0], 0);  // the cut at its stored value
  set_fback_values_flag = 0;
}

// ---- end to end ----

RunResult run_dalg(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {atg_test::probe("atg_dalg_probe")};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions opt;
  opt.cwd = dir.path();
  return kyp::test::run(argv, opt);
}

// Runs scoap, the probe and the oracle; returns the oracle's results line.
std::string check(const TempDir& dir, const std::string& name, const fs::path& verilog,
                  const std::vector<std::string>& probe_args, const std::vector<std::string>& oracle_args) {
  RunOptions opt;
  opt.cwd = dir.path();
  RunResult tap = kyp::test::run({kyp::test::bin("scoap"), name}, opt);
  EXPECT_EQ(tap.status, 0) << tap.out << tap.err;
  std::vector<std::string> args = {name, "--tap"};
  args.insert(args.end(), probe_args.begin(), probe_args.end());
  RunResult probe = run_dalg(dir, args);
  EXPECT_EQ(probe.status, 0) << probe.out.substr(0, 2000) << probe.err;
  EXPECT_NE(probe.out.find(" TEST "), std::string::npos) << "no fault got a test";
  kyp::test::write_file(dir / "results.txt", probe.out);
  std::vector<std::string> argv = {"python3", atg_test::oracle("atg_dalg_oracle.py"),
                                   verilog.string(), "results.txt"};
  argv.insert(argv.end(), oracle_args.begin(), oracle_args.end());
  RunResult oracle = kyp::test::run(argv, opt);
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  const size_t at = oracle.out.find("results ");
  const std::string line = at == std::string::npos ? "" : oracle.out.substr(at, oracle.out.find('\n', at) - at);
  std::cout << name << ": " << line << "\n";  // give-ups by cause, for the record
  return line;
}

class DalgIscas : public testing::TestWithParam<const char*> {
 protected:
  // Compiles the circuit from the circuits folder; runs scoap, the probe
  // with the extra arguments and the oracle.
  void check_iscas(const fs::path& circuits, const TempDir& dir, const std::vector<std::string>& extra) {
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", name));
    std::vector<std::string> probe_args = limits();
    probe_args.insert(probe_args.end(), extra.begin(), extra.end());
    check(dir, name, circuits / "iscas85" / (name + ".v"), probe_args, {"--prove", "1000", "--negative", "3"});
  }
  // The exclusive-or circuits search long before giving up; a smaller
  // backtrack limit keeps the run short without changing what is checked.
  std::vector<std::string> limits() const {
    if (name == "c499" || name == "c1355") return {"--max-backup", "100"};
    return {};
  }
  const std::string name = GetParam();
};

TEST_P(DalgIscas, EveryCubeDetectsAndEveryFailIsProven) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  check_iscas(circuits, dir, {});
}

// The count of fault lines with the given result in a probe output.
int count_results(const std::string& out, const std::string& result) {
  int n = 0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("fault ", 0) == 0 && line.find(" " + result + " ") != std::string::npos) ++n;
  return n;
}

// Faults the search gave up on, judged by the untestability proof: every
// fault it proves is proven again by the miter, and the proof holds for
// no fault that got a test (the probe's "unsound" lines, errors of the
// oracle). On c432 the proof settles faults the search only gave up on.
TEST_P(DalgIscas, GivenUpFaultsProvenUntestableHoldUnderTheMiter) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  check_iscas(circuits, dir, {"--untestable"});
  const std::string judged = kyp::test::read_file(dir / "results.txt");
  std::vector<std::string> plain_args = {name, "--tap"};
  const std::vector<std::string> l = limits();
  plain_args.insert(plain_args.end(), l.begin(), l.end());
  const RunResult plain = run_dalg(dir, plain_args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(count_results(judged, "TEST"), count_results(plain.out, "TEST"));
  EXPECT_GE(count_results(judged, "FAIL"), count_results(plain.out, "FAIL"));
  if (name == "c432") {
    EXPECT_GT(count_results(judged, "FAIL"), count_results(plain.out, "FAIL"));
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas85, DalgIscas, testing::Values("c17", "c432", "c499", "c880", "c1355"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Inside a run each input first tries the complement of its value in the
// vector before. On c1355 the vectors before AND2_3.B and AND2_7.B
// stuck-at-1 leave first values that kept every justification of the
// first fault stepping back to its limit (the test came only from the line
// justification there, after eight targets spent their limit). With those
// first values each fault still gets a test the oracle confirms, and no
// justification on the way stops at a limit.
TEST(DalgContext, FirstValuesOfTheVectorBeforeCostNoGiveUp) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c1355"));
  const struct {
    const char* net;
    const char* first;
  } cases[] = {
      {"N251", "11001110100100000111100101100101000100001"},  // AND2_3.B
      {"N263", "10110001000011011000010010011010111011100"},  // AND2_7.B
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.net);
    const std::string line = check(dir, "c1355", circuits / "iscas85" / "c1355.v",
                                   {"--max-forward", "768", "--only", c.net, "3", "1", "--first", c.first}, {});
    const std::string out = kyp::test::read_file(dir / "results.txt");
    EXPECT_EQ(count_results(out, "TEST"), 1) << out;
    EXPECT_NE(out.find("gave_up_on_the_way 0"), std::string::npos) << out;
    EXPECT_NE(line.find("results"), std::string::npos) << line;
  }
}

// c7552's AND4_1866.D stuck-at-1 (testable): at the fault loop's forward
// limit the search drives the effect through one frontier choice after
// another, and every justification on the way steps back to its limit
// without a test. They share what one justification may take (5000
// backtracks and 1250 in its second loop) and 64 more: without that bound
// the search took over 600,000 backtracks there.
TEST(DalgContext, JustificationsOfOneSearchShareOneBacktrackLimit) {
  KYP_REQUIRE_CIRCUITS(circuits);
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c7552"));
  RunOptions opt;
  opt.cwd = dir.path();
  ASSERT_EQ(kyp::test::run({kyp::test::bin("scoap"), "c7552"}, opt).status, 0);
  const RunResult r =
      run_dalg(dir, {"c7552", "--tap", "--max-forward", "96", "--only", "N7057", "5", "1", "--backtracks"});
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t at = r.out.find(" justification ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const long long spent = std::atoll(r.out.c_str() + at + 15);
  EXPECT_GT(spent, 0) << r.out;
  // The bound is checked before each justification and between its
  // decisions; the last one's final step back may pass it by a few.
  EXPECT_LE(spent, 2 * 6250) << r.out;
  EXPECT_NE(r.out.find("fault N7057 5 N5991 1 GAVE_UP_B"), std::string::npos) << r.out;
}

// Faults the search stopped at a backtrack limit gives up on and the
// proof settles; the miter proves every fault reported untestable.
// - lrn: x stuck-at-0 needs s1 and s2 at 1 together, which no input gives
//   (s1 needs a at 1, s2 needs a at 0, each only through one of two
//   cases); only splitting the cases of s1 shows it (direct implication of
//   s1 = s2 = 1 and x = 1 meets no conflict).
// - pth: x = p AND q at 1 forces p = q = 1, so a = NOT p and b = NOR(q, d)
//   are 0 and block both paths of x (to y1 and to y2); no gate dominates x
//   and no necessary value conflicts, only the path check shows it.
TEST(DalgUntestable, ProofSettlesWhatTheSearchGaveUpOn) {
  struct Case {
    const char* name;
    const char* verilog;
    const char* max_backup;
  };
  const Case cases[] = {
      {"lrn",
       "module lrn (a, b, c, d, e, x, y, z);\n  input a, b, c, d, e, x; output y, z;\n"
       "  wire na, p, q, s1, p2, q2, s2;\n  not g0 (na, a);\n  and g1 (p, a, b);\n  and g2 (q, a, c);\n"
       "  or g3 (s1, p, q);\n  and g4 (p2, na, d);\n  and g5 (q2, na, e);\n  or g6 (s2, p2, q2);\n"
       "  and g7 (y, x, s1, s2);\n  or g8 (z, s1, s2);\nendmodule\n",
       "1"},
      {"pth",
       "module pth (p, q, d, y1, y2);\n  input p, q, d; output y1, y2;\n  wire x, a, b;\n  and g0 (x, p, q);\n"
       "  not g1 (a, p);\n  nor g2 (b, q, d);\n  and g3 (y1, x, a);\n  and g4 (y2, x, b);\nendmodule\n",
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, c.name, c.verilog));
    check(dir, c.name, dir / (std::string(c.name) + ".v"), {"--max-backup", c.max_backup, "--untestable"},
          {"--prove", "100", "--negative", "3"});
    const std::string judged = kyp::test::read_file(dir / "results.txt");
    EXPECT_NE(judged.find("fault x 1 - 0 FAIL "), std::string::npos) << judged;
    // The learned implications settle lrn in the search itself; without
    // them the search gives up and only the proof decides.
    const RunResult plain = run_dalg(dir, {c.name, "--tap", "--max-backup", c.max_backup, "--no-learning"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("fault x 1 - 0 GAVE_UP_B "), std::string::npos) << plain.out;
  }
}

// Compiles the fixture and runs the probe at the backtrack limit with the
// oracle (every cube simulated, every failure proven by the miter), its
// output in `on`, then once more with the rule turned off by `off`.
void with_and_without(const TempDir& dir, const char* name, const char* verilog, const char* max_backup,
                      const char* off, std::string& on, RunResult& plain) {
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, name, verilog));
  check(dir, name, dir / (std::string(name) + ".v"), {"--max-backup", max_backup}, {"--prove", "100", "--negative", "3"});
  on = kyp::test::read_file(dir / "results.txt");
  plain = run_dalg(dir, {name, "--tap", "--max-backup", max_backup, off});
  ASSERT_EQ(plain.status, 0) << plain.err;
}

// The learned implications (s1 = 1 needs a = 1 although neither input of
// the OR gives it directly) settle at a low backtrack limit what the
// search without them gives up on: every cube found detects its fault and
// every fault without a test is proven by the miter; the faults of the
// lines the fault reaches are among them, where nothing learned is read.
// - lrt: y needs s1 = s2 = 1, both only with a = 1; every fault gets a
//   test at a limit of 2 (without learning 7 give up).
// - lrn: s1 = 1 needs a = 1, s2 = 1 needs a = 0, so x stuck-at-0 fails
//   outright at a limit of 1 (without learning it gives up).
TEST(DalgLearning, LearnedValuesSettleWhatThePlainSearchGivesUpOn) {
  struct Case {
    const char* name;
    const char* verilog;
    const char* max_backup;
    const char* settled;  // a line of the learning run; null: no give-up at all
  };
  const Case cases[] = {
      {"lrt",
       "module lrt (a, b, c, d, e, x, y, z);\n  input a, b, c, d, e, x; output y, z;\n"
       "  wire p, q, s1, p2, q2, s2;\n  and g1 (p, a, b);\n  and g2 (q, a, c);\n  or g3 (s1, p, q);\n"
       "  and g4 (p2, a, d);\n  and g5 (q2, a, e);\n  or g6 (s2, p2, q2);\n  and g7 (y, x, s1, s2);\n"
       "  or g8 (z, s1, s2);\nendmodule\n",
       "2", nullptr},
      {"lrn",
       "module lrn (a, b, c, d, e, x, y, z);\n  input a, b, c, d, e, x; output y, z;\n"
       "  wire na, p, q, s1, p2, q2, s2;\n  not g0 (na, a);\n  and g1 (p, a, b);\n  and g2 (q, a, c);\n"
       "  or g3 (s1, p, q);\n  and g4 (p2, na, d);\n  and g5 (q2, na, e);\n  or g6 (s2, p2, q2);\n"
       "  and g7 (y, x, s1, s2);\n  or g8 (z, s1, s2);\nendmodule\n",
       "1", "fault x 1 - 0 FAIL "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string learned;
    RunResult plain;
    ASSERT_NO_FATAL_FAILURE(with_and_without(dir, c.name, c.verilog, c.max_backup, "--no-learning", learned, plain));
    if (c.settled == nullptr) {
      EXPECT_EQ(learned.find(" GAVE_UP"), std::string::npos) << learned;
      EXPECT_NE(plain.out.find(" GAVE_UP_B "), std::string::npos) << plain.out;
    } else {
      EXPECT_NE(learned.find(c.settled), std::string::npos) << learned;
      EXPECT_NE(plain.out.find("fault x 1 - 0 GAVE_UP_B "), std::string::npos) << plain.out;
    }
    EXPECT_LT(count_results(learned, "GAVE_UP_B"), count_results(plain.out, "GAVE_UP_B"));
  }
}

// The X-path check leaves out of the D-frontier a gate from which every
// path to an output is blocked by a 0 or 1 already on it. In both circuits
// g0 = a AND b at 1 needs b = 1, so nb = NOT b is 0 and blocks the two
// OR gates g1 and g1b (both lead only into an AND with nb); the frontier
// after g0's effect lists them first (lower observability numbers).
// - xpt: the effect reaches y3 only through g2 = g0 AND c, and driving g1
//   first sets c to 0, which blocks g2: without the check the search steps
//   back and gives up at a limit of 0; with it g2 is driven at once.
// - xpu: no g2, so g0 stuck-at-0 has no test: the check empties the
//   frontier at once (one step back per row instead of two), and the
//   miter proves the failure.
TEST(DalgXPath, BlockedFrontierGatesAreLeftOut) {
  struct Case {
    const char* name;
    const char* verilog;
    const char* max_backup;
    const char* settled;  // g0 stuck-at-0's line with the check
  };
  const Case cases[] = {
      {"xpt",
       "module xpt (a, b, c, d, f, k, m, n, y1, y2, y3);\n  input a, b, c, d, f, k, m, n; output y1, y2, y3;\n"
       "  wire g0, nb, g1, g1b, g2, g4;\n  and u0 (g0, a, b);\n  not u1 (nb, b);\n  or u2 (g1, g0, c);\n"
       "  and u3 (y1, g1, nb);\n  or u4 (g1b, g0, d);\n  and u5 (y2, g1b, nb);\n  and u6 (g2, g0, c);\n"
       "  and u7 (g4, g2, f, k);\n  and u8 (y3, g4, m, n);\nendmodule\n",
       "0", "fault g0 1 - 0 TEST 1 1 1 "},
      {"xpu",
       "module xpu (a, b, c, d, y1, y2);\n  input a, b, c, d; output y1, y2;\n  wire g0, nb, g1, g1b;\n"
       "  and u0 (g0, a, b);\n  not u1 (nb, b);\n  or u2 (g1, g0, c);\n  and u3 (y1, g1, nb);\n"
       "  or u4 (g1b, g0, d);\n  and u5 (y2, g1b, nb);\nendmodule\n",
       "1", "fault g0 1 - 0 FAIL "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string checked;
    RunResult plain;
    ASSERT_NO_FATAL_FAILURE(with_and_without(dir, c.name, c.verilog, c.max_backup, "--no-xpath", checked, plain));
    EXPECT_NE(checked.find(c.settled), std::string::npos) << checked;
    EXPECT_NE(plain.out.find("fault g0 1 - 0 GAVE_UP_B "), std::string::npos) << plain.out;
    // At the default limit the check takes fewer steps back.
    const RunResult counted = run_dalg(dir, {c.name, "--tap", "--only", "g0", "1", "0", "--backtracks"});
    const RunResult counted_plain =
        run_dalg(dir, {c.name, "--tap", "--only", "g0", "1", "0", "--backtracks", "--no-xpath"});
    const auto backtracks = [](const std::string& out) {
      const size_t at = out.find("backtracks ");
      return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 11);
    };
    EXPECT_GE(backtracks(counted.out), 0) << counted.out;
    EXPECT_LT(backtracks(counted.out), backtracks(counted_plain.out)) << counted.out << counted_plain.out;
  }
}

struct Fixture {
  const char* name;
  const char* verilog;
  const char* oracle_arg;  // extra oracle arguments, space separated
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

class DalgFixture : public testing::TestWithParam<Fixture> {};

TEST_P(DalgFixture, EveryCubeDetects) {
  const Fixture& f = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, f.name, f.verilog));
  std::vector<std::string> oracle_args;
  std::string a = f.oracle_arg;
  for (size_t p = 0; !a.empty();) {
    p = a.find(' ');
    oracle_args.push_back(a.substr(0, p));
    a = p == std::string::npos ? "" : a.substr(p + 1);
  }
  check(dir, f.name, dir / (std::string(f.name) + ".v"), {}, oracle_args);
}

INSTANTIATE_TEST_SUITE_P(
    Small, DalgFixture,
    testing::Values(
        // XNOR chains with a side input shared with another output.
        Fixture{"xn",
                "module xn (a, b, c, d, e, y, z);\n  input a, b, c, d, e; output y, z;\n  wire t1, t2, t3, s;\n"
                "  xnor g1 (t1, a, b);\n  xnor g2 (t2, t1, c);\n  and g4 (s, c, e);\n  xnor g3 (t3, t2, s);\n"
                "  xnor g5 (y, t3, d);\n  or g6 (z, s, t1);\nendmodule\n",
                "--prove 100 --negative 5"},
        // An XNOR whose side input is also needed, complemented, further on.
        Fixture{"xa",
                "module xa (a, b1, b2, y);\n  input a, b1, b2; output y;\n  wire s, ns, x;\n  or g1 (s, b1, b2);\n"
                "  not g2 (ns, s);\n  xnor g3 (x, a, s);\n  and g4 (y, x, ns);\nendmodule\n",
                "--prove 100 --negative 3"},
        // A lone XNOR frontier gate whose preferred side value (s = 1, the
        // cheaper value of an OR) is the only one that lets y see the
        // effect: an XNOR driven like a plain gate gets only the other
        // value (s = 0) and no decision to return to.
        Fixture{"xb",
                "module xb (a, b1, b2, y);\n  input a, b1, b2; output y;\n  wire s, x;\n  or g1 (s, b1, b2);\n"
                "  xnor g3 (x, a, s);\n  and g4 (y, x, s);\nendmodule\n",
                "--prove 100 --negative 3"},
        // A redundant fault: y = a & (a | b) makes the OR's output stuck-at-1 untestable.
        Fixture{"red",
                "module red (a, b, c, y, z);\n  input a, b, c; output y, z;\n  wire o, n;\n"
                "  or g1 (o, a, b);\n  and g2 (y, a, o);\n  xnor g3 (n, a, c);\n  xor g4 (z, n, c);\nendmodule\n",
                "--prove 100 --negative 5"},
        // Two tri-state drivers on one bus.
        Fixture{"bus2",
                "module bus2 (a, b, ea, eb, c, y);\n  input a, b, ea, eb, c; output y;\n  tri t;\n"
                "  kyp_tsb t1 (t, ea, a);\n  kyp_tsb t2 (t, eb, b);\n  and g1 (y, t, c);\nendmodule\n",
                "--bus-nets t,ea,eb"},
        // An exclusive-or and a tri-state driver on one bus (complementary enables).
        Fixture{"busx",
                "module busx (a, b, e, c, y, w);\n  input a, b, e, c; output y, w;\n  tri t; wire ne, x;\n"
                "  not n1 (ne, e);\n  kyp_tsb t1 (t, e, a);\n  xor g3 (x, a, b);\n  kyp_tsb t2 (t, ne, x);\n"
                "  or g2 (y, t, c);\n  buf g4 (w, x);\nendmodule\n",
                "--bus-nets t,ne,e,x"},
        // Wired-AND and wired-OR nets.
        Fixture{"wandor",
                "module wandor (a, b, c, d, y, z);\n  input a, b, c, d; output y, z;\n  wand w; wor v;\n"
                "  and g1 (w, a, b);\n  not g2 (w, c);\n  or g3 (v, a, d);\n  buf g4 (v, c);\n"
                "  xor g5 (y, w, v);\n  nand g6 (z, w, d);\nendmodule\n",
                ""}),
    [](const testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });

}  // namespace
