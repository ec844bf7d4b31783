// Scan states (class 8): one 4-bit value per scan-state column (1 logic 0,
// 2 logic 1, 3 Z, 4 X, two columns a byte, column c in byte c >> 1, high
// nibble for odd c), optionally named, with a property list, stored one per
// page of the variable-page file wdb.st (run-length coded) behind a header
// page, a page of name-table runs and a page of names. Each open database
// keeps 32 states in a most-recently-used cache; dirty ones are written
// back when evicted, at save and at close. Part bit 0x80 of the container.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tester/wdb/wdb.h"

extern const WDBpartOps wdbScanStateOps;

// Part operations (0 or -2).
int wdbScanStateOpen(int db);
int wdbScanStateSave(int db, const char* dir);
int wdbScanStateClose(int db);
int wdbScanStateReload(int db);
int wdbScanStateDestroy(int db);
int wdbScanStateDeleteFile(const char* dir);
int wdbScanStateCopy(const char* toDir, const char* fromDir);

// States. Create: id or -1 (status 7 for a name in use). Delete/rename/
// set property: 0 or -2. Deleting a named state deletes the scan runs
// that use it.
int WDBscanStateCreate(int db, const char* name);
int wdbScanStateDelete(int db, int state);
int wdbScanStateRename(int db, int state, const char* newName);
int wdbScanStateInqByName(int db, const char* name);
// The name (valid until the state is renamed or deleted); null for an
// unnamed state or a failure.
const char* wdbScanStateInqName(int db, int state);
int wdbScanStateSetProp(int db, int state, int list);
int wdbScanStateInqProp(int db, int state);
// Number of named states; -1 (status 1) when the part is not open.
int wdbScanStateCount(int db);
// The first named state whose page lies above state's (0x08000000 starts).
int wdbScanStateNext(int db, int state);

// Values of a scan cell, register or group in a state, one byte 1..4 per
// cell in the order of the element's cells (depth first). 1 or 0.
int WDBsetStateValue(int db, int state, int element, const unsigned char* values);
int WDBclearStateValue(int db, int state, int element);
int WDBinqStateValue(int db, int state, int element, unsigned char* out);
// Text forms: radix 0 binary, 1 octal, 2 decimal, 3 hexadecimal, 4 the
// element's symbol table. Inq returns a malloc'd text (caller frees) or null.
int WDBsetStateFmt(int db, int state, int element, int radix, const char* text);
char* WDBinqStateFmt(int db, int state, int element, int radix);

// One cell by column (status 26 for a value outside 1..4); the read gives
// 6 with status 21 when the column cannot be reached.
int wdbScanStateSetCell(int db, int state, int column, int value);
int wdbScanStateInqCell(int db, int state, int column);

// The run-length coding of a value array (for readers and tests): the
// coded bytes, and the decoding into `cells` (false when the data would run
// past `cells` or the end mark is missing; *used = bytes consumed
// including the end mark).
std::vector<unsigned char> wdbScanStateEncode(const unsigned char* cells, size_t n);
bool wdbScanStateDecode(const unsigned char* data, size_t size, std::vector<unsigned char>* cells, size_t* used);
