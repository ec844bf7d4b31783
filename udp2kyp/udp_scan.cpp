// The copying scanner of udp2kyp (see udp_scan.h).
#include "udp2kyp/udp_scan.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/vcmsg/vcmsg.h"
#include "udp2kyp/udp_verout.h"
#include "udp_gram.h"

namespace udp {

namespace {

struct Scanner {
  ScanState state = SCAN_COPY;
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  std::vector<int> pushed;  // look-ahead pushed back, last pushed read first
  std::string text;         // current token
  std::string lastIdent;
  std::string lastEdge;
  bool prevWord = false;    // copy state: the byte copied last belongs to a word
  bool capture = false;     // inside a primitive: its bytes are kept in `raw`
  std::string raw;          // the open primitive's own text, from "primitive" on
};

Scanner sc;

int nextc() {
  int c;
  if (!sc.pushed.empty()) {
    c = sc.pushed.back();
    sc.pushed.pop_back();
  } else {
    c = sc.in ? std::getc(sc.in) : EOF;
  }
  if (c == '\n') ++vc::yylineno;
  if (sc.capture && c != EOF) sc.raw.push_back(static_cast<char>(c));
  return c;
}

void unputc(int c) {
  if (c == EOF) return;
  if (c == '\n') --vc::yylineno;
  if (sc.capture && !sc.raw.empty()) sc.raw.pop_back();
  sc.pushed.push_back(c);
}

void put(int c) {
  if (sc.out) std::putc(c, sc.out);
}

void puts_(const char* s) {
  if (sc.out) std::fputs(s, sc.out);
}

bool bWordChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

bool bBlank(int c) {
  return c == ' ' || c == '\t' || c == '\b' || c == '\f' || c == '\r' || c == '\n';
}

[[noreturn]] void vTooLong() {
  std::printf("Input string too long, limit %d\n", kTokenLimit);
  std::fflush(stdout);
  std::exit(1);
}

void vAppendToken(int c) {
  sc.text.push_back(static_cast<char>(c));
  if (sc.text.size() >= static_cast<size_t>(kTokenLimit)) vTooLong();
}

// The rest of a block comment after "/*"; nested openings close pair by
// pair. With `copy` the whole comment, "/*" included, goes to the output.
// End of input inside the comment is fatal.
void skipcommentblock(bool copy) {
  if (copy) puts_("/*");
  int depth = 0;
  for (;;) {
    int c = nextc();
    if (c == EOF) {
      std::fflush(stdout);
      std::fprintf(stderr, "Fatal error: file %s, line %d\n%s\n", "udp_scan.cpp", __LINE__,
                   ("incomplete comment (" + std::to_string(vc::yylineno) + ")\n").c_str());
      std::exit(1);
    }
    if (copy) put(c);
    if (c == '/') {
      int d = nextc();
      if (d == '*') {
        if (copy) put(d);
        ++depth;
      } else {
        unputc(d);
      }
    } else if (c == '*') {
      int d = nextc();
      if (d == '/') {
        if (copy) put(d);
        if (depth == 0) return;
        --depth;
      } else {
        unputc(d);
      }
    }
  }
}

// The rest of a line comment after "//", up to and including the newline.
void skip_linecomment(bool copy) {
  if (copy) puts_("//");
  for (;;) {
    int c = nextc();
    if (c == EOF) return;
    if (copy) put(c);
    if (c == '\n') return;
  }
}

// Tries to read "rimitive" followed by a non-word byte after a 'p'; pushes
// everything back when it does not match.
bool bMatchPrimitive() {
  static const char kRest[] = "rimitive";
  std::vector<int> got;
  for (const char* p = kRest; *p; ++p) {
    int c = nextc();
    got.push_back(c);
    if (c != *p) {
      for (auto it = got.rbegin(); it != got.rend(); ++it) unputc(*it);
      return false;
    }
  }
  int c = nextc();
  unputc(c);
  if (c != EOF && bWordChar(c)) {
    for (auto it = got.rbegin(); it != got.rend(); ++it) unputc(*it);
    return false;
  }
  return true;
}

int iCopyState() {
  for (;;) {
    int c = nextc();
    if (c == EOF) return 0;
    if (c == 'p' && !sc.prevWord && bMatchPrimitive()) {
      sc.text = "primitive";
      sc.state = SCAN_HEADER;
      sc.capture = true;
      sc.raw = "primitive";
      sc.prevWord = true;
      return PRIMITIVE;
    }
    if (c == '/') {
      int d = nextc();
      if (d == '*') {
        skipcommentblock(true);
        sc.prevWord = false;
        continue;
      }
      if (d == '/') {
        skip_linecomment(true);
        sc.prevWord = false;
        continue;
      }
      unputc(d);
      put(c);
      sc.prevWord = false;
      continue;
    }
    if (c == '"') {
      // A string is copied as text: comment openers and keywords inside it
      // mean nothing.
      put(c);
      for (;;) {
        int d = nextc();
        if (d == EOF) break;
        put(d);
        if (d == '\\') {
          int e = nextc();
          if (e == EOF) break;
          put(e);
          continue;
        }
        if (d == '"' || d == '\n') break;
      }
      sc.prevWord = false;
      continue;
    }
    if (c == '\\') {
      // An escaped identifier is one word up to white space.
      put(c);
      for (;;) {
        int d = nextc();
        if (d == EOF) break;
        if (bBlank(d)) {
          unputc(d);
          break;
        }
        put(d);
      }
      sc.prevWord = true;
      continue;
    }
    put(c);
    sc.prevWord = bWordChar(c);
  }
}

// Skips blanks and comments of the header and table states; returns the
// first byte of the next token (EOF at the end).
int iSkipBlanks() {
  for (;;) {
    int c = nextc();
    if (c == EOF) return EOF;
    if (bBlank(c)) continue;
    if (c == '/') {
      int d = nextc();
      if (d == '*') {
        skipcommentblock(false);
        continue;
      }
      if (d == '/') {
        skip_linecomment(false);
        continue;
      }
      unputc(d);
    }
    return c;
  }
}

int iSingle(int c) {
  sc.text.assign(1, static_cast<char>(c));
  return c;
}

int iHeaderState() {
  int c = iSkipBlanks();
  sc.text.clear();
  if (c == EOF) return 0;
  if (c == '1') {
    int q = nextc();
    if (q == '\'') {
      int b = nextc();
      if (b == 'b') {
        int v = nextc();
        if (v == '0' || v == '1' || v == 'x') {
          sc.text = std::string("1'b") + static_cast<char>(v);
          return v;
        }
        unputc(v);
      }
      unputc(b);
    }
    unputc(q);
    return iSingle(c);
  }
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
    vAppendToken(c);
    for (;;) {
      int d = nextc();
      if (d != EOF && bWordChar(d)) {
        vAppendToken(d);
        continue;
      }
      unputc(d);
      break;
    }
    const std::string& t = sc.text;
    if (t == "input") return INPUT;
    if (t == "output") return OUTPUT;
    if (t == "reg") return REG;
    if (t == "initial") return INITIAL;
    if (t == "table") {
      sc.state = SCAN_TABLE;
      return TABLE;
    }
    if (t == "endprimitive") {
      // The module (or, when it was not converted, the primitive's own
      // text) takes the place of the primitive.
      sc.capture = false;
      vEndPrimitive(sc.raw);
      sc.raw.clear();
      sc.state = SCAN_COPY;
      sc.prevWord = true;
      return ENDPRIMITIVE;
    }
    sc.lastIdent = t;
    return IDENTIFIER;
  }
  if (c == '\\') {
    int d = nextc();
    if (d == EOF || bBlank(d)) {
      unputc(d);
      return iSingle(c);
    }
    vAppendToken(c);
    vAppendToken(d);
    for (;;) {
      int e = nextc();
      if (e == EOF || bBlank(e)) {
        unputc(e);
        break;
      }
      vAppendToken(e);
    }
    sc.lastIdent = sc.text;
    return IDENTIFIER;
  }
  return iSingle(c);
}

bool bEdgeLevel(int c) {
  return c == '0' || c == '1' || c == 'x' || c == 'X' || c == 'b' || c == 'B' || c == '?';
}

int iTableState() {
  int c = iSkipBlanks();
  sc.text.clear();
  if (c == EOF) return 0;
  if (c == 'e') {
    static const char kRest[] = "ndtable";
    std::vector<int> got;
    bool ok = true;
    for (const char* p = kRest; *p; ++p) {
      int d = nextc();
      got.push_back(d);
      if (d != *p) {
        ok = false;
        break;
      }
    }
    if (ok) {
      sc.text = "endtable";
      sc.state = SCAN_HEADER;
      return ENDTABLE;
    }
    for (auto it = got.rbegin(); it != got.rend(); ++it) unputc(*it);
    return iSingle(c);
  }
  if (c == '(') {
    int v = nextc();
    if (bEdgeLevel(v)) {
      int w = nextc();
      if (bEdgeLevel(w)) {
        int r = nextc();
        if (r == ')') {
          sc.text = std::string("(") + static_cast<char>(v) + static_cast<char>(w) + ")";
          if (v == '0' && w == '1') return 'r';
          if (v == '1' && w == '0') return 'f';
          if (v == '?' && w == '?') return '*';
          sc.lastEdge = sc.text;
          return EDGE;
        }
        unputc(r);
      }
      unputc(w);
    }
    unputc(v);
    return iSingle(c);
  }
  return iSingle(c);
}

}  // namespace

void lexinit() { sc.state = SCAN_COPY; }

void vStartScanFile(std::FILE* in, std::FILE* out) {
  sc.in = in;
  sc.out = out;
  sc.state = SCAN_COPY;
  sc.pushed.clear();
  sc.text.clear();
  sc.prevWord = false;
  sc.capture = false;
  sc.raw.clear();
  vc::yylineno = 1;
}

int iScanToken() {
  switch (sc.state) {
    case SCAN_COPY: return iCopyState();
    case SCAN_HEADER: return iHeaderState();
    case SCAN_TABLE: return iTableState();
  }
  return 0;
}

const char* pcTokenText() { return sc.text.c_str(); }
const char* pcLastIdent() { return sc.lastIdent.c_str(); }
const char* pcLastEdge() { return sc.lastEdge.c_str(); }
ScanState eScanState() { return sc.state; }

void vSyntaxError(const char* msg) { vc::yyerror(msg); }

}  // namespace udp
