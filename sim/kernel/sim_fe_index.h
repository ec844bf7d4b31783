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
#include <cstdint>

#include "sim/sim_fault.h"
#include "sim/sim_model.h"

// A table's upkeep in the links and unlinks of its list costs more than
// its lookups save below about 256 effects; the drop at 64 keeps a list
// that shrinks from paying for a table it barely reads.
inline constexpr int kFeIndexFrom = 256;
inline constexpr int kFeIndexUntil = 64;

// The element's effect of `fault`, or null. With prev: its predecessor on
// the list, or null when it is the head or when the lookup went through a
// table (sim_fe_unlink then finds the predecessor itself).
fault_effect* sim_fe_index_find(const sim_el* el, fault_id fault, fault_effect** prev);

// Fetches ahead what a later sim_fe_index_find at the element reads:
// first its index record, then (once that has arrived) the table slot
// where `fault` is looked for, or the head of a short list, and then
// (once the slot has arrived) the effect its entry names. Changes nothing.
void sim_fe_index_prefetch(const sim_el* el);
void sim_fe_index_prefetch_slot(const sim_el* el, fault_id fault);
void sim_fe_index_prefetch_effect(const sim_el* el, fault_id fault);
// Fetches ahead the element's effects that its table names (a long list),
// up to `most` of them, so that a walk of its list which follows finds
// them on their way instead of waiting for each link in turn. Changes
// nothing.
void sim_fe_index_prefetch_list(const sim_el* el, int most = 128);

// Links effect x (its id set) at the head of the element's list.
void sim_fe_link(sim_el* el, fault_effect* x);

// Takes effect x off the element's list; prev is its predecessor, or null
// when it is the head or unknown (then the list is walked for it).
void sim_fe_unlink(sim_el* el, fault_effect* x, fault_effect* prev);

// sim_fe_unlink, and x's record given back to the pool (free_fe: x holds
// no further pin record); returns the effect that followed x. For an
// effect that converges, of which nothing is read after it goes.
fault_effect* sim_fe_unlink_free(sim_el* el, fault_effect* x, fault_effect* prev);

// After `removed` effects were taken off the element's list directly
// (without sim_fe_unlink, the index not read in between): counts them off
// and makes the element's table anew from the list (dropped when the list
// has fallen below the length for one). Cheaper than an unlink apiece when
// many effects of one list go at once.
void sim_fe_index_unlinked(sim_el* el, int removed);

// Forgets every table and count, and the elements' quiet origins
// (sim_fault_goods.h); call whenever the elements' lists are emptied
// without sim_fe_unlink (a new fault list, a reset fault-effect pool).
void sim_fe_index_clear();

// Tables on (the default) or off: off, every lookup walks the list, as
// before the index (tests compare the two paths). Set it before a fault
// run, while the lists are empty.
void sim_fe_index_use_tables(bool on);

// Tables from `from` effects on, dropped below a third of it (at least 1)
// instead of kFeIndexFrom and kFeIndexUntil, so that tests can take every
// list through a table. Set it before a fault run, while the lists are empty.
void sim_fe_index_tables_from(int from);
// The length below which a table is dropped.
int sim_fe_index_tables_until();

// The fault's bit among 64: elements keep the union of the bits of the
// faults they hold, so that a search for a few faults can pass over
// elements that hold none of them.
inline uint64_t sim_fe_fault_bit(fault_id f) { return uint64_t{1} << (((f ^ (f >> 28)) * 0x9E3779B97F4A7C15ull) >> 58); }

// The element's bits: they cover every fault on its list (linking adds the
// fault's bit; unlinking removes none). All bits for an element never seen.
uint64_t sim_fe_index_fault_bits(const sim_el* el);
// Sets the element's bits after a walk of its whole list found exactly
// these (they must cover every fault still on the list).
void sim_fe_index_set_fault_bits(const sim_el* el, uint64_t bits);

// The length of the element's list as counted by the index, and whether it
// has a table (tests check them against the lists).
int sim_fe_index_count(const sim_el* el);
bool sim_fe_index_has_table(const sim_el* el);
// Whether the table's note of each effect's predecessor names the effect
// before it on the list (true without a table, or for a table too large
// to keep the notes); tests check it against the lists.
bool sim_fe_index_links_agree(const sim_el* el);
// The effects in the element's table (its tombstones, the slots of
// effects unlinked since it was made, not counted), or -1 without a table
// (the invariant checks compare them with the list); INT_MAX when the
// table's own count of slots in use is wrong.
int sim_fe_index_table_entries(const sim_el* el);
