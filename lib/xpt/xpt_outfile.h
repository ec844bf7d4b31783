// Output files that are complete or absent.
//
// A program that writes a file (a new fault list, one that replaces its own
// input, a converted JEDEC file) writes it under a temporary name in the
// target's folder and renames it into place only once every write, the
// flush and the close succeeded. A failure at any point removes the
// temporary file and leaves the target as it was; so does a program that
// ends (exit, an error status) before committing. A file that replaces
// another keeps that file's permission bits; a new one gets mode 0666 minus
// the umask, as a file created by fopen would.
//
// What the target names decides how it is written:
//   - a regular file, or nothing yet: temporary file + rename, as above;
//   - a symbolic link (or a chain of them): the link is followed and the
//     file it names is replaced the same way (temporary file beside that
//     file, renamed onto it); the link stays a link. A dangling link gets
//     its target created. Only links of this user (or of root) are
//     followed: another user's link is refused (EACCES), so a link planted
//     in a shared folder cannot steer the output onto someone's file;
//   - a FIFO, a device (/dev/null, /dev/stdout) or another non-regular
//     file: written straight through, with no temporary file and no rename,
//     so a device node is never replaced. Such a target cannot be complete
//     or absent: what was written before a failure has been sent;
//   - a directory: never replaced, the commit fails.
//
//     xpt_outfile out;
//     if (!out.open("x.flt")) { ...report "cannot open"...; }
//     write to out.fp() ...
//     if (!out.commit()) { ...report a write error...; }
//
// The temporary name is pid-named (see xpt_tempfiles.h): it is removed at
// exit, and what a run killed outright left is removed by the next run that
// writes the same file. No signal handler is installed unless asked for: a
// program that must remove the file on a signal does so from its own
// handler (temp_name) or at a safe point (abandon).
//
// The helper prints nothing: each program reports through its own messages
// and exit statuses.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

class xpt_outfile {
 public:
  xpt_outfile() = default;
  ~xpt_outfile();  // abandons a file that was not committed
  xpt_outfile(const xpt_outfile&) = delete;
  xpt_outfile& operator=(const xpt_outfile&) = delete;

  // Opens `target` for writing: a temporary file beside the file it names,
  // or the target itself when it is not a regular file (see above). Returns
  // false (errno tells why) when it cannot be created or opened. A program
  // without cleanup signal handlers of its own passes `own_signals` true to
  // have the temporary-file list's handlers installed (xpt_tempfiles.h).
  bool open(const std::string& target, bool own_signals = false);

  // The temporary file's name (empty when none): for a signal handler that
  // must remove it with unlink before the program dies.
  const std::string& temp_name() const { return temp_; }

  // True when the target is written straight through (a FIFO or a device).
  bool direct() const { return fp_ != nullptr && temp_.empty(); }

  // The stream to write to (null unless open).
  std::FILE* fp() const { return fp_; }
  // The final name given to open.
  const std::string& target() const { return target_; }
  bool is_open() const { return fp_ != nullptr; }

  // Flushes and closes the stream and renames the file onto the target (a
  // direct target is only flushed and closed). Returns false when any
  // write, the flush, the close or the rename failed; the temporary file is
  // then removed and the target left unchanged.
  bool commit();

  // Closes and removes the temporary file; the target stays as it was.
  void abandon();

 private:
  friend bool xpt_commit_together(xpt_outfile& first, xpt_outfile& second);
  // Flushes and closes the stream, keeping the temporary file; false when a
  // write, the flush or the close failed.
  bool finish();

  std::FILE* fp_ = nullptr;
  std::string target_;
  std::string final_;  // the file renamed onto: the target, or what its links name
  std::string temp_;
};

// Where an output named `target` is written, as xpt_outfile::open decides
// it: *final_name is the file at the end of the target's symbolic links
// (only links of this user or of root are followed), *direct is true when
// that file is a FIFO or a device, or the target a link under /dev or
// /proc (/dev/stdout), to be written straight through and never replaced,
// and *st (when given) holds its status, st_mode 0 when it does not exist.
// False (errno set) when a link cannot be followed. For every writer that
// replaces its output by renaming a temporary file onto it.
bool xpt_output_target(const std::string& target, std::string* final_name, bool* direct,
                       struct stat* st = nullptr);

// Commits two outputs that belong together (a pattern file and the fault
// list whose statuses it explains): both are flushed and closed, and only
// when both were written whole are they renamed, one right after the
// other with the cleanup signals held, so that no handled signal falls
// between the two renames. When anything fails, both targets are left as
// they were (the first one's old contents are put back if the second
// rename fails) and false is returned. Both are closed afterwards.
bool xpt_commit_together(xpt_outfile& first, xpt_outfile& second);

// Closes `f`, an output written as a stream straight into its file `name`
// during a run (a print file, a report growing line by line), with its
// last writes checked: true when every write, the flush and the close
// succeeded. Otherwise the file, short of what was written to it (a full
// disk), is removed when it is a regular file, so that no cut output stands
// as a result, and false is returned for the caller's message. Standard
// output and error are flushed and checked but not closed.
bool xpt_close_output_stream(std::FILE* f, const std::string& name);

// Opens `name` as written, or, when that fails, `name` followed by `ext`
// (".flt", ".ckt"), with the stdio `mode`. Stores the name that was opened
// in *opened when given. Null when neither can be opened.
std::FILE* fopen_ext(const std::string& name, const char* ext, const char* mode,
                     std::string* opened = nullptr);

// The same with open(2) and its `flags`; -1 when neither can be opened.
int fdopen_ext(const std::string& name, const char* ext, int flags, std::string* opened = nullptr);
