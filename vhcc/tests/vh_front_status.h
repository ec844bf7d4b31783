// The exit status of a vhcc run as the front end's tests read it. Writing
// an entity whose architecture holds a process ends the compiler with
// error 4 and status 4 (the process's pseudo-instance has no model while
// behaviour models are off); for a test of the parser that outcome counts
// as a clean run.
#pragma once

#include <string>

#include "tests/support/kyp_test.h"

namespace vh::test {

inline int front_status(const kyp::test::RunResult& res) {
  // A process's pseudo-instance is named "entity___label" or
  // "entity___number".
  const auto at = res.err.find("error: Component definition of ");
  if (res.status == 4 && at != std::string::npos) {
    const auto end = res.err.find(" is NOT available", at);
    if (end != std::string::npos && res.err.substr(at, end - at).find("___") != std::string::npos) return 0;
  }
  return res.status;
}

// Standard error of the run without that error-4 message.
inline std::string front_err(const kyp::test::RunResult& res) {
  if (front_status(res) != 0 || res.status != 4) return res.err;
  std::string err = res.err;
  const auto at = err.find("error: Component definition of ");
  const auto end = err.find("first.\n", at);
  if (end == std::string::npos) return err;
  std::size_t stop = end + 7;
  if (stop < err.size() && err[stop] == '\n') ++stop;
  return err.erase(at, stop - at);
}

}  // namespace vh::test
