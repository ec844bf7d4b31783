// The private working copy of an open database and the atomic save that
// publishes it.
//
// An open database never edits the files of its directory (its "home").
// Every open works on a private copy of the store files (the names beginning
// with "wdb"): a writable open in a hidden folder inside the home
// (".wdbwork.<pid>.XXXXXX"), a read-only open in a folder of $TMPDIR or /tmp
// ("wdbview.<pid>.XXXXXX"). Page evictions, in-place updates and repairs all
// land in the copy; the home changes only when a save is published.
//
// Publishing a save: the files of the copy that differ from the home are
// written into the stage folder "<home>/.wdbsave" and synced; then the
// manifest "COMMIT" (every store file of the new state, closed by "END") is
// written beside them under another name, synced and renamed into place —
// that rename is the moment the save becomes the database. The syncs
// (files, manifest, folders, in that order) are done when the store's fsync
// switch is on (WDBsetFsync); a kill needs none of them, a power failure
// all. The staged files
// are then renamed over the home's, home files missing from the manifest
// are removed, and the stage goes. Opening finds a stage: with a complete
// manifest the save is finished (a writable open in the home, a read-only
// open only in its copy), without one the stage is dropped (writable) or
// ignored (read-only). So a kill at any moment leaves the last completed
// save or the one being published, never a mix.
#pragma once

#include <signal.h>

#include <string>

namespace wdb {

// Makes the private copy of the database at `home` and returns its folder;
// "" on failure with the reason in *why (the file and what is wrong).
// Finishes or drops an interrupted save and removes the copies of processes
// that no longer run. A read-only copy refuses a home that does not exist
// and store files that are not regular files (a device, a FIFO).
std::string workCopyMake(const std::string& home, bool writable, std::string* why);

// Publishes the store files of `work` as the saved state of `home` (the
// protocol above); 0, or -2 with the home left at its previous save.
int workCopyCommit(const std::string& work, const std::string& home);

// Finishes (complete manifest) or drops an interrupted save of `home`.
// Called by workCopyMake and workCopyCommit; 0, or -2 when a step fails.
int workCopyRecover(const std::string& home);

// Removes a folder and everything in it, without following links.
void workCopyRemove(const std::string& dir);

// The same for a signal handler: only async-signal-safe calls, no memory
// allocated; folders nested deeper than a few levels are left.
void workCopyRemoveInHandler(const char* dir);

// Test-only: when set, called before every write, fsync, rename and removal
// of a publish with the kind of step ("write", "fsync", "rename", "unlink");
// lets a test kill the process at each of them.
extern void (*workCopyHook)(const char* step);

}  // namespace wdb
