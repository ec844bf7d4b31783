// The failure path of the invariant checks (see xpt_invariant.h).
#include "lib/xpt/xpt_invariant.h"

#include <cstdio>
#include <cstdlib>

void xpt_invariant_failed(const char* file, int line, const char* what, const char* condition) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s:%d: invariant failed: %s (%s)\n", file, line, what, condition);
  std::fflush(stderr);
  std::abort();
}

bool xpt_invariants_checked() {
#if defined(KYP_CHECK_INVARIANTS)
  return true;
#else
  return false;
#endif
}
