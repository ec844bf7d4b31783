// The advisor's complete-or-absent output files (see duve_outfile.h).
#include "duve/duve_outfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <vector>

dft_out_file::~dft_out_file() { discard(); }

bool dft_out_file::open(const std::string& name) {
  discard();
  name_ = name;
  std::vector<char> templ(name.begin(), name.end());
  const char suffix[] = ".XXXXXX";
  templ.insert(templ.end(), suffix, suffix + sizeof(suffix));
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return false;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  f_ = ::fdopen(fd, "w");
  if (f_ == nullptr) {
    ::close(fd);
    ::unlink(templ.data());
    return false;
  }
  temp_ = templ.data();
  failed_ = false;
  return true;
}

void dft_out_file::printf(const char* format, ...) {
  if (f_ == nullptr) return;
  va_list args;
  va_start(args, format);
  if (std::vfprintf(f_, format, args) < 0) failed_ = true;
  va_end(args);
}

bool dft_out_file::commit() {
  if (f_ == nullptr) return false;
  bool ok = !failed_ && std::fflush(f_) == 0 && !std::ferror(f_);
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  if (ok) ok = std::rename(temp_.c_str(), name_.c_str()) == 0;
  if (!ok) ::unlink(temp_.c_str());
  temp_.clear();
  return ok;
}

void dft_out_file::discard() {
  if (f_ == nullptr) return;
  std::fclose(f_);
  f_ = nullptr;
  ::unlink(temp_.c_str());
  temp_.clear();
}
