// Aggregate choices against an independent model of how positions are counted, the
// duplicate messages, range expansion and static folding.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_aggregates.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

using test::list_of;

// One choice of a test aggregate: an index, a range lo..hi, or others.
struct Choice {
  enum Kind { INDEX, RANGE, OTHERS } kind;
  int lo = 0, hi = 0;
};
struct Aggregate {
  int positional = 0;                          // leading positional elements
  std::vector<std::vector<Choice>> named;      // one choice list per association
};

slisp_object* build(const Aggregate& a) {
  std::vector<slisp_object*> associations;
  if (a.positional) {
    std::vector<slisp_object*> elements(static_cast<std::size_t>(a.positional), make_integer(1));
    associations.push_back(new_cons(nullptr, list_of(elements)));
  }
  for (const auto& choices : a.named) {
    std::vector<slisp_object*> cs;
    for (const Choice& c : choices) {
      if (c.kind == Choice::INDEX) cs.push_back(make_integer(c.lo));
      else if (c.kind == Choice::OTHERS) cs.push_back(others_tok);
      else cs.push_back(list_of({c.lo <= c.hi ? to_tok : downto_tok, make_integer(std::min(c.lo, c.hi)),
                                 make_integer(std::max(c.lo, c.hi))}));
    }
    associations.push_back(new_cons(list_of(cs), make_integer(0)));
  }
  return list_of(associations);
}

// The model: a set of covered positions and a multiset of named ones.
// Positional elements cover the target range from its lower bound up;
// `others` covers the target positions nothing covered before it; named
// choices outside the target range are refused (not counted). A position
// is duplicated when it is covered more than once.
struct Expect {
  int count = 0;
  std::vector<int> duplicates;
};

Expect model(const Aggregate& a, int left, int right) {
  const int lo = std::min(left, right), hi = std::max(left, right);
  std::set<int> covered;
  std::map<int, int> times;
  for (int p = lo; p <= hi && p < lo + a.positional; ++p) {
    covered.insert(p);
    times[p] = 1;
  }
  for (const auto& choices : a.named) {
    for (const Choice& c : choices) {
      if (c.kind == Choice::OTHERS) {
        for (int p = lo; p <= hi; ++p)
          if (!covered.count(p)) {
            covered.insert(p);
            times[p] = 1;
          }
        continue;
      }
      const int from = c.kind == Choice::INDEX ? c.lo : std::min(c.lo, c.hi);
      const int to = c.kind == Choice::INDEX ? c.lo : std::max(c.lo, c.hi);
      if (from < lo || to > hi) continue;
      for (int p = from; p <= to; ++p) {
        covered.insert(p);
        ++times[p];
      }
    }
  }
  Expect e;
  e.count = static_cast<int>(covered.size());
  for (auto [p, n] : times)
    if (n > 1) e.duplicates.push_back(p);
  return e;
}

std::string runs_text(const std::vector<int>& d) {
  std::string s;
  for (std::size_t i = 0; i < d.size();) {
    std::size_t j = i;
    while (j + 1 < d.size() && d[j + 1] == d[j] + 1) ++j;
    s += (s.empty() ? "" : ", ") + std::to_string(d[i]);
    if (j > i) s += " to " + std::to_string(d[j]);
    i = j + 1;
  }
  return s;
}

class VhAggregates : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    test::reset_messages();
  }
  void TearDown() override { current_left = current_right = 1; }
  // Counts with the target bounds; the messages in err_.
  int count(const Aggregate& a, int left, int right) {
    current_left = left;
    current_right = right;
    ::testing::internal::CaptureStderr();
    const int n = count_vector_association(build(a));
    err_ = ::testing::internal::GetCapturedStderr();
    return n;
  }
  std::string err_;
};

TEST_F(VhAggregates, EdgeCases) {
  using C = Choice;
  EXPECT_EQ(count({0, {{{C::INDEX, 7}}, {{C::OTHERS}}}}, 7, 0), 8);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(count({0, {{{C::RANGE, 0, 3}}, {{C::INDEX, 2}}}}, 3, 0), 4);
  EXPECT_NE(err_.find("error: Index 2 has been associated with more than one value"), std::string::npos) << err_;
  count({0, {{{C::RANGE, 0, 3}}, {{C::RANGE, 2, 5}}, {{C::INDEX, 9}}, {{C::INDEX, 9}}}}, 0, 15);
  EXPECT_NE(err_.find("one value:   2 to 3, 9"), std::string::npos) << err_;
  EXPECT_EQ(count({3, {}}, 7, 0), 3);  // positions 0, 1, 2
  // others written first covers everything: a later choice is a duplicate.
  count({0, {{{C::OTHERS}}, {{C::INDEX, 7}}}}, 7, 0);
  EXPECT_NE(err_.find("Index 7 has been"), std::string::npos) << err_;
}

// Choices and bounds outside the table are never indexed: a choice beyond
// the target (here 9000 for an 8-bit target) is not counted.
TEST_F(VhAggregates, ChoicesOutsideTheTableOrTarget) {
  using C = Choice;
  EXPECT_EQ(count({0, {{{C::INDEX, 9000}}, {{C::OTHERS}}}}, 7, 0), 8);
  EXPECT_EQ(count({0, {{{C::RANGE, 8000, 9000}}, {{C::INDEX, -5}}}}, 0, 2147483647), 0);
  EXPECT_EQ(count({0, {{{C::OTHERS}}}}, 0, 2147483647), 8192);
  EXPECT_EQ(count({9000, {}}, 0, 10000), 8192);
  // 200 scattered duplicates: a list text of any length.
  Aggregate a;
  for (int k = 0; k < 200; ++k) {
    a.named.push_back({{C::INDEX, 3 * k}});
    a.named.push_back({{C::INDEX, 3 * k}});
  }
  EXPECT_EQ(count(a, 0, 8191), 200);
  std::vector<int> d;
  for (int k = 0; k < 200; ++k) d.push_back(3 * k);
  EXPECT_NE(err_.find(runs_text(d)), std::string::npos);
  EXPECT_GT(runs_text(d).size(), 256u);
}

TEST_F(VhAggregates, RandomChoicesAgainstTheModel) {
  std::mt19937 rng(12345);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 10000; ++round) {
    const int width = pick(1, round % 10 == 0 ? 8192 : 64);
    const int base = pick(0, 8192 - width);
    const bool down = pick(0, 1);
    const int left = down ? base + width - 1 : base, right = down ? base : base + width - 1;
    Aggregate a;
    a.positional = pick(0, 3) == 0 ? pick(0, width + 2) : 0;
    const int n = pick(0, 6);
    for (int k = 0; k < n; ++k) {
      std::vector<Choice> choices;
      for (int m = pick(1, 3); m > 0; --m) {
        const int kind = pick(0, 9);
        const int near = pick(std::max(0, base - 4), std::min(8191, base + width + 4));
        if (kind < 5) choices.push_back({Choice::INDEX, near});
        else if (kind < 9) choices.push_back({Choice::RANGE, near, std::min(8191, near + pick(0, 8))});
        else choices.push_back({Choice::OTHERS});
      }
      a.named.push_back(choices);
    }
    const Expect want = model(a, left, right);
    current_left = left;
    current_right = right;
    const int errors_before = test::errors();
    ::testing::internal::CaptureStderr();
    const int got = count_vector_association(build(a));
    err_ = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(got, want.count) << "round " << round;
    ASSERT_EQ(test::errors() - errors_before, want.duplicates.empty() ? 0 : 1) << "round " << round;
    if (want.duplicates.size() == 1) {
      EXPECT_NE(err_.find("Index " + std::to_string(want.duplicates[0]) + " has been"), std::string::npos)
          << err_;
    } else if (want.duplicates.size() > 1) {
      EXPECT_NE(err_.find("one value:   " + runs_text(want.duplicates) + "\n"), std::string::npos) << err_;
    }
  }
}

TEST_F(VhAggregates, RangeEnumeration) {
  auto ints = [](slisp_object* l) {
    std::vector<int> v;
    for (cons_cell* c = as_cons(l); c; c = as_cons(c->cdr)) v.push_back(as_const(c->car)->value.i);
    return v;
  };
  slisp_object* choices = list_of({list_of({to_tok, make_integer(1), make_integer(3)}), make_integer(7),
                                   list_of({downto_tok, make_integer(9), make_integer(10)})});
  EXPECT_EQ(ints(replace_range_by_enumeration(choices)), (std::vector<int>{1, 2, 3, 7, 9, 10}));
  // An empty range covers nothing and goes, first or later in the list.
  slisp_object* empty = list_of({list_of({to_tok, make_integer(5), make_integer(2)}), make_integer(4),
                                 list_of({to_tok, make_integer(8), make_integer(6)})});
  EXPECT_EQ(ints(replace_range_by_enumeration(empty)), (std::vector<int>{4}));
  EXPECT_EQ(replace_range_by_enumeration(list_of({list_of({to_tok, make_integer(5), make_integer(2)})})), nullptr);
}

TEST_F(VhAggregates, StaticFolding) {
  auto op = [](token_record* t, slisp_object* a, slisp_object* b) { return list_of({t, a, b}); };
  EXPECT_EQ(const_from_static_expr(op(plus_tok, make_integer(2), make_integer(3))), make_integer(5));
  // mod truncates: the remainder takes the sign of the left operand.
  EXPECT_EQ(const_from_static_expr(op(mod_tok, make_integer(-7), make_integer(3)))->value.i, -1);
  const_record* b = const_from_static_expr(op(lt_tok, make_integer(3), make_integer(4)));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->const_kind, CK_BOOLEAN);
  EXPECT_EQ(b->value.i, 1);
  id_record* s = make_id(IC_SIGNAL, test::S("s"));
  EXPECT_EQ(const_from_static_expr(op(plus_tok, s, make_integer(1))), nullptr);
  EXPECT_EQ(const_from_static_expr(op(div_tok, make_integer(1), make_integer(0))), nullptr);
  // A long left-deep chain of additions folds.
  slisp_object* e = make_integer(0);
  for (int k = 0; k < 1000; ++k) e = op(plus_tok, e, make_integer(1));
  EXPECT_EQ(const_from_static_expr(e)->value.i, 1000);
}

}  // namespace
}  // namespace vh
