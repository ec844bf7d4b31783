// The generator's own random bits against a Python model written from the
// generator's arithmetic, the genetic fill's set-up (population, crossover
// count, environment errors) and one breeding step's sorting pass, and the
// CPU-time histogram's bins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_random_fill.h"
#include "sim/kernel/sim_fault_counts.h"
#include "tests/support/kyp_test.h"

namespace {

std::string oracle_bits(int n) {
  const kyp::test::RunResult r = kyp::test::run(
      {"python3", (kyp::test::source_dir() / "atg/tests/atg_loop_oracle.py").string(), "bits", std::to_string(n)});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string s = r.out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// A fresh fill set-up for a circuit of `inputs` inputs and `ffs` state
// elements; the environment variables of the fill are removed first.
void setup(int inputs, int ffs) {
  for (const char* v : {"KYP_USE_OLD_VEC_FILL_ALG", "KYP_MRATE", "KYP_CO_PROB", "KYP_MIN_FITNESS"}) ::unsetenv(v);
  atg_reset_random_bits();
  nbr_PI = inputs;
  ff_count = ffs;
}

TEST(AtgRandomBits, SequenceMatchesTheModel) {
  atg_reset_random_bits();
  std::string got;
  for (int i = 0; i < 403; ++i) got += static_cast<char>('0' + rand_one_bit_value());
  EXPECT_EQ(got, oracle_bits(403));
  // The same sequence after a restart.
  atg_reset_random_bits();
  std::string again;
  for (int i = 0; i < 11; ++i) again += static_cast<char>('0' + rand_one_bit_value());
  EXPECT_EQ(again, got.substr(0, 11));
}

TEST(AtgGeneticFill, PopulationAndCrossoverCounts) {
  struct Case {
    int inputs, ffs;
    int on, population, crossovers;
  };
  const Case cases[] = {
      {4, 0, 0, 0, 0},    // four genes: never on
      {5, 0, 1, 5, 1},    // the smallest population
      {8, 4, 1, 6, 1},    // 12 genes: 6 x 0.25 truncated, at least 1
      {20, 4, 1, 12, 3},  // 24 genes
      {100, 0, 1, 50, 12},
  };
  for (const Case& c : cases) {
    setup(c.inputs, c.ffs);
    GenInit();
    EXPECT_EQ(UseGeneticVectorFillAlg, c.on) << c.inputs + c.ffs;
    if (!c.on) continue;
    EXPECT_EQ(ChromosomeSize, c.inputs + c.ffs);
    EXPECT_EQ(PopulationSize, c.population);
    EXPECT_EQ(NumCrossovers, c.crossovers);
    for (int p = 0; p < PopulationSize; ++p)
      for (int g = 0; g < ChromosomeSize; ++g) EXPECT_LE(Chromosomes[p][g], 1);
  }
  setup(30, 0);
  ::setenv("KYP_USE_OLD_VEC_FILL_ALG", "", 1);
  GenInit();
  EXPECT_EQ(UseGeneticVectorFillAlg, 0);
  ::unsetenv("KYP_USE_OLD_VEC_FILL_ALG");
}

TEST(AtgGeneticFill, GenesAreHandedOutCyclically) {
  setup(6, 0);
  GenInit();
  ASSERT_EQ(UseGeneticVectorFillAlg, 1);
  std::string want, got;
  for (int g = 0; g < ChromosomeSize; ++g) want += static_cast<char>('0' + Chromosomes[0][g]);
  for (int i = 0; i < 2 * ChromosomeSize; ++i) got += static_cast<char>('0' + rand_one_bit_value());
  EXPECT_EQ(got, want + want);
}

TEST(AtgGeneticFill, EnvironmentValuesThatDoNotParseEndTheRun) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"KYP_MRATE", "Error in parsing value of KYP_MRATE environment variable.\n"},
      {"KYP_CO_PROB", "Error in parsing value of KYP_CO_PROB environment variable.\n"},
      {"KYP_MIN_FITNESS", "Error in parsing value of KYP_MIN_FITNESS environment variable.\n"},
  };
  for (const Case& c : cases) {
    setup(10, 0);
    ::setenv(c.name, "abc", 1);
    EXPECT_EXIT(GenInit(), testing::ExitedWithCode(1), c.message);
    ::unsetenv(c.name);
  }
  setup(10, 0);
  ::setenv("KYP_MRATE", "25", 1);
  ::setenv("KYP_MIN_FITNESS", "3", 1);
  GenInit();
  EXPECT_FLOAT_EQ(MutationRate, 25.0f);
  EXPECT_EQ(MinFitness, 3);
  ::unsetenv("KYP_MRATE");
  ::unsetenv("KYP_MIN_FITNESS");
}

// A crossover probability outside 0..1 (or not a number) keeps the count
// of crossovers between 1 and the population, and breeding stays within
// the population (a probability of 12 crossed chromosomes before the first).
TEST(AtgGeneticFill, CrossoverProbabilityOutsideZeroToOneIsHeld) {
  struct Case {
    const char* value;
    int crossovers;
  };
  const Case cases[] = {{"12", 50}, {"1", 50}, {"inf", 50}, {"1e30", 50}, {"0.5", 25},
                        {"-3", 1},  {"-inf", 1}, {"nan", 1}, {"0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setup(100, 0);  // population 50
    ::setenv("KYP_CO_PROB", c.value, 1);
    GenInit();
    ASSERT_EQ(PopulationSize, 50);
    EXPECT_EQ(NumCrossovers, c.crossovers);
    CurGeneIndex = 3;
    GenBreedStep();  // crosses within the population
    for (int p = 0; p < PopulationSize; ++p)
      for (int g = 0; g < ChromosomeSize; ++g) EXPECT_LE(Chromosomes[p][g], 1);
  }
  ::unsetenv("KYP_CO_PROB");
}

// One sorting pass: a better chromosome moves one place towards 0; a small
// positive fitness moves behind a zero one.
TEST(AtgGeneticFill, BreedingSortsOnePass) {
  setup(10, 0);  // population 5, genes 10: crossover cut range 4
  GenInit();
  ASSERT_EQ(PopulationSize, 5);
  MutationRate = 0.0f;  // never below 0: no mutation
  NumCrossovers = 1;    // no crossover
  uint8_t* ids[5];
  for (int p = 0; p < 5; ++p) ids[p] = Chromosomes[p];
  const int fit[5] = {0, 7, 3, 0, 9};
  for (int p = 0; p < 5; ++p) Fitnesses[p] = fit[p];
  PreviousTotalFaultsDetected = 100;
  total_faults_detected = 102;  // chromosome 0 detected two new faults
  CurGeneIndex = 3;
  GenBreedStep();
  // Pass: [2,7,3,0,9] -> swap(0,1) [7,2,3,0,9] -> 2<3 swap [7,3,2,0,9] ->
  // 2 positive <= 5 and next 0: swap [7,3,0,2,9] -> 2<9 swap [7,3,0,9,2].
  const int want_fit[5] = {7, 3, 0, 9, 2};
  uint8_t* want_ids[5] = {ids[1], ids[2], ids[3], ids[4], ids[0]};
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(Fitnesses[p], want_fit[p]) << p;
    EXPECT_EQ(Chromosomes[p], want_ids[p]) << p;
  }
  EXPECT_EQ(CurGeneIndex, 0);
  EXPECT_EQ(PreviousTotalFaultsDetected, 102);
  // Nothing handed out since: only the count follows.
  total_faults_detected = 110;
  GenBreedStep();
  EXPECT_EQ(Fitnesses[0], 7);
  EXPECT_EQ(PreviousTotalFaultsDetected, 110);
  total_faults_detected = 0;
}

TEST(AtgHistogram, BinsCompareWithTheLimitFirst) {
  struct Case {
    int used, limit, bin;
  };
  const Case cases[] = {
      {0, 50, 0},   {2, 50, 0},   {3, 50, 1},     {49, 50, 19}, {50, 50, 20},
      {51, 50, 20}, {0, 0, 20},   {7, 0, 20},     {99, 100, 19}, {1000000, 1, 20},
  };
  for (const Case& c : cases) EXPECT_EQ(atg_histogram_bin(c.used, c.limit), c.bin) << c.used << "/" << c.limit;
}

}  // namespace
