// Constant expressions: the integer evaluator and the delay evaluator.
#include "vlcc/vc_eval.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_flat.h"
#include "vlcc/tests/vc_test_util.h"
#include "lib/vcmsg/vcmalloc.h"

namespace {

using namespace vctest;
using vc::vc_eval_delexpr;
using vc::vc_eval_expr;

// Builds small expression trees with the vctest helpers and checks two evaluators on them.
// vc_eval_expr gives a 32-bit integer and serves ranges and parameters, while vc_eval_delexpr
// gives a double and also takes an instance node, whose parameter overrides it applies. Messages
// are part of the expected behaviour, so many tests capture stderr or stdout around the calls. The
// file name, line number and hard error count are global state, which tests set or read before
// evaluating.
class VcEval : public VcFixture {};

TEST_F(VcEval, IntegerArithmeticWrapsAndTruncates) {
  struct Case {
    vc::vc_expr* e;
    int value;
  };
  // Division truncates toward zero, so -7 / 2 is -3 with remainder -1. Shift counts are taken
  // modulo 32, so 1 << 33 equals 1 << 1, which is 2, and right shifts keep the sign. INT_MIN / -1
  // would overflow in plain C++ but must wrap here to INT_MIN. A full min:typ:max triple counts as
  // 0, whereas one without its middle operand gives the first.
  const Case cases[] = {
      {bin(vc::EX_DIV, num(-7), num(2)), -3},
      {bin(vc::EX_MOD, num(-7), num(2)), -1},
      {bin(vc::EX_SHL, num(1), num(33)), 2},
      {bin(vc::EX_SHR, num(-8), num(1)), -4},
      {bin(vc::EX_SHL, num(1), num(-1)), INT_MIN},  // -1 taken modulo 32 is 31
      {bin(vc::EX_ADD, num(INT_MAX), num(1)), INT_MIN},
      {bin(vc::EX_MUL, num(65536), num(65536)), 0},
      {bin(vc::EX_DIV, num(INT_MIN), num(-1)), INT_MIN},
      {bin(vc::EX_MOD, num(INT_MIN), num(-1)), 0},
      {un(vc::EX_UMINUS, num(INT_MIN)), INT_MIN},
      {un(vc::EX_UMINUS, num(5)), -5},
      {un(vc::EX_UPLUS, num(5)), 5},
      {un(vc::EX_LNOT, num(0)), 1},
      {un(vc::EX_LNOT, num(3)), 0},
      {un(vc::EX_BNOT, num(0)), -1},
      {bin(vc::EX_SUB, num(3), num(5)), -2},
      {bin(vc::EX_LT, num(-1), num(0)), 1},
      {bin(vc::EX_LE, num(2), num(2)), 1},
      {bin(vc::EX_GT, num(-1), num(0)), 0},
      {bin(vc::EX_GE, num(1), num(2)), 0},
      {bin(vc::EX_EQ, num(4), num(4)), 1},
      {bin(vc::EX_CASEEQ, num(4), num(5)), 0},
      {bin(vc::EX_NE, num(4), num(5)), 1},
      {bin(vc::EX_CASENE, num(4), num(4)), 0},
      {bin(vc::EX_BAND, num(12), num(10)), 8},
      {bin(vc::EX_BOR, num(12), num(10)), 14},
      {bin(vc::EX_BXOR, num(12), num(10)), 6},
      {bin(vc::EX_BXNOR, num(12), num(10)), ~6},
      {bin(vc::EX_LOR, num(0), num(7)), 1},
      {tri(vc::EX_COND, num(0), num(1), num(2)), 2},
      {tri(vc::EX_COND, num(9), num(1), num(2)), 1},
      {real(2.9), 2},
      {real(-2.9), -2},
      {bits("00001000"), 8},              // 8'd8
      {bits("1x0z1"), 0b10001},            // unknown bits count as 0
      {bits("1111111111111111111111111111111111"), -1},  // low 32 bits kept
      {tri(vc::EX_MINTYPMAX, num(1), num(2), num(3)), 0},
      {tri(vc::EX_MINTYPMAX, num(1), nullptr, num(3)), 1},
      {vc::make_text_expr(vc::EX_STRING, "abc"), 0},
      {nullptr, 0},
  };
  // The failure text shows the expression kind, or -1 for the null expression, to tell the cases
  // apart.
  for (const Case& c : cases) EXPECT_EQ(vc_eval_expr(c.e), c.value) << (c.e ? c.e->kind : -1);
}

TEST_F(VcEval, ParametersAreFollowedToTheEnd) {
  vc::vc_id* p = parameter("P", num(4));
  vc::vc_id* q = parameter("Q", ref(p));
  // makerange evaluates its bounds itself. Q leads to P, which is 4, so the left bound is 4 - 1 =
  // 3.
  vc::vc_range* r = vc::makerange(bin(vc::EX_SUB, ref(q), num(1)), num(0));
  EXPECT_EQ(r->left_value, 3);
  EXPECT_EQ(r->right_value, 0);
  vc::vc_id* w = parameter("W", bits("00001000"));
  EXPECT_EQ(vc_eval_expr(ref(w)), 8);
  vc::vc_id* s = vc::makeid("S", vc::ID_SPECPARAM);
  // A specparam keeps its value in the same field as a parameter, so the evaluator follows both
  // alike.
  vc::param_of(s)->value = num(6);
  EXPECT_EQ(vc_eval_expr(ref(s)), 6);
}

TEST_F(VcEval, VariablesWarnAndCountZero) {
  vc::vc_id* a = vc::makeid("a", vc::ID_NET);
  // The warning prefix is made from these two globals, so they are fixed before the exact text is
  // compared.
  vc::current_input_file = "t.v";
  vc::yylineno = 3;
  testing::internal::CaptureStderr();
  EXPECT_EQ(vc_eval_expr(ref(a)), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "`t.v', line 3, WARNING:  expression with variables  not supported - ignored\n");
  // The second operand of && and || is not looked at when the first decides.
  testing::internal::CaptureStderr();
  EXPECT_EQ(vc_eval_expr(bin(vc::EX_LAND, num(0), ref(a))), 0);
  EXPECT_EQ(vc_eval_expr(bin(vc::EX_LOR, num(1), ref(a))), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(VcEval, ReductionsSayWhatTheyDo) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(vc_eval_expr(un(vc::EX_RAND, bits("1111"))), 1);
  EXPECT_EQ(vc_eval_expr(un(vc::EX_ROR, bits("0000"))), 0);
  // 0110 has two ones, so its exclusive-or is 0 and the inverted reduction is 1.
  EXPECT_EQ(vc_eval_expr(un(vc::EX_RXNOR, bits("0110"))), 1);
  EXPECT_EQ(vc_eval_expr(un(vc::EX_RNAND, num(-1))), 0);
  EXPECT_EQ(vc_eval_expr(un(vc::EX_RNOR, num(0))), 1);
  std::string expected;
  // The notice goes to stdout without a newline, so five evaluations leave five copies run
  // together.
  for (int i = 0; i < 5; ++i) expected += "reduction on constant";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST_F(VcEval, DivisionByZeroIsReportedAndZero) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(vc_eval_expr(bin(vc::EX_DIV, num(1), num(0))), 0);
  EXPECT_EQ(vc_eval_expr(bin(vc::EX_MOD, num(1), num(0))), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("division by zero"), std::string::npos);
}

TEST_F(VcEval, AParameterDefinedByItselfEndsWithAnError) {
  // The parameter is created without a value because its expression needs a reference to the
  // parameter itself. The next line closes the loop.
  vc::vc_id* p = parameter("P", nullptr);
  vc::param_of(p)->value = bin(vc::EX_ADD, ref(p), num(1));
  // The count is compared with its value before the call, so errors counted earlier do not matter.
  // The cycle must add exactly one, not one per level of recursion.
  int hard = vc::get_hard_error_count();
  testing::internal::CaptureStderr();
  vc_eval_expr(ref(p));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("parameter `P' depends on its own value"), std::string::npos);
  EXPECT_EQ(vc::get_hard_error_count(), hard + 1);
}

TEST_F(VcEval, SelectsInConstantsEndTheRun) {
  vc::vc_id* v = vc::makeid("v", vc::ID_NET);
  vc::vc_expr* sel = vc::makeexpr(vc::EX_BITSELECT, 0, 0, nullptr, nullptr, nullptr);
  (void)v;
  // Evaluating a select ends the process, so EXPECT_EXIT runs it in a child process and checks the
  // exit code and the message.
  EXPECT_EXIT(vc_eval_expr(sel), testing::ExitedWithCode(1), "expression with variables");
  vc::vc_expr* part = vc::makeexpr(vc::EX_PARTSELECT, 0, 0, nullptr, nullptr, nullptr);
  // The select is an operand here, which shows that a nested one ends the run as well. The empty
  // pattern matches any output, so only the exit code counts.
  EXPECT_EXIT(vc_eval_expr(bin(vc::EX_ADD, num(1), part)), testing::ExitedWithCode(1), "");
}

// A module instance node whose instance instantiates a module named `name`.
vc::xpModInst* node(const char* module_name, vc::xpModInst* parent) {
  auto* m = vc::vcnew<vc::xpModInst>();
  m->instance = vc::makeid("u", vc::ID_MODULE_INSTANCE);
  // The module name is reached through the instance and its master. The delay evaluator uses it
  // when it reports an error.
  vc::inst_of(m->instance)->master = vc::makeid(module_name, vc::ID_MODULE);
  // An empty dictionary means no overrides, so parameters keep their declared values.
  m->parameters = makedict();
  m->parent = parent;
  return m;
}

TEST_F(VcEval, DelaysUseTheInstanceOverrides) {
  vc::vc_id* p = parameter("P", num(4));
  vc::vc_expr* delay = bin(vc::EX_MUL, ref(p), real(1.5));
  vc::xpModInst* top = node("top", nullptr);
  vc::xpModInst* plain = node("cell", top);
  vc::xpModInst* overridden = node("cell", top);
  dict_insert("P", overridden->parameters, vc::make_oparam(top, num(2)));
  // Without an override P is 4 and the delay is 4 * 1.5 = 6. The override of 2 gives 3.
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(plain, delay), 6.0);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(overridden, delay), 3.0);
  // An override is evaluated in its own context: the parent's P here.
  vc::xpModInst* child = node("leaf", overridden);
  dict_insert("P", child->parameters, vc::make_oparam(overridden, bin(vc::EX_ADD, ref(p), num(1))));
  // The override P + 1 belongs to the parent node, where P is 2, so the result is 3. Using the
  // declared value 4 would give 5, and evaluating it in the child would make P refer to itself.
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(child, ref(p)), 3.0);
}

TEST_F(VcEval, DelayArithmetic) {
  vc::xpModInst* top = node("top", nullptr);
  // Delays divide as real numbers, so 7 / 2 is 3.5 where the integer evaluator would give 3.
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, bin(vc::EX_DIV, num(7), num(2))), 3.5);
  // The remainder is still an integer operation: -7.9 is cut to -7, and -7 modulo 2 is -1.
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, bin(vc::EX_MOD, real(-7.9), num(2))), -1.0);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, bin(vc::EX_SUB, num(1), real(0.25))), 0.75);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, un(vc::EX_UMINUS, real(2.5))), -2.5);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, tri(vc::EX_COND, real(0.0), num(1), num(2))), 2.0);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, tri(vc::EX_MINTYPMAX, num(1), num(2), num(3))), 0.0);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, tri(vc::EX_MINTYPMAX, num(1), nullptr, nullptr)), 1.0);
}

TEST_F(VcEval, UnsupportedDelayExpressionsAreCountedErrors) {
  vc::xpModInst* top = node("alu", nullptr);
  // Clearing the counters lets the test expect exactly 4 below, one for each unsupported
  // expression.
  vc::reset_error_counts();
  testing::internal::CaptureStderr();
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, bin(vc::EX_BAND, num(1), num(3))), 0.0);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, bits("101")), 0.0);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, ref(vc::makeid("n", vc::ID_NET))), 0.0);
  EXPECT_DOUBLE_EQ(vc_eval_delexpr(top, bin(vc::EX_DIV, num(1), num(0))), 0.0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(vc::get_hard_error_count(), 4);
  // Only the first line is compared in full. It comes from the bitwise and, and names the module
  // of the node passed in.
  EXPECT_EQ(err.substr(0, err.find('\n') + 1),
            "KYP/VLCC ERROR: unsupported delay expression (in module `alu')\n");
}

}  // namespace
