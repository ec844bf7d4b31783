// Whole-file replacement for the store's writers: the new content goes to a
// fresh temporary file in the target's directory (lib/xpt/xpt_tempfiles.h,
// ".<name>.<pid>.XXXXXX"), is flushed (and passed to fsync when the store's
// fsync switch is set) and is then renamed over the old file (a symbolic
// link under the name is replaced, never followed). A failure or a kill at
// any point leaves the old file as it was; the temporary file is removed on
// failure, at exit and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT, and
// what a SIGKILL leaves by the next save of the same file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace wdb {

class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile();  // removes the new file unless commit() succeeded
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Creates the new file for dir/name exclusively; false (error 81 pushed)
  // when that fails.
  bool open(const char* dir, const char* name);
  // The stream of the new file (null until open).
  FILE* stream() const { return fp_; }
  // Path of the new file, for writers that reopen it through another layer
  // (close stream() first with close_stream()).
  const std::string& temp_path() const { return tmp_; }
  // Writes bytes; false (error 85 pushed) on a short write.
  bool write(const void* data, size_t count);
  // Closes the stream early (flush, fsync when set); false on failure.
  bool close_stream();
  // Flushes, fsyncs when set, closes and renames over the target: 0, or -2
  // with error 85 or 78 pushed and the new file removed.
  int commit();
  // Removes the new file.
  void abort();

 private:
  FILE* fp_ = nullptr;
  std::string tmp_;
  std::string final_;
  bool failed_ = false;
};

// Test-only: when set, called before every write of a SafeFile and before
// its rename, with a running count; lets a test kill the process mid-save.
extern void (*safeFileHook)(int step);

}  // namespace wdb
