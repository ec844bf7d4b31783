#include "kyptcl/vcd_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lib/xpt/xpt_fileguard.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

// The file offset of the next byte to read.
int64_t tell(const VcdReader* r) { return r->blockStart + static_cast<int64_t>(r->blockPos); }

// Moves the read position; a position inside the block in hand costs no read.
void seekTo(VcdReader* r, int64_t offset) {
  if (offset >= r->blockStart && offset <= r->blockStart + static_cast<int64_t>(r->blockUsed)) {
    r->blockPos = static_cast<size_t>(offset - r->blockStart);
    return;
  }
  r->blockStart = offset;
  r->blockUsed = r->blockPos = 0;
}

// Reads the block that follows the read position; false at the end of the
// file or on a read error.
bool refill(VcdReader* r) {
  r->blockStart = tell(r);
  r->blockUsed = r->blockPos = 0;
  if (r->block.size() < kBlock) r->block.resize(kBlock);
  for (;;) {
    const ssize_t got = ::pread(r->fd, r->block.data(), r->block.size(), r->blockStart);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    r->blockUsed = static_cast<size_t>(got);
    return true;
  }
}

// Gathers a line that runs past the block in hand into r->line.
[[gnu::noinline]] std::string_view readLongLine(VcdReader* r) {
  r->line.assign(r->block.data() + r->blockPos, r->blockUsed - r->blockPos);
  r->blockPos = r->blockUsed;
  while (refill(r)) {
    const char* from = r->block.data();
    const void* nl = std::memchr(from, '\n', r->blockUsed);
    if (nl) {
      const size_t n = static_cast<size_t>(static_cast<const char*>(nl) - from);
      r->line.append(from, n);
      r->blockPos = n + 1;
      break;
    }
    r->line.append(from, r->blockUsed);
    r->blockPos = r->blockUsed;
  }
  return r->line;
}

// Reads the next line (without its newline); false at the end. The view
// points into the block when the line lies inside it, else into r->line;
// it is valid until the next read.
inline bool readLine(VcdReader* r, std::string_view* out) {
  if (r->blockPos >= r->blockUsed && !refill(r)) return false;
  // Most lines of a dump are a few characters long: a plain loop finds
  // their end sooner than a call would.
  const char* from = r->block.data() + r->blockPos;
  const char* end = r->block.data() + r->blockUsed;
  const char* q = from;
  while (q != end && *q != '\n') ++q;
  if (q == end) {
    *out = readLongLine(r);
    return true;
  }
  *out = std::string_view(from, static_cast<size_t>(q - from));
  r->blockPos += static_cast<size_t>(q - from) + 1;
  return true;
}

// Reads one byte; -1 at the end of the file.
int readByte(VcdReader* r) {
  if (r->blockPos >= r->blockUsed && !refill(r)) return -1;
  return static_cast<unsigned char>(r->block[r->blockPos++]);
}

// A time line: "#" followed by a decimal integer that fits 64 bits (blanks
// and a sign may come first, as strtoll takes them).
bool isTimeLine(std::string_view line, int64_t* time) {
  if (line.empty() || line[0] != '#') return false;
  size_t i = 1;
  while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  const size_t first = i;
  uint64_t v = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(line[i] - '0');
    if (v > (limit - digit) / 10) return false;  // out of range
    v = v * 10 + digit;
  }
  if (i == first) return false;
  *time = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

bool isChangeOf(std::string_view line, const std::string& key) {
  return line.size() == key.size() + 1 && line.compare(1, std::string_view::npos, key) == 0;
}

}  // namespace

VcdReader::~VcdReader() {
  if (fd >= 0) ::close(fd);
}

int nextTime(VcdReader* r, int64_t* time, int64_t* offset) {
  for (;;) {
    const int64_t at = tell(r);
    std::string_view line;
    if (!readLine(r, &line)) return 0;
    if (isTimeLine(line, time)) {
      *offset = at;
      return 1;
    }
  }
}

VcdReader* openVcd(const std::string& path, std::string* error) {
  // A device or FIFO never ends (and a FIFO would block the open).
  std::string why;
  if (!xpt_require_regular(path, &why)) {
    *error = "Can't open " + path + " for read";
    if (why != "does not exist") *error += ": " + why;
    return nullptr;
  }
  auto* r = new VcdReader;
  r->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (r->fd < 0 || fstat(r->fd, &st) != 0) {
    *error = "Can't open " + path + " for read";
    delete r;
    return nullptr;
  }
  const size_t capacity = static_cast<size_t>(st.st_size / kVcdChunk) + 1;
  int64_t time = 0, offset = 0;
  while (r->index.size() < capacity && nextTime(r, &time, &offset)) {
    r->index.push_back({time, offset});
    const int64_t land = tell(r) + kVcdChunk;
    if (land >= st.st_size) break;
    // Land 1,000,000 bytes further on and skip the rest of the line landed
    // in, so that no piece of a line is taken for a time line.
    seekTo(r, land - 1);
    std::string_view rest;
    if (readByte(r) != '\n') readLine(r, &rest);
  }
  if (r->index.empty()) {
    *error = "Can't find start of event data";
    delete r;
    return nullptr;
  }
  return r;
}

size_t chunkNumber(const VcdReader* r, int64_t time) {
  for (size_t i = 1; i < r->index.size(); ++i)
    if (r->index[i].time > time) return i - 1;
  return r->index.size() - 1;
}

int eventBefore(VcdReader* r, const std::string& key, int64_t time, char* value, int64_t* changeTime) {
  size_t k = chunkNumber(r, time);
  int64_t limit = time;
  for (;;) {
    seekTo(r, r->index[k].offset);
    int64_t scanTime = 0, t = 0;
    char found = 'u';
    int64_t foundTime = 0;
    std::string_view line;
    while (readLine(r, &line)) {
      if (isTimeLine(line, &t)) {
        if (t > limit) break;
        scanTime = t;
      } else if (isChangeOf(line, key)) {
        found = line[0];
        foundTime = scanTime;
      }
    }
    if (found != 'u') {
      *value = found;
      *changeTime = foundTime;
      return 1;
    }
    if (k == 0) return 0;
    limit = r->index[k].time;
    --k;
  }
}

int64_t seekToTime(VcdReader* r, int64_t time, int64_t* found) {
  seekTo(r, r->index[chunkNumber(r, time)].offset);
  int64_t t = 0, offset = 0;
  while (nextTime(r, &t, &offset)) {
    if (t >= time) {
      *found = t;
      r->currentTime = t;
      return tell(r);
    }
  }
  return -1;
}

int nextEvent(VcdReader* r, const std::string& key, char* value, int64_t* changeTime) {
  int64_t t = 0;
  std::string_view line;
  while (readLine(r, &line)) {
    if (isTimeLine(line, &t)) {
      r->currentTime = t;
    } else if (isChangeOf(line, key)) {
      *value = line[0];
      *changeTime = r->currentTime;
      return 1;
    }
  }
  return 0;
}

void KypDeleteVcd(VcdReader* r) { delete r; }
