// Value symbol tables: names for values of one namespace object (two per
// signal record: input side and output side). This file holds the table
// record, its symbol operations and its text form inside wdb.s; operations
// on the values themselves (pattern pages, scan states) come with those
// parts.
#pragma once

#include <cstdio>

namespace wdb {
class TextIn;
class TextOut;
}  // namespace wdb

struct WDBsymbolTable {
  int radix;     // 0 binary, 1 octal, 2 decimal, 3 hexadecimal
  int props;     // property-list id, -1 none
  int length;    // entries in use
  int capacity;  // entries allocated
  char** symbols;
  int* values;   // -1 = no value
};

// An empty table: radix 0, no property list, no entries.
WDBsymbolTable wdbTableEmpty();
// Frees the symbols and both arrays; the table becomes empty.
void wdbTableFree(WDBsymbolTable* table);
// Makes entry i addressable (capacity a multiple of 8); 0 or -2 (error 82).
int wdbTableGrow(WDBsymbolTable* table, int i);
// Sets (text with a non-blank character) or clears the symbol of entry i;
// clearing drops trailing entries that have neither symbol nor value.
int wdbTableSetSymbol(WDBsymbolTable* table, int i, const char* text);
// Index of the first entry whose symbol equals text, -1 when none.
int wdbTableLookup(const WDBsymbolTable* table, const char* text);
// Opens n empty entries at position p (nothing when p >= length); 0 or -2.
int wdbTableInsertEntries(WDBsymbolTable* table, int p, int n);
// Deletes n entries from f; returns the number deleted.
int wdbTableDeleteEntries(WDBsymbolTable* table, int f, int n);
// Length of the longest symbol, 0 for no table.
int WDBtableSymbolWidth(const WDBsymbolTable* table);

// Text form of the entries (the length comes from the owner's record):
// per entry "<symbol length>\n[<symbol>\n]<value>\n". tableRead reads
// exactly table->length entries into a table that has none yet; a refused
// entry gives -2 with error 87 and the entries read before are kept.
int tableRead(WDBsymbolTable* table, FILE* stream);
int tablePrint(const WDBsymbolTable* table, FILE* stream);
int wdbTableReadText(WDBsymbolTable* table, wdb::TextIn& in);
int wdbTablePrintText(const WDBsymbolTable* table, wdb::TextOut& out);
