// The invariant macros: a checking build evaluates a check and aborts on a
// false one with the place and the invariant; any other build evaluates
// nothing (no cost). The record pools' list check finds a record freed
// twice.
#include <gtest/gtest.h>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_pools_checks.h"
#include "lib/xpt/xpt_invariant.h"

namespace {

int calls = 0;
void counted_check() { ++calls; }

TEST(Invariant, EvaluatedOnlyInCheckingBuilds) {
  int evaluated = 0;
  KYP_INVARIANT(++evaluated > 0, "a true invariant passes");
  calls = 0;
  KYP_RUN_CHECK(counted_check());
  const int want = xpt_invariants_checked() ? 1 : 0;
  EXPECT_EQ(evaluated, want);
  EXPECT_EQ(calls, want);
}

TEST(Invariant, AFalseOneAbortsNamingFileLineAndInvariant) {
  if (!xpt_invariants_checked()) GTEST_SKIP() << "this build does not check invariants";
  const int two = 2;
  EXPECT_DEATH(KYP_INVARIANT(two < 1, "two is below one"),
               "xpt_invariant_test\\.cpp:[0-9]+: invariant failed: two is below one \\(two < 1\\)");
}

TEST(Invariant, PoolListsEndUnlessARecordIsFreedTwice) {
  if (!xpt_invariants_checked()) GTEST_SKIP() << "this build does not check invariants";
  pin_cond a{}, b{}, c{};
  a.next = &b;
  b.next = &c;
  EXPECT_EQ(sim_free_list_length(&a, "ends"), 3);
  EXPECT_EQ(sim_free_list_length(static_cast<pin_cond*>(nullptr), "ends"), 0);
  // c given back again after a: the list runs back into itself.
  c.next = &a;
  EXPECT_DEATH(sim_free_list_length(&a, "the list ends"), "invariant failed: the list ends");
  c.next = &c;
  EXPECT_DEATH(sim_free_list_length(&a, "the list ends"), "invariant failed: the list ends");
}

}  // namespace
