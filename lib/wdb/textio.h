// Number and character access shared by the text-form readers and writers
// of the store: one interface over standard streams and compressed-file
// handles, so each text form is written once.
#pragma once

#include <cstdio>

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
