// Pattern row formats: the states of a list of signals, buses and groups in
// one pattern row written and read as one value (state characters, octal,
// decimal, hexadecimal or a group's symbol table), and a caller-owned
// format cache holding the expanded column list for repeated calls.
#pragma once

#include "tester/pif/pif.h"
#include "tester/pif/pi_pattern.h"
#include "tester/wdb/idlist.h"

// The expanded form of the last signal list given with this cache: the
// scalar signals (store ids), their columns, and the side.
struct PIFfmtCache {
  WDBidList scalars;
  WDBidList columns;
  int side;
};

// A new empty format cache (free it with PIFdeleteFmtCache).
PIFfmtCache* PIFnewFmtCache(PIFdbHandle db);
// Frees a cache (null accepted) and, for a non-null one, empties the row
// key and row state caches; 1.
int PIFdeleteFmtCache(PIFdbHandle db, PIFfmtCache* cache);

// Writes `value` (radix 0-4; symbol group -1 or class 2; side 0 input, 1
// output; stateChars null for the default) into the columns of the
// signals in the row the key and method address in sub (-1 main). With
// signals null the cache's lists and side are used; with both, the cache
// is refilled. 1/0 (6, 10, 14, 5, 21).
int PIFpatternRowFmtPut(PIFdbHandle db, const PIFobjId* signals, int count, PIFobjId row, WDBkey* key, int method,
                        PIFobjId sub, const char* value, int radix, PIFobjId symbolGroup, int side,
                        const char* stateChars, PIFfmtCache* cache);
// The same columns rendered as a new text (caller frees with std::free);
// invert exchanges states 1 and 2 first. Null (6, 10, 14, 5, 21).
char* PIFpatternRowFmtGet(PIFdbHandle db, const PIFobjId* signals, int count, PIFobjId row, WDBkey* key, int method,
                          PIFobjId sub, int radix, PIFobjId symbolGroup, int side, const char* stateChars, int invert,
                          PIFfmtCache* cache);
// Renders count state codes as a new text (caller frees); null (6, 5, 10,
// 14, 21).
char* PIFpatternRowFmtRadix(PIFdbHandle db, const unsigned char* states, int count, int radix, PIFobjId symbolGroup,
                            int side, const char* stateChars);
// Characters needed to show count states in the radix; 0 (6, 5, 14).
int PIFpatternRowFmtWidth(PIFdbHandle db, int count, int radix, PIFobjId symbolGroup, int side);

// Appends the scalar signals of a bus or group (depth first, member order)
// to out as store ids; a signal appends itself, other classes nothing.
void pifAddScalarSignals(PIFdbHandle db, PIFobjId object, WDBidList* out);
