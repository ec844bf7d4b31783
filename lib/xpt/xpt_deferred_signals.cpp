// Termination signals held until a safe point (see xpt_deferred_signals.h).
#include "lib/xpt/xpt_deferred_signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "lib/xpt/xpt_children.h"
#include "lib/xpt/xpt_tempfiles.h"

namespace {

volatile sig_atomic_t noted = 0;

// A child the program waits for is ended at once, so that the program
// reaches its safe point without waiting for the child's whole run.
extern "C" void note_signal(int sig) {
  noted = sig;
  xpt_end_children();
}

}  // namespace

void xpt_defer_termination() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU}) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = note_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESETHAND | SA_RESTART;  // a second signal acts at once
    ::sigaction(sig, &act, nullptr);
  }
}

int xpt_termination_signal() { return noted; }

void xpt_end_by_signal(int sig) {
  xpt_end_children();
  xpt_temp_unlink_all();
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // not reached
}
