// Invariant checks of what the loaders build, for the checking build
// (lib/xpt/xpt_invariant.h): the circuit model after read_circuit (the
// fault origins after read_flt_file are checked in
// model/sim_fault_load_checks.h). The loaders refuse a file whose
// numbers do not fit with a message; these checks state what the model
// must then satisfy, so that a loader fault shows where it starts instead
// of as a wrong value or a crash in the kernel. Each aborts on the first
// violation, naming what must hold; each reads only.
//
// Call them through KYP_RUN_CHECK, so that other builds do not run them.
#pragma once

#include "lib/xpt/xpt_invariant.h"

// The circuit model: every element's pins are numbered 1..outputs +
// inputs, outputs first, each connected to a net of the circuit; every
// net's connection slots are filled, fanout slots by input pins and
// driver slots by output pins that are connected to that net, and every
// pin of every element fills exactly one slot (the kernel follows a net's
// slots to its pins and an element's pins to their nets, and either way
// must find the other); a net's or an element's symbol, when installed,
// names it; every port names a net of the circuit or none.
void sim_check_circuit_model();
