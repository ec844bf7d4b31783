// Output files that change together or not at all.
//
// A program whose result is several files (the parts of a divided fault
// list, the files of an output folder) or one file that must never be seen
// half written opens each through one xpt_outset, writes them, and commits
// the set: only when every file was written, flushed and closed without
// error are they renamed onto their targets, in one step that signals do
// not interrupt. When a rename fails, the targets already replaced get their
// old contents back, so the targets are either all new or all as they were.
// A set not committed (an error, an exit, a signal) leaves no temporary file
// behind: the files are created through xpt_tempfiles.h.
//
//     xpt_outset out;
//     std::FILE* a = out.open("x.0.flt");   // null: cannot create (errno)
//     std::FILE* b = out.open("x.1.flt");
//     ...write a, then out.close(a) to free its descriptor early...
//     if (!out.commit(&failed)) { ...report failed...; }
//
// Targets are resolved as xpt_outfile resolves them (xpt_output_target): a
// symbolic link stays and the file it names is replaced; a FIFO or a device
// (/dev/null, /dev/stdout) is written straight through, never replaced, and
// what was written to it before a failure has been sent. New files get mode
// 0666 minus the umask. Nothing here prints.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class xpt_outset {
 public:
  xpt_outset() = default;
  ~xpt_outset();  // abandons a set that was not committed
  xpt_outset(const xpt_outset&) = delete;
  xpt_outset& operator=(const xpt_outset&) = delete;

  // Creates the temporary file of `target` and returns its stream, open for
  // writing; null (errno set) when it cannot be created.
  std::FILE* open(const std::string& target);

  // Adds the removal of `target` to the set: the commit unlinks it together
  // with the renames, and a failed commit leaves it as it was. For a stale
  // file of an earlier run that would otherwise stand beside the new set
  // as if it belonged to it (a part a new division no longer makes). A
  // target that does not exist at the commit is passed over.
  void remove(const std::string& target);

  // Flushes and closes one file of the set once it is written, so that a
  // set of many files does not hold them all open; its target still waits
  // for the commit. False when a write, the flush or the close failed (the
  // commit then fails too). A stream not of this set is left alone (false).
  bool close(std::FILE* fp);

  // Closes every file and renames each onto its target. False when a write,
  // flush, close or rename failed: the temporary files are then removed,
  // every target is as it was before, and *failed (when given) names the
  // target that failed. An empty set commits trivially. The set is empty
  // afterwards either way.
  bool commit(std::string* failed = nullptr);

  // Closes and removes every temporary file; the targets stay as they were.
  void abandon();

 private:
  struct File {
    std::FILE* fp;  // null once closed
    std::string target;      // as given (named in a failure)
    std::string final_name;  // the file replaced: the target, or what its links name
    std::string temp;
    bool failed;  // a write, flush or close failed
    bool remove;  // the target is to be removed, not replaced
  };
  std::vector<File> files_;
};
