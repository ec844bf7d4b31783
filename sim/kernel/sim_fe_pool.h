// The fault-effect pool and the operations that keep a fault effect's pin
// records consistent.
//
// Fault effects and their further pin records share one pool of equal
// slots, each the size of a fault effect (SIM_FAULT_EFFECT_BYTES). A slot
// is not yet handed out, given back (first 32-bit word -2, linked to the
// previous and next given-back slot), a fault effect, or a pair of further
// pin records of one fault effect (halves 0 and 1; a half whose next field
// is all ones is unused). The pool grows in blocks of FE_BLOCK_SLOTS slots;
// a new block hands its slots out three apart (0, 3, 6, ..., then 1, 4,
// ..., then 2, 5, ...) so that neighbours stay free for new_fe's
// look-ahead, and its last five slots are never handed out, so that the
// look-ahead stays in the block. A block's slots are handed out in that
// order as they are needed (skipping those new_fe's look-ahead took first),
// so that its pages are written only as it fills; given-back slots come
// after every slot of the blocks not yet handed out, oldest first. Nothing
// returns to the system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/sim_fault.h"

inline constexpr int FE_BLOCK_SLOTS = 52400;
inline constexpr int FE_GUARD_SLOTS = 5;

extern int64_t fe_items_allocated;  // slots handed out
extern int64_t fe_items_freed;      // slots given back
extern int64_t fe_free_count;       // slots free: not yet handed out or given back
extern int64_t FE_memory;           // bytes in pool blocks

// The next slot of the blocks not yet handed out, else the oldest given-
// back slot, else the first of a new block; its contents are not cleared.
void* alloc_fe();
// A cleared fault effect, near the first fault effect of the list whose
// head `hint` points to when a free slot lies among the five after it.
// Checks the memory limit first (see sim_fe_pool.cpp). Called through
// sim_get_fe_rec, which also counts the effect on its fault.
fault_effect* new_fe(fault_effect** hint);
// A cleared, unused pin-record half for a further pin record of `effect`:
// the free half of a slot the effect already uses, else a new slot. The
// caller fills it and links it in.
fault_effect_pin* new_fe_pin(fault_effect* effect);
// 1 when the slot is free (given back, or not yet handed out and marked
// for the look-ahead).
int is_free_fe(const void* slot);
// Gives a fault effect's slot back (the effect must be off its list and
// hold no further pin records).
void free_fe(fault_effect* effect);
// free_fe, returning `next`: the last step of a removal that hands back
// the effect's successor, taken as a jump without a frame.
fault_effect* free_fe_to(fault_effect* effect, fault_effect* next);
// Gives back every further pin record of the effect, subtracts their
// number from the fault's fault-effect count and leaves the first record
// without a successor. Handles any number of records.
void free_fe_secondary_pins(fault_effect* effect);
// Releases one pin record: a further record (already unlinked by the
// caller) gives back its half; the first record takes the second's values
// and place, or, when it is the only one, the whole effect is freed (the
// caller has taken it off its list).
void free_fe_pin(fault_effect* effect, fault_effect_pin* record);

// The per-record operations below are inline: the fault stages call them
// for every effect they pass.

// Sets the faulty value of the effect's records of that pin; 1 when it had one.
inline int AssignPinValue(fault_effect* effect, int pin, int value) {
  int found = 0;
  for (fault_effect_pin* r = &effect->first; r != nullptr; r = r->next)
    if (r->pin == pin) {
      r->faulty_value = static_cast<uint8_t>(value);
      found = 1;
    }
  return found;
}
// Set the state, the new output, or the faulty output from the new output,
// in every pin record of the effect.
inline void AssignState(fault_effect* effect, int state) {
  for (fault_effect_pin* r = &effect->first; r != nullptr; r = r->next) r->state = static_cast<uint8_t>(state);
}
inline void AssignNewOutVal(fault_effect* effect, int value) {
  for (fault_effect_pin* r = &effect->first; r != nullptr; r = r->next) r->new_output = static_cast<uint8_t>(value);
}
inline void PropogateNewOutVal(fault_effect* effect) {
  for (fault_effect_pin* r = &effect->first; r != nullptr; r = r->next) r->faulty_output = r->new_output;
}
// 1 when the effect has a record of that pin.
inline int FaultEffectHasPin(const fault_effect* effect, int pin) {
  for (const fault_effect_pin* r = &effect->first; r != nullptr; r = r->next)
    if (r->pin == pin) return 1;
  return 0;
}
// values[pin - 1] := each record's faulty pin value (values[0] is pin 1).
inline void AssignDivergedPinValues(const fault_effect* effect, uint8_t* values) {
  for (const fault_effect_pin* r = &effect->first; r != nullptr; r = r->next) values[r->pin - 1] = r->faulty_value;
}
// Slots held by fault effects and pin-record pairs.
int32_t activeFaultEffects();
// Chains `count` records of `size` bytes in `block` through their first
// word; the last holds null.
void makeMemoryIntoLinkedList(void* block, int size, int count);

// Forgets the pool's blocks' contents: every block's slots are handed out
// again from the first block's start (tests and a new fault list only).
void sim_reset_fe_pool();

// Read-only views of the pool for its invariant checks (sim_kernel_checks.h).
// The blocks in the order they were made; the list of given-back slots
// (null: its first slot; returns null after the last) and each slot's
// link back; the slots not yet handed out (counted by a walk of the
// cursor's block: call from a check only).
size_t sim_fe_pool_block_count();
const char* sim_fe_pool_block(size_t i);
const void* sim_fe_pool_next_given_back(const void* slot);
const void* sim_fe_pool_prev_given_back(const void* slot);
int64_t sim_fe_pool_slots_not_handed_out();
