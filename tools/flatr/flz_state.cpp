/*
 * Holds the run's shared tables and makes its records; flzInit gives both tables 26 entries, so
 * numbers 1 to 25 are usable before they grow.
 */
#include "tools/flatr/flz_state.h"

std::vector<flz_nam_smodel> namsmodels;
std::vector<flz_nam_scomp> namscomps;
int rejection_err = 0;
std::string modelname;

flz_state* FLZ_NewState() { return new flz_state{}; }

flz_counts* FLZ_NewCounts() { return new flz_counts{}; }

void flzInit(flz_state** state, flz_counts** counts) {
  *state = FLZ_NewState();
  *counts = FLZ_NewCounts();
  (*counts)->max_models = 25;
  (*counts)->max_comps = 25;
  namsmodels.assign(26, flz_nam_smodel{});
  namscomps.assign(26, flz_nam_scomp{});
}
