// Iterators over ids: over every object of a scan class (kind 0, reading
// the store at each step), over the members or scan cells of a scan
// element and over the scan runs of a pattern row (kind 1, private copies
// of the ids).
#pragma once

#include "tester/wdb/idlist.h"

struct WDBpatternRow;

struct WDBiterator {
  int kind;   // 0 walks the handles of a class, 1 walks a list
  int cls;    // object class iterated (4 scan runs ... 9 scan chains)
  WDBidList list;
  int position;
};

// Every object of class 5..9 (8: the named scan states in page order);
// classes 12 and above yield nothing; 0..4, 10, 11, -1: status 6, null.
WDBiterator* WDBcreateClassIterator(int slot, int cls);
// The members of a scan register, group or chain (flatten: its scan cells
// at any depth); null with status 5, 6 or 2.
WDBiterator* WDBcreateMemberIterator(int slot, int id, int flatten);
// The scan runs of a row, in link order (a private copy of the ids); null
// with status 1 (slot not open or without signals), 10 (null row), 21 (a
// run page that cannot be read, or links that run in a circle) or 2.
WDBiterator* WDBcreateScanRunIterator(int slot, const WDBpatternRow* row);
// The first / next id of the walk, -1 at the end.
int WDBfirst(int slot, WDBiterator* it);
int WDBnext(int slot, WDBiterator* it);
// Ids the walk yields; -1 with status 6 for classes other than 4 to 9.
int WDBiterationCount(int slot, WDBiterator* it);
// Frees the iterator; 1, or 0 with status 10 for a null iterator.
int WDBdeleteIterator(int slot, WDBiterator* it);
