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
//
// With KYP_PROBE_SCAN_CHECK, on the scan-in bus fixture (inputs CK A1 A2
// D1 D2 E H1 H2, scan elements f1 f2; atg_scan_order_test.cpp) it instead
// runs the scan-in conflict checks on the cases of scan_check_cases, each
// after applying its vector, and prints per case
//   "scanchk <case> <result> <f1 f2 after> <vector after> <vectors applied>
//   <conflicts counted on t u v>"
// (the vector's characters in the order CK A1 A2 D1 D2 E H1 H2).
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
#include "lib/xpt/sim_pools.h"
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

int position_of_input(const char* name) {
  for (int i = 1; i <= nbr_PI; ++i)
    if (std::string(sim_get_net_name(gate_buf[no_comp + i]->out_nets[0])) == name) return i - 1;
  return -1;
}

int element_of(const char* name) {
  for (int e = 1; e <= no_comp; ++e)
    if (std::string(sim_get_el_name(e)) == name) return e;
  return 0;
}

wire_link* bus_of(const char* name) {
  for (wire_link* w = wire_bus_list; w != nullptr; w = w->next)
    if (std::string(sim_get_net_name(gate_buf[w->element]->out_nets[0])) == name) return w;
  return nullptr;
}

// Each case: the bus check mode, the check (3 or 4), the vector applied
// before it (CK A1 A2 D1 D2 E H1 H2) and the stimulus of f1 and f2.
void scan_check_cases() {
  struct Case {
    const char* name;
    int mode, variant;
    const char* vector;
    int f1, f2;
  } cases[] = {
      {"scan-fix", 1, 3, "00001000", 1, 1},        {"scan-fix-4", 1, 4, "00010000", 1, 1},
      {"same-value-1", 1, 3, "00000000", 1, 1},    {"same-value-2", 2, 3, "00000000", 1, 1},
      {"input-fix", 1, 3, "00001100", 0, 0},       {"input-fix-4", 1, 4, "00010100", 0, 0},
      {"refused", 1, 3, "00000001", 0, 0},         {"refused-4", 1, 4, "00000010", 0, 0},
      {"refused-scan-fix", 1, 3, "00001001", 1, 1}, {"off", 0, 3, "00001101", 1, 1},
  };
  const char* const inputs[] = {"CK", "A1", "A2", "D1", "D2", "E", "H1", "H2"};
  int pos[8];
  for (int i = 0; i < 8; ++i) pos[i] = position_of_input(inputs[i]);
  const int f1 = element_of("f1"), f2 = element_of("f2");
  wire_link* buses[] = {bus_of("t"), bus_of("u"), bus_of("v")};
  for (int i = 0; i < 8; ++i)
    if (pos[i] < 0) return (void)std::printf("scanchk no input %s\n", inputs[i]);
  if (f1 == 0 || f2 == 0 || buses[0] == nullptr || buses[1] == nullptr || buses[2] == nullptr)
    return (void)std::printf("scanchk fixture not found\n");
  for (const Case& c : cases) {
    conflict_check_mode = c.mode;
    check_wire_bus_list = c.mode != 0 ? wire_bus_list : nullptr;
    pscan_struct.scan_in_state = 2;
    for (int i = 0; i < 8; ++i) atg_put_vec_char(pos[i], c.vector[i]);
    vector_vozo();
    pin_cond* S = ps_create_pin_cond(f1, c.f1, 0, 0, 0);
    S->next = ps_create_pin_cond(f2, c.f2, 0, 0, 0);
    int counts[3];
    for (int b = 0; b < 3; ++b) counts[b] = buses[b]->counter;
    const int before = vector_count;
    const int result = c.variant == 3 ? check_bidirectional_conflicts3(&S) : check_bidirectional_conflicts4(&S);
    std::string after;
    for (int i = 0; i < 8; ++i) after += atg_get_vec_char(pos[i]);
    std::printf("scanchk %s %d %d%d %s %d %d%d%d\n", c.name, result, S->value, S->next->value, after.c_str(),
                vector_count - before, buses[0]->counter - counts[0], buses[1]->counter - counts[1],
                buses[2]->counter - counts[2]);
    spool_pin_cond_list(S);
  }
}

}  // namespace

int main(int argc, char** argv) {
  atg_start_up(argc, argv, "Scan-in order probe.");
  atg_probe_prepare_vectors(true);

  if (std::getenv("KYP_PROBE_SCAN_CHECK") != nullptr) {
    scan_check_cases();
    std::fflush(stdout);
    call_atg_terminate(0);
  }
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
