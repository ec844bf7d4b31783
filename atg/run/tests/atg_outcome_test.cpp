// The fault loop's verdict on a target (code, DOUBTFUL and the search's
// give-up flags -> the fault's status and counters) and the application of
// the freeze and scan-disable lists to a vector, on small hand-made models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "atg/atg_commands.h"
#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_settings.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_fltio.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/sim_model.h"

namespace {

// One element with one fault origin.
struct OneFault {
  std::vector<sim_el> els = std::vector<sim_el>(2);
  fault_origin origin{};
  sim_el* saved_array = el_array;
  int saved_count = element_count;
  OneFault() {
    els[1].faults = &origin;
    els[1].fault_count = 1;
    el_array = els.data();
    element_count = 1;
  }
  ~OneFault() {
    el_array = saved_array;
    element_count = saved_count;
  }
};

TEST(AtgOutcome, VerdictTable) {
  struct Case {
    char code;
    int doubtful, gave_up_b, gave_up_f;
    int status;  // the fault's status afterwards
    int reason;  // of the give-up record; -1 none
    int limit;
    const char* line;
  };
  const Case cases[] = {
      {'U', 0, 0, 0, UNDETECTABLE, -1, 0, "   No test found.\n"},  // every row tried: a proof
      {'U', 1, 0, 0, ATG_WONT, 0, 0, "   No test found.\n"},
      // A search stopped at a limit is never a proof.
      {'U', 0, 1, 0, ATG_GAVE_UP, 4, 5000, "   No test found.\n"},
      {'U', 0, 0, 1, ATG_GAVE_UP, 2, 12, "   No test found.\n"},
      {'U', 0, 1, 1, ATG_GAVE_UP, 6, 0, "   No test found.\n"},
      {'U', 1, 1, 0, ATG_GAVE_UP, 4, 5000, "   No test found.\n"},
      {'T', 0, 0, 0, ATG_GAVE_UP, 0, 0, "   Time limit exceeded - gave up.\n"},
      {'S', 0, 0, 0, ATG_GAVE_UP, 0, 0, "   Sequential back frames exceeded - gave up.\n"},
      {'D', 0, 0, 0, UNDETECTED, -1, 0, ""},  // a test fault simulation did not confirm
  };
  const int saved_natg = natg_flag, saved_keep = keepsim_undetectables, saved_sig = sig_faults;
  natg_flag = 0;  // the give-up records are kept
  keepsim_undetectables = 0;
  for (const Case& c : cases) {
    OneFault m;
    sig_faults = 10;
    ntermD = ntermM = ntermU = ntermT = ntermS = nfltUND = nfltD = 0;
    termination_code = c.code;
    DOUBTFUL = c.doubtful;
    GAVE_UP_B = c.gave_up_b;
    GAVE_UP_F = c.gave_up_f;
    testing::internal::CaptureStdout();
    atg_file_outcome(1, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.code;
    EXPECT_EQ(m.origin.status, c.status) << c.code << c.doubtful << c.gave_up_b << c.gave_up_f;
    if (c.gave_up_b || c.gave_up_f) {
      EXPECT_NE(m.origin.status, UNDETECTABLE);
    }
    const sim_undetect_entry* e = sim_get_undetect_entry(make_fault_id(1, 0));
    if (c.reason < 0) {
      EXPECT_TRUE(e == nullptr || c.status == UNDETECTABLE);
    } else {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->reason, c.reason);
      EXPECT_EQ(e->limit, c.limit);
    }
    sim_undetect_list = nullptr;
    EXPECT_EQ(nfltUND, 1);
    EXPECT_EQ(ntermM, c.code == 'D' ? 1 : 0);
    EXPECT_EQ(ntermD, 0);
  }
  // A target the attempt detected counts as detected, whatever the code.
  {
    OneFault m;
    m.origin.status = DETECTED;
    nfltD = ntermD = 0;
    termination_code = 'D';
    atg_file_outcome(1, 0);
    EXPECT_EQ(nfltD, 1);
    EXPECT_EQ(ntermD, 1);
    EXPECT_EQ(m.origin.status, DETECTED);
  }
  natg_flag = saved_natg;
  keepsim_undetectables = saved_keep;
  sig_faults = saved_sig;
  GAVE_UP_B = GAVE_UP_F = DOUBTFUL = 0;
}

// Three inputs (gates 1..3, nets 1..3) and no elements.
struct ThreeInputs {
  std::vector<atg_gate> gates = std::vector<atg_gate>(4);
  std::vector<atg_gate*> ptrs;
  int32_t outs[4] = {0, 1, 2, 3};
  char vector[8] = "XXX";
  ThreeInputs() {
    for (auto& g : gates) ptrs.push_back(&g);
    for (int g = 1; g <= 3; ++g) {
      gates[g].no_outputs = 1;
      gates[g].out_nets = &outs[g];
    }
    gate_buf = ptrs.data();
    no_gate = 4;
    no_comp = 0;
    nbr_PI = 3;
    incoming_vector_array = vector;
  }
  ~ThreeInputs() {
    spool_pin_cond_list(global_pin_freeze_list);
    spool_pin_cond_list(funct_frozen_inps);
    global_pin_freeze_list = funct_frozen_inps = nullptr;
    incoming_vector_array = nullptr;
    gate_buf = nullptr;
    reading_vector_file = 0;
  }
};

TEST(AtgPinFreeze, GeneratedVectorsAreCorrectedUserVectorsWarned) {
  ThreeInputs m;
  // Position 0 frozen at 1 and disabled at 0 (the scan-disable list comes
  // second and wins); position 2 disabled at 0.
  global_pin_freeze_list = ps_create_pin_cond(0, '1', 0, 0, 0);
  funct_frozen_inps = ps_create_pin_cond(2, '0', 0, 0, 0);
  funct_frozen_inps->next = ps_create_pin_cond(0, '0', 0, 0, 0);
  testing::internal::CaptureStdout();
  assert_global_pin_freeze();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_STREQ(m.vector, "0X0");
  // Only the freeze list.
  spool_pin_cond_list(funct_frozen_inps);
  funct_frozen_inps = nullptr;
  std::strcpy(m.vector, "0X1");
  assert_global_pin_freeze();
  EXPECT_STREQ(m.vector, "1X1");
  // A vector of a user file keeps its values; one warning per input.
  funct_frozen_inps = ps_create_pin_cond(2, '0', 0, 0, 0);
  reading_vector_file = 1;
  std::strcpy(m.vector, "011");
  testing::internal::CaptureStdout();
  assert_global_pin_freeze();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(m.vector, "011");
  EXPECT_NE(out.find("Warning: vector overwrites frozen value (A1) of input port '"), std::string::npos) << out;
  EXPECT_NE(out.find("Warning: vector overwrites value (A0) of input port '"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

TEST(AtgDeferredScan, WholeFrameNumbersAndMarks) {
  clear_deferred_scan_list();
  back_frames = 2;
  add_to_deferred_scan_list(7, 1, 2);
  scan_was_deferred = 2;
  add_to_deferred_scan_list(7, 1, 2);  // agrees: nothing added, no mark
  EXPECT_EQ(deferred_scan_incorrect, 0);
  back_frames = 6;
  add_to_deferred_scan_list(7, 0, 6);  // disagrees: marked from frame 6
  EXPECT_EQ(deferred_scan_incorrect, 6);
  add_to_deferred_scan_list(9, 0, 6);
  add_to_deferred_scan_list(11, 1, 10);  // beyond any two-bit tag
  int n = 0;
  for (const pin_cond* e = deferred_scan_list; e != nullptr; e = e->next) ++n;
  EXPECT_EQ(n, 3);
  backup_deferred_scan_list(10);  // frame 10 only: not frame 2 (10 mod 4)
  backup_deferred_scan_list(6);
  EXPECT_EQ(deferred_scan_incorrect, 0);
  ASSERT_NE(deferred_scan_list, nullptr);
  EXPECT_EQ(deferred_scan_list->object, 7);
  EXPECT_EQ(deferred_scan_list->next, nullptr);
  backup_deferred_scan_list(2);
  EXPECT_EQ(deferred_scan_list, nullptr);
  EXPECT_EQ(scan_was_deferred, 0);
  clear_deferred_scan_list();
  back_frames = 0;
}

}  // namespace
