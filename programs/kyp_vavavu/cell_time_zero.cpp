// The zero-time reset and the settling of the current time slot, run
// before every port combination (see cell_implication.h).
#include <cmath>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "programs/kyp_vavavu/cell_implication.h"
#include "sim/control/sim_settings_cmds.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_udp.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

namespace {

// The initial output of element `n`, starting from FX.
int initial_output(int n) {
  sim_el& e = el_array[n];
  const int type = e.type;
  int v = LS_FX;
  if (type == DFF1) {
    e.state = sim_get_dff1_init_state(0, 2);
    return sim_assign_el_strength(n, v, 1);
  }
  if (type >= 4097 && type <= 6144) {
    int flag = 1;
    sim_initialize_udp(n, &v, &flag);
    return sim_assign_el_strength(n, v, 1);
  }
  if (type >= 128 && type <= 1024) {
    evaluate(&e);
    return sim_assign_el_strength(n, v, 1);
  }
  const kyp_prim_rec* prim = type >= 0 && type < KYP_PRIM_TABLE_SIZE ? &kyp_prim[type] : nullptr;
  if (prim != nullptr && prim->switch_gate) return e.strength == 0 ? static_cast<int>(LS_FX) : FLOAT[LS_FX];
  switch (type) {
    case WIRED_F0: return LS_F0;
    case WIRED_TRI0: return LS_P0;
    case WIRED_F1: return LS_F1;
    case WIRED_TRI1: return LS_P1;
    case PULLUP: return sim_assign_el_strength(n, LS_A1, 1);
    case PULLDOWN: return sim_assign_el_strength(n, LS_A0, 1);
    default: break;
  }
  if (prim != nullptr && prim->wired) return FLOAT[LS_FX];
  return sim_assign_el_strength(n, v, 1);
}

}  // namespace

void initialize_circuit_at_time_zero() {
  // Nothing of the previous combination may still be pending.
  for (int n = 1; n <= net_count; ++n) delete_all_events(n);
  for (int n = 1; n <= net_count; ++n) {
    sim_net* net = &net_array[n];
    if (net->flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) continue;
    sim_setup_force_schedule_event(n);
    if (net->drivers == 0) assign_net_and_timepl(net, LS_FX, 0);
  }
  force_supply_nets();
  for (int n = 1; n <= element_count; ++n) {
    sim_el& e = el_array[n];
    if (e.pins == nullptr || e.outputs < 1) continue;
    e.state = 0;
    const int c = initial_output(n);
    const int out = e.pins[0].net;
    if (out <= 0 || out > net_count) continue;
    assign_net_and_timepl(&net_array[out], c, 0);
  }
}

void run_modified_sim() {
  const int slot = static_cast<int>(std::fmod(wheel_timestep, static_cast<double>(SIM_TIME_WHEEL_SIZE)));
  delta_count = 0;
  while (time_wheel[slot].good != nullptr || evaluation_list != nullptr) {
    ++delta_count;
    if (max_delta != 0 && delta_count > max_delta) {
      set_to_x(1);
      if (time_wheel[slot].good != nullptr) {
        sim_stop_flag = SIM_STOP_DELTA_LIMIT;
        return;
      }
    }
    event_link* chain = time_wheel[slot].good;
    time_wheel[slot].good = nullptr;
    if (chain != nullptr) {
      cycle_stable_time = wheel_timestep;
      event_link* tail = chain;
      for (event_link* ev = chain; ev != nullptr; ev = ev->next) {
        update_pins(ev);
        ++events_deleted;
        tail = ev;
      }
      tail->next = event_link_pool;
      event_link_pool = chain;
    }
    sim_el* el = evaluation_list;
    evaluation_list = nullptr;
    while (el != nullptr) {
      sim_el* next = el->next_eval;
      evaluate(el);
      el->on_list = 0;
      el->next_eval = nullptr;
      el = next;
    }
  }
}
