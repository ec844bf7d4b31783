// Helpers of the SDB and sheet tests: building instances through the ss_
// interface, writing and reading SDB text through temporary streams.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tester/spec/spec_sdb.h"

namespace spectest {

inline SpecValue val(const char* text) {
  SpecValue v{};
  v.unit = SPEC_REAL;
  v.value = 0;
  ss_stringToValue(text, &v);
  return v;
}

// A new variable named name on a new row of sheet (type 0 or 1).
inline SpecSymbol* add_var(SpecInstance* in, int sheet, const char* name, int type = 0) {
  SpecSymbol* v = nullptr;
  ss_newSpec(in, &v);
  ss_setSymbolName(in, v, name);
  ss_installSheetItem(in, sheet, -1, type, v);
  return v;
}

inline std::string write_sdb(SpecInstance* in) {
  char* buf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&buf, &n);
  ss_writeSDBfile(in, f);
  std::fclose(f);
  std::string s(buf, n);
  std::free(buf);
  return s;
}

// Reads text into a new instance (*out); returns the reader's status.
inline SpecStatus read_sdb(const std::string& text, SpecInstance** out) {
  ss_instance(out);
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  SpecStatus st = ss_readSDBfile(*out, f);
  std::fclose(f);
  return st;
}

}  // namespace spectest
