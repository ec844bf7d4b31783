// An output file of the advisor that is complete or absent: written under
// a temporary name in the same folder and renamed into place by commit()
// after a checked flush and close. A file that is never committed (or whose
// writes failed) is removed.
#pragma once

#include <cstdio>
#include <string>

class dft_out_file {
 public:
  dft_out_file() = default;
  ~dft_out_file();
  dft_out_file(const dft_out_file&) = delete;
  dft_out_file& operator=(const dft_out_file&) = delete;

  // Creates the temporary file for `name`; false when it cannot be made.
  bool open(const std::string& name);
  bool is_open() const { return f_ != nullptr; }
  FILE* stream() const { return f_; }
  const std::string& name() const { return name_; }
  // Formatted write; a failure is remembered for commit().
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Flush, close, rename; false (and the temporary file removed) on any
  // failure of a write, the close or the rename.
  bool commit();
  // Closes and removes the temporary file.
  void discard();

 private:
  FILE* f_ = nullptr;
  std::string name_, temp_;
  bool failed_ = false;
};
