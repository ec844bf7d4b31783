// The list and property-list kernel against models built on std containers.
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/vh_test_env.h"

namespace vh {
namespace {

// Checks the cons-list and property-list kernel in two ways: fixed cases pin down the edge rules,
// and two random tests replay the same operations on vectors and compare after each one. Small
// helpers build lists from numbers or mixed objects and turn a list back into a vector. The
// fixture calls init_world before each test, but the kernel's keys and the basic types are built
// only once per process, so tests share those records and hang property lists on identifiers of
// their own.
class VhSlisp : public ::testing::Test {
 protected:
  void SetUp() override { test::init_world(); }
};

const_record* integer(int n) {
  const_record* c = new_const(CK_INTEGER);
  c->value.i = n;
  return c;
}

slisp_object* list_of(const std::vector<int>& v) {
  slisp_object* l = nullptr;
  // new_cons adds at the front, so the vector is walked from its end: {1, 2} conses 2 onto null,
  // then 1 onto that. An empty vector gives null, the empty list.
  for (auto it = v.rbegin(); it != v.rend(); ++it) l = new_cons(integer(*it), l);
  return l;
}

std::vector<int> values_of(slisp_object* l) {
  std::vector<int> v;
  // Each car must be an integer constant. The walk ends at the first cdr that is not a cell, be it
  // null or another object.
  for (cons_cell* c = as_cons(l); c; c = as_cons(c->cdr)) v.push_back(as_const(c->car)->value.i);
  return v;
}

// Builds new cells around the given pointers, so an identifier or token in the list is the
// caller's own record. An item may itself be a list, which gives nesting.
slisp_object* L(std::initializer_list<slisp_object*> items) {
  slisp_object* l = nullptr;
  for (auto it = std::rbegin(items); it != std::rend(items); ++it) l = new_cons(*it, l);
  return l;
}

// Lives outside the test because the callback given to avl_operate captures nothing. It has to be
// zeroed before each walk.
int seen_in_walk = 0;

TEST_F(VhSlisp, InitMakesKeysNilAndSpecialIdentifiers) {
  ASSERT_NE(NilId, nullptr);
  EXPECT_STREQ(NilId->name, "nil");
  EXPECT_EQ(NilId->id_class, IC_VARIABLE);
  EXPECT_EQ(NilId->declared, 1);
  EXPECT_EQ(NilId->used, 0);
  ASSERT_NE(predefined_SLisp_scope, nullptr);
  EXPECT_EQ(predefined_SLisp_scope->level, -1);
  EXPECT_STREQ(predefined_SLisp_scope->owner->name, "Predefined-SLisp-Scope");
  const std::vector<std::pair<id_record*, const char*>> keys = {
      {pkey_alias_id, "pkey_alias_id"}, {pkey_MVL, "pkey_MVL"}, {pkey_pof, "pkey_pof"},
      {pkey_var, "pkey_var"}, {pkey_head, "pkey_head"}, {pkey_subprograms, "pkey_subprograms"}};
  for (auto [k, name] : keys) {
    ASSERT_NE(k, nullptr) << name;
    EXPECT_STREQ(k->name, name);
    // The lookup must yield the very record the global points to. One with the same name would not
    // do, since equal tells two such records apart.
    EXPECT_EQ(search_an_IDtree(predefined_SLisp_scope, name, 0), k);
  }
  EXPECT_STREQ(slisp_ArrayRef_id->name, "arrayref");
  EXPECT_EQ(slisp_ArrayRef_id->id_class, IC_FUNCTION);
  EXPECT_STREQ(slisp_FieldRef_id->name, "fieldref");
  // 29 keys, nil and the two functions.
  seen_in_walk = 0;
  EXPECT_EQ(avl_operate(predefined_SLisp_scope->ids, [](id_record*) {
              ++seen_in_walk;
              return 0;
            }),
            0);
  EXPECT_EQ(seen_in_walk, 32);
  EXPECT_EQ(SLispErr, 0);
}

TEST_F(VhSlisp, EqualityRules) {
  // Null and NilId both stand for the empty list, whichever side they are on. Another identifier
  // of the same class does not.
  EXPECT_EQ(equal(nullptr, NilId), 1);
  EXPECT_EQ(equal(NilId, nullptr), 1);
  EXPECT_EQ(equal(nullptr, new_id(IC_VARIABLE)), 0);
  EXPECT_EQ(equal(integer(3), integer(3)), 1);
  const_record* real = new_const(CK_REAL);
  real->value.d = 1.0;
  // Both hold the number one, but constants of different kinds are unequal.
  EXPECT_EQ(equal(integer(1), real), 0);
  EXPECT_EQ(equal(make_string(test::S("ab")), make_string(test::S("ab"))), 1);
  EXPECT_EQ(equal(make_string(test::S("ab")), make_string(test::S("abc"))), 0);
  char n[] = "x";
  // Identifiers and tokens are equal only to themselves: the same class and name, or the same code
  // and text, in two records is not enough.
  EXPECT_EQ(equal(make_id(IC_SIGNAL, n), make_id(IC_SIGNAL, n)), 0);
  EXPECT_EQ(equal(new_token(264, "and"), new_token(264, "and")), 0);

  // Wide values first: a wide value never equals a plain constant; two are
  // compared through gvEQ.
  Gv& one = *gvNew(0, "10", 0);
  // A second object with the same digits, so that w1 and w2 can only be equal by value and not by
  // sharing a pointer.
  Gv& same = *gvNew(0, "10", 0);
  Gv& other = *gvNew(0, "11", 0);
  const_record* w1 = new_const(CK_WIDE);
  w1->wide = &one;
  const_record* w2 = new_const(CK_WIDE);
  w2->wide = &same;
  const_record* w3 = new_const(CK_WIDE);
  w3->wide = &other;
  EXPECT_EQ(equal(w1, w2), 1);
  EXPECT_EQ(equal(w1, w3), 0);
  const_record* plain = new_const(CK_WIDE);
  EXPECT_EQ(equal(w1, plain), 0);
  EXPECT_EQ(equal(plain, w1), 0);
  EXPECT_EQ(equal(plain, new_const(CK_WIDE)), 0);  // kind 7 never equal without wide values

  // Enumeration literals: same identifier and position.
  id_record* lit = new_id(IC_ENUMLIT);
  const_record* e1 = new_const(CK_ENUMLIT);
  e1->value.id = lit;
  e1->position = 2;
  const_record* e2 = copy_const(e1);
  EXPECT_EQ(equal(e1, e2), 1);
  e2->position = 3;
  EXPECT_EQ(equal(e1, e2), 0);
  const_record* c1 = new_const(CK_CHARACTER);
  c1->value.c = 'a';
  const_record* c2 = copy_const(c1);
  EXPECT_EQ(equal(c1, c2), 1);
  EXPECT_EQ(equal(new_const(CK_OTHER), new_const(CK_OTHER)), 0);
  EXPECT_EQ(equal(new_const(CK_NIL), new_const(CK_NIL)), 1);
  const_record* b1 = new_const(CK_BOOLEAN);
  EXPECT_EQ(equal(b1, integer(0)), 0);  // kinds differ
}

TEST_F(VhSlisp, CopySharesIdentifiersAndRenewsCells) {
  id_record* sig = new_id(IC_SIGNAL);
  token_record* tok = new_token(264, "and");
  // The list is ((1 2) 3 sig tok), covering a nested list, a constant, an identifier and a token.
  slisp_object* src = L({L({integer(1), integer(2)}), integer(3), sig, tok});
  slisp_object* dup = copy(src);
  // This holds only because the copy shares sig and tok: equal would report duplicates of them as
  // different.
  EXPECT_EQ(equal(src, dup), 1);
  EXPECT_EQ(nth(2, dup), sig);
  EXPECT_EQ(nth(3, dup), tok);
  EXPECT_NE(nth(0, dup), nth(0, src));
  EXPECT_NE(nth(1, dup), nth(1, src));
  // Writes to the constant inside the nested list of the copy. The source still reads 1 there, so
  // the copy is deep for cells and constants.
  as_const(nth(0, nth(0, dup)))->value.i = 9;
  EXPECT_EQ(as_const(nth(0, nth(0, src)))->value.i, 1);
  EXPECT_EQ(equal(src, dup), 0);
  EXPECT_EQ(copy(nullptr), nullptr);
  EXPECT_EQ(copy(sig), sig);
}

TEST_F(VhSlisp, WalkersStopAtANonCell) {
  id_record* end = new_id(IC_VARIABLE);
  // The list is (1 2 . end): its last cdr is an identifier instead of null, and the walkers treat
  // that as the end.
  cons_cell* two = new_cons(integer(1), new_cons(integer(2), end));
  EXPECT_EQ(length(two), 2);
  EXPECT_EQ(length(nullptr), 0);
  // last returns the final cell, not the value in it. Given something that is not a cell, it
  // returns its argument.
  EXPECT_EQ(last(two), two->cdr);
  EXPECT_EQ(last(nullptr), nullptr);
  EXPECT_EQ(last(end), end);
  EXPECT_EQ(nth(5, two), nullptr);
  // A negative index counts as 0, while an index past the end gives null.
  EXPECT_EQ(nth(-4, two), two->car);
  EXPECT_EQ(member(integer(1), NilId), nullptr);
  EXPECT_EQ(member(integer(1), nullptr), nullptr);
  EXPECT_EQ(member(integer(2), two), two->cdr);
  // member compares cars only, so the object in the tail position is not found.
  EXPECT_EQ(member(end, two), nullptr);
  cons_cell* t = new_cons(integer(7), nullptr);
  EXPECT_EQ(nconc(nullptr, t), t);
  // A first argument that is not a cell counts as an empty list and is dropped from the result.
  EXPECT_EQ(nconc(end, t), t);
  cons_cell* one = new_cons(integer(1), nullptr);
  // The join is made in place: the last cell of the first list is relinked to t, and the first
  // list's head is returned.
  EXPECT_EQ(nconc(one, t), one);
  EXPECT_EQ(one->cdr, t);
  // nreverse drops a tail that is not a cell.
  slisp_object* r = nreverse(two);
  EXPECT_EQ(values_of(r), (std::vector<int>{2, 1}));
  EXPECT_EQ(as_cons(as_cons(r)->cdr)->cdr, nullptr);
  // A list ending in NilId ends there.
  cons_cell* n = new_cons(integer(4), NilId);
  EXPECT_EQ(length(n), 1);
  EXPECT_EQ(member(NilId, n), nullptr);
}

TEST_F(VhSlisp, RandomListsAgainstVectors) {
  std::mt19937 rng(1234);
  auto random_vec = [&](int max_len) {
    // Both bounds are included, so lengths run from 0 to max_len and empty lists come up too.
    std::vector<int> v(std::uniform_int_distribution<int>(0, max_len)(rng));
    for (int& x : v) x = std::uniform_int_distribution<int>(-5, 20)(rng);
    return v;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<int> a = random_vec(12);
    std::vector<int> b = random_vec(12);
    slisp_object* la = list_of(a);
    slisp_object* lb = list_of(b);
    ASSERT_EQ(length(la), static_cast<int>(a.size()));
    ASSERT_EQ(equal(la, lb), a == b ? 1 : 0);
    slisp_object* ca = copy(la);
    ASSERT_EQ(values_of(ca), a);
    ASSERT_EQ(equal(la, ca), 1);
    // Runs from one before the start to one beyond the first missing index. For three values that
    // is -1 to 4: -1 reads a[0], while 3 and 4 give null.
    for (int i = -1; i < static_cast<int>(a.size()) + 2; ++i) {
      slisp_object* x = nth(i, la);
      // The test for an empty vector is needed as well: with size 0, index -1 is not past the end
      // and would otherwise go on to read a[0].
      if (a.empty() || i >= static_cast<int>(a.size())) {
        ASSERT_EQ(x, nullptr);
      } else {
        ASSERT_EQ(as_const(x)->value.i, a[static_cast<std::size_t>(std::max(i, 0))]);
      }
    }
    int probe = std::uniform_int_distribution<int>(-5, 20)(rng);
    cons_cell* m = member(integer(probe), la);
    auto it = std::find(a.begin(), a.end(), probe);
    if (it == a.end()) {
      ASSERT_EQ(m, nullptr);
    } else {
      // member returns the cell of the first match, so the length from there tells which one was
      // found: for {4, 7, 7} and 7 it is 2.
      ASSERT_EQ(length(m), static_cast<int>(a.end() - it));
    }
    // last gives null for an empty list, which has no car to read.
    if (!a.empty()) {
      ASSERT_EQ(as_const(as_cons(last(la))->car)->value.i, a.back());
    }
    // Joining relinks the cells of la, so this comes after the checks that need la and lb apart.
    // From here on only the joined list is used.
    slisp_object* joined = nconc(la, lb);
    std::vector<int> ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    ASSERT_EQ(values_of(joined), ab);
    std::reverse(ab.begin(), ab.end());
    ASSERT_EQ(values_of(nreverse(joined)), ab);
  }
}

TEST_F(VhSlisp, RandomPropertyListsAgainstAModel) {
  std::mt19937 rng(99);
  std::vector<id_record*> ids(50);
  std::vector<id_record*> keys(30);
  for (auto& i : ids) i = new_id(IC_SIGNAL);
  for (auto& k : keys) k = new_id(IC_VARIABLE);
  // Model: per identifier, (key, value) pairs in list order.
  std::vector<std::vector<std::pair<id_record*, slisp_object*>>> model(ids.size());
  // 50 identifiers with 30 keys make 1,500 pairs, so each is hit about 67 times on average and is
  // added, replaced and removed again and again.
  for (int step = 0; step < 100000; ++step) {
    std::size_t who = rng() % ids.size();
    id_record* key = keys[rng() % keys.size()];
    auto& pairs = model[who];
    // Looked up before the kernel is called, so each branch knows whether the key was present
    // beforehand.
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](auto& p) { return p.first == key; });
    switch (rng() % 3) {
      case 0: {
        // A new record for each step: the pointer comparisons then catch a value left over from an
        // earlier put.
        slisp_object* value = integer(step);
        ASSERT_EQ(putprop(ids[who], value, key), value);
        if (it != pairs.end()) {
          it->second = value;
        } else {
          // A new key goes to the front of the list, while a replaced value keeps its place. The
          // model must follow both, as the order is checked below.
          pairs.insert(pairs.begin(), {key, value});
        }
        break;
      }
      case 1:
        ASSERT_EQ(get(ids[who], key), it == pairs.end() ? nullptr : it->second);
        break;
      default: {
        cons_cell* removed = remprop(ids[who], key);
        if (it == pairs.end()) {
          ASSERT_EQ(removed, nullptr);
        } else {
          ASSERT_NE(removed, nullptr);
          // remprop hands back the cell that holds the value, not the value itself.
          ASSERT_EQ(removed->car, it->second);
          pairs.erase(it);
        }
        break;
      }
    }
    // The whole list after each step.
    cons_cell* c = as_cons(ids[who]->plist);
    for (auto& [k, v] : pairs) {
      ASSERT_NE(c, nullptr);
      ASSERT_EQ(c->car, k);
      c = as_cons(c->cdr);
      ASSERT_NE(c, nullptr);
      ASSERT_EQ(c->car, v);
      c = as_cons(c->cdr);
    }
    ASSERT_EQ(c, nullptr);
  }
}

TEST_F(VhSlisp, PropertyEdgeCases) {
  id_record* id = new_id(IC_SIGNAL);
  EXPECT_EQ(get(id, pkey_body), nullptr);
  EXPECT_EQ(remprop(id, pkey_body), nullptr);
  // After two puts the list is (pkey_body 2 pkey_mode 1), as the newer key goes in front. The
  // third put only turns the 1 into 3.
  putprop(id, integer(1), pkey_mode);
  putprop(id, integer(2), pkey_body);
  putprop(id, integer(3), pkey_mode);  // replaced in place: stays second
  EXPECT_EQ(length(id->plist), 4);
  EXPECT_EQ(nth(2, id->plist), pkey_mode);
  EXPECT_EQ(as_const(get(id, pkey_mode))->value.i, 3);
  cons_cell* v = remprop(id, pkey_body);  // the first pair: next key cell is the head
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(as_const(v->car)->value.i, 2);
  // The removed cell keeps its link to the rest of the list.
  EXPECT_EQ(v->cdr, id->plist);
  EXPECT_EQ(as_cons(id->plist)->car, pkey_mode);
  // A key cell without a value cell gets one.
  id_record* bare = new_id(IC_SIGNAL);
  bare->plist = new_cons(pkey_var, nullptr);
  EXPECT_EQ(get(bare, pkey_var), nullptr);
  putprop(bare, integer(5), pkey_var);
  EXPECT_EQ(as_const(get(bare, pkey_var))->value.i, 5);
  EXPECT_EQ(length(bare->plist), 2);
}

// Deep structures: a statement list of 10^6 cells and a left-deep operator
// chain of 10^5 operands are compared and copied without recursion.
TEST_F(VhSlisp, DeepStructures) {
  constexpr int kLong = 1000000;
  slisp_object* longlist = nullptr;
  for (int i = 0; i < kLong; ++i) longlist = new_cons(integer(i % 7), longlist);
  slisp_object* dup = copy(longlist);
  EXPECT_EQ(length(dup), kLong);
  EXPECT_EQ(equal(longlist, dup), 1);
  // Only the last value differs, so equal has to go through the whole list to see it. 99 cannot
  // occur elsewhere, as the values are 0 to 6.
  as_const(as_cons(last(dup))->car)->value.i = 99;
  EXPECT_EQ(equal(longlist, dup), 0);
  EXPECT_NE(member(integer(99), dup), nullptr);

  constexpr int kDeep = 100000;
  token_record* and_tok = new_token(264, "and");
  slisp_object* chain = integer(0);
  // Each round wraps the chain as the second item of a new list, so the depth grows through the
  // cars: (and (and 0 1) 2) after two rounds.
  for (int i = 1; i < kDeep; ++i) chain = L({and_tok, chain, integer(i)});
  slisp_object* chain_copy = copy(chain);
  EXPECT_EQ(equal(chain, chain_copy), 1);
  // Change the innermost operand of the copy.
  slisp_object* inner = chain_copy;
  while (as_cons(nth(1, inner))) inner = nth(1, inner);
  as_const(nth(1, inner))->value.i = -1;
  EXPECT_EQ(equal(chain, chain_copy), 0);
  // Walks the source down to the same operand, which must still be 0 after the write to the copy.
  EXPECT_EQ(as_const(nth(1, [&] {
              slisp_object* s = chain;
              while (as_cons(nth(1, s))) s = nth(1, s);
              return s;
            }()))->value.i,
            0);
  // A right-deep nesting through cars and cdrs alike.
  slisp_object* right = nullptr;
  for (int i = 0; i < kDeep; ++i) right = L({integer(i), right});
  EXPECT_EQ(equal(right, copy(right)), 1);
}

}  // namespace
}  // namespace vh
