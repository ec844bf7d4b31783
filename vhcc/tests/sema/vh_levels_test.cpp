// Statement levels and before-lists, list joining, and the identifier-class
// predicates.
#include <string>

#include <gtest/gtest.h>

#include "vhcc/tests/sema/vh_sema_env.h"

namespace vh {
namespace {

// Exercises the stack of statement levels, on which each open level collects statements that must
// come before the one being parsed. Entering a level pushes an empty list, append_before fills it
// in place of the expression rewriting, and add_before_list closes the level and puts a node with
// the collected statements in front of the given statement list. The level index, the list arrays
// and bif_add_before_list are globals, so they are reset before each test. The remaining tests
// cover joining two statement lists and the predicates on identifier class numbers.
class VhLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    // A test that stops at a failed ASSERT can leave levels open; closing them here lets the next
    // one start from -1.
    test::close_statement_levels();
    bif_add_before_list = 0;
  }
};

// Appends one statement to the innermost before-list, as the rewriting does.
void append_before(slisp_object* statement) {
  // A level must be open: at -1 the cast would turn the index into a huge number.
  const auto level = static_cast<std::size_t>(statement_level);
  cons_cell* cell = new_cons(statement, nullptr);
  // A null tail marks an empty list, so the first cell becomes the head and later ones are linked
  // behind the tail, which keeps the order of the calls.
  if (!before_list_tail[level])
    before_list_head[level] = cell;
  else
    as_cons(before_list_tail[level])->cdr = cell;
  before_list_tail[level] = cell;
}

yystype_record statement_list(slisp_object* statement) {
  yystype_record v{};
  v.head = v.tail = new_cons(statement, nullptr);
  return v;
}

TEST_F(VhLevels, StartsAtMinusOneAndNests) {
  EXPECT_EQ(statement_level, -1);
  yystype_record v{};
  add_before_list(&v);  // nothing open: nothing happens
  EXPECT_EQ(statement_level, -1);
  EXPECT_EQ(v.head, nullptr);
  enter_next_level_of_statement();
  enter_next_level_of_statement();
  EXPECT_EQ(statement_level, 1);
  add_before_list(&v);
  add_before_list(&v);
  EXPECT_EQ(statement_level, -1);
  EXPECT_EQ(v.head, nullptr);  // no temporaries: no C-or-BIF node
}

// The expected result is ((c_or_bif_tok (s1 s2) NIL) stmt): one new cell in front, with the old
// statement cell untouched behind it.
TEST_F(VhLevels, BeforeListGoesInFrontOfTheStatement) {
  token_record* s1 = new_token(1, "s1");
  token_record* s2 = new_token(2, "s2");
  token_record* stmt = new_token(3, "stmt");
  enter_next_level_of_statement();
  append_before(s1);
  append_before(s2);
  yystype_record v = statement_list(stmt);
  slisp_object* old_tail = v.tail;
  add_before_list(&v);
  EXPECT_EQ(statement_level, -1);
  ASSERT_EQ(length(v.head), 2);
  // The new node goes in at the head, so the tail must still be the old last cell, where further
  // statements are linked on.
  EXPECT_EQ(v.tail, old_tail);
  slisp_object* node = nth(0, v.head);
  ASSERT_EQ(length(node), 3);
  EXPECT_EQ(nth(0, node), c_or_bif_tok);
  slisp_object* before = nth(1, node);
  ASSERT_EQ(length(before), 2);
  EXPECT_EQ(nth(0, before), s1);  // in the order the expressions were parsed
  EXPECT_EQ(nth(1, before), s2);
  EXPECT_EQ(nth(2, node), nullptr);
  EXPECT_EQ(nth(1, v.head), stmt);
}

// Round 0 sets the flag and expects the third slot of the node to hold the very same list as the
// second. Round 1 leaves the flag alone and expects null there, which shows that one
// add_before_list call uses it up.
TEST_F(VhLevels, BothFormsOnceAfterAnElementListOperand) {
  for (int round = 0; round < 2; ++round) {
    enter_next_level_of_statement();
    append_before(new_token(1, "t"));
    if (round == 0) bif_add_before_list = 1;
    yystype_record v = statement_list(new_token(3, "stmt"));
    add_before_list(&v);
    slisp_object* node = nth(0, v.head);
    if (round == 0) {
      EXPECT_EQ(nth(2, node), nth(1, node));
      EXPECT_EQ(bif_add_before_list, 0);
    } else {
      EXPECT_EQ(nth(2, node), nullptr);
    }
  }
}

TEST_F(VhLevels, InnerLevelsKeepTheirOwnLists) {
  enter_next_level_of_statement();
  append_before(new_token(1, "outer"));
  enter_next_level_of_statement();
  yystype_record inner = statement_list(new_token(2, "inner"));
  add_before_list(&inner);
  // The inner level collected nothing, so its statement stays alone even though the outer level
  // still has a statement waiting.
  EXPECT_EQ(length(inner.head), 1);
  yystype_record outer = statement_list(new_token(3, "if"));
  add_before_list(&outer);
  EXPECT_EQ(length(outer.head), 2);
  // An empty statement list gets the node as its only cell.
  enter_next_level_of_statement();
  append_before(new_token(1, "t"));
  yystype_record empty{};
  add_before_list(&empty);
  ASSERT_NE(empty.head, nullptr);
  // Head and tail must be the same cell, or a later join would link behind the wrong one.
  EXPECT_EQ(empty.tail, empty.head);
}

TEST_F(VhLevels, NestingBeyondAHundredLevels) {
  for (int i = 0; i < 1000; ++i) {
    enter_next_level_of_statement();
    append_before(new_token(i, "t"));
  }
  EXPECT_EQ(statement_level, 999);
  // Levels close innermost first, so step i meets the token made at level 999 - i: the first step
  // finds code 999 and the last finds code 0.
  for (int i = 0; i < 1000; ++i) {
    yystype_record v{};
    add_before_list(&v);
    ASSERT_EQ(length(v.head), 1);
    EXPECT_EQ(as_token(nth(0, nth(1, nth(0, v.head))))->code, 999 - i);
  }
  EXPECT_EQ(statement_level, -1);
}

TEST_F(VhLevels, JoiningStatementLists) {
  token_record* a = new_token(1, "a");
  token_record* b = new_token(2, "b");
  token_record* c = new_token(3, "c");
  yystype_record dest = statement_list(a);
  // The source's tail is followed by a stray cell, which the join cuts off.
  yystype_record src{};
  cons_cell* cb = new_cons(b, new_cons(c, nullptr));
  // The tail is set to the first cell on purpose, although the cell of c still follows it.
  src.head = src.tail = cb;
  nconc_stack_lists(&dest, &src);
  ASSERT_EQ(length(dest.head), 2);
  EXPECT_EQ(nth(1, dest.head), b);
  // The join relinks the source's own cells and copies none, so the new tail is cb itself.
  EXPECT_EQ(dest.tail, cb);
  EXPECT_EQ(cb->cdr, nullptr);
  // Empty source: nothing changes; empty destination: takes the source.
  yystype_record none{};
  nconc_stack_lists(&dest, &none);
  EXPECT_EQ(length(dest.head), 2);
  yystype_record fresh{};
  nconc_stack_lists(&fresh, &dest);
  EXPECT_EQ(fresh.head, dest.head);
  EXPECT_EQ(fresh.tail, dest.tail);
}

TEST_F(VhLevels, ClassPredicates) {
  // The loop runs past both ends of the listed classes, so each unlisted number is checked to give
  // 0 as well.
  for (int c = -1; c <= 33; ++c) {
    const bool forward = c == 6 || c == 10 || c == 13 || c == 16;
    const bool variable = c == 1 || c == 3 || c == 4 || c == 8 || c == 9 || c == 11 || c == 27;
    EXPECT_EQ(forward_idclass(c), forward ? 1 : 0) << c;
    EXPECT_EQ(variable_idclass(c), variable ? 1 : 0) << c;
  }
  // The step from a forward class to its full class isn't constant: 6 goes down by one but 10 goes
  // down by two, so the mapping can't be replaced by a subtraction.
  EXPECT_EQ(convert_forward_idclass(6), 5);
  EXPECT_EQ(convert_forward_idclass(10), 8);
  EXPECT_EQ(convert_forward_idclass(13), 12);
  EXPECT_EQ(convert_forward_idclass(16), 15);
  ::testing::internal::CaptureStderr();
  // A class that isn't forward comes back unchanged, but an internal error is reported and counted
  // as a hard error.
  EXPECT_EQ(convert_forward_idclass(9), 9);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Internal compiler error in \"convert_forward_idclass\".\n      Type class not forward"),
            std::string::npos)
      << err;
  EXPECT_EQ(vc::number_of_hard_errors, 1);
}

}  // namespace
}  // namespace vh
