// Invariant checks: what a data structure of the core must satisfy, stated
// as code where the structure is defined and checked at its boundaries
// (after a load, when the run loop advances time, at the end of a vector,
// when a record is given back).
//
// The checks run only in a checking build: one compiled with
// KYP_CHECK_INVARIANTS defined, which the sanitizer build
// (-DKYP_SANITIZE=ON) does for every file. Elsewhere (Release) they are
// compiled out entirely: the condition is not evaluated and a whole check
// function given to KYP_RUN_CHECK is not called, so they cost nothing.
//
// A failed check prints "<file>:<line>: invariant failed: <what must
// hold> (<condition>)" to standard error and aborts, so that the
// sanitizer run and ctest report it where the fault first shows.
//
//   KYP_INVARIANT(net > 0 && net <= net_count, "an event names a net of the circuit");
//   KYP_RUN_CHECK(sim_check_event_wheel(idx));
//
// Keep a check out of the innermost loops: state the invariant once, and
// check it where a structure is handed on (a load done, a vector over, a
// slot executed), or check the full structure every n-th time.
#pragma once

// Prints the failed invariant and aborts; called by KYP_INVARIANT.
[[noreturn]] void xpt_invariant_failed(const char* file, int line, const char* what, const char* condition);

// Whether this build checks its invariants (tests that provoke a check
// skip in builds without them).
bool xpt_invariants_checked();

#if defined(KYP_CHECK_INVARIANTS)
#define KYP_INVARIANT(condition, what) \
  ((condition) ? static_cast<void>(0) : xpt_invariant_failed(__FILE__, __LINE__, (what), #condition))
#define KYP_RUN_CHECK(call) static_cast<void>(call)
#else
// Not evaluated (sizeof), but the names in them count as used.
#define KYP_INVARIANT(condition, what) static_cast<void>(sizeof(static_cast<bool>(condition)) + sizeof(what))
#define KYP_RUN_CHECK(call) static_cast<void>(sizeof((call), 0))
#endif
