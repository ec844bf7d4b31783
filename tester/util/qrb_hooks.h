// Injectable system services of the tester database utility layer.
//
// The allocator waits 30 one-second sleeps between retries, the timers own the
// process's alarm, and the progress report reads the wall clock. Tests replace
// these services here so that a run of minutes takes milliseconds:
//   sleep_seconds  one wait of the allocator's retry loop (default ::sleep)
//   now            the wall clock in seconds (default ::time)
//   sys_malloc/sys_calloc/sys_realloc   the system allocator behind XMalloc
//   alarm          arms the process alarm, returns seconds left (default ::alarm)
// Programs never touch them.
#pragma once

#include <cstddef>
#include <ctime>

struct QRBhooks {
  void (*sleep_seconds)(unsigned seconds);
  time_t (*now)();
  void* (*sys_malloc)(size_t size);
  void* (*sys_calloc)(size_t count, size_t size);
  void* (*sys_realloc)(void* block, size_t size);
  unsigned (*alarm)(unsigned seconds);
};

// The hooks in effect; tests assign members directly.
QRBhooks& QRBgetHooks();
// Puts every hook back to the system service.
void QRBresetHooks();
