// Helpers of the utility-layer tests: a dump of the error stack, scripted
// Python oracles, and a guard that puts the injectable hooks back.
#pragma once

#include <string>

#include "tester/util/qrb_hooks.h"

namespace qrbtest {

// Every entry of the error stack, oldest first, one line each:
// "<composed text> [errno N]". The stack is left as it was.
std::string dump_error_stack();

// Runs a Python script (text) with `input` on standard input; returns its
// standard output. The test fails when Python exits non-zero.
std::string run_python(const std::string& script, const std::string& input);

// Restores the default hooks when it goes out of scope.
struct HookGuard {
  HookGuard() = default;
  ~HookGuard() { QRBresetHooks(); }
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
};

}  // namespace qrbtest
