// Number and character access shared by the text-form readers and writers
// of the store: one interface over standard streams and compressed-file
// handles, so each text form is written once.
#pragma once

#include <cstdio>
#include <string>

namespace wdb {

class TextIn {
 public:
  virtual ~TextIn() = default;
  // Reads a decimal number after optional white space; false when none.
  virtual bool number(long* value) = 0;
  // The next byte, -1 at the end.
  virtual int get() = 0;
};

class TextOut {
 public:
  virtual ~TextOut() = default;
  // Writes the bytes; false on a short write.
  virtual bool put(const char* text, long count) = 0;
  bool line(long value);  // "<value>\n"
};

class FileIn final : public TextIn {
 public:
  explicit FileIn(FILE* f) : f_(f) {}
  bool number(long* value) override;
  int get() override;

 private:
  FILE* f_;
};

class CfIn final : public TextIn {
 public:
  explicit CfIn(int cf) : cf_(cf) {}
  bool number(long* value) override;
  int get() override;

 private:
  int cf_;
};

class FileOut final : public TextOut {
 public:
  explicit FileOut(FILE* f) : f_(f) {}
  bool put(const char* text, long count) override;

 private:
  FILE* f_;
};

class CfOut final : public TextOut {
 public:
  explicit CfOut(int cf) : cf_(cf) {}
  bool put(const char* text, long count) override;

 private:
  int cf_;
};

// A text held in memory: whole-file readers load the file once and parse
// it here, so a damaged file can never make a reader run past its end.
class StrIn final : public TextIn {
 public:
  explicit StrIn(const std::string& text) : s_(text) {}
  // fscanf("%ld") rules: white space, an optional sign, decimal digits; a
  // value outside long fails.
  bool number(long* value) override;
  int get() override { return pos_ < s_.size() ? static_cast<unsigned char>(s_[pos_++]) : -1; }
  int peek() const { return pos_ < s_.size() ? static_cast<unsigned char>(s_[pos_]) : -1; }
  // Skips white space (a "\n" in a scanf format).
  void skip_space();
  // A white-space delimited word of at most `limit` characters ("%s").
  bool word(std::string* out, size_t limit);
  bool at_end() const { return pos_ >= s_.size(); }
  size_t pos() const { return pos_; }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};

// Text collected in memory, written out in one piece.
class StrOut final : public TextOut {
 public:
  bool put(const char* text, long count) override {
    s_.append(text, static_cast<size_t>(count));
    return true;
  }
  std::string& text() { return s_; }

 private:
  std::string s_;
};

// Reads a whole file through the compressed-file layer (plain or
// container); false when it cannot be opened or read.
bool read_whole_cf(const char* path, std::string* out);
// Writes a whole file through the compressed-file layer under a new name in
// dir and renames it over dir/name (SafeFile); 0 or -2 with error 85 under
// `who`.
int write_whole_cf(const char* dir, const char* name, const std::string& text, const char* who);

// Reads a count line: a number in 0..limit followed by white space up to
// and including its line end; false otherwise.
bool read_count(TextIn& in, long limit, long* count);

}  // namespace wdb

struct WDBidList;

// The id-list text form on either kind of stream; the readers and writers of
// other text forms of the store (lists of id lists, namespace files) call
// these. `who` names the reader in pushed errors.
int read_id_list(WDBidList* list, wdb::TextIn& in, const char* who);
int print_id_list(const WDBidList* list, wdb::TextOut& out, bool ignore);
struct WDBidListList;
// The list-of-lists text form (tag and list with omission per list).
int read_list_list(WDBidListList* lists, wdb::TextIn& in);
int print_list_list(const WDBidListList* lists, wdb::TextOut& out);
