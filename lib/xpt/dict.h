// Character-trie dictionary: maps character strings to pointer values.
//
// A dictionary is its root node; a node is an xreflist (xreflist.h) whose
// cells point to entries, one per next character. A word's value sits in
// the entry with the key NUL at the node where the word ends. New entries
// are linked at the front of a node's list, so a node lists its entries
// newest first; walking a node from its last cell back (`prev`) visits the
// entries in the order in which they were first made.
//
// Lookups, insertions and deletions come in an exact form and a form that
// ignores case (the _ci functions); the keys that the _ci forms create keep
// the case in which the character was first entered. Stored values belong to
// the caller: no operation frees them.
#pragma once

#include <cstdio>

#include "lib/xpt/xreflist.h"

// A dictionary, and every node of its trie, is a list head.
using dict = xreflist;

// One entry of a trie node: the next character of the words below (NUL for
// the value entry) and the child node (for NUL: the stored value). The key
// is the first byte, which is what xreflist_locate compares.
struct dict_entry {
  char key;
  void* value;
};

// Creates the shared cell pool; call once before the first dictionary is
// made (a second call starts a new, empty pool). Returns its argument.
long dict_init(long word = 0);

// A new empty dictionary (a root node).
dict* makedict();

// A new empty trie node; the same as makedict.
dict* maketrienode();

// 1 when the dictionary has no entries, else 0.
int dict_isempty(const dict* d);

// Stores `value` under `word`, replacing a value already there, and makes
// the missing nodes. A null word is ignored.
void dict_insert(const char* word, dict* d, void* value);

// The same as dict_insert, finding existing entries ignoring case.
void dict_insert_ci(const char* word, dict* d, void* value);

// The value stored under `word`; null when the word or its value is absent,
// and for a null word.
void* dict_get(const char* word, const dict* d);

// The same as dict_get, ignoring case.
void* dict_get_ci(const char* word, const dict* d);

// Removes the word's value and then every entry of its path whose child
// node became empty, from the deepest up (emptied nodes go back to the
// pool). 1 when the whole path of the word exists, whether or not a value
// was stored at its end; 0 when the dictionary is empty or a character of
// the word has no entry.
int dict_delete(const char* word, dict* d);

// The same as dict_delete, following entries ignoring case.
int dict_delete_ci(const char* word, dict* d);

// Resets the key of the printing walk; call before a top-level dict_print.
void dict_init_print();

// Prints every value stored below `node`, one line "value = word;" each,
// node entries newest first; the values must be strings. Returns 0, or -1
// as soon as a write fails.
int dict_print(const dict* node, std::FILE* stream);

// Sets the value of the node's entry for `ch` (exact), making the entry at
// the front when absent. Returns the node.
dict* assign(dict* node, int ch, void* value);

// Makes a new empty child node and stores it as the value of the node's
// entry for `ch` (exact), making the entry when absent and replacing an
// existing child. Returns the parent node.
dict* getnew(dict* node, int ch);

// The value of the node's entry for `ch` (exact), or null.
void* valueof(const dict* node, int ch);

// The same as valueof, ignoring case.
void* valueof_ci(const dict* node, int ch);
