// Value lookups in a value change dump (VCD) without holding the file.
//
// Opening records the offset of a time stamp about every 1,000,000 bytes;
// each search starts at the recorded entry nearest below the wanted time and
// reads the text again. Only time lines ("#<integer>") and scalar changes
// (a value character followed by the identifier code) are read; header and
// vector lines match no key. Lines have no length limit and times are
// 64-bit. The file is read in blocks of 64 KiB through the reader's own
// buffer (a seek inside the block in hand reads nothing), and only a
// regular file is opened: a device or FIFO (/dev/zero) would never end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VcdIndexEntry {
  int64_t time;
  int64_t offset;  // start of the time line
};

struct VcdReader {
  VcdReader() = default;
  ~VcdReader();
  VcdReader(const VcdReader&) = delete;
  VcdReader& operator=(const VcdReader&) = delete;

  int fd = -1;
  int64_t currentTime = 0;  // last time passed by a seek or a next-change search
  std::vector<VcdIndexEntry> index;
  std::string line;         // a line that runs past the block in hand
  std::vector<char> block;  // bytes of the file from blockStart
  int64_t blockStart = 0;   // file offset of block[0]
  size_t blockUsed = 0;     // bytes of `block` that hold file data
  size_t blockPos = 0;      // read position inside the block
};

// Bytes between index entries.
constexpr int64_t kVcdChunk = 1000000;

// A new reader with its index, or null with *error set ("Can't open %s for
// read", followed by ": " and the reason when the path is not a regular
// file; "Can't find start of event data").
VcdReader* openVcd(const std::string& path, std::string* error);

// The last change of `key` at or before `time`: 1 with its value character
// and time, or 0. Moves only the stream.
int eventBefore(VcdReader* r, const std::string& key, int64_t time, char* value, int64_t* changeTime);

// Positions the stream after the first time line at or after `time`; stores
// that time in *found and as current time and returns the stream position,
// or -1 when the file ends first.
int64_t seekToTime(VcdReader* r, int64_t time, int64_t* found);

// The next change of `key` from the stream position: 1 with value and time
// (time lines on the way set the current time), 0 at the end of the file.
int nextEvent(VcdReader* r, const std::string& key, char* value, int64_t* changeTime);

// Reads forward to the next time line: 1 with its time and the offset of its
// first character, 0 at the end of the file.
int nextTime(VcdReader* r, int64_t* time, int64_t* offset);

// The index entry a search for `time` starts from.
size_t chunkNumber(const VcdReader* r, int64_t time);

// Frees the reader with its index and closes the file.
void KypDeleteVcd(VcdReader* r);
