// Scan objects of the handle interface: scan cells, registers, groups and
// chains, scan states and their values, scan runs of scan rows, and the
// scan-row operations (scan-cycle count, the parallel waveform of one scan
// cycle, replacing a scan row by plain rows). Scan object ids (classes 5 to
// 10) are the store's ids unchanged; the store records its statuses (5, 6,
// 7, 9, 10, 14, 16, 17, 18, 19, 26) and this layer checks classes first
// (status 6).
#pragma once

#include "tester/pif/pif.h"
#include "tester/wdb/pattern.h"

// New elements: the id, or -1.
PIFobjId PIFscanCellCreate(PIFdbHandle db, const char* name);
// Cells "NAME[bit]" from first to last bit (0 to 32767, either order).
PIFobjId PIFscanRegisterCreate(PIFdbHandle db, const char* name, int first, int last, int value);
PIFobjId PIFscanGroupCreate(PIFdbHandle db, const char* name, int value);
// Signals -1 or class 0 (else 6); in: input/bidirectional, out:
// output/bidirectional (16).
PIFobjId PIFscanChainCreate(PIFdbHandle db, const char* name, PIFobjId in, PIFobjId out);
// The register holding a cell; -1.
PIFobjId PIFscanCellInqParent(PIFdbHandle db, PIFobjId cell);
// Chain signals: setters 1/0 (chain class 9, signal class 0: else 6).
int PIFscanChainSetInSignal(PIFdbHandle db, PIFobjId chain, PIFobjId signal);
int PIFscanChainSetOutSignal(PIFdbHandle db, PIFobjId chain, PIFobjId signal);
PIFobjId PIFscanChainInqInSignal(PIFdbHandle db, PIFobjId chain);
PIFobjId PIFscanChainInqOutSignal(PIFdbHandle db, PIFobjId chain);

// A new scan state (name may be null), every cell reading 4 ("X"); -1.
PIFobjId PIFscanStateCreate(PIFdbHandle db, const char* name);
// Values of a cell, or of each cell of a register or group in member order,
// one byte a cell (1 "0", 2 "1", 3 "Z", 4 "X"). The caller's array holds
// one byte per cell of the element. 1/0.
int PIFscanStateSetValue(PIFdbHandle db, PIFobjId state, PIFobjId element, const unsigned char* values);
int PIFscanStateClearValue(PIFdbHandle db, PIFobjId state, PIFobjId element);
int PIFscanStateInqValue(PIFdbHandle db, PIFobjId state, PIFobjId element, unsigned char* values);
// Text forms in radix 0 binary, 1 octal, 2 decimal, 3 hex, 4 symbol table
// (above 4: status 12); the inquiry gives a new text (caller frees).
int PIFsetStateFmt(PIFdbHandle db, PIFobjId state, PIFobjId element, int radix, const char* text);
char* PIFinqStateFmt(PIFdbHandle db, PIFobjId state, PIFobjId element, int radix);

// A run (type 0 in, 1 out, 2 both) appended to a scan row's runs; -1.
PIFobjId PIFscanRunCreate(PIFdbHandle db, PIFobjId row, int type, PIFobjId chain, PIFobjId state);
int PIFscanRunSetType(PIFdbHandle db, PIFobjId run, int type);
// -1 for another class, 3 when the run cannot be read.
int PIFscanRunInqType(PIFdbHandle db, PIFobjId run);
int PIFscanRunSetScanState(PIFdbHandle db, PIFobjId run, PIFobjId state);
PIFobjId PIFscanRunInqScanState(PIFdbHandle db, PIFobjId run);
int PIFscanRunSetScanChain(PIFdbHandle db, PIFobjId run, PIFobjId chain);
PIFobjId PIFscanRunInqScanChain(PIFdbHandle db, PIFobjId run);

// Scan-cycle count of a scan row; -1 for another row type or on failure.
int PIFpatternRowInqScanCycles(PIFdbHandle db, PIFobjId row);
// Fills dest's columns with the waveform of scan cycle `cycle` (dest is not
// written back); 1/0, -1 for a failed class check.
int PIFpatternRowStateToWaveform(PIFdbHandle db, PIFobjId row, int cycle, PIFobjId dest);
// Replaces the scan row at key (row number) of sub by one vector row per
// scan cycle; *count gets the cycle count. 1/0, -1 for a failed class check.
int PIFpatternRowConvertToWaveform(PIFdbHandle db, PIFobjId sub, PIFobjId row, WDBkey* key, int* count);
