// Hierarchy expansion and the flat tables: pin reordering of structural
// components, pin-count checks of primitives, depth-first loading of every
// entity used, then the flattening of the top into glob_comps and glob_nets
// with the hierarchy name records (namscomps) of every instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flatr/flz_model.h"
#include "tools/flatr/flz_state.h"

// One structural component of a module (its instance list, in component
// order). The pins are those of the copy of the record being flattened.
struct flz_inst {
  std::string name;
  size_t comp = 0;                    // component index in the module
  std::vector<int32_t> pins;          // {mode, flat net} per pin of the current copy
  int scomp = 0;                      // -record number once flattened
  flz_smodel* model = nullptr;
};

// Reorders the pins of the module's structural components to the port order
// of their entity (by the declaration's map or by name associations);
// called by the loader after the component section is read.
void flzHandleAssoc(flz_smodel* m);

// Checks the pin counts of the module's primitives and builds its instance
// list, loading and expanding each entity not loaded yet (depth first).
// A module that contains itself is fatal -734.
void expand(flz_smodel* m, flz_counts* counts, flz_state* options);

// Adds the instance's model (recursively) to the element and net totals.
void flzCountElem_Nets(const flz_inst* inst, int64_t& elems, int64_t& nets);

// Program step 11: counts, flat tables, the top's leaf elements, every
// instance of the top flattened, the top's name record. Fatal -728 when the
// element count does not match the count made beforehand.
void flzFlattenTop(flz_smodel* top, flz_counts* counts, flz_state* options);

// The next hierarchy name record number (namscomps grows as needed).
int flzIncScomp(flz_counts* counts);
