// Filecopy: copies one source text file to one output file while the caller
// splices in new text: copy up to a byte offset of the source, skip source
// characters while writing a replacement, write extra text, or rewind the
// source to copy a stretch again. It counts the output column so that
// inserted text can be followed by blanks that keep the source's layout.
//
// The output is written under a temporary name beside it. Opened into a set
// of outputs (xpt_outset), it reaches its name when the caller commits the
// set; opened alone, close() renames it into place. Either way an output
// file is complete or absent.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/xpt/xpt_outset.h"
#include "ridovedor/strref.h"

namespace rv {

class Filecopy {
 public:
  Filecopy() = default;
  ~Filecopy() { close(); }
  Filecopy(const Filecopy&) = delete;
  Filecopy& operator=(const Filecopy&) = delete;

  // Opens the source for reading and the output for writing, into `set`
  // when given (the set then owns the output). On failure ("cannot open
  // input file %s" / "cannot open output file %s") nothing stays open and
  // the result is 0; the copy and write operations then do nothing.
  int open(const char* source, const char* output, xpt_outset* set = nullptr);
  // Closes the source and finishes the output: alone, it is renamed into
  // place when every write succeeded; in a set it waits for the set's
  // commit. A failed write gives "cannot write output file %s" and 0 (the
  // output alone is removed). 1 when nothing was open.
  int close();
  // 1 when the path is that of the open source.
  int is_current_file(const char* path) const { return !current_.empty() && current_ == path; }
  // Positions the source at the offset ("Internal: Bad position in file %s"
  // for a negative one).
  void seek(std::int64_t offset);
  // Copies the source from its position up to, not including, the offset
  // (nothing when already there or beyond; stops at the end of the source).
  void copy_up_to(std::int64_t offset);
  void copy_up_to_end();
  // Skips n source characters and writes the text.
  void substitute(const char* text, int n);
  void print(const char* text);
  void print_blanks(int n);
  // Characters written since the last newline.
  int current_indent() const { return column_; }

 private:
  void write(const char* s, std::size_t n);
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  StrRef current_;
  std::string output_;
  xpt_outset own_;         // the output when it is not written into a caller's set
  xpt_outset* set_ = nullptr;  // the set the output is in (own_ or the caller's)
  int column_ = 0;
  bool failed_ = false;
};

}  // namespace rv
