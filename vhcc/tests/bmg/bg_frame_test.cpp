// The generator's frame in-process: static evaluation, messages and their
// gates, the summary, options, equality and constant tests, names, line
// markers, the statement walk and the removal of line-number heads.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/bmg/bg_test_util.h"
#include "vhcc/tests/sema/vh_sema_env.h"
#include "vhcc/vh_aggregates.h"
#include "vhcc/vh_exprutil.h"
#include "vhcc/vh_slisp.h"

namespace vh {
namespace {

using test::S;
using test::I;
using test::L;

// Builds a wide constant from a string of bits. The digits are passed on as written, so a test can
// also give a value with an unknown bit, such as "10x0" in the equality test.
const_record* W(const char* bits) {
  const_record* c = new_const(CK_WIDE);
  c->wide = gvNew(0, bits, 0);
  return c;
}

// A binding-stack entry for a loop variable, pushed for one test.
struct Bound {
  // The entry points at the value beside it, and binding_stack points at the entry, so both
  // addresses must stay fixed for as long as the object lives. Declare a Bound as a local variable
  // and do not copy or move it.
  binding_entry entry{};
  static_value value{};
  // Fills in the value and the entry before the entry becomes the top of the stack. The iteration
  // defaults to 1 because the message gates treat the first pass of a loop differently from later
  // ones.
  Bound(const char* name, std::int32_t v, std::int32_t iteration = 1) {
    value.tag = SV_INTEGER;
    value.i = v;
    entry.name = S(name);
    entry.value = &value;
    entry.iteration_count = iteration;
    entry.next = binding_stack;
    binding_stack = &entry;
  }
  // Unlinks by restoring the entry that was on top at construction. This is right only when
  // bindings end in reverse order of creation, which block scope guarantees for locals, as for bv
  // and bs in ConstantTestsTable.
  ~Bound() { binding_stack = entry.next; }
};

// Gives every test in the file a common start. Tests that go on to change other globals, such as
// level, conflict, independent or the output files, put them back themselves.
class BgFrame : public ::testing::Test {
 protected:
  // The message gates remember slots and lines, so counters left from an earlier test could
  // silence a message that this one expects. The line number goes back to 0 for the same reason:
  // tests that care about it set their own.
  void SetUp() override {
    test::init_environment();
    reset_bif_message_counters();
    current_line_number = 0;
  }
};

// ---- Static evaluation ----------------------------------------------------

struct EvalCase {
  // Printed when a check fails, since all the rows share the same few expectations.
  const char* what;
  slisp_object* e;
  int tag;  // -1: not static
  // Compared for both integer and boolean results, with a boolean held as 0 or 1. It is ignored
  // when tag is -1.
  std::int32_t value;
};

// Pins which expressions fold and to what. The three extreme literals are not static on their own,
// so the rows build the boundaries by arithmetic: -2147483646 - 2 gives INT32_MIN exactly, and
// 2147483646 + (1 + 1) is 2147483648, which wraps to INT32_MIN. Division and mod truncate toward
// zero, so -7 / 2 is -3 and -5 mod 3 is -2, with the sign of the dividend. A logical operator
// folds with an unknown operand when the known one decides the result.
TEST_F(BgFrame, EvaluateTable) {
  id_record* x = make_id(IC_VARIABLE, S("x"));
  const std::vector<EvalCase> cases = {
      {"true is integer 1", stdpas_true_id, SV_INTEGER, 1},
      {"false is integer 0", stdpas_false_id, SV_INTEGER, 0},
      {"comparison is boolean", L({eq_tok, I(3), I(3)}), SV_BOOLEAN, 1},
      {"2147483647 not static", I(2147483647), -1, 0},
      {"-2147483648 not static", I(INT32_MIN), -1, 0},
      {"-2147483647 not static", I(-2147483647), -1, 0},
      {"and true x: none", L({and_tok, stdpas_true_id, x}), -1, 0},
      {"and false x: boolean 0", L({and_tok, stdpas_false_id, x}), SV_BOOLEAN, 0},
      {"or x true: boolean 1", L({or_tok, x, stdpas_true_id}), SV_BOOLEAN, 1},
      {"nand 0 x: boolean 1", L({nand_tok, I(0), x}), SV_BOOLEAN, 1},
      {"nor x 5: boolean 0", L({nor_tok, x, I(5)}), SV_BOOLEAN, 0},
      {"plus x 1: none", L({plus_tok, x, I(1)}), -1, 0},
      {"5 mod -3", L({mod_tok, I(5), I(-3)}), SV_INTEGER, 2},
      {"-5 mod 3", L({mod_tok, I(-5), I(3)}), SV_INTEGER, -2},
      {"-7 / 2", L({div_tok, I(-7), I(2)}), SV_INTEGER, -3},
      {"1 / 0 not static", L({div_tok, I(1), I(0)}), -1, 0},
      {"1 mod 0 not static", L({mod_tok, I(1), I(0)}), -1, 0},
      {"min / -1", L({div_tok, L({minus_tok, I(-2147483646), I(2)}), I(-1)}), SV_INTEGER, INT32_MIN},
      {"min mod -1", L({mod_tok, L({minus_tok, I(-2147483646), I(2)}), I(-1)}), SV_INTEGER, 0},
      {"max + 1 wraps", L({plus_tok, I(2147483646), L({plus_tok, I(1), I(1)})}), SV_INTEGER, INT32_MIN},
      {"min * -1 wraps", L({star_tok, L({minus_tok, I(-2147483646), I(2)}), I(-1)}), SV_INTEGER, INT32_MIN},
      {"negation of min wraps", L({minus_tok, L({minus_tok, I(-2147483646), I(2)})}), SV_INTEGER, INT32_MIN},
      {"unary minus", L({minus_tok, I(4)}), SV_INTEGER, -4},
      {"not 0", L({not_tok, I(0)}), SV_BOOLEAN, 1},
      {"xor", L({xor_tok, I(3), I(0)}), SV_BOOLEAN, 1},
      {"parenthesis", L({lparen_tok, I(9)}), SV_INTEGER, 9},
      {"negated wide: none", L({minus_tok, W("101")}), -1, 0},
      {"wide = 5 via decimal", L({eq_tok, W("101"), I(5)}), SV_BOOLEAN, 1},
      {"wide /= 4", L({ne_tok, W("101"), I(4)}), SV_BOOLEAN, 1},
      {"wide div: none", L({div_tok, W("101"), W("1")}), -1, 0},
      {"string constant: none", make_string(S("abc")), -1, 0},
      {"unbound variable: none", x, -1, 0},
  };
  for (const EvalCase& c : cases) {
    static_value* v = evaluate(c.e);
    // A null result is how evaluate says that an expression is not static, so these rows have no
    // record to inspect and must skip the checks below.
    if (c.tag < 0) {
      EXPECT_EQ(v, nullptr) << c.what;
      continue;
    }
    // ASSERT rather than EXPECT, because the next lines read through the pointer. A failure here
    // ends the whole table, not just this row.
    ASSERT_NE(v, nullptr) << c.what;
    EXPECT_EQ(v->tag, c.tag) << c.what;
    EXPECT_EQ(v->i, c.value) << c.what;
  }
  // Wide arithmetic stays wide; the result of + of two wide values.
  static_value* sum = evaluate(L({plus_tok, W("0011"), W("0001")}));
  // 3 + 1 = 4 comes back as "0100", so the leading zero of the four-bit operands is kept.
  ASSERT_NE(sum, nullptr);
  ASSERT_EQ(sum->tag, SV_WIDE);
  EXPECT_STREQ(gvToString(0, sum->gv), "0100");
}

TEST_F(BgFrame, EvaluateLoopVariableAndReports) {
  id_record* i = make_id(IC_VARIABLE, S("i"));
  EXPECT_EQ(evaluate(i), nullptr);
  {
    // The inner block limits the binding to these checks. The same identifier gave null just
    // before, so the value 3 can only come from the stack, and i + 1 becomes 4.
    Bound b("i", 3);
    static_value* v = evaluate(L({plus_tok, i, I(1)}));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->i, 4);
    // Compares addresses, not contents. A caller that keeps this result holds a pointer into the
    // binding, which is valid only while the binding exists and shows later changes to it.
    EXPECT_EQ(evaluate(i), &b.value);  // the bound record itself
  }
  // A set expression: error 0 once per line through slot 9; an unknown
  // operator: error 4 through slot 14.
  current_line_number = 7;
  testing::internal::CaptureStderr();
  // Both set expressions give null, but the second is on the same line and slot as the first, so
  // it prints nothing and leaves the counter at 1.
  EXPECT_EQ(evaluate(L({new_token(XLBRACKET, "["), I(1)})), nullptr);
  EXPECT_EQ(evaluate(L({new_token(XLBRACKET, "["), I(2)})), nullptr);
  EXPECT_EQ(evaluate(L({new_token(XABS, "abs"), I(2)})), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " e***bif: Cannot handle set expression at line 7\n"
            " e***bif: Illegal operator is encountered at line 7.\n");
  EXPECT_EQ(total_bif_error_count[9], 1);
  EXPECT_EQ(total_bif_error_count[14], 1);
}

// Checks that constant folding follows evaluate for both the kind and the value of a result. As
// true counts as integer 1, true + 1 folds to integer 2, while 3 < 4 stays boolean.
TEST_F(BgFrame, SemanticFoldingUsesEvaluate) {
  // Integer, boolean and wide results make constants of their kinds; named
  // constants fold through their values; mod truncates.
  const_record* b = const_from_static_expr(L({lt_tok, I(3), I(4)}));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->const_kind, CK_BOOLEAN);
  const_record* t = const_from_static_expr(L({plus_tok, stdpas_true_id, I(1)}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->const_kind, CK_INTEGER);
  EXPECT_EQ(t->value.i, 2);
  id_record* n = make_id(IC_CONSTANT, S("n"));
  // The constant's value is an expression node, and folding reads it through the name: 40 + 2
  // gives 42.
  n->value = I(40);
  const_record* c = const_from_static_expr(L({plus_tok, n, I(2)}));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->value.i, 42);
  const_record* w = const_from_static_expr(L({plus_tok, W("01"), W("01")}));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->const_kind, CK_WIDE);
  // The null that evaluate returns for a zero divisor carries through, so no constant is made.
  EXPECT_EQ(const_from_static_expr(L({div_tok, I(1), I(0)})), nullptr);
}

// ---- Messages ---------------------------------------------------------------

TEST_F(BgFrame, MessageTextsByteForByte) {
  testing::internal::CaptureStderr();
  // The arguments after the message number must match that message's own text in number, order and
  // type: a line here, a name and a line for the hazards, a name and a character for information
  // 5.
  xpt_error(kyp_name, software_name, BIF_WARNING, 3, 5);
  xpt_error(kyp_name, software_name, BIF_WARNING, 9, 6);
  xpt_error(kyp_name, software_name, BIF_ERROR, 11, 7);
  // The text of hazard 1 has no newline at its end, so the next hazard continues on the same
  // output line. The expected string keeps this.
  xpt_error(kyp_name, software_name, BIF_HAZARD, 1, "f", 8);
  xpt_error(kyp_name, software_name, BIF_HAZARD, 0, "g", 9);
  // The character is the plural ending, which turns "error" into "errors" in the output.
  xpt_error(kyp_name, software_name, BIF_INFORMATION, 5, "e", 's');
  // With a null first name the message comes out without its " w***bif: " prefix.
  xpt_error(nullptr, software_name, BIF_WARNING, 17, 10);
  xpt_error(kyp_name, software_name, BIF_WARNING, 18, 1);  // outside the table: nothing
  const std::string stars(84, '*');
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " w***bif: Cannot avoid generating edge condition(s) for temporary variables \n"
            "                  at line 5. Please \"lift\" the deep edge conditions to prevent this from happenning.\n"
            " w***bif: Statement(s) at line 6 cannot be reached \n"
            "                  because the nesting 'if' or 'case' conditions are conflicting.\n"
            " e***bif: The order between the initial value and the final value of the for-loop \n"
            " statement at line 7 is not consistent with that specified by the \n direction indicator.\n"
            " h***bif: Internal error is encountered in procedure `f' due to not an expected object at line 8."
            " h***bif: Internal error is encountered in procedure `g' due to null pointer at line 9.\n"
            " BIF is not generated for `e' due to the existence of errors.\n"
            "Self assignment statement at line 10 is ignored.\n");
  testing::internal::CaptureStderr();
  xpt_error(kyp_name, software_name, BIF_INFORMATION, 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n" + stars + "\n" + stars + "\n");
  // Counts the filled slots of the four tables, as a null text marks an empty one. Adding or
  // removing a message changes the total of 52 and must be matched here.
  int counts[4] = {0, 0, 0, 0};
  for (const msg_record& m : bif_information_msg_table) counts[0] += m.text != nullptr;
  for (const msg_record& m : bif_warning_msg_table) counts[1] += m.text != nullptr;
  for (const msg_record& m : bif_error_msg_table) counts[2] += m.text != nullptr;
  for (const msg_record& m : bif_hazard_msg_table) counts[3] += m.text != nullptr;
  EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 52);
}

// A display function returns 1 when the message may be printed and 0 when the gate is shut. The
// steps depend on one another, because each call can leave a line number behind that decides a
// later one.
TEST_F(BgFrame, GatesOncePerSlotAndLineFirstIterationOnly) {
  current_line_number = 10;
  EXPECT_EQ(display_warning_message(15), 1);
  EXPECT_EQ(display_warning_message(15), 0);  // same slot, same line
  EXPECT_EQ(display_warning_message(13), 1);  // another slot
  current_line_number = 11;
  EXPECT_EQ(display_warning_message(15), 1);  // another line
  {
    Bound second("i", 1, 2);
    current_line_number = 12;
    EXPECT_EQ(display_error_message(1), 0);  // not the first iteration
  }
  EXPECT_EQ(line_no_of_last_error_message[1], 12);
  {
    Bound first("j", 0, 1);
    EXPECT_EQ(display_error_message(1), 0);  // line recorded by the silent pass
    current_line_number = 13;
    EXPECT_EQ(display_error_message(1), 1);
  }
  compute_total_bif_error_and_warning_count();
  EXPECT_EQ(total_bif_warning_count[20], 3);
  EXPECT_EQ(total_bif_error_count[17], 1);
  EXPECT_EQ(check_total_bif_error_count(), 1);
}

// Runs the whole path from gates to counters to summary. Warnings are reported before errors, and
// errors alone make the summary refuse generation; two warnings would not.
TEST_F(BgFrame, SummaryOrderAndPlural) {
  const std::string stars(84, '*');
  const std::string block = "\n" + stars + "\n" + stars + "\n";
  struct Case {
    int warnings, errors;
    // The entire expected error output, so an empty string demands silence. For a single error the
    // plural letter is a blank, which gives "error ." with a space before the period.
    std::string out;
    int refused;
  };
  const std::vector<Case> cases = {
      {0, 0, "", 0},
      {1, 0, "\n >>>>> There is 1 BIF warning.\n", 0},
      {2, 1,
       "\n >>>>> There are 2 BIF warnings.\n\n >>>>> There is 1 BIF error.\n" + block +
           " BIF is not generated for `top' due to the existence of error .\n" + block,
       1},
      {0, 2,
       "\n >>>>> There are 2 BIF errors.\n" + block +
           " BIF is not generated for `top' due to the existence of errors.\n" + block,
       1},
  };
  for (const Case& c : cases) {
    reset_bif_message_counters();
    for (int k = 0; k < c.warnings; ++k) {
      // Each message gets its own line, since a repeat on one line would be stopped by the gate
      // and not counted.
      current_line_number = 100 + k;
      display_warning_message(1);
    }
    for (int k = 0; k < c.errors; ++k) {
      current_line_number = 200 + k;
      display_error_message(2);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(report_bif_summary("top"), c.refused);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.out);
  }
}

// ---- Options ------------------------------------------------------------------

TEST_F(BgFrame, OptionDefaultsAndRescaling) {
  EXPECT_EQ(show_line_number, 1);
  EXPECT_EQ(option_table[1], 1);  // smart renaming
  EXPECT_EQ(cond_normalization_on, 1);
  EXPECT_EQ(use_bif(), 1);
  EXPECT_EQ(get_prefix_notation_for_bit_wise_logical_condition_option(), 1);
  EXPECT_EQ(independent, 0);
  // The argument acts as a share of 50: 25 scales by 0.5 and 50 gives back the initial weights.
  rescale_weight_table(25);
  // Rounded reference values, checked with a tolerance. The exact comparison below instead repeats
  // the product in double and then narrows it to float, so it matches to the last bit.
  const float half[7] = {0.0F, 0.1F, 0.1F, 0.1F, 0.2F, 0.2F, 0.5F};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(weight_table[i], static_cast<float>(static_cast<double>(default_weight_table[i]) * 0.5)) << i;
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(weight_table[i], half[i], 1e-7) << i;
  rescale_weight_table(25);  // again from the initial weights, not halved twice
  EXPECT_NEAR(weight_table[6], 0.5F, 1e-7);
  rescale_weight_table(50);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(weight_table[i], default_weight_table[i]);
  EXPECT_EQ(option_table[0], 1);
  set_bif_optimization_level_option(7);
  EXPECT_EQ(get_bif_optimization_level_option(), 7);
  // The normalization answers that follow are taken at this level, where mode 2 gives 1 and modes
  // 1 and 9 give 0.
  set_bif_optimization_level_option(1000);
  EXPECT_EQ(check_normalization(2), 1);
  EXPECT_EQ(check_normalization(1), 0);
  EXPECT_EQ(check_normalization(9), 0);
}

// ---- Equality and constants -------------------------------------------------

TEST_F(BgFrame, EqualityIsStructuralAndOrdered) {
  id_record* a = make_id(IC_VARIABLE, S("a"));
  // Same name as the first identifier but a different class, to show that the name decides
  // equality and the class does not.
  id_record* a2 = make_id(IC_SIGNAL, S("a"));
  id_record* b = make_id(IC_VARIABLE, S("b"));
  // Carries the number 3 like the integer it is compared with, and is still unequal, so the kind
  // of a constant counts along with its number.
  const_record* e3 = new_const(CK_ENUMLIT);
  e3->position = 3;
  e3->value.i = 3;
  EXPECT_EQ(check_equality(nullptr, nullptr), 1);
  EXPECT_EQ(check_equality(nullptr, I(1)), 0);
  EXPECT_EQ(check_equality(I(1), nullptr), 0);
  // Parentheses are looked through on either side. Operand order and operand count are not
  // forgiven: (a and b) differs from (b and a).
  EXPECT_EQ(check_equality(L({lparen_tok, a}), a), 1);
  EXPECT_EQ(check_equality(a, a2), 1);  // same name
  EXPECT_EQ(check_equality(L({and_tok, a, b}), L({and_tok, b, a})), 0);
  EXPECT_EQ(check_equality(L({and_tok, a, b}), L({and_tok, a, b, a})), 0);
  EXPECT_EQ(check_equality(L({and_tok, a, b}), L({lparen_tok, L({and_tok, a, b})})), 1);
  EXPECT_EQ(check_equality(I(3), I(3)), 1);
  EXPECT_EQ(check_equality(I(3), e3), 0);
  EXPECT_EQ(check_equality(W("1010"), W("1010")), 1);
  testing::internal::CaptureStderr();
  // Wide values with an unknown bit do not equal even an identical copy, and the comparison writes
  // to the error output. The test asks only that something is written, not what.
  EXPECT_EQ(check_equality(W("10x0"), W("10x0")), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

// The two predicates overlap but neither contains the other, so they cannot be swapped. A named
// constant satisfies checkConst alone; true, a boolean record and a bound signal satisfy
// check_constant alone.
TEST_F(BgFrame, ConstantTestsTable) {
  id_record* v = make_id(IC_VARIABLE, S("v"));
  id_record* k = make_id(IC_CONSTANT, S("k"));
  k->value = I(7);
  id_record* s = make_id(IC_SIGNAL, S("s"));
  const_record* boolean = new_const(CK_BOOLEAN);
  const_record* real = new_const(CK_REAL);
  const_record* e = new_const(CK_ENUMLIT);
  e->position = 2;
  Bound bv("v", 5);
  Bound bs("s", 6);
  struct Row {
    const char* what;
    slisp_object* x;
    int checkConst_result, check_constant_result;
  };
  const std::vector<Row> rows = {
      {"wide", W("10"), 1, 1},
      {"integer", I(4), 1, 1},
      {"enumeration literal", e, 1, 1},
      {"boolean record", boolean, 0, 1},
      {"real", real, 0, 0},
      {"true", stdpas_true_id, 0, 1},
      {"bound variable", v, 1, 1},
      {"other bound identifier", s, 0, 1},
      {"constant identifier", k, 1, 0},
      {"(- 5)", L({minus_tok, I(5)}), 1, 1},
      {"(+ (- 2))", L({plus_tok, L({minus_tok, I(2)})}), 1, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(checkConst(r.x), r.checkConst_result) << r.what;
    EXPECT_EQ(check_constant(r.x), r.check_constant_result) << r.what;
  }
  EXPECT_EQ(checkConst(nullptr), 0);
  EXPECT_EQ(get_constant(stdpas_false_id), 0);
  EXPECT_EQ(get_constant(I(12)), 12);
  // An enumeration literal yields its position, which is set to 2 above.
  EXPECT_EQ(get_constant(e), 2);
  EXPECT_EQ(get_constant(v), 5);
  // -9999 stands for "no value" here. It is also the answer for (- 1), although both predicates
  // accept the signed form (- 5), so a 1 from a predicate does not promise a usable number from
  // get_constant.
  EXPECT_EQ(get_constant(make_id(IC_VARIABLE, S("u"))), -9999);
  EXPECT_EQ(get_constant(L({minus_tok, I(1)})), -9999);
}

// ---- Names ------------------------------------------------------------------------

TEST_F(BgFrame, NamesAndElementIndices) {
  EXPECT_STREQ(get_id_before_index("x__3"), "x");
  EXPECT_STREQ(get_id_before_index("x(3)"), "x");
  EXPECT_STREQ(get_id_before_index("x"), "x");
  std::int32_t index = -1;
  // The index comes back through the pointer and the return value says whether there was one. Both
  // spellings work: d__12 gives 12 and d(4) gives 4.
  EXPECT_EQ(check_signal_bit_and_get_index(make_id(IC_SIGNAL, S("d__12")), &index), 1);
  EXPECT_EQ(index, 12);
  EXPECT_EQ(check_signal_bit_and_get_index(make_id(IC_SIGNAL, S("d(4)")), &index), 1);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(check_signal_bit_and_get_index(make_id(IC_SIGNAL, S("d")), &index), 0);
  EXPECT_EQ(check_veri_bus_or_port(make_id(IC_PORT, S("VERI_BUS3_x")), "VERI_BUS"), 1);
  EXPECT_EQ(check_veri_bus_or_port(make_id(IC_PORT, S("x")), "VERI_BUS"), 0);

  names_base_node* root = initialize_root_of_names_base();
  id_record* n = make_id(IC_VARIABLE, S("Count"));
  // The first use of a name records its owner and is no conflict. Case is ignored for owner and
  // name alike, so P1 with "count" is the same owner again, while p2 with "Count" clashes.
  EXPECT_EQ(check_name_conflict("p1", n, root, 0), 0);
  EXPECT_EQ(check_name_conflict("P1", make_id(IC_VARIABLE, S("count")), root, 0), 0);
  EXPECT_EQ(check_name_conflict("p2", n, root, 0), 1);
  EXPECT_EQ(check_name_conflict("p2", n, root, 1), 1);
  ASSERT_NE(id_in_subprogram_name_base, nullptr);
  EXPECT_STREQ(id_in_subprogram_name_base->owner, "p1");
  // With "Count" already entered, one name sorts before it and one after, so the lookups below
  // have more than the root to search.
  check_name_conflict("p1", make_id(IC_VARIABLE, S("alpha")), root, 0);
  check_name_conflict("p1", make_id(IC_VARIABLE, S("zeta")), root, 0);
  // The lookup takes a list and finds the tree in its second element, hence the cast and the null
  // neighbours.
  slisp_object* bases = L({nullptr, reinterpret_cast<slisp_object*>(root), nullptr});
  EXPECT_NE(bg_lookup_name_in_namebase("ZETA", bases), nullptr);
  EXPECT_EQ(bg_lookup_name_in_namebase("omega", bases), nullptr);
}

// The joined name is 700 + 4 + 900 = 1604 characters long and must come back uncut, so the result
// cannot rest on a small fixed buffer.
TEST_F(BgFrame, RenameLongNamesWhole) {
  names_base_node* root = initialize_root_of_names_base();
  const std::string prefix(700, 'p');
  const std::string name(900, 'n');
  char* saved_process = current_process_name;
  current_process_name = S("other");
  // The name is entered for "owner" while the current process is "other", so the renaming meets a
  // name that belongs to someone else.
  check_name_conflict("owner", make_id(IC_VARIABLE, S(name)), root, 0);
  char* renamed = bif_rename(make_id(IC_VARIABLE, S(name)), prefix.c_str(), root);
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(std::string(renamed), prefix + "____" + name);
  // Signals keep their name; a missing identifier is internal error 0.
  EXPECT_STREQ(bif_rename(make_id(IC_SIGNAL, S("n")), "p", root), "n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(bif_rename(nullptr, "p", root), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("`bif_rename' due to null pointer"), std::string::npos);
  current_process_name = saved_process;
}

// An element port is resolved by cutting the index off its name and looking up the rest in the
// port's declaring scope. A single underscore, a missing index and a missing base name all give
// null.
TEST_F(BgFrame, PortElementNames) {
  scope_record* scope = new_scope();
  scope->outer = predefined_VHDL_scope;
  id_record* x = make_id(IC_PORT, S("x"));
  insert_id(scope, x);
  const std::string long_base(600, 'q');
  id_record* q = make_id(IC_PORT, S(long_base));
  insert_id(scope, q);
  struct Row {
    std::string name;
    id_record* vector;
    std::int32_t index;
  };
  const std::vector<Row> rows = {
      {"x(3)", x, 3},        {"x__3", x, 3},  {"x__-3", x, -3}, {"x_3", nullptr, 0},
      {"x__", nullptr, 0},   {"__3", nullptr, 0}, {"123", nullptr, 0}, {"", nullptr, 0},
      {long_base + "__7", q, 7},
  };
  for (const Row& r : rows) {
    id_record* port = make_id(IC_PORT, S(r.name));
    // The vector is searched for from this scope, so the port must carry it before the call.
    port->decl_scope = scope;
    // A value that no row expects, so an index that was never stored shows up as 99.
    std::int32_t i = 99;
    EXPECT_EQ(find_port_element_vector(port, &i), r.vector) << r.name;
    if (r.vector) {
      EXPECT_EQ(i, r.index) << r.name;
    }
  }
}

// ---- Statements and line markers --------------------------------------------

using test::MainStream;

// Covers a plain marker, a marker inside nested subprogram calls and the switched-off state, all
// in one output string.
TEST_F(BgFrame, LineMarkers) {
  MainStream m;
  current_line_number = 42;
  fprintf_line_number_in_main_program_section();
  subprogram_invocation_line_number_stack[0] = 10;
  subprogram_invocation_line_number_stack[1] = 20;
  // The top is the index of the last entry in use, so 1 means two entries and -1 means empty. The
  // marker lists the call lines from the outermost in and then the current line: 10, 20, 42.
  subprogram_invocation_line_number_stack_top = 1;
  fprintf_line_number_in_main_program_section();
  subprogram_invocation_line_number_stack_top = -1;
  no_line_number();
  fprintf_line_number_in_main_program_section();
  // no_line_number turned markers off, which is why the third call printed nothing. Turning them
  // on again keeps later tests from losing theirs.
  show_line_number = 1;
  EXPECT_EQ(m.text(), " # line 42 # line 10, 20, 42");
}

TEST_F(BgFrame, StatementWalkAndUnreachableStatements) {
  MainStream m;
  slisp_object* assign = L({I(30), assign_tok, make_id(IC_VARIABLE, S("a")), I(1)});
  // Cleared so that a value seen after the call must have been stored by it.
  last_statement = nullptr;
  EXPECT_EQ(generate_statement(assign), assign);
  EXPECT_EQ(current_line_number, 30);
  EXPECT_EQ(last_statement, as_cons(assign)->cdr);  // the statement after its marker
  // Under a conflicting level: warning 9 once, nothing generated.
  not_reachable_at_line = 0;
  level = 2;
  // With level at 2, this flag is enough to make every statement below unreachable.
  conflict[1] = 1;
  last_statement = nullptr;
  testing::internal::CaptureStderr();
  generate_statement(L({I(50), assign_tok, I(1), I(2)}));
  generate_statement(L({I(49), assign_tok, I(1), I(2)}));
  generate_statement(L({I(50), assign_tok, I(1), I(2)}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " w***bif: Statement(s) at line 50 cannot be reached \n"
            "                  because the nesting 'if' or 'case' conditions are conflicting.\n");
  EXPECT_EQ(last_statement, nullptr);
  EXPECT_EQ(not_reachable_at_line, 50);
  level = 0;
  conflict[1] = 0;
  // A string head is nothing; a type head is internal error 1.
  generate_statement(L({make_string(S("s")), I(1)}));
  testing::internal::CaptureStderr();
  // This statement has no line number in front, so the report uses the line left by the last one
  // that had, which is 50 even though that statement was never generated.
  generate_statement(L({ptr2int, I(1)}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " h***bif: Internal error is encountered in procedure `generate_statement' due to not an expected "
            "object at line 50.");
  // Only the reachable assignment printed.
  EXPECT_EQ(m.text(), "a = 1 ; # line 30\n");
  slisp_object* node = L({c_or_bif_tok, I(1), I(2)});
  // Positions count from 0, so this is the second alternative. A node with one alternative, or
  // something that is not a list, comes back unchanged.
  EXPECT_EQ(get_exp_for_bif(node), nth(2, node));
  slisp_object* two = L({c_or_bif_tok, I(1)});
  EXPECT_EQ(get_exp_for_bif(two), two);
  EXPECT_EQ(get_exp_for_bif(stdpas_true_id), stdpas_true_id);
}

TEST_F(BgFrame, MemoryAllocationLineAndRegisterCounts) {
  MainStream m;
  FILE* saved = memory_allocation_file;
  // Sends the allocation line to the captured stream. The saved file is put back straight after
  // the call, because the stream belongs to this test.
  memory_allocation_file = m.file();
  number_of_actual_registers = 2;
  number_of_new_registers = 1;
  number_of_pseudo_registers = 0;
  number_of_signals = 0;
  number_of_variables = 3;
  number_of_inputs = 4;
  number_of_outputs = 2;
  number_of_bidirections = 0;
  temp_count = 1;
  generate_memory_allocation();
  memory_allocation_file = saved;
  EXPECT_EQ(m.text(), "0 3 12 \n");
  // A vector 7 downto 4 counts one word, or 8 as unrelated bits; a
  // generator temporary always one.
  id_record* v = make_id(IC_VARIABLE, S("v"));
  v->type = build_vector_type(7, 4, ptr2bit_vector);
  id_record* t = make_id(IC_TEMP, S("t"));
  t->type = v->type;
  t->mark = 1;
  // A list of declaration groups, each made of its identifiers followed by their type.
  slisp_object* list = L({L({L({v, t}), v->type})});
  EXPECT_EQ(count_register(list), 2);
  EXPECT_EQ(count_register_id(list), 2);
  EXPECT_EQ(count_reg(list), 2);
  independent = 1;
  // Eight for the vector and one for the temporary. The vector 7 downto 4 has four elements, so
  // the eight is counted from its upper bound (7 + 1), not from its length.
  EXPECT_EQ(count_register(list), 9);
  independent = 0;
}

// Line numbers are taken out at every depth, including the statement nested in the if. Several in
// a row, as in s2, all go.
TEST_F(BgFrame, DeleteLineNumbers) {
  id_record* a = make_id(IC_VARIABLE, S("a"));
  slisp_object* s1 = L({I(3), assign_tok, a, I(1)});
  slisp_object* s2 = L({I(4), I(5), assignment_tok, a, I(0)});
  slisp_object* block = L({begin_tok, s1, L({if_tok, a, L({I(6), assign_tok, a, I(2)})})});
  slisp_object* out = delete_line_number(block);
  // The list is edited in place and keeps its first cell when that is not a line number. When it
  // is one, as in s2, the result starts at a later cell, so callers must use the returned pointer.
  EXPECT_EQ(out, block);
  EXPECT_EQ(op(nth(1, block)), XASSIGN);
  EXPECT_EQ(op(nth(2, nth(2, block))), XASSIGN);
  EXPECT_EQ(op(delete_line_number(s2)), XASSIGNMENT);
  EXPECT_EQ(delete_line_number(nullptr), nullptr);
  id_record* label = make_id(IC_LABEL, S("l"));
  slisp_object* labelled = L({label, I(8), assign_tok, a, I(1)});
  delete_line_number(labelled);
  // After a label the line number is the second element, and removing it moves the operator up to
  // position 1.
  EXPECT_EQ(nth(1, labelled), assign_tok);
  // A long chain of line-number heads takes no stack.
  slisp_object* chain = L({assign_tok, a, I(1)});
  // Puts 200000 numbers in front of one assignment. Handling each by a recursive call could
  // exhaust the stack, so the heads have to be skipped in a loop.
  for (int k = 0; k < 200000; ++k) chain = new_cons(I(k), chain);
  EXPECT_EQ(op(delete_line_number(chain)), XASSIGN);
}

}  // namespace
}  // namespace vh
