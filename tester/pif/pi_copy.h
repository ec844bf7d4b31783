// Object copy: makes an existing object the copy of another object of the
// same class, within one database or (pattern rows and property lists)
// between two open databases, and inserts a copy of a row of one database
// into the main pattern of another. The destination keeps its id, name and
// place; what it describes is replaced by the source's. Property lists are
// never shared: the destination gets its own list with copies of the
// properties. A copy that fails half way keeps the steps already done.
#pragma once

#include "tester/pif/pif.h"

// Copies src onto dst (same class); 1/0 (5 for -1 ids or missing objects,
// 6 for different classes or a class without a copy, 3 for a predefined
// group as destination, 17 for rows of different types, 21 store failures).
// Copying an object onto itself changes nothing and succeeds.
int PIFobjCopy(PIFdbHandle db, PIFobjId dst, PIFobjId src);
// Copies a pattern row or property list of srcDb onto one of dstDb; the
// row's time plate and called subroutine are matched by name in dstDb (-1
// without a namesake). 1/0; the status is recorded in dstDb.
int PIFobjCopyBetweenWdbs(PIFdbHandle dstDb, PIFobjId dst, PIFdbHandle srcDb, PIFobjId src);
// Inserts a copy of row srcRow (row number) of srcDb's main pattern at row
// number dstRow of dstDb's main pattern; 1/0.
int PIFpatternRowCopy(PIFdbHandle dstDb, int dstRow, PIFdbHandle srcDb, int srcRow);
