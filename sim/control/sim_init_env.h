// The first-run set-up, made once per process just before the first
// simulation (after the start-up files): print file, detected-fault list
// name, fault-effect pool, vector source, and the fixed print set-up of the
// serial cross-check runs (-sfg, -sff).
#pragma once

// The first-run set-up; callers test sim_init_env_setup first.
void sim_set_init_env();

// Closes the run's outputs written line by line (print file, detected-fault
// list, coverage curve, IDDQ counts and curve, vector file, pattern files,
// and last the log, after which messages go to the command output) with
// their last writes checked. One whose writes failed (a full disk) is
// reported (21014) and removed rather than left short; false then, and the
// run fails. The test generator's vector file goes with its fault list
// instead. Called by the end of the run, after its last report.
bool sim_close_run_streams();

// Makes the process's exit remove the streamed outputs (the log included)
// whose writes failed, when the exit bypasses the end of the run (a
// message that cannot be printed on a full disk ends the process at once).
// Called once the log is open and by the first-run set-up; once is enough.
void sim_remove_cut_streams_at_exit();

// The print set-up of a serial cross-check run: no time stamps, one line per
// vector, PRINT = the circuit's outputs (and scan cells), and for -sff the
// pin frozen at the stuck value.
void sim_setup_serial_qa_run();
