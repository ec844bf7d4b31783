// Termination signals held until the program reaches a safe point.
//
// A program that writes its output under a temporary name (or keeps
// temporary files) must remove them when it is told to stop. A signal
// handler can do little safely; instead the handlers installed here only
// note the signal, and the program's main loop asks at each step whether
// one came, removes what it must and ends as the signal would have ended
// it. A second signal of the same kind ends the program at once.
//
//     xpt_defer_termination();
//     for (...) {
//       if (int sig = xpt_termination_signal()) { out.abandon(); xpt_end_by_signal(sig); }
//       ...
//     }
#pragma once

// Installs the noting handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE, SIGXFSZ and SIGXCPU (a signal the caller ignores stays ignored).
// The handler also ends the children the program waits for
// (xpt_children.h), so that it reaches its safe point soon. A write cut by
// SIGPIPE or SIGXFSZ fails (EPIPE, EFBIG) and the program goes on to its
// safe point like after any other signal.
void xpt_defer_termination();

// The signal noted since xpt_defer_termination, or 0.
int xpt_termination_signal();

// Ends the recorded children, removes the temporary files still on the
// list of xpt_tempfiles.h, restores the default action of `sig` and raises
// it: the program ends as the signal ends it (status 128 + sig for the
// caller's shell).
[[noreturn]] void xpt_end_by_signal(int sig);
