// Growable lists of object ids, lists of such lists, and their text forms.
// Every grouping of the store (bus and group members, time-plate tracks, pin
// groups, scan-row runs) is one of these lists; the text forms are shared by
// the store's text files, once on standard streams and once on the
// compressed-file handles of tester/zip.
#pragma once

#include <cstdio>

// A list of ids: `ids` is owned (null while capacity is 0).
struct WDBidList {
  int* ids;
  int len;
  int capacity;
};

// A list of id lists with one tag byte per list. Lists at or after `used`
// are empty and carry tag 0.
struct WDBidListList {
  WDBidList* lists;
  char* tags;
  short used;
  short capacity;
};

// The empty values new lists are initialised from.
extern const WDBidList NULL_LIST;
extern const WDBidListList NULL_LIST_LIST;

// ---- id lists (0 or -2; memory failures push error 82) ----

// Makes room for n ids (capacity n, at least 8) unless it is there already.
int idListExpand(WDBidList* list, int n);
// Appends id, doubling the capacity when full.
int WDBidInsert(WDBidList* list, int id);
// Inserts id at position i; past the end the list becomes i + 1 long and the
// skipped positions hold -1.
int WDBidInsertAtSlot(WDBidList* list, int i, int id);
// Removes the id at position i (0 <= i < len); -2 for another i.
int WDBidDelete(WDBidList* list, int i);
// Removes every occurrence of id; returns the new length.
int WDBidDeleteByID(WDBidList* list, int id);
// First position of id, -1 when absent.
int idIndex(const WDBidList* list, int id);
// 1 when id occurs in the list, else 0.
int WDBidListContains(const WDBidList* list, int id);
// Frees the array of a list that owns one; len and capacity become 0.
void WDBidListFree(WDBidList* list);
// Makes dst an exact copy of src (capacity = len).
int WDBidListCopy(WDBidList* dst, const WDBidList* src);
// Replaces every occurrence of id by the ids of replacement (an empty
// replacement removes them); 1 when id occurred, else 0.
int WDBidExpand(WDBidList* list, int id, const WDBidList* replacement);

// ---- lists of id lists ----

// Capacity n (at least 8); new entries are empty lists with tag 0.
int listExpand(WDBidListList* lists, int n);
int WDBlistExpand(WDBidListList* lists, int n);
// Appends id to list i, growing the capacity and `used` as needed.
int WDBlistInsert(WDBidListList* lists, int i, int id);
// Frees every list and both arrays; used and capacity 0.
void WDBlistFree(WDBidListList* lists);
// Makes dst a copy of src's used lists and their tags.
int WDBlistCopy(WDBidListList* dst, const WDBidListList* src);

// ---- text forms ----
// Name: "<length>\n" then, for length > 0, "<characters>\n"; null and ""
// are written as length 0 and read back as null. Id list: "<count>\n" and
// one "<id>\n" per id. List of id lists: "<used>\n", then per list its tag
// and the list with omission. "With omission" leaves out ids of deleted
// signal-namespace records while a delete map exists (wdbDeleteMap).
//
// Readers refuse (error 87, -2) negative counts, names whose length runs
// past the line or the file, and counts the file does not hold; a list
// being read never gets a negative length. The characters of a name are
// taken from just after the line end of its length line, so leading blanks
// survive.

int namePrint(const char* name, FILE* stream);
int cfnamePrint(const char* name, int cf);
// *name receives a new string (caller frees) or null for length 0.
int nameRead(char** name, FILE* stream);
int cfnameRead(char** name, int cf);

int idListPrint(const WDBidList* list, FILE* stream);
int cfidListPrint(const WDBidList* list, int cf);
int idListPrintIgnore(const WDBidList* list, FILE* stream);
int cfidListPrintIgnore(const WDBidList* list, int cf);
int idListRead(WDBidList* list, FILE* stream);
int cfidListRead(WDBidList* list, int cf);

int listPrint(const WDBidListList* lists, FILE* stream);
int cflistPrint(const WDBidListList* lists, int cf);
int listRead(WDBidListList* lists, FILE* stream);
int cflistRead(WDBidListList* lists, int cf);

// The delete map of the signal namespace while a save or close runs: one
// byte per id below wdbDeleteMapSize, non-zero for a record still in use.
// Null outside a save or close.
extern unsigned char* wdbDeleteMap;
extern int wdbDeleteMapSize;
