// Stand-ins for the flattener stages that are not built yet (hierarchy
// expansion and flat tables, wired nets, net naming and supply merging,
// outputs). They carry the stages' final names and signatures so the
// program's run order is complete; the real stages replace this file pair.
// What each stand-in does now is said beside it.
#pragma once

#include <cstdio>

#include "tools/flatr/flz_model.h"
#include "tools/flatr/flz_state.h"

// Pin reordering of a loaded module's components: no effect yet.
void flzHandleAssoc(flz_smodel* m);
// The module's .fff under -m h: writes nothing yet.
void flzDumpMap(flz_smodel* m, flz_counts* counts, flz_state* options);
// Hierarchy expansion: numbers the module's behaviour components, then
// loads every entity used as a structural component (1025..4096) that is
// not loaded yet and expands it, depth first. Types stay as read.
void expand(flz_smodel* m, flz_counts* counts, flz_state* options);
// Counting, flat tables and the top's name record: no effect yet.
void flzFlattenTop(flz_smodel* top, flz_counts* counts, flz_state* options);
// Flat net naming (one pass): writes nothing yet.
void flzBuildGlobNetNames(FILE* nnm, int top_record);
// Wired nets: adds nothing yet.
void dot_logic(flz_counts* counts, flz_state* options);
// Supply merging and renumbering; latch check: no effect yet.
void flzCollapseSources(flz_counts* counts);
void flzCheckCompType_ActiveStrength(flz_counts* counts);
// Output writers: write nothing yet.
void flzDumpNnm(FILE* nnm, flz_smodel* top, flz_counts* counts);
void flzDumpFlatMap(flz_smodel* top, flz_counts* counts);
void flzDumpTopMap(flz_smodel* top);
void flzDumpCkt(flz_smodel* top, flz_counts* counts);
void flzReMapCollapsedNets(flz_counts* counts);
void flzCreateNamFile(flz_smodel* top, flz_counts* counts);
