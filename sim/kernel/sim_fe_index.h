// The index of the fault effects by element and fault.
//
// Every element keeps its fault effects on a singly linked list, the
// newest at the head; the fault evaluations walk these lists in that order.
// Finding one fault's effect at an element by walking its list makes a
// fault evaluation's cost grow with the list, that is with the number of
// faults. An element whose list reaches kFeIndexFrom effects gets a hash
// table of its effects by fault (dropped again when the list falls below
// kFeIndexUntil), so that its effect of a fault is found without a walk;
// short lists are walked, which costs less than a table lookup. The lists
// and their order stay as they are: every insertion and removal goes
// through sim_fe_link and sim_fe_unlink, which keep lists and tables in
// step.
#pragma once

#include <cstddef>

#include "sim/sim_fault.h"
#include "sim/sim_model.h"

inline constexpr int kFeIndexFrom = 24;
inline constexpr int kFeIndexUntil = 8;

// The element's effect of `fault`, or null. With prev: its predecessor on
// the list, or null when it is the head or when the lookup went through a
// table (sim_fe_unlink then finds the predecessor itself).
fault_effect* sim_fe_index_find(const sim_el* el, fault_id fault, fault_effect** prev);

// Links effect x (its id set) at the head of the element's list.
void sim_fe_link(sim_el* el, fault_effect* x);

// Takes effect x off the element's list; prev is its predecessor, or null
// when it is the head or unknown (then the list is walked for it).
void sim_fe_unlink(sim_el* el, fault_effect* x, fault_effect* prev);

// Forgets every table and count; call whenever the elements' lists are
// emptied without sim_fe_unlink (a new fault list, a reset fault-effect pool).
void sim_fe_index_clear();

// Tables on (the default) or off: off, every lookup walks the list, as
// before the index (tests compare the two paths). Set it before a fault
// run, while the lists are empty.
void sim_fe_index_use_tables(bool on);

// The length of the element's list as counted by the index, and whether it
// has a table (tests check them against the lists).
int sim_fe_index_count(const sim_el* el);
bool sim_fe_index_has_table(const sim_el* el);
