// TIME values of the tester database library: exact picosecond times of up
// to 18 decimal digits, held as two 32-bit halves in base 10^9
// (value = hi * 10^9 + lo), with arithmetic on the halves and no floating
// point except in the explicit float conversions. maxTIME (10^18 - 1 ps)
// also stands for "undefined" and "infinite". eTIME carries beside the value
// the text of the timing equation it came from.
#pragma once

#include <cstdint>

struct TIME {
  int32_t hi;  // units of 10^9 ps
  int32_t lo;  // 0 .. 999999999 ps
};

struct eTIME {
  TIME value;
  char* equation;  // owned text or null
};

inline constexpr TIME zeroTIME{0, 0};
inline constexpr TIME minTIME{0, 0};
inline constexpr TIME maxTIME{999999999, 999999999};
inline constexpr int32_t TIME_BASE = 1000000000;

inline bool operator==(TIME a, TIME b) { return a.hi == b.hi && a.lo == b.lo; }
// Orders by hi, then lo.
int cmpTIME(TIME a, TIME b);

extern const eTIME zeroeTIME;
extern const eTIME maxeTIME;
// Operator texts of equations by operator code (0 "=" ... 26 "(").
extern const char* const TIMEoperatorText[27];

// Leading white space, then at most 18 digits (19 or more: maxTIME; none: 0).
TIME atoTIME(const char* text);
TIME ltoTIME(int32_t n);
// Nearest picosecond, halves upwards.
TIME ftoTIME(double x);
int32_t TIMEtol(TIME t);
double TIMEtof(TIME t);
// Decimal text in a module buffer overwritten by the next call.
const char* TIMEtoa(TIME t);
TIME assignTIME(TIME t);
eTIME assigneTIME(TIME t, const char* equation);
const char* assignVar(eTIME e);
void getTIMEinternals(TIME t, int32_t* base, int32_t* hi, int32_t* lo);
void setTIMEinternals(TIME* t, int32_t base, int32_t hi, int32_t lo);

TIME addTIME(TIME a, TIME b);
TIME subTIME(TIME a, TIME b);
// Product modulo 10^18.
TIME multTIME(TIME a, TIME b);
// Integer quotient; maxTIME for a zero divisor.
TIME divTIME(TIME a, TIME b);
TIME gcdTIME(TIME a, TIME b);
int32_t percentTIMEtol(TIME part, TIME whole);

// "(a) op (b)", operands without equation shown as PBformatTIME in 'n'.
char* BuildEquation(eTIME a, eTIME b, int op);
eTIME addeTIME(eTIME a, eTIME b);
eTIME subeTIME(eTIME a, eTIME b);
// The quotient of the values. *equation (owned text or null) is freed and
// replaced by "(a) / (b)" when either operand has an equation, else by null.
TIME diveTIME(eTIME a, eTIME b, char** equation);
int cmpeTIME(eTIME a, eTIME b);

// Writes the time in `unit` ('p','n','u','m',' ','K', or '?' by magnitude)
// followed by the unit letter and 'S'; width -1: no padding; decimals -1:
// all significant decimals. Returns the length, or -2 (entry pushed) for an
// unknown unit. `out` needs max(width, decimals + 26) + 1 bytes.
int PBformatTIME(char* out, char unit, int width, int decimals, const TIME* t);
