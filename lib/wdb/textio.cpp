#include "lib/wdb/textio.h"

#include <cstring>

#include "lib/zip/cfio.h"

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
