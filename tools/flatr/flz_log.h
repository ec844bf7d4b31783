// The flattener's log `flatr.log`. Opening it changes nothing: the
// messages of the load are kept in memory until every input has been read,
// then the log is checked against the inputs (the same file under another
// name, a hard link or a symbolic link) and only then emptied and written.
// A log that is one of the inputs is refused and left as it was.
#pragma once

#include <string>
#include <vector>

// Opens the log `path` for the run without truncating it, so that a log
// that cannot be created is fatal (-724) before anything is read. Messages
// go to a memory buffer (err_file) until flz_log_start. Call once, first.
void flz_log_open(const std::string& path);

// Records a file the run reads. Call for every input as it is opened.
void flz_log_input(const std::string& path);

// Checks the log and `outputs` against the inputs recorded so far; when one
// of them is an input, reports it, leaves every file as it was and ends the
// run (status 44). Otherwise empties the log, writes the buffered messages
// to it and makes it err_file. Call after the last input has been read; the
// end of the run calls it too when a fatal message comes first. Later
// calls do nothing.
void flz_log_start(const std::vector<std::string>& outputs = {});

// Flushes and closes the log (started first when it was not yet); false
// when a write, the flush or the close failed.
bool flz_log_close();
