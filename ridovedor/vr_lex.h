// The structural Verilog reader's scanner: cuts a file's text into tokens
// (longest match, the earlier rule winning a tie), keeps the reader's offset
// and line up to date, and skips comments, white space and directives.
#pragma once

#include <cstdint>
#include <string>

namespace rv {

enum class Tk {
  Eof,
  Name,       // identifier, escaped identifier (without the backslash) or system name
  Udp,        // the same spellings, for a primitive defined earlier in the run
  Dec,        // decimal number (an optional sign belongs to it)
  Based,      // based number
  Real,       // real number
  String,     // the text between double quotes
  Kw,         // keyword (text: its spelling)
  Gate,       // gate keyword (text: its spelling)
  StartIgnore,
  EndIgnore,
  CellDefine,
  EndCellDefine,
  Char,       // one of # ( ) , . : ; = @ [ ] { } ~ ^ ? < / - + * & % !
  Other,      // any other character or operator
};

struct Token {
  Tk kind = Tk::Eof;
  const char* text = "";  // keyword texts are static; others live in the reader's arena
  char ch = 0;            // for Tk::Char
  std::int64_t pos = 0;   // offset of the first character
  bool is(char c) const { return kind == Tk::Char && ch == c; }
  bool kw(const char* k) const;
  bool ident() const { return kind == Tk::Name || kind == Tk::Udp || kind == Tk::Gate; }
  bool number() const { return kind == Tk::Dec || kind == Tk::Based || kind == Tk::Real; }
};

class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}
  // The next token; Tk::Eof at the end. A match over 8,191 characters ends
  // the process: "token too large, exceeds YYLMAX", exit status 2.
  Token next();

 private:
  void check_length(std::size_t len) const;
  void advance(std::size_t len);
  const std::string& s_;
  std::size_t pos_ = 0;
};

}  // namespace rv
