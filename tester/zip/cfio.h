// File handle layer of the tester database: one small integer handle per
// open file, whether it is a plain file or a compressed container (cfile.h).
// New files are containers unless QRB_COMPRESSION_OFF is set (read once);
// existing files open as containers when they are containers, plain
// otherwise. Entries pushed by this layer use the routine name "cfio";
// a bad handle gives "Bad cfile descriptor" and -1.
#pragma once

#include <cstdint>
#include <cstdio>

// type 0: create or empty a plain file; 1: a new file (a container unless
// compression is off); 2: an existing file for update. A handle or -1.
int cfopen(const char* path, int type);
int cfclose(int handle);
int cfdestroy(int handle);
int cftruncateclose(int handle, long length);
long cfread(int handle, void* buffer, long count);
long cfwrite(int handle, const void* buffer, long count);
int cfseek(int handle, long offset, int whence);
long cftell(int handle);
int cfflush(int handle);
int cfgetc(int handle);
int cfputc(int c, int handle);
// Formatted input with exactly `count` (1..10) pointer arguments. On a
// container it reads at most 512 bytes ahead and consumes nothing when the
// conversion stops before the end of the format. A format too long for the
// 512-byte copy plus "%n" is refused ("Bad cfscanf format").
int cfscanf(int handle, int count, const char* format, ...);
FILE* cfgetfp(int handle);
int cfeof(int handle);
