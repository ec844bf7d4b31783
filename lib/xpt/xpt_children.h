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

#include <sys/types.h>

// Records a started child for the guard's lifetime. Construct it right
// after the child was started (a positive pid; other values record
// nothing) and let it go once the child has been waited for. It also makes
// sure that every terminating signal the program leaves at its default
// action removes the temporary files and ends the children first (the
// handler of xpt_tempfiles.h is installed over the default actions).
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
