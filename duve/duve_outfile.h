// An output file of the advisor that is complete or absent: written through
// xpt_outfile (a temporary name in the same folder, renamed into place by
// commit() after a checked flush and close; links followed, FIFOs and
// devices written in place). A file that is never committed (or whose
// writes failed) is removed.
#pragma once

#include <cstdio>
#include <string>

#include "lib/xpt/xpt_outfile.h"

class dft_out_file {
 public:
  dft_out_file() = default;
  ~dft_out_file();
  dft_out_file(const dft_out_file&) = delete;
  dft_out_file& operator=(const dft_out_file&) = delete;

  // Creates the temporary file for `name`; false when it cannot be made or
  // when `name` is one of the run's inputs (message 20728, nothing written).
  // `replaces_input` lets the one command that updates an input in place
  // (the fault list of 'updatefaults') through it.
  bool open(const std::string& name, bool replaces_input = false);
  bool is_open() const { return out_.is_open(); }
  FILE* stream() const { return out_.fp(); }
  const std::string& name() const { return name_; }
  // Formatted write; a failure is remembered for commit().
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Flush, close, rename; false (and the temporary file removed) on any
  // failure of a write, the close or the rename.
  bool commit();
  // Closes and removes the temporary file.
  void discard();

 private:
  xpt_outfile out_;
  std::string name_;
  bool failed_ = false;
};
