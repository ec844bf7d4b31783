/*
 * Holds one process-wide set of function pointers, filled at start-up with thin wrappers over the
 * system services. Callers change it through the returned reference, and a reset replaces the
 * whole set, dropping every substitute at once.
 */
#include "tester/util/qrb_hooks.h"

#include <unistd.h>

#include <cstdlib>

namespace {

void system_sleep(unsigned seconds) { ::sleep(seconds); }
time_t system_now() { return ::time(nullptr); }
void* system_malloc(size_t n) { return std::malloc(n); }
void* system_calloc(size_t c, size_t n) { return std::calloc(c, n); }
void* system_realloc(void* p, size_t n) { return std::realloc(p, n); }
unsigned system_alarm(unsigned s) { return ::alarm(s); }

QRBhooks system_hooks() {
  return {system_sleep, system_now, system_malloc, system_calloc, system_realloc, system_alarm};
}

QRBhooks g_hooks = system_hooks();

}  // namespace

QRBhooks& QRBgetHooks() { return g_hooks; }
void QRBresetHooks() { g_hooks = system_hooks(); }
