// The cell implication engine's hot path: one combination's forward
// implication over a circuit of NAND chains (the kernel's in-memory test
// model), from a fresh trial layer each time.
#include <benchmark/benchmark.h>

#include "lib/xpt/xpt_prim.h"
#include "programs/kyp_vavavu/cell_implication.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_logic.h"

namespace {

void BM_ForwardImplication(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  // Net 1 enables the chain; net 2 is its input: net 3 + k = nand(net 2 + k, net 1).
  kernel_test::KernelModel m(depth + 3);
  for (int k = 0; k < depth; ++k) m.add(NAND_GATE, {3 + k, 2 + k, 1});
  m.connect();
  int value = 0;
  for (auto _ : state) {
    clear_implication_layer();
    update_net(1, LS_A1);
    update_net(2, value);
    value ^= 1;
    benchmark::DoNotOptimize(net_array[depth + 2].value);
  }
  state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_ForwardImplication)->Arg(100)->Arg(10000);

}  // namespace
