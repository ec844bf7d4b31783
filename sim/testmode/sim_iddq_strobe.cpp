// The IDDQ strobe decision at every vector boundary: forced and forbidden
// vectors, automatic strobes (every vector or by a percent threshold), the
// strobe limit, the quiescence checks, counting without strobing, and the
// strobe-select net that marks counted strobes in the output vectors.
#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_iddq_internal.h"
#include "sim/testmode/sim_unknowns.h"

// Filters a vector boundary through a chain of early returns and, if it passes, calls
// sim_detect_iddq_faults, with mark 0 for a trial or a plain count and mark 1 for a real strobe. A
// strobe that counts goes through sim_count_iddq_strobe, which freezes the strobe-select net at A1
// and writes the counts; sim_unset_iddq_set_net_num releases that net again. If the set-up fails,
// the strobe options are cleared, so later boundaries leave early unless a vector is requested.
int32_t iddq_strobe_noset_option = 0;
int32_t iddq_strobe_set_option = 0;
int sim_iddq_set_net_num = 0;

namespace {

int limit_message_given = 0;  // 22004 once per process

// Remaining undetected faults the percent threshold is taken of.
double remaining_faults() {
  const sim_iddq_rec& q = iddq_struct;
  double remaining = q.total_faults - q.detected_faults;
  if (fault_sim_flag && (q.detect_stuck_at || q.detect_conflicts)) {
    // Stuck-at faults still open are added to the remaining IDDQ faults; a negative balance is
    // ignored so that it cannot lower the figure.
    const int sa = sig_faults - oscillating_faults - hyperactive_faults - suspended_faults - total_faults_detected -
                   probable_detected;
    if (sa > 0) remaining += sa;
  }
  return remaining;
}

}  // namespace

// The quiescence checks; false when the strobe is refused.
bool iddq_strobe_quiescent(int v) {
  const sim_iddq_rec& q = iddq_struct;
  // Pending events refuse the strobe before the circuit states are looked at. A check_report of 0
  // silences the messages but does not change the result.
  if (!q.allow_events && events_created > events_deleted) {
    if (q.check_report != 0)
      sim_xpt_err(2, 22008,
                  "The circuit state is not quiescent.\nThere are %d events pending at time %6.0f during vector %d. "
                  "To see the events\nuse the 'show queue' command. An IDDQ strobe should not be performed now.",
                  static_cast<int>(events_created - events_deleted), wheel_timestep, v);
    return false;
  }
  const int invalid = sim_print_unknowns(q.check_level == 1 ? SIM_UNK_CONFLICT : SIM_UNK_IDDQ_STROBE, q.check_report);
  if (invalid > 0) {
    if (q.check_report != 0)
      sim_xpt_err(2, 22009,
                  " There are %d invalid circuit states for IDDQ strobing\nat time %6.0f during vector %d. An IDDQ "
                  "strobe should not be performed now.",
                  invalid, wheel_timestep, v);
    return false;
  }
  return true;
}

void sim_count_iddq_strobe() {
  sim_iddq_rec& q = iddq_struct;
  ++q.strobes_counted;
  q.last_detect_vector = vector_count;
  const int n = sim_iddq_set_net_num;
  // A net that is still frozen is left alone, which keeps its prev_value from being overwritten.
  // The net is set before write_iddq_counts is called.
  if (n >= 1 && n <= net_count && (net_array[n].flags & SIM_NET_FROZEN) == 0) {
    sim_net& net = net_array[n];
    net.flags |= SIM_NET_FROZEN;
    net.prev_value = net.value;
    net.value = LS_A1;
    net.pending_value = LS_A1;
  }
  write_iddq_counts();
}

void sim_strobe_iddq_faults() {
  sim_iddq_rec& q = iddq_struct;
  const int v = vector_count;
  // 1-3.
  if (trial_lsimg) return;
  int forced = v == q.requested_vector && q.requested_vector != 0;
  if (!q.count_each_vector && !q.strobe_each_vector && !q.strobe_percent &&
      sim_nv_option_is_empty(&sim_nv_option_set_iddq_strobe) && !forced)
    return;
  q.requested_vector = 0;
  // 4-5. The condition lists.
  if (iddq_strobe_noset_option && sim_nv_option_is_active(&sim_nv_option_no_iddq_strobe, 1)) return;
  // The no-strobe list was tested first and so wins over a request. When a set list is in use it
  // decides alone: vectors outside it are not strobed even with strobe_each_vector on, and vectors
  // in it are forced past the quiescence check.
  if (iddq_strobe_set_option) {
    if (!sim_nv_option_is_active(&sim_nv_option_set_iddq_strobe, 1)) return;
    forced = 1;
  }
  // 6. Lazy set-up.
  if (!q.set_up) {
    sim_setup_iddq_faults();
    if (!q.set_up) {
      sim_xpt_err(0, 22003, "IDDQ strobe options are disabled.");
      sim_clear_iddq_strobe_options();
      return;
    }
  }
  // 7. Strobed already.
  if (q.last_strobe_vector == v) return;
  // 8. The strobe limit.
  if (q.strobe_limit > 0 && q.strobes_counted >= q.strobe_limit) {
    // The limit is held against counted strobes, so strobes that found nothing new do not use it
    // up. It stops forced strobes as well, but without this message unless an automatic mode is
    // on.
    if (!limit_message_given && (q.strobe_each_vector || q.strobe_percent)) {
      sim_xpt_err(0, 22004, "IDDQ number of strobes limit %d achieved.", q.strobe_limit);
      limit_message_given = 1;
    }
    return;
  }
  // 9. Quiescence (forced strobes skip it).
  if (q.check_level != 0 && !forced && !iddq_strobe_quiescent(v)) return;
  // 10. Every vector, or forced.
  if (q.strobe_each_vector || forced) {
    ++q.strobes_performed;
    // The totals are kept to see whether the strobe found anything new. One that did not is
    // performed but not counted.
    const int detected = q.detected_faults, sa = q.sa_detected;
    sim_detect_iddq_faults(1);
    if (q.detected_faults != detected || q.sa_detected != sa) sim_count_iddq_strobe();
    return;
  }
  // 11. The percent threshold.
  if (q.strobe_percent > 0) {
    sim_detect_iddq_faults(0);
    // With 200 faults remaining and 5 percent, (1000 + 50) / 100 is cut to 10, so the trial pass
    // must find at least 10. With 8 remaining, 0.9 is cut to 0 and no strobe is made. The marking
    // pass that follows starts its count for this vector afresh, so nothing is counted twice.
    const int threshold = static_cast<int>((remaining_faults() * q.strobe_percent + 50.0) / 100.0);
    if (threshold == 0 || q.detected_this_vector < threshold) return;
    ++q.strobes_performed;
    sim_detect_iddq_faults(1);
    sim_count_iddq_strobe();
    return;
  }
  // 12. Count only.
  if (q.count_each_vector) {
    const int detected = q.detected_faults, sa = q.sa_detected;
    sim_detect_iddq_faults(0);
    // Nothing is marked in this mode, so the same IDDQ fault can show up again in the count of a
    // later vector.
    if (q.detected_faults != detected || q.sa_detected != sa || q.detected_this_vector > 0) write_iddq_counts();
  }
}

int sim_unset_iddq_set_net_num() {
  const int n = sim_iddq_set_net_num;
  // A net already at A0 is not touched, flag included. Otherwise value and pending value both go
  // to A0 and the freeze is lifted, ready for the next counted strobe.
  if (n >= 1 && n <= net_count && net_array[n].value != LS_A0) {
    sim_net& net = net_array[n];
    net.prev_value = net.value;
    net.value = LS_A0;
    net.flags &= static_cast<uint8_t>(~SIM_NET_FROZEN);
    net.pending_value = LS_A0;
  }
  return 1;
}

int sim_clear_iddq_strobe_options() {
  sim_iddq_rec& q = iddq_struct;
  q.count_each_vector = q.strobe_each_vector = q.strobe_percent = 0;
  sim_clear_all_nv_option(&sim_nv_option_no_iddq_strobe);
  sim_clear_all_nv_option(&sim_nv_option_set_iddq_strobe);
  // Besides ending the strobes, this flag keeps the undetected-fault report and the model file
  // from being written.
  q.disabled = 1;
  iddq_strobe_noset_option = iddq_strobe_set_option = 0;
  return 1;
}

int test_circuit_connect_okay_for_iddq_strobe() {
  if (dead_el_inp_count > 0)
    sim_xpt_err(2, 22007,
                "The circuit contains floating element inputs.\nA floating input to a CMOS logic gate may cause both "
                "P and N transistors\nto be partially conducting. This may cause high IDDQ, and may invalidate\nIDDQ "
                "testing. To see the floating inputs use the 'show deadlogic' command.");
  return 1;
}
