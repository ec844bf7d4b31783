// Iterators of the handle interface: walk every object of one class of a
// database (PIFiteratorCreate, First, Next until -1, Count, Delete), or the
// scan runs of one scan row (PIFscanRunIteratorCreate).
//
// Signals (class 0) are the members of "ALL" without the bits of buses,
// scan cells (5) the members of "ALLSCAN" that belong to no register, scan
// registers (6) the registers among them, groups (2) the named groups
// without the implicit ones; the others walk the store's tables. The list
// of each walk is the iterator's own copy, taken at creation, except for
// signals, scan cells and registers (their count is taken at the first
// First or Count), groups (the live group list), and subroutines and pins
// (Next continues after the current entry of the live table).
#pragma once

#include <vector>

#include "tester/pif/pif.h"

struct PIFiterator {
  int cls;
  std::vector<PIFobjId> ids;  // copied lists
  int position = 0;           // next position (list walks)
  int count = -1;             // members of "ALL"/"ALLSCAN", -1 until taken
  PIFobjId current = -1;      // subroutine and pin walks
  bool done = false;
};

// A new iterator over class cls (not 4, 10, 11 or above 17: status 6; a
// flag other than 0: 17); null on failure. Free it with PIFiteratorDelete.
PIFiterator* PIFiteratorCreate(PIFdbHandle db, int cls, int flag);
// An iterator over the scan runs of a scan row (class 10); null (17 for
// another row type, 5 for an unknown row).
PIFiterator* PIFscanRunIteratorCreate(PIFdbHandle db, PIFobjId row);
// The first id (restarts the walk) / the next id; -1 at the end (10 for a
// null iterator; Next: 21 for an iterator of a class that cannot be walked).
PIFobjId PIFiteratorFirst(PIFdbHandle db, PIFiterator* it);
PIFobjId PIFiteratorNext(PIFdbHandle db, PIFiterator* it);
// Ids a full walk yields, computed anew; -1 (10 for null, 21 for a class
// that cannot be walked).
int PIFiteratorCount(PIFdbHandle db, PIFiterator* it);
// Frees the iterator; 1, or 0 with status 10 for null.
int PIFiteratorDelete(PIFdbHandle db, PIFiterator* it);
