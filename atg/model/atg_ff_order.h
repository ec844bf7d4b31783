// The state elements in search order by sequential distance from the
// primary outputs.
#pragma once

struct num_descr;

// The state elements (gate numbers) in search order; empty until
// reorder_ff_list runs.
extern num_descr* ff_list;

// Rebuilds ff_list: state elements driving outputs first (distance 0), then
// those reached through logic from the outputs (1), then pass by pass the
// fan-ins of the elements recorded in the previous pass (2, 3, ...). Sets
// each reached element's distance and ff_index. Called once by the
// sequential initialisation.
void reorder_ff_list();

// The fault origins and effects visible at a DLATCH, DFF1 or MEMCELL gate;
// 0 for any other gate and for gate 0.
int are_faults_trapped_inFF(int gate);
// Whether are_faults_trapped_inFF(gate) is above 0: the walk of the
// element's effects stops at the first visible one (a scan-out asks this
// of every scan element before every target).
bool any_faults_trapped_inFF(int gate);
