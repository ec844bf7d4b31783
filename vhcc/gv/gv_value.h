// Four-valued wide values of the VHDL compiler: the value a bit-string
// literal or any wide constant carries. A `Gv` owns a wide bit vector (`Wbv`,
// gv_wbv.h) and adds a kind and an attribute; every computation on bits is
// done by the Wbv routines.
//
// kind 1: the value is the Wbv at `wbvp` (a value made from a bad radix has
//         none); kind 0: a plain 32-bit integer `intValue` in the same
//         storage, understood by gvDup, gvFree, gvEQ and gvNE; every other
//         routine reports a kind-0 value as misuse.
// attribute: takes part in equality (gvEQ/gvNE); the ordering compares
//         ignore it. Results of arithmetic, logic and complement carry the
//         first operand's attribute. The compiler passes 0.
//
// Misuse is reported by one "Internal Error" line (standard output unless
// said otherwise) and a neutral result (null, 0 or nothing); no routine ends
// the program. Texts point into the shared buffer `outputs` and stay valid
// until the next text conversion. Values are never reclaimed in practice
// (`wbvFree` releases nothing). Radix codes: 0 binary letters "01xz", 1
// octal, 2 decimal, 3 hexadecimal.
#pragma once

#include <cstdint>

#include "vhcc/gv/gv_wbv.h"

namespace vh {

struct Gv {
  std::int32_t kind = 1;
  std::int32_t attribute = 0;
  union {
    Wbv* wbvp;
    std::int32_t intValue;
  };
};

// The one-bit values 0 and 1, made by the generator when it starts on an
// entity; null until then.
extern Gv* gvZero;
extern Gv* gvOne;
// The radix the generator prints wide constants in: 2 (decimal).
extern int displayBase;

// ---- Creation (a new record, or null after a report) ----

// Kind 1, `wbvp` = strToWbv(text, radix): what the text holds up to its
// first illegal character; a radix outside 0..3 gives a record without Wbv.
// The scanner calls it for every bit-string and big integer literal.
Gv* gvNew(int radix, const char* text, int attribute);
// Kind 1, a value of `width` zero bits (1..65535).
Gv* gvInit(int width, int attribute);
// Kind 1 owning the given Wbv (not copied).
Gv* gvCreateFromWBV(Wbv* wbvp, int attribute);
// Kind 1, a copy of `width` codes (most significant first).
Gv* gvCreateFromBIT(const std::uint8_t* bits, int width, int attribute);
// A copy: same kind and attribute; kind 1 copies the Wbv.
Gv* gvDup(const Gv* value);

// ---- Changing a value in place ----

// The value's Wbv becomes strToWbv(text, radix); kind and attribute stay.
void gvAssign(Gv* value, int radix, const char* text);
// Sets the bit at `index` (1: least significant .. numBits: most) to code.
void gvSetElement(Gv* value, int index, std::uint8_t code);
// Shift by `count` (0..numBits) toward the most significant end for "l"/"L",
// else toward the least; vacated positions take `fill` as a code, fill 2
// meaning sign extension (right shifts only).
void gvShift(Gv* value, char direction, int count, int fill);
// Rotation by `count` (0..numBits); "l"/"L" to the left, else right.
void gvRotate(Gv* value, char direction, int count);
// Left shift into a new Wbv of `new_width` bits (see gvShift for the fill);
// a right direction is refused.
void gvLongShift(Gv* value, char direction, int count, int fill, int new_width);

// Releases the record (its Wbv goes to wbvFree).
void gvFree(Gv* value);

// ---- Reading ----

// The width; 0 after a report.
int gvLength(const Gv* value);
// The value's text in the radix (in `outputs`), or null after a report.
// The duplicate check of case choices and the splitting of wide constants
// call it.
const char* gvToString(int radix, const Gv* value);
// The letter of the bit at `index` (1: least significant); 0 after a report.
char gvGetElement(const Gv* value, int index);

// ---- New values from old (first operand's attribute; null after a report) --

Gv* gvAdd(const Gv* a, const Gv* b);
Gv* gvSub(const Gv* a, const Gv* b);
Gv* gvMultiply(const Gv* a, const Gv* b);
Gv* gvAnd(const Gv* a, const Gv* b);
Gv* gvNand(const Gv* a, const Gv* b);
Gv* gvOr(const Gv* a, const Gv* b);
Gv* gvNor(const Gv* a, const Gv* b);
Gv* gvXor(const Gv* a, const Gv* b);
// A new complemented value (x and z stay); the operand is unchanged.
Gv* gvNot(const Gv* a);
// Complements a's own Wbv in place; the result record shares that Wbv.
Gv* gvoldNot(Gv* a);
// Code-product AND at the wider width (x AND x is x, a pair with z is z).
Gv* gvOldAnd(const Gv* a, const Gv* b);
// Always null.
Gv* gvDivide(const Gv* a, const Gv* b);
Gv* gvMod(const Gv* a, const Gv* b);

// ---- Comparisons (1 or 0) ----
// Operands of different widths compare by unsigned value (the narrower is
// zero-extended); codes order 0 < 1 < x < z. gvEQ, gvNE and gvEQZero answer 0
// with the "don't care" warning on standard error when a bit is x or z.

int gvEQ(const Gv* a, const Gv* b);
int gvNE(const Gv* a, const Gv* b);
int gvGT(const Gv* a, const Gv* b);
int gvGE(const Gv* a, const Gv* b);
int gvLT(const Gv* a, const Gv* b);
int gvLE(const Gv* a, const Gv* b);
int gvEQZero(const Gv* a);

// ---- Tests ----

// 1 when gv is of kind 1 with a Wbv, bits and at least one bit.
int checkGV(const Gv* gv);
// 1 when gv is of kind 1 with a Wbv and bits, and some bit is x or z.
int checkXZInGV(const Gv* gv);

}  // namespace vh
