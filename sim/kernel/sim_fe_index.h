// The index of the fault effects by element and fault.
//
// Every element keeps its fault effects on a singly linked list, the
// newest at the head; the fault evaluations walk these lists in that order.
// Finding one fault's effect at an element must not walk the list: with
// many faults the lists grow long and the walk would make a fault
// evaluation's cost grow with the number of faults. The index maps
// (element number, fault) to the effect and to its predecessor on the
// list, so that an effect is found and taken off its list in constant
// time. The lists stay as they are; every insertion and removal goes
// through sim_fe_link and sim_fe_unlink, which keep list and index in step.
// Elements numbered 2^26 and above (beyond the packed key) are not indexed:
// their lookups walk the list.
#pragma once

#include <cstddef>

#include "sim/sim_fault.h"
#include "sim/sim_model.h"

// The effect of `fault` on element number `el` (its predecessor on the
// list through prev, null at the head), or null.
fault_effect* sim_fe_index_find(const sim_el* el, fault_id fault, fault_effect** prev);

// Links effect x (its id set) at the head of the element's list.
void sim_fe_link(sim_el* el, fault_effect* x);

// Takes effect x off the element's list; prev is its predecessor (ignored
// when x is the head).
void sim_fe_unlink(sim_el* el, fault_effect* x, fault_effect* prev);

// Forgets every entry; call whenever the elements' lists are emptied
// without sim_fe_unlink (a new fault list, a reset fault-effect pool).
void sim_fe_index_clear();

// Entries in the index (tests).
size_t sim_fe_index_size();
