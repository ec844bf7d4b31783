// The compiler's additions to the base library's character-trie dictionary
// (lib/xpt/dict.h): a walk over all entries with a callback, deletion of a
// stored key, and keys made from pointer values. Lookup and insertion are
// the base library's dict_get and dict_insert.
#pragma once

#include <string>

#include "lib/xpt/dict.h"

namespace vc {

// A dictionary handle as the compiler's records hold it.
using vc_dict = ::dict*;

// Calls callback(key, value, arg) for every key stored in the dictionary:
// depth first, at every node the key that ends there before its extensions,
// and branches in the order in which their character was first entered at
// that position (so "b", "ab", "a" inserted in this order are visited as
// "b", "a", "ab"). The key text is valid during the call only. A callback
// may walk, insert into or delete from any dictionary: keys are collected
// before the first call, a key deleted before its turn is skipped, and keys
// inserted during the walk are not visited. Returns -1 as soon as a callback
// returns -1 (the walk stops), else 0.
int dict_operate(const ::dict* d, int (*callback)(const char* key, void* value, void* arg),
                 void* arg);

// Removes a stored key and then every trie entry of its path whose child
// became empty. 1 when the key was stored (its value entry existed, whatever
// the value), 0 when it was not, then nothing changes: unlike the base
// library's dict_delete, a key that is only a prefix of stored keys answers
// 0, so that a caller can tell whether it removed something.
int dict_delete(const char* key, ::dict* d);

// The same as vc::dict_delete, matching characters ignoring case.
int dict_delete_ci(const char* key, ::dict* d);

// The key of a pointer value: its hexadecimal digits (0-9, a-f), least
// significant first, as many as needed and at least one ("0" for null).
std::string ptostr(const void* p);
// The same written into `buf` (17 characters hold any 64-bit pointer key);
// returns buf.
char* ptostr(char (&buf)[17], const void* p);

// dict_insert and dict_get under the pointer key of `p`.
void pdict_insert(const void* p, ::dict* d, void* value);
void* pdict_get(const void* p, const ::dict* d);

}  // namespace vc
