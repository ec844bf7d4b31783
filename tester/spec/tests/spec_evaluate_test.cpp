// Whole-instance evaluation: entire and incremental passes on a chain,
// change records with their terminator, performance record; with a
// registered instance the change lists rotate and the changed cells of the
// evaluation before lose their evaluated mark.
#include <gtest/gtest.h>

#include "tester/spec/spec_evaluate.h"
#include "tester/spec/spec_exprparse.h"
#include "tester/spec/spec_registry.h"
#include "tester/spec/tests/spec_sdb_support.h"

namespace {

TEST(SpecEvaluate, EntireThenIncrementalOnAChain) {
  SpecErrorClear(0);
  SpecInstance* in = nullptr;
  ss_instance(&in);
  const char* names[] = {"a", "b", "c"};
  const char* texts[] = {"5", "a + 1", "2 * b"};
  SpecSymbol* v[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = sym_create(names[i], SYM_VARIABLE, SpecUndefinedValue(), nullptr);
    v[i]->sheetId = 0;
    v[i]->sheetPosition = i;
    in->variables.push_back(v[i]);
    lst_hashInsert(in->symbols, v[i]);
  }
  for (int i = 0; i < 3; ++i) {
    SpecExpr* e = ss_parseExpression(in, texts[i]);
    ASSERT_NE(e, nullptr);
    expr_create(in, v[i], 0, 0, 0, e);
  }
  EXPECT_EQ(ss_evaluate(in, 1, 0), 0);
  SpecValue x{};
  sym_getValue(v[2], 0, 0, &x);
  EXPECT_EQ(x.value, 12);
  SpecEvalPerformance perf{};
  ss_evaluationPerformance(in, &perf);
  EXPECT_EQ(perf.definedCount, 3);
  EXPECT_EQ(perf.evaluatedCount, 3);
  EXPECT_EQ(perf.undefinedCount, 0);
  SpecChange *prev = nullptr, *latest = nullptr;
  ss_evaluationResults(in, &prev, &latest);
  EXPECT_EQ(prev[0].row, -1);
  EXPECT_EQ(latest[0].row, -1);
  // Change the leaf: b and c are recomputed incrementally.
  ss_clearExpression(in, 0, v[0]);
  expr_create(in, v[0], 0, 0, 0, ss_parseExpression(in, "7"));
  EXPECT_EQ(ss_evaluate(in, 0, 0), 0);
  sym_getValue(v[2], 0, 0, &x);
  EXPECT_EQ(x.value, 16);
  // No registered instance: records go to the process-wide array. The new
  // root of a sits after b and c in the table; a got its value while b was
  // evaluated, so its root is not evaluated again and not recorded.
  EXPECT_EQ(SpecChangeArrayCount(), 2);
  expr_freeExprTable(in, 0, 0);
  ss_free(in);
  SpecInstance* bad = nullptr;
  EXPECT_EQ(ss_evaluate(bad, 1, 0), 0x800);
  SpecErrorClear(0);
}

TEST(SpecEvaluate, RegisteredIncrementalRotatesChangesAndClearsTheirMarks) {
  SpecErrorClear(0);
  SpecInstance* in = nullptr;
  ss_instance(&in);
  SpecSymbol* a = spectest::add_var(in, 0, "a", 1);
  SpecSymbol* b = spectest::add_var(in, 0, "b", 1);
  SpecSymbol* c = spectest::add_var(in, 0, "c", 1);
  ss_setSpecExpr(in, a, "5", 1);
  ss_setSpecExpr(in, b, "a+1", 1);
  ss_setSpecExpr(in, c, "3", 1);
  ASSERT_EQ(ss_classAddInstance(in, nullptr, nullptr, 7, nullptr), 0);
  ASSERT_EQ(ss_evaluate(in, 1, 0), 0);
  ss_setSpecExpr(in, a, "7", 1);
  ASSERT_EQ(ss_evaluate(in, 0, 0), 0);
  SpecChange *prev = nullptr, *latest = nullptr;
  ss_evaluationResults(in, &prev, &latest);
  std::vector<SpecSymbol*> changed;
  for (SpecChange* r = latest; r->row != -1; ++r) changed.push_back(r->symbol);
  // a's new root sits after b's in the table: b computed a on the way, so
  // a's root finds its value defined and is not recorded.
  EXPECT_EQ(changed, (std::vector<SpecSymbol*>{b}));
  EXPECT_EQ(prev[0].row, -1);
  // A client marks the evaluated cells; the next incremental pass moves the
  // records to the previous list and takes the marks of those rows only.
  for (int row = 0; row < 3; ++row) ss_setSheetItemAttr(in, 0, row, 1, SPEC_ATTR_EVALUATED | SPEC_ATTR_ERROR);
  ASSERT_EQ(ss_evaluate(in, 0, 0), 0);
  ss_evaluationResults(in, &prev, &latest);
  EXPECT_EQ(prev[0].symbol, b);
  EXPECT_EQ(prev[1].row, -1);
  // a's root kept its pending mark (skipped, not evaluated): this pass
  // resets and records it.
  EXPECT_EQ(latest[0].symbol, a);
  EXPECT_EQ(latest[1].row, -1);
  const int both = SPEC_ATTR_EVALUATED | SPEC_ATTR_ERROR;
  const int expect[3] = {both, SPEC_ATTR_ERROR, both};
  for (int row = 0; row < 3; ++row) EXPECT_EQ(in->sheets[0]->items[row]->attributes[1], expect[row]) << row;
  ss_classCutInstance(in, 7);
  ss_free(in);
  SpecErrorClear(0);
}

}  // namespace
