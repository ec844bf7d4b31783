/*
 * Copies a source file to an output while the caller replaces or adds text along the way. The
 * source's own read position is the shared cursor: seek sets it, copying and substituting advance
 * it, and printing leaves it alone. All output passes through write, which tracks the column and
 * records failures in a flag that lasts until the next successful open. close turns that flag into
 * its result, and commits the output itself unless a caller's set holds it.
 */
#include "ridovedor/filecopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ridovedor/log.h"

namespace rv {

int Filecopy::open(const char* source, const char* output, xpt_outset* set) {
  close();
  current_ = source;
  in_ = std::fopen(source, "rb");
  if (!in_) {
    Log::error("cannot open input file %s", source);
  } else {
    // Reached only with a readable source, so a missing input does not start an output.
    output_ = output;
    set_ = set ? set : &own_;
    out_ = set_->open(output_);
    if (!out_) Log::error("cannot open output file %s", output);
  }
  if (!in_ || !out_) {
    if (in_) std::fclose(in_);
    in_ = nullptr;
    out_ = nullptr;
    current_ = StrRef();
    return 0;
  }
  column_ = 0;
  failed_ = false;
  return 1;
}

int Filecopy::close() {
  int ok = 1;
  if (in_) std::fclose(in_);
  in_ = nullptr;
  if (out_) {
    if (!set_->close(out_)) failed_ = true;
    out_ = nullptr;
    // A caller's set is neither committed nor abandoned here; the 0 result tells its owner about
    // the failure.
    if (set_ == &own_ && !failed_ && !own_.commit()) failed_ = true;
    if (failed_) {
      if (set_ == &own_) own_.abandon();
      Log::error("cannot write output file %s", output_.c_str());
      ok = 0;
    }
  }
  current_ = StrRef();
  return ok;
}

void Filecopy::write(const char* s, std::size_t n) {
  if (!out_ || n == 0) return;
  if (std::fwrite(s, 1, n, out_) != n) failed_ = true;
  for (std::size_t i = 0; i < n; ++i) column_ = s[i] == '\n' ? 0 : column_ + 1;
  // Flushing on every call makes a buffered write error show up in failed_ at once.
  if (std::fflush(out_) != 0) failed_ = true;
}

void Filecopy::seek(std::int64_t offset) {
  if (!in_) return;
  if (offset < 0) {
    Log::error("Internal: Bad position in file %s", current_.c_str());
    return;
  }
  std::fseek(in_, static_cast<long>(offset), SEEK_SET);
}

// The offset counts from the start of the source, not from the cursor: at position 10, an offset
// of 25 copies 15 bytes. A stretch of 150000 bytes goes in reads of 65536, 65536 and 18928.
void Filecopy::copy_up_to(std::int64_t offset) {
  if (!in_ || !out_) return;
  if (offset < 0) {
    Log::error("Internal: Bad position in file %s", current_.c_str());
    return;
  }
  long pos = std::ftell(in_);
  if (pos < 0 || pos >= offset) return;
  std::vector<char> buf(64 * 1024);
  std::int64_t left = offset - pos;
  while (left > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buf.size())));
    std::size_t got = std::fread(buf.data(), 1, want, in_);
    write(buf.data(), got);
    if (got < want) break;
    left -= static_cast<std::int64_t>(got);
  }
}

void Filecopy::copy_up_to_end() {
  if (!in_ || !out_) return;
  std::vector<char> buf(64 * 1024);
  std::size_t got;
  while ((got = std::fread(buf.data(), 1, buf.size(), in_)) > 0) write(buf.data(), got);
}

void Filecopy::substitute(const char* text, int n) {
  if (!in_ || !out_) return;
  // Stops early at the end of the source; the text is still written. Replacing 4 characters by
  // "abc" moves the cursor by 4 but the column by 3, so print_blanks(1) realigns what follows.
  for (int i = 0; i < n && std::fgetc(in_) != EOF; ++i) {
  }
  print(text);
}

void Filecopy::print(const char* text) {
  if (text) write(text, std::char_traits<char>::length(text));
}

void Filecopy::print_blanks(int n) {
  if (n > 0) write(std::string(static_cast<std::size_t>(n), ' ').data(), static_cast<std::size_t>(n));
}

}  // namespace rv
