#include "tester/wdb/textio.h"

#include <cstring>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/wdb/safefile.h"
#include "tester/zip/cfio.h"

namespace wdb {

bool TextOut::line(long value) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%ld\n", value);
  return put(buf, n);
}

bool FileIn::number(long* value) { return f_ && std::fscanf(f_, "%ld", value) == 1; }
int FileIn::get() { return f_ ? std::fgetc(f_) : -1; }

bool CfIn::number(long* value) { return cfscanf(cf_, 1, "%ld", value) == 1; }
int CfIn::get() { return cfgetc(cf_); }

bool FileOut::put(const char* text, long count) {
  return f_ && std::fwrite(text, 1, static_cast<size_t>(count), f_) == static_cast<size_t>(count);
}

bool CfOut::put(const char* text, long count) { return cfwrite(cf_, text, count) == count; }

bool read_count(TextIn& in, long limit, long* count) {
  long v = 0;
  if (!in.number(&v) || v < 0 || v > limit) return false;
  *count = v;
  return true;
}

}  // namespace wdb

namespace wdb {

void StrIn::skip_space() {
  while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
}

bool StrIn::number(long* value) {
  skip_space();
  size_t p = pos_;
  bool neg = false;
  if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) neg = s_[p++] == '-';
  if (p >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[p]))) return false;
  long long v = 0;
  while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p]))) {
    // Refuse before the step could overflow (a value above LONG_MAX).
    int d = s_[p++] - '0';
    if (v > (static_cast<long long>(LONG_MAX) - d) / 10) return false;
    v = v * 10 + d;
  }
  pos_ = p;
  *value = static_cast<long>(neg ? -v : v);
  return true;
}

bool StrIn::word(std::string* out, size_t limit) {
  skip_space();
  out->clear();
  while (pos_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[pos_]))) {
    if (out->size() >= limit) return false;
    out->push_back(s_[pos_++]);
  }
  return !out->empty();
}

bool read_whole_cf(const char* path, std::string* out) {
  // The container layer opens for update; a file the process may not write
  // (a read-only database) is read through a temporary copy.
  if (PBfileExists(path) && ::access(path, W_OK) != 0) {
    const char* dir = getQRB_tmpdir();
    const char* tmp = PBformTmpFile(dir && *dir ? dir : ".");
    if (!tmp) return false;
    std::string copy = tmp;
    bool ok = PBcopyFile(copy.c_str(), path) == 0 && read_whole_cf(copy.c_str(), out);
    ::unlink(copy.c_str());
    return ok;
  }
  int before = PBinqNumErrors();
  int cf = cfopen(path, 2);
  if (cf < 0) return false;
  out->clear();
  char buf[65536];
  bool ok = true;
  for (;;) {
    long n = cfread(cf, buf, sizeof buf);
    if (n < 0) {
      ok = false;
      break;
    }
    out->append(buf, static_cast<size_t>(n));
    if (n < static_cast<long>(sizeof buf)) break;
  }
  if (cfclose(cf) != 0) ok = false;
  // The short last read pushes an entry that means nothing here.
  while (PBinqNumErrors() > before) PBpopError();
  return ok;
}

int write_whole_cf(const char* dir, const char* name, const std::string& text, const char* who) {
  SafeFile file;
  if (!file.open(dir, name)) return -2;
  if (!file.close_stream()) return -2;
  // A container is made only where no file exists: the reserved name is
  // given up just before the container takes it.
  std::remove(file.temp_path().c_str());
  int cf = cfopen(file.temp_path().c_str(), 1);
  if (cf < 0) {
    PBpushError(who, 85, file.temp_path().c_str());
    return -2;
  }
  bool ok = cfwrite(cf, text.data(), static_cast<long>(text.size())) == static_cast<long>(text.size());
  if (cfclose(cf) != 0) ok = false;
  if (!ok) {
    PBpushError(who, 85, file.temp_path().c_str());
    return -2;
  }
  return file.commit();
}

}  // namespace wdb
