// Fault memories against an independent machine: memory A runs the good
// pin sequence in the good machine and a faulty pin sequence (the good one
// with random flips, X among them) in one fault's machine at every step;
// memory B, a second element of the same type, runs the faulty sequence in
// its own good machine. The fault's output and its view of A's contents
// (differences over the good memory) must equal B's at every step, no
// difference may hold the good value, and the state byte says whether any
// difference exists. Also: write hazards across far times, convergence,
// visible faults, copy to good and the reset.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_ram_gate.h"
#include "sim/kernel/sim_ram_store.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_logic.h"
#include "sim/sim_ram.h"

namespace {

using kernel_test::KernelModel;
constexpr int X = 2;

int named_pins(int type) { return type == RAM ? 3 : type == CRAM ? 5 : type == MPRAM ? 6 : 7; }

// Two memories of one type on separate nets.
struct Pair {
  KernelModel m{200};
  int type, bits, pins;
  int a = 0, b = 0;
  Pair(int type_, int bits_) : type(type_), bits(bits_) {
    pins = named_pins(type) + ((type == RAM || type == CRAM) ? bits : 3 * bits);
    std::vector<int> pa, pb;
    for (int i = 0; i < pins; ++i) pa.push_back(i + 1), pb.push_back(100 + i + 1);
    a = m.add(type, pa);
    b = m.add(type, pb);
    m.connect();
    uint32_t n = 0;
    EXPECT_EQ(sim_setup_ram(a, &n) + sim_setup_ram(b, &n), 0);
    sim_size_fault_val_array(pins);
  }
  ~Pair() { el_supp_array[a].storage = el_supp_array[b].storage = nullptr; }
  int good(int el, const std::vector<int>& levels) {
    sim_el* e = m.el(el);
    for (int i = 1; i < pins; ++i) e->pins[i].value = static_cast<uint8_t>(levels[static_cast<size_t>(i)]);
    return (type == RAM || type == CRAM) ? ram_gate(e->pins, e) : mpram_gate(e->pins, e);
  }
  int faulty(uint8_t* state, fault_id f, const std::vector<int>& levels) {
    for (int i = 1; i < pins; ++i) fault_val_array[static_cast<size_t>(i)] = static_cast<uint8_t>(levels[static_cast<size_t>(i)]);
    sim_el* e = m.el(a);
    return (type == RAM || type == CRAM) ? fault_ram_gate(state, f, e) : fault_mpram_gate(state, f, e);
  }
};

struct FaultSim {
  int saved = fault_sim_flag;
  FaultSim() {
    fault_sim_flag = 1;
    trial_lsimg = 0;
  }
  ~FaultSim() {
    fault_sim_flag = saved;
    wheel_timestep = 0;
    delta_count = 0;
  }
};

int random_level(std::mt19937& rng, int x_percent) {
  return static_cast<int>(rng() % 100) < x_percent ? X : static_cast<int>(rng() & 1);
}

TEST(RamFault, FaultMachineEqualsAnIndependentMemory) {
  FaultSim fs;
  for (int threshold : {9, 2}) {
    for (int type : {RAM, CRAM, MPRAM, CMPRAM}) {
      SCOPED_TRACE("type " + std::to_string(type) + " threshold " + std::to_string(threshold));
      const int32_t saved_threshold = sim_x_addr_bit_threshold;
      sim_x_addr_bit_threshold = threshold;
      Pair p(type, 3);
      const fault_id f = make_fault_id(p.a, 0);
      ram_mem* ma = el_supp_array[p.a].storage;
      ram_mem* mb = el_supp_array[p.b].storage;
      std::mt19937 rng(static_cast<unsigned>(99 + type + threshold));
      uint8_t state = 0;
      const int fc = type == CRAM ? 3 : type == CMPRAM ? 5 : -1;
      for (int step = 0; step < 600; ++step) {
        wheel_timestep = step / 3;
        delta_count = step % 3;
        std::vector<int> g(static_cast<size_t>(p.pins), 0), fl;
        for (int i = 1; i < p.pins; ++i) g[static_cast<size_t>(i)] = random_level(rng, 6);
        if (fc > 0) g[static_cast<size_t>(fc)] = rng() % 12 == 0 ? random_level(rng, 30) : 0;
        fl = g;
        for (int i = 1; i < p.pins; ++i)
          if (rng() % 8 == 0) fl[static_cast<size_t>(i)] = random_level(rng, 20);
        if (fc > 0 && fl[static_cast<size_t>(fc)] != 0 && rng() % 2) fl[static_cast<size_t>(fc)] = 0;
        p.good(p.a, g);
        const int out_f = p.faulty(&state, f, fl);
        const int out_b = p.good(p.b, fl);
        ASSERT_EQ(out_f, out_b) << "step " << step;
        ram_fault_mem* fm = ram_find_fault_mem(ma, f, 0);
        ASSERT_NE(fm, nullptr);
        std::string view, other;
        int diffs = 0;
        for (const ram_addr_rec* d = fm->diffs; d != nullptr; d = d->next, ++diffs)
          ASSERT_NE(ram_rec_value(d), ram_read_good(ma, ram_rec_addr(d))) << "step " << step;
        ASSERT_EQ(diffs, fm->count);
        ASSERT_EQ(state, diffs > 0 ? 1 : 0);
        for (uint32_t adr = 0; adr < 8; ++adr) {
          view.push_back("01X"[ram_fault_read(ma, fm, adr)]);
          other.push_back("01X"[ram_read_good(mb, adr)]);
        }
        ASSERT_EQ(view, other) << "step " << step;
      }
      sim_x_addr_bit_threshold = saved_threshold;
    }
  }
}

TEST(RamFault, HazardsAtFarTimesConvergenceAndAccess) {
  FaultSim fs;
  Pair p(RAM, 2);
  const fault_id f = make_fault_id(p.a, 0);
  uint8_t state = 0;
  const uint64_t hazards = sim_ram_num_fault_hazard_counter;
  std::vector<int> w = {0, 1, 1, 1, 0};  // write 1 at address 1
  // Two writes at different times beyond 2^31 units: no hazard.
  wheel_timestep = 3e9;
  p.faulty(&state, f, w);
  wheel_timestep = 3e9 + 1;
  p.faulty(&state, f, w);
  EXPECT_EQ(sim_ram_num_fault_hazard_counter, hazards);
  p.faulty(&state, f, w);  // the same time and delta: a hazard
  EXPECT_EQ(sim_ram_num_fault_hazard_counter, hazards + 1);
  EXPECT_EQ(el_supp_array[p.a].storage->fault_write_hazards, 1);
  EXPECT_EQ(state, 1);
  // The good memory knows address 1 as 0: the fault's 1 is visible there.
  sim_put_ram_addr_data(p.a, 0, 1, 1);
  EXPECT_EQ(sim_get_ram_num_visible_faults(p.a, 0, 1), 0);  // status of a fault with no origin: not simulated
  EXPECT_NE(sim_get_fault_ram_diff_ptr(p.a, f), nullptr);
  sim_copy_fault_ram_states_to_good(p.a, f);
  EXPECT_EQ(sim_get_ram_addr_data(p.a, 1), 1);
  sim_converge_fault_ram_mem(p.a, f);
  EXPECT_EQ(sim_get_fault_ram_diff_ptr(p.a, f), nullptr);
  EXPECT_EQ(el_supp_array[p.a].storage->fault_mems, nullptr);
  // A store refused once the memory has fault memories, at time 0 too.
  wheel_timestep = 0;
  p.faulty(&state, f, {0, 0, 1, 0, 0});
  sim_put_ram_addr_data(p.a, 0, 3, 0);
  EXPECT_EQ(sim_get_ram_addr_data(p.a, 3), X);
  sim_clear_set_to_x_ram_faults(p.a);
  EXPECT_EQ(sim_get_ram_addr_data(p.a, 1), X);
}

}  // namespace
