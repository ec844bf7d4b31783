// The output files of one top level, written as one set. Each file is
// written under a temporary name beside its final name; only when every
// file of the set was written and closed without error are they renamed
// into place, so a failed run never leaves new files mixed with old ones.
// Any write error (a full disk, a file size limit) ends the program with
// abort 6 naming the file, and temporary files are removed when the program
// ends without committing them.
#pragma once

#include <cstdio>
#include <string>

namespace vc {

// One output file being written.
struct vc_outfile {
  std::FILE* fp;
  std::string final_name;
  std::string replaced;  // the file renamed onto: final_name, or what its links name
  std::string temp_name;
  bool failed;  // a write failed
};

// Opens a new temporary file for `final_name` in the same folder; abort 5
// ("Cannot open output file") naming final_name when that fails, and when
// final_name is one of the compiler's inputs (vc_output_refused), before
// anything of the set is written. A final_name that is a FIFO or a device
// is opened itself and written straight through, never replaced.
vc_outfile* vc_open_output(const std::string& final_name);

// Records a file the compiler has read (a source, a library file, an
// included file): no output may be written over it.
void vc_note_input(const std::string& path);

// True when `output` is one of the compiler's inputs: the sources and
// library files named on the command line and every file read so far (same
// file, whatever the spelling). Then "KYP/VLCC ERROR: output file `O' is
// the input file `I'" has been printed; the caller aborts (5).
bool vc_output_refused(const std::string& output);
// Marks the file as failed when `ok` is false (the failure is reported when
// the file is closed).
inline void vc_output_check(vc_outfile* f, bool ok) {
  if (!ok) f->failed = true;
}
// Flushes and closes the file; abort 6 ("Cannot close output file") naming
// its final name when any write or the close failed.
void vc_close_output(vc_outfile* f);
// The temporary name under which the file of the current set with final
// name `final_name` is being written; empty when there is none.
std::string vc_output_temp_name(const std::string& final_name);
// A file of the set that this run does not write (a primitive library of a
// circuit without user-defined primitives): a file of that name left by an
// earlier run is removed when the set is committed.
void vc_output_remove_at_commit(const std::string& final_name);
// Unlinks the temporary files of the set without closing or freeing
// anything (async-signal-safe): for a program that ends with _exit.
void vc_unlink_output_temporaries();
// Renames every closed file of the set to its final name and removes the
// stale files named by vc_output_remove_at_commit; a failed rename gives
// abort 6. The next file opened starts a new set.
void vc_commit_outputs();

}  // namespace vc
