// The advice command: argument reading, the report header, the working
// copies of the observed-fault lists, the removal of credited fault
// effects, the unsensitized-fault count and option 1 (observation points).
#include "duve/duve_advice.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "duve/duve_advisor.h"
#include "duve/duve_outfile.h"
#include "duve/duve_scores.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_cell_level.h"

// advice_option1 clears its result only once it has passed its refusals, so a refused run leaves
// the previous one in place.
dft_advice_result option1, option2, option3, optionX, option4;
int unsensitized_count = 0;
// Empty until the first before_option call; after that it has net_count + 1 entries, with entry 0
// unused.
std::vector<dft_temp_net> temp_net_data;

const char* const advice_help =
    "Display advice on circuit changes.\n\nThere are four advice options:\n\n    Option 1 : Observation Points.\n    "
    "Option 2 : Partial Scan - Heuristic B. (But ignore violations)\n    Option 3 : Partial Scan - Heuristic B.\n    "
    "Option 4 : Test Mode Inputs.\n\nType in the number of the advice option that you wish to see.\nFor more than "
    "one option, separate the arguments with white space.\nUse 'all' if you want all the options shown.\nExamples : "
    "'advice 1' , 'advice 1 3' , 'advice all'.";

namespace {

constexpr const char* kSeparator = "\n  ---------------------------------------------------------------------\n\n";

// Only faults in these statuses can add to the unsensitized count.
bool is_open_status(int s) { return s == 0 || s == 4 || s == 9; }

std::string lower(std::string s) {
  // The cast is needed because std::tolower is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Looks up each open fault's id among the effects observed on its own element's output net and
// counts the misses. An element with three open faults, two of them observed there, adds one.
void compute_advice_statistics() {
  unsensitized_count = 0;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.faults == nullptr) continue;
    const int out = sim_get_el_out_net_num(e);
    // Without a valid output net there is no record to search, and the element's open faults all
    // count as unsensitized.
    const dft_net_rec* r = out > 0 && out <= net_count ? &net_data[static_cast<size_t>(out)] : nullptr;
    for (int i = 0; i < el.fault_count; ++i) {
      const fault_origin& o = el.faults[i];
      if (!is_open_status(o.status)) continue;
      bool seen = false;
      if (r != nullptr) {
        // The set, when the net has one, replaces the linear scan of the list.
        if (r->observed_set != nullptr) seen = r->observed_set->count(o.id) != 0;
        else
          for (fault_id f : r->observed)
            if (f == o.id) {
              seen = true;
              break;
            }
      }
      if (!seen) ++unsensitized_count;
    }
  }
  if (dft_vector_count > 0) compute_input_shares();
}

// With no vectors simulated, unsensitized_count keeps its earlier value.
void before_advice() {
  if (dft_vector_count != 0) compute_advice_statistics();
}

// Options consume the working copies while crediting effects, so they are rebuilt here from
// net_data, which stays untouched. `remaining` starts as the list length and must from then on
// match the number of entries not yet zeroed.
void before_option() {
  temp_net_data.resize(static_cast<size_t>(net_count) + 1);
  for (int n = 1; n <= net_count; ++n) {
    const std::vector<fault_id>& src = net_data[static_cast<size_t>(n)].observed;
    dft_temp_net& t = temp_net_data[static_cast<size_t>(n)];
    t.ids.assign(src.begin(), src.end());  // keeps the capacity from option to option
    t.remaining = static_cast<int32_t>(src.size());
  }
  // Clears just these two marks and leaves the other flag bits alone.
  for (dft_storage_rec& s : storage_data) s.flags &= static_cast<uint16_t>(~(DFT_SE_HANDLED | DFT_SE_CHOSEN));
}

// Credits net `d`'s effects once, so that later picks count only what is new. With `d` holding 9 5
// 2, a net holding 9 7 2 becomes 0 7 0 and its remaining count drops from 3 to 1.
void delete_fes_this_net(int d) {
  // Also covers a call before before_option, when the vector is still empty.
  if (d <= 0 || d >= static_cast<int>(temp_net_data.size())) return;
  std::vector<fault_id>& D = temp_net_data[static_cast<size_t>(d)].ids;
  const size_t n = D.size();
  if (n > 0) {
    for (int i = 1; i <= net_count; ++i) {
      // Merging `d` with itself would zero the list that the remaining nets are still to be
      // compared with; it is emptied after the loop instead.
      if (i == d) continue;
      dft_temp_net& ti = temp_net_data[static_cast<size_t>(i)];
      const size_t c = ti.ids.size();
      if (c == 0) continue;
      size_t j = 0, k = 0;
      // Both copies are in descending order: one merge pass.
      while (j < c && k < n) {
        const fault_id a = ti.ids[j], b = D[k];
        // Zeroed entries break the descending order and must be stepped over before comparing. For
        // 0 7 against 7, treating the 0 as a small id would use up `D` and miss the 7.
        if (a == 0) ++j;
        else if (b == 0) ++k;
        else if (a == b) {
          // Zeroing in place keeps the other entries in order without shifting them; `remaining`
          // carries the real count.
          ti.ids[j] = 0;
          --ti.remaining;
          ++j;
          ++k;
        } else if (a > b) ++j;
        else ++k;
      }
    }
  }
  for (fault_id& f : D) f = 0;
  temp_net_data[static_cast<size_t>(d)].remaining = 0;
}

// Does not mark the net it returns: the caller has to pass it to delete_fes_this_net before the
// next call, or the same net comes back.
int pick_observation_point() {
  int best = 0;
  int32_t best_count = -1;
  for (int n = 1; n <= net_count; ++n) {
    const int32_t c = temp_net_data[static_cast<size_t>(n)].remaining;
    // Needing a strictly larger count keeps the first net on a tie: counts 5, 8, 8 on nets 1 to 3
    // with per_tpo 3 give net 2.
    if (c < per_tpo || c <= best_count) continue;
    if (net_data[static_cast<size_t>(n)].flags & (DFT_NET_NO_OBS | DFT_NET_OBS_UNFIT)) continue;
    if (cell_level_on && !net_array[n].toggle_monitored) continue;
    best = n;
    best_count = c;
  }
  return best;
}

// Greedy selection: take the net with the most uncredited effects, report it, remove its effects
// from the other nets, and repeat until max_tpo points are chosen or no candidate is left.
void advice_option1() {
  const std::string path = sim_sysfile(out_modelname, "1.duve");
  dft_out_file file;
  // Failing to open the file does not stop the option; the screen report goes on and file output
  // is guarded by is_open.
  if (!file.open(path)) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", path.c_str());
  auto finish = [&] {
    if (file.is_open() && !file.commit()) std::fprintf(sim_stdout, "\nCan't write %s file.\n\n", path.c_str());
  };
  // Sends the reason to the screen and, as a comment line, to the file, then commits the file as a
  // normal run would.
  auto refuse = [&](const char* sentence) {
    std::fprintf(sim_stdout, "\n%s\n", sentence);
    std::fprintf(sim_stdout, "%s", kSeparator);
    if (file.is_open()) file.printf("-- %s\n", sentence);
    finish();
  };
  // Tested before the initialization check, so that a run without vectors gets its own message.
  if (dft_vector_count == 0) return refuse("Option 1 cannot be advised without simulation of vectors.");
  if (dft_vector_count < init_vector_count)
    return refuse("Initialization vector number has not been reached. Option 1 cannot be advised.");
  before_option();
  option1.clear();
  if (file.is_open()) file.printf("-- OPTION 1\n");
  std::fprintf(sim_stdout,
               "\nOPTION 1 : (Observation Points Only)\n------------------------------------\n\n"
               "             Net                         Number of Fault Effects Observable\n"
               "             ---                         ----------------------------------\n"
               "                                           Additional(Total)   Cumulative\n"
               "                                           -----------------   ----------\n");
  if (file.is_open()) file.printf("--                                        Additional(Total)   Cumulative\n");
  int points = 0;
  int cumulative = 0;
  while (points < max_tpo) {
    const int n = pick_observation_point();
    if (n == 0) break;
    // Must be read before delete_fes_this_net sets it to 0. `total` comes from the untouched list:
    // if a first point has 40 effects and a second has 30, 10 of them shared, the rows show 40(40)
    // 40 and 20(30) 60.
    const int32_t remaining = temp_net_data[static_cast<size_t>(n)].remaining;
    const int total = static_cast<int>(net_data[static_cast<size_t>(n)].observed.size());
    ++points;
    cumulative += remaining;
    option1.add(n, remaining);
    std::string screen_name, file_name;
    if (cell_level_on) {
      // With cell-level reporting the point is named by a cell port; a null result prints as a
      // blank name.
      const char* c = cl_lowest_output_else_any_port_from_net(n);
      screen_name = file_name = c != nullptr ? c : "";
    } else {
      screen_name = sim_get_net_name(n);
      // The file gets the escaped form of the name, the screen the plain one.
      file_name = sim_get_esc_net_name(n);
    }
    std::fprintf(sim_stdout, "\n%3d. %-40s %3d(%3d)          %4d\n", points, screen_name.c_str(), remaining, total,
                 cumulative);
    if (file.is_open())
      file.printf("TPO %-40s -- %3d(%3d)          %4d\n", file_name.c_str(), remaining, total, cumulative);
    delete_fes_this_net(n);
  }
  if (cumulative != 0) {
    // A double, so the percentages are not cut to integers. With 1000 faults, 800 detected, 20
    // probable and 50 added, the report says 87.00% (+5.00%).
    const double sig = sig_faults;
    std::fprintf(sim_stdout,
                 "\n  The above %d observation point%s yield%s %d additional faults.\n  This boosts coverage to "
                 "%4.2f%% (+%4.2f%%).\n",
                 points, points >= 2 ? "s" : "", points >= 2 ? "" : "s", cumulative,
                 (static_cast<double>(total_faults_detected) + probable_detected + cumulative) * 100.0 / sig,
                 cumulative * 100.0 / sig);
  }
  std::fprintf(sim_stdout, "%s", kSeparator);
  finish();
}

// Reads the whole argument line before running anything, so an option named twice runs once and
// the typing order does not matter.
void advice_cmd(char* args) {
  if (!post_atg) {
    sim_xpt_err(0, 60235, "This is not a post-simulation call. Advice is not available.\n");
    return;
  }
  bool run1 = false, run2 = false, run3 = false, run4 = false;
  // Null arguments are read as an empty line, which ends in the help text.
  const char* cursor = args != nullptr ? args : "";
  std::string token;
  while (*cursor != '\0') {
    if (get_token(&cursor, token, 0) == 0) {
      // Only blanks left.
      sim_xpt_err(2, 60237, "Invalid argument '%s'.", token.c_str());
      break;
    }
    // Matching ignores case, while the error message shows the token as typed.
    const std::string t = lower(token);
    if (t == "1") run1 = true;
    else if (t == "2") run2 = true;
    else if (t == "3") run3 = true;
    else if (t == "4") run4 = true;
    else if (t == "all" || t == "a") run1 = run2 = run3 = run4 = true;
    else sim_xpt_err(2, 60236, "Invalid argument '%s'.", token.c_str());
  }
  // Also reached when none of the tokens was valid: 'advice 7' reports the argument and then shows
  // the help.
  if (!run1 && !run2 && !run3 && !run4) {
    std::fprintf(sim_stdout, "\nThe advice command needs some arguments as described below :\n");
    display_help("advice", cmdlist, nullptr, 0, sim_stdout);
    return;
  }
  // Has to come before the header, which prints unsensitized_count.
  if (dft_vector_count != 0) compute_advice_statistics();
  std::fprintf(sim_stdout, "%s", kSeparator);
  std::fprintf(sim_stdout, "               ADVICE ON DFT TO BE ADDED TO THE CIRCUIT \n\n");
  std::fprintf(sim_stdout, "  ---------------------------------------------------------------------\n");
  std::fprintf(sim_stdout,
               "\nTotal detectable faults %d: Hard detects %d, Probables %d\n                              "
               "Unsensitized %d.\n",
               sig_faults, total_faults_detected, probable_detected, unsensitized_count);
  // The bound supposes that every fault except the unsensitized ones could be detected: 1000
  // faults with 120 unsensitized give 88.00%.
  if (unsensitized_count != 0)
    std::fprintf(sim_stdout,
                 "\n%4.2f%% is an upper bound on the coverage achievable with observability on\nthis vector set. (%d "
                 "faults were unsensitized.) It is advisable to enhance\ncontrollability in order to further improve "
                 "coverage.\n",
                 (static_cast<double>(sig_faults) - unsensitized_count) * 100.0 / sig_faults, unsensitized_count);
  if (run1) advice_option1();
  if (run2) advice_option2();
  // Option X has no argument of its own; it runs straight after option 3.
  if (run3) {
    advice_option3();
    advice_optionX();
  }
  if (run4) advice_option4();
}
