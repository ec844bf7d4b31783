// Whole-instance evaluation: entire and incremental passes on a chain,
// change records with their terminator, performance record.
#include <gtest/gtest.h>

#include "tester/spec/spec_evaluate.h"
#include "tester/spec/spec_exprparse.h"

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

}  // namespace
