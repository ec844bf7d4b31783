// The test generator's pattern file (<outmodel>.tvc) and its new fault list
// (<outmodel>.out.flt) belong together: the statuses of the list say which
// faults the patterns detect. Both are therefore new or both old. The
// pattern file is written under a temporary name beside its target while
// the run goes on; at the end the fault list is written under a temporary
// name too, and the two are renamed one right after the other with the
// termination signals held, so no handled signal falls between them. A run
// that is killed or fails (ends with a non-zero status) leaves both old
// files; a pattern file or fault list that cannot be written whole (a full
// disk) keeps both old files.
#pragma once

#include <cstdio>

// Opens the pattern file `name` under a temporary name. Null (errno tells
// why) when it cannot be created.
std::FILE* sim_open_tvc_pair(const char* name);

// True while a pattern file opened by sim_open_tvc_pair waits for its
// rename.
bool sim_tvc_pair_pending();

// Flushes the pending pattern file; false when a write failed (the file is
// then removed and the target left as it was).
bool sim_tvc_pair_flush();

// Removes the pending pattern file (a command chose another file).
void sim_tvc_pair_abandon();

// Writes the fault list (<outmodel>.out.flt) and renames it and the pending
// pattern file into place together; false when either cannot be written
// or renamed (both targets then stay as they were). Without a pending
// pattern file only the fault list is written. A run without a fault list
// to write (sim_new_flt_file_due) renames its patterns alone and then
// removes an older list, which would not describe them.
bool sim_tvc_pair_commit();
