// The in-memory test circuit of kernel_model.h (kept in a test file so that
// the test target picks it up).
#include "sim/kernel/tests/kernel_model.h"

#include "lib/xpt/sim_pools.h"
#include "sim/sim_logic.h"
#include "sim/stimulus/sim_run.h"

namespace kernel_test {

// The globals are saved in the initializer list, before the body overwrites them, so the
// destructor can put them back. Objects whose lifetimes overlap must therefore be destroyed in
// reverse order of construction. The net tables hold nets + 1 entries because net numbers start at
// 1 and index the arrays directly.
KernelModel::KernelModel(int nets)
    : saved_nets_(net_array), saved_els_(el_array), saved_net_supp_(net_supp_array), saved_el_supp_(el_supp_array),
      saved_net_count_(net_count), saved_el_count_(element_count) {
  nets_.assign(static_cast<size_t>(nets) + 1, sim_net{});
  net_supp_.assign(static_cast<size_t>(nets) + 1, sim_net_supp{});
  for (sim_net& n : nets_) n.value = n.prev_value = n.pending_value = LS_FX, n.timepl_state = 23;
  for (sim_net_supp& s : net_supp_) s.last_toggle = LS_AX;
  net_array = nets_.data();
  net_supp_array = net_supp_.data();
  net_count = nets;
  // A lone entry 0 keeps the element pointers valid while the count is zero, until connect()
  // builds the real table.
  els_.assign(1, sim_el{});
  el_supp_.assign(1, sim_el_supp{});
  el_array = els_.data();
  el_supp_array = el_supp_.data();
  element_count = 0;
  reset_kernel();
}

// Puts back the model pointers and counts only. The wheel, the overflow queue and the counters
// stay as the test left them, so the constructor calls reset_kernel() instead of relying on a
// clean start.
KernelModel::~KernelModel() {
  net_array = saved_nets_;
  el_array = saved_els_;
  net_supp_array = saved_net_supp_;
  el_supp_array = saved_el_supp_;
  net_count = saved_net_count_;
  element_count = saved_el_count_;
  evaluation_list = nullptr;
}

// Only queues the description. The size after the push is the element number, so the first call
// returns 1, matching the index connect() gives that entry.
int KernelModel::add(int type, std::vector<int> pins, int strength) {
  pending_.push_back({type, strength, std::move(pins)});
  return static_cast<int>(pending_.size());
}

// Rebuilds the element tables from everything queued, so pointers taken from el() before the call
// no longer hold, while those from net() do.
void KernelModel::connect() {
  const size_t n = pending_.size();
  els_.assign(n + 1, sim_el{});
  el_supp_.assign(n + 1, sim_el_supp{});
  pins_.assign(n + 1, {});
  std::vector<std::vector<sim_net_conn>> fanouts(nets_.size()), drivers(nets_.size());
  for (size_t e = 1; e <= n; ++e) {
    const PendingEl& p = pending_[e - 1];
    sim_el& el = els_[e];
    el.type = static_cast<int16_t>(p.type);
    el.strength = static_cast<uint8_t>(p.strength);
    el.outputs = 1;
    // The pin list must name at least the output net, since every further entry counts as an
    // input.
    el.inputs = static_cast<int16_t>(p.pins.size() - 1);
    pins_[e].assign(p.pins.size(), sim_el_pin{});
    for (size_t i = 0; i < p.pins.size(); ++i) {
      sim_el_pin& pin = pins_[e][i];
      pin.sensitive = 1;
      // Pin numbers are one above the array index: the output is pin 1 and the first input is pin
      // 2.
      pin.pin = static_cast<int16_t>(i + 1);
      pin.direction = i == 0 ? SIM_DIR_OUTPUT : SIM_DIR_INPUT;
      pin.value = LS_FX;
      pin.net = p.pins[i];
      (i == 0 ? drivers : fanouts)[static_cast<size_t>(p.pins[i])].push_back(
          {static_cast<int16_t>(i + 1), static_cast<int32_t>(e)});
    }
    el.pins = pins_[e].data();
  }
  conns_.assign(nets_.size(), {});
  // Each list holds the reading pins, then the driving pins, then a -1 entry that ends it. A net
  // driven by element 1 and read by the first input of element 3 gets {2, 3}, {1, 1}, {-1, -1}.
  for (size_t k = 1; k < nets_.size(); ++k) {
    conns_[k] = fanouts[k];
    conns_[k].insert(conns_[k].end(), drivers[k].begin(), drivers[k].end());
    conns_[k].push_back({-1, -1});
    nets_[k].conn = conns_[k].data();
    nets_[k].fanouts = static_cast<int32_t>(fanouts[k].size());
    nets_[k].drivers = static_cast<uint8_t>(drivers[k].size());
  }
  el_array = els_.data();
  el_supp_array = el_supp_.data();
  element_count = static_cast<int>(n);
  sim_model_changed();
}

void reset_kernel() {
  // The wheel and queue dropped here may hold records of the tests' own,
  // so their events are not given back: the event pool starts anew, and
  // the records made are counted from there (every record made is free
  // or queued, as the kernel's checks expect).
  event_link_pool = nullptr;
  event_link_count = 0;
  sim_alloc_time_wheel();
  macro_tq_hd = nullptr;
  sim_create_overflow_queue();
  wheel_timestep = timestep = 0;
  delta_count = 0;
  evaluation_list = nullptr;
  events_created = events_deleted = events_canceled = events_altered = events_executed = 0;
  zero_delay_events = non_zero_delay_events = fault_events_created = fault_events_executed = 0;
  fault_lists_created = fault_lists_deleted = 0;
  macro_tq_event_count = 0;
  evaluation_count = 0;
  unstable_flag = 0;
  sim_stop_flag = 0;
}

}  // namespace kernel_test
