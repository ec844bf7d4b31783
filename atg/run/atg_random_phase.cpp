// Random combinational vectors and the random phases' bit generator (see
// atg_random_phase.h).
#include "atg/atg_random_phase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_settings.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vozo.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_model.h"
#include "sim/stimulus/sim_run.h"

namespace {

std::array<uint8_t, 16> bits{};

}  // namespace

void create_random_generator() {
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i % 2);
}

int random_generator_bit() {
  const std::array<uint8_t, 16> b = bits;
  const uint8_t out = b[0];
  bits[0] = b[0] ^ b[1];
  for (size_t k = 1; k <= 12; ++k) bits[k] = b[k + 1];
  bits[13] = b[14] ^ out;
  bits[14] = b[15];
  bits[15] = out;
  return out;
}

void D_random_budgets(int n, int& budget1, int& budget2) {
  budget1 = std::min(n, std::max(10, n / 50));
  budget2 = n / 15 >= budget1 ? n / 15 : 2 * budget1;
}

void D_random() {
  // 1.
  if (total_faults_detected >= sig_faults) return;
  std::fputs("\nGenerating random combinational vectors...\n\n", stdout);
  create_random_generator();
  int budget1 = 0, budget2 = 0;
  D_random_budgets(no_comp, budget1, budget2);
  std::vector<char> supply;  // the phase changes no supply list
  atg_mark_supply_positions(supply, nbr_PI, false);
  for (int iterations = 1;; ++iterations) {
    // 2. One vector of generator bits.
    const int before = total_faults_detected;
    for (int p = 0; p < nbr_PI; ++p) {
      if (supply[static_cast<size_t>(p)]) continue;
      const int bit = random_generator_bit();
      atg_put_vec_char(p, static_cast<char>('0' + bit));
      if (join_flag_array != nullptr && join_flag_array[p]) natg_assign_join_clocks(no_comp + 1 + p, bit, nullptr, 0);
    }
    atg_apply_vector();
    // 3. Stop rules on the absolute vector count.
    bool on_budget = false;
    if (total_faults_detected > before) {
      if (print_percent_flag) print_fault_coverage();
      if (total_faults_detected >= sig_faults) break;
    } else if (vector_count - 1 > budget1) {
      on_budget = true;
    }
    if (vector_count - 1 > budget2 - iterations) on_budget = true;
    if (on_budget) {
      random_vec_count = vector_count;
      break;
    }
  }
  // 4.
  std::fputs("\n...finished with random combinational vectors.\n\n", stdout);
  print_fault_coverage();
}
