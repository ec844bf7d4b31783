// Random combinational vectors and the random phases' bit generator (see
// atg_random_phase.h).
#include "atg/atg_random_phase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "atg/atg_compaction.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_parallel_model.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vozo.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"
#include "sim/stimulus/sim_run.h"

namespace {

std::array<uint8_t, 16> bits{};

// The pre-pass's vectors: blocks of kBlockVectors, at most kMaxBlocks of
// them; a block ends the pass when its vectors detect fewer new faults
// than one per kVectorsPerDetection of them.
constexpr std::size_t kBlockVectors = 1024;
constexpr int kMaxBlocks = 64;
constexpr std::size_t kVectorsPerDetection = 64;
// The first block's vectors simulated over every fault before the others.
constexpr std::size_t kFirstVectors = 256;
static_assert(kFirstVectors % 64 == 0 && kFirstVectors < kBlockVectors, "the first part ends at a word of vectors");

// The pre-pass's own generator (64-bit SplitMix): the 16-bit register
// repeats its vectors after a few thousand.
uint64_t next_random(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Random vectors simulated 64 to a word on the gate model before any is
// applied: of each block only the vectors that are the first of the block
// to detect a fault still undetected are applied (and simulated as every
// vector is, which judges what they detect), so that the deterministic
// search starts from the faults random vectors do not reach. Runs on a
// circuit the gate model takes, with no joined or frozen inputs.
void parallel_random_vectors() {
  if (total_faults_detected >= sig_faults || global_pin_freeze_list != nullptr) return;
  for (int p = 0; p < nbr_PI; ++p)
    if (join_flag_array != nullptr && join_flag_array[p]) return;
  atg_parallel_model model;
  if (!model.build()) return;
  std::vector<atg_parallel_fault> faults;
  std::vector<fault_origin*> origins;
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      fault_origin& o = el_array[e].faults[k];
      const atg_parallel_fault f{e, o.pin, o.stuck_at, o.net};
      if (!sim_fault_is_simulated(o.status) || !model.fits(f)) continue;
      faults.push_back(f);
      origins.push_back(&o);
    }
  uint64_t state = 0x6B79705F61746721ULL;
  std::vector<std::string> block(kBlockVectors, std::string(static_cast<std::size_t>(nbr_PI), '0'));
  std::vector<atg_parallel_model::word> mask;
  std::vector<char> wanted(kBlockVectors);
  std::vector<std::string> part;   // the vectors of the block simulated
  std::vector<std::size_t> open;   // the faults the block's vectors simulated so far do not detect
  // Where the fault loop drops faults by the gate model (every fault then
  // fits it, so `faults` are all those still simulated): per vector of the
  // block, the faults it is the first of the block to detect. The wanted
  // vectors are applied in order, so those are exactly the faults the
  // drop of that vector would find: its simulation is left out.
  const bool known = atg_parallel_drops();
  std::vector<std::vector<fault_origin*>> first_of(known ? kBlockVectors : 0);
  for (int b = 0; b < kMaxBlocks && !faults.empty(); ++b) {
    for (std::string& v : block)
      for (std::size_t p = 0; p < v.size(); p += 64) {
        const uint64_t r = next_random(state);
        for (std::size_t i = p; i < std::min(v.size(), p + 64); ++i) v[i] = static_cast<char>('0' + ((r >> (i - p)) & 1));
      }
    // Each fault's first detecting vector of the block. In the first block,
    // where most faults are found early, its first vectors are simulated
    // over every fault and the others only over the faults those leave.
    std::fill(wanted.begin(), wanted.end(), 0);
    open.resize(faults.size());
    for (std::size_t i = 0; i < faults.size(); ++i) open[i] = i;
    const std::size_t split = b == 0 ? kFirstVectors : 0;
    for (const auto& [from, to] : {std::pair{std::size_t{0}, split}, std::pair{split, kBlockVectors}}) {
      if (from == to || open.empty()) continue;
      part.assign(block.begin() + static_cast<std::ptrdiff_t>(from), block.begin() + static_cast<std::ptrdiff_t>(to));
      if (!model.set_vectors(part)) return;
      std::size_t left = 0;
      for (const std::size_t i : open) {
        if (!model.detections(faults[i], mask)) continue;
        std::size_t w = 0;
        while (w < mask.size() && mask[w] == 0) ++w;
        if (w < mask.size()) {
          const std::size_t v = from + w * 64 + static_cast<std::size_t>(std::countr_zero(mask[w]));
          wanted[v] = 1;
          if (known) first_of[v].push_back(origins[i]);
        } else {
          open[left++] = i;
        }
      }
      open.resize(left);
    }
    const int before = total_faults_detected;
    for (std::size_t v = 0; v < kBlockVectors; ++v) {
      if (!wanted[v]) continue;
      const int was = total_faults_detected;
      for (int p = 0; p < nbr_PI; ++p) atg_put_vec_char(p, block[v][static_cast<std::size_t>(p)]);
      if (known) atg_parallel_drop_known(&first_of[v]);
      atg_apply_vector();
      if (known) {
        atg_parallel_drop_known(nullptr);
        first_of[v].clear();
      }
      if (total_faults_detected > was && print_percent_flag) print_fault_coverage();
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < faults.size(); ++i) {
      if (!sim_fault_is_simulated(origins[i]->status)) continue;
      faults[kept] = faults[i];
      origins[kept++] = origins[i];
    }
    faults.resize(kept);
    origins.resize(kept);
    if (static_cast<std::size_t>(total_faults_detected - before) * kVectorsPerDetection < kBlockVectors) break;
  }
}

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
  parallel_random_vectors();
  // 4.
  std::fputs("\n...finished with random combinational vectors.\n\n", stdout);
  print_fault_coverage();
}
