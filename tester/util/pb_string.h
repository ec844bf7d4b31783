// String routines of the tester database library: case folding, copies,
// comparison without case, searching, bounded formatting into a shared
// buffer, word wrapping, right alignment, growing strings and escaping of
// signal names. Results in module buffers (PBformatStr, PBwrapStrIndented:
// 4096 characters, a longer result is cut) are overwritten by the next call.
#pragma once

#include <cstddef>

inline constexpr size_t PB_FORMAT_BUFFER = 4096;

// A growable string; `text` is owned (null when empty).
struct PBstrBuf {
  char* text;
  size_t size;  // allocated bytes
};

char* PBfoldstr(char* text);
char* PBlowerCaseStr(char* text);
char* PBupperCaseStr(char* text);
// Removes every white-space character in place.
char* PBstripstr(char* text);
const char* PBfindstr(const char* text, const char* pattern);
// Single forward scan: a mismatch restarts the pattern without rescanning.
int PBstrContains(const char* text, const char* pattern);
// A new copy (caller frees); null for null.
char* PBcopyStr(const char* text);
int PBstrcasecmp(const char* a, const char* b);
int PBcmpStrNoCase(const char* a, const char* b);
// sprintf into the module buffer, cut at 4095 characters.
const char* PBformatStr(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* PBwrapStr(const char* text, int width);
const char* PBwrapStrIndented(const char* text, int first_indent, int indent, int width);
// Right-aligns text in width characters ('<' + tail when longer); dest
// needs width + 1 bytes.
char* QRBrightStr(char* dest, const char* text, int width);
char* PBappendToStr(PBstrBuf* buf, const char* text, size_t min_size);
char* PBstrdcat(char** text, const char* more);
// Copies name with '\' before '#' and '\'; 0, or -2 when it does not fit.
int escapeSigName(const char* name, char* dest, int size);
