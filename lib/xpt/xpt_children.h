// The child processes a program started and waits for.
//
// A program ended by a signal must not leave its children running: a
// flattener that goes on to write its circuit after the compiler that
// started it was stopped, or a simulation that keeps a folder busy after
// the program that wanted its result is gone. Each child is recorded while
// it runs (xpt_child_guard); the clean-up handlers of xpt_tempfiles.h and
// of xpt_deferred_signals.h end every recorded child before the program
// ends, and a program's own termination handler calls xpt_end_children.
//
// Only the children's own pids are signalled (SIGTERM), never a process
// group. The record holds a few dozen children at a time, which is more
// than any program here runs at once; a child beyond that is not recorded.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <optional>

#include "lib/xpt/xpt_tempfiles.h"

// Holds the terminating signals off from before a child is started until
// its guard has recorded it, so that no signal can end the program while a
// child runs unrecorded; a signal that comes meanwhile is handled at
// release(), when the clean-up finds the child. The child itself starts
// with the signal mask the program had: spawn it with spawn_attributes(),
// or call in_child() first thing in a forked child. Use:
//   xpt_child_start_hold hold;
//   posix_spawn(&pid, path, nullptr, hold.spawn_attributes(), argv, envp);
//   const xpt_child_guard guard(pid);
//   hold.release();
class xpt_child_start_hold {
 public:
  xpt_child_start_hold();
  ~xpt_child_start_hold();
  xpt_child_start_hold(const xpt_child_start_hold&) = delete;
  xpt_child_start_hold& operator=(const xpt_child_start_hold&) = delete;

  // The spawn attributes that give the child the program's own signal mask.
  const posix_spawnattr_t* spawn_attributes() const { return &attr_; }
  // Restores the program's own signal mask in a forked child
  // (async-signal-safe).
  void in_child() const;
  // Ends the hold (once the child is recorded, or was not started).
  void release() { hold_.reset(); }

 private:
  sigset_t child_mask_;
  posix_spawnattr_t attr_;
  std::optional<xpt_signal_hold> hold_;
};

// Records a started child for the guard's lifetime. Construct it right
// after the child was started, within an xpt_child_start_hold (a positive
// pid; other values record nothing), and let it go once the child has been
// waited for. It also makes sure that every terminating signal the program
// leaves at its default action removes the temporary files and ends the
// children first (the handler of xpt_tempfiles.h is installed over the
// default actions).
class xpt_child_guard {
 public:
  explicit xpt_child_guard(pid_t pid);
  ~xpt_child_guard();
  xpt_child_guard(const xpt_child_guard&) = delete;
  xpt_child_guard& operator=(const xpt_child_guard&) = delete;

 private:
  int slot_ = -1;
};

// Sends SIGTERM to every recorded child (async-signal-safe): for the
// clean-up handlers, and for a program's own handler before it ends.
void xpt_end_children();
