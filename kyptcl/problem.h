// The browser's text of the last failure.
//
// Every reader and writer of the browser (circuits, module index files,
// fault lists, samples, VCD files) that fails sets `problemReport` and
// returns failure; the Tcl layer copies the text into the interpreter result
// and the console shows it where it reports a failure.
#pragma once

#include <string>

// The text of the last failure (empty before the first one).
extern std::string problemReport;

// Sets problemReport from a printf-style format; the text has no length limit.
void setProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));
