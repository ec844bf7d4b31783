// Labels and bursts: names attached to pattern rows. A label names one row
// of the main pattern or of a subroutine; a burst names the stretch of the
// main pattern from its first row to the row before the next burst (its
// end entry is kept up to date on every burst insertion). Label names are
// identifiers; names are compared ignoring case, and labels and burst
// begins share one set of names. The entries live in the store's label
// table, saved with the database.
//
// Row address: labels (row id, key, method, subroutine), bursts (row id,
// key, method) in the main pattern. A row id other than -1 (class 4) names
// the row; with -1 the key and method find it in the subroutine and the
// key is completed. No such row: status 5.
#pragma once

#include "tester/pif/pif.h"
#include "tester/wdb/pattern.h"

// Attaches a new label to the row; 1/0 (9 for a null or empty name, 5, 6;
// other refusals leave the status alone: row 0 of the main pattern, a row
// that already has a label or burst begin, a name that is no identifier or
// names an entry attached to a row).
int PIFlabelInsert(PIFdbHandle db, const char* name, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// Renames the row's label; 1/0 (9, 5, 6).
int PIFlabelSetName(PIFdbHandle db, const char* name, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// Stores a copy of the text with the row's label; 1/0 (10 for null).
int PIFlabelSetMicroCode(PIFdbHandle db, const char* text, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// New copies (caller frees with std::free) or null.
char* PIFlabelInqName(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
char* PIFlabelInqMicroCode(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// 1 when the label had micro-code text and it was removed, else 0.
int PIFlabelRemoveMicroCode(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// 1 when the row carries a label, else 0.
int PIFlabelExists(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// 1 when the row's label was removed, else 0.
int PIFlabelRemove(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);

// The same for burst begins; inserting recomputes every burst's end.
int PIFburstInsert(PIFdbHandle db, const char* name, PIFobjId row, WDBkey* key, int method);
int PIFburstSetName(PIFdbHandle db, const char* name, PIFobjId row, WDBkey* key, int method);
int PIFburstSetMicroCode(PIFdbHandle db, const char* text, PIFobjId row, WDBkey* key, int method);
char* PIFburstInqName(PIFdbHandle db, PIFobjId row, WDBkey* key, int method);
char* PIFburstInqMicroCode(PIFdbHandle db, PIFobjId row, WDBkey* key, int method);
int PIFburstRemoveMicroCode(PIFdbHandle db, PIFobjId row, WDBkey* key, int method);
int PIFburstExists(PIFdbHandle db, PIFobjId row, WDBkey* key, int method);
// Removes the row's burst begin and then the burst's end entry; 1/0.
int PIFburstRemove(PIFdbHandle db, PIFobjId row, WDBkey* key, int method);
