// Classification, reading and writing of spec values.
#include "tester/spec/spec_value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The table is read in both directions: classify looks a letter up to get its factor, and
// ss_valueToString looks a magnitude up to get its letter.
struct Scale {
  double factor;
  char letter;  // 0: a range bound without a letter
};
// Factors must stay in ascending order, because ss_valueToString keeps the last entry that is not
// above the magnitude. For 1 up to 1000 that is the tab entry, whose blank letter is not written.
const Scale kScales[15] = {{1e-30, 0}, {1e-18, 'a'}, {1e-15, 'f'}, {1e-12, 'p'}, {1e-9, 'n'},
                           {1e-6, 'u'}, {1e-3, 'm'}, {1, ' '},     {1, '\t'},    {1e3, 'K'},
                           {1e6, 'M'},  {1e9, 'G'},  {1e12, 'T'},  {1e15, 0},    {1e30, 0}};

struct UnitWord {
  const char* word;
  int unit;
};
// A text matches when it is a prefix of a word, ignoring case, so "V", "volt" and "Volts" all give
// 3.
const UnitWord kUnitWords[6] = {{"volts", 3}, {"amps", 4}, {"amperes", 4}, {"seconds", 5}, {"hz", 6}, {"hertz", 6}};
// Indexed by the unit code, so the order must follow SpecUnit.
const char* const kSuffix[10] = {"", "", "", "V", "A", "s", "Hz", "", "", ""};

bool blank(char c) { return c == ' ' || c == '\t'; }

// Classifies the trimmed text s; sets *numEnd to the end of the number.
int classify(const char* s, double* scale, const char** numEnd) {
  *scale = 1;
  const char* p = s;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0, dots = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)) || *p == '.'; ++p) (*p == '.' ? dots : digits)++;
  if (digits == 0 || dots > 1) return SPEC_UNDEFINED;
  bool real = dots == 1;
  // An exponent needs at least one digit: "1e3" is real, while "5e" is undefined rather than 5
  // with a unit.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (!std::isdigit(static_cast<unsigned char>(*q))) return SPEC_UNDEFINED;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    p = q;
    real = true;
  }
  *numEnd = p;
  if (!*p) return real ? SPEC_REAL : SPEC_INTEGER;
  // Scale letters are case sensitive and tried before unit words, so "5A" is 5 amps but "5a" is a
  // real of 5e-18. In "5mV" the m gives 0.001 and the remaining "V" gives volts.
  for (const Scale& sc : kScales) {
    if (sc.letter && sc.letter == *p) {
      *scale = sc.factor;
      if (!blank(*p)) real = true;
      ++p;
      break;
    }
  }
  while (blank(*p)) ++p;
  if (!*p) return real ? SPEC_REAL : SPEC_INTEGER;
  size_t rest = std::strlen(p);
  for (const UnitWord& u : kUnitWords)
    if (rest <= std::strlen(u.word) && strncasecmp(p, u.word, rest) == 0) return u.unit;
  return SPEC_UNDEFINED;
}

}  // namespace

double SpecUndefinedValue() {
  uint64_t bits = 0x47DDC00000000000ULL;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

bool SpecIsUndefined(double v) {
  uint64_t bits;
  // The marker is compared by its bits. Its magnitude is above 1e30, so callers test for it before
  // they test for too large a value.
  std::memcpy(&bits, &v, sizeof bits);
  return bits == 0x47DDC00000000000ULL;
}

int ss_getType(char** text, double* scale) {
  char* s = *text;
  while (blank(*s)) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && blank(s[n - 1])) s[--n] = '\0';
  *text = s;
  double sc = 1;
  // The opening quote alone makes the text class 2; a closing quote is dropped only if it is the
  // same character.
  if (*s == '"' || *s == '\'') {
    char q = *s;
    ++s;
    --n;
    if (n > 0 && s[n - 1] == q) s[n - 1] = '\0';
    *text = s;
    if (scale) *scale = 1;
    return SPEC_TEXT;
  }
  const char* end = s;
  int cls = classify(s, &sc, &end);
  if (scale) *scale = sc;
  return cls;
}

int ss_stringToValue(const char* text, SpecValue* v) {
  std::string copy = text ? text : "";
  char* p = copy.data();
  double scale = 1;
  int cls = ss_getType(&p, &scale);
  if (cls == SPEC_TEXT || cls == SPEC_UNDEFINED) {
    size_t n = std::strlen(p) + 1;
    // A text already in the place is reused; unit 9 may also hold the
    // undefined marker, which is no pointer.
    bool holdsText = v->unit == SPEC_TEXT || (v->unit == SPEC_UNDEFINED && !SpecIsUndefined(v->value));
    char* buf = static_cast<char*>(std::realloc(holdsText ? v->text : nullptr, n));
    if (!buf) return 0;
    std::memcpy(buf, p, n);
    v->unit = cls;
    v->text = buf;
    return 1;
  }
  v->unit = cls;
  // strtod stops at the scale letter or unit, so "2.5ns" gives 2.5 times 1e-9 with unit 5.
  v->value = std::strtod(p, nullptr) * scale;
  return 1;
}

int ss_valueToString(int digits, int trim, SpecValue* v, std::string& out) {
  out.clear();
  if (v->unit == SPEC_TEXT) {
    if (v->text && *v->text) out = "'" + std::string(v->text) + "'";
    return 1;
  }
  if (v->unit == SPEC_UNDEFINED) return 1;
  if (SpecIsUndefined(v->value)) {
    v->unit = SPEC_UNDEFINED;
    return 1;
  }
  char buf[512];
  if (v->unit == SPEC_INTEGER) {
    double t = std::trunc(v->value);
    long long i = std::isfinite(t) && std::fabs(t) < 9.2e18 ? static_cast<long long>(t) : 0;
    std::snprintf(buf, sizeof buf, "%lld", i);
    out = buf;
    return 1;
  }
  // The upper limit keeps the formatted number within buf.
  int p = digits < 3 ? 3 : digits > 300 ? 300 : digits;
  // Zero is given magnitude 1, otherwise it would be reported as too small.
  double m = v->value == 0.0 ? 1.0 : std::fabs(v->value);
  int band = -1;
  for (int i = 0; i < 15; ++i)
    if (kScales[i].factor <= m) band = i;
  if (m < 1e-30) {
    std::snprintf(buf, sizeof buf, "%g", v->value);
    v->unit = SPEC_TOO_SMALL;
    out = buf;
  } else if (m >= 1e30) {
    std::snprintf(buf, sizeof buf, "%g", v->value);
    v->unit = SPEC_TOO_LARGE;
    out = buf;
  } else if (band < 0 || !kScales[band].letter || v->unit == SPEC_REAL) {
    std::snprintf(buf, sizeof buf, "%g", v->value);
    out = buf;
  } else {
    double q = m / kScales[band].factor;
    // Digits before the point are taken off the precision. With digits 4, 0.0125 V gives q 12.5
    // and d 2, so "12.50", trimmed to "12.5" and written as "12.5mV".
    int d = q < 10 ? p - 1 : q < 100 ? p - 2 : p - 3;
    char fmt[32];
    std::snprintf(fmt, sizeof fmt, "%%%d.%df", p, d);
    std::snprintf(buf, sizeof buf, fmt, v->value / kScales[band].factor);
    out = buf;
    // Without decimals nothing is trimmed, so the zeros of "100" stay.
    if (trim && d >= 1 && out.find('.') != std::string::npos) {
      while (!out.empty() && out.back() == '0') out.pop_back();
      if (!out.empty() && out.back() == '.') out.pop_back();
    }
    if (!blank(kScales[band].letter)) out += kScales[band].letter;
  }
  if (v->unit >= 0 && v->unit <= 9) out += kSuffix[v->unit];
  while (!out.empty() && blank(out.back())) out.pop_back();
  return 1;
}

int ss_checkValue(SpecValue* v) {
  if (v->unit == SPEC_INTEGER || v->unit == SPEC_TEXT) return v->unit;
  if (v->unit == SPEC_UNDEFINED) return v->unit;
  if (SpecIsUndefined(v->value)) return v->unit = SPEC_UNDEFINED;
  double m = v->value == 0.0 ? 1.0 : std::fabs(v->value);
  if (m < 1e-30) v->unit = SPEC_TOO_SMALL;
  else if (m >= 1e30) v->unit = SPEC_TOO_LARGE;
  return v->unit;
}

int SpecToInt(double v) {
  // NaN needs its own test, since it fails both range comparisons and would reach the cast.
  if (std::isnan(v) || v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
