// The file-name helpers and the banner line every floor of the core uses:
// "<base>.<ext>" names, plain names placed beside the output model, heap
// copies for file-name variables, and the program's banner line at the head
// of a log or an output file.
#pragma once

#include <cstdio>

// "<base>.<ext>" (or "<ext>" alone for a null base) in the one shared path
// buffer; each call overwrites the previous result (also sim_outmodelfile's).
char* sim_sysfile(const char* base, const char* ext);

// A plain file name (no leading ".", no "/") placed in the output model's
// directory when the output model name differs from the model name; null or
// empty names are returned unchanged. Result in the shared path buffer.
char* sim_outmodelfile(char* name);

// A heap copy of the name for a file-name variable: the current string is
// reused when it is long enough, else resized to the name's length + 5.
char* make_file_name(const char* name, char* current);

// Writes the program's banner line (identity, release, model, date).
void version_info_file(FILE* stream);
