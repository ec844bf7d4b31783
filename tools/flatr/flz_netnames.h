// Flat net naming and supply merging: hierarchical names for every flat net
// from the hierarchy name records, one supply-1 net "VCC" and one supply-0
// net "GND", final net and element numbers, and the rejection of latch
// types that the test generator does not support.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/flatr/flz_model.h"
#include "tools/flatr/flz_state.h"

// The longest hierarchical name written to the name file.
inline constexpr size_t FLZ_MAX_NAME = 2046;

// `name` after the path prefix `prefix` ("a.b."), or unchanged for VCC,
// VDD, VSS and GND. Over FLZ_MAX_NAME characters: `nnm` is flushed and the
// run ends with fatal -718.
std::string flzElementPathName(const std::string& prefix, const std::string& name, FILE* nnm);

// One naming pass over the name records from the top's record. Each top
// port record's net takes the name of that record's port number.
void flzBuildGlobNetNames(FILE* nnm, int top_record, const flz_smodel* top);

// Merges the supply nets, gives every net and element its final number and
// returns the net map (old flat number to final number).
std::vector<int> flzCollapseSources(flz_smodel* top, flz_counts* counts);

// Error -400 for each NAND_LATCH and NOR_LATCH element (counted as rejected).
void flzCheckCompType_ActiveStrength();

// Renumbers the nets held in the name records through the net map.
void flzReMapCollapsedNets(flz_counts* counts, const std::vector<int>& map);
