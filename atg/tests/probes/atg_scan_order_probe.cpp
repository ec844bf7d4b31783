// Pending scan-ins against a port conflict, through the generator's own
// vector application, after its start-up (options, core, gate model, side
// lists, scan rules, input set-up).
//
//   atg_scan_order_probe <model> -sp -scan_file <file> [kyp_atg options]
//   KYP_PROBE_VECTORS (default 12), KYP_PROBE_SEED (default 1),
//   KYP_PROBE_PORT: the input position held at 1 in every vector (the
//   tester drives the port), default the last input; KYP_PROBE_CONFLICTS
//   sets the internal-bus check mode (the "conflicts" command).
//
// After every vector the faults held in the scan elements are flushed,
// which leaves a scan-in pending for the next vector. Prints, per vector,
//   "vec <chars> <pending 0|1> <scan-ins applied> <vectors applied>"
// (the scan-ins and vectors counted over that vector's application), then
// flushes once more, prints "end <vector count> <pending 0|1>" and ends
// the run as the generator does: the end of run applies the pending
// scan-in itself.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "atg/atg_commands.h"
#include "atg/atg_conflicts.h"
#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_hooks.h"
#include "atg/atg_options.h"
#include "atg/tests/probes/atg_probe_setup.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_run.h"
#include "atg/atg_scan_report.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_terminate.h"
#include "atg/atg_vecseq.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

namespace {

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::atoi(v) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  atg_start_up(argc, argv, "Scan-in order probe.");
  atg_probe_prepare_vectors(true);

  conflict_check_mode = env_int("KYP_PROBE_CONFLICTS", conflict_check_mode);
  std::mt19937 rng(static_cast<unsigned>(env_int("KYP_PROBE_SEED", 1)));
  const int n = env_int("KYP_PROBE_VECTORS", 12);
  const int port = env_int("KYP_PROBE_PORT", nbr_PI - 1);
  std::string chars(static_cast<size_t>(nbr_PI), '0');
  for (int k = 0; k < n; ++k) {
    for (int p = 0; p < nbr_PI; ++p)
      if (!atg_is_supply_position(p)) chars[static_cast<size_t>(p)] = static_cast<char>('0' + (rng() & 1));
    chars[static_cast<size_t>(port)] = '1';
    for (int p = 0; p < nbr_PI; ++p) atg_put_vec_char(p, chars[static_cast<size_t>(p)]);
    const int pending = pscan_struct.scan_in_state != 2 ? 1 : 0;
    const int runs = pscan_struct.run_count, vectors = vector_count;
    vector_vozo();
    std::printf("vec %s %d %d %d\n", chars.c_str(), pending, pscan_struct.run_count - runs, vector_count - vectors);
    flush_faults_in_pscanFFs(1, 0);
  }
  flush_faults_in_pscanFFs(1, 0);
  std::printf("end %d %d\n", vector_count, pscan_struct.scan_in_state != 2 ? 1 : 0);
  std::fflush(stdout);
  call_atg_terminate(0);
  return 0;
}
