#include "kyptcl/vcd_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Reads the next line (without its newline) into r->line; false at the end.
bool readLine(VcdReader* r) {
  r->line.clear();
  int c;
  bool any = false;
  while ((c = std::getc(r->stream)) != EOF) {
    any = true;
    if (c == '\n') return true;
    r->line.push_back(static_cast<char>(c));
  }
  return any;
}

// A time line: "#" followed by a decimal integer that fits 64 bits.
bool isTimeLine(const std::string& line, int64_t* time) {
  if (line.empty() || line[0] != '#') return false;
  const char* s = line.c_str() + 1;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE) return false;
  *time = v;
  return true;
}

bool isChangeOf(const std::string& line, const std::string& key) {
  return !line.empty() && line.size() == key.size() + 1 && line.compare(1, std::string::npos, key) == 0;
}

}  // namespace

VcdReader::~VcdReader() {
  if (stream) std::fclose(stream);
}

int nextTime(VcdReader* r, int64_t* time, int64_t* offset) {
  for (;;) {
    const int64_t at = ftello(r->stream);
    if (!readLine(r)) return 0;
    if (isTimeLine(r->line, time)) {
      *offset = at;
      return 1;
    }
  }
}

VcdReader* openVcd(const std::string& path, std::string* error) {
  auto* r = new VcdReader;
  r->stream = std::fopen(path.c_str(), "r");
  struct stat st;
  if (!r->stream || fstat(fileno(r->stream), &st) != 0) {
    *error = "Can't open " + path + " for read";
    delete r;
    return nullptr;
  }
  const size_t capacity = static_cast<size_t>(st.st_size / kVcdChunk) + 1;
  int64_t time = 0, offset = 0;
  while (r->index.size() < capacity && nextTime(r, &time, &offset)) {
    r->index.push_back({time, offset});
    const int64_t land = ftello(r->stream) + kVcdChunk;
    if (land >= st.st_size) break;
    // Land 1,000,000 bytes further on and skip the rest of the line landed
    // in, so that no piece of a line is taken for a time line.
    if (fseeko(r->stream, land - 1, SEEK_SET) != 0) break;
    if (std::getc(r->stream) != '\n') readLine(r);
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
    fseeko(r->stream, r->index[k].offset, SEEK_SET);
    int64_t scanTime = 0, t = 0;
    char found = 'u';
    int64_t foundTime = 0;
    while (readLine(r)) {
      if (isTimeLine(r->line, &t)) {
        if (t > limit) break;
        scanTime = t;
      } else if (isChangeOf(r->line, key)) {
        found = r->line[0];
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
  fseeko(r->stream, r->index[chunkNumber(r, time)].offset, SEEK_SET);
  int64_t t = 0, offset = 0;
  while (nextTime(r, &t, &offset)) {
    if (t >= time) {
      *found = t;
      r->currentTime = t;
      return ftello(r->stream);
    }
  }
  return -1;
}

int nextEvent(VcdReader* r, const std::string& key, char* value, int64_t* changeTime) {
  int64_t t = 0;
  while (readLine(r)) {
    if (isTimeLine(r->line, &t)) {
      r->currentTime = t;
    } else if (isChangeOf(r->line, key)) {
      *value = r->line[0];
      *changeTime = r->currentTime;
      return 1;
    }
  }
  return 0;
}

void KypDeleteVcd(VcdReader* r) { delete r; }
