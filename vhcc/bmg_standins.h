// Stand-ins for the behaviour-model generator and its wide-value library,
// which are compiled into the VHDL compiler: the wide-value record `Gv`, its
// constructor `gvNew`, width `gvLength`, comparison `gvEQ` and text
// conversion `gvToString`, the driver's generator settings and the C-or-BIF
// switch `use_bif`. Minimal versions with the final names and signatures; the
// generator's own files replace this one.
#pragma once

#include <cstdint>
#include <vector>

#include "vhcc/vh_tree.h"

namespace vh {

// A four-valued wide value. kind 1: the bits, most significant first, with
// the codes 0, 1, 2 (x) and 3 or more (z, stored as 255); kind 0: the plain
// integer `intValue`. `attribute` takes part in equality.
struct Gv {
  std::int32_t kind = 1;
  std::int32_t attribute = 0;
  std::int32_t intValue = 0;
  std::vector<std::uint8_t> bits;
};

// A new wide value read from `digits` in the radix (0 binary, 1 octal,
// 2 decimal, 3 hexadecimal, either case): binary, octal and hexadecimal
// digits give 1, 3 and 4 bits each, leading zeros kept; a decimal text gives
// the bits of its value, at least one. In a binary text x and z (either
// case) give x and z bits, any other character an x bit. NULL text: prints
// "Internal Error in gvNew, input null string" and gives NULL.
Gv* gvNew(int radix, const char* digits, int attribute);

// The number of bits of the value; 0 for NULL (with an internal-error line
// on standard output).
int gvLength(const Gv* value);

// Generator settings made by the driver at start: the optimisation level,
// the smart increment/decrement option, and the line markers and banner of
// the guidance files (off under the hidden option -T).
void set_bif_optimization_level_option(int level);
void reset_smart_inc_or_dec_option();
void no_line_number();

// Equality of two wide values: both NULL 1, one NULL 0. When either holds an
// x or z bit, prints the "don't care" warning to standard error and gives 0.
// Otherwise 1 when both have the same kind, attribute, width and bits.
int gvEQ(const Gv* a, const Gv* b);

// The text of a value: radix 0 one character per bit from "01xz", most
// significant first; radix 2 its unsigned decimal text ("x" when a bit is x
// or z). The text lives in a shared buffer that the next call overwrites.
// A NULL value prints an internal-error line on standard output and gives
// NULL; so does a radix other than 0 and 2.
const char* gvToString(int radix, const Gv* value);

// The C-or-BIF switch: 1, so that readers of a C-or-BIF node take its plain
// (second) form.
int use_bif();

// 1 when the object is one of the 23 predefined behaviour-language state
// identifiers A0 .. C, else 0 (also for NULL and for non-identifiers).
int check_bml_state(const slisp_object* object);

}  // namespace vh
