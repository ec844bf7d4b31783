// The child processes a program waits for (see xpt_children.h).
#include "lib/xpt/xpt_children.h"

#include <signal.h>

#include "lib/xpt/xpt_tempfiles.h"

namespace {

// The recorded children's pids, 0 for a free slot. Read by signal handlers:
// plain words of the signal-safe type, changed with the signals held.
constexpr int kSlots = 64;
volatile sig_atomic_t children[kSlots] = {};

}  // namespace

xpt_child_start_hold::xpt_child_start_hold() {
  // The clean-up handler is in place before the hold, so that a signal
  // held off now is handled by it once the child is recorded.
  xpt_temp_cleanup_on_default_signals();
  ::sigprocmask(SIG_BLOCK, nullptr, &child_mask_);
  ::posix_spawnattr_init(&attr_);
  ::posix_spawnattr_setsigmask(&attr_, &child_mask_);
  ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK);
  hold_.emplace();
}

xpt_child_start_hold::~xpt_child_start_hold() {
  release();
  ::posix_spawnattr_destroy(&attr_);
}

void xpt_child_start_hold::in_child() const { ::sigprocmask(SIG_SETMASK, &child_mask_, nullptr); }

xpt_child_guard::xpt_child_guard(pid_t pid) {
  xpt_temp_cleanup_on_default_signals();
  if (pid <= 0) return;
  xpt_signal_hold hold;
  for (int i = 0; i < kSlots; ++i) {
    if (children[i] == 0) {
      children[i] = static_cast<sig_atomic_t>(pid);
      slot_ = i;
      return;
    }
  }
}

xpt_child_guard::~xpt_child_guard() {
  if (slot_ < 0) return;
  xpt_signal_hold hold;
  children[slot_] = 0;
}

void xpt_end_children() {
  for (int i = 0; i < kSlots; ++i) {
    const pid_t pid = static_cast<pid_t>(children[i]);
    if (pid > 0) ::kill(pid, SIGTERM);
  }
}
