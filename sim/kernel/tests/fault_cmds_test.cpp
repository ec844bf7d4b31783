// The fault-simulation commands through the installed kyp_vozo: each case
// feeds commands to an interactive session on c17 and looks for the
// settings shown, the warnings and the suspend/unsuspend lines; and the
// automatic repartition, dump and counts on the in-memory model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_limits.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_control_settings.h"
#include "tests/support/kyp_test.h"

namespace {

// Checks the fault commands from two sides. The command test compiles a circuit, then pipes
// command text into a fresh simulator process for each case and searches its combined output for
// expected fragments. The other two tests call the repartition, count and dump functions directly
// on a one-gate model whose fault origins carry preset effect counts. These in-process tests work
// through global flags and totals, so the fixture resets the counts on entry and exit, and each
// test restores the simulation flag it changes.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FaultCommands, SettingsWarningsAndSuspension) {
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "c17.v", kyp::test::read_file(circuits / "iscas85" / "c17.v"));
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  // Every later run needs the compiled circuit in this directory, so a failed compile ends the
  // test here.
  ASSERT_EQ(kyp::test::run({kyp::test::bin("vlcc"), "c17.v"}, opt).status, 0);
  struct Case {
    const char* commands;
    // Each fragment is searched for on its own, so the list order is not checked. A fragment that
    // spans two replies, with the "(vozo) " prompt between them, does pin their order and
    // adjacency.
    std::vector<const char*> want;
  };
  // Expected values assume default settings, since no case inherits from another. For example,
  // "hard 65536" is refused and the threshold shown is still 1, while "accelerate 2" is accepted
  // and shown as mode 1.
  const Case cases[] = {
      {"hard\nhard 0\n", {"Threshold for dropping hard detects is 1.\n",
                          "Threshold for dropping hard detects is 0 (no dropping of hard detects).\n"}},
      {"hard 65536\nhard x\n",
       {"<20901> WARNING: Hard detection threshold value 65536 must be less than 65536.\nThreshold for dropping hard detects is 1.",
        "<20900> WARNING: Hard detection threshold value must be greater than or equal to 0."}},
      {"probable 0\nprobable 70000\n",
       {"Threshold for dropping probable detects is 0 (no probable detects).\n",
        "<20903> WARNING: Probable threshold value 70000 must be less than 65536."}},
      {"accelerate 2\naccelerate false\n",
       {"Accelerated fault simulation mode is 1.\n(vozo) Accelerated fault simulation mode is 0.\n"}},
      {"detect_strength off\ndetect_highz on\n",
       {"Detect strength differences flag is off.\nDetect high-Z flag is off.\n(vozo) Detect high-Z flag is on.\n"}},
      {"hypertrophic 0\nhypertrophic -3\nhyperactive\n",
       {"Hypertrophic threshold is 0 (no limit).\n", "<20905> WARNING: Hypertrophic value must be greater than or equal to 0.",
        "Hyperactive threshold is 500 (computed limit is 4294967040).\n"}},
      {"sortlists now\nsortlists 30\n", {"Begin full internal memory sort.\nSortlists threshold value is 60%.\n",
                                        "Sortlists threshold value is 30%.\n"}},
      {"monitor_faults ALLVEC all\nmonitor_faults nothing\nmonitor_faults null\n",
       {"Monitor visible faults vector is 'ALLVEC'. The report option is all.\n",
        "<20929> WARNING: Did not find a monitor_faults vector name.", "Monitor visible faults option is off.\n"}},
      {"keep_probable on\n", {"Keep simulating probably detected faults flag is on.\n"}},
      {"suspend NAND2_1.A\nsuspend\nunsuspend NAND2_1.A sa1\n",
       {"Suspending             NAND2_1.A   SA0\nSuspending             NAND2_1.A   SA1\n",
        "Suspended             NAND2_1.A   SA0\nSuspended             NAND2_1.A   SA1\n",
        "Unsuspending             NAND2_1.A   SA1\n"}},
      {"suspend all sa5\nsuspend hyper -1\nunsuspend\n",
       {"<20907> WARNING: Invalid stuck-at value, request ignored.", "<20912> WARNING: Invalid suspend request value.",
        "<20931> WARNING: Invalid unsuspend request."}},
      {"help faults\n", {"hard               --  Set/show the threshold for dropping hard detected faults.\n"
                         "probable           --  Set/show the threshold for dropping probably detected faults\n"}},
  };
  for (const Case& c : cases) {
    // The appended quit ends the session, so no case has to supply its own.
    opt.input = std::string(c.commands) + "quit\n";
    auto r = kyp::test::run({kyp::test::bin("kyp_vozo"), "c17", "-i"}, opt);
    // Warnings and replies may arrive on either stream. Joining them lets one search cover both,
    // but loses the order between the streams.
    const std::string out = r.out + r.err;
    for (const char* w : c.want) EXPECT_TRUE(has(out, w)) << c.commands << "--- wants:\n" << w << "\n---\n" << out;
  }
  // A start-up file may not reset a setting given on the command line.
  kyp::test::write_file(dir / "c17.fsiminit", "hard 4\n");
  // A bare "hard" only shows the setting, which reveals whether the 2 from the command line or the
  // 4 from the start-up file won.
  opt.input = "hard\nquit\n";
  auto r = kyp::test::run({kyp::test::bin("kyp_vozo"), "c17", "-i", "-hard", "2", "-init_file", "c17.fsiminit"}, opt);
  EXPECT_TRUE(has(r.out + r.err, "<20920> WARNING: Hard detection option was set by command-line")) << r.out << r.err;
  EXPECT_TRUE(has(r.out + r.err, "(vozo) Threshold for dropping hard detects is 2.\n")) << r.out << r.err;
}

// One AND gate with four fault origins holding 3, 5, 0 and 1 fault effects.
struct RankedFaults {
  kernel_test::KernelModel m{3};
  std::vector<fault_origin> origins = std::vector<fault_origin>(4);
  RankedFaults() {
    m.add(AND_GATE, {1, 2, 3});
    m.connect();
    // The reset has to come before the loop, which adds to active_FE_count; otherwise effects left
    // by an earlier test would shift the percentage target.
    sim_reset_fault_counts();
    const int counts[] = {3, 5, 0, 1};
    for (int k = 0; k < 4; ++k) {
      // For k = 0 to 3 this gives pins 1, 1, 2, 2 with stuck values 0, 1, 0, 1, so the four
      // origins are distinct faults.
      origins[k].pin = static_cast<int16_t>(1 + k / 2);
      origins[k].stuck_at = static_cast<uint8_t>(k % 2);
      origins[k].id = make_fault_id(1, k);
      origins[k].fe_count = counts[k];
      // The running total must match the per-origin counts: 3 + 5 + 0 + 1 = 9.
      active_FE_count += static_cast<uint64_t>(counts[k]);
    }
    // The element only borrows the vector's storage, so the vector must not be resized while it is
    // attached.
    m.el(1)->faults = origins.data();
    m.el(1)->fault_count = 4;
    fault_total = 4;
  }
  ~RankedFaults() {
    // Members are destroyed in reverse order, origins before the model, so the pointer is cleared
    // first to keep the model from holding freed storage.
    m.el(1)->faults = nullptr;
    m.el(1)->fault_count = 0;
    sim_reset_fault_counts();
  }
};

// Four faults on an AND gate with 5, 3, 0 and 1 fault effects (counted,
// not linked): a repartition of 70 percent of the 9 effects (6) drops the
// two heaviest (5 + 3); a detected one becomes DETECTED and is not counted as
// suspended by repartition.
TEST(FaultRepartition, SuspendsTheHeaviestUntilThePercentIsReleased) {
  RankedFaults r;
  std::vector<fault_origin>& origins = r.origins;
  origins[0].detect_mark = 1;
  const int saved = fault_sim_flag;
  fault_sim_flag = 1;
  // With 0 as second argument all four origins count; with 1 one is left out. Both checks must
  // precede the repartition, which changes statuses.
  EXPECT_EQ(sim_count_active_foa(1, 1), 3);
  EXPECT_EQ(sim_count_active_foa(1, 0), 4);
  // Zeroed so that the later check sees only what this repartition adds.
  repartition_suspended_faults = 0;
  // The heaviest fault releases 5, short of the target of 6, so the next is taken too, reaching 8.
  // The fault with 1 effect is then left alone.
  sim_process_fep_repartition(70, 1);
  EXPECT_EQ(origins[1].status, SUSPENDED);
  EXPECT_EQ(origins[0].status, DETECTED);
  EXPECT_EQ(origins[3].status, UNDETECTED);
  EXPECT_EQ(repartition_suspended_faults, 1);
  // Effects of the detected fault are included here, 5 + 3, although that fault is missing from
  // the suspended count above.
  EXPECT_EQ(repartition_num_fep, 8u);
  EXPECT_EQ(collect_vozo_garbage_flag, 1);
  // Only faults without fault effects remain: nothing more is suspended.
  origins[3].fe_count = 0;
  sim_process_fep_repartition(50, 1);
  EXPECT_EQ(origins[2].status, UNDETECTED);
  EXPECT_EQ(origins[3].status, UNDETECTED);
  sim_install_fault_links();
  // Installing the links must place this function's address in the shared table, through which
  // other code can call it.
  EXPECT_EQ(sim_links.count_active_foa, &sim_count_active_foa);
  fault_sim_flag = saved;
}

// The ranking print: the heaviest faults first, down to the first without
// fault effects; an interrupt key press ends it after the heading.
TEST(FaultRepartition, SortedDumpStopsAtAFaultWithoutEffectsAndAtAnInterrupt) {
  RankedFaults r;
  const int saved = fault_sim_flag;
  fault_sim_flag = 1;
  // Sets the interrupt flag just for one dump and clears it afterwards, so the runs stay
  // independent. The capture is started before the dump and collected after it.
  auto dump = [](int interrupted) {
    sim_interrupt_trapped_flag = interrupted;
    testing::internal::CaptureStdout();
    dump_sorted_hyper(-1, 1, 0);
    sim_interrupt_trapped_flag = 0;
    return testing::internal::GetCapturedStdout();
  };
  const std::string all = dump(0);
  EXPECT_TRUE(has(all, "\nHypertrophic faults at vector ")) << all;
  // The newline in each pattern makes the number match whole, so " fe:5" cannot match a count such
  // as 50.
  const std::size_t five = all.find(" fe:5\n"), three = all.find(" fe:3\n"), one = all.find(" fe:1\n");
  // These must be assertions: npos is the largest size_t, so a missing row would otherwise pass
  // the less-than checks below as if it came last.
  ASSERT_NE(five, std::string::npos) << all;
  ASSERT_NE(three, std::string::npos) << all;
  ASSERT_NE(one, std::string::npos) << all;
  EXPECT_LT(five, three);
  EXPECT_LT(three, one);
  EXPECT_FALSE(has(all, " fe:0")) << all;
  const std::string stopped = dump(1);
  EXPECT_TRUE(has(stopped, "Hypertrophic faults at vector ")) << stopped;
  // No row of any weight may follow the heading once the flag is set.
  EXPECT_FALSE(has(stopped, " fe:")) << stopped;
  fault_sim_flag = saved;
}

}  // namespace
