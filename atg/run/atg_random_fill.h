// Random bits for the inputs and scan elements a search left unassigned,
// and the genetic vector fill that, once active, supplies those bits from a
// population of bit strings bred by how many new faults each filled vector
// detected. Every fault simulation of the test generator goes through
// atg_fault_controller, which runs one breeding step after it.
#pragma once

#include <cstdint>

// ---- The genetic fill (process-wide; see GenInit) ----
extern int UseGeneticVectorFillAlg;  // 1 while the fill supplies the bits
extern int ChromosomeSize;           // nbr_PI + ff_count
extern int PopulationSize;
extern uint8_t** Chromosomes;        // PopulationSize strings of ChromosomeSize genes (0/1)
extern int* Fitnesses;               // newly detected faults credited per chromosome
extern int CurGeneIndex;             // next gene of chromosome 0; 0: none handed out
extern int PreviousTotalFaultsDetected;
extern float MutationRate;           // KYP_MRATE [0.25]
extern float CrossoverProbability;   // KYP_CO_PROB [0.25]
extern int MinFitness;               // KYP_MIN_FITNESS [5]
extern int NumCrossovers;

// One random bit (0 or 1): the next gene of chromosome 0 while the fill is
// on, else the next bit of the generator's own combined congruential
// generator (seeds 1 and 1; three bits from the first word, then four per
// word, lowest bit first). Call wherever a value is left to chance.
int rand_one_bit_value();

// The next gene of chromosome 0 (cyclic over ChromosomeSize).
int GenGetOneBitValue();

// Initialises the fill from the environment (KYP_USE_OLD_VEC_FILL_ALG,
// KYP_MRATE, KYP_CO_PROB, KYP_MIN_FITNESS); exits with status 1 on a value
// that does not parse or a population that cannot be allocated. Called by
// the first atg_fault_controller.
void GenInit();

// Fault-simulates the applied vector (the core's fault_controller, for the
// good machine only while atg_compaction_good_machine_only, or
// atg_parallel_drop_vector while atg_parallel_drops) and,
// with the fill on, runs one breeding step. Every fault simulation of the
// test generator calls it.
void atg_fault_controller();

// One breeding step on the population (scoring, a sorting pass, crossover,
// mutation); atg_fault_controller calls it after each simulation.
void GenBreedStep();

// Back to the start state (tests of the bit sequence): seeds 1 and 1, the
// fill off and uninitialised.
void atg_reset_random_bits();
