// Line reader for text files of the tester database library.
//
// PBreadTextLine delivers one line at a time without trailing white space and
// with exactly one line end; lines have any length. In interpret mode '#'
// starts a comment, '\' makes the next character plain, a '\' followed only
// by white space joins the next physical line (as one blank), and lines with
// nothing but white space are skipped. A last line without a line end is
// delivered like any other. The reader keeps the physical line number and the
// raw text of the lines for messages, and feeds QRBprogressKludge.
#pragma once

#include <cstdio>

// Opens the file for reading; null with error 81 pushed.
FILE* PBopenTextFile(const char* path, const char* mode, int interpret);
// Length of the line including its line end (>= 1), -1 at the end, -2 on an
// error. *line and *comment point into buffers valid until the next call.
int PBreadTextLine(FILE* stream, char** line, char** comment);
int PBgetTextLineNumber(FILE* stream);
int PBcloseTextFile(FILE* stream);
// PBerrorLine of the path, line number and raw text of the last line read.
const char* PBtextErrorLine(FILE* stream);
// "(path) line N:\n<raw line>\n....^" pointing at character `index` of the
// last line delivered; a new text the caller frees.
char* QRBtextError(FILE* stream, int index);
