// The full-scan run's filter of the faults the fault simulation simulates.
//
// With every state element a scanned D flip-flop, the circuit between two
// scan-ins is its combinational core: the flip-flops' outputs are inputs,
// their pins observed. Before each application (a scan-in or a vector) the
// bit-parallel gate model (atg_parallel_model, flip-flops cut) simulates
// the core with the application's good values: the frame of the new input
// values and present state and, where a clock rises, the frame after the
// capture. A fault on a simple gate whose effect reaches no primary output
// and no flip-flop pin in those frames cannot change what the fault
// simulation observes then, nor the state: it is dormant, suspended while
// the fault simulation applies it (its effects removed, no event of it
// simulated), and rebuilt from the good machine (sim_activate_fault_origin)
// before the first application whose frames it reaches. A fault that
// reached a pin stays simulated until the next scan-in loads every cell.
// The statuses stay the fault simulation's own: between applications a
// dormant fault holds its status, so the generator sees every fault as it
// would without the filter.
//
// Faults on flip-flop pins, and every fault of a circuit with elements
// other than simple gates and D flip-flops, partial scan, clocks or set
// and clear pins the model cannot follow, or values that are not binary,
// are always simulated. After each application the fault simulation's
// inputs and state are compared with the frames the model assumed; on a
// difference the filter simulates every fault from then on and says so.
#pragma once

struct pin_cond;

// Called by the scan-in just before its application: `list` holds every
// scan cell's new value (completed, in chain order).
void atg_scan_filter_scan_in(const pin_cond* list);

// Around the fault simulation of one application (atg_fault_controller):
// before, the dormant faults are chosen and suspended, those the
// application reaches rebuilt; after, the dormant ones take their statuses
// back and the frames are checked.
void atg_scan_filter_before();
void atg_scan_filter_after();

// Rebuilds every dormant fault and ends the filter: for the fault
// simulation's applications that do not pass atg_fault_controller (a
// vector file's vectors) and the end of run, which may stop a run inside
// an application. Without `rebuild` (memory exhausted: no event can be
// made) each dormant fault only takes its status back.
void atg_scan_filter_wake_all(bool rebuild = true);
