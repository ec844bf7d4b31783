// Toggle report files beside the output model: the coverage curve `.ttt`,
// the count report `.tog`, the toggle-select report `.tgs`, the net status
// file `.tss`, and the toggle-select summary.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_toggle.h"

namespace {

// The curve is written under a temporary name and put in place at the end
// of the run: a run that fails to write it leaves the old one whole.
xpt_outfile ttt_out;
std::string ttt_file_name;
// Set at the first try to open the curve; later calls do not try again.
bool ttt_name_set = false;
bool ttt_failed = false;  // the curve was refused, or could not be opened or written
// The total at the last point written. It starts at 0, so apart from the final call no point is
// written before a net has toggled.
int64_t last_ttt_toggled = 0;

// The output model's name is used when there is one, else the model's own.
std::string out_name(const char* ext) {
  return sim_sysfile(out_modelname != nullptr ? out_modelname : modelname, ext);
}

// With no nets observed the result is 0 rather than a division by zero; 30 of 40 gives 75.
float percent(double part, double whole) {
  return whole > 0 ? static_cast<float>(100.0 * part / whole) : 0.0f;
}

// The names a report lists an observed net under: its cell ports (later
// ones marked "---") with cell-level names, else its net name.
std::vector<std::string> net_names(int n) {
  std::vector<std::string> names;
  if (togs_struct.cell_level_names) {
    // read_tgf_file skips names with the "---" mark, so a status file read back counts the net
    // once.
    for (const char* p = cl_first_any_port_from_net(n); p != nullptr; p = cl_next_any_port_from_net(n))
      names.push_back(names.empty() ? std::string(p) : std::string(p) + "---");
  } else {
    names.emplace_back(sim_get_net_name(n));
  }
  return names;
}

// Three falls to 0 and two rises to 1 print as 5, 3, 2 and the name.
void count_line(FILE* f, int n, const char* name) {
  const sim_net_supp& s = net_supp_array[n];
  std::fprintf(f, "%5d %5d %5d  %s\n", s.toggles0 + s.toggles1, s.toggles0, s.toggles1, name);
}

// With cell-level names a net's counts are repeated for each of its ports, so the lines cannot be
// added up to a total.
void named_count_lines(FILE* f, int n) {
  for (const std::string& name : net_names(n)) count_line(f, n, name.c_str());
}

// 1 when the toggle condition lists keep this vector out of the reports.
bool lists_exclude_vector() {
  // With both lists in use, a vector counts only if the set list is active for it and the other
  // list is not.
  if (toggle_strobe_set_option && !sim_nv_option_is_active(&sim_nv_option_set_togs_strobe, 0)) return true;
  return toggle_strobe_noset_option && sim_nv_option_is_active(&sim_nv_option_no_togs_strobe, 0);
}

// The ALLVEC port nets in port order (a split bidirectional input port
// stands for its output net).
std::vector<int> all_port_nets() {
  std::vector<int> nets;
  for (int port = 1; port <= in_pin_count + out_pin_count; ++port) {
    const sim_port& p = port_array[port];
    if (p.net < 1 || p.net > net_count) continue;
    const sim_net& n = net_array[p.net];
    if (p.kind == SIM_PORT_INPUT) {
      // The two halves of a split bidirectional pin are separate ports. The input half is listed
      // under its output net and the output half is skipped below, so the pin appears once.
      nets.push_back(n.port_kind == SIM_PORT_INPUT && (n.flags & SIM_NET_SPLIT_BIDIR)
                         ? sim_get_bid_output_net_num(p.net)
                         : p.net);
    } else if (p.kind == SIM_PORT_OUTPUT) {
      if (!(n.port_kind == SIM_PORT_OUTPUT && (n.flags & SIM_NET_SPLIT_BIDIR))) nets.push_back(p.net);
    }
  }
  return nets;
}

// The strobes must already be sorted and the coverage and status computed, as
// sim_print_toggle_select_files does before calling this. Everything but the list of untoggled
// nets is written behind "--".
void print_tgs_file() {
  const togs_descr& t = togs_struct;
  // The name is empty unless set-up prepared for selection.
  if (t.tgs_file_name.empty()) return;
  xpt_outfile out;
  if (!out.open(t.tgs_file_name)) {
    sim_xpt_err(2, 22059, "Cannot open output file '%s'.", t.tgs_file_name.c_str());
    return;
  }
  sim_xpt_err(0, 22060, "Writing IDDQ toggle select data to file %s.", t.tgs_file_name.c_str());
  FILE* f = out.fp();
  std::fprintf(f, "\n-- Number of toggle select strobes %d\n", t.strobe_count);
  std::fprintf(f, "-- Number of toggle select nets    %d\n", t.observed_net_count);
  // The cumulative figures come from this run's strobes alone, so the heading says so when earlier
  // statuses were read in.
  std::fprintf(f, "\n-- Select Vector  |  Vector Coverage  |  Cumul. Coverage %s\n--\n", t.tss_read ? "(this run)" : " ");
  // Each net can be seen at 0 and at 1, hence the doubling. In one vector a net shows only one of
  // them, so the vector column cannot pass 50, while the cumulative one can reach 100.
  const double both = 2.0 * t.observed_net_count;
  for (int k = 0; k < t.strobe_count; ++k) {
    const toggle_strobe_rec& r = t.strobes[k];
    std::fprintf(f, "--   %6d              %6.3f              %6.3f\n", r.vector,
                 static_cast<double>(percent(r.zeros + r.ones, both)),
                 static_cast<double>(percent(r.cum_zeros + r.cum_ones, both)));
  }
  sim_print_togs_stat(f, 1);
  print_toggle_net_status(f, 0);
  if (!out.commit()) sim_xpt_err(2, 22059, "Cannot open output file '%s'.", t.tgs_file_name.c_str());
}

}  // namespace

// Gives the tabs that bring text of this length to the column, for tab stops of 8 and a column
// that is a multiple of 8. A name of 10 characters and column 40 need (30 + 7) / 8 = 4 tabs,
// stopping at 16, 24, 32 and 40. Text that reaches the column still gets one tab, so that the two
// fields stay apart.
std::string toggle_tab_run(std::size_t length, std::size_t column) {
  if (length >= column) return "\t";
  return std::string((column - length + 7) / 8, '\t');
}

// Adds one point to the coverage curve: the percentage, the vector and the number toggled. True
// also means that nothing was due, as with counting off, in a trial run or for a vector the lists
// exclude; false means the curve was given up.
bool sim_print_ttt_file(int final) {
  if (!toggle_count_option || trial_lsimg || dfta_flag) return true;
  if (lists_exclude_vector()) return true;
  if (!ttt_out.is_open()) {
    // Reached when an earlier call has already tried the name: the answer repeats that outcome and
    // no second file is opened.
    if (ttt_name_set) return !ttt_failed;
    ttt_name_set = true;
    ttt_file_name = out_name("ttt");
    // The last call comes from the end of the run, which a fatal message
    // would start again: there the curve is only refused.
    if (sim_output_refused(ttt_file_name.c_str(), final ? 2 : 4)) {
      ttt_file_name = "null";
      ttt_failed = true;
      return false;
    }
    if (!ttt_out.open(ttt_file_name)) {
      sim_xpt_err(2, 22064, "Cannot open output file '%s'.", ttt_file_name.c_str());
      ttt_file_name = "null";
      ttt_failed = true;
      return false;
    }
    sim_xpt_err(0, 22065, "Writing Toggle coverage to file %s.", ttt_file_name.c_str());
  }
  // An unchanged total adds no point, which keeps the curve to the vectors where it rises. The
  // final call writes its point regardless.
  if (total_net_toggled == last_ttt_toggled && !final) return true;
  FILE* ttt_file = ttt_out.fp();
  // The final point is put at the vector before the current count; the lower bound keeps a run
  // with no vectors at 0 instead of -1.
  const int v = std::max(0, final ? vector_count - 1 : vector_count);
  last_ttt_toggled = total_net_toggled;
  const togs_descr& t = togs_struct;
  std::fprintf(ttt_file, "%3.3f %d %d %d %d %d\n",
               static_cast<double>(percent(static_cast<double>(total_net_toggled), t.observed_net_count)), v,
               static_cast<int>(total_net_toggled), 0, t.observed_net_count, 0);
  if (final) std::fprintf(ttt_file, "EOF\n");
  // The curve cut short (a full disk) goes rather than stand as the run's.
  const bool written = std::fflush(ttt_file) == 0 && !std::ferror(ttt_file);
  // The commit is tried only on the final call and only after a clean flush. Any failure drops the
  // temporary file and sets ttt_failed, so later calls do not start the curve again.
  if (!written || (final && !ttt_out.commit())) {
    sim_xpt_err(2, 22064, "Cannot open output file '%s'.", ttt_file_name.c_str());
    ttt_out.abandon();
    ttt_file_name = "null";
    ttt_failed = true;
    return false;
  }
  return true;
}

// Writes the counts as they stand, so it can be called in mid-run by toggle_count now. It returns
// true with counting off, and false only when the file could not be opened or committed.
bool sim_print_tog_file() {
  if (!toggle_count_option) return true;
  const std::string name = out_name("tog");
  xpt_outfile out;
  if (!out.open(name)) {
    sim_xpt_err(2, 22066, "Cannot open output file '%s'.", name.c_str());
    return false;
  }
  sim_xpt_err(0, 22067, "Writing Toggle count data to file %s.", name.c_str());
  FILE* f = out.fp();
  // The opening bracket is in the headings that take this text.
  const char* column = toggle_count_report_net_names ? "net_name)" : "gate_name)";
  if (total_net_toggled == 0) {
    std::fprintf(f, "\nNO NETS TOGGLED\n");
  } else {
    // Option 0 writes the port and storage sections, 1 the list of all observed nets, and 2 both.
    const int option = toggle_count_report_option;
    if (option == 0 || option == 2) {
      std::fprintf(f, "\n\n-- PRIMARY I/O PIN TOGGLE COUNTS (format: sum  toggle_to_0  toggle_to_1  net_name)\n");
      // Ports are listed by net name whichever name option is set.
      for (int n : all_port_nets())
        if (net_array[n].toggle_monitored) count_line(f, n, sim_get_net_name(n));
      std::fprintf(f, "\n\n-- STORAGE ELEMENT TOGGLE COUNTS (format: sum  toggle_to_0  toggle_to_1  %s\n", column);
      for (int el = 1; el <= element_count; ++el) {
        // Memories and elements without state are no storage elements for this list.
        if (!sim_el_has_state(el) || sim_get_el_primitive_type(el) == RAM) continue;
        const int n = sim_get_el_out_net_num(el);
        if (n < 1 || n > net_count) continue;
        if (!toggle_count_report_net_names) count_line(f, n, sim_get_el_name(el));
        else if (net_array[n].toggle_monitored) named_count_lines(f, n);
      }
    }
    if (option == 1 || option == 2) {
      std::vector<int> order(static_cast<size_t>(net_count));
      // Net numbers start at 1 and the vector at 0, so net n starts in slot n - 1.
      for (int n = 1; n <= net_count; ++n) order[n - 1] = n;
      if (toggle_count_sort_option) {
        // The largest sum comes first and equal sums go by higher net number, so no two nets tie
        // and the order is the same each time. Sums of 9 for net 2 and 5 for nets 3 and 7 give 2,
        // 7, 3.
        std::sort(order.begin(), order.end(), [](int a, int b) {
          const int sa = net_supp_array[a].toggles0 + net_supp_array[a].toggles1;
          const int sb = net_supp_array[b].toggles0 + net_supp_array[b].toggles1;
          return sa != sb ? sa > sb : a > b;
        });
        std::fprintf(f, "\n\n-- SORTED TOGGLE COUNTS (format: sum  toggle_to_0  toggle_to_1  %s\n", column);
      } else {
        std::fprintf(f, "\n\n-- TOGGLE COUNTS (format: sum  toggle_to_0  toggle_to_1  %s\n", column);
      }
      for (int n : order) {
        if (!net_array[n].toggle_monitored) continue;
        // With net names asked for, the driver is set to 0 to force the net name. With gate names,
        // a net that has no driving element falls back on its net name as well.
        const int driver = toggle_count_report_net_names ? 0 : sim_get_net_driver_el_num(n);
        if (driver > 0) count_line(f, n, sim_get_el_name(driver));
        else named_count_lines(f, n);
      }
    }
  }
  if (!out.commit()) {
    sim_xpt_err(2, 22066, "Cannot open output file '%s'.", name.c_str());
    return false;
  }
  return true;
}

// Serves the screen and log as plain text, and the .tgs file with each line of text behind "-- ".
// Ten nets with 7 zero and 6 one detects give 13 of 20, or 65.000 %.
void sim_print_togs_stat(FILE* stream, int commented) {
  if (stream == nullptr) return;
  const togs_descr& t = togs_struct;
  const char* c = commented ? "-- " : "";
  std::fprintf(stream, "\n\n%sNUMBER OF TOGGLE SELECT STROBES    = %d\n", c, t.strobe_count);
  std::fprintf(stream, "\n%sNUMBER OF TOGGLE SELECT NETS       = %d\n", c, t.observed_net_count);
  std::fprintf(stream, "%sNUMBER OF TOGGLE SELECT 0 DETECTS  = %d\n", c, t.zero_detects);
  std::fprintf(stream, "%sNUMBER OF TOGGLE SELECT 1 DETECTS  = %d\n", c, t.one_detects);
  std::fprintf(stream, "\n%sTOGGLE SELECT COVERAGE = %3.3f %%\n", c,
               static_cast<double>(percent(t.zero_detects + t.one_detects, 2.0 * t.observed_net_count)));
}

// With all set, every observed net gets its status letter; otherwise only nets never seen at 0 or
// 1 are listed, followed by their number.
void print_toggle_net_status(FILE* f, int all) {
  const togs_descr& t = togs_struct;
  if (all) {
    std::fprintf(f, "\n-- Detect Key:\n--\tN = did not toggle;\n--\t0 = toggled to 0 only;\n");
    std::fprintf(f, "--\t1 = toggled to 1 only;\n--\tB = toggled to both 0 and 1;\n");
    std::fprintf(f, "\n-- Net Name%sToggle Detect\n\n", toggle_tab_run(11, 32).c_str());
  } else {
    std::fprintf(f, "\n-- UNTOGGLED NETS:\n\n");
  }
  int untoggled = 0;
  for (int n = 1; n <= net_count; ++n) {
    if (!net_array[n].toggle_monitored) continue;
    // After a counting-only set-up the status table is empty, and a net then counts as not
    // toggled.
    const uint8_t s = n < static_cast<int>(t.tss_status.size()) ? t.tss_status[n] : 0;
    if (all) {
      // The status indexes the four letters below, so a larger value has to stop the report before
      // it reads past them.
      if (s > 3) {
        std::fprintf(f, "\nInternal error: incorrect toggle detect data.\nAborting output to file.\n");
        sim_xpt_err(2, 22061, "Internal error: incorrect toggle detect data");
        return;
      }
      static const char letters[4] = {'N', '0', '1', 'B'};
      for (const std::string& name : net_names(n))
        std::fprintf(f, "%s%s%c\n", name.c_str(), toggle_tab_run(name.size(), 40).c_str(), letters[s]);
    } else if (s == 0) {
      // This counts nets, not lines: a net with three cell ports takes three lines and adds one.
      ++untoggled;
      for (const std::string& name : net_names(n)) std::fprintf(f, "%s\n", name.c_str());
    }
  }
  if (!all) std::fprintf(f, "-- There were %d untoggled nets\n", untoggled);
}

void sim_print_toggle_select_files() {
  togs_descr& t = togs_struct;
  if (!t.is_set_up || !t.selecting_set_up) return;
  // A replaced strobe leaves a later vector in an earlier slot: 10, 20, 30 becomes 10, 40, 30 when
  // 40 takes the second place. The cumulative coverage needs vector order. The table may be longer
  // than strobe_count, so only the filled part is sorted.
  std::stable_sort(t.strobes.begin(), t.strobes.begin() + t.strobe_count,
                   [](const toggle_strobe_rec& a, const toggle_strobe_rec& b) { return a.vector < b.vector; });
  // Both steps come before any printing: the first fills the coverage of each strobe, and the
  // second fills the net status and, after a status file was read, the detect counts.
  compute_tgs_coverage();
  compute_tss_data();
  if (sim_stdout != nullptr) sim_print_togs_stat(sim_stdout, 0);
  // A log that is the same stream as sim_stdout would get the summary twice.
  if (log_file != nullptr && log_file != sim_stdout) sim_print_togs_stat(log_file, 0);
  print_tgs_file();
  xpt_outfile out;
  if (!out.open(t.tss_file_name)) {
    sim_xpt_err(2, 22062, "Cannot open output file '%s'.", t.tss_file_name.c_str());
    return;
  }
  sim_xpt_err(0, 22063, "Writing IDDQ toggle select net status to file %s.", t.tss_file_name.c_str());
  std::fprintf(out.fp(), "\n-- Number of toggle select strobes %d\n", t.strobe_count);
  std::fprintf(out.fp(), "-- Number of toggle select nets    %d\n", t.observed_net_count);
  print_toggle_net_status(out.fp(), 1);
  if (!out.commit()) sim_xpt_err(2, 22062, "Cannot open output file '%s'.", t.tss_file_name.c_str());
}
