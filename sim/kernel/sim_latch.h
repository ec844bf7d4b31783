// The level-sensitive storage primitives: the transparent latch DLATCH, the
// storage cell MEMCELL and the cross-coupled set/reset latches NAND_LATCH
// and NOR_LATCH, each with its faulty-machine twin.
//
//   NAND_LATCH (46), NOR_LATCH (47): 1 Q, 2 SET, 3 CLR
//   DLATCH (48): 1 Q, 2 D, 3 EN, 4 SET, 5 CLR
//   MEMCELL (50): 1 Q, 2 D
// SET and CLR are active at level 0 for DLATCH and NAND_LATCH, at level 1
// for NOR_LATCH.
//
// Every function returns a level (0, 1, 2 = X); the caller applies the
// element's drive strength and schedules. The good functions read the input
// pins' own values; the twins read fault_val_array (slot 0 the faulty
// present output, slot k pin k + 1).
#pragma once

#include <cstdint>

struct sim_el;
struct sim_el_pin;

// DLATCH: transparent while EN is 1, holds while EN is 0; the present output
// is the output net's pending value.
int dlatch(const sim_el_pin* pins);
int fault_dlatch();

// MEMCELL: follows D, except that a floating D (F0, F1, FX) leaves the cell
// as it is and an unknown-level D that disagrees with it gives X. The
// present output is the output net's pending value.
int memcell(const sim_el_pin* pins);
int fault_memcell();

// NAND_LATCH and NOR_LATCH: the present output is the output pin's own
// value; the element's state byte is 1 when both inputs were (or may have
// been) active at the latest evaluation, so that releasing both at once
// gives X. Both rewrite `el->state`.
int nand_latch(const sim_el_pin* pins, sim_el* el);
int nor_latch(const sim_el_pin* pins, sim_el* el);

// The twins keep no state: where the good latch would read its state byte
// they hold the faulty present output.
int fault_nand_latch();
int fault_nor_latch();
