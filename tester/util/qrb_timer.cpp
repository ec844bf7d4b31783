#include "tester/util/qrb_timer.h"

#include <sys/times.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/qrb_hooks.h"

namespace {

struct QRBtimer {
  bool in_use;
  int seconds;  // after the previous timer of the list
  QRBtimerCallback callback;
  int argument;
  int next;
};

QRBtimer g_slots[QRB_MAX_TIMERS];
int g_head = -1;
volatile sig_atomic_t g_held = 0;
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_pending_signal = 0;

void alarm_handler(int sig);

void install_handler() {
  struct sigaction sa {};
  sa.sa_handler = alarm_handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGALRM, &sa, nullptr);
}

void arm_first() {
  if (g_head < 0) return;
  install_handler();
  int s = g_slots[g_head].seconds;
  QRBgetHooks().alarm(static_cast<unsigned>(s > 0 ? s : 1));
}

void alarm_handler(int sig) {
  if (g_head < 0) return;
  if (g_held) {
    g_pending = 1;
    g_pending_signal = sig;
    return;
  }
  int taken[QRB_MAX_TIMERS];
  int n = 0;
  taken[n++] = g_head;
  int cur = g_slots[g_head].next;
  while (cur >= 0 && g_slots[cur].seconds == 0) {
    taken[n++] = cur;
    cur = g_slots[cur].next;
  }
  g_head = cur;
  arm_first();
  for (int i = 0; i < n; ++i) {
    QRBtimer& t = g_slots[taken[i]];
    t.callback(t.argument);
    t.in_use = false;
  }
}

int refuse(unsigned left, const char* why) {
  if (left > 0) QRBgetHooks().alarm(left);
  std::printf("%s: %s\n", "QRBsetTimer", why);
  return -2;
}

// Working line state.
int g_working_interval = 0;
int g_working_phase = 0;
bool g_working_first_line = true;

void working_callback(int) {
  if (g_working_first_line) {
    std::fputc('\n', stderr);
    g_working_first_line = false;
  }
  std::fprintf(stderr, "%s: %d (%ld)", PBDateAndTime(), g_working_phase, QRBgetCPUtime());
  std::fputc('\r', stderr);
  std::fflush(stderr);
  QRBsetTimer(g_working_interval, working_callback, 0);
}

// Abort hooks.
bool g_abort_enabled = false;
int g_abort_triggered = 0;
QRBabortHook g_abort_start = nullptr;
QRBabortHook g_abort_check = nullptr;
QRBabortHook g_abort_end = nullptr;

}  // namespace

int QRBsetTimer(int seconds, QRBtimerCallback callback, int argument) {
  if (g_held) return seconds;
  unsigned left = QRBgetHooks().alarm(0);
  if (g_head < 0 && left > 0) return refuse(left, "alarms already active, but not through this package");
  int slot = -1;
  for (int i = 0; i < QRB_MAX_TIMERS; ++i) {
    if (!g_slots[i].in_use) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return refuse(left, "too many timers outstanding");
  if (g_head >= 0) g_slots[g_head].seconds = left > 0 ? static_cast<int>(left) : 1;
  int remaining = seconds < 0 ? 0 : seconds;
  int prev = -1;
  int cur = g_head;
  while (cur >= 0 && remaining >= g_slots[cur].seconds) {
    remaining -= g_slots[cur].seconds;
    prev = cur;
    cur = g_slots[cur].next;
  }
  g_slots[slot] = {true, remaining, callback, argument, cur};
  if (cur >= 0) g_slots[cur].seconds -= remaining;
  if (prev < 0) {
    g_head = slot;
  } else {
    g_slots[prev].next = slot;
  }
  arm_first();
  return 0;
}

void QRBblockTimer() { g_held = 1; }

void* QRBunblockTimer(void* pointer) {
  g_held = 0;
  if (g_pending) {
    g_pending = 0;
    alarm_handler(g_pending_signal);
  }
  return pointer;
}

void QRBtimerReset() {
  QRBgetHooks().alarm(0);
  for (QRBtimer& t : g_slots) t.in_use = false;
  g_head = -1;
  g_held = 0;
  g_pending = 0;
}

int QRBabortEnable(QRBabortHook start, QRBabortHook check, QRBabortHook end) {
  if (g_abort_enabled) return -2;
  g_abort_enabled = true;
  g_abort_start = start;
  g_abort_check = check;
  g_abort_end = end;
  g_abort_triggered = 0;
  return 0;
}

void QRBabortDisable() {
  g_abort_enabled = false;
  g_abort_triggered = 0;
  g_abort_start = g_abort_check = g_abort_end = nullptr;
}

void QRBabortInit(void* pointer) {
  if (g_abort_enabled && g_abort_start) g_abort_start(pointer);
}

void QRBabortEnd(void* pointer) {
  if (g_abort_enabled && g_abort_end) g_abort_end(pointer);
}

int QRBabortCheck(void* pointer) {
  if (!g_abort_enabled) return 0;
  if (g_abort_check) g_abort_triggered = g_abort_check(pointer);
  return g_abort_triggered;
}

int QRBabortTriggered() { return g_abort_triggered; }
int QRBabortIsEnabled() { return g_abort_enabled ? 1 : 0; }

int QRBworkingInit(int seconds) {
  if (!isatty(2)) return 0;
  g_working_interval = seconds;
  g_working_phase = 1;
  if (QRBsetTimer(seconds, working_callback, 0) != 0) {
    PBpushError("QRBworkingInit", 0, "Can't initialize timer");
    return -2;
  }
  return 0;
}

void QRBworkingNextPhase() { ++g_working_phase; }

void QRBreportProgress(long count) {
  if (!isatty(2)) return;
  int saved = errno;
  int digits = std::fprintf(stderr, "%ld", count);
  if (count <= 99999999L) {
    for (int i = 0; i < digits; ++i) std::fputc('\b', stderr);
  }
  errno = saved;
}

long QRBgetCPUtime() {
  struct tms t {};
  times(&t);
  return static_cast<long>(t.tms_utime + t.tms_stime + t.tms_cutime + t.tms_cstime) / 60;
}
