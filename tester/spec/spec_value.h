// Spec values and their text forms: classifying a typed text such as
// "5mV", "2.5ns", "1MHz" or "3.3" (a number, an optional scale letter and an
// optional unit word), converting it into a value, writing a value with a
// scale letter and unit suffix, and marking out-of-range magnitudes.
#pragma once

#include <cstdint>
#include <string>

// Unit (and text class) codes.
enum SpecUnit {
  SPEC_INTEGER = 0,
  SPEC_REAL = 1,
  SPEC_TEXT = 2,  // `text` holds the text
  SPEC_VOLTS = 3,
  SPEC_AMPS = 4,
  SPEC_SECONDS = 5,
  SPEC_HERTZ = 6,
  SPEC_TOO_SMALL = 7,  // magnitude below 1e-30
  SPEC_TOO_LARGE = 8,  // magnitude of 1e30 or more
  SPEC_UNDEFINED = 9   // undefined, or a text that is no number (`text`)
};

// A value; for units 2 and 9 read from a text, `text` holds an owned copy
// (malloc'd) of the text.
struct SpecValue {
  int unit;
  union {
    double value;
    char* text;
  };
};

// The undefined marker: the double with bit pattern 0x47DDC00000000000.
double SpecUndefinedValue();
bool SpecIsUndefined(double v);

// The int nearest to v toward zero, clamped to the int range (NaN gives
// 2147483647); use it for every number that becomes an int, since a plain
// conversion of an out-of-range double is undefined.
int SpecToInt(double v);

// Classifies *text (trimmed in place; the pointer moves past leading blanks
// and an opening quote). *scale (when given) receives the scale letter's
// factor, 1 without one.
int ss_getType(char** text, double* scale);
// Sets v's unit to the text's class and its value (number times scale) or,
// for classes 2 and 9, a copy of the trimmed text (v->text is reallocated
// when set, allocated when null). 1, or 0 without memory.
int ss_stringToValue(const char* text, SpecValue* v);
// Writes v with `digits` significant digits (at least 3); `trim` removes
// trailing zeros of the decimals. May set v's unit to 7, 8 or 9. Returns 1.
int ss_valueToString(int digits, int trim, SpecValue* v, std::string& out);
// Marks magnitudes below 1e-30 (unit 7), of 1e30 or more (8) and the
// undefined marker (9); units 0 and 2 are kept. Returns the unit.
int ss_checkValue(SpecValue* v);
