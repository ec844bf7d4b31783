// Fault detection at a strobe and fault marking on a small in-memory
// circuit: the detection rules (thresholds, PROBABLE paths, stability,
// the test-generator target), the detected-fault line forms, the marking
// rule as a table, the fault_id checks, suspension and activation,
// visibility counts and the undetect list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_output_file_cmds.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

namespace {

using kernel_test::KernelModel;

// net 1 = AND(net 2, net 3) with its six faults (pins 1..3, SA0 and SA1);
// the good output is 1. The detected-fault list goes to a temporary file.
struct Fixture {
  KernelModel m{3};
  std::vector<fault_origin> origins;
  std::FILE* dct = std::tmpfile();
  Fixture() {
    m.add(AND_GATE, {1, 2, 3});
    m.connect();
    sim_reset_fault_counts();
    sim_reset_fe_pool();
    for (int p = 1; p <= 3; ++p)
      for (int v = 0; v <= 1; ++v) {
        fault_origin o{};
        o.pin = static_cast<int16_t>(p);
        o.stuck_at = static_cast<uint8_t>(v);
        o.net = p;
        o.faulty_output = LS_A1;
        o.new_faulty_output = LS_A1;
        o.id = make_fault_id(1, static_cast<int>(origins.size()));
        origins.push_back(o);
      }
    m.el(1)->faults = origins.data();
    m.el(1)->fault_count = static_cast<int16_t>(origins.size());
    m.el(1)->effects = nullptr;
    for (int n = 1; n <= 3; ++n) m.net(n)->value = m.net(n)->pending_value = LS_A1;
    hyper_FE_count_limit = 2147483647u;
    fault_total = sig_faults = 6;
    dct_file = dct;
    vector_count = 1;
  }
  ~Fixture() {
    dct_file = nullptr;
    std::fclose(dct);
    m.el(1)->faults = nullptr;
    m.el(1)->fault_count = 0;
    detection_threshold = 1;
    probable_threshold = 5;
    keepsim_probables = keepsim_undetectables = 0;
    sim_dct_compact = 0;
    debug = 0;
    natg_flag = 0;
    sim_atg_rtest_detect_only_fault_ID = 0;
    vector_count = 0;
  }
  fault_origin& o(int k) { return origins[k]; }
  std::string list() {
    std::fflush(dct);
    std::rewind(dct);
    std::string s;
    for (int c; (c = std::fgetc(dct)) != EOF;) s += static_cast<char>(c);
    return s;
  }
  int lines() {
    const std::string s = list();
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
  }
};

TEST(FaultDetect, HardThresholdWritesALinePerDetectionAndDropsAtTheThird) {
  Fixture f;
  detection_threshold = 3;
  f.o(0).faulty_output = LS_A0;  // output SA0 against a good 1
  for (int v = 1; v <= 4; ++v) {
    vector_count = v;
    sim_fault_detect_strobe(1);
  }
  EXPECT_EQ(f.lines(), 3) << f.list();
  EXPECT_EQ(f.o(0).status, DETECTED);
  EXPECT_EQ(f.o(0).hard_detections, 3);
  EXPECT_EQ(total_faults_detected, 1);
  EXPECT_EQ(total_faults_detdrop, 1);
  EXPECT_EQ(collect_vozo_garbage_flag, 1);
}

TEST(FaultDetect, ZeroThresholdsNeverDropAndNeverCountPossibles) {
  Fixture f;
  detection_threshold = 0;
  probable_threshold = 0;
  f.o(0).faulty_output = LS_A0;
  f.o(1).faulty_output = LS_AX;
  for (int v = 1; v <= 6; ++v) {
    vector_count = v;
    sim_fault_detect_strobe(1);
  }
  EXPECT_EQ(f.o(0).status, UNDETECTED);
  EXPECT_EQ(f.o(0).hard_detections, 6);
  EXPECT_EQ(f.o(1).possible_detections, 0);
  EXPECT_EQ(f.o(1).status, UNDETECTED);
}

// The PROBABLE paths: possible detections (X against a known good value)
// count once per vector; the fifth makes the fault PROBABLE; a hard
// detection (seen through a fault effect: a PROBABLE origin is no longer
// strobed at its own element) turns it DETECTED only in that same vector
// and not at a scan-out observation.
TEST(FaultDetect, ProbablePaths) {
  struct Case {
    const char* name;
    bool hard_same_vector;
    int kind;
    int status;
    int probable;
  };
  for (const Case c : {Case{"hard in the same vector", true, 1, DETECTED, 0}, Case{"hard later", false, 1, PROBABLE, 1},
                       Case{"scan-out in the same vector", true, 2, PROBABLE, 1}}) {
    Fixture f;
    f.o(1).faulty_output = LS_AX;
    for (int v = 1; v <= 5; ++v) {
      vector_count = v;
      sim_fault_detect_strobe(1);
      sim_fault_detect_strobe(1);  // the same vector counts once
    }
    EXPECT_EQ(f.o(1).possible_detections, 5) << c.name;
    EXPECT_EQ(f.o(1).status, PROBABLE) << c.name;
    EXPECT_EQ(probable_detected, 1) << c.name;
    EXPECT_EQ(f.lines(), 0) << c.name;
    if (!c.hard_same_vector) vector_count = 6;
    sim_record_fault_detection(&f.o(1), 1, 1, LS_A0, c.kind);
    EXPECT_EQ(f.o(1).status, c.status) << c.name;
    EXPECT_EQ(probable_detected, c.probable) << c.name;
  }
}

TEST(FaultDetect, KeepsimProbablesKeepsSimulating) {
  Fixture f;
  keepsim_probables = 1;
  f.o(1).faulty_output = LS_AX;
  for (int v = 1; v <= 7; ++v) {
    vector_count = v;
    sim_fault_detect_strobe(1);
  }
  EXPECT_EQ(f.o(1).status, UNDETECTED);
  EXPECT_EQ(f.o(1).possible_detections, 5);
  EXPECT_EQ(probable_detected, 0);
}

TEST(FaultDetect, UnstableNetTargetAndZ) {
  Fixture f;
  f.o(0).faulty_output = LS_A0;
  f.o(1).faulty_output = LS_FX;  // floating against a driven 1
  event_link e{};
  f.m.net(1)->pending = &e;
  f.m.net(1)->pending_value = LS_A0;  // pending change: nothing is seen
  sim_fault_detect_strobe(1);
  EXPECT_EQ(f.lines(), 0);
  f.m.net(1)->pending_value = LS_A1;
  event_link second{};
  e.next_pending = &second;  // two pending events: nothing either
  sim_fault_detect_strobe(1);
  EXPECT_EQ(f.lines(), 0);
  f.m.net(1)->pending = nullptr;
  sim_atg_rtest_detect_only_fault_ID = f.o(1).id;  // only the target
  sim_fault_detect_strobe(1);
  EXPECT_EQ(f.o(0).hard_detections, 0);
  EXPECT_EQ(f.o(1).hard_detections, 1) << "Z against 1 is seen by a tester that detects Z";
  sim_atg_rtest_detect_only_fault_ID = 0;
  trial_lsimg = 1;
  sim_fault_detect_strobe(1);
  trial_lsimg = 0;
  EXPECT_EQ(f.o(0).hard_detections, 0);
}

TEST(FaultDetect, LineForms) {
  Fixture f;
  fault_origin& o = f.o(0);
  o.faulty_output = LS_A0;
  vector_count = 12;
  char head[64];
  std::snprintf(head, sizeof head, "%27s ", sim_make_foa_name(o.id));
  struct Case {
    int compact, dbg, kind;
    std::string tail;
  };
  const std::string name = sim_get_net_name(1);
  char d[64];
  std::snprintf(d, sizeof d, " d:%-8s", name.c_str());
  for (const Case& c : {Case{0, 0, 1, std::string(head) + "v:12     g:A1 f:A0" + d + "\n"},
                        Case{0, 2, 2, std::string(head) + "v:12     g:A1 f:A0" + d + " e:1 1 0 n:1 d:1 t:SCN\n"},
                        Case{1, 0, 3, "v:12     g:A1 f:A0 e:1 1 0 n:1 d:1 t:IDDQ\n"}}) {
    std::FILE* out = std::tmpfile();
    sim_dct_compact = c.compact;
    debug = static_cast<int8_t>(c.dbg);
    sim_write_detected_fault_line(out, &o, 1, LS_A0, c.kind);
    std::rewind(out);
    std::string s;
    for (int ch; (ch = std::fgetc(out)) != EOF;) s += static_cast<char>(ch);
    std::fclose(out);
    EXPECT_EQ(s, c.tail);
  }
}

// The fault name and the detected-fault line against printf's own fields
// and cuts: names from 1 to 5,000 characters (the name's pin part is cut
// at 4,199, the whole at 4,299) and vector numbers wider than their field.
TEST(FaultDetect, NamesAndLinesOfAnyLengthAsPrintfMakesThem) {
  sim_symbol el_symbol{}, net_symbol{};
  Fixture f;
  fault_origin& o = f.o(3);  // pin 2 stuck-at 1
  el_supp_array[1].symbol = &el_symbol;
  f.m.net(1)->symbol = &net_symbol;
  for (std::size_t length : {1u, 27u, 40u, 4195u, 4196u, 4199u, 4300u, 5000u}) {
    std::string el_name(length, 'e'), net_name(length / 3 + 1, 'n');
    el_symbol.name = el_name.data();
    net_symbol.name = net_name.data();
    char pin_part[4200], name[4300];
    std::snprintf(pin_part, sizeof pin_part, "%s%c%-3s", el_name.c_str(), '.', xpt_name_of_pin(AND_GATE, o.pin));
    std::snprintf(name, sizeof name, "%s SA%d", pin_part, o.stuck_at);
    EXPECT_EQ(std::string(sim_make_foa_name(o.id)), name) << length;
    for (int v : {7, 123456, 1234567, -3}) {
      vector_count = v;
      std::vector<char> want(length + net_name.size() + 100);
      std::snprintf(want.data(), want.size(), "%27s v:%-6d g:A1 f:A0 d:%-8s\n", name, v, net_name.c_str());
      std::FILE* out = std::tmpfile();
      sim_write_detected_fault_line(out, &o, 1, LS_A0, 1);
      std::rewind(out);
      std::string got;
      for (int ch; (ch = std::fgetc(out)) != EOF;) got += static_cast<char>(ch);
      std::fclose(out);
      EXPECT_EQ(got, std::string(want.data())) << length << " " << v;
    }
  }
  // A pin beyond the element's pins, or an origin index the element does
  // not have, is named with the missing-pin word (and stuck-at 2 for the
  // unknown origin), as the element-and-pin names are.
  el_symbol.name = const_cast<char*>("U1");
  const int16_t pin = o.pin;
  o.pin = 99;
  EXPECT_EQ(std::string(sim_make_foa_name(o.id)), "U1.PIN_NAME_UNKNOWN SA1");
  o.pin = pin;
  EXPECT_EQ(std::string(sim_make_foa_name(make_fault_id(1, 1000))), "U1.PIN_NAME_UNKNOWN SA2");
  el_supp_array[1].symbol = nullptr;
  f.m.net(1)->symbol = nullptr;
}

// The marking rule: DETECTED when hard detected, the probable branch, else
// the function's own verdict.
TEST(FaultMarking, RuleTable) {
  enum Fn { undetectable, atg_detected, give_up4, give_up9, give_up7, resim };
  struct Case {
    const char* name;
    Fn fn;
    int status, mark, possibles, keep_prob, keep_undet, natg;
    int want_status;
    bool undetect_record;
  };
  const Case cases[] = {
      {"undetectable, hard detected", undetectable, 0, 1, 0, 0, 0, 0, DETECTED, false},
      {"undetectable, five possibles", undetectable, 0, 0, 5, 0, 0, 0, PROBABLE, false},
      {"undetectable, five possibles, keepsim", undetectable, 0, 0, 5, 1, 0, 0, UNDETECTED, false},
      {"undetectable", undetectable, 0, 0, 0, 0, 0, 0, UNDETECTABLE, false},
      {"undetectable, keepsim undetectables", undetectable, 4, 0, 0, 0, 1, 0, ATG_WONT, false},
      {"undetectable of a detected fault", undetectable, DETECTED, 1, 0, 0, 0, 0, DETECTED, false},
      {"atg detected, not hard detected", atg_detected, 0, 0, 5, 0, 0, 0, UNDETECTED, false},
      {"atg detected", atg_detected, 9, 1, 0, 0, 0, 0, DETECTED, false},
      {"give up 4", give_up4, 0, 0, 0, 0, 0, 0, ATG_GAVE_UP, true},
      {"give up 9 in the test generator", give_up9, 0, 0, 0, 0, 0, 1, ATG_WONT, false},
      {"give up 7", give_up7, 0, 0, 0, 0, 0, 0, UNDETECTED, false},
      {"resim of ATG_GAVE_UP", resim, 4, 1, 0, 0, 0, 0, ATG_GAVE_UP, false},
      {"resim", resim, 0, 1, 0, 0, 0, 0, DETECTED, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    fault_origin& o = f.o(2);
    o.status = static_cast<uint8_t>(c.status);
    o.detect_mark = static_cast<uint8_t>(c.mark);
    o.possible_detections = static_cast<uint16_t>(c.possibles);
    keepsim_probables = c.keep_prob;
    keepsim_undetectables = c.keep_undet;
    natg_flag = c.natg;
    sim_undetect_entry* before = sim_undetect_list;
    switch (c.fn) {
      case undetectable: sim_mark_undetectable_fault(o.id); break;
      case atg_detected: sim_mark_atg_detected_fault(o.id); break;
      case give_up4: sim_mark_atg_give_up_fault(o.id, 4, 7, 2, 300); break;
      case give_up9: sim_mark_atg_give_up_fault(o.id, 9, 7, 2, 300); break;
      case give_up7: sim_mark_atg_give_up_fault(o.id, 7, 7, 2, 300); break;
      case resim: sim_mark_atg_resim_fault(o.id); break;
    }
    EXPECT_EQ(o.status, c.want_status) << c.name;
    EXPECT_EQ(sim_undetect_list != before, c.undetect_record) << c.name;
    if (c.undetect_record) {
      const sim_undetect_entry* r = sim_get_undetect_entry(o.id);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->reason, 7);
      EXPECT_EQ(r->limit, 300);
    }
    if (c.want_status == UNDETECTABLE) {
      EXPECT_EQ(undetectable_faults, 1);
      EXPECT_EQ(sig_faults, 5);
    }
    EXPECT_EQ(collect_vozo_garbage_flag, 0) << c.name;
  }
}

// Ids that name no loaded origin (element 0, beyond the count, origin
// index 0 or beyond the element's origins) change nothing.
TEST(FaultMarking, InvalidFaultIdsDoNothing) {
  Fixture f;
  const fault_id bad[] = {0, make_fault_id(0, 0), make_fault_id(9, 0), make_fault_id(1, 6), 1};
  for (fault_id id : bad) {
    sim_mark_undetectable_fault(id);
    sim_mark_atg_detected_fault(id);
    sim_mark_atg_give_up_fault(id, 4, 1, 1, 1);
    sim_mark_atg_resim_fault(id);
    sim_drop_fault_ID(id);
    sim_activate_fault_origin(id);
    sim_insert_all_faults(id);
    drop_hyperactive_fault(id);
    drop_oscillating_fault(id, 0);
    increment_fault_effect_count(id);
    decrement_fault_effect_count(id, 1);
    EXPECT_EQ(sim_fault_visible_at_el_output(1, id), 0);
  }
  EXPECT_EQ(undetectable_faults, 0);
  EXPECT_EQ(active_FE_count, 0u);
  EXPECT_EQ(FE_pool_activity_count, 0u);
  for (const fault_origin& o : f.origins) EXPECT_EQ(o.status, UNDETECTED);
}

TEST(FaultMarking, SuspendKeepsTheTargetAndGaveUpFaults) {
  Fixture f;
  f.o(3).status = ATG_GAVE_UP;
  f.o(4).status = DETECTED;
  EXPECT_EQ(sim_suspend_all_faults(f.o(1).id), 1);
  EXPECT_EQ(f.o(1).status, UNDETECTED);
  EXPECT_EQ(f.o(0).status, SUSPENDED);
  EXPECT_EQ(f.o(3).status, ATG_GAVE_UP);
  EXPECT_EQ(f.o(4).status, DETECTED);
  EXPECT_EQ(suspended_faults, 0);
  // The output SA1 fault with the output at 1 schedules nothing.
  EXPECT_EQ(f.o(1).pending, nullptr);
  sim_unsuspend_all_faults();
  for (int k : {0, 2, 5}) EXPECT_EQ(f.o(k).status, UNDETECTED) << k;
  EXPECT_EQ(sim_suspend_all_faults(make_fault_id(1, 40)), 0);
}

TEST(FaultMarking, VisibleCountsClearTheirMarks) {
  Fixture f;
  f.o(0).faulty_output = LS_A0;  // visible
  f.o(1).faulty_output = LS_AX;  // visible only with X included
  f.o(2).faulty_output = LS_A0;
  f.o(2).status = DETECTED;      // not simulated
  f.o(0).detect_net = 3;
  EXPECT_EQ(sim_get_el_num_visible_faults(1, 0, nullptr, 0), 1);
  EXPECT_EQ(sim_get_el_num_visible_faults(1, 0, nullptr, 1), 1) << "the visibility table never counts X";
  fault_id first = 0;
  EXPECT_EQ(sim_get_el_num_visible_faults(1, 1, &first, 0), 1);
  EXPECT_EQ(first, f.o(0).id);
  int effects = -1;
  EXPECT_EQ(sim_get_num_visible_origins(&effects), 1);
  EXPECT_EQ(effects, 1);
  EXPECT_EQ(f.o(0).detect_net, 3);
  EXPECT_EQ(sim_fault_visible_at_el_output(1, f.o(0).id), 1);
  EXPECT_EQ(sim_fault_visible_at_el_output(1, f.o(1).id), 0);
}

TEST(AtgTarget, AnnouncementAndValidation) {
  Fixture f;
  f.o(3).status = ATG_GAVE_UP;
  // Without the suspend option only the detection filter is set.
  sim_atg_rtest_new_target_fault_ID(f.o(1).id);
  EXPECT_EQ(sim_atg_rtest_detect_only_fault_ID, f.o(1).id);
  EXPECT_EQ(f.o(0).status, UNDETECTED);
  // A target that is already DETECTED suspends nothing either.
  sim_atg_rtest_use_suspend_flag = 1;
  f.o(5).status = DETECTED;
  sim_atg_rtest_new_target_fault_ID(f.o(5).id);
  EXPECT_EQ(f.o(0).status, UNDETECTED);
  sim_atg_rtest_new_target_fault_ID(f.o(1).id);
  sim_atg_rtest_use_suspend_flag = 0;
  EXPECT_EQ(f.o(0).status, SUSPENDED);
  EXPECT_EQ(f.o(2).status, SUSPENDED);
  EXPECT_EQ(f.o(3).status, ATG_GAVE_UP);
  EXPECT_EQ(f.o(1).status, UNDETECTED);
  EXPECT_EQ(suspended_faults, 0);
  // Validation before any new vector reports nothing.
  sim_atg_rtest_validate_detection();
  EXPECT_EQ(f.lines(), 0);
  vector_count = 3;
  sim_atg_rtest_validate_detection();
  char want[128];
  std::snprintf(want, sizeof want, "%27s v:2                ATG/VOZO VALIDATION FAILED\n", sim_make_foa_name(f.o(1).id));
  EXPECT_EQ(f.list(), want);
  for (int status : {PROBABLE, HYPERACTIVE}) {
    f.o(1).status = static_cast<uint8_t>(status);
    sim_atg_rtest_validate_detection();
    EXPECT_EQ(f.lines(), 1) << status;
  }
  sim_atg_rtest_new_target_fault_ID(0);
}

}  // namespace
