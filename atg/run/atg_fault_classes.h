// Structural equivalence classes of the loaded fault list: faults whose
// faulty circuits are the same function, so that one search decides them
// all. The combinational generator targets one fault of a class; the
// verdict it reaches (untestable, given up) is written back to every other
// fault of the class that is still undetected, and the fault loop then
// skips those. Detections need no write-back: the vectors of a test detect
// every fault of its class in the fault simulation.
#pragma once

#include <functional>

#include "sim/sim_fault.h"

// Calls `mark` with the identifier of every UNDETECTED fault structurally
// equivalent to the fault at (element, index), the fault itself left out.
// The classes are built on the first call from the loaded circuit:
//   - an AND (NAND) input stuck at 0 with the output stuck at 0 (1), an OR
//     (NOR) input stuck at 1 with the output stuck at 1 (0), a buffer's
//     (inverter's) input stuck at v with its output stuck at v (not v);
//   - the output of an element with one output whose net has one driver,
//     exactly one reading input pin and no port, stuck at v, with that
//     input stuck at v (both elements of the primitive types above, or
//     XOR/XNOR).
// Only runs of the combinational generator and full-scan runs collapse
// (podem_flag or scan_flag); in every other run, and before the gate model
// exists, no fault has an equivalent.
void atg_for_each_equivalent(int element, int index, const std::function<void(fault_id)>& mark);
