// Toggle set-up, the toggle-select strobe gate, the selection step and the
// end-of-run coverage.
#include <cstdlib>
#include <cstring>

#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_unknowns.h"

// Holds the toggle state that the commands, the list reader and the reports share, and decides
// which vectors are kept as strobes. sim_setup_togs_faults fixes the observed nets and sizes the
// tables once. For each candidate vector, sim_strobe_togs_faults then checks the options and the
// circuit state and hands over to select_togs_strobe, which keeps the vector, lets it replace a
// kept one or drops it. At the end of the run, compute_tgs_coverage and compute_tss_data turn the
// kept net values into figures. Net numbers start at 1: tss_status is indexed by n, but stored
// strobe values by n - 1.
togs_descr togs_struct;
int toggle_count_sort_option = 0;
int toggle_count_report_net_names = 0;
int toggle_count_report_option = 1;
int toggle_strobe_set_option = 0;
int toggle_strobe_noset_option = 0;
// Runs from -1 to 3, as read_effort gives it; values from 0 up index the thresholds in
// select_togs_strobe.
int togs_effort = 0;

namespace {

// The environment is read at the first selection only, so a later change to it has no effect.
bool effort_read = false;

// A net the observed set leaves out when cell-level names are off.
bool excluded_net(int n) {
  const sim_net& net = net_array[n];
  if (net.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) return true;
  // The other half of the split pin stands for it, as in all_port_nets.
  if (net.port_kind == SIM_PORT_INPUT && (net.flags & SIM_NET_SPLIT_BIDIR)) return true;
  int out = 0;
  if (sim_net_drives_wired_gate(n, &out)) return true;
  const bool port = net.port_kind == 1 || net.port_kind == 2 || net.port_kind == 3;
  // An undriven net is kept only if it is a port.
  return net.drivers == 0 && !port;
}

std::string out_name(const char* ext) {
  return sim_sysfile(out_modelname != nullptr ? out_modelname : modelname, ext);
}

// The quiescence checks of the toggle-select strobe; false refuses it.
bool quiescent() {
  const togs_descr& t = togs_struct;
  if (!t.allow_events && events_created > events_deleted) {
    if (t.check_report != 0)
      sim_xpt_err(2, 22057,
                  "The circuit state is not quiescent.\nThere are %d events pending at time %6.0f during vector %d. "
                  "To see the events\nuse the 'show queue' command. A toggle select strobe should not be performed now.",
                  static_cast<int>(events_created - events_deleted), wheel_timestep, vector_count);
    return false;
  }
  // Called even with reporting off, because the count it returns decides whether the strobe is
  // refused.
  const int invalid = sim_print_unknowns(t.check_level == 1 ? SIM_UNK_CONFLICT : SIM_UNK_IDDQ_STROBE, t.check_report);
  if (invalid > 0) {
    if (t.check_report != 0)
      sim_xpt_err(2, 22058,
                  " There are %d invalid circuit states for toggle select strobing\nat time %6.0f during vector %d. "
                  "A toggle select strobe should not be performed now.",
                  invalid, wheel_timestep, vector_count);
    return false;
  }
  return true;
}

// The text must match exactly, in lower case. An unset variable counts as 0, the setting that
// tries every replacement.
int read_effort() {
  const char* e = std::getenv("TOG_IDDQ_EFFORT");
  if (e == nullptr) return 0;
  if (std::strcmp(e, "lousy") == 0) return -1;
  if (std::strcmp(e, "low") == 0) return 1;
  if (std::strcmp(e, "medium") == 0) return 2;
  if (std::strcmp(e, "high") == 0) return 3;
  return 0;  // "accurate" and every other text
}

// The record takes the candidate's buffer; the candidate takes the record's.
void take_candidate(toggle_strobe_rec& r, int zeros, int ones) {
  togs_descr& t = togs_struct;
  r.values.swap(t.candidate_values);
  r.vector = t.candidate_vector;
  t.zero_detects = zeros;
  t.one_detects = ones;
  // Zero marks that no candidate is waiting.
  t.candidate_vector = 0;
}

void append_candidate(int zeros, int ones) {
  togs_descr& t = togs_struct;
  // The table grows before a reference to the record is taken, since a resize can move the
  // records.
  if (t.strobe_count + 1 > static_cast<int>(t.strobes.size())) t.strobes.resize(t.strobe_count + 1);
  take_candidate(t.strobes[t.strobe_count], zeros, ones);
  ++t.strobe_count;
}

// Under the limit, a vector is added if it shows something new. At the limit, it may replace the
// one strobe whose loss costs least, provided the total rises. Throughout, zero_detects plus
// one_detects is the coverage of the strobes kept so far.
void select_togs_strobe() {
  togs_descr& t = togs_struct;
  t.candidate_vector = vector_count;
  // A swap may have handed back the empty buffer of a fresh record, so the size is set each time.
  t.candidate_values.resize(static_cast<size_t>(net_count) + 1);
  for (int n = 1; n <= net_count; ++n) t.candidate_values[n - 1] = net_array[n].value;
  if (!effort_read) {
    effort_read = true;
    togs_effort = read_effort();
  }
  int z = 0, o = 0;
  // Leaving out strobe 0 leaves out none: this is the coverage with the candidate added to all
  // kept strobes.
  count_togs_coverage(0, &z, &o);
  const int old = t.zero_detects + t.one_detects;
  if (toggle_strobe_set_option) {
    // The set list has no limit, so a full table doubles: the fifth strobe on a capacity of 4
    // makes it 8.
    if (t.strobe_count >= t.strobe_capacity) {
      t.strobe_capacity *= 2;
      t.strobes.resize(static_cast<size_t>(t.strobe_capacity) + 1);
    }
    append_candidate(z, o);
    return;
  }
  if (t.strobe_count < t.strobe_limit) {
    // The lousy effort takes vectors up to the limit without asking for a gain.
    if (togs_effort == -1 || z + o > old) append_candidate(z, o);
    return;
  }
  if (togs_effort >= 0) {
    const int remaining = 2 * t.observed_net_count - old;
    if (remaining <= 0) return;
    // The gain is measured against what is left to find. With 100 nets and 150 values seen, 50
    // remain; a candidate that brings 153 scores 3 / 50 = 0.06, which fails the low threshold of
    // 0.1 but passes the medium one of 0.05. This spares the costly search below.
    const float ratio = static_cast<float>(z + o - old) / static_cast<float>(remaining);
    static const float thresholds[4] = {0.0f, 0.1f, 0.05f, 0.01f};
    if (ratio < thresholds[togs_effort]) return;
  }
  int best = 0, best_score = old, best_z = 0, best_o = 0;
  for (int k = 1; k <= t.strobe_count; ++k) {
    int zk = 0, ok = 0;
    count_togs_coverage(k, &zk, &ok);
    // The score starts at the present coverage and must be beaten, so an equal swap is not made
    // and the first of equal slots wins.
    if (zk + ok > best_score) {
      best = k;
      best_score = zk + ok;
      best_z = zk;
      best_o = ok;
    }
  }
  if (best > 0) take_candidate(t.strobes[best - 1], best_z, best_o);
}

}  // namespace

// Works once: later calls return at the first test, so options changed afterwards do not alter the
// observed set. With neither selection nor counting asked for, nothing is marked as set up and a
// later call can still do it.
void sim_setup_togs_faults() {
  togs_descr& t = togs_struct;
  if (t.is_set_up) return;
  if (toggle_strobe_set_option || t.strobe_limit != 0) {
    t.is_set_up = 1;
    t.selecting_set_up = 1;
    t.counting_set_up = toggle_count_option ? 1 : 0;
  } else if (toggle_count_option) {
    t.is_set_up = 1;
    t.counting_set_up = 1;
  } else {
    return;
  }
  t.cell_level_names = cell_level_on ? 1 : 0;
  t.observed_net_count = net_count;
  for (int n = 1; n <= net_count; ++n) {
    if (t.cell_level_names) {
      // With cell-level names the flags are already chosen and are only counted here; otherwise
      // the branches below set them.
      if (!net_array[n].toggle_monitored) --t.observed_net_count;
    } else if (excluded_net(n)) {
      net_array[n].toggle_monitored = 0;
      --t.observed_net_count;
    } else {
      net_array[n].toggle_monitored = 1;
    }
  }
  t.strobe_count = t.zero_detects = t.one_detects = t.strobe_capacity = 0;
  t.strobes.clear();
  t.tss_status.clear();
  t.candidate_values.clear();
  t.tgs_file = t.tss_file = nullptr;
  t.tgs_file_name.clear();
  t.tss_file_name.clear();
  if (!t.selecting_set_up) return;
  test_circuit_connect_okay_for_iddq_strobe();
  // The minimum of 4 gives the doubling in select_togs_strobe something to start from when the
  // limit is 0.
  t.strobe_capacity = toggle_strobe_set_option ? std::max(4, t.strobe_limit) : t.strobe_limit;
  t.strobes.resize(static_cast<size_t>(t.strobe_capacity) + 1);
  t.tss_status.assign(static_cast<size_t>(net_count) + 1, 0);
  t.tgs_file_name = out_name("tgs");
  t.tss_file_name = out_name("tss");
}

// Resets the options only: strobes already taken, the table and the set-up marks stay.
void sim_clear_togs_strobe_options() {
  togs_descr& t = togs_struct;
  sim_clear_all_nv_option(&sim_nv_option_no_togs_strobe);
  sim_clear_all_nv_option(&sim_nv_option_set_togs_strobe);
  t.strobe_limit = 0;
  toggle_strobe_set_option = toggle_strobe_noset_option = 0;
  t.check_level = 0;
  t.check_report = 1;
  t.allow_events = t.allow_charged = 0;
}

// The tests run from cheap to costly, and set-up is put off until the first vector that the lists
// let through. A vector forced by the set list skips the quiescence checks, as does a check_level
// of 0.
void sim_strobe_togs_faults() {
  togs_descr& t = togs_struct;
  if (trial_lsimg) return;
  if (!toggle_strobe_set_option && t.strobe_limit == 0) return;
  if (toggle_strobe_noset_option && sim_nv_option_is_active(&sim_nv_option_no_togs_strobe, 1)) return;
  bool forced = false;
  if (toggle_strobe_set_option) {
    if (!sim_nv_option_is_active(&sim_nv_option_set_togs_strobe, 1)) return;
    forced = true;
  }
  if (!t.is_set_up) {
    sim_setup_togs_faults();
    if (!t.is_set_up) {
      sim_xpt_err(0, 22057, "Toggle Select options are disabled.");
      sim_clear_togs_strobe_options();
      return;
    }
  }
  // Options given after a counting-only set-up do not make a strobe table.
  if (!t.selecting_set_up) return;
  if (!forced && t.check_level != 0 && !quiescent()) return;
  select_togs_strobe();
}

// Counts the observed nets seen at 0 and at 1 by the candidate and the kept strobes, without
// strobe leave_out (counted from 1, with 0 for none). Values known from a status file are not
// counted, so only new ones earn credit.
void count_togs_coverage(int leave_out, int* zeros, int* ones) {
  const togs_descr& t = togs_struct;
  int z = 0, o = 0;
  for (int n = 1; n <= net_count; ++n) {
    if (!net_array[n].toggle_monitored) continue;
    const uint8_t known = n < static_cast<int>(t.tss_status.size()) ? t.tss_status[n] : 0;
    bool seen0 = (known & 1) != 0, seen1 = (known & 2) != 0;
    auto look = [&](uint8_t v) {
      if (v == LS_A0 && !seen0) {
        seen0 = true;
        ++z;
      } else if (v == LS_A1 && !seen1) {
        seen1 = true;
        ++o;
      }
    };
    if (!t.candidate_values.empty()) look(t.candidate_values[n - 1]);
    // The scan of a net ends as soon as both values are seen.
    for (int k = 1; k <= t.strobe_count && !(seen0 && seen1); ++k)
      if (k != leave_out) look(t.strobes[k - 1].values[n - 1]);
  }
  *zeros = z;
  *ones = o;
}

// The strobes must be in vector order, because the cumulative counts run along the table. A net at
// 0 in the first strobe and 1 in the third adds to cum_zeros in all three and to cum_ones in the
// third only.
void compute_tgs_coverage() {
  togs_descr& t = togs_struct;
  for (int k = 0; k < t.strobe_count; ++k) {
    toggle_strobe_rec& r = t.strobes[k];
    r.zeros = r.ones = r.cum_zeros = r.cum_ones = 0;
  }
  for (int n = 1; n <= net_count; ++n) {
    if (!net_array[n].toggle_monitored) continue;
    bool seen0 = false, seen1 = false;
    for (int k = 0; k < t.strobe_count; ++k) {
      toggle_strobe_rec& r = t.strobes[k];
      const uint8_t v = r.values[n - 1];
      if (v == LS_A0) {
        ++r.zeros;
        seen0 = true;
      } else if (v == LS_A1) {
        ++r.ones;
        seen1 = true;
      }
      if (seen0) ++r.cum_zeros;
      if (seen1) ++r.cum_ones;
    }
  }
}

void compute_tss_data() {
  togs_descr& t = togs_struct;
  t.tss_status.resize(static_cast<size_t>(net_count) + 1, 0);
  // Statuses read from a file are kept and added to; without one, the table starts from nothing.
  if (!t.tss_read) std::fill(t.tss_status.begin(), t.tss_status.end(), 0);
  for (int n = 1; n <= net_count; ++n) {
    if (!net_array[n].toggle_monitored) continue;
    uint8_t& s = t.tss_status[n];
    for (int k = 0; k < t.strobe_count && s != 3; ++k) {
      const uint8_t v = t.strobes[k].values[n - 1];
      if (v == LS_A0) s |= 1;
      else if (v == LS_A1) s |= 2;
    }
  }
  // Without a status file the counts from the selection already hold. With one, they left out the
  // values known before, so they are counted again from the merged status.
  if (!t.tss_read) return;
  t.zero_detects = t.one_detects = 0;
  for (int n = 1; n <= net_count; ++n) {
    const uint8_t s = t.tss_status[n];
    if (s == 1 || s == 3) ++t.zero_detects;
    if (s == 2 || s == 3) ++t.one_detects;
  }
}
