// Process signalling on POSIX for `ntkill`.
//
// The console events of the command map onto signals sent to the process
// group whose id is the given pid (a console process group): Ctrl-C becomes
// SIGINT, Ctrl-Break becomes SIGTERM. A forced termination is SIGKILL to the
// process itself, so a waiter sees that the process was killed. A pid of 0 or
// less names no single process (kill() would reach the caller's own group or
// every process of the user) and is refused with ESRCH.
#pragma once

#include <sys/types.h>

namespace wp {

// True when the process exists and has not ended (a zombie counts as ended).
bool process_running(pid_t pid);

// Sends `sig` to the process group `pgid`. False with errno set on failure.
bool signal_group(pid_t pgid, int sig);

// Sends SIGKILL to the process `pid`. False with errno set on failure.
bool kill_process(pid_t pid);

}  // namespace wp
