// The reader's entry, its file state and message layer, numbers and texts.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "ridovedor/log.h"
#include "ridovedor/verilog_in.h"
#include "ridovedor/vreader.h"

namespace rv {

std::int64_t zVutil::charpos_ = 0;
const char* zVutil::file_ = "";
int zVutil::line_ = 1;
int zVutil::library_ = 0;
std::int64_t zVutil::size_ = 0;
std::string zVutil::pending_;
const std::string* zVutil::text_ = nullptr;
std::vector<std::int64_t> zVutil::line_starts_;

namespace {
// Keys of the repeat suppression, one per message kind.
const char kWarnKey[] = "warn", kSorryKey[] = "sorry", kInfoKey[] = "info";

// The text arena: chunks that are never released.
std::vector<std::unique_ptr<char[]>>& arena() {
  static std::vector<std::unique_ptr<char[]>> a;
  return a;
}
char* arena_pos = nullptr;
std::size_t arena_left = 0;
}  // namespace

// ---- ranges ----

long long zVrange::wide_width() const {
  if (first == -1 || second == -1) return 1;
  return std::llabs(static_cast<long long>(first) - second) + 1;
}

int zVrange::width() const {
  long long w = wide_width();
  return w > INT_MAX ? INT_MAX : static_cast<int>(w);
}

int zVrange::db_index(int i) const {
  if (undefined()) return -1;
  long long pos;
  if (first > second) {
    if (i < second || i > first) return -1;
    pos = static_cast<long long>(first) - i;
  } else {
    if (i < first || i > second) return -1;
    pos = static_cast<long long>(i) - first;
  }
  return pos > INT_MAX ? -1 : static_cast<int>(pos);
}

// ---- file state and messages ----

void zVutil::start(zDataBase* db) { zVutil2::start(db); }

void zVutil::stop() {
  flush_error_msg();
  zVutil2::stop();
}

void zVutil::new_file(const char* path, std::int64_t size, int library_flag) {
  file_ = path;
  size_ = size;
  library_ = library_flag;
  line_ = 1;
  charpos_ = 0;
  text_ = nullptr;
  line_starts_.clear();
}

void zVutil::set_text(const std::string* text) {
  text_ = text;
  line_starts_.clear();
}

int zVutil::line_at(std::int64_t pos) {
  if (pos < 0 || !text_ || pos > static_cast<std::int64_t>(text_->size())) return line_;
  if (line_starts_.empty()) {
    // Built on the first message of a file: the offsets where lines begin.
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text_->size(); ++i)
      if ((*text_)[i] == '\n') line_starts_.push_back(static_cast<std::int64_t>(i) + 1);
  }
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), pos);
  return static_cast<int>(it - line_starts_.begin());
}

void zVutil::error_at(std::int64_t pos, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Log::verror_at(file_, line_at(pos), fmt, ap);
  va_end(ap);
}

void zVutil::flush_error_msg() {
  if (pending_.empty()) return;
  std::string msg;
  msg.swap(pending_);
  Log::error("%s", msg.c_str());
}

void zVutil::yyerror(const char* msg) {
  flush_error_msg();
  char buf[256];
  std::snprintf(buf, sizeof buf, "%.100s line %d: %.100s", file_, line_, msg);
  pending_ = buf;
}

void zVutil::err(const char* msg, const char* datum) {
  Log::error("%s line %d: %s %s", file_, line_, msg, datum ? datum : "");
  forget_error_msg();
}

void zVutil::err() {
  Log::error("%.100s line %d: error", file_, line_);
  forget_error_msg();
}

void zVutil::warn(const char* msg, const char* datum) {
  if (!Log::is_duplicate(kWarnKey, msg, datum)) Log::warning("%s line %d: %s %s", file_, line_, msg, datum ? datum : "");
  forget_error_msg();
}

void zVutil::sorry(const char* msg, const char* datum) {
  if (!Log::is_duplicate(kSorryKey, msg, datum))
    Log::log("%s line %d: sorry, %s %s not supported", file_, line_, msg, datum ? datum : "");
  forget_error_msg();
}

void zVutil::info(const char* msg, const char* datum) {
  if (!Log::is_duplicate(kInfoKey, msg, datum)) Log::info("%s line %d: %s %s", file_, line_, msg, datum ? datum : "");
  forget_error_msg();
}

int zVutil::get_int(const char* text) {
  const char* p = text;
  auto clamp = [](long long v) { return v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : static_cast<int>(v); };
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (*p == '-') neg = true, ++p;
  long long v = 0;
  for (; (*p >= '0' && *p <= '9') || *p == '_'; ++p)
    if (*p != '_' && v <= INT_MAX) v = v * 10 + (*p - '0');
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == 0) return clamp(neg ? -v : v);
  if (*p == '\'') {
    int base = 0;
    switch (p[1]) {
      case 'b': case 'B': base = 2; break;
      case 'o': case 'O': base = 8; break;
      case 'd': case 'D': base = 10; break;
      case 'h': case 'H': base = 16; break;
      default: return 0;
    }
    p += 2;
    while (*p == ' ' || *p == '\t') ++p;
    bool bneg = false;
    if (*p == '-' || *p == '+') bneg = *p == '-', ++p;
    long long b = 0;
    for (;; ++p) {
      int d;
      if (*p >= '0' && *p <= '9') d = *p - '0';
      else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
      else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
      else break;
      if (d >= base) break;
      if (b <= INT_MAX) b = b * base + d;
    }
    return clamp(bneg ? -b : b);
  }
  Log::error("%s line %d: bad number syntax: %s", file_, line_, text);
  return clamp(neg ? -v : v);
}

const char* zVutil::buffer(const char* text, std::size_t len) {
  if (len + 1 > arena_left) {
    std::size_t size = len + 1 > 65536 ? len + 1 : 65536;
    arena().emplace_back(new char[size]);
    arena_pos = arena().back().get();
    arena_left = size;
  }
  char* out = arena_pos;
  std::memcpy(out, text, len);
  out[len] = 0;
  arena_pos += len + 1;
  arena_left -= len + 1;
  return out;
}

// ---- the reader's entry ----

int zVERILOG_in::read(zDataBase& db, const char* const* paths, int library_flag) {
  int ok = 1;
  zVutil::start(&db);
  for (; *paths; ++paths) {
    std::ifstream in(*paths, std::ios::binary);
    if (!in) {
      Log::error("Cannot read %s", *paths);
      ok = 0;
      continue;
    }
    Log::info("Reading verilog %s %s", library_flag ? "library" : "source", *paths);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      Log::error("Cannot read %s", *paths);
      ok = 0;
      continue;
    }
    zVutil::new_file(zVutil::buffer(*paths, std::strlen(*paths)), static_cast<std::int64_t>(text.size()),
                     library_flag);
    zVutil::set_text(&text);
    if (zV_parse(text) != 0) ok = 0;
    zVutil::set_text(nullptr);
  }
  zVutil::stop();
  return ok;
}

}  // namespace rv
