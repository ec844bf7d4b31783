// The older spec text reader: line-oriented SPEC files (one assignment
// "name = value ! description" per line, "!", "*" and "/* */" comments,
// and the directives #ifdef/#if/#elif NAME (select or add a spec set),
// #else, #endif (back to the default set) and #include "file"). Fills the
// current sheet (renamed "Global"); on success the instance's path loses its
// extension and gains ".sdb", which is opened for writing (mode "w") so the
// next save writes the sheet as an SDB file. `ss_open` falls back to it when
// the SDB reader sets status bit 0x1000.
#pragma once

#include <cstdio>

#include "tester/spec/spec_variable.h"

// Lines are read in pieces of this many characters; directive words, set
// names and include names are limited as below (longer ones are reported
// and skipped, never cut into another name).
inline constexpr int SPEC_TEXT_PIECE = 255;
inline constexpr int SPEC_TEXT_DIRECTIVE = 9;
inline constexpr int SPEC_TEXT_SETNAME = 99;
inline constexpr int SPEC_TEXT_INCLUDE = 100;

// Reads the SPEC text of stream (the instance's path names it) into the
// instance; returns SpecStatusMask.
SpecStatus ss_readSPECfile(SpecInstance* in, FILE* stream);
