// Output files committed together (see xpt_outset.h).
#include "lib/xpt/xpt_outset.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_tempfiles.h"

xpt_outset::~xpt_outset() { abandon(); }

std::FILE* xpt_outset::open(const std::string& target) {
  // The file at the end of the target's links is replaced, the links stay;
  // a FIFO or a device is written in place, with nothing to rename or put
  // back at the commit.
  std::string name;
  bool direct = false;
  if (!xpt_output_target(target, &name, &direct)) return nullptr;
  if (direct) {
    std::FILE* fp = std::fopen(name.c_str(), "w");
    if (fp) files_.push_back({fp, target, name, "", false, false});
    return fp;
  }
  std::string temp;
  const int fd = xpt_temp_create(name, &temp);
  if (fd < 0) return nullptr;
  std::FILE* fp = ::fdopen(fd, "w");
  if (!fp) {
    const int saved = errno;
    ::close(fd);
    xpt_temp_remove(temp);
    errno = saved;
    return nullptr;
  }
  files_.push_back({fp, target, name, temp, false, false});
  return fp;
}

namespace {

// Flushes and closes the stream; false when any write, the flush or the
// close failed.
bool finish(std::FILE* fp) {
  bool ok = std::fflush(fp) == 0 && !std::ferror(fp);
  if (std::fclose(fp) != 0) ok = false;
  return ok;
}

}  // namespace

void xpt_outset::remove(const std::string& target) { files_.push_back({nullptr, target, target, "", false, true}); }

bool xpt_outset::close(std::FILE* fp) {
  for (File& f : files_) {
    if (f.fp != fp || !fp) continue;
    f.failed = !finish(f.fp) || f.failed;
    f.fp = nullptr;
    return !f.failed;
  }
  return false;
}

void xpt_outset::abandon() {
  for (File& f : files_) {
    if (f.fp) std::fclose(f.fp);
    if (!f.temp.empty()) xpt_temp_remove(f.temp);
  }
  files_.clear();
}

bool xpt_outset::commit(std::string* failed) {
  for (File& f : files_) {
    if (f.fp) f.failed = !finish(f.fp) || f.failed;
    f.fp = nullptr;
    if (f.failed) {
      if (failed) *failed = f.target;
      abandon();
      return false;
    }
  }
  xpt_signal_hold hold;
  struct Done {
    std::string target, old;  // old: the link to the previous contents, or ""
    bool existed;
  };
  std::vector<Done> done;
  bool ok = true;
  for (File& f : files_) {
    if (!f.remove && f.temp.empty()) continue;  // written in place (a device)
    struct stat st;
    const bool existed = ::lstat(f.final_name.c_str(), &st) == 0;
    if (f.remove) {
      if (!existed) continue;
      std::string old = xpt_temp_keep_old(f.target);
      if (old.empty() || ::unlink(f.target.c_str()) != 0) {
        if (failed) *failed = f.target;
        if (!old.empty()) xpt_temp_remove(old);
        ok = false;
        break;
      }
      done.push_back({f.target, old, existed});
      continue;
    }
    std::string old = files_.size() > 1 ? xpt_temp_keep_old(f.final_name) : "";
    if (!xpt_temp_rename(f.temp, f.final_name)) {
      if (failed) *failed = f.target;
      if (!old.empty()) xpt_temp_remove(old);
      ok = false;
      break;
    }
    f.temp.clear();
    done.push_back({f.final_name, old, existed});
  }
  if (!ok) {
    // Put back what was replaced; remove what did not exist before.
    for (const Done& d : done) {
      if (!d.old.empty()) {
        if (!xpt_temp_rename(d.old, d.target)) xpt_temp_remove(d.old);
      } else if (!d.existed) {
        ::unlink(d.target.c_str());
      }
    }
  } else {
    for (const Done& d : done)
      if (!d.old.empty()) xpt_temp_remove(d.old);
  }
  abandon();  // removes the temporary files not renamed
  return ok;
}
