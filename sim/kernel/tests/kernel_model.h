// A small in-memory circuit for the kernel's unit tests: nets and elements
// built directly in the model's arrays (no files), installed as the
// process's model for the lifetime of the object, with a fresh time wheel,
// overflow queue and counters.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_model.h"

namespace kernel_test {

class KernelModel {
 public:
  // `nets` nets numbered 1..nets, all at Z with nothing connected.
  explicit KernelModel(int nets);
  ~KernelModel();
  KernelModel(const KernelModel&) = delete;
  KernelModel& operator=(const KernelModel&) = delete;

  // Adds an element: its output on net `pins[0]`, its inputs on the others.
  // Returns the element number. Call connect() after the last one.
  int add(int type, std::vector<int> pins, int strength = 0);
  // Builds the nets' connection lists and installs the model.
  void connect();

  sim_net* net(int n) { return &net_array[n]; }
  sim_el* el(int n) { return &el_array[n]; }

 private:
  struct PendingEl {
    int type, strength;
    std::vector<int> pins;
  };
  std::vector<PendingEl> pending_;
  std::vector<sim_net> nets_;
  std::vector<sim_net_supp> net_supp_;
  std::vector<sim_el> els_;
  std::vector<sim_el_supp> el_supp_;
  std::vector<std::vector<sim_el_pin>> pins_;
  std::vector<std::vector<sim_net_conn>> conns_;
  sim_net* saved_nets_;
  sim_el* saved_els_;
  sim_net_supp* saved_net_supp_;
  sim_el_supp* saved_el_supp_;
  int saved_net_count_, saved_el_count_;
};

// Clears the wheel, the overflow queue (a new closing node), the time,
// the counters, the evaluation list and the stop reason.
void reset_kernel();

// Runs `body` with the interrupt key held or not, the interrupt handler
// recording `counter` at each of its calls; returns what it recorded.
template <class Body>
std::vector<uint64_t> counts_at_interrupts(bool held, const uint64_t& counter, Body body) {
  static std::vector<uint64_t>* seen;
  static const uint64_t* watched;
  std::vector<uint64_t> counted;
  seen = &counted;
  watched = &counter;
  const auto saved = sim_run_links.interrupt_handler;
  sim_run_links.interrupt_handler = [] { seen->push_back(*watched); };
  sim_interrupt_trapped_flag = held;
  body();
  sim_interrupt_trapped_flag = 0;
  sim_run_links.interrupt_handler = saved;
  return counted;
}

}  // namespace kernel_test
