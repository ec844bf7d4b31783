// State-event characters of the tester database: a direction (expect,
// force, unknown direction, monitor) with a level (low, high, unknown level,
// hi-Z) or an action (sample, complement, previous, previous pattern), one
// character each. Constant tables shared by the pattern rows, the object
// store and the workspace layer.
//
// stateBits: bits 0-2 the level code (0 low, 1 high, 2 unknown, 3 hi-Z,
// 4 sample, 5 complement, 6 previous, 7 previous pattern); bits 3-4 the
// direction (0 expect, 1 force, 2 unknown direction, 3 monitor), so
// `bits & 0x18` tells the direction; 0x20 marks levels 0-3, 0x40 levels 4-7;
// 0 for a byte that is no state-event character.
#pragma once

#include <array>

extern const std::array<unsigned char, 256> SEFtoIndex;  // 0..25, 255 for other bytes
extern const std::array<unsigned char, 256> stateBits;
// The 4-bit codes back to characters; filled by the workspace layer.
extern unsigned char EncodedToSEF[16];

const char* SEFtoString(int c);
const char* SEFtoDirection(int c);
const char* SEFtoLevel(int c);
// The character itself when it is one of the 26, else 0.
int SEFtoChar(int c);
// 12 * k(first) + k(second) over L H X T D U N Z 0 1 ? F; 156 otherwise.
int SEFevent(int first, int second);
