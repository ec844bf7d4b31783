// A proof that a stuck-at fault has no test, for faults the D-algorithm
// gave up on at one of its limits.
//
// The proof works in the good circuit only. Every test must excite the
// fault (the site at the complement of its stuck value) and carry the
// effect through every gate that dominates the site on its way to the
// outputs, so each input of such an AND, NAND, OR or NOR gate that the
// fault cannot reach must hold its non-controlling value. These necessary
// values are implied through the gate model, and each gate whose value
// still waits for one of several inputs at the controlling value is split
// case by case (one level deep): a case that conflicts is dropped, the
// values common to the cases left are learned. A case also fails when no
// path is left on which the effect could reach an output: every path
// crosses an AND-class gate with an input outside the fault's reach at
// the controlling value. A conflict everywhere proves the fault
// untestable. The proof needs no complete search: a
// conflict among necessary values is one. Its effort is bounded (200 gate
// evaluations per gate of the model for the case splits); running out of
// it simply proves nothing.
//
// D flip-flops are cut, as the D-algorithm sees them: a flip-flop's output
// is a free input, shared by good and faulty circuit, and an effect that
// reaches any of its inputs is observed there, so a proof holds for the
// circuit with every flip-flop scanned.
#pragma once

#include <vector>

#include "atg/atg_implier.h"

// True when the stuck-at fault (stuck_value 0 or 1) at the output of gate
// `gate` (input_fault 0) or at its input `input_index` (input_fault 1) is
// proven to have no test. Declines (false) on a model with anything other
// than AND, NAND, OR, NOR, exclusive-or, inverter, buffer and D flip-flop
// (one output) elements, or with a combinational loop. Reads the gate model
// only (its values are left as they are). Called by the combinational
// driver after a give-up.
bool atg_proves_untestable(int gate, int input_fault, int input_index, int stuck_value);
// The same proof given the model's atg_implier_supported_order(), for a
// caller that holds it already (empty declines, as above).
bool atg_proves_untestable(int gate, int input_fault, int input_index, int stuck_value, const std::vector<int>& order);
// The same proof on `good`, a good-circuit implier of the present model
// (atg_implier(), built on the model as it is now) with no value given (as built, or reset): for a caller that keeps one from
// fault to fault instead of having each proof build its own. The proof
// leaves it reset.
bool atg_proves_untestable(int gate, int input_fault, int input_index, int stuck_value, const std::vector<int>& order,
                           atg_implier& good);
