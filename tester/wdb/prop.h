// Property lists: pairs of a property type and an optional value text,
// grouped in lists addressed by id. The list file wdb.l is a paged file of
// 8-byte pages (page n = list n: head offset, in-use byte); the value file
// wdb.v (compressed-file layer) holds the texts and 20-byte property
// records, chained per list. Part bit 0x1 of the container.
#pragma once

#include "tester/wdb/wdb.h"

struct WDBproperty {
  int type;
  char* value;  // null for none
};

// A new list id, -1 when no page can be had.
int WDBpropListNew(int slot);
// Frees a list (its records stay in wdb.v until the next strip).
int WDBpropListDelete(int slot, int list);
// Adds a property at the front of the list; 0 or -2.
int WDBpropInsert(int slot, int list, const WDBproperty* property);
// Marks deleted every property of the type (and, when value is given, of
// exactly that text); rewrites one byte per property in place.
int WDBpropDelete(int slot, int list, const WDBproperty* property);
// Iteration over the list's properties of a type (-1: all); the record
// returned is module-owned and valid until the next call. Null at the end.
WDBproperty* WDBpropInqFirst(int slot, int list, int type);
WDBproperty* WDBpropInqNext(int slot, int list, int type);

// Part operations (0 or -2).
int WDBpropertyOpen(int slot, int cachePages);
int WDBpropertyReload(int slot);
int WDBpropertySave(int slot, const char* dir);
int WDBpropertyClose(int slot);
int WDBpropertyCopy(const char* dst, const char* src);
int WDBpropertyDeleteFile(const char* dir);
int WDBpropertyDestroy(int slot);
extern const WDBpartOps wdbPropertyOps;

// Rewrites dir/wdb.v with only the live records (format 1) and the heads of
// dir/wdb.l to match. The new files are built beside the old ones and
// renamed into place only when complete; 0 or -2.
int wdbPropStrip(const char* dir);
