// Expressions: hand-worked evaluation cases, text form, recursion on a
// chain, dependency marking, installation and the node pool's reference
// counts (under ASan).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tester/spec/spec_expr.h"
#include "tester/spec/spec_variable.h"

namespace {

// Builds expression trees node by node, without the parser, then evaluates, prints, checks and
// installs them. A tree that is only evaluated is freed by eval, while one given to expr_create is
// held in the instance's expression table. TearDown empties that table before it frees the
// instance. The later tests follow what a change to one variable does to the expressions that read
// it, directly or through another variable. The status is shared by the tests, so it is cleared
// around each one and between steps that check it.
struct ExprFixture : ::testing::Test {
  void SetUp() override {
    SpecErrorClear(0);
    ss_instance(&in);
  }
  void TearDown() override {
    expr_freeExprTable(in, 0, 0);
    ss_free(in);
    SpecErrorClear(0);
  }
  SpecInstance* in = nullptr;
  // Unit 3 is volts, 4 amperes, 5 seconds and 6 hertz, as the suffixes in the grammar tests show.
  // Unit 0 is a plain number, and 9 goes with an undefined value.
  SpecExpr* num(int unit, double v) {
    SpecValue x{};
    x.unit = unit;
    x.value = v;
    return expr_addConstant(&x);
  }
  // The lookup goes by name, so a probe symbol with nothing but its name set is enough.
  SpecSymbol* builtin(const char* name) {
    SpecSymbol probe;
    probe.name = name;
    return static_cast<SpecSymbol*>(lst_hashLookUp(in->symbols, &probe));
  }
  // Enters the symbol both in the variable list and in the name table. The position is taken
  // before the push, so the first variable gets 0.
  SpecSymbol* variable(const char* name) {
    SpecSymbol* s = sym_create(name, SYM_VARIABLE, SpecUndefinedValue(), nullptr);
    s->sheetId = 0;
    s->sheetPosition = static_cast<int>(in->variables.size());
    in->variables.push_back(s);
    lst_hashInsert(in->symbols, s);
    return s;
  }
  // Consumes the tree: e is freed here and must not be used again by the caller.
  SpecValue eval(SpecExpr* e) {
    SpecValue v = expr_eval(in, e, 0, nullptr);
    expr_free(e);
    return v;
  }
};

bool undef(const SpecValue& v) { return SpecIsUndefined(v.value); }

TEST_F(ExprFixture, ArithmeticKindsAndReports) {
  SpecValue v = eval(expr_addOperator('/', nullptr, num(0, 1), num(0, 0)));
  EXPECT_TRUE(undef(v));
  EXPECT_STREQ(ss_statusMsg(), "Invalid expression tree (division by zero).");
  // A negative divisor gives a defined 0 and a message, not -0.5; only the zero divisor above
  // makes the result undefined.
  v = eval(expr_addOperator('/', nullptr, num(0, 1), num(0, -2)));
  EXPECT_EQ(v.value, 0.0);
  EXPECT_STREQ(ss_statusMsg(), "Invalid expression tree (division by negative).");
  SpecErrorClear(0);
  // An undefined operand passes through without a report, so the status stays 0.
  v = eval(expr_addOperator('/', nullptr, num(0, 1), num(9, SpecUndefinedValue())));
  EXPECT_TRUE(undef(v));
  EXPECT_EQ(ss_status(), 0);
  // Adding 2 V to a plain 1 is a unit mismatch: the result is undefined and both status bits are
  // set.
  v = eval(expr_addOperator('+', nullptr, num(3, 2), num(0, 1)));
  EXPECT_TRUE(undef(v));
  EXPECT_EQ(ss_status(), 0x800 | 0x4000);
  SpecErrorClear(0);
  // Each row is operator, left unit and value, right unit and value, then the expected unit and
  // value. For example 1 / 2 s gives 0.5 Hz, and 1e-8 s * 1e8 Hz gives 1 in unit 1. The sum 1e-13
  // + 0 is snapped to 0. Comparing 1 V with 2 A is no mismatch, unlike adding different units.
  struct {
    int op, lk;
    double l;
    int rk;
    double r;
    int kind;
    double value;
  } cases[] = {
      {'+', 3, 2, 3, 1, 3, 3},          {'/', 0, 1, 5, 2, 6, 0.5},    {'*', 5, 1e-8, 6, 1e8, 1, 1},
      {'+', 1, 1e-13, 1, 0, 1, 0.0},    {'-', 7, 1, 0, 1, 0, 0},      {'%', 0, 7, 0, 4, 0, 3},
      {'^', 0, 2, 0, 10, 0, 1024},      {'<', 3, 1, 4, 2, 1, 1},      {EXPR_AND, 0, 2, 0, 0, 0, 0},
      {EXPR_OR, 1, 0, 1, 3, 1, 1},      {EXPR_NE, 3, 1, 3, 1, 1, 0},
  };
  for (auto& c : cases) {
    v = eval(expr_addOperator(c.op, nullptr, num(c.lk, c.l), num(c.rk, c.r)));
    EXPECT_EQ(v.unit, c.kind) << c.op;
    EXPECT_DOUBLE_EQ(v.value, c.value) << c.op;
  }
  EXPECT_EQ(ss_status(), 0);
  // Volts times amperes has no result unit here, so the product is refused like a mismatched sum.
  v = eval(expr_addOperator('*', nullptr, num(3, 1), num(4, 1)));
  EXPECT_TRUE(undef(v));
  EXPECT_EQ(ss_status() & 0x4000, 0x4000);
  SpecErrorClear(0);
  // A literal 1e-13 is not snapped; negation is.
  v = eval(num(1, 1e-13));
  EXPECT_EQ(v.value, 1e-13);
  v = eval(expr_addOperator(EXPR_NEGATE, nullptr, num(3, 1e-13), nullptr));
  EXPECT_EQ(v.unit, 3);
  EXPECT_EQ(v.value, 0.0);
}

TEST_F(ExprFixture, CallsConditionalsAndBuiltins) {
  // The call drops the unit of its argument: the root of 4 V is 2 in unit 1.
  SpecValue v = eval(expr_addOperator(EXPR_CALL1, builtin("SQRT"), num(3, 4), nullptr));
  EXPECT_EQ(v.unit, 1);
  EXPECT_EQ(v.value, 2);
  // Only the return value of the C function comes back. MODF of 2.5 gives the fraction 0.5, and
  // FREXP of 8 gives 0.5 because 8 is 0.5 * 2^4.
  EXPECT_EQ(eval(expr_addOperator(EXPR_CALL2, builtin("MODF"), num(1, 2.5), num(0, 0))).value, 0.5);
  EXPECT_EQ(eval(expr_addOperator(EXPR_CALL2, builtin("FREXP"), num(0, 8), num(0, 0))).value, 0.5);
  EXPECT_EQ(eval(expr_addOperator(EXPR_CALL2, builtin("LDEXP"), num(0, 1), num(0, 3))).value, 8);
  // Arguments outside a function's domain are not reported: the NaN and the infinity come back as
  // they are, and the status is still 0 at the end of the test.
  v = eval(expr_addOperator(EXPR_CALL1, builtin("SQRT"), num(0, -1), nullptr));
  EXPECT_TRUE(std::isnan(v.value));
  EXPECT_EQ(v.unit, 1);
  v = eval(expr_addOperator(EXPR_CALL1, builtin("LOG"), num(0, 0), nullptr));
  EXPECT_TRUE(std::isinf(v.value) && v.value < 0);
  // An undefined condition takes the first branch; the defined 0 below takes the second. The
  // result has the unit of the branch taken.
  v = eval(expr_addConditional(num(9, SpecUndefinedValue()), num(0, 1), num(0, 2)));
  EXPECT_EQ(v.value, 1);
  v = eval(expr_addConditional(num(1, 0.0), num(0, 1), num(5, 2)));
  EXPECT_EQ(v.unit, 5);
  EXPECT_EQ(v.value, 2);
  v = eval(expr_addOperator(EXPR_BUILTIN, builtin("PI"), nullptr, nullptr));
  EXPECT_EQ(v.value, 3.141592653589793);
  EXPECT_EQ(ss_status(), 0);
}

TEST_F(ExprFixture, TextForm) {
  SpecSymbol* q = sym_create("q", SYM_UNRESOLVED, 0, nullptr);
  SpecSymbol* a = variable("a");
  SpecExpr* e = expr_addOperator(
      '*', nullptr,
      expr_addOperator(EXPR_NEGATE, nullptr,
                       expr_addOperator(EXPR_PARENS, nullptr, expr_addOperator('+', nullptr, num(3, 0.005), expr_addVariable(a)), nullptr),
                       nullptr),
      num(0, 2));
  std::string t;
  expr_sprintf(e, t);
  EXPECT_EQ(t, "-(5mV+a)*2");
  expr_free(e);
  e = expr_addConditional(expr_addOperator(EXPR_GE, nullptr, expr_addField(a, 5), num(1, 1.5)),
                          expr_addOperator(EXPR_UNRESOLVED, q, nullptr, nullptr),
                          expr_addOperator(EXPR_CALL2, builtin("POW"), num(0, 2), num(0, 3)));
  // expr_sprintf appends, so the prefix stays in front. That is also why t is cleared before the
  // next print.
  t = "x=";
  expr_sprintf(e, t);
  EXPECT_EQ(t, "x=a.min>=1.5?<q>:POW(2,3)");
  // The unresolved name q is what expr_check reports, with the return value 64. Resolving it below
  // changes the tree in place, and "<q>" prints as "q".
  EXPECT_EQ(expr_check(e, nullptr), 64);
  EXPECT_STREQ(ss_statusMsg(), "Expression contains undefined variable 'q'");
  SpecSymbol* q2 = variable("q");
  EXPECT_EQ(expr_resolveReference(e, nullptr, 0, q2), 1);
  t.clear();
  expr_sprintf(e, t);
  EXPECT_EQ(t, "a.min>=1.5?q:POW(2,3)");
  expr_free(e);
  // The placeholder is not freed along with the tree, so it is released here, once nothing refers
  // to it.
  sym_free(q);
  sym_freeNode(q);
}

// Marking dependants and resolving names go through the index of which
// expressions name which symbols: it must follow a cleared expression, a
// later installation and a name resolved after installation.
TEST_F(ExprFixture, DependantsFollowClearedInstalledAndResolvedExpressions) {
  SpecSymbol* a = variable("a");
  SpecSymbol* b = variable("b");
  SpecSymbol* c = variable("c");
  SpecSymbol* d = variable("d");
  SpecValue one{};
  one.unit = 0;
  one.value = 1;
  // Gives the owner a defined value, then returns how many marks one change adds to its root. The
  // difference is used because the count need not start at 0.
  auto pending_after_marking = [&](SpecSymbol* owner, SpecSymbol* changed) {
    SpecExpr* r = nullptr;
    sym_getExpr(owner, 0, &r);
    sym_setValue(owner, 0, 0, &one);
    const int before = r->pending;
    expr_markReferencesDirty(in, changed);
    return r->pending - before;  // 2: once as a dependant, once as its owner's own
  };
  expr_create(in, b, 0, 0, 0, expr_addOperator('+', nullptr, expr_addVariable(a), num(0, 1)));
  EXPECT_EQ(pending_after_marking(b, a), 2);
  // b's expression leaves the table: marking a no longer reaches it.
  SpecExpr* old_b = nullptr;
  // The root is fetched before the clear because b no longer leads to it afterwards. The test
  // still needs it to compare its count and to free it.
  sym_getExpr(b, 0, &old_b);
  ss_clearExpression(in, 0, b);
  const int old_pending = old_b->pending;
  expr_create(in, c, 0, 0, 0, expr_addOperator('*', nullptr, num(0, 2), expr_addVariable(a)));
  EXPECT_EQ(pending_after_marking(c, a), 2);
  EXPECT_EQ(old_b->pending, old_pending);
  expr_free(old_b);
  // d = e + 1 with e unknown when installed; e's installation resolves it.
  SpecSymbol* placeholder = sym_create("e", SYM_UNRESOLVED, 0, nullptr);
  expr_create(in, d, 0, 0, 0,
              expr_addOperator('+', nullptr, expr_addOperator(EXPR_UNRESOLVED, placeholder, nullptr, nullptr), num(0, 1)));
  SpecSymbol* e = sym_create("e", SYM_VARIABLE, SpecUndefinedValue(), nullptr);
  e->sheetId = 0;
  ss_installSpec(in, e);
  SpecExpr* rd = nullptr;
  sym_getExpr(d, 0, &rd);
  std::string t;
  expr_sprintf(rd, t);
  EXPECT_EQ(t, "e+1");
  EXPECT_EQ(pending_after_marking(d, e), 2);
  // The expression of d now names the real e, so the placeholder can go while d is still
  // installed.
  sym_free(placeholder);
  sym_freeNode(placeholder);
}

TEST_F(ExprFixture, RecursionMarkingAndReferenceCounts) {
  SpecSymbol* a = variable("a");
  SpecSymbol* b = variable("b");
  SpecSymbol* c = variable("c");
  // c = 2 * b, b = a + 1, a = 5
  expr_create(in, a, 0, 0, 0, num(0, 5));
  expr_create(in, b, 0, 0, 0, expr_addOperator('+', nullptr, expr_addVariable(a), num(0, 1)));
  expr_create(in, c, 0, 0, 0, expr_addOperator('*', nullptr, num(0, 2), expr_addVariable(b)));
  SpecValue v{};
  // Evaluating c pulls in b and then a: 5 + 1 = 6, and 2 * 6 = 12. The value of b is stored on the
  // way and read back below.
  ss_evaluateExpr(in, c, &v);
  EXPECT_EQ(v.value, 12);
  sym_getValue(b, 0, 0, &v);
  EXPECT_EQ(v.value, 6);
  EXPECT_EQ(expr_checkRecursiveExpr(nullptr, c, 0), 0);
  // Changing a marks b and c pending and undefined.
  SpecExpr* rb = nullptr;
  sym_getExpr(b, 0, &rb);
  int before = rb->pending;
  // The marking runs along the chain: c reads only b, yet it becomes undefined when a changes.
  expr_markReferencesDirty(in, a);
  EXPECT_GT(rb->pending, before);
  sym_getValue(c, 0, 0, &v);
  EXPECT_TRUE(undef(v));
  // A shared root held twice survives one release.
  SpecExpr* shared = num(0, 1);
  shared->refCount = 2;
  expr_free(shared);
  EXPECT_EQ(shared->refCount, 1);
  expr_free(shared);
  // a = b + 0 and b = a: recursion reported, both undefined, no endless loop.
  ss_clearExpression(in, 0, a);
  ss_clearExpression(in, 0, b);
  expr_create(in, a, 0, 0, 0, expr_addOperator('+', nullptr, expr_addVariable(b), num(0, 0)));
  expr_create(in, b, 0, 0, 0, expr_addVariable(a));
  SpecErrorClear(0);
  // The walk from a reaches b and then a again, so the check returns 1 and sets the status bits;
  // the plain chain above returned 0.
  EXPECT_EQ(expr_checkRecursiveExpr(nullptr, a, 0), 1);
  EXPECT_EQ(ss_status() & 0x2020, 0x2020);
  ss_evaluateExpr(in, a, &v);
  EXPECT_TRUE(undef(v));
  ss_evaluateExpr(in, b, &v);
  EXPECT_TRUE(undef(v));
  SpecErrorClear(0);
  // TLK-used: cleared once another expression reads the variable.
  sym_setTLKused(a, 1);
  expr_dynamicTLKused(in, a);
  EXPECT_EQ(sym_getTLKused(a), 0);
  // The detached roots are released here.
  expr_free(rb);
}

TEST_F(ExprFixture, DeepTreesAreBounded) {
  SpecExpr* e = num(0, 1);
  // Parentheses do not change the value, so depth alone is what makes the evaluation give up with
  // an undefined result.
  for (int i = 0; i < 10000; ++i) e = expr_addOperator(EXPR_PARENS, nullptr, e, nullptr);
  SpecValue v = expr_eval(in, e, 0, nullptr);
  EXPECT_TRUE(undef(v));
  EXPECT_STREQ(ss_statusMsg(), "Invalid expression tree (expression too deep).");
  std::string t;
  // The text is not compared; the call only has to return on a tree this deep.
  expr_sprintf(e, t);
  expr_free(e);  // iterative: no native recursion
}

}  // namespace
