// The run's output files are written under temporary names in the current
// folder and renamed into place together once every file is complete. A
// run that ends early (a fatal message, a failed write, SIGINT, SIGTERM,
// SIGHUP or SIGQUIT) removes the temporaries, so the folder never holds a
// mix of new and old files; temporaries of a killed run (SIGKILL) are
// removed by the next run that writes the same file.
#pragma once

#include <string>

// The temporary name under which `path` is written (registered on first
// use; the same name on later calls).
std::string flz_out_temp(const std::string& path);
// Renames every registered temporary to its final name (in registration
// order); false, with the remaining temporaries removed, when one fails.
bool flz_out_commit();
// Removes every registered temporary (also done at process exit).
void flz_out_discard();
