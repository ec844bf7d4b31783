// Iterators over ids. Built so far: the scan-run iterator of a pattern row
// (the row's first run, then each run's next link in wdb.rd) and the
// stepping operations; the class and member iterators over scan elements
// come with the scan elements.
#pragma once

#include "lib/wdb/idlist.h"

struct WDBpatternRow;

struct WDBiterator {
  int kind;   // 0 walks the handles of a class, 1 walks a list
  int cls;    // object class iterated (4 scan runs ... 9 scan chains)
  WDBidList list;
  int position;
};

// The scan runs of a row, in link order (a private copy of the ids); null
// with status 1 (slot not open or without signals), 10 (null row), 21 (a
// run page that cannot be read, or links that run in a circle) or 2.
WDBiterator* WDBcreateScanRunIterator(int slot, const WDBpatternRow* row);
// The first / next id of the walk, -1 at the end.
int WDBfirst(int slot, WDBiterator* it);
int WDBnext(int slot, WDBiterator* it);
// Ids the walk yields; -1 with status 6 for classes other than 4 to 9.
int WDBiterationCount(int slot, WDBiterator* it);
// Frees the iterator; 1.
int WDBdeleteIterator(int slot, WDBiterator* it);
