// Temporary files of outputs being written, removed whatever way the program
// ends.
//
// A writer creates each output under a temporary name beside its target,
// ".<base>.<pid>.XXXXXX", and renames it onto the target once complete. The
// names are kept in one list per process: at exit and on every signal whose
// default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGABRT;
// the program-error signals are the programs' own) every file still on it is
// unlinked and the children of xpt_children.h are ended (a signal then ends
// the program as it would have without the handler; a signal the caller
// ignores stays ignored). What a run killed outright (SIGKILL, a power
// cut) leaves is removed by the next run that writes the same target: a
// temporary name of that target whose process no longer exists is unlinked
// when a new one is created (each folder is read once per process, so a
// program writing many files into one folder does not read it each time).
// Files of a run still going are left alone.
//
// The list is changed with the cleanup signals held off, so a handler never
// sees it half changed. Nothing here prints: callers report through their
// own messages.
#pragma once

#include <signal.h>

#include <string>

// Creates a new empty temporary file for `target` in the target's folder,
// with mode 0666 minus the umask, and puts it on the cleanup list. Removes
// the leftovers of dead runs for the same target first. Returns the open
// descriptor (read-write) and stores the name in *temp_name; -1 with errno
// set when the file cannot be created.
//
// The first call installs the list's own handler for the cleanup signals.
// A program that handles those signals itself (the simulators, whose
// SIGINT opens the interrupt menu; a program that defers termination to a
// safe point) passes `own_signals` false: its handlers stay, and it removes
// the files on those signals itself (xpt_temp_unlink_all, or by abandoning
// its outputs); a cleanup signal left at its default action gets the list's
// handler all the same, since nothing else would remove the file. The
// removal at exit and by the next run holds either way.
int xpt_temp_create(const std::string& target, std::string* temp_name, bool own_signals = true);

// Keeps the current contents of the regular file `target` under a new
// temporary name (a hard link, on the cleanup list), so that a commit that
// fails after replacing it can rename the old contents back. Empty when the
// target is not a regular file or cannot be linked. Call with the cleanup
// signals held (xpt_signal_hold).
std::string xpt_temp_keep_old(const std::string& target);

// Renames the temporary file onto `target` and takes it off the list.
// False (errno set) when the rename fails; the file then stays on the list.
bool xpt_temp_rename(const std::string& temp_name, const std::string& target);

// Unlinks the temporary file and takes it off the list.
void xpt_temp_remove(const std::string& temp_name);

// Takes a name off the list without touching the file (for a name that was
// renamed or unlinked by other means).
void xpt_temp_forget(const std::string& temp_name);

// Unlinks every file on the list without changing the list or freeing
// anything (async-signal-safe): for a program about to end with _exit.
void xpt_temp_unlink_all();

// Installs `handler` for the cleanup signals (SIGABRT only with
// `with_abort`), with all of them held off while it runs and the default
// action restored on entry only with `with_abort` (a handler otherwise
// restores it itself before it raises the signal again); a signal the
// program ignores stays ignored, and a handler the program installed for a
// signal it may use itself (SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
// SIGPROF) stays. For a program whose handler removes its own temporary
// files, ends its children (xpt_end_children) and then raises the signal
// again to end as it would have.
void xpt_install_cleanup_handler(void (*handler)(int), bool with_abort = false);

// Installs the list's own handler (remove the files, end the children, end
// as the signal would) for every cleanup signal still at its default
// action; handlers of the program and ignored signals stay. Called when a
// temporary file is made and when a child is recorded (xpt_children.h).
void xpt_temp_cleanup_on_default_signals();

// Holds the cleanup signals off for its lifetime: wrap a series of renames
// that must not be cut in two by a signal (a set of outputs committed
// together). A signal that arrives meanwhile is handled at the end.
class xpt_signal_hold {
 public:
  xpt_signal_hold();
  ~xpt_signal_hold();
  xpt_signal_hold(const xpt_signal_hold&) = delete;
  xpt_signal_hold& operator=(const xpt_signal_hold&) = delete;

 private:
  sigset_t saved_;
};
