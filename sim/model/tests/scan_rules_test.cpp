// The scan rule checks in process on a small model built in memory: the
// work arrays follow the model when it grows after their first use (the
// virtual test-mode logic appends nets and elements).
#include <gtest/gtest.h>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/model/sim_scan_rules.h"
#include "sim/sim_model.h"

namespace {

using kernel_test::KernelModel;

// The findings as "kind code level other" lines; frees the list.
std::string take(scan_rule_viol* list) {
  std::string s;
  while (list != nullptr) {
    s += std::to_string(list->kind) + " " + std::to_string(list->pin_code) + " " + std::to_string(list->level) + " " +
         std::to_string(list->other) + "\n";
    scan_rule_viol* next = list->next;
    m_free(list, sizeof(scan_rule_viol));
    list = next;
  }
  return s;
}

TEST(ScanRulesModel, WorkArraysGrowWithTheModel) {
  // Nets 1..40: a flip-flop on 2 (data 1, clock 3) feeding a buffer chain
  // through nets 4..39 into the clock of a second flip-flop on 40.
  xpt_init_kyp_prim();
  KernelModel m(40);
  const int first = m.add(DFF1, {2, 1, 3});
  m.add(BUF, {4, 2});
  for (int n = 4; n < 39; ++n) m.add(BUF, {n + 1, n});
  const int last = m.add(DFF1, {40, 1, 39});
  m.connect();
  const int nets = net_count, els = element_count;

  // First use on a smaller model: only the first flip-flop and its net.
  net_count = 3;
  element_count = 1;
  scan_rule_viol* list = nullptr;
  EXPECT_EQ(check_scan_design_rules(first, &list), 1);
  EXPECT_EQ(take(list), "2 1 0 0\n");  // undriven clock, no scan clock list

  // The model grew: the walks cover the new nets and elements.
  net_count = nets;
  element_count = els;
  EXPECT_EQ(check_scan_design_rules(first, &list), 1);
  EXPECT_EQ(take(list), "2 1 0 0\n3 1 0 " + std::to_string(last) + "\n");
  EXPECT_EQ(check_scan_design_rules(last, &list), 1);
  EXPECT_EQ(take(list), "2 1 0 " + std::to_string(first) + "\n");
  // Neither DFF1 nor DLATCH: nothing.
  EXPECT_EQ(check_scan_design_rules(first + 1, &list), 0);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
