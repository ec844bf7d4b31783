// kyp_atg for the benchmark script: the same run, with the D-algorithm's
// backtrack and forward limits (which have no user option) taken from its
// first arguments, and at the end of the run one line naming the limit
// behind every fault left aborted (status ATG_GAVE_UP), appended to a file:
//
//   atg_limits_run [--max-backup N] [--max-forward N] [--causes FILE]
//                  [--no-compaction] [--no-learning] [--no-xpath]
//                  <kyp_atg arguments>
//
// --no-compaction writes the fault loop's vectors as they were generated
// (the benchmark's count before compaction); --no-learning runs the
// search without its learned implications, --no-xpath without the
// X-path check of its D-frontier.
//
//   "causes backtrack <n> forward <n> evaluation <n> undo <n> time <n>
//    other <n> searches <n> backtracks <n>"
//
// (searches: the D-algorithm calls; backtracks: their backtracks in all).
//
// A fault's cause is that of the last search on it; a fault whose last
// search found a test but ran past the per-fault time is counted as time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "atg/atg_compaction.h"
#include "atg/atg_dalg.h"
#include "atg/atg_dirad.h"
#include "atg/atg_dirad_learn.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_run.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_fltio.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"

namespace {

std::map<std::pair<int, int>, int> last_cause;
std::string causes_file;
long searches = 0, backtracks = 0;

void record() {
  int cause = GIVEUP_NONE;
  if (FAIL) cause = cpu_bound ? GIVEUP_TIME : giveup_cause;
  last_cause[{cur_flt_el_num, cur_flt_origin_num}] = cause;
  ++searches;
  backtracks += no_backup;
}

void report() {
  int count[GIVEUP_OTHER + 1] = {};
  for (int e = 1; e <= element_count && el_array != nullptr; ++e) {
    const sim_el& el = el_array[e];
    for (int i = 0; i < el.fault_count && el.faults != nullptr; ++i) {
      if (el.faults[i].status != ATG_GAVE_UP) continue;
      const auto it = last_cause.find({e, i});
      int cause = it == last_cause.end() ? GIVEUP_OTHER : it->second;
      if (cause == GIVEUP_NONE) cause = GIVEUP_TIME;
      ++count[cause];
    }
  }
  std::FILE* f = std::fopen(causes_file.c_str(), "a");
  if (f == nullptr) return;
  std::fprintf(f, "causes backtrack %d forward %d evaluation %d undo %d time %d other %d searches %ld backtracks %ld\n", count[GIVEUP_BACKTRACK],
               count[GIVEUP_FORWARD], count[GIVEUP_EVALUATION], count[GIVEUP_UNDO], count[GIVEUP_TIME],
               count[GIVEUP_OTHER], searches, backtracks);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--max-backup") == 0 && i + 1 < argc) max_backup = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--max-forward") == 0 && i + 1 < argc) max_forward = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--causes") == 0 && i + 1 < argc) causes_file = argv[++i];
    else if (std::strcmp(argv[i], "--no-compaction") == 0) atg_compaction_enabled = 0;
    else if (std::strcmp(argv[i], "--no-learning") == 0) atg_learn_set_enabled(false);
    else if (std::strcmp(argv[i], "--no-xpath") == 0) atg_xpath_set_enabled(false);
    else args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  dirad_observer = record;
  if (!causes_file.empty()) std::atexit(report);
  atg_main(static_cast<int>(args.size()) - 1, args.data());
}
