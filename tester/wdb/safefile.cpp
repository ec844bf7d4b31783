/*
 * Builds a file's new content in a temporary file and swaps it in by rename. Control runs from
 * open through write, or through a writer using stream or temp_path, to commit. A failed write or
 * close sets failed_, which makes a later commit remove the temporary file, and the destructor
 * does the same for a file not committed.
 */
#include "tester/wdb/safefile.h"

#include <fcntl.h>
#include <unistd.h>

#include "lib/xpt/xpt_tempfiles.h"
#include "tester/util/pb_error.h"
#include "tester/wdb/wdb.h"

namespace wdb {

void (*safeFileHook)(int step) = nullptr;

namespace {
int g_step = 0;
void step() {
  if (safeFileHook) safeFileHook(++g_step);
}
}  // namespace

SafeFile::~SafeFile() { abort(); }

bool SafeFile::open(const char* dir, const char* name) {
  abort();
  final_ = std::string(dir) + (std::string(dir).ends_with('/') ? "" : "/") + name;
  // The temporary file gets the mode an ordinary create gets, and is removed
  // at exit and on the usual signals while it is not renamed.
  int fd = xpt_temp_create(final_, &tmp_);
  if (fd < 0) {
    tmp_.clear();
    PBpushError("SafeFile", 81, final_.c_str());
    return false;
  }
  fp_ = ::fdopen(fd, "wb");
  if (!fp_) {
    ::close(fd);
    PBpushError("SafeFile", 81, final_.c_str());
    abort();
    return false;
  }
  failed_ = false;
  return true;
}

bool SafeFile::write(const void* data, size_t count) {
  step();
  if (!fp_ || failed_ || std::fwrite(data, 1, count, fp_) != count) {
    failed_ = true;
    PBpushError("SafeFile", 85, final_.c_str());
    return false;
  }
  return true;
}

bool SafeFile::close_stream() {
  if (!fp_) return !failed_;
  bool ok = std::fflush(fp_) == 0;
  if (ok && WDBisFsyncSet()) ok = ::fsync(::fileno(fp_)) == 0;
  // fclose stands first in the condition so that the stream is closed even when the flush or fsync
  // failed.
  ok = (std::fclose(fp_) == 0) && ok;
  fp_ = nullptr;
  if (!ok) {
    failed_ = true;
    PBpushError("SafeFile", 78, final_.c_str());
  }
  return ok;
}

int SafeFile::commit() {
  if (tmp_.empty()) return -2;
  if (!close_stream() || failed_) {
    abort();
    return -2;
  }
  // Another writer may have filled the file through temp_path() after close_stream(), so it is
  // synced again here before the rename.
  if (WDBisFsyncSet()) {
    int fd = ::open(tmp_.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  step();
  if (!xpt_temp_rename(tmp_, final_)) {
    PBpushError("SafeFile", 85, final_.c_str());
    abort();
    return -2;
  }
  tmp_.clear();
  return 0;
}

void SafeFile::abort() {
  if (fp_) {
    std::fclose(fp_);
    fp_ = nullptr;
  }
  if (!tmp_.empty()) {
    xpt_temp_remove(tmp_);
    tmp_.clear();
  }
}

}  // namespace wdb
