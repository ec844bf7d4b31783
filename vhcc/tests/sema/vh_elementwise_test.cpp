// Element-wise expressions, concatenation and widths on trees built here,
// against the index rule: element i is the i-th element in written order.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/gv/gv_value.h"
#include "vhcc/tests/sema/vh_instance_printer.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_decl_actions.h"
#include "vhcc/vh_elementwise.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

using test::named;
using test::list_of;
using test::object;
using test::object_text;

// Elements are numbered from 1 in written order. The named unit scope gives signal references a
// process-like scope of their own in which to find or make elements.
class VhElementwise : public ::testing::Test {
 protected:
  void SetUp() override {
    test::init_environment();
    test::open_program_scope();
    test::open_unit_scope("proc");
  }
  void TearDown() override {
    // The bounds of the assignment target are globals, and the aggregate test sets them to 7 and
    // 0. Left so, they would shift the choices in later tests.
    current_left = current_right = 1;
    currentscope = pofscope = predefined_VHDL_scope;
  }
};

TEST_F(VhElementwise, ElementIOfEveryShapeFollowsTheIndexRule) {
  for (bool down : {true, false}) {
    const int l = down ? 5 : 2, r = down ? 2 : 5;
    // Both passes declare in the same scope, so the suffix keeps the second pass from redeclaring
    // v and s.
    const std::string sfx = down ? "d" : "u";
    id_record* v = object("v" + sfx, IC_VARIABLE, build_vector_type(l, r, ptr2bit_vector));
    id_record* s = object("s" + sfx, IC_SIGNAL, build_vector_type(l, r, ptr2bit_vector));
    // Selects elements 3 and 4, with the bounds stored low first in both directions.
    slisp_object* slice = list_of({slisp_ArrayRef_id, s, list_of({down ? downto_tok : to_tok, make_integer(3), make_integer(4)})});
    for (int i = 1; i <= 4; ++i) {
      // Turns the position into the index: for i = 2 it is 5 - 1 = 4 going down and 2 + 1 = 3
      // going up. A variable then gives a z_extract with both bounds equal to k, a signal the
      // identifier of the element.
      const int k = down ? l - (i - 1) : l + (i - 1);
      EXPECT_EQ(object_text(replace_expression(v, i)),
                "(" + std::string(z_extract_id->name) + " v" + sfx + " " + std::to_string(k) + " " + std::to_string(k) + ")");
      EXPECT_EQ(object_text(replace_expression(s, i)), "s" + sfx + "(" + std::to_string(k) + ")");
      id_record* e = as_id(replace_expression(s, i));
      EXPECT_EQ(e->decl_scope, currentscope);  // the process's copy, marked read
      EXPECT_EQ(e->sub_level & 2, 2);
      if (i <= 2) {
        // The slice has two elements. The first is index 4 when written downto and index 3 when
        // written to.
        const int sk = down ? 4 - (i - 1) : 3 + (i - 1);
        // The call works on a copy, so the next round starts from the same tree even if the
        // argument is rewritten in place.
        EXPECT_EQ(object_text(replace_expression(copy(slice), i)), "s" + sfx + "(" + std::to_string(sk) + ")");
      }
      // A bit read of a slice of the variable: (z_extract v 4 3) written 4 downto 3.
      slisp_object* bits = list_of({z_extract_id, v, make_integer(4), make_integer(3)});
      if (i <= 2) {
        // nth counts from 0, so item 2 is the first bound after the operator and the variable. It
        // runs 4, 3 in both passes, since the order here comes from the z_extract and not from the
        // type of v.
        EXPECT_EQ(object_text(nth(2, replace_expression(copy(bits), i))), std::to_string(4 - (i - 1)));
      }
    }
  }
}

TEST_F(VhElementwise, OperatorsAggregatesAndConstants) {
  id_record* a = object("a", IC_VARIABLE, build_vector_type(3, 0, ptr2bit_vector));
  id_record* b = object("b", IC_VARIABLE, build_vector_type(3, 0, ptr2bit_vector));
  const std::string x = z_extract_id->name;
  // The operator is kept and its operands are replaced one by one: element 1 of 3 downto 0 is
  // index 3 on both sides, element 4 is index 0.
  slisp_object* both = list_of({and_tok, a, b});
  EXPECT_EQ(object_text(replace_expression(copy(both), 1)), "(and (" + x + " a 3 3) (" + x + " b 3 3))");
  EXPECT_EQ(object_text(replace_expression(copy(both), 4)), "(and (" + x + " a 0 0) (" + x + " b 0 0))");
  EXPECT_EQ(object_text(replace_expression(list_of({not_tok, list_of({lparen_tok, a})}), 2)),
            "(not (( (" + x + " a 2 2)))");
  // Addition has no meaning element by element, and an integer has no elements. Null tells the
  // caller that no such form exists.
  EXPECT_EQ(replace_expression(list_of({plus_tok, a, b}), 1), nullptr);
  EXPECT_EQ(replace_expression(make_integer(5), 1), nullptr);
  // Named aggregates against the target 7 downto 0.
  current_left = 7;
  current_right = 0;
  id_record* p = object("p", IC_VARIABLE, ptr2bit);
  id_record* q = object("q", IC_VARIABLE, ptr2bit);
  // An aggregate is rparen_tok followed by pairs of a choice list and a value. With the target 7
  // downto 0, element 1 has index 7 and takes p, element 2 has index 6 and falls to others.
  slisp_object* seven_first =
      list_of({rparen_tok, new_cons(list_of({make_integer(7)}), p), new_cons(list_of({others_tok}), q)});
  EXPECT_EQ(replace_expression(seven_first, 1), p);
  EXPECT_EQ(replace_expression(seven_first, 2), q);
  slisp_object* others_first =
      list_of({rparen_tok, new_cons(list_of({others_tok}), q), new_cons(list_of({make_integer(7)}), p)});
  // The pairs are matched in written order, so a leading others takes index 7 before its own
  // choice is reached.
  EXPECT_EQ(replace_expression(others_first, 1), q);
  // A null choice list marks positional values: p, p serve elements 1 and 2. The named range 0 to
  // 3 covers elements 5 to 8.
  slisp_object* positional = list_of({rparen_tok, new_cons(nullptr, list_of({p, p})),
                                      new_cons(list_of({list_of({to_tok, make_integer(0), make_integer(3)})}), q)});
  EXPECT_EQ(replace_expression(positional, 2), p);
  EXPECT_EQ(replace_expression(positional, 3), nullptr);  // index 5: no choice covers it
  EXPECT_EQ(replace_expression(positional, 8), q);        // index 0
}

TEST_F(VhElementwise, ConcatenationInWrittenOrder) {
  id_record* a = object("a", IC_VARIABLE, ptr2bit);
  id_record* b = object("b", IC_VARIABLE, build_vector_type(1, 0, ptr2bit_vector));
  const std::string x = z_extract_id->name;
  yystype_record l{}, r{};
  l.head = new_cons(a, nullptr);
  r.head = new_cons(b, nullptr);
  // A scalar contributes itself and a vector one item per element, leftmost first, under a leading
  // lparen_tok.
  EXPECT_EQ(object_text(concat(&l, &r)), "(( a (" + x + " b 1 1) (" + x + " b 0 0))");
  const_record* bits = new_const(CK_WIDE);
  bits->wide = gvNew(2, "1010", 0);
  yystype_record w{};
  w.head = new_cons(bits, nullptr);
  yystype_record left_list{};
  // The left operand is itself the result of a concat. Its items are spliced in, not nested, so a
  // chain of & stays one flat list.
  left_list.head = concat(&l, &r);
  EXPECT_EQ(object_text(concat(&left_list, &w)), "(( a (" + x + " b 1 1) (" + x + " b 0 0) 1 0 1 0)");
  // concat splits a wide constant into its digits, but replace_expression gives no element for it.
  EXPECT_EQ(replace_expression(bits, 1), nullptr);
}

TEST_F(VhElementwise, Widths) {
  EXPECT_EQ(vector_width(build_vector_type(7, 0, ptr2bit_vector)), 8);
  // This range has 2^31 elements, one more than an int can hold, so the width stops at INT_MAX.
  EXPECT_EQ(vector_width(build_vector_type(0, 2147483647, ptr2bit_vector)), INT_MAX);
  // An unconstrained vector and a missing type give INT_MAX too, so that value cannot be taken as
  // a real number of elements.
  EXPECT_EQ(vector_width(ptr2bit_vector), INT_MAX);
  EXPECT_EQ(vector_width(nullptr), INT_MAX);
  // A vector wider than the dialect allows gives no elements.
  id_record* big = object("big", IC_VARIABLE, build_vector_type(0, 2000000, ptr2bit_vector));
  yystype_record l{}, r{};
  l.head = new_cons(big, nullptr);
  r.head = new_cons(make_integer(1), nullptr);
  // The vector of 2000001 elements adds nothing, while the right operand is still taken.
  EXPECT_EQ(object_text(concat(&l, &r)), "(( 1)");
}

// A left-deep chain of 10^5 and operands takes no machine stack.
TEST_F(VhElementwise, LongOperatorChains) {
  id_record* a = object("a", IC_VARIABLE, build_vector_type(3, 0, ptr2bit_vector));
  slisp_object* e = a;
  // Nests on the left: each round makes the tree so far the first operand of a new and. A walk
  // that recursed into that operand would go 100000 calls deep.
  for (int k = 0; k < 100000; ++k) e = list_of({and_tok, e, a});
  slisp_object* bit = replace_expression(e, 2);
  ASSERT_NE(bit, nullptr);
  slisp_object* leftmost = bit;
  int depth = 0;
  // Follows the first operand down with a loop, so the check itself needs no deep stack either.
  // Just the leaf is printed at the end, whose index is 3 - (2 - 1) = 2.
  while (as_cons(leftmost) && as_cons(leftmost)->car == and_tok) {
    leftmost = nth(1, leftmost);
    ++depth;
  }
  EXPECT_EQ(depth, 100000);
  EXPECT_EQ(object_text(nth(2, leftmost)), "2");
}

}  // namespace
}  // namespace vh
