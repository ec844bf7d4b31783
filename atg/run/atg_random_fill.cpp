// Random bits and the genetic vector fill (see atg_random_fill.h).
#include "atg/atg_random_fill.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "atg/atg_compaction.h"
#include "atg/atg_gate.h"
#include "atg/atg_scan_filter.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_run_vozo.h"

// Supplies single random bits from a combined congruential generator, or from chromosome 0 of a
// bred population once the genetic fill is on. Callers draw bits to fill a vector, then
// atg_fault_controller simulates it and runs GenBreedStep. CurGeneIndex links the two: drawing
// moves it on, and breeding reads it to see whether any genes were used, then sets it back to 0.
// The rise in total_faults_detected is the score of chromosome 0.
int UseGeneticVectorFillAlg = 0;
int ChromosomeSize = 0;
int PopulationSize = 0;
uint8_t** Chromosomes = nullptr;
int* Fitnesses = nullptr;
int CurGeneIndex = 0;
int PreviousTotalFaultsDetected = 0;
float MutationRate = 0.25f;
float CrossoverProbability = 0.25f;
int MinFitness = 5;
int NumCrossovers = 0;

namespace {

// The combined generator's state.
int64_t seed1 = 1;
int64_t seed2 = 1;
uint32_t bit_buffer = 0;
int bits_taken = 0;
bool first_word_made = false;
bool gen_init_pending = true;

// One step of both generators (Schrage's method) and the word they make.
uint32_t next_word() {
  int64_t k = seed1 / 53668;
  int64_t s1 = 40014 * (seed1 - 53668 * k) - 12211 * k;
  if (s1 <= 0) s1 += 2147483563;
  k = seed2 / 52774;
  int64_t s2 = 40692 * (seed2 - 52774 * k) - 3791 * k;
  if (s2 <= 0) s2 += 2147483399;
  seed1 = s1;
  seed2 = s2;
  // From the start seeds, s1 is 40014 and s2 is 40692. Bits 15 and up of s1 form the upper half
  // and bits 14 to 29 of s2 the lower, here 65538, so the first three bits drawn are 0, 1, 0.
  const uint64_t word = ((static_cast<uint64_t>(s1) * 2) & 0xFFFF0000u) | ((static_cast<uint64_t>(s2) >> 14) & 0xFFFFu);
  return static_cast<uint32_t>(word & 0x7FFFFFFFu);
}

[[noreturn]] void parse_failure(const char* name) {
  std::fprintf(stderr, "Error in parsing value of %s environment variable.\n", name);
  std::exit(1);
}

// A decimal float of the environment, or the default when unset.
float env_float(const char* name, float fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(text, &end);
  if (end == text || errno != 0) parse_failure(name);
  return v;
}

int env_int(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // Where long is wider than int, errno misses values that only int cannot hold, hence the
  // explicit range test.
  if (end == text || errno != 0 || v < -2147483647L - 1 || v > 2147483647L) parse_failure(name);
  return static_cast<int>(v);
}

[[noreturn]] void out_of_memory() {
  std::fputs("Out of memory allocating space while setting up gen. exp.\n", stderr);
  std::exit(1);
}

}  // namespace

int rand_one_bit_value() {
  if (UseGeneticVectorFillAlg) return GenGetOneBitValue();
  if (!first_word_made || bits_taken >= 4) {
    const uint32_t word = next_word();
    // Starting at 2, the first word reaches 4 after two more calls; later words start at 1 and
    // last one call longer.
    bits_taken = first_word_made ? 1 : 2;
    first_word_made = true;
    bit_buffer = word >> 1;
    return static_cast<int>(word & 1u);
  }
  const int bit = static_cast<int>(bit_buffer & 1u);
  bit_buffer >>= 1;
  ++bits_taken;
  return bit;
}

int GenGetOneBitValue() {
  int i = CurGeneIndex;
  // The wrap waits for the next draw. After the last gene the index stays at ChromosomeSize,
  // because wrapping at once to 0 would make GenBreedStep take a fully used chromosome for an
  // unused one.
  if (i >= ChromosomeSize || i < 0) i = 0;
  CurGeneIndex = i + 1;
  return Chromosomes[0][i];
}

void GenInit() {
  if (std::getenv("KYP_USE_OLD_VEC_FILL_ALG") != nullptr) return;
  ChromosomeSize = nbr_PI + ff_count;
  if (ChromosomeSize < 5) return;
  UseGeneticVectorFillAlg = 1;
  PopulationSize = ChromosomeSize / 2 > 5 ? ChromosomeSize / 2 : 5;
  MutationRate = env_float("KYP_MRATE", 0.25f);
  CrossoverProbability = env_float("KYP_CO_PROB", 0.25f);
  MinFitness = env_int("KYP_MIN_FITNESS", 5);
  Chromosomes = new (std::nothrow) uint8_t*[static_cast<size_t>(PopulationSize)];
  Fitnesses = new (std::nothrow) int[static_cast<size_t>(PopulationSize)];
  if (Chromosomes == nullptr || Fitnesses == nullptr) out_of_memory();
  for (int c = 0; c < PopulationSize; ++c) {
    Chromosomes[c] = new (std::nothrow) uint8_t[static_cast<size_t>(ChromosomeSize)];
    if (Chromosomes[c] == nullptr) out_of_memory();
    for (int g = 0; g < ChromosomeSize; ++g) Chromosomes[c][g] = static_cast<uint8_t>(xpt_rand() % 2);
    Fitnesses[c] = 0;
  }
  // At least 1, and at most the whole population: a KYP_CO_PROB above 1
  // made the breeding step cross chromosomes before the first one (a
  // crash); below one, negative or not a number gives 1.
  const float share = static_cast<float>(PopulationSize) * CrossoverProbability;
  // With 15 chromosomes and a probability of 0.25 the share is 3.75, which truncates to 3.
  if (share >= static_cast<float>(PopulationSize))
    NumCrossovers = PopulationSize;
  else if (share >= 1.0f)
    NumCrossovers = static_cast<int>(share);
  else
    NumCrossovers = 1;
}

void GenBreedStep() {
  if (!UseGeneticVectorFillAlg) return;
  if (CurGeneIndex == 0) {
    PreviousTotalFaultsDetected = total_faults_detected;
    return;
  }
  Fitnesses[0] = total_faults_detected - PreviousTotalFaultsDetected;
  // One pass, not a full sort: a chromosome sinks past fitter ones, and a weak scorer (1 to
  // MinFitness) also sinks past those at 0, so that they get a turn. With MinFitness 5, scores 3,
  // 0, 0, 7, 0 become 0, 0, 7, 0, 3.
  for (int i = 0; i + 1 < PopulationSize; ++i) {
    const int a = Fitnesses[i];
    const int b = Fitnesses[i + 1];
    if (a < b || (a > 0 && a <= MinFitness && b == 0)) {
      std::swap(Fitnesses[i], Fitnesses[i + 1]);
      std::swap(Chromosomes[i], Chromosomes[i + 1]);
    }
  }
  // Half a chromosome less one is the cut range; 0 or less moves nothing
  // (and takes no number from the generator's sequence but the draw).
  const int cut_range = ChromosomeSize / 2 - 1;
  // With 15 chromosomes and NumCrossovers 3, the leading genes of 0 and 12, then of 1 and 13, are
  // exchanged.
  for (int c = PopulationSize - NumCrossovers, p = 0; c <= PopulationSize - 2; ++c, ++p) {
    const int32_t r = xpt_rand();
    const int e = cut_range > 0 ? static_cast<int>(r % cut_range) : 0;
    for (int g = 0; g < e; ++g) std::swap(Chromosomes[p][g], Chromosomes[c][g]);
  }
  for (int c = 1; c < PopulationSize; ++c) {
    const int32_t r = xpt_rand();
    if (static_cast<float>(r % 100) < MutationRate) {
      const int span = ChromosomeSize - 1;
      const int g = span > 0 ? static_cast<int>(xpt_rand() % span) : 0;
      Chromosomes[c][g] ^= 1u;
    }
  }
  CurGeneIndex = 0;
  PreviousTotalFaultsDetected = total_faults_detected;
}

void atg_fault_controller() {
  // Bits drawn before this first call come from the congruential generator, so the breeding step
  // below finds CurGeneIndex 0 and only records the fault total as its baseline.
  if (gen_init_pending) {
    gen_init_pending = false;
    GenInit();
  }
  if (atg_parallel_drops()) {
    atg_parallel_drop_vector();
  } else {
    atg_scan_filter_before();
    fault_controller(atg_compaction_good_machine_only());
    atg_scan_filter_after();
  }
  GenBreedStep();
}

// The population and rates stay as they are, since nothing here reads them while the fill is off.
// The sequence of xpt_rand is not restarted.
void atg_reset_random_bits() {
  seed1 = 1;
  seed2 = 1;
  bit_buffer = 0;
  bits_taken = 0;
  first_word_made = false;
  gen_init_pending = true;
  UseGeneticVectorFillAlg = 0;
  CurGeneIndex = 0;
}
