// State formats and radixes: values of signals, busses and groups written
// into pattern rows from text and read back as text in binary (0), octal
// (1), decimal (2), hexadecimal (3) or through the object's value symbol
// table (4); objects mapped to their pattern columns; display widths; and
// state-event waveform states rendered in the same radixes. Text results
// live in one module-owned buffer that the next call overwrites.
#pragma once

#include "tester/wdb/idlist.h"

struct WDBsignalRec;
struct WDBpatternRow;

// The default state character string (code = position) and its form with
// a blank for code 0.
extern const char DefaultPatMap[];
extern const char WmMap[];

// Columns of the scalars of `objects` whose direction is bidirectional or
// equals side (0 input, 1 output); -1 for a scalar without a column. 0/-2.
int WDBfmtMapGrp(int slot, const WDBidList* objects, int side, WDBidList* columns);
// The same, giving selected scalars without a column one first.
int WDBfmtMapGrpAlloc(int slot, const WDBidList* objects, int side, WDBidList* columns);
int WDBfmtMapSig(int slot, int id, int side, WDBidList* columns, int alloc);
// How many of the n signals are bidirectional or have direction side.
int WDBfmtNumSigs(int slot, const int* ids, int n, int side);

// Writes text into the listed columns of a row buffer; 0 or -2 (columns
// written before a refusal stay written).
int WDBfmtPut(int slot, const WDBidList* columns, WDBpatternRow* row, const char* text, int radix,
              const WDBsignalRec* record, int side, const char* map);
// Fetches row `rowNumber` of a subroutine (-1 main), writes, writes back.
int WDBfmtSet(int slot, int subroutine, const WDBidList* columns, int rowNumber, const char* text, int radix,
              const WDBsignalRec* record, int side, const char* map);
// The listed columns of a row as text (swap exchanges codes 1 and 2).
const char* WDBfmtGet(int slot, const WDBidList* columns, const WDBpatternRow* row, int radix,
                      const WDBsignalRec* record, int side, const char* map, int swap);
// The same for row `rowNumber`; null for a missing or loop row.
const char* WDBfmtInq(int slot, int subroutine, const WDBidList* columns, int rowNumber, int radix,
                      const WDBsignalRec* record, int side, const char* map);
// Renders n state codes (most significant first).
const char* WDBfmtRadix(int slot, const unsigned char* states, int n, int radix, const WDBsignalRec* record,
                        int side, const char* map);
// Characters of a rendering of n states.
int WDBfmtWidth(int slot, int n, int radix, const WDBsignalRec* record, int side);
// Renders n state-event characters (at most 16384).
const char* WaveFmtRadix(int slot, const char* events, int n, int radix, const WDBsignalRec* record,
                         const char* map);
const char* SEFfmtRadix(const char* events, int n, int radix, const char* map);

// Display radix of a signal, bus, group, mux or scan element: set 1/0,
// inquire the radix or 5 (status 1, 5, 6).
int WDBsetRadix(unsigned slot, int id, int radix);
int WDBinqRadix(unsigned slot, int id);
