// Pooled circular lists: the cell lists on which the character-trie
// dictionary (dict.h) is built.
//
// A list is its head cell. The head's `count` is the number of data cells;
// the data cells follow the head in `next` order and the last one links back
// to the head, so an empty list has prev == next == head. Cells come from one
// process-wide free pool that is refilled in blocks of 42 cells and never
// gives memory back, so making and dropping many small lists is cheap.
//
// The simple lists of xlist.h use the same cell layout with a pool of their
// own; the compilers' list library uses this layout too, so lists can move
// between the libraries that share it.
#pragma once

// One cell. In a data cell `value` points to the element; in a head cell
// `count` holds the number of data cells; in a pool's head cell `count` holds
// the number of free cells.
struct xreflist {
  union {
    void* value;
    long count;
  };
  xreflist* prev;
  xreflist* next;
};

// Number of cells a pool takes from the allocator when it runs empty.
inline constexpr int XREFLIST_BLOCK_CELLS = 42;

// Starts a new, empty cell pool (a pool that existed before is abandoned;
// its cells stay valid where lists still hold them). dict_init calls it; the
// first xrefmakelist makes the pool when nothing did.
void xreflist_pool_init();

// The pool's head cell: its `count` is the number of free cells. Meant for
// diagnostics and tests.
const xreflist* xreflist_pool();

// A new empty list (a head cell from the pool).
xreflist* xrefmakelist();

// Takes a cell, stores `value` in it and links it directly before `before`
// (before the head: at the end of the list); adds 1 to *count, which is the
// list head's count. Returns the value.
void* xreflist_insert(void* value, xreflist* before, long* count);

// Unlinks the data cell `cell` from the list `head`, frees the element it
// points to (with sf_free: elements come from sf_malloc), returns the cell
// to the pool and lowers the head's count. The head itself is left alone.
// Returns the cell.
xreflist* xreflist_delete(xreflist* cell, xreflist* head);

// The first data cell whose element's first byte equals ch; the head when
// none matches.
xreflist* xreflist_locate(int ch, xreflist* head);

// The same as xreflist_locate, comparing the upper-case forms.
xreflist* xreflist_locate_ci(int ch, xreflist* head);

// The number of data cells of the list.
long xreflist_count(const xreflist* head);

// Returns a cell that no list holds any more to the pool (its value is
// cleared). Used for emptied trie nodes.
void xreflist_release_cell(xreflist* cell);
