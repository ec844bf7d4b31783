// The files a simulation run reads, kept so that no output of the run is
// ever opened over one of them (a log named like the vector file would be
// read back forever; a print file named like the circuit would destroy it).
//
// The list is made of the names the run's settings give (the model's
// circuit, name, hierarchy and scan files, the fault, vector, start-up,
// delay, print-order and toggle files) and of the files noted while the run
// reads them (command files, vector sources opened later). Every place that
// creates or truncates an output asks `sim_output_refused` first.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Records a file the run has opened for reading. Call it where a file that
// the settings do not name is read (include/source files, vector sources).
void sim_note_run_input(const std::string& path);

// The paths of the run's inputs as far as they are known now.
std::vector<std::string> sim_run_inputs();

// Opens an input that the run reads whole ("r"). A name that exists but is
// not a regular file (a directory, a device such as /dev/zero, a FIFO that
// may never end) is refused with message 20772, one of the run's open
// outputs with message 20774 (errno EINVAL), and null is returned; a
// name that cannot be opened gives null as fopen does (errno set), for the
// caller's own message.
std::FILE* sim_open_regular_input(const char* name);

// True when `input` is a file the run holds open for writing (its log, a
// print or pattern file, a report, the file its standard output or error
// is redirected to): reading it would read back what the run writes,
// without end. Then message 20774 is given with `severity` and the
// caller must not read the file. Call it where a file is opened for reading
// after the run's first outputs (sim_open_regular_input does).
bool sim_input_refused(const char* input, int severity);

// Notes that a file the run was asked to read after its start (a command,
// start-up or memory-load file, a vector file named by a command) was
// refused or could not be opened: the request went on without it, so a
// batch run then ends with status 18 (an interactive session has seen the
// warning). sim_input_refused notes its refusals itself.
void sim_note_input_not_read();

// True once sim_note_input_not_read was called in this process.
bool sim_input_not_read();

// True when `output` is one of the run's inputs (same file, whatever the
// spelling; message 20728) or a file another stream of the run is writing
// (message 20775). Then the message is given with `severity` (4 ends the
// run) and the caller must not open the file. `replaced`, when given, is the
// file of the stream the new one replaces (a command choosing its file
// again), which does not count. The output fault list <outmodel>.out.flt
// may be the run's own fault list under its own name (an update in place),
// but not through a symbolic link. "null" and "stdout" are never refused.
bool sim_output_refused(const char* output, int severity, const char* replaced = nullptr);

// Ends the run (message 20728, severity 4) when one of the outputs a run
// names from its output model name writes over one of its inputs: the log,
// the coverage curve and detection list of a fault simulation, the echo file,
// the test generator's vectors, report and scan-rule report, and the
// numbers file its scoap child writes beside the model (<model>.tap), and
// the output fault list (as for sim_output_refused). Call once
// the file-name settings are final and before the first output (the log) is
// opened, so that nothing is written by a run that is refused (the end of
// the run writes no reports either).
void sim_refuse_derived_outputs();

// Removes `output`, the file of an earlier run that this run does not
// write again (it has nothing to put in it), so that it does not stand
// beside this run's outputs as if it were one of them. A name that is one
// of the run's inputs, a folder or "null"/"stdout" is left alone.
void sim_remove_stale_output(const std::string& output);
