// Keyed workspaces of the tester database: persistent tables of fixed-width
// records ordered by a key, with a current row. Workspace n (1..1024) is a
// pair of B-tree layer files on a name stem: the key tree (stem + "k") maps
// each key to a slot of the record file (stem + "d").
//
// Keys: key type 2 is a TIME key (hi, lo), stored as two integers; any other
// key type is a bit string of the key width in bits (bit i is bit (i-1) % 8,
// least significant first, of byte (i-1) / 8; bits past the width are
// cleared). Data types: 0 bit records of the width in bits, 1 byte records,
// 2 state-event characters packed two to a byte (codes below 16 only).
//
// Failing routines push one entry named after the routine with the error
// numbers 61-74 (see each routine) and return -2 (or 0 where stated).
// Process-wide state; one caller at a time.
#pragma once

#include <cstdint>

#include "tester/util/qrb_time.h"

inline constexpr int DP_MAX_WS = 1024;
inline constexpr int DP_MAX_PACKED = 8192;  // bytes of a packed state record

enum DPstate { DP_BITS = 0, DP_BYTES = 1, DP_STATES = 2, DP_FREE = 3, DP_RESERVED = 4 };

// A row address: kind 0 absolute (value n > 0: n-th row, -1: last row),
// 1 relative (value rows from the current row), 2 a TIME key (value hi,
// value2 lo), 3 a bit-string key at `key`. (The key pointer has its own
// member: a pointer does not fit the 32-bit value on every host.)
struct DProwAddress {
  int32_t kind;
  int32_t value;
  int32_t value2;
  unsigned char* key;
};

extern DProwAddress firstRow, lastRow, nextRow, prevRow, currRow;

// Once per process: row constants, EncodedToSEF, free slots, B-tree layer,
// the directory for temporary files.
void DPinit(const char* directory);
int DPinitialized();
// The directory recorded by DPinit.
const char* DPtempdir();
// Reserves the lowest free slot and returns its number; -1 when none.
int DPnextWs();
// Creates workspace `ws` (free or reserved) with new files on `stem`; key
// width in bits (ignored for TIME keys), data width in the data type's unit.
// Errors 61, 65, 66. 0 or -2.
int DPcreate(const char* stem, int ws, int keyType, int keyWidth, int dataType, int dataWidth);
int DPdupCreate(const char* stem, int ws, int keyType, int keyWidth, int dataType, int dataWidth);
int DPcreate2(const char* stem, int ws, int keyType, int keyWidth, int dataType, int dataWidth,
              int compressedKeys);
// Opens the existing files of a workspace, whose key and data types and widths
// must match the arguments.
// Error 73. 0 or -2.
int DPrestore(const char* stem, int ws, int keyType, int keyWidth, int dataType, int dataWidth);
// Closes the files and frees the slot (a reserved slot is just freed). Error 74.
int DPsave(int ws);
// Closes the files, keeping the slot's description.
int DPsaveNoClear(int ws);
// Closes and deletes the files, frees the slot. Error 64.
int DPdispose(int ws);
// Inserts a record under a key (kind 2 or 3); it becomes the current row.
// Errors 68, 69.
int DPinsert(int ws, DProwAddress row, const void* data);
// Overwrites the addressed row's record. Error 72.
int DPreplace(int ws, DProwAddress row, const void* data);
// Deletes count rows from the addressed one on. Error 63.
int DPdelete(int ws, DProwAddress row, int count);
// Makes the addressed row current and reads its record into data; the key
// into *keyOut when given. 0; -1 for nextRow on the last row; -2 (error 71).
int DPposition(int ws, DProwAddress row, void* data, DProwAddress* keyOut);
// 1 when the key (kind 2 or 3) is present (it becomes current), else 0.
int DPkeyExists(int ws, DProwAddress row);
// Moves to the row and returns its key as a row address. Error 67.
DProwAddress DPgetKey(int ws, DProwAddress row);
// The first key not below the given one (else the last key): current row;
// returned as kind 2, or copied into row.key for a bit-string key. Error 67.
DProwAddress DPcloseKey(int ws, DProwAddress row);
// Rows; 0 for a free or reserved slot; -1 for a number outside 1..1024.
int DPlength(int ws);
int DPwsType(int ws);
int DPdataWidth(int ws);
int DPkeyWidth(int ws);
const char* DPwsName(int ws);
// The key tree's duplicates flag; a number outside 1..1024 is an internal
// error (assertion report, exit status 1).
int DPwsDups(int ws);
void* DPalloc(int size);
void DPfree(void* p, int size);
