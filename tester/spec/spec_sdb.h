// SDB files: the text form of a spec-sheet instance.
//
// A file is a sequence of statements: "version specdatabase 0 1 0;", an
// optional title, the site and selection lists, one "sheet NAME { ... }"
// block per sheet (variable declarations with their item, description,
// measurement and selection attributes, then one "set NAME { ... }" block
// per spec set with one line per variable: expression text in quotes, or
// values, then limits "[min .. nom .. max]"), tester sheets with their
// resources, and a configuration block (shown columns, coordinates, the
// selected set of every sheet, and the view: sheet, set, site, selection).
//
// The reader is a scanner and a recursive parser of that grammar with the
// error recovery of its statement lists: a syntax error reports code 17 with
// the line number and the line's text, drops the offending token and resumes
// after the next ";" in the innermost list that takes errors (declarations,
// attributes, set lines, resources, configuration items); elsewhere it ends
// the parse. A file whose version is not 0 1 0 sets status bit 0x1000 (the
// caller then tries the older spec text reader).
//
// Reader and writer use process-wide state: one file at a time.
#pragma once

#include <cstdio>
#include <string>

#include "tester/spec/spec_variable.h"

inline constexpr int SPEC_STATUS_NOT_SDB = 0x1000;

// Reads the whole stream into in; returns SpecStatusMask (bit 0x1000 when
// the file carries no version 0 1 0).
SpecStatus ss_readSDBfile(SpecInstance* in, FILE* stream);
// Writes the whole instance to the stream and flushes it; returns in. A
// failed write or flush reports code 6 with the instance's path.
SpecInstance* ss_writeSDBfile(SpecInstance* in, FILE* stream);
// Remembers the sheet to show (sheet 0 instead of a tester sheet), its set,
// the current site and selection, and every sheet's selected set.
SpecStatus ss_saveConfig(SpecInstance* in);
// Selects every remembered sheet with its set, then the remembered sheet.
SpecStatus ss_restoreConfig(SpecInstance* in);
// Writes v's selection list ("        selection [min val ];") when v has
// defaults; returns the stream.
FILE* writeSelection(FILE* stream, SpecSymbol* v);
// Writes the text of the value (15 significant digits, trimmed) through
// format, which receives the text twice; returns the stream.
FILE* writeValue(FILE* stream, const char* format, double value, int kind);

// The scanner and parser (for tests and the older reader).
FILE* c_ss_dbrestartLex(FILE* stream);
int c_ss_dblex();
int c_ss_dbparse();
void c_ss_dberror(const char* message);
int c_ss_dbwrap();
// The text of the line being read and its number (1 first).
extern std::string c_ss_dbline;
extern int c_ss_dblineno;

// The text forms the writer uses (shared by writer and tests).
std::string SpecSdbValueText(double value, int kind);
std::string SpecSdbSelectionText(SpecSymbol* v);
