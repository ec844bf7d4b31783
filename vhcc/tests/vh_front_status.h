// The exit status of a vhcc run as the front end's tests read it. Writing
// an entity whose architecture holds a process ends the compiler with
// error 4 and status 4 (the process's pseudo-instance has no model while
// behaviour models are off); for a test of the parser that outcome counts
// as a clean run.
#pragma once

#include <string>

#include "tests/support/kyp_test.h"

namespace vh::test {

// Where the error-4 message of a process's pseudo-instance starts on
// standard error (the beginning of its line, which names the source file
// and the process's line), or npos when the run has none.
inline std::size_t process_refusal_at(const kyp::test::RunResult& res) {
  if (res.status != 4) return std::string::npos;
  const auto at = res.err.find("error: Component definition of ");
  if (at == std::string::npos) return at;
  const auto end = res.err.find(" is NOT available", at);
  if (end == std::string::npos) return end;
  const std::string what = res.err.substr(at, end - at);
  if (what.find("(behaviour models are off)") == std::string::npos && what.find("___") == std::string::npos)
    return std::string::npos;
  const auto line = res.err.rfind('\n', at);
  return line == std::string::npos ? 0 : line + 1;
}

inline int front_status(const kyp::test::RunResult& res) {
  return process_refusal_at(res) != std::string::npos ? 0 : res.status;
}

// Standard error of the run without that error-4 message.
inline std::string front_err(const kyp::test::RunResult& res) {
  const std::size_t at = process_refusal_at(res);
  if (at == std::string::npos) return res.err;
  std::string err = res.err;
  const auto end = err.find("first.\n", at);
  if (end == std::string::npos) return err;
  std::size_t stop = end + 7;
  if (stop < err.size() && err[stop] == '\n') ++stop;
  return err.erase(at, stop - at);
}

}  // namespace vh::test
