// Memory accesses per second through ram_gate at random known addresses,
// half writes and half reads: a 20-bit paged RAM and a 26-bit sparse RAM
// (its sorted list grows with the addresses written). The element is built
// directly in the model's arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_ram_gate.h"
#include "sim/sim_model.h"
#include "sim/sim_ram.h"

namespace {

void BM_RamAccess(benchmark::State& st) {
  const int bits = static_cast<int>(st.range(0));
  std::vector<sim_el> els(2);
  std::vector<sim_el_supp> supp(2);
  std::vector<sim_el_pin> pins(static_cast<size_t>(3 + bits));
  sim_el* saved_els = el_array;
  sim_el_supp* saved_supp = el_supp_array;
  const int saved_count = element_count;
  el_array = els.data();
  el_supp_array = supp.data();
  element_count = 1;
  els[1].type = RAM;
  els[1].inputs = static_cast<int16_t>(2 + bits);
  els[1].outputs = 1;
  els[1].pins = pins.data();
  uint32_t n = 0;
  sim_setup_ram(1, &n);
  std::mt19937 rng(5);
  std::vector<uint32_t> addrs(4096);
  for (auto& a : addrs) a = rng() & (n - 1);
  size_t i = 0;
  for (auto _ : st) {
    const uint32_t a = addrs[i++ & 4095];
    pins[1].value = static_cast<uint8_t>(a & 1);
    pins[2].value = static_cast<uint8_t>(i & 1);
    for (int b = 0; b < bits; ++b) pins[static_cast<size_t>(3 + b)].value = static_cast<uint8_t>((a >> b) & 1);
    benchmark::DoNotOptimize(ram_gate(pins.data(), &els[1]));
  }
  st.SetItemsProcessed(st.iterations());
  el_array = saved_els;
  el_supp_array = saved_supp;
  element_count = saved_count;
}
BENCHMARK(BM_RamAccess)->Arg(20)->Arg(26);

}  // namespace
