// Character-trie dictionary: see dict.h.
#include "lib/xpt/dict.h"

#include <string>
#include <utility>
#include <vector>

#include "lib/xpt/xpt_sf.h"

namespace {

dict_entry* entry_of(const xreflist* cell) { return static_cast<dict_entry*>(cell->value); }

// The cell of the node's entry for ch, or null; exact or ignoring case.
xreflist* find_cell(const dict* node, int ch, bool ci) {
  // The head is never written here; the cast is needed because the locate functions' result is a
  // non-const cell. They report a miss by returning the head itself, which becomes null below.
  auto* head = const_cast<dict*>(node);
  xreflist* cell = ci ? xreflist_locate_ci(ch, head) : xreflist_locate(ch, head);
  return cell == head ? nullptr : cell;
}

// Links a new entry {ch, value} at the front of the node.
dict_entry* add_entry(dict* node, int ch, void* value) {
  auto* e = static_cast<dict_entry*>(sf_malloc(sizeof(dict_entry)));
  e->key = static_cast<char>(ch);
  e->value = value;
  xreflist_insert(e, node->next, &node->count);
  return e;
}

// Goes down one node per character, making children as needed. In an empty dictionary "ab" makes
// an entry 'a' in the root, 'b' in its child, and a NUL entry with the value in the node below
// 'b'.
void insert(const char* word, dict* d, void* value, bool ci) {
  if (!word || !d) return;
  dict* node = d;
  for (const char* p = word; *p; ++p) {
    xreflist* cell = find_cell(node, *p, ci);
    dict_entry* e = cell ? entry_of(cell) : nullptr;
    // An entry may exist with a null value, for instance after assign. It is given a child in
    // place, so the node doesn't get a second entry for the same character.
    if (!e || !e->value) {
      dict* child = maketrienode();
      if (e) {
        e->value = child;
      } else {
        e = add_entry(node, *p, child);
      }
    }
    node = static_cast<dict*>(e->value);
  }
  xreflist* cell = find_cell(node, '\0', false);
  if (cell) {
    entry_of(cell)->value = value;
  } else {
    add_entry(node, '\0', value);
  }
}

// A null result doesn't tell a missing word from a word stored with a null value. A word that is
// only the prefix of others has its node but no NUL entry, and also gives null.
void* get(const char* word, const dict* d, bool ci) {
  if (!word || !d) return nullptr;
  const dict* node = d;
  for (const char* p = word; *p; ++p) {
    xreflist* cell = find_cell(node, *p, ci);
    if (!cell || !entry_of(cell)->value) return nullptr;
    node = static_cast<const dict*>(entry_of(cell)->value);
  }
  xreflist* cell = find_cell(node, '\0', false);
  return cell ? entry_of(cell)->value : nullptr;
}

// Works in two passes: the way down only records the path, so a word that breaks off changes
// nothing; the way up then unlinks what became empty.
int remove(const char* word, dict* d, bool ci) {
  if (!word || !d || d->count == 0) return 0;
  // The path: for each character, the node it lies in and the entry's cell.
  std::vector<std::pair<dict*, xreflist*>> path;
  dict* node = d;
  for (const char* p = word; *p; ++p) {
    xreflist* cell = find_cell(node, *p, ci);
    if (!cell || !entry_of(cell)->value) return 0;
    path.emplace_back(node, cell);
    node = static_cast<dict*>(entry_of(cell)->value);
  }
  // The NUL entry counts as an entry of its node, so it has to go before the counts are tested
  // below.
  if (xreflist* cell = find_cell(node, '\0', false)) xreflist_delete(cell, node);
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    auto* child = static_cast<dict*>(entry_of(it->second)->value);
    // A node still in use keeps all its ancestors in use. With "ab" and "ac" stored, deleting "ab"
    // removes the entry 'b' but stops at the node that still holds 'c'.
    if (child->count != 0) break;
    xreflist_release_cell(child);
    xreflist_delete(it->second, it->first);
  }
  return 1;
}

// The key of the printing walk; its length is the walk's depth.
std::string print_key;

// Prints a node's own value before going deeper, so "a" comes before "ab". The key is shared by
// the whole recursion and is popped before the result is tested, so it is restored even when a
// write fails.
int print_node(const dict* node, std::FILE* stream) {
  if (xreflist* cell = find_cell(node, '\0', false)) {
    const char* v = static_cast<const char*>(entry_of(cell)->value);
    if (std::fprintf(stream, "%s = %s;\n", v ? v : "(null)", print_key.c_str()) < 0) return -1;
  }
  for (const xreflist* c = node->next; c != node; c = c->next) {
    const dict_entry* e = entry_of(c);
    // The NUL entry was printed above and its value is no node; an entry with a null value has
    // nothing below it.
    if (e->key == '\0' || !e->value) continue;
    print_key.push_back(e->key);
    const int rc = print_node(static_cast<const dict*>(e->value), stream);
    print_key.pop_back();
    if (rc < 0) return -1;
  }
  return 0;
}

}  // namespace

long dict_init(long word) {
  xreflist_pool_init();
  return word;
}

dict* makedict() { return xrefmakelist(); }
dict* maketrienode() { return xrefmakelist(); }

int dict_isempty(const dict* d) { return d->count == 0 ? 1 : 0; }

void dict_insert(const char* word, dict* d, void* value) { insert(word, d, value, false); }
void dict_insert_ci(const char* word, dict* d, void* value) { insert(word, d, value, true); }

void* dict_get(const char* word, const dict* d) { return get(word, d, false); }
void* dict_get_ci(const char* word, const dict* d) { return get(word, d, true); }

int dict_delete(const char* word, dict* d) { return remove(word, d, false); }
int dict_delete_ci(const char* word, dict* d) { return remove(word, d, true); }

void dict_init_print() { print_key.clear(); }

int dict_print(const dict* node, std::FILE* stream) { return print_node(node, stream); }

// The value isn't checked. For any character but NUL it must be a trie node or null, since the
// walks above cast it to dict.
dict* assign(dict* node, int ch, void* value) {
  if (xreflist* cell = find_cell(node, ch, false)) {
    entry_of(cell)->value = value;
  } else {
    add_entry(node, ch, value);
  }
  return node;
}

// The new child isn't returned; valueof with the same character fetches it.
dict* getnew(dict* node, int ch) { return assign(node, ch, maketrienode()); }

void* valueof(const dict* node, int ch) {
  xreflist* cell = find_cell(node, ch, false);
  return cell ? entry_of(cell)->value : nullptr;
}

void* valueof_ci(const dict* node, int ch) {
  xreflist* cell = find_cell(node, ch, true);
  return cell ? entry_of(cell)->value : nullptr;
}
