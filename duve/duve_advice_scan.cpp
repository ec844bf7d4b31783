// Advice options 2, 3 and X: partial scan. The storage elements are ranked
// by their control scores and picked greedily until scan_percent of the
// flip-flops are chosen; option 2 scans rule violators anyway, options 3
// and X refuse them, option X first hands every element's score to the
// storage elements that feed it.
#include <cstdio>
#include <string>

#include "duve/duve_advice.h"
#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_net_counts.h"
#include "duve/duve_outfile.h"
#include "duve/duve_ridovedor.h"
#include "duve/duve_scan_files.h"
#include "duve/duve_scores.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"

namespace {

// The files of the running option (null outside an option).
dft_scan_files* current = nullptr;

// Rounds halves up for scores that are not negative: 2.4 gives 2 and 2.5 gives 3. Used for display
// and for the stored result; the ranking compares the unrounded scores.
int rounded(float s) { return static_cast<int>(s + 0.5); }

// The position (from 1) of the storage element with the largest score
// above 1.0, the first of equal scores; DLATCHes skipped when asked. 0 when
// none.
int best_candidate(bool flip_flops_only) {
  // Position 0 is kept free to mean "none", which is why the result is the index plus 1. Scores of
  // 1.0, 3.5 and 3.5 give 2: the first does not exceed the starting bound and the third does not
  // exceed the second. Setting a score to 0 therefore takes an element out of the race.
  int best = 0;
  float score = 1.0f;
  for (size_t s = 0; s < storage_data.size(); ++s) {
    const dft_storage_rec& r = storage_data[s];
    if (flip_flops_only && el_array[r.element].type == DLATCH) continue;
    if (r.control_score > score) {
      score = r.control_score;
      best = static_cast<int>(s) + 1;
    }
  }
  return best;
}

void refuse_message(const dft_storage_rec& r, bool rules) {
  const uint16_t f = r.flags;
  const int out = sim_get_el_out_net_num(r.element);
  // Yields the word when its flag bit is set and an empty string otherwise. Each word brings its
  // own leading space, so any combination of violations prints with correct spacing.
  auto w = [&](uint16_t bit, const char* word) { return (f & bit) ? word : ""; };
  if (rules)
    std::fprintf(sim_stdout,
                 " Recommending %s (score %d additional fes %d) but can't scan because it violates"
                 "%s%s%s%s%s%s%s%s%s.\n\n",
                 sim_get_el_name(r.element), rounded(r.control_score), advice_remaining_of(out), w(DFT_SE_EL, " EL"),
                 w(DFT_SE_ECKTGT, " ECKTGT"), w(DFT_SE_ESETTGT, " ESETTGT"), w(DFT_SE_ECLRTGT, " ECLRTGT"),
                 w(DFT_SE_ESRCCK, " ESRCCK"), w(DFT_SE_ESRCSET, " ESRCSET"), w(DFT_SE_ESRCCLR, " ESRCCLR"),
                 w(DFT_SE_NOSCAN, " USER_CONSTRAINT"), w(DFT_SE_WSRCTSE, " WSRCTSE"));
  else
    std::fprintf(sim_stdout,
                 " Recommending %s (score %d additional fes %d) but can't scan because it violates "
                 "USER_CONSTRAINT%s.\n\n",
                 sim_get_el_name(r.element), rounded(r.control_score), advice_remaining_of(out),
                 w(DFT_SE_WSRCTSE, " WSRCTSE"));
}

// The report line of a refused element and its violation-file entry.
void record_refusal(const dft_storage_rec& r) {
  const int out = sim_get_el_out_net_num(r.element);
  // The pick functions can be called outside an option, when there are no files to write to, so
  // the pointer is tested first. The violation entry is made even if the report itself could not
  // be opened.
  if (current != nullptr && current->report.is_open()) {
    const std::string name = sim_get_esc_el_name(r.element);
    current->report.printf("-- SCN %-38s -- %5d         %3d(%3d) * violation *\n", name.c_str(),
                           rounded(r.control_score), advice_remaining_of(out), advice_observed_of(out));
  }
  if (current != nullptr) current->violation_entry(r.element);
}

void warning_only(const dft_storage_rec& r) {
  std::fprintf(sim_stdout, " Recommending %s for scan despite scan rule warning WSRCTSE.\n", sim_get_el_name(r.element));
}

void run_option(char n) {
  const std::string digit(1, n);
  dft_scan_files files;
  // Lets record_refusal and pick_next reach the files of this run. The object is local, so the
  // pointer must be reset on every way out, as refuse and the end of the function do; otherwise it
  // would dangle.
  current = &files;
  files.open(digit + ".duve", digit + ".scnviol", digit + ".cmd", digit + ".scn");
  // Options 3 and X write their headings before the vector checks, so a refused run still leaves
  // them in the command and scan files. Option 2 writes them only after the scores are computed,
  // so its refused run leaves no headings.
  const bool heading_first = n != '2';
  const std::string cmd_head = "-- OPTION " + digit + " - ridovedor commands\n\n";
  const std::string scn_head = "-- OPTION " + digit + " - SCAN FFs\n\n";
  if (heading_first) {
    files.cmd.printf("%s", cmd_head.c_str());
    files.stitched.printf("%s", scn_head.c_str());
  }
  constexpr const char* kSeparator = "\n  ---------------------------------------------------------------------\n\n";
  auto refuse = [&](const std::string& sentence) {
    std::fprintf(sim_stdout, "\n%s\n%s", sentence.c_str(), kSeparator);
    files.report.printf("-- %s\n", sentence.c_str());
    files.close();
    current = nullptr;
  };
  if (dft_vector_count == 0) return refuse("Option " + digit + " cannot be advised without simulation of vectors.");
  if (dft_vector_count < init_vector_count)
    return refuse("Initialization vector number has not been reached. Option " + digit + " cannot be advised.");
  before_option();
  calc_cont_scores(0);
  // Needs the scores from calc_cont_scores, which it spreads over the source elements, and must
  // finish before the first pick reads them.
  if (n == 'X') redistribute_scores_to_sources();
  if (!heading_first) {
    files.cmd.printf("%s", cmd_head.c_str());
    files.stitched.printf("%s", scn_head.c_str());
  }
  dft_advice_result& result = n == '2' ? option2 : n == '3' ? option3 : optionX;
  result.clear();
  files.report.printf("\n-- OPTION %c \n", n);
  const char* title = n == '2'   ? "\nOPTION 2 : (Scan Only - Heuristic B, ignore violations)\n"
                      : n == '3' ? "\nOPTION 3 : (Scan Only - Heuristic B)\n"
                                 : "\nOPTION X : (Scan Only - Heuristic C)\n";
  std::fprintf(sim_stdout, "%s", title);
  dft_print_scan_table_head(files);
  // The target stays fractional, so the count rounds up: 25 flip-flops at 10 percent give 2.5, and
  // the loop stops after 3 picks. Only DFF1 elements enter the target, although options 3 and X
  // may also pick a DLATCH, which then counts as one of the chosen.
  const double target = static_cast<double>(sim_gate_type_count[DFF1]) * (scan_percent / 100.0);
  int chosen = 0;
  while (target > 0 && chosen < target) {
    const int pos = n == '2' ? pick_scan_element_ignoring_violations() : pick_scan_element();
    if (pos == 0) break;
    dft_storage_rec& s = storage_data[static_cast<size_t>(pos - 1)];
    const int e = s.element;
    const int o = sim_get_el_out_net_num(e);
    // Taken now because the score is zeroed at the end of the pass, while the rounded value goes
    // to the result, the screen and the report.
    const int c = rounded(s.control_score);
    result.add(e, c);
    ++chosen;
    std::fprintf(sim_stdout, "%2d. %-40s   %5d         %3d(%3d) ****\n    ", chosen, sim_get_el_name(e), c,
                 advice_remaining_of(o), advice_observed_of(o));
    const std::string esc = sim_get_esc_el_name(e);
    files.report.printf("SCN %-40s --  %5d           %3d(%3d)\n", esc.c_str(), c, advice_remaining_of(o),
                        advice_observed_of(o));
    if (files.cmd.is_open()) ScanChainAdd(e);
    // Comes after both printed lines, so the counts they show are those from before this element's
    // faults are withdrawn.
    delete_fes_this_net(o);
    // The pick functions only set DFT_SE_CHOSEN and leave the score standing. Without this line
    // the same element could win again, and one with no other flag would then make pick_next
    // return 0 and end the option early.
    s.control_score = 0;
    std::fprintf(sim_stdout, "\n");
  }
  std::fprintf(sim_stdout, "  ---------------------------------------------------------------------\n\n");
  files.close();
  current = nullptr;
}

}  // namespace

namespace {

// The next storage element to scan: the best candidate that is not set
// aside or refused (each refusal reported). With `ignore_violations` a
// rule violator is scanned anyway, leaving only its violation-file entry.
int pick_next(bool ignore_violations) {
  for (;;) {
    // The flag has a second effect: when violations are ignored, latches are not considered at
    // all. Each pass either returns or zeroes one score above 1.0, so the loop ends.
    const int pos = best_candidate(ignore_violations);
    if (pos == 0) return 0;
    dft_storage_rec& r = storage_data[static_cast<size_t>(pos - 1)];
    const uint16_t f = r.flags;
    const bool refuse_violator = (f & DFT_SE_VIOLATES) && !ignore_violations;
    // Elements already in the scan list are dropped silently, with no refusal message, and the
    // search goes on.
    if (f & DFT_SE_IN_SCAN_LIST) {
      r.flags |= DFT_SE_HANDLED;
      r.control_score = 0;
    } else if (f == 0) {
      r.flags |= DFT_SE_CHOSEN;
      // Must come before the branch that accepts violators, because a user constraint is binding
      // even when rule violations are ignored. An element with both flags is then refused, and the
      // message names the constraint instead of the rules.
      return pos;
    } else if (refuse_violator || (f & DFT_SE_NOSCAN)) {
      refuse_message(r, refuse_violator);
      record_refusal(r);
      r.flags |= DFT_SE_HANDLED;
      r.control_score = 0;
    } else if (f & DFT_SE_VIOLATES) {
      // Scanned in spite of its violations: only the violation-file entry.
      if (current != nullptr) current->violation_entry(r.element);
      r.flags |= DFT_SE_CHOSEN;
      return pos;
    } else if (f & DFT_SE_WSRCTSE) {
      r.flags |= DFT_SE_CHOSEN;
      warning_only(r);
      return pos;
    } else {
      // Reached by flags that none of the branches above handles, such as DFT_SE_CHOSEN alone. It
      // ends the search instead of moving on to the next candidate.
      return 0;
    }
  }
}

}  // namespace

int pick_scan_element() { return pick_next(false); }

int pick_scan_element_ignoring_violations() { return pick_next(true); }

void redistribute_scores_to_sources() {
  // The source lists read below are empty until this has run; later calls do not build them again.
  make_src_lists();
  // The output nets serve as accumulators, so all of them are cleared before any share is added.
  // The original scores stay readable in control_score meanwhile.
  for (const dft_storage_rec& s : storage_data) {
    const int o = sim_get_el_out_net_num(s.element);
    if (o > 0) net_data[static_cast<size_t>(o)].score0 = 0;
  }
  for (const dft_storage_rec& s : storage_data) {
    const float a = s.control_score;
    const size_t m = s.sources.size();
    if (m > 0) {
      // The score is divided evenly: 6 with three sources adds 2 to each source's output net. An
      // element that feeds several others collects a share from each, and one without sources
      // keeps its own score.
      const float share = a / static_cast<float>(m);
      for (int src : s.sources) {
        const int o = sim_get_el_out_net_num(src);
        if (o > 0) net_data[static_cast<size_t>(o)].score0 += share;
      }
    } else {
      const int o = sim_get_el_out_net_num(s.element);
      if (o > 0) net_data[static_cast<size_t>(o)].score0 += a;
    }
  }
  const double V = dft_vector_count;
  for (int n = 1; n <= net_count; ++n) {
    dft_net_rec& r = net_data[static_cast<size_t>(n)];
    // Favours quiet nets: with 100 vectors, a net without transitions is weighted by 10, one with
    // 40 by 2 and one with 90 by 1. The vector count must not be 0, or a net without transitions
    // would divide 0 by 0; run_option returns before this point in that case.
    const float w = static_cast<float>(V / (V / 10.0 + r.transitions));
    r.score0 *= w;
    r.score1 *= w;
  }
  // Only now are the old scores overwritten, since the loop that hands out the shares still needed
  // them.
  for (dft_storage_rec& s : storage_data) {
    const int o = sim_get_el_out_net_num(s.element);
    s.control_score = o > 0 ? net_data[static_cast<size_t>(o)].score0 : 0;
  }
  normalize_scores(0);
}

void advice_option2() { run_option('2'); }
void advice_option3() { run_option('3'); }
void advice_optionX() { run_option('X'); }
