// SRF record files: self-describing text tables. A file holds tables, each
// introduced by a template line ("#%" and the column names) and followed by
// one record per line; '#' lines are comments. Column names come from the
// keyword table installed with SRF_setKwd: position i owns the attribute bit
// 1 << i (positions 31 and up share bit 31); names match without case.
//
// Record lines: '#' not preceded by '\' starts a comment; a field starting
// with '"' is quoted ('\' makes the next '"' or '\' plain); otherwise a word,
// or the rest of the line for the last column; an unquoted "-" is an absent
// attribute. A '\' followed only by white space joins the next line.
// Lines of more than 32 fields, unterminated quotes and unknown or doubled
// column names are reported against their line and make the parse return 0.
// One input and one output at a time; misuse ends the process (error_exitf).
#pragma once

#include <cstdint>
#include <cstdio>

struct SRFitem {
  uint32_t attr;
  const char* value;  // not owned
};

struct SRFrecord {
  uint32_t mask;
  int count;
  SRFitem* items;
  int capacity;
};

inline constexpr int SRF_MAX_ITEMS = 32;

// A handler applies to records holding all bits of `mask`; returns non-zero
// to accept. A list ends with mask 0.
struct SRFhandler {
  uint32_t mask;
  int (*callback)(SRFrecord* record);
};

void SRF_setKwd(const char* const* keywords);
// Called with the column names of each template line; 0 skips the table.
void SRF_setNotifyRd(int (*notify)(const char* const* names));
// Receives each reader message instead of standard error; non-zero stops.
void SRF_setErrorHandler(int (*handler)(const char* text));
// Reads the file; `default_template` (bits ended by 0, or null) serves the
// records before the first template line. 1 when all was valid and accepted.
int SRF_parseFile(const char* path, const SRFhandler* handlers, const uint32_t* default_template);

const char* SRF_valueOfAttr(const SRFrecord* record, const char* name);
const char* SRF_nextAttr(const SRFrecord* record, const char* name);
// Sets (text not copied) or, with null, removes the attribute; 1 or 0.
int SRF_setValueOfAttr(SRFrecord* record, const char* name, const char* value);
void SRF_newTpl(SRFrecord* record);
void SRF_clearTpl(SRFrecord* record);

// Messages against the current input line.
void SRF_note(const char* kind, const char* message);
void SRF_noteError(const char* message);
void SRF_userError(const char* message);
void SRF_userNote(const char* message);
void SRF_userWarning(const char* message);

// Writer: 1 when opened (null path: standard output).
int SRF_openSrf(const char* path);
// Closes the output (unless standard output); 1, or 0 when a write or the
// close failed.
int SRF_closeSrf();
FILE* SRF_outputFp();
void SRF_setAttrMask(uint32_t mask);
// Writes one record (a template line first when the mask changed); 1, or 0
// when a value holds a line end.
int SRF_putTpl(const SRFrecord* record);
int SRF_putTplOrdered(const SRFrecord* record, const char* const* names);
void SRF_forceNewRd(uint32_t mask, const SRFrecord* record);
void SRF_forceNewRdOrdered(uint32_t mask, const SRFrecord* record, const char* const* names);
void SRF_comment(const char* text);
