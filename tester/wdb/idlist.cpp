// Growable id lists and their text forms.
#include "tester/wdb/idlist.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"
#include "tester/wdb/textio.h"

// Keeps arrays of ints that grow on demand, and writes and reads them, along with names, as text.
// Each public print or read function wraps a FILE stream or a cf handle in a text adapter and
// passes it to one shared routine, so both channels use the same format. Appends and slot inserts
// go through grow_for, which ends in set_capacity, where the ids buffer is resized. The Ignore
// printers also consult the global delete map. Failures come back as -2, in many cases after an
// error has been pushed.
const WDBidList NULL_LIST = {nullptr, 0, 0};

// Indexed by id: a zero byte makes the Ignore printers leave that id out. With a null map nothing
// is omitted.
unsigned char* wdbDeleteMap = nullptr;
int wdbDeleteMapSize = 0;

namespace {

// Sets the capacity to exactly n (n >= len); error 82 under `who` on failure.
int set_capacity(WDBidList* list, int n, const char* who) {
  // The result goes into a separate pointer first, so on failure the list still has its old buffer
  // and capacity.
  void* p = XRealloc(list->ids, static_cast<size_t>(n) * sizeof(int));
  if (!p) {
    PBpushError(who, 82, nullptr);
    return -2;
  }
  list->ids = static_cast<int*>(p);
  list->capacity = n;
  return 0;
}

// Growth for an append that needs `need` ids.
int grow_for(WDBidList* list, int need) {
  if (need <= list->capacity) return 0;
  // Doubling keeps repeated appends cheap, with a floor of 8 and a cap of INT_MAX: capacity 0
  // needing 1 gives 8, capacity 8 needing 9 gives 16.
  long want = std::max<long>(2L * list->capacity, need);
  want = std::max<long>(want, 8);
  if (want > INT_MAX) want = INT_MAX;
  return set_capacity(list, static_cast<int>(want), "idListExpand");
}

// An id is omitted from a written list when it lies inside the delete map
// and is not marked as still in use.
bool omitted(int id) {
  // The range test comes before the lookup, so negative ids and ids past the map's end are kept.
  return wdbDeleteMap && id >= 0 && id < wdbDeleteMapSize && wdbDeleteMap[id] == 0;
}

// The length goes on its own line, then the text and a newline: "abc" gives 3, then abc. A null or
// empty name writes only the length 0.
int print_name(const char* name, wdb::TextOut& out) {
  size_t n = name ? std::strlen(name) : 0;
  if (!out.line(static_cast<long>(n))) return -2;
  if (n > 0 && (!out.put(name, static_cast<long>(n)) || !out.put("\n", 1))) return -2;
  return 0;
}

// On success *name is a new XMalloc'd string, or null when the length is zero or negative. It is
// null on failure too.
int read_name(char** name, wdb::TextIn& in, const char* who) {
  *name = nullptr;
  long len = 0;
  if (!in.number(&len) || len > INT_MAX) {
    PBpushError(who, 87, "name length");
    return -2;
  }
  // The rest of the length line: only blanks up to its line end.
  for (;;) {
    int c = in.get();
    if (c == '\n') break;
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (len < 1 && c == -1) break;  // a last empty name at the end of the file
    PBpushError(who, 87, "name length line");
    return -2;
  }
  if (len < 1) return 0;
  std::string text;
  for (long i = 0; i < len; ++i) {
    int c = in.get();
    // A newline can't be part of a name, so meeting one early means the stated length is too
    // large.
    if (c == -1 || c == '\n') {
      PBpushError(who, 87, "name shorter than its length");
      return -2;
    }
    text.push_back(static_cast<char>(c));
  }
  if (in.get() != '\n') {
    PBpushError(who, 87, "name longer than its length");
    return -2;
  }
  char* s = static_cast<char*>(XMalloc(text.size() + 1));
  if (!s) {
    PBpushError(who, 82, nullptr);
    return -2;
  }
  // The extra byte copies the terminator that std::string keeps after its text.
  std::memcpy(s, text.data(), text.size() + 1);
  *name = s;
  return 0;
}

int print_ids(const WDBidList* list, wdb::TextOut& out, bool ignore) {
  int len = list ? list->len : 0;
  int skipped = 0;
  // The count is written ahead of the ids, so omissions must be tallied first. For 4 ids with one
  // omitted, the count line says 3.
  if (ignore)
    for (int i = 0; i < len; ++i) skipped += omitted(list->ids[i]) ? 1 : 0;
  if (!out.line(len - skipped)) return -2;
  for (int i = 0; i < len; ++i) {
    if (skipped > 0 && omitted(list->ids[i])) continue;
    if (!out.line(list->ids[i])) return -2;
  }
  return 0;
}

}  // namespace

int read_id_list(WDBidList* list, wdb::TextIn& in, const char* who) {
  long count = 0;
  if (!wdb::read_count(in, INT_MAX, &count)) {
    PBpushError(who, 87, "id count");
    return -2;
  }
  // Old ids are dropped but the buffer is reused. If a later read fails, the list holds the ids
  // read up to then.
  list->len = 0;
  // Grow as ids arrive, so an absurd count fails at the end of the file
  // rather than allocating for ids that are not there.
  if (count > list->capacity && idListExpand(list, static_cast<int>(std::min<long>(count, 4096))) != 0)
    return -2;
  for (long i = 0; i < count; ++i) {
    long v = 0;
    if (!in.number(&v) || v < INT_MIN || v > INT_MAX) {
      PBpushError(who, 87, "id");
      return -2;
    }
    if (WDBidInsert(list, static_cast<int>(v)) != 0) return -2;
  }
  return 0;
}

int print_id_list(const WDBidList* list, wdb::TextOut& out, bool ignore) {
  return print_ids(list, out, ignore);
}

// Makes room for at least n ids without changing len; a list with enough capacity is left as it
// is.
int idListExpand(WDBidList* list, int n) {
  if (list->capacity >= n) return 0;
  return set_capacity(list, std::max(n, 8), "idListExpand");
}

int WDBidInsert(WDBidList* list, int id) {
  // Testing for INT_MAX first keeps len + 1 from overflowing.
  if (list->len == INT_MAX || grow_for(list, list->len + 1) != 0) return -2;
  list->ids[list->len++] = id;
  return 0;
}

// Inside the list, later ids move up one place. Past the end, the gap is filled with -1: with len
// 2 and slot 5, slots 2 to 4 become -1 and len becomes 6.
int WDBidInsertAtSlot(WDBidList* list, int i, int id) {
  if (i < 0 || i == INT_MAX) return -2;
  int need = std::max(list->len, i);
  if (need == INT_MAX || grow_for(list, need + 1) != 0) return -2;
  if (i >= list->len) {
    for (int k = list->len; k < i; ++k) list->ids[k] = -1;
    list->ids[i] = id;
    list->len = i + 1;
  } else {
    std::memmove(list->ids + i + 1, list->ids + i, static_cast<size_t>(list->len - i) * sizeof(int));
    list->ids[i] = id;
    ++list->len;
  }
  return 0;
}

int WDBidDelete(WDBidList* list, int i) {
  if (i < 0 || i >= list->len) return -2;
  std::memmove(list->ids + i, list->ids + i + 1, static_cast<size_t>(list->len - i - 1) * sizeof(int));
  --list->len;
  return 0;
}

// Compacts in place, preserving order, and returns how many ids remain, not how many were removed:
// 5 3 5 without 5 returns 1.
int WDBidDeleteByID(WDBidList* list, int id) {
  int w = 0;
  for (int r = 0; r < list->len; ++r)
    if (list->ids[r] != id) list->ids[w++] = list->ids[r];
  list->len = w;
  return w;
}

int idIndex(const WDBidList* list, int id) {
  for (int i = 0; i < list->len; ++i)
    if (list->ids[i] == id) return i;
  return -1;
}

int WDBidListContains(const WDBidList* list, int id) { return idIndex(list, id) >= 0 ? 1 : 0; }

void WDBidListFree(WDBidList* list) {
  // A list with capacity 0 is left untouched, its ids pointer included.
  if (!list || list->capacity <= 0) return;
  std::free(list->ids);
  list->ids = nullptr;
  list->len = 0;
  list->capacity = 0;
}

int WDBidListCopy(WDBidList* dst, const WDBidList* src) {
  WDBidListFree(dst);
  *dst = NULL_LIST;
  if (!src || src->len <= 0) return 0;
  if (set_capacity(dst, src->len, "WDBidListCopy") != 0) return -2;
  std::memcpy(dst->ids, src->ids, static_cast<size_t>(src->len) * sizeof(int));
  dst->len = src->len;
  return 0;
}

// Replaces every occurrence of id with the whole replacement list, returning 1 if one was found
// and 0 otherwise. Expanding 7 to 1 2 in 4 7 9 needs 3 + 2 - 1 = 4 slots and gives 4 1 2 9.
int WDBidExpand(WDBidList* list, int id, const WDBidList* replacement) {
  int found = 0;
  int rlen = replacement ? replacement->len : 0;
  int i = 0;
  while (i < list->len) {
    if (list->ids[i] != id) {
      ++i;
      continue;
    }
    found = 1;
    if (rlen == 0) {
      // The next id slides into slot i, so i must not advance.
      WDBidDelete(list, i);
      continue;
    }
    long need = static_cast<long>(list->len) + rlen - 1;
    if (need > INT_MAX) return found;
    if (need > list->capacity &&
        set_capacity(list, static_cast<int>(std::max<long>(need, 8)), "idListExpand") != 0)
      return found;
    // The tail has to move before the copy, which would otherwise overwrite it when rlen exceeds
    // 1.
    std::memmove(list->ids + i + rlen, list->ids + i + 1,
                 static_cast<size_t>(list->len - i - 1) * sizeof(int));
    std::memcpy(list->ids + i, replacement->ids, static_cast<size_t>(rlen) * sizeof(int));
    list->len = static_cast<int>(need);
    // Skipping what was just inserted keeps a replacement that itself contains id from being
    // expanded again without end.
    i += rlen;
  }
  return found;
}

int namePrint(const char* name, FILE* stream) {
  wdb::FileOut out(stream);
  return print_name(name, out);
}
int cfnamePrint(const char* name, int cf) {
  wdb::CfOut out(cf);
  return print_name(name, out);
}
int nameRead(char** name, FILE* stream) {
  wdb::FileIn in(stream);
  return read_name(name, in, "nameRead");
}
int cfnameRead(char** name, int cf) {
  wdb::CfIn in(cf);
  return read_name(name, in, "cfnameRead");
}

int idListPrint(const WDBidList* list, FILE* stream) {
  wdb::FileOut out(stream);
  return print_ids(list, out, false);
}
int cfidListPrint(const WDBidList* list, int cf) {
  wdb::CfOut out(cf);
  return print_ids(list, out, false);
}
int idListPrintIgnore(const WDBidList* list, FILE* stream) {
  wdb::FileOut out(stream);
  return print_ids(list, out, true);
}
int cfidListPrintIgnore(const WDBidList* list, int cf) {
  wdb::CfOut out(cf);
  return print_ids(list, out, true);
}
int idListRead(WDBidList* list, FILE* stream) {
  wdb::FileIn in(stream);
  return read_id_list(list, in, "idListRead");
}
int cfidListRead(WDBidList* list, int cf) {
  wdb::CfIn in(cf);
  return read_id_list(list, in, "idListRead");
}
