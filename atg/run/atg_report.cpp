// Summary of given-up faults and the CPU time report (see atg_run.h).
#include <cstdio>

#include "atg/atg_fault_loop.h"
#include "atg/atg_run.h"
#include "atg/atg_settings.h"
#include "atg/atg_terminate.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/stimulus/sim_run.h"

// Prints the end-of-run figures: the limits that stopped fault searches, and the CPU time split
// between fault simulation and test generation. A summary meant for diag_file is dropped when that
// file is not open, whereas the time report then goes to stdout.
void print_summary(int to_diag) {
  FILE* out = to_diag ? diag_file : stdout;
  if (out == nullptr) return;
  std::fprintf(out, "\n\nSummary\n");
  std::fprintf(out, "-------\n");
  if (ntermT != 0)
    std::fprintf(out, "    Cpu time limit exceeded: %d (threshold: %5.2f secs, option -time)\n", ntermT,
                 static_cast<double>(static_cast<float>(cpu_limit) / 100.0f));
  if (ntermS != 0)
    std::fprintf(out, "    Sequential frames exceeded: %d (threshold: %d, option -seq_back_frames)\n", ntermS,
                 MAX_BACK_FRAMES);
  if (ntermS_gave_up != ntermS)
    std::fprintf(out, "       Number of these detected due to '-excess_vectors' option: %d\n",
                 ntermS - ntermS_gave_up);
  std::fprintf(out, "\n");
}

void print_time_used(int to_diag) {
  FILE* out = to_diag && diag_file != nullptr ? diag_file : stdout;
  int total = xpt_cpu_time();
  // A run too short to measure counts as one hundredth of a second, which keeps the percentages
  // from dividing by zero.
  if (total == 0) total = 1;
  const float t = static_cast<float>(total);
  const float f = static_cast<float>(vozo_time);
  // Times are in hundredths of a second. A total of 12000 with vozo_time 9000 prints 90.0 secs,
  // 1.50 mins and 75.00% for simulation, leaving 30.0 secs and 25.00% for Atg.
  const float a = t - f;
  auto d = [](float v) { return static_cast<double>(v); };
  std::fprintf(out, "    *** Fault simulation time used: %8.1f secs = %7.2f mins, %5.2f%%\n", d(f / 100.0f),
               d(f / 100.0f / 60.0f), d(f * 100.0f / t));
  std::fprintf(out, "    *** Atg time used:              %8.1f secs = %7.2f mins, %5.2f%%\n", d(a / 100.0f),
               d(a / 100.0f / 60.0f), d(a * 100.0f / t));
  std::fprintf(out, "    *** Total time used:            %8.1f secs = %7.2f mins\n", d(t / 100.0f),
               d(t / 100.0f / 60.0f));
  std::fprintf(out, "    *** Vector Count:               %8d\n", vector_count - 1);
}
