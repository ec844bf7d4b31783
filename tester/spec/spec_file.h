// File life cycle of a spec-sheet instance: making a new one, opening an
// SDB file (falling back to the older spec text reader for files without
// version 0 1 0), saving, saving under a name or as a ".bak" backup,
// closing (write back, then free), copying a file, and the exit note.
// Every operation returns SpecStatusMask.
#pragma once

#include "tester/spec/spec_instance.h"

// Makes sure the clipboard instance exists, empties the info-log file, then
// ss_instance.
SpecStatus ss_new(SpecInstance** out);
// Opens path with mode "r", "w" or "rw"; stores the instance, or null when
// the mode, the path or the file is refused (codes 0 to 4).
SpecStatus ss_open(SpecInstance** out, const char* path, const char* mode);
// A registered instance of the same path (opened = 0), else ss_open
// (opened = 1); a null or empty path does nothing.
SpecStatus ss_launchOpen(SpecInstance** out, int* opened, const char* path, const char* mode);
// Replaces the mode text (kept by pointer: pass a constant).
SpecStatus ss_setFileMode(SpecInstance* in, const char* mode);
// Writes the instance to its own path (mode "r": code 5; unwritable: 6).
SpecStatus ss_save(SpecInstance* in);
// With a path: makes it the instance's file (mode "rw") and saves. With
// null: writes a backup copy "<path>.bak" and changes nothing else.
SpecStatus ss_saveAs(SpecInstance* in, const char* path);
// Writes a writable instance back to its file, then frees it.
SpecStatus ss_close(SpecInstance* in);
// Copies a text file line by line.
SpecStatus ss_copy(const char* source, const char* destination);
// Posts the exit note (type 17) with the flag to the instance's clients.
SpecStatus ss_exit(SpecInstance* in, int flag);
