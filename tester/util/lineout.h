// Column line output: free text printed in lines of a fixed width, broken
// after a break character near the right margin, continuation lines
// indented. Text collects in one process-wide line buffer until a line end
// arrives or the line overflows, so a message may come in pieces.
// Defaults: width 72, indent 8, back-off 8, no continuation character, no
// upper case, break characters tab, blank, ',', ':' and ';'.
#pragma once

#include <cstdio>

// Replaces every setting; the text already collected stays.
void SetUpLineOut(int width, int indent, int continuation, int upper_case, const char* breaks,
                  int back_off);
// Adds text to the line, writing each completed line to the stream.
void LineOut(FILE* stream, const char* text);
// The same, but a broken line is followed by `prefix` on the next line
// instead of a continuation character.
void CommentLineOut(FILE* stream, const char* text, const char* prefix);
