// Type-checked printf-style formatting for the compilers' message tables.
//
// The message texts are printf formats chosen at run time (a table looked up
// by severity and number), so the compiler cannot check the arguments
// against them. Instead every argument is captured together with its type
// and the format is interpreted here: a `%d` always prints the integer it was
// given at its full width (a 64-bit byte count prints correctly), a `%s`
// given a null pointer prints "(null)", and an argument of the wrong kind
// prints as best it can instead of reading garbage off the stack.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vc {

// One captured format argument.
class FmtArg {
 public:
  enum class Kind { Int, UInt, Real, Text, Char };

  FmtArg(char c) : kind_(Kind::Char), i_(static_cast<unsigned char>(c)) {}
  FmtArg(bool b) : kind_(Kind::Int), i_(b ? 1 : 0) {}
  template <std::signed_integral T>
  FmtArg(T v) : kind_(Kind::Int), i_(static_cast<std::int64_t>(v)) {}
  template <std::unsigned_integral T>
  FmtArg(T v) : kind_(Kind::UInt), u_(static_cast<std::uint64_t>(v)) {}
  FmtArg(double v) : kind_(Kind::Real), d_(v) {}
  FmtArg(float v) : kind_(Kind::Real), d_(v) {}
  FmtArg(const char* s) : kind_(Kind::Text), s_(s ? std::string_view(s) : std::string_view("(null)")) {}
  FmtArg(char* s) : FmtArg(static_cast<const char*>(s)) {}
  FmtArg(const std::string& s) : kind_(Kind::Text), s_(s) {}
  FmtArg(std::string_view s) : kind_(Kind::Text), s_(s) {}

  Kind kind() const { return kind_; }
  std::int64_t as_int() const;
  std::uint64_t as_uint() const;
  double as_real() const;
  std::string as_text() const;

 private:
  Kind kind_;
  union {
    std::int64_t i_;
    std::uint64_t u_;
    double d_;
  };
  std::string_view s_;
};

// Formats `format` with the arguments. Understands the conversions
// d i u x X o c s f e g E G and %%, with flags, field width and precision
// ('*' is not supported); length modifiers (h l ll z j t) are accepted and
// ignored because every argument carries its own width. A conversion without
// an argument prints nothing; surplus arguments are ignored.
std::string vcformat(std::string_view format, std::initializer_list<FmtArg> args);

}  // namespace vc
