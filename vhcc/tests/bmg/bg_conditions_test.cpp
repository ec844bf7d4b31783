// Condition printing, the condition stack, condition levels with guarded
// emission, operand and index printing, generator checks and the statement
// visitor, driven in-process on small trees.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/bmg/bg_test_util.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_predefined.h"
#include "vhcc/vh_scope.h"
#include "vhcc/vh_slisp.h"
#include "vhcc/vh_tokens.h"
#include "vhcc/vh_types.h"

namespace vh {
namespace {

using test::S;
using test::I;
using test::L;

// Builds small list trees by hand, runs the generator's routines on them and compares return
// values, global state and the exact text caught from the main stream or stderr. The fixture
// BgCond resets the shared globals before a test and supplies the signals the trees are made of.
// Printing tests go through terms, which prints one condition on its own; nesting tests use open,
// which stacks an entry and enters a level, and then look at bound, counter, conflict and
// dont_print or call guarded_emission. Because this state is global, the steps inside a test often
// depend on what the steps before them left behind.
slisp_object* X(slisp_object* base, slisp_object* l, slisp_object* r) { return L({z_extract_id, base, l, r}); }
slisp_object* op2(token_record* t, slisp_object* a, slisp_object* b) { return L({t, a, b}); }

using test::MainStream;

class BgCond : public ::testing::Test {
 public:
  // a, b, c and clk are single bits, w and v are vectors 7 to 0, and m is a memory of sixteen such
  // words. up and down are function names that serve as the head of an edge condition.
  id_record *a, *b, *c, *clk, *w, *v, *m, *up, *down;
  std::int32_t saved_show_line_number = 1;
  // The options are process-wide: later tests see them as they were.
  void TearDown() override { show_line_number = saved_show_line_number; }
  void SetUp() override {
    test::init_environment();
    reset_bif_message_counters();
    current_line_number = 7;
    bif_optimal = 1;
    // The save has to come before the next line overwrites the option, or TearDown would put back
    // 0.
    saved_show_line_number = show_line_number;
    show_line_number = 0;
    // Neither 0 nor 1: those two values change how a lone vector is printed, as
    // LoneVariableUnderTemporaryConditions shows.
    negative_z_temp_condition = -1;
    independent = 0;
    initialize_condition_stack();
    condition = nullptr;
    reset_condition_levels();
    a = sig("a", ptr2bit);
    b = sig("b", ptr2bit);
    c = sig("c", ptr2bit);
    clk = sig("clk", ptr2bit);
    w = sig("w", build_vector_type(7, 0, ptr2bit_vector));
    v = sig("v", build_vector_type(7, 0, ptr2bit_vector));
    // The memory type keeps its word type in the elements list and its index range, 0 to 15, in
    // the ranges list.
    type_record* mem = new_type(TC_ARRAY);
    mem->elements = L({build_vector_type(7, 0, ptr2bit_vector)});
    type_record* r = new_type(TC_INTEGER);
    r->left = 0;
    r->right = 15;
    mem->ranges = L({r});
    m = sig("m", mem);
    up = make_id(IC_STANDARD_FUNCTION, S("up_edge"));
    down = make_id(IC_STANDARD_FUNCTION, S("down_edge"));
  }
  id_record* sig(const char* name, type_record* t) {
    id_record* id = make_id(IC_SIGNAL, S(name));
    id->type = t;
    return id;
  }
  // The terms of one condition under negation flag n.
  std::string terms(slisp_object* e, std::int32_t n) {
    MainStream out;
    // The entry has no successor, so the condition stands alone. It stays in the global condition
    // after the call, where TermsTable reads its flag again.
    cons_cell* entry = new_cons(e, nullptr);
    entry->reserved = n;
    condition = entry;
    // Cleared before each print, since the expected text of every condition that prints something
    // starts with its own " : ".
    condition_colon_flag = 0;
    generate_condition(e);
    return out.take();
  }
  // A Z temporary of one bit with the given marks and alternatives.
  id_record* ztemp(const char* name, bool one_mark, bool zero_mark, slisp_object* alternatives) {
    id_record* t = make_id(IC_TEMP, S(name));
    // The marks live in ordinary fields of the record: pof_level holds the one-mark, sub_level the
    // zero-mark and plist the list of alternatives.
    t->pof_level = one_mark ? 1 : 0;
    t->sub_level = zero_mark ? 1 : 0;
    t->plist = alternatives;
    return t;
  }
  // Opens a nested condition the way the level tests need it. enter_condition_level takes no
  // argument, so the entry and its negation flag must be on top of the stack before the call.
  void open(slisp_object* cond, std::int32_t flag = 0) {
    cons_cell* e = new_cons(cond, cond_stack_top);
    e->reserved = flag;
    cond_stack_top = e;
    enter_condition_level();
  }
};

// Vectors are written with their dimension ([7:0]) in the guidance file.
// ---- Condition printing ----------------------------------------------------

struct TermCase {
  const char* what;
  // A function and not a finished tree, so that the tree is built from the fixture's signals when
  // the row is run.
  std::function<slisp_object*(BgCond&)> expr;
  // 1 prints the negated condition, 0 the condition as it is.
  std::int32_t flag;
  const char* text;
};

// The printed terms form a product that implies the condition but need not equal it. For a or b
// the single term a 1 is enough, and for a xor b the choice is a 1 b 0. Under negation the
// operators swap roles: not (a or b) needs both terms a 0 b 0, while not (a and b) is met by a 0
// alone. A constant on the left is moved to the right with the relation turned, so 3 >= w prints
// as w[7:0] <= 3.
TEST_F(BgCond, TermsTable) {
  const std::vector<TermCase> cases = {
      {"a and b", [](BgCond& t) { return op2(and_tok, t.a, t.b); }, 0, " : a 1 b 1 "},
      {"a or b", [](BgCond& t) { return op2(or_tok, t.a, t.b); }, 0, " : a 1 "},
      {"a xor b", [](BgCond& t) { return op2(xor_tok, t.a, t.b); }, 0, " : a 1 b 0 "},
      {"a nor b", [](BgCond& t) { return op2(nor_tok, t.a, t.b); }, 0, " : a 0 b 0 "},
      {"a nand b", [](BgCond& t) { return op2(nand_tok, t.a, t.b); }, 0, " : a 0 "},
      {"not a", [](BgCond& t) { return L({not_tok, t.a}); }, 0, " : a 0 "},
      {"-(a and b)", [](BgCond& t) { return op2(and_tok, t.a, t.b); }, 1, " : a 0 "},
      {"-(a or b)", [](BgCond& t) { return op2(or_tok, t.a, t.b); }, 1, " : a 0 b 0 "},
      {"-(a xor b)", [](BgCond& t) { return op2(xor_tok, t.a, t.b); }, 1, " : a 0 b 0 "},
      {"-(a nor b)", [](BgCond& t) { return op2(nor_tok, t.a, t.b); }, 1, " : a 1 "},
      {"-(a nand b)", [](BgCond& t) { return op2(nand_tok, t.a, t.b); }, 1, " : a 1 b 1 "},
      {"-(not a)", [](BgCond& t) { return L({not_tok, t.a}); }, 1, " : a 1 "},
      {"(a)", [](BgCond& t) { return L({lparen_tok, t.a}); }, 0, " : a 1 "},
      {"lone bit", [](BgCond& t) { return t.a; }, 0, " : a 1 "},
      {"lone bit negated", [](BgCond& t) { return t.a; }, 1, " : a 0 "},
      {"lone vector", [](BgCond& t) { return t.w; }, 0, " : w[7:0] != 0 "},
      {"lone vector negated", [](BgCond& t) { return t.w; }, 1, " : w[7:0] 0 "},
      {"true writes nothing", [](BgCond&) { return stdpas_true_id; }, 0, ""},
      {"constant writes nothing", [](BgCond&) { return I(1); }, 0, ""},
      {"constant name writes nothing",
       [](BgCond&) {
         // A named constant is seen through to its value 1, so it prints nothing, just as the
         // literal does.
         id_record* k = make_id(IC_CONSTANT, S("k"));
         k->value = I(1);
         return static_cast<slisp_object*>(k);
       },
       0, ""},
      {"5 = w", [](BgCond& t) { return op2(eq_tok, I(5), t.w); }, 0, " : w[7:0] 5 "},
      {"w = 5 negated", [](BgCond& t) { return op2(eq_tok, t.w, I(5)); }, 1, " : w[7:0]  != 5 "},
      {"w /= v", [](BgCond& t) { return op2(ne_tok, t.w, t.v); }, 0, " : w[7:0]  != v[7:0] "},
      {"a /= 1", [](BgCond& t) { return op2(ne_tok, t.a, I(1)); }, 0, " : a 0 "},
      {"a /= 0", [](BgCond& t) { return op2(ne_tok, t.a, I(0)); }, 0, " : a 1 "},
      {"1 < a", [](BgCond& t) { return op2(lt_tok, I(1), t.a); }, 0, " : a > 1 "},
      {"a > 0", [](BgCond& t) { return op2(gt_tok, t.a, I(0)); }, 0, " : a = 1 "},
      {"a < 1", [](BgCond& t) { return op2(lt_tok, t.a, I(1)); }, 0, " : a = 0 "},
      {"a >= 1", [](BgCond& t) { return op2(ge_tok, t.a, I(1)); }, 0, " : a = 1 "},
      {"a <= 0", [](BgCond& t) { return op2(le_tok, t.a, I(0)); }, 0, " : a = 0 "},
      {"w > 3", [](BgCond& t) { return op2(gt_tok, t.w, I(3)); }, 0, " : w[7:0] > 3 "},
      {"w <= 3", [](BgCond& t) { return op2(le_tok, t.w, I(3)); }, 0, " : w[7:0] <= 3 "},
      {"w >= 3", [](BgCond& t) { return op2(ge_tok, t.w, I(3)); }, 0, " : w[7:0] >= 3 "},
      {"w < 3 negated", [](BgCond& t) { return op2(lt_tok, t.w, I(3)); }, 1, " : w[7:0] >= 3 "},
      {"3 >= w", [](BgCond& t) { return op2(ge_tok, I(3), t.w); }, 0, " : w[7:0] <= 3 "},
      {"up_edge(clk)", [](BgCond& t) { return L({t.up, t.clk}); }, 0, " : clk RISING_EDGE "},
      {"down_edge(clk)", [](BgCond& t) { return L({t.down, t.clk}); }, 0, " : clk FALLING_EDGE "},
      {"up_edge(clk) = true", [](BgCond& t) { return op2(eq_tok, L({t.up, t.clk}), stdpas_true_id); }, 0,
       " : clk RISING_EDGE "},
      {"up_edge(clk) /= false", [](BgCond& t) { return op2(ne_tok, L({t.up, t.clk}), stdpas_false_id); },
       0, " : clk RISING_EDGE "},
      {"true = down_edge(clk)", [](BgCond& t) { return op2(eq_tok, stdpas_true_id, L({t.down, t.clk})); },
       0, " : clk FALLING_EDGE "},
      {"a and (b and c)", [](BgCond& t) { return op2(and_tok, t.a, op2(and_tok, t.b, t.c)); }, 0,
       " : a 1 b 1 c 1 "},
  };
  for (const TermCase& k : cases) {
    EXPECT_EQ(terms(k.expr(*this), k.flag), k.text) << k.what;
    // terms leaves its entry in condition, so the flag can still be checked here after printing.
    EXPECT_EQ(as_cons(condition)->reserved, k.flag) << k.what << ": flag restored";
  }
}

// The setting changes what a lone vector is compared with. At 1, w stands for all ones, 255 for
// eight bits, and its negation for 0. At 0, the negation becomes != 255, while the plain form
// stays != 0. A single bit prints the same at 0 as under the default, because it has no values
// between zero and all ones.
TEST_F(BgCond, LoneVariableUnderTemporaryConditions) {
  negative_z_temp_condition = 1;
  EXPECT_EQ(terms(w, 0), " : w[7:0] 255 ");
  EXPECT_EQ(terms(w, 1), " : w[7:0] 0 ");
  negative_z_temp_condition = 0;
  EXPECT_EQ(terms(w, 1), " : w[7:0] != 255 ");
  EXPECT_EQ(terms(a, 1), " : a 0 ");
  EXPECT_EQ(terms(w, 0), " : w[7:0] != 0 ");
  EXPECT_EQ(terms(a, 0), " : a 1 ");
}

TEST_F(BgCond, EdgeWarningsAndErrorsOncePerLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(terms(L({up, clk}), 1), "");
  EXPECT_EQ(terms(L({up, clk}), 1), "");
  EXPECT_EQ(terms(L({down, clk}), 1), "");
  // Comparing an edge with 0 amounts to negating it, so nothing is printed and a warning with its
  // own wording appears.
  EXPECT_EQ(terms(op2(eq_tok, L({up, clk}), I(0)), 0), "");
  EXPECT_EQ(terms(L({new_token(XLBRACKET, "["), a}), 0), "");
  EXPECT_EQ(terms(L({plus_tok, a, b}), 0), "");
  EXPECT_EQ(terms(nullptr, 0), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " w***bif: Negation of a RISING_EDGE condition is ignored at line 7.\n"
            " w***bif: Negation of a FALLING_EDGE condition is ignored at line 7.\n"
            " w***bif: Negation of a EDGE condition is ignored at line 7.\n"
            " e***bif: Cannot handle set expression at line 7\n"
            " e***bif: Condition at line 7 is not implemented yet.\n"
            " h***bif: Internal error is encountered in procedure `generate_condition' due to null condition "
            "at line 7.\n");
}

TEST_F(BgCond, ExchangeOperands) {
  // 3 >= (w) becomes w <= 3: the relation is turned along with the operands, and the parentheses
  // around w are dropped.
  slisp_object* e = exchange_operands(op2(ge_tok, I(3), L({lparen_tok, w})));
  EXPECT_EQ(op(e), XLE);
  EXPECT_EQ(nth(1, e), w);
  // With the variable already on the left, the same node comes back and no copy is made.
  slisp_object* keep = op2(ge_tok, w, I(3));
  EXPECT_EQ(exchange_operands(keep), keep);
  // A logical operator is left alone even with a constant on its left; the exchange is for
  // relations.
  slisp_object* other = op2(and_tok, I(1), w);
  EXPECT_EQ(exchange_operands(other), other);
}

// ---- Condition list, stack and levels --------------------------------------

TEST_F(BgCond, ConditionListByOptimisationLevel) {
  show_line_number = 1;
  current_line_number = 9;
  id_record* x = sig("x", ptr2bit);
  struct Row {
    std::int32_t optimal;
    const char* text;
  };
  // bif_optimal acts as the lowest level to print, limited by the current level, and printing runs
  // from the newest level outward. With three levels, 1 prints x, b and a, 2 prints x and b, and
  // 1000 is cut to 3 and prints x alone. 0 prints no terms, but the terminator is still written.
  for (const Row& r : std::vector<Row>{{1, " : x 1 b 0 a 1  ; # line 9\n"},
                                       {2, " : x 1 b 0  ; # line 9\n"},
                                       {1000, " : x 1  ; # line 9\n"},
                                       {0, " ; # line 9\n"}}) {
    initialize_condition_stack();
    bif_optimal = r.optimal;
    MainStream out;
    for (auto [cond, flag] : std::vector<std::pair<slisp_object*, int>>{{a, 0}, {b, 1}, {x, 0}}) {
      // The entries are stacked without enter_condition_level, so the level count and the arrays
      // have to be set up by hand below.
      cons_cell* e = new_cons(cond, cond_stack_top);
      e->reserved = flag;
      cond_stack_top = e;
      ++level;
    }
    grow_condition_levels(level);
    // A counter of 1 selects the level's own condition, and a dont_print of 0 lets it be printed.
    // Levels are counted from 1.
    for (int i = 1; i <= 3; ++i) counter[i] = 1, dont_print[i] = 0;
    generate_condition_list(cond_stack_top);
    EXPECT_EQ(out.take(), r.text) << r.optimal;
  }
  initialize_condition_stack();
  MainStream out;
  // An empty list still gives the terminator and the line number.
  generate_condition_list(nullptr);
  EXPECT_EQ(out.take(), " ; # line 9\n");
}

TEST_F(BgCond, FoldingAndLowIndex) {
  struct Row {
    std::int32_t optimal;
    int folds;  // nesting depth of the and-fold for three entries
    std::int32_t low;
  };
  // Here 1000 and 3 fold three conditions into nested ands, while 2, 1 and 0 do not fold. The low
  // index is bif_optimal cut to the level 3.
  for (const Row& r : std::vector<Row>{{1000, 2, 3}, {3, 2, 3}, {2, 0, 2}, {1, 0, 1}, {0, 0, 5}}) {
    initialize_condition_stack();
    bif_optimal = r.optimal;
    optimize_condition(a);
    optimize_condition(b);
    slisp_object* f = optimize_condition(c);
    int depth = 0;
    // Walks down the first operands and counts the and nodes, so ((c and b) and a) has depth 2.
    for (slisp_object* p = f; op(p) == XAND; p = nth(1, p)) ++depth;
    EXPECT_EQ(depth, r.folds) << r.optimal;
    if (depth == 2) {
      // The newest condition is innermost and the oldest is the outer right operand.
      EXPECT_EQ(nth(1, nth(1, f)), c);
      EXPECT_EQ(nth(2, nth(1, f)), b);
      EXPECT_EQ(nth(2, f), a);
    }
    level = 3;
    // The value 5 lies above the level 3, so it shows whether the call wrote to the variable. With
    // bif_optimal 0 it stays 5.
    std::int32_t low = 5;
    low_index_in_condition_list(&low);
    EXPECT_EQ(low, r.low) << r.optimal;
  }
  level = 0;
  bif_optimal = 1000;
  std::int32_t low = 0;
  // With no open level the low index is 1 and not 0, which matches levels that count from 1.
  EXPECT_EQ(*low_index_in_condition_list(&low), 1);
  initialize_condition_stack();
  // Popping an empty stack gives null and must not drive total_level below 0.
  EXPECT_EQ(pop_cond(), nullptr);
  EXPECT_EQ(total_level, 0);
  push_cond(a);
  // The inverse replaces the top entry and adds none: total_level stays 1, and the pop returns the
  // inverted node itself.
  slisp_object* inv = optimize_inverse_condition();
  EXPECT_EQ(op(inv), XNOT);
  EXPECT_EQ(total_level, 1);
  EXPECT_EQ(pop_cond(), inv);
}

TEST_F(BgCond, ThenAndElseEntriesAndSavedState) {
  slisp_object* top0 = nullptr;
  std::int32_t lvl0 = 0, len0 = 0;
  slisp_object* conj0 = nullptr;
  // Taken while everything is empty, so the restore at the end of the test must bring back null
  // pointers and zero counts.
  save_cond_status(&top0, &lvl0, &conj0, &len0);
  // Five relational levels; the else side with saved level 2 drops two.
  for (int i = 0; i < 5; ++i) {
    // The call stacks the condition but leaves the level count to the caller, hence the increment
    // after it.
    EXPECT_EQ(generate_if_then_condition(op2(eq_tok, a, I(i)), 0, 0), nullptr);
    ++level;
  }
  push_cond(a);
  // From the top the stack holds a = 4, a = 3 and a = 2, so the third entry is the one whose else
  // side is entered next.
  cons_cell* third = as_cons(as_cons(as_cons(cond_stack_top)->cdr)->cdr);
  // At level 5 with saved level 2, 5 - 1 - 2 = 2 entries are dropped. The entry for a = 2 is then
  // on top and is negated through its own flag, with no new entry, and level falls to 2.
  EXPECT_EQ(generate_if_else_condition(op2(eq_tok, a, I(2)), 0, nullptr, nullptr, 2), 3);
  EXPECT_EQ(cond_stack_top, third);
  EXPECT_EQ(third->reserved, 1);
  EXPECT_EQ(level, 2);
  // Saved level = level - 1 drops nothing.
  level = 3;
  EXPECT_EQ(generate_if_else_condition(op2(eq_tok, a, I(2)), 0, nullptr, nullptr, 2), 3);
  EXPECT_EQ(cond_stack_top, third);
  // A function-call condition pushes its head.
  id_record* f = make_id(IC_FUNCTION, S("f"));
  generate_if_then_condition(L({f, a}), 0, 0);
  EXPECT_EQ(as_cons(cond_stack_top)->car, f);
  // An arithmetic condition already replaced: the else entry is c negated.
  slisp_object* sum = op2(plus_tok, a, b);
  // The new entry is linked directly to third, the list passed in, so the entry of f pushed just
  // before is no longer on the stack.
  generate_if_else_condition(sum, 1, nullptr, third, 2);
  EXPECT_EQ(as_cons(cond_stack_top)->car, sum);
  EXPECT_EQ(as_cons(cond_stack_top)->reserved, 1);
  EXPECT_EQ(as_cons(cond_stack_top)->cdr, third);
  restore_cond_status(top0, lvl0, conj0, len0);
  EXPECT_EQ(cond_stack_top, nullptr);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(stack_top, nullptr);
  EXPECT_EQ(total_level, 0);
}

TEST_F(BgCond, GuardedEmissionOdometer) {
  bif_optimal = 1;
  // Both temporaries carry both marks, so their own condition is a valid choice besides the
  // alternatives. That gives t1 two choices and t2 three.
  id_record* t1 = ztemp("t1", true, true, L({a}));
  id_record* t2 = ztemp("t2", true, true, L({b, c}));
  testing::internal::CaptureStderr();
  open(op2(eq_tok, t1, I(1)));
  open(op2(eq_tok, t2, I(1)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " w***bif: There are multiple edge conditions (up_edge or down_edge) at line 7.\n");
  // The bound is one for the temporary itself plus the number of its alternatives: 1 + 1 and 1 +
  // 2.
  EXPECT_EQ(bound[1], 2);
  EXPECT_EQ(bound[2], 3);
  std::vector<std::pair<int, int>> seen;
  int once = 0;
  MainStream out;
  // The first callback runs once for each combination, the second once for the whole emission.
  guarded_emission([&] { seen.emplace_back(counter[1], counter[2]); }, [&] { ++once; });
  // Level 1 turns fastest, as the lowest digit of an odometer, giving 2 * 3 = 6 combinations.
  // Counter 1 prints the temporary and higher counters its alternatives, so the pair 2, 3 prints c
  // 1 for level 2 and a 1 for level 1.
  const std::vector<std::pair<int, int>> order = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}};
  EXPECT_EQ(seen, order);
  EXPECT_EQ(once, 1);
  // The counters must be back at 1 after the last combination, ready for the next statement.
  EXPECT_EQ(counter[1], 1);
  EXPECT_EQ(counter[2], 1);
  EXPECT_EQ(out.take(),
            " : t2 1 t1 1  ;\n : t2 1 a 1  ;\n : b 1 t1 1  ;\n : b 1 a 1  ;\n : c 1 t1 1  ;\n : c 1 a 1  ;\n");
}

TEST_F(BgCond, GuardedEmissionWithoutLevelsAndSkippedCombinations) {
  int printed = 0;
  MainStream out;
  // With no open level the body still runs once, under an empty condition.
  guarded_emission([&] { ++printed; });
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(out.take(), " ;\n");
  // A temporary without its one-mark whose edge alternative can hold: the
  // combination on its own condition is skipped, the alternative printed.
  id_record* t = ztemp("t", false, true, L({L({up, clk})}));
  open(op2(eq_tok, t, I(1)));
  // One usable choice is enough to keep the level free of conflict.
  EXPECT_EQ(conflict[1], 0);
  guarded_emission([&] { ++printed; });
  EXPECT_EQ(printed, 2);
  EXPECT_EQ(out.take(), " : clk RISING_EDGE  ;\n");
  // Tested for 0 without a zero-mark and without alternatives: unreachable.
  id_record* z = ztemp("z", true, false, nullptr);
  open(op2(eq_tok, z, I(0)));
  // The first temporary is still open, so z is on level 2.
  EXPECT_EQ(conflict[2], 1);
  current_line_number = 12;
  not_reachable_at_line = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(statements_unreachable(), 1);
  EXPECT_EQ(statements_unreachable(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " w***bif: Statement(s) at line 12 cannot be reached \n"
            "                  because the nesting 'if' or 'case' conditions are conflicting.\n");
  EXPECT_EQ(not_reachable_at_line, 12);
}

TEST_F(BgCond, RelationsBetweenLevels) {
  // At this setting all open levels are printed, so a redundant level would show up in the text as
  // a repeated term.
  bif_optimal = 1;
  open(a);
  open(b);
  open(a);  // equal to level 1: not printed again
  // The mark holds the number of the level that caused it. Here level 3 marks itself because level
  // 1 already tests a.
  EXPECT_EQ(dont_print[3], 3);
  EXPECT_EQ(conflict[3], 0);
  MainStream out;
  guarded_emission([] {});
  EXPECT_EQ(out.take(), " : b 1 a 1  ;\n");
  // Close level 3; a new level 3 meets the stale mark on no level, and a
  // level contradicting level 1 is in conflict.
  cond_stack_top = as_cons(cond_stack_top)->cdr;
  // Closing a level by hand takes both steps, removing the entry and lowering the count. The
  // arrays are not touched, so level 3 keeps its old values until it is opened again.
  level = 2;
  open(a, 1);
  // a is required to be 1 on level 1 and, through the flag, 0 here, so both cannot hold.
  EXPECT_EQ(conflict[3], 1);
  EXPECT_EQ(statements_unreachable(), 1);
  // Below a conflict nothing is compared.
  open(c);
  EXPECT_EQ(dont_print[4], 0);
  // A stale mark (left by a closed deeper level) is reset when met.
  initialize_condition_stack();
  reset_condition_levels();
  open(a);
  // No level 5 is open, so the mark counts as stale, and opening level 2 clears it.
  dont_print[1] = 5;
  open(b);
  EXPECT_EQ(dont_print[1], 0);
  dont_print[1] = 1;  // made redundant by an open level: skipped
  open(a);
  // Level 1 is skipped in the comparison because it is itself marked, so this a is not found
  // redundant and will be printed.
  EXPECT_EQ(dont_print[3], 0);
}

TEST_F(BgCond, LevelsDeeperThanFortyNine) {
  for (std::int32_t optimal : {1000, 1}) {
    initialize_condition_stack();
    reset_condition_levels();
    bif_optimal = optimal;
    // The names differ, so no level is redundant or in conflict with another, and the arrays have
    // to grow to hold 120 levels.
    for (int i = 0; i < 120; ++i) open(sig(("v" + std::to_string(i)).c_str(), ptr2bit));
    EXPECT_EQ(level, 120);
    int printed = 0;
    MainStream out;
    guarded_emission([&] { ++printed; });
    EXPECT_EQ(printed, 1);
    std::string want = " : ";
    // Signal v119 is on the innermost level and comes first. With 1000 it is the single term; with
    // 1 the terms run down to v0.
    for (int i = 119; i >= (optimal == 1000 ? 119 : 0); --i) want += "v" + std::to_string(i) + " 1 ";
    EXPECT_EQ(out.take(), want + " ;\n");
  }
  // A conflict on a level above 49 makes a numbered statement unreachable.
  grow_condition_levels(60);
  level = 60;
  // Set by hand on a level below the current 60, to show that the check reaches beyond index 49.
  conflict[55] = 1;
  current_line_number = 0;
  not_reachable_at_line = 0;
  // The leading integer is the statement's line number; the message must name 70 although
  // current_line_number starts at 0.
  slisp_object* stmt = L({I(70), assign_tok, a, I(1)});
  last_statement = nullptr;
  testing::internal::CaptureStderr();
  generate_statement(stmt);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Statement(s) at line 70 cannot be reached"),
            std::string::npos);
  // Still null, so the unreachable statement was not visited.
  EXPECT_EQ(last_statement, nullptr);
  // The driver's per-process reset keeps the grown arrays and clears them.
  reset_condition_levels();
  // Levels start at 1, so index 120 needs 121 elements.
  EXPECT_GE(counter.size(), 121u);
  EXPECT_EQ(counter[120], 0);
}

// ---- Operands, indices, element names --------------------------------------

TEST_F(BgCond, VariablesAndReferences) {
  id_record* idx = sig("i", ptr2bit);
  struct Row {
    const char* what;
    slisp_object* e;
    // 1 leaves off the closing bracket, so that more can be written after the reference.
    std::int32_t open;
    const char* text;
  };
  // Equal left and right indices print as one index. A memory word prints its address and then the
  // range of the word, and a bit of it replaces that range, as in m[i,3]. Constant index
  // expressions are folded first, so 1 + 2 prints as 3.
  const std::vector<Row> rows = {
      {"bit of x", X(w, I(3), I(3)), 0, "w[3]"},
      {"slice", X(w, I(7), I(4)), 0, "w[7:4]"},
      {"slice left open", X(w, I(7), I(4)), 1, "w[7:4"},
      {"memory word", X(m, idx, idx), 0, "m[i,7:0]"},
      {"bit of memory word", X(X(m, idx, idx), I(3), I(3)), 0, "m[i,3]"},
      {"static index", X(w, op2(plus_tok, I(1), I(2)), op2(plus_tok, I(1), I(2))), 0, "w[3]"},
  };
  // One stream serves the whole test; each take returns the text written since the take before it.
  MainStream out;
  for (const Row& r : rows) {
    generate_bit_subscript_ref(r.e, r.open);
    EXPECT_EQ(out.take(), r.text) << r.what;
    // The mark for being inside a memory reference must be down again after each row, since it
    // decides whether a non-constant index is worth a warning.
    EXPECT_EQ(memory_variable_reference, 0) << r.what;
  }
  const std::vector<std::pair<slisp_object*, const char*>> vars = {
      {X(m, idx, idx), "m[i,7:0]"},
      {L({lparen_tok, a}), "a"},
      {stdbml_A0_id, "0"},
      {stdbml_A1_id, "1"},
      {stdbml_AX_id, "2"},
      {I(12), "12"},
      {L({slisp_ArrayRef_id, w, L({downto_tok, I(7), I(0)})}), "w[0:7]"},
      {L({slisp_ArrayRef_id, w, L({to_tok, I(0), I(7)})}), "w[0:7]"},
      {L({slisp_ArrayRef_id, w, L({to_tok, I(2), I(2)})}), "w[2]"},
      {L({slisp_ArrayRef_id, w, I(5)}), "w[5]"},
  };
  for (auto [e, text] : vars) {
    generate_variable(e);
    EXPECT_EQ(out.take(), text);
    // Printing may switch the dimensions off on the way, but they have to be on again afterwards.
    EXPECT_EQ(dimension_information_on, 1);
  }
  testing::internal::CaptureStderr();
  generate_variable(nullptr);
  generate_variable(L({slisp_FieldRef_id, a}));
  // The same line number as the call before, so the error is not repeated.
  generate_variable(L({slisp_FieldRef_id, a}));
  EXPECT_EQ(out.take(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " h***bif: Nil variable is encountered in procedure generate_variable at line 7.\n"
            " e***bif: Cannot handle record field at line 7.\n");
  // Independent bits: a vector base prints in the underscore form, unless
  // it is a temporary (process mark set).
  independent = 1;
  generate_bit_subscript_ref(X(w, I(3), I(3)), 0);
  EXPECT_EQ(out.take(), "_w_3");
  // The underscore form of a slice names its left bound, here 7, and leaves out the right one.
  generate_variable(X(w, I(7), I(4)));
  EXPECT_EQ(out.take(), "_w_7");
  w->mark = 1;
  generate_bit_subscript_ref(X(w, I(3), I(3)), 0);
  EXPECT_EQ(out.take(), "w[3]");
  w->mark = 0;
  // Back to the bracket form, which the following check expects.
  independent = 0;
  // A non-constant index outside a memory reference warns once per line.
  testing::internal::CaptureStderr();
  generate_bit_subscript_ref(X(w, idx, idx), 0);
  EXPECT_EQ(out.take(), "w[i]");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("non-constant index at line 7"), std::string::npos);
}

TEST_F(BgCond, ElementNames) {
  // The name is split at the double underscore, so a single underscore stays in the base: a_b__12
  // is element 12 of a_b.
  const std::vector<std::tuple<std::string, int, std::string>> rows = {
      {"x__3", 0, "x[3]"},      {"x(3)", 0, "x[3]"},   {"a_b__12", 0, "a_b[12]"}, {"abc", 0, "abc]"},
      {"x__3", 1, "_x_3"},      {"a_b__12", 1, "_a_b_12"}, {"x(3)", 1, "_x_3)"},
  };
  for (const auto& [name, u, text] : rows) EXPECT_EQ(element_display_name(name.c_str(), u), text) << name;
  // The long names check that neither function cuts its result at a fixed length.
  const std::string longname = std::string(2000, 'n') + "__1234";
  EXPECT_EQ(element_display_name(longname.c_str(), 0), std::string(2000, 'n') + "[1234]");
  EXPECT_EQ(convert_id_to_lower_case(std::string(3000, 'Q').c_str()), std::string(3000, 'q'));
}

TEST_F(BgCond, SignalBitsPrintAsElementNames) {
  scope_record* scope = new_scope();
  scope->level = 1;
  id_record* x = sig("x", build_vector_type(7, 0, ptr2bit_vector));
  // Just the base x goes into the scope. The bits point to that scope through decl_scope, and the
  // printer finds x there before it writes an element name.
  insert_id(scope, x);
  MainStream out;
  for (const char* name : {"x__3", "x(3)"}) {
    id_record* bit = sig(name, ptr2bit);
    bit->decl_scope = scope;
    independent = 0;
    generate_variable(bit);
    EXPECT_EQ(out.take(), "x[3]") << name;
    independent = 1;
    generate_variable(bit);
    // The underscore form copies a closing parenthesis as it is.
    EXPECT_EQ(out.take(), std::string(name) == "x(3)" ? "_x_3)" : "_x_3") << name;
  }
  independent = 0;
  // A name without a declared base prints as itself.
  id_record* lone = sig("y__3", ptr2bit);
  // The scope has no y, so the double underscore is taken as part of an ordinary name.
  lone->decl_scope = scope;
  generate_variable(lone);
  EXPECT_EQ(out.take(), "y__3");
}

TEST_F(BgCond, WideVectorValues) {
  id_record* wide = sig("wide", build_vector_type(1499, 0, ptr2bit_vector));
  // 1500 bits do not fit the integer member, so the value is kept in wide, one character per bit
  // in its text form.
  const_record* ones = create_vector_value(wide, 1);
  ASSERT_NE(ones->wide, nullptr);
  EXPECT_EQ(gvLength(ones->wide), 1500);
  EXPECT_EQ(std::string(gvToString(0, ones->wide)), std::string(1500, '1'));
  MainStream out;
  // 3 selects hexadecimal: 1500 bits give 1500 / 4 = 375 digits.
  displayBase = 3;
  generate_vector_value(wide, 1);
  EXPECT_EQ(out.take(), std::string(375, 'F'));
  displayBase = 2;
  struct Row {
    type_record* t;
    std::int32_t value;
  };
  // All ones in n bits is 2 to the power n, less 1. The range 30 to 0 has 31 bits and gives
  // 2147483647, the largest value of a signed 32-bit integer, so it still prints as a plain
  // number.
  for (const Row& r : std::vector<Row>{{ptr2bit, 1},
                                       {build_vector_type(3, 0, ptr2bit_vector), 15},
                                       {build_vector_type(29, 0, ptr2bit_vector), 1073741823},
                                       {build_vector_type(30, 0, ptr2bit_vector), 2147483647}}) {
    id_record* x = sig("x", r.t);
    EXPECT_EQ(create_vector_value(x, 1)->value.i, r.value);
    generate_vector_value(x, 1);
    EXPECT_EQ(out.take(), std::to_string(r.value));
  }
  EXPECT_EQ(create_vector_value(w, 0)->value.i, 0);
}

// ---- Text forms and checks -------------------------------------------------

TEST_F(BgCond, StringComparisonTable) {
  struct Row {
    const char* a;
    const char* b;
    std::int32_t code;
    int r;
  };
  // The order relations compare by numeric value: 100 is not below 99, though it would sort first
  // as text, and -21 is below -19. Equality goes by the text, so 12 and 012 count as different.
  for (const Row& r : std::vector<Row>{{"19", "21", XLE, 1},
                                       {"-21", "-19", XLT, 1},
                                       {"-19", "5", XLE, 1},
                                       {"100", "99", XLT, 0},
                                       {"5", "-19", XLE, 0},
                                       {"7", "7", XLE, 1},
                                       {"7", "7", XLT, 0},
                                       {"-7", "-7", XLE, 1},
                                       {"12", "12", XEQ, 1},
                                       {"12", "012", XNE, 1},
                                       {"1", "2", XGT, 0}})
    EXPECT_EQ(stringComparison(r.a, r.b, r.code), r.r) << r.a << " " << r.b;
  // The second argument is the base code also used for displayBase: 2 gives decimal, 3
  // hexadecimal.
  EXPECT_EQ(constString(L({minus_tok, I(5)}), 2), "-5");
  EXPECT_EQ(constString(I(255), 3), "FF");
  EXPECT_EQ(convert_right_operand_to_string(op2(eq_tok, a, stdpas_true_id)), "1");
  EXPECT_EQ(convert_right_operand_to_string(op2(eq_tok, a, L({lparen_tok, I(9)}))), "9");
  // The bits are read as a binary number: 1010 is 8 + 2 = 10.
  EXPECT_EQ(constInAssociation2String("1010"), "10");
}

TEST_F(BgCond, OperandNormalForm) {
  struct Row {
    const char* what;
    slisp_object* e;
    std::int32_t code;
    slisp_object* left;
    std::int32_t right;  // constant value of the right operand
  };
  // The normal form has the variable on the left, a constant on the right and no not around it.
  // For not (3 < w), the operands are exchanged to w > 3 and the relation is then negated to w <=
  // 3. An inequality on a bit becomes an equality with the other value; on a vector it must stay,
  // because more than one other value is possible.
  const std::vector<Row> rows = {
      {"not (w = 3)", L({not_tok, op2(eq_tok, w, I(3))}), XNE, w, 3},
      {"not (3 < w)", L({not_tok, L({lparen_tok, op2(lt_tok, I(3), w)})}), XLE, w, 3},
      {"not (w > 3)", L({not_tok, op2(gt_tok, w, I(3))}), XLE, w, 3},
      {"5 >= w", op2(ge_tok, I(5), w), XLE, w, 5},
      {"a /= 1", op2(ne_tok, a, I(1)), XEQ, a, 0},
      {"a /= 0", op2(ne_tok, a, I(0)), XEQ, a, 1},
      {"not (a = 1)", L({not_tok, op2(eq_tok, a, I(1))}), XEQ, a, 0},
      {"w /= 1 stays", op2(ne_tok, w, I(1)), XNE, w, 1},
  };
  for (const Row& r : rows) {
    slisp_object* n = convert_operand_to_normal_form(r.e);
    EXPECT_EQ(op(n), r.code) << r.what;
    EXPECT_EQ(nth(1, n), r.left) << r.what;
    EXPECT_EQ(get_constant(nth(2, n)), r.right) << r.what;
  }
  // A tree that is no comparison comes back as the same node.
  slisp_object* plain = op2(and_tok, a, b);
  EXPECT_EQ(convert_operand_to_normal_form(plain), plain);
}

TEST_F(BgCond, ChecksTable) {
  // Only the value 1 counts as true.
  cons_cell* third = new_cons(a, nullptr);
  // The constant is false but the flag set on the next line negates it, so this entry holds. The
  // first entry, 1 = 1, holds too, which leaves the result to the third.
  cons_cell* second = new_cons(stdpas_false_id, third);
  second->reserved = 1;
  cons_cell* first = new_cons(op2(eq_tok, I(1), I(1)), second);
  // -1 means undecided: a is a signal, so its value is not known while generating.
  EXPECT_EQ(check_cond_list_true_or_false(first), -1);
  third->car = stdpas_true_id;
  EXPECT_EQ(check_cond_list_true_or_false(first), 1);
  third->car = I(5);
  EXPECT_EQ(check_cond_list_true_or_false(first), -1);
  third->car = I(0);
  EXPECT_EQ(check_cond_list_true_or_false(first), 0);
  // An empty list puts no demand on the statement and counts as true.
  EXPECT_EQ(check_cond_list_true_or_false(nullptr), 1);

  char p1[] = "VERI_PORT_a_b";
  char p2[] = "VERI_BUS3_data";
  char p3[] = "VERI_X_y";
  char p4[] = "plain";
  EXPECT_STREQ(strip_veri_port_name(p1), "b");
  EXPECT_STREQ(strip_veri_port_name(p2), "data");
  EXPECT_STREQ(strip_veri_port_name(p3), "VERI_X_y");
  EXPECT_STREQ(strip_veri_port_name(p4), "plain");

  id_record* n = make_id(IC_VARIABLE, S("n"));
  // With this option at 0 the increment and decrement forms are recognised: 1 for n + 1 in either
  // order, 2 for n - 1, and 0 for other steps such as 2.
  option_table[3] = 0;
  EXPECT_EQ(check_inc_or_dec(L({assign_tok, n, op2(plus_tok, n, I(1))})), 1);
  EXPECT_EQ(check_inc_or_dec(L({assign_tok, n, op2(plus_tok, I(1), n)})), 1);
  EXPECT_EQ(check_inc_or_dec(L({assign_tok, n, op2(minus_tok, n, I(1))})), 2);
  EXPECT_EQ(check_inc_or_dec(L({assign_tok, n, op2(plus_tok, n, I(2))})), 0);
  option_table[3] = 1;
  EXPECT_EQ(check_inc_or_dec(L({assign_tok, n, op2(plus_tok, n, I(1))})), 0);
  option_table[3] = 1;

  EXPECT_EQ(check_wield_edge_condition(op2(eq_tok, L({up, clk}), stdpas_true_id)), 1);
  // Comparison with a constant other than true, or by an order relation as in the next check, does
  // not make an edge condition.
  EXPECT_EQ(check_wield_edge_condition(op2(eq_tok, L({up, clk}), I(2))), 0);
  EXPECT_EQ(check_wield_edge_condition(op2(lt_tok, L({up, clk}), I(1))), 0);
  EXPECT_EQ(check_bit_variable(a), 1);
  EXPECT_EQ(check_bit_variable(w), 0);
  EXPECT_EQ(check_bit_variable(X(w, I(3), I(3))), 1);
  EXPECT_EQ(check_memory_ref(X(m, a, a)), 1);
  // The index is the same as above; the type of the base alone makes the difference.
  EXPECT_EQ(check_memory_ref(X(w, a, a)), 0);
  EXPECT_EQ(check_self_assignment(L({assign_tok, a, a})), 1);
  EXPECT_EQ(check_self_assignment(L({assign_tok, a, b})), 0);
  EXPECT_EQ(check_opposite_bit_variable_assignment(op2(eq_tok, a, I(1)), op2(eq_tok, a, I(0))), 1);
  EXPECT_EQ(check_opposite_bit_variable_assignment(op2(eq_tok, a, I(1)), op2(eq_tok, a, I(1))), 0);
  // The check is for single bits: on a vector, the values 1 and 0 do not cover the other cases.
  EXPECT_EQ(check_opposite_bit_variable_assignment(op2(eq_tok, w, I(1)), op2(eq_tok, w, I(0))), 0);
  // Parentheses are looked through, but the operand of the not must be a plain variable, so the
  // negated and below does not count.
  EXPECT_EQ(check_toggle(L({lparen_tok, L({not_tok, a})})), 1);
  EXPECT_EQ(check_toggle(L({not_tok, op2(and_tok, a, b)})), 0);
  // An expression of constants folds to one value and so counts as a leaf.
  EXPECT_EQ(check_leaf_of_pasing_tree(op2(plus_tok, I(1), I(2))), 1);
  EXPECT_EQ(check_leaf_of_pasing_tree(op2(plus_tok, a, I(2))), 0);
  EXPECT_EQ(check_shift_rotate(L({make_id(IC_FUNCTION, S("shift")), a})), 1);
  EXPECT_EQ(check_vhdl_temp_in_lhs(L({z_extract_id, make_id(IC_VARIABLE, S("VHDL_TEMP__3")), I(1), I(1)})), 1);
  // The edge is found at any depth of this tree, here below a not and an and.
  EXPECT_EQ(check_edge(L({not_tok, op2(and_tok, a, L({up, clk}))})), 1);
  EXPECT_EQ(check_edge(op2(and_tok, a, b)), 0);
  // w has eight bits and so 256 values, which makes mod 256 a plain truncation to its width; mod
  // 128 would drop a bit.
  EXPECT_EQ(check_mod(op2(mod_tok, w, I(256)), nullptr), 1);
  EXPECT_EQ(check_mod(op2(mod_tok, w, I(128)), nullptr), 0);

  // Constant single-bit assignments to adjacent bits.
  auto bit = [](const char* name, slisp_object* value) {
    return L({assign_tok, make_id(IC_SIGNAL, S(name)), value});
  };
  // The names must carry indices that go down without a gap: 3, 2, 1 qualifies, while 3, 1 does
  // not, nor does a name without an index or an empty block.
  EXPECT_EQ(check_constant_association_assignment(
                L({L({begin_tok, bit("q__3", stdbml_A1_id), bit("q__2", I(0)), bit("q__1", I(1))})})),
            1);
  EXPECT_EQ(check_constant_association_assignment(L({L({begin_tok, bit("q__3", I(1)), bit("q__1", I(1))})})), 0);
  EXPECT_EQ(check_constant_association_assignment(L({L({begin_tok, bit("q", I(1))})})), 0);
  EXPECT_EQ(check_constant_association_assignment(L({L({begin_tok})})), 0);

  // Ignored states write their comment lines.
  MainStream out;
  // The undefined state is found inside an operand of the right side, and the comment line goes to
  // the file passed in.
  EXPECT_EQ(check_invalid_state(L({assign_tok, a, L({and_tok, b, stdbml_AX_id})}), main_program_file), 1);
  EXPECT_EQ(out.take(), "\n; # >>>>> logic state \"AX\" at line 7 is ignored.\n");
  EXPECT_EQ(check_invalid_state(L({assign_tok, a, stdbml_A1_id}), main_program_file), 0);
}

// ---- Statement visitor -----------------------------------------------------

TEST_F(BgCond, Visitor) {
  MainStream out;  // the assignments print
  slisp_object* first = L({assign_tok, a, I(1)});
  // last_statement serves as the trace in this test: it shows which node the visitor handled last.
  last_statement = nullptr;
  generate_simple_statement(first);
  EXPECT_EQ(last_statement, first);
  generate_simple_statement(L({goto_tok}));
  // A goto is passed over without being recorded.
  EXPECT_EQ(last_statement, first);
  // Repeat and with: warning once per line, body generated.
  slisp_object* body = L({assign_tok, b, I(0)});
  testing::internal::CaptureStderr();
  generate_simple_statement(L({new_token(XREPEAT, "repeat"), a, body}));
  generate_simple_statement(L({new_token(XREPEAT, "repeat"), a, body}));
  generate_simple_statement(L({with_tok, a, body}));
  id_record* pp = make_id(IC_PROCEDURE_PARAMETER, S("pp"));
  generate_proc_or_lab_statement(L({pp}));
  generate_proc_or_lab_statement(L({pp}));
  // An operator is not a statement, so it ends in the internal error message, the one text here
  // without a line break at its end.
  generate_simple_statement(L({plus_tok}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " w***bif: The REPEAT statement at line 7 is ignored.\n"
            " w***bif: The WITH statement at line 7 is ignored.\n"
            " w***bif: Procedure call at line 7 is ignored.\n"
            " h***bif: Internal error is encountered in procedure `generate_simple_statement' due to not an "
            "expected object at line 7.");
  // C-or-BIF with the marker branch: a copy of the C branch is walked and
  // the tree keeps its C branch.
  slisp_object* c_branch = L({L({assign_tok, a, b}), L({assign_tok, b, a})});
  // A list holding just the closing parenthesis token is the marker that stands in place of a
  // behaviour-model branch.
  slisp_object* node = L({c_or_bif_tok, c_branch, L({rparen_tok})});
  generate_simple_statement(node);
  EXPECT_EQ(nth(1, node), c_branch);
  // A different node with the same operator, checked on the next line, shows that a copy was
  // walked and not the C branch itself.
  EXPECT_NE(last_statement, nth(1, c_branch));
  EXPECT_EQ(op(last_statement), op(first));
  // The behaviour-model branch itself.
  slisp_object* bif = L({L({assign_tok, c, a})});
  generate_simple_statement(L({c_or_bif_tok, c_branch, bif}));
  // The original node is recorded here, so a real behaviour-model branch is walked without
  // copying.
  EXPECT_EQ(last_statement, nth(0, bif));
  // Constant single-bit assignments to adjacent bits go to the constant
  // association printer as a whole: nothing is walked.
  slisp_object* bits = L({L({begin_tok, L({assign_tok, make_id(IC_SIGNAL, S("q__3")), I(1)}),
                             L({assign_tok, make_id(IC_SIGNAL, S("q__2")), I(0)})})});
  slisp_object* before = last_statement;
  // The assignments set q__3 to 1 and q__2 to 0, two neighbouring bits, so last_statement must
  // keep its earlier value.
  generate_simple_statement(L({c_or_bif_tok, bits, L({rparen_tok})}));
  EXPECT_EQ(last_statement, before);
  // The C branch itself when the C branch is selected.
  use_c_branch();
  generate_simple_statement(L({c_or_bif_tok, c_branch, bif}));
  // The second and last statement of the original C branch; with this branch selected no copy is
  // made.
  EXPECT_EQ(last_statement, nth(1, c_branch));
  // The selection is global, so it is switched back before the next check and later tests.
  use_bif_branch = 1;
  // A label: the labelled statement is walked.
  id_record* label = make_id(IC_LABEL, S("l"));
  slisp_object* labelled = L({label, assign_tok, a, I(0)});
  // The call returns the list it was given, label included.
  EXPECT_EQ(generate_proc_or_lab_statement(labelled), labelled);
}

}  // namespace
}  // namespace vh
