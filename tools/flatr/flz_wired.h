// Wired nets: every flat net with several drivers (or a top input port also
// driven inside) gets a wired element whose inputs are the former drivers,
// each on a new net WIRE_NET_<n>; the element is named WIRE_GATE_<n>.
#pragma once

#include "tools/flatr/flz_model.h"
#include "tools/flatr/flz_state.h"

// Resolves the wired nets of the flat tables; called once after the first
// naming pass. Adds the new elements and nets to the top's name tables.
void dot_logic(flz_counts* counts, flz_state* options, flz_smodel* top);

// The two driver counters of the net being resolved: mode 0/1 clear the
// variable/fixed count, 2/3 increment them, 4/5 return them; any other mode
// is fatal -714.
int flzDriverCnt(int mode);
