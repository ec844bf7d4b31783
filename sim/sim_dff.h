// Flip-flop and latch primitives: the DFF1 internal state byte.
//
// Bits 7-6: data level seen at the last evaluation (0, 1, 2); bits 5-4:
// clock level seen then; bits 3-1: code of the last clock transition
// (CLK_EVENT_TABLE), 0 when none; bit 0: the data changed while the clock
// stood at X. The evaluation of the storage primitives belongs to the kernel.
#pragma once

#include <cstdint>

// The DFF1 state byte of a machine whose pin is held at `value` (0, 1, any
// other = X): pin 2 (D) gives data = value and clock X, pin 3 (CK) clock =
// value and data X, any other pin data X and clock X (0xA0, the initial
// state); no transition, flag clear.
uint8_t sim_get_dff1_init_state(int pin, int value);
