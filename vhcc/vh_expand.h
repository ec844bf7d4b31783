// The end of an error-free run: the flattener started on the single
// top-level entity, and the removal of the intermediate files this run
// wrote.
#pragma once

#include <string>
#include <vector>

namespace vh {

// Runs `argv[0]` (a path, or a name found through PATH) with the
// arguments, without a shell, and waits for it. Returns its exit status (0
// on success); a program that cannot be started prints "System Error:
// <reason>" and "<vhcc>: cannot start `<argv[0]>': <reason>" and counts as
// status 127. On a non-zero status writes `message` to standard error.
int system_call(const std::vector<std::string>& argv, const char* message);

// Installs the compiler's handler for the terminating signals (SIGINT,
// SIGTERM, SIGHUP, ...): the running flattener gets the signal and is
// waited for, the run's intermediate files, warning files, new log and
// temporaries are removed, and the compiler ends as the signal would have ended it.
// Call once, before anything is written.
void install_run_signal_cleanup();

// Names the log the run is about to create (`path` stays valid for the
// run): a run stopped by a signal removes it too. Call before opening it,
// and only when no file of that name is there (one that was stays).
void remove_log_on_signal(const char* path);

// What expand_and_link did.
// output_is_input: one of the flattener's outputs (<top>.ckt, .nnm, .nam,
// flatr.log) is a file the run read; the flattener was not started.
enum class expansion_result { flattened, no_single_top, flattener_failed, output_is_input };

// Starts "$KYP_ROOT/bin/flatr [-T] <entity>" on the single top-level entity
// (the installation's flattener, whatever PATH holds), then removes
// "linkage.c" and "linkage.o" when they did not exist before. No entity
// written, several top-level entities or none (every entity instantiated,
// itself included) start nothing: the search's message is printed once and
// the result is no_single_top, which is an error (no circuit was built).
expansion_result expand_and_link();

// After a successful expansion, removes the .smo and .sms files this run
// wrote in the current directory.
void wrap_up();

}  // namespace vh
