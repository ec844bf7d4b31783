// Helpers of the wide-value tests: vectors from letters, letters of vectors,
// and the lines a call prints on standard output and standard error.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "vhcc/gv/gv_value.h"
#include "vhcc/gv/gv_wbv.h"

namespace gvtest {

// A vector of the letters 0, 1, x, z (most significant first).
inline vh::Wbv* W(const char* letters, int sign = 0) {
  vh::Wbv* v = vh::strToWbv(letters, vh::WBV_BINARY);
  v->sign = static_cast<std::uint8_t>(sign);
  return v;
}

inline vh::Gv* G(const char* letters, int attribute = 0) { return vh::gvNew(vh::WBV_BINARY, letters, attribute); }

// The letters of a vector ("null" for none, "" for no bits); codes other
// than 0, 1, 2, 255 print as "(n)".
inline std::string L(const vh::Wbv* v) {
  if (!v) return "null";
  std::string s;
  for (std::uint32_t k = 0; k < v->numBits; ++k) {
    const unsigned c = v->bits[k];
    if (c == 0) s += '0';
    else if (c == 1) s += '1';
    else if (c == 2) s += 'x';
    else if (c == 255) s += 'z';
    else s += "(" + std::to_string(c) + ")";
  }
  return s;
}

inline std::string L(const vh::Gv* g) { return g ? L(g->wbvp) : "null"; }

inline std::string S(const char* text) { return text ? std::string(text) : std::string("null"); }

// What a call printed on the two streams.
struct Printed {
  std::string out;
  std::string err;
};

inline Printed printed(const std::function<void()>& call) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  call();
  std::fflush(stdout);
  std::fflush(stderr);
  Printed p;
  p.err = testing::internal::GetCapturedStderr();
  p.out = testing::internal::GetCapturedStdout();
  return p;
}

}  // namespace gvtest
