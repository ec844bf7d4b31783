// Applies seeded random vectors to a compiled circuit through the test
// generator's vector application, after the generator's own start-up
// (options, core, gate model, side lists, supply positions, input set-up),
// and ends the run as the generator does (fault list, vectors, report).
//
//   atg_vozo_probe <model> [kyp_atg options]
//   KYP_PROBE_VECTORS (default 60), KYP_PROBE_SEED (default 1),
//   KYP_PROBE_CHECK (set: each vector first goes through the single-vector
//   conflict check, and only an accepted one is applied)
//
// Prints, on standard output:
//   "inputs <name>..."           the input positions in order
//   "outputs <name>..."          the outputs of the transition counters
//   "el <n> <name>"              every element
//   "vec <chars> <0|1>"          each vector and whether it was simulated
//   "in <j> <zeros> <ones>"      the input counters (non-supply inputs)
//   "po <name> <n0> <n1> <to0> <to1>"
//   "ff <el name> <n0> <n1> <to0> <to1>"
// With KYP_PROBE_SEQ it instead builds one vector sequence of that many
// frames, each setting every input (random bits; the port's input side Z
// as the value 8 in every third frame; every seventh frame empty), prints
// "frame <chars>|empty" per frame and applies it as a finished test
// (conflict check of the sequence, then each record), then "pool <n>": the
// records back in the pool, and "bus <wired net> <conflicts counted>".
// With KYP_PROBE_JUST, after the vectors: the completion test of the
// required state on the first flip-flop with a known present value p, one
// line per case, "just <case> <justification_completed> <scan_in_values>
// <fault_reached>" (cases in the code below).
// KYP_PROBE_TIME sets -time, KYP_PROBE_ELAPSED moves the fault's start
// that many hundredths of a second back.
// With KYP_PROBE_CHECK, per vector instead of "vec":
//   "chk <chars> <result> <rewritten chars> <simulated 0|1> <vector count
//   change by the check> <detected-fault count change by the check>"
// and at the end "bus <wired net> <conflicts counted>" per bus.
// Every fifth vector repeats the one before (it must be skipped).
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
#include "atg/atg_pools.h"
#include "atg/tests/probes/atg_probe_setup.h"
#include "atg/atg_run.h"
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
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

namespace {

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::atoi(v) : fallback;
}

// The completion test on hand-set requirements (good, faulty) of one
// flip-flop whose present value p is known; the fault is an output fault of
// element 1, not excited unless a case says so.
void just_cases() {
  int ff = -1, p = 2;
  for (int i = 0; i < ff_count && ff < 0; ++i) {
    const int v = natg_get_el_out_active_state(flip_flop_array[i].gate);
    if (v == 0 || v == 1) ff = flip_flop_array[i].gate, p = v;
  }
  if (ff < 0) {
    std::printf("just none\n");
    return;
  }
  podem_flag = 0;
  faulty_gate = 1;
  cur_flt_origin_num = 0;
  gate_input_test = 0;
  struct Case {
    const char* name;
    int good, faulty;  // -1 X, else relative to p: 0 = p, 1 = not p
    int scan;
    int excited;
    int fail;
  } cases[] = {
      {"all-x", -1, -1, 0, 0, 0},         {"good-present", 0, -1, 0, 0, 0},
      {"good-other", 1, -1, 0, 0, 0},     {"good-other-scan", 1, -1, 1, 0, 0},
      {"effect-absent", 0, 1, 0, 0, 0},   {"effect-absent-scan", 0, 1, 1, 0, 0},
      {"fail", 1, -1, 0, 0, 1},           {"reached-good-other-scan", 1, 1, 1, 1, 0},
      {"reached-faulty-other", -1, 1, 0, 1, 0}, {"reached-faulty-other-scan", -1, 1, 1, 1, 0},
      {"reached-both-present", 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    for (int g = 0; g < no_gate; ++g) gate_buf[g]->values[0] = gate_buf[g]->values[1] = ATG_VX;
    atg_gate* r = gate_buf[ff];
    r->drive_d = r->drive_dbar = 5;
    r->scan_mark = static_cast<int8_t>(c.scan ? 3 : 0);
    if (c.good >= 0) r->values[0] = static_cast<int8_t>(c.good ? 1 - p : p);
    if (c.faulty >= 0) r->values[1] = static_cast<int8_t>(c.faulty ? 1 - p : p);
    gate_buf[1]->drive_d = gate_buf[1]->drive_dbar = 5;
    if (c.excited) gate_buf[1]->values[0] = 0, gate_buf[1]->values[1] = 1;
    fault_reached = 0;
    justification_completed = 7;
    scan_in_values = 7;
    FAIL = c.fail;
    check_just_completion();
    std::printf("just %s %d %d %d\n", c.name, justification_completed, scan_in_values, fault_reached);
    r->scan_mark = 0;
  }
  FAIL = 0;
}

}  // namespace

int main(int argc, char** argv) {
  atg_start_up(argc, argv, "Vector application probe.");
  atg_probe_prepare_vectors(false);

  std::printf("inputs");
  for (int i = 1; i <= nbr_PI; ++i) std::printf(" %s", sim_get_net_name(gate_buf[no_comp + i]->out_nets[0]));
  std::printf("\noutputs");
  for (const po_transition_rec* p = PO_transition_count_list; p != nullptr; p = p->next)
    std::printf(" %s", sim_get_net_name(p->net));
  std::printf("\n");
  for (int e = 1; e <= no_comp; ++e) std::printf("el %d %s\n", e, sim_get_el_name(e));

  std::mt19937 rng(static_cast<unsigned>(env_int("KYP_PROBE_SEED", 1)));
  const int n = env_int("KYP_PROBE_VECTORS", 60);
  const bool check = std::getenv("KYP_PROBE_CHECK") != nullptr;
  std::string chars(static_cast<size_t>(nbr_PI), '0');
  if (std::getenv("KYP_PROBE_SEQ") != nullptr) {
    cpu_limit = env_int("KYP_PROBE_TIME", 50);
    begin_cpu_time = xpt_cpu_time() - env_int("KYP_PROBE_ELAPSED", 0);
    termination_code = 'D';
    for (int k = 0; k < n; ++k) {
      create_vector_forward_link();
      vector_seq_current = vector_seq_tail;
      if (k % 7 == 6) {
        std::printf("frame empty\n");
        continue;
      }
      for (int p = 0; p < nbr_PI; ++p) {
        int v = static_cast<int>(rng() & 1);
        if (p == nbr_PI - 1 && k % 3 == 2) v = 8;
        chars[static_cast<size_t>(p)] = v == 8 ? 'Z' : static_cast<char>('0' + v);
        append_vec(no_comp + 1 + p, v);
      }
      std::printf("frame %s\n", chars.c_str());
    }
    FAIL = 0;
    apply_vector_sequence(1);
    int pooled = 0;
    for (const vector_link* v = vector_seq_pool; v != nullptr; v = v->next) ++pooled;
    std::printf("fail %d head %d pool %d code %c\n", FAIL, vector_seq_head != nullptr ? 1 : 0, pooled, termination_code);
    for (const wire_link* w = check_wire_bus_list; w != nullptr; w = w->next)
      std::printf("bus %s %d\n", sim_get_net_name(gate_buf[w->element]->out_nets[0]), w->counter);
    std::fflush(stdout);
    call_atg_terminate(0);
  }
  for (int k = 0; k < n; ++k) {
    if (k % 5 != 4)
      for (int p = 0; p < nbr_PI; ++p)
        if (!atg_is_supply_position(p)) chars[static_cast<size_t>(p)] = static_cast<char>('0' + (rng() & 1));
    for (int p = 0; p < nbr_PI; ++p) atg_put_vec_char(p, chars[static_cast<size_t>(p)]);
    const int before = vector_count;
    if (check) {
      const int detected = total_faults_detected;
      const int result = check_bidirectional_conflicts2();
      const int after_check = vector_count;
      const int detected_by_check = total_faults_detected - detected;
      std::string rewritten;
      for (int p = 0; p < nbr_PI; ++p) rewritten += atg_get_vec_char(p);
      if (result == 0) vector_vozo();
      std::printf("chk %s %d %s %d %d %d\n", chars.c_str(), result, rewritten.c_str(),
                  vector_count != after_check ? 1 : 0, after_check - before, detected_by_check);
      continue;
    }
    vector_vozo();
    std::printf("vec %s %d\n", chars.c_str(), vector_count != before ? 1 : 0);
  }
  for (const wire_link* w = check_wire_bus_list; w != nullptr && check; w = w->next)
    std::printf("bus %s %d\n", sim_get_net_name(gate_buf[w->element]->out_nets[0]), w->counter);
  if (std::getenv("KYP_PROBE_JUST") != nullptr) just_cases();
  for (int j = 1; j <= nbr_PI; ++j) std::printf("in %d %d %d\n", j, zeros_count_array[j], ones_count_array[j]);
  for (const po_transition_rec* p = PO_transition_count_list; p != nullptr; p = p->next)
    std::printf("po %s %d %d %d %d\n", sim_get_net_name(p->net), p->vectors0, p->vectors1, p->to0, p->to1);
  for (int i = 0; i < ff_count; ++i) {
    const flip_flop_rec& f = flip_flop_array[i];
    std::printf("ff %s %d %d %d %d\n", sim_get_el_name(f.gate), f.vectors0, f.vectors1, f.transitions0, f.transitions1);
  }
  std::fflush(stdout);
  call_atg_terminate(0);
  return 0;
}
