// Helpers of the behaviour-model generator's tests: trees written as lists,
// integer constants, and the text the generator wrote to its output files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/sema/vh_sema_env.h"

namespace vh::test {

// The list of the items in order: L({a, b, c}) is (a b c).
inline slisp_object* L(std::initializer_list<slisp_object*> items) { return list_of(items); }

// A fresh integer constant.
inline const_record* I(std::int32_t n) {
  const_record* c = new_const(CK_INTEGER);
  c->value.i = n;
  return c;
}

// Everything written to the scratch file so far.
inline std::string read_all(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

// Sends the generator's main program section to a scratch file while the
// object lives.
class MainStream {
 public:
  MainStream() { main_program_file = f_; }
  ~MainStream() {
    main_program_file = saved_;
    std::fclose(f_);
  }
  MainStream(const MainStream&) = delete;
  MainStream& operator=(const MainStream&) = delete;
  // The scratch file (to send another of the generator's outputs there too).
  FILE* file() const { return f_; }
  // What was written so far.
  std::string text() { return read_all(f_); }
  // What was written so far; the next text starts empty.
  std::string take() {
    std::string s = text();
    std::fclose(f_);
    f_ = std::tmpfile();
    main_program_file = f_;
    return s;
  }

 private:
  FILE* f_ = std::tmpfile();
  FILE* saved_ = main_program_file;
};

}  // namespace vh::test
