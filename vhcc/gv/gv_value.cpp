// Four-valued wide values (see gv_value.h).
#include "vhcc/gv/gv_value.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "lib/xpt/xpt_sf.h"

namespace vh {

Gv* gvZero = nullptr;
Gv* gvOne = nullptr;
int displayBase = WBV_DECIMAL;

namespace {

const char kDontCare[] = "Warning: comparisons to a \"don't care or high impedance\" always return fasle\n";

void say(const char* line) { std::fputs(line, stdout); }

void say_operands(const char* routine) {
  std::printf("Internal Error in %s, input null operand, gv or not a gv \n", routine);
}

// Kind 1 marks a value held in a Wbv, which the caller must still attach; kind 0 keeps a plain
// integer in intValue. The memory comes from sf_malloc, so it has to go back through sf_free, as
// gvFree does.
Gv* new_record(int attribute) {
  Gv* g = new (sf_malloc(sizeof(Gv))) Gv;
  g->kind = 1;
  g->attribute = attribute;
  g->wbvp = nullptr;
  return g;
}

// A kind-1 value whose Wbv can be read.
bool readable(const Gv* g) { return g && g->kind == 1 && g->wbvp; }

// The stronger test for routines that index the codes themselves; readable alone lets a Wbv with
// null bits through.
bool with_bits(const Gv* g) { return readable(g) && g->wbvp->bits; }

// Step 1 of gvEQ: a value of kind 1 with bits, some of which is x or z.
bool has_xz(const Gv* g) {
  if (!with_bits(g) || g->wbvp->numBits == 0) return false;
  for (std::uint32_t k = 0; k < g->wbvp->numBits; ++k) {
    if (g->wbvp->bits[k] > 1) return true;
  }
  return false;
}

// Prints one warning even when both operands hold x or z. It goes to stderr, unlike the error
// messages of this module, which go to stdout.
bool warn_xz(const Gv* a, const Gv* b) {
  if (has_xz(a) || has_xz(b)) {
    std::fputs(kDontCare, stderr);
    return true;
  }
  return false;
}

// The two-operand routines: both operands of kind 1 with a Wbv, then the
// Wbv routine; its null result takes the gvCreateFromWBV path.
Gv* binary(const char* routine, const Gv* a, const Gv* b, Wbv* (*op)(const Wbv*, const Wbv*)) {
  if (!readable(a) || !readable(b)) {
    say_operands(routine);
    return nullptr;
  }
  return gvCreateFromWBV(op(a->wbvp, b->wbvp), a->attribute);
}

// Aligned codes equal (both operands readable).
bool aligned_equal(const Gv* a, const Gv* b) { return wbvEQ(a->wbvp, b->wbvp) == 1; }

}  // namespace

// A radix that strToWbv refuses still gives a record, with a null wbvp that most other routines
// reject. A non-null result is therefore no proof of a good parse; wbvErrno tells.
Gv* gvNew(int radix, const char* text, int attribute) {
  if (!text) {
    say("Internal Error in gvNew, input null string\n");
    return nullptr;
  }
  Gv* g = new_record(attribute);
  g->wbvp = strToWbv(text, radix);
  return g;
}

// Sets numBits to the full width at once, unlike a fresh wbvInit vector that a parser fills by
// appending. The codes stay as wbvInit left them.
Gv* gvInit(int width, int attribute) {
  if (width <= 0) {
    say("Internal Error in gvInit, input zero length\n");
    return nullptr;
  }
  if (static_cast<std::uint32_t>(width) > kWbvMaxBits) {
    std::printf("Internal Error in gvInit, width %d exceeds the limit of %u bits\n", width, kWbvMaxBits);
    return nullptr;
  }
  Gv* g = new_record(attribute);
  g->wbvp = wbvInit(width);
  g->wbvp->numBits = static_cast<std::uint32_t>(width);
  wbvRefreshDebug(g->wbvp);
  return g;
}

// Stores the pointer without copying. The value then owns the Wbv and gvFree releases it, so the
// caller must neither free it nor attach it to a second value.
Gv* gvCreateFromWBV(Wbv* wbvp, int attribute) {
  if (!wbvp) {
    say("Internal Error in gvCreateFromWBV, null wbvp\n");
    return nullptr;
  }
  Gv* g = new_record(attribute);
  g->wbvp = wbvp;
  return g;
}

// Copies the codes, most significant first, so the caller keeps its array. gvNot and gvOldAnd
// depend on this, since they pass the shared scratch buffer resultBits.
Gv* gvCreateFromBIT(const std::uint8_t* bits, int width, int attribute) {
  if (width <= 0) {
    say("Internal Error in gvCreateFromBIT, input zero length\n");
    return nullptr;
  }
  if (static_cast<std::uint32_t>(width) > kWbvMaxBits) {
    std::printf("Internal Error in gvCreateFromBIT, width %d exceeds the limit of %u bits\n", width, kWbvMaxBits);
    return nullptr;
  }
  Wbv* v = wbvInit(width);
  std::memcpy(v->bits, bits, static_cast<std::size_t>(width));
  v->numBits = static_cast<std::uint32_t>(width);
  wbvRefreshDebug(v);
  return gvCreateFromWBV(v, attribute);
}

// A kind-1 value gets its own Wbv through wbvDup, so changing or freeing one leaves the other
// intact. Other kinds carry over just the integer.
Gv* gvDup(const Gv* value) {
  if (!value || (value->kind == 1 && !value->wbvp)) {
    say("Internal Error in gvDup, input null gv\n");
    return nullptr;
  }
  Gv* g = new_record(value->attribute);
  g->kind = value->kind;
  if (value->kind == 1) g->wbvp = wbvDup(value->wbvp);
  else g->intValue = value->intValue;
  return g;
}

void gvAssign(Gv* value, int radix, const char* text) {
  if (!value || value->kind != 1 || !text || !*text) {
    say("Internal Error in gvAssign, input null gv, not a gv or null string \n");
    return;
  }
  // The old vector is freed after the parse, so the text may point into one of its own debug
  // strings. A refused radix leaves wbvp null, with the old value gone.
  Wbv* old = value->wbvp;
  value->wbvp = strToWbv(text, radix);
  wbvFree(old);
}

// Index 1 is the least significant position and numBits the most significant: in a four-bit value,
// index 1 is bits[3] and index 4 is bits[0]. The argument is a stored code, not a letter such as
// '1'.
void gvSetElement(Gv* value, int index, std::uint8_t code) {
  if (!value || value->kind != 1) {
    say("Internal Error in gvSetElement, input null gv or not a gv \n");
    return;
  }
  if (!with_bits(value) || index < 1 || static_cast<std::uint32_t>(index) > value->wbvp->numBits) {
    say("Internal Error in gvSetElement, overflow \n");
    return;
  }
  value->wbvp->bits[value->wbvp->numBits - static_cast<std::uint32_t>(index)] = code;
  wbvRefreshDebug(value->wbvp);
}

// Shifts in place at a fixed width, losing the codes pushed out; a count equal to the width
// replaces them all. A fill of 2 asks for sign extension rather than an x: 1010 shifted right by
// one becomes 1101.
void gvShift(Gv* value, char direction, int count, int fill) {
  if (!value || value->kind != 1) {
    say("Internal Error in gvShift, input null gv or not a gv \n");
    return;
  }
  if (!with_bits(value) || count < 0 || static_cast<std::uint32_t>(count) > value->wbvp->numBits) {
    say("Internal Error in gvShift, overflow \n");
    return;
  }
  if (fill == 2 && direction != 'R' && direction != 'r') {
    say("Internal Error in gvShift, sign extension in left shift \n");
    return;
  }
  Wbv* v = value->wbvp;
  const std::uint32_t n = v->numBits, cnt = static_cast<std::uint32_t>(count);
  if (cnt == 0) return;
  // The sign code must be read before the move below, as the right shift overwrites bits[0].
  const std::uint8_t code = fill == 2 ? v->bits[0] : static_cast<std::uint8_t>(fill);
  // Any letter other than l or L shifts right.
  if (direction == 'l' || direction == 'L') {
    std::memmove(v->bits, v->bits + cnt, n - cnt);
    std::memset(v->bits + (n - cnt), code, cnt);
  } else {
    std::memmove(v->bits + cnt, v->bits, n - cnt);
    std::memset(v->bits, code, cnt);
  }
  wbvRefreshDebug(v);
}

// Codes leaving one end return at the other: 1000 rotated left by one becomes 0001. Any direction
// other than l or L rotates right.
void gvRotate(Gv* value, char direction, int count) {
  if (!value || value->kind != 1) {
    say("Internal Error in gvRotate, input null gv or not a gv \n");
    return;
  }
  if (!with_bits(value) || count < 0 || static_cast<std::uint32_t>(count) > value->wbvp->numBits) {
    say("Internal Error in gvRotate, overflow \n");
    return;
  }
  Wbv* v = value->wbvp;
  const std::uint32_t n = v->numBits;
  // An empty vector has to leave here, because the remainder by n below would divide by zero.
  if (n == 0) return;
  // The codes are read from a copy, since writing in place would overwrite some before they had
  // been moved.
  if (resultBits.size() < n) resultBits.resize(n);
  std::memcpy(resultBits.data(), v->bits, n);
  const std::uint32_t cnt = static_cast<std::uint32_t>(count) % n;
  const bool left = direction == 'l' || direction == 'L';
  for (std::uint32_t i = 0; i < n; ++i) {
    // Adding n before subtracting cnt keeps the unsigned index from wrapping below zero.
    v->bits[i] = resultBits[left ? (i + cnt) % n : (i + n - cnt) % n];
  }
  wbvRefreshDebug(v);
}

// Shifts left into a vector of another width. With 101, a count of 2 and a new width of 6, the
// codes land in positions 1 to 3 and the fill in 4 and 5. With a new width of 4 just the low codes
// 01 fit, followed by the two fill codes.
void gvLongShift(Gv* value, char direction, int count, int fill, int new_width) {
  if (!value || value->kind != 1) {
    say("Internal Error in gvShift, input null gv or not a gv \n");
    return;
  }
  if (!with_bits(value) || count < 0) {
    say("Internal Error in gvShift, overflow \n");
    return;
  }
  if (fill == 2 && direction != 'R' && direction != 'r') {
    say("Internal Error in gvShift, sign extension in left shift \n");
    return;
  }
  // Only the left shift is defined; a right shift would write past the
  // new width, and so does a width outside the vector limits.
  if ((direction != 'l' && direction != 'L') || new_width < 0 ||
      static_cast<std::uint32_t>(new_width) > kWbvMaxBits) {
    say("Internal Error in gvShift, overflow \n");
    return;
  }
  Wbv* old = value->wbvp;
  const std::uint32_t w = old->numBits, m = static_cast<std::uint32_t>(new_width);
  const std::uint32_t cnt = static_cast<std::uint32_t>(count);
  Wbv* nv = wbvInit(new_width);
  nv->numBits = m;
  // This test keeps m - cnt from wrapping. When the count reaches the new width, nothing is copied
  // or filled, and the vector stays as wbvInit made it.
  if (cnt < m) {
    for (std::uint32_t k = 0; k < w && k < m - cnt; ++k) nv->bits[m - cnt - 1 - k] = old->bits[w - 1 - k];
    std::memset(nv->bits + (m - cnt), static_cast<std::uint8_t>(fill), cnt);
  }
  wbvRefreshDebug(nv);
  value->wbvp = nv;
  wbvFree(old);
}

// Releases the Wbv along with the record, so a Wbv pointer taken from the value is dead afterwards
// too.
void gvFree(Gv* value) {
  if (!value) {
    say("Internal Error in gvFree, input null gv\n");
    return;
  }
  if (value->kind == 1) wbvFree(value->wbvp);
  sf_free(value);
}

// A result of 0 can mean an unreadable value as well as an empty vector; the message tells them
// apart.
int gvLength(const Gv* value) {
  if (!readable(value)) {
    say("Internal Error in gvLength, input null gv or not a gv \n");
    return 0;
  }
  return static_cast<int>(value->wbvp->numBits);
}

// The text lies in the shared output buffer, so copy it before converting another value. A null
// Wbv is reported by wbvToStr, which also returns null.
const char* gvToString(int radix, const Gv* value) {
  if (!value || value->kind != 1) {
    say("Internal Error in gvToString, input null gv\n");
    return nullptr;
  }
  return wbvToStr(value->wbvp, radix);
}

// Counts positions as gvSetElement does, from 1 at the least significant end, but returns the
// letter for the code. A return of 0 means failure; a zero bit is a letter as well.
char gvGetElement(const Gv* value, int index) {
  if (!value || value->kind != 1) {
    say("Internal Error in gvGetElement, input null gv or not a gv \n");
    return 0;
  }
  if (!with_bits(value) || index < 1 || static_cast<std::uint32_t>(index) > value->wbvp->numBits) {
    say("Internal Error in gvGetElement, overflow \n");
    return 0;
  }
  return mapBVToAscii[value->wbvp->bits[value->wbvp->numBits - static_cast<std::uint32_t>(index)]];
}

// These wrappers leave both operands alone and return a new value that the caller must release
// with gvFree.
Gv* gvAdd(const Gv* a, const Gv* b) { return binary("gvAdd", a, b, wbvAdd); }
Gv* gvSub(const Gv* a, const Gv* b) { return binary("gvSub", a, b, wbvSub); }
Gv* gvMultiply(const Gv* a, const Gv* b) { return binary("gvMultiply", a, b, wbvMultiply); }
Gv* gvAnd(const Gv* a, const Gv* b) { return binary("gvAnd", a, b, wbvAnd); }
Gv* gvNand(const Gv* a, const Gv* b) { return binary("gvNand", a, b, wbvNand); }
Gv* gvOr(const Gv* a, const Gv* b) { return binary("gvOr", a, b, wbvOr); }
Gv* gvNor(const Gv* a, const Gv* b) { return binary("gvNor", a, b, wbvNor); }
Gv* gvXor(const Gv* a, const Gv* b) { return binary("gvXor", a, b, wbvXor); }

// Unlike onesComplement, this keeps x and z as they are: 1x0 becomes 0x1. An empty vector gives
// null, because gvCreateFromBIT refuses zero width.
Gv* gvNot(const Gv* a) {
  if (!readable(a)) {
    say("Internal Error in gvNot, input null gv or not a gv \n");
    return nullptr;
  }
  const Wbv* v = a->wbvp;
  if (resultBits.size() < v->numBits) resultBits.resize(v->numBits);
  for (std::uint32_t k = 0; k < v->numBits; ++k) {
    const std::uint8_t c = v->bits[k];
    resultBits[k] = c == 1 ? 0 : c == 0 ? 1 : c;
  }
  return gvCreateFromBIT(resultBits.data(), static_cast<int>(v->numBits), a->attribute);
}

Gv* gvoldNot(Gv* a) {
  if (!readable(a)) {
    say("Internal Error in gvNot, input null gv or not a gv \n");
    return nullptr;
  }
  return gvCreateFromWBV(wbvNot(a->wbvp), a->attribute);
}

// Aligns the operands at the least significant end, and gives 0 wherever the shorter one has no
// code. With 1101 and 1x the lowest pair is 1 and x, giving x, and the result is 000x.
Gv* gvOldAnd(const Gv* a, const Gv* b) {
  if (!readable(a) || !readable(b)) {
    say_operands("gvAnd");
    return nullptr;
  }
  const Wbv* va = a->wbvp;
  const Wbv* vb = b->wbvp;
  const std::uint32_t n = va->numBits > vb->numBits ? va->numBits : vb->numBits;
  if (resultBits.size() < n) resultBits.resize(n);
  for (std::uint32_t k = 0; k < n; ++k) {
    std::uint8_t r = 0;
    if (k < va->numBits && k < vb->numBits) {
      const unsigned ca = va->bits[va->numBits - 1 - k], cb = vb->bits[vb->numBits - 1 - k];
      // The product of the codes, saturated at z: two z codes (255 * 255)
      // would otherwise wrap to 1 in a byte.
      const unsigned product = ca * cb;
      // Multiplying gives the usual AND for bits, and 0 with anything stays 0. Two codes of 2
      // would give 4, which is no code, so that pair is kept at 2; 2 * 255 = 510 is cut to 255.
      r = ca == 2 && cb == 2 ? std::uint8_t{2} : static_cast<std::uint8_t>(product > 255 ? 255 : product);
    }
    resultBits[n - 1 - k] = r;
  }
  return gvCreateFromBIT(resultBits.data(), static_cast<int>(n), a->attribute);
}

Gv* gvDivide(const Gv*, const Gv*) { return nullptr; }
Gv* gvMod(const Gv*, const Gv*) { return nullptr; }

// The x and z test comes first, so such an operand gives 0 even against itself. Two null pointers
// count as equal, and so do two values of matching kind and attribute whose Wbvs are both null.
// Differing attributes make values unequal whatever their bits.
int gvEQ(const Gv* a, const Gv* b) {
  if (warn_xz(a, b)) return 0;
  if (!a || !b) return !a && !b ? 1 : 0;
  if (a->kind != b->kind || a->attribute != b->attribute) return 0;
  if (a->kind == 0) return a->intValue == b->intValue ? 1 : 0;
  if (!a->wbvp || !b->wbvp) return !a->wbvp && !b->wbvp ? 1 : 0;
  return aligned_equal(a, b) ? 1 : 0;
}

// Not the plain negation of gvEQ: with an x or z on either side both return 0, so a caller cannot
// derive one from the other.
int gvNE(const Gv* a, const Gv* b) {
  if (warn_xz(a, b)) return 0;
  if (!a || !b) return !a && !b ? 0 : 1;
  if (a->kind != b->kind || a->attribute != b->attribute) return 1;
  if (a->kind == 0) return a->intValue != b->intValue ? 1 : 0;
  if (!a->wbvp || !b->wbvp) return !a->wbvp && !b->wbvp ? 0 : 1;
  return aligned_equal(a, b) ? 0 : 1;
}

// The ordering routines do not call warn_xz, so x and z go straight to the Wbv comparison.
// Unreadable operands also return 0, which must not be read as "less or equal".
int gvGT(const Gv* a, const Gv* b) {
  if (!readable(a) || !readable(b)) {
    say_operands("gvGT");
    return 0;
  }
  return wbvGT(a->wbvp, b->wbvp);
}

int gvGE(const Gv* a, const Gv* b) {
  if (!readable(a) || !readable(b)) {
    say_operands("gvGE");
    return 0;
  }
  return wbvGE(a->wbvp, b->wbvp);
}

int gvLT(const Gv* a, const Gv* b) {
  if (!readable(a) || !readable(b)) {
    say_operands("gvLT");
    return 0;
  }
  // Less-than is greater-than with the operands swapped; gvLE uses wbvGE the same way.
  return wbvGT(b->wbvp, a->wbvp);
}

int gvLE(const Gv* a, const Gv* b) {
  if (!readable(a) || !readable(b)) {
    say_operands("gvLE");
    return 0;
  }
  return wbvGE(b->wbvp, a->wbvp);
}

// A null pointer gives 0 without a message, while other unreadable values are reported. An empty
// vector counts as zero, since the loop finds no nonzero code.
int gvEQZero(const Gv* a) {
  if (!a) return 0;
  if (!readable(a)) {
    say("Internal Error in gvEQZero, input null gv or not a gv \n");
    return 0;
  }
  // An x or z would fail the loop below anyway; testing first adds the warning.
  if (warn_xz(a, nullptr)) return 0;
  const Wbv* v = a->wbvp;
  for (std::uint32_t k = 0; k < v->numBits; ++k) {
    if (v->bits[k] != 0) return 0;
  }
  return 1;
}

// Tells without a message whether there are codes to work on; kind 0, a null Wbv, null bits and
// zero width all give 0.
int checkGV(const Gv* gv) { return with_bits(gv) && gv->wbvp->numBits != 0 ? 1 : 0; }

// Makes the same test as the comparisons but prints no warning. A result of 0 also covers null and
// kind-0 values, so it does not show that the value is usable.
int checkXZInGV(const Gv* gv) { return has_xz(gv) ? 1 : 0; }

}  // namespace vh
