// The initial state of the circuit at time 0: every net forced so that its
// first event executes, undriven nets at Z, supply nets at 0 and 1, and
// every element's initial output by its type.
#include <sys/stat.h>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_latch.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_udp.h"

#include "sim/sim_control_links.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Turns the start value v into the value the element's first output gets, strength included. v
// indexes FLOAT in some branches, so the caller must bring it into range first. no_delay is passed
// on only for types 4097 to 6144, so the caller must set it to 0 beforehand.
int sim_initial_output(int n, int v, int* no_delay) {
  sim_el& e = el_array[n];
  const int type = e.type;
  if (type == DFF1) {
    e.state = sim_get_dff1_init_state(0, 2);
    return sim_assign_el_strength(n, v, 1);
  }
  if (type >= 4097 && type <= 6144) {
    // v goes in by address, so the strength step below uses whatever value the call leaves in it.
    sim_initialize_udp(n, &v, no_delay);
    return sim_assign_el_strength(n, v, 1);
  }
  switch (type) {
    case NMOS: case PMOS: case RNMOS: case RPMOS: case CMOS: case RCMOS:
      // Without a strength the result is LS_FX whatever v is.
      return e.strength ? FLOAT[v] : static_cast<int>(LS_FX);
    case WIRED_F0: return LS_F0;
    case WIRED_F1: return LS_F1;
    case WIRED_TRI0: return LS_P0;
    case WIRED_TRI1: return LS_P1;
    case WIRED_AND: case WIRED_OR: case WIRED_BUS: case WIRED_REG:
      return FLOAT[v];
    case PULLUP: return sim_assign_el_strength(n, LS_A1, 1);
    case PULLDOWN: return sim_assign_el_strength(n, LS_A0, 1);
    default: return sim_assign_el_strength(n, v, 1);
  }
}

namespace {

// The stat call rules out missing and zero-length files; the trial open then shows that the file
// can be read.
bool readable_non_empty(const char* name) {
  struct stat st{};
  if (name == nullptr || *name == '\0' || stat(name, &st) != 0 || st.st_size == 0) return false;
  FILE* f = std::fopen(name, "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

}  // namespace

void sim_force_nets_at_time_zero() {
  for (int n = 1; n <= net_count; ++n) {
    sim_net* net = &net_array[n];
    if (net->flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) continue;
    net->flags |= SIM_NET_FORCED;
    // Only undriven nets get their value here; driven ones wait for the element loop in
    // init_circuit.
    if (net->drivers == 0) assign_net_and_timepl(net, LS_FX, 0);
  }
  force_supply_nets();
}

void init_circuit() {
  sim_force_nets_at_time_zero();
  const bool random = load_init_state_rand_option != 0;
  if (random) {
    // A zero seed is replaced and stored, so a later call starts from the same seed: 1200 elements
    // give 1200 % 557 = 86.
    if (load_init_state_rand_seed == 0) load_init_state_rand_seed = element_count % 557;
    xpt_srand(load_init_state_rand_seed);
  }
  for (int n = 1; n <= element_count; ++n) {
    sim_el& e = el_array[n];
    // Skipped elements draw no random number, so they do not shift the values of those after them.
    if (e.pins == nullptr || e.outputs < 1) continue;
    e.state = 0;
    int v = random ? (xpt_rand() & 1) : load_init_state_value;
    if (v < 0 || v >= LOGIC_STATE_COUNT) v = LS_AX;
    int no_delay = 0;
    const int c = sim_initial_output(n, v, &no_delay);
    const int out = e.pins[0].net;
    if (out <= 0 || out > net_count) continue;
    // The delay is picked by the value being driven, through DELAY_TABLE, unless no_delay was set.
    assign_net_and_timepl(&net_array[out], c, no_delay ? 0 : e.delay[DELAY_TABLE[c]]);
  }
  if (readable_non_empty(ins_file_name)) {
    sim_xpt_err(0, 21103, "Reading net initial states from file %s.", ins_file_name);
    // The flag is up only while the file's commands run, after the initial values have been
    // assigned.
    sim_reading_ins_file = 1;
    sim_control_links.source_cmd(ins_file_name);
    sim_reading_ins_file = 0;
  }
}
