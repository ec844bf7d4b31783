// Lists of id lists (time-plate slot signal lists) and their text forms.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"
#include "tester/wdb/idlist.h"
#include "tester/wdb/textio.h"

// Keeps a growable array of id lists, each with a one-byte tag, and reads and prints it as text.
// The stream and int-handle entry points wrap their source or target and share one reader and one
// writer. Storage grows through listExpand alone, which sets new entries to empty, so every slot
// below capacity can be filled or freed. The empty value below is also the state WDBlistFree
// leaves behind.
const WDBidListList NULL_LIST_LIST = {nullptr, nullptr, 0, 0};


namespace {

int print_lists(const WDBidListList* lists, wdb::TextOut& out) {
  bool ok = out.line(lists->used);
  for (int i = 0; ok && i < lists->used; ++i)
    ok = out.line(lists->tags[i]) && print_id_list(&lists->lists[i], out, true) == 0;
  if (!ok) {
    PBpushError("listPrint", 85, nullptr);
    return -2;
  }
  return 0;
}

// Trailing entries with tag 0 and no ids are read but not counted in used: a count of 5 with just
// entries 0 and 2 filled gives used 3.
int read_lists(WDBidListList* lists, wdb::TextIn& in) {
  long n = 0;
  if (!wdb::read_count(in, SHRT_MAX, &n)) {
    PBpushError("listRead", 87, "list count");
    return -2;
  }
  if (n > lists->capacity && listExpand(lists, static_cast<int>(n)) != 0) return -2;
  lists->used = 0;
  for (long i = 0; i < n; ++i) {
    long tag = 0;
    if (!in.number(&tag) || tag < CHAR_MIN || tag > CHAR_MAX || read_id_list(&lists->lists[i], in, "listRead") != 0) {
      PBpushError("listRead", 87, "list entry");
      return -2;
    }
    lists->tags[i] = static_cast<char>(tag);
    if (tag != 0 || lists->lists[i].len > 0) lists->used = static_cast<short>(i + 1);
  }
  return 0;
}

}  // namespace

int read_list_list(WDBidListList* lists, wdb::TextIn& in) { return read_lists(lists, in); }
int print_list_list(const WDBidListList* lists, wdb::TextOut& out) { return print_lists(lists, out); }

// Never shrinks: the request is raised to at least 8, capped at SHRT_MAX because capacity is a
// short, then raised to the present capacity.
int listExpand(WDBidListList* lists, int n) {
  n = std::max(n, 8);
  if (n > SHRT_MAX) n = SHRT_MAX;
  if (n < lists->capacity) n = lists->capacity;
  void* l = XRealloc(lists->lists, static_cast<size_t>(n) * sizeof(WDBidList));
  if (!l) {
    PBpushError("listListExpand", 82, nullptr);
    return -2;
  }
  // Stored at once, since the old block may be gone if the tag allocation then fails; capacity
  // still holds the smaller size until both arrays have grown.
  lists->lists = static_cast<WDBidList*>(l);
  void* t = XRealloc(lists->tags, static_cast<size_t>(n));
  if (!t) {
    PBpushError("listListExpand", 82, nullptr);
    return -2;
  }
  lists->tags = static_cast<char*>(t);
  for (int i = lists->capacity; i < n; ++i) {
    lists->lists[i] = NULL_LIST;
    lists->tags[i] = 0;
  }
  lists->capacity = static_cast<short>(n);
  return 0;
}

int WDBlistExpand(WDBidListList* lists, int n) { return listExpand(lists, n); }

int WDBlistInsert(WDBidListList* lists, int i, int id) {
  if (i < 0 || i >= SHRT_MAX) return -2;
  // Doubling keeps repeated inserts cheap: index 8 at capacity 8 asks for 16. Skipped indexes
  // below i count as used, empty lists.
  if (i >= lists->capacity && listExpand(lists, std::max(2 * lists->capacity, i + 1)) != 0) return -2;
  if (lists->used < i + 1) lists->used = static_cast<short>(i + 1);
  return WDBidInsert(&lists->lists[i], id);
}

void WDBlistFree(WDBidListList* lists) {
  // Walks capacity, not used, because read_lists and a failed copy can leave filled entries beyond
  // used.
  for (int i = 0; i < lists->capacity; ++i) WDBidListFree(&lists->lists[i]);
  std::free(lists->lists);
  std::free(lists->tags);
  *lists = NULL_LIST_LIST;
}

int WDBlistCopy(WDBidListList* dst, const WDBidListList* src) {
  // dst is emptied before src is read, so the two must be different objects.
  WDBlistFree(dst);
  if (src->used <= 0) return 0;
  if (listExpand(dst, src->used) != 0) {
    PBpushError("WDBlistCopy", 82, nullptr);
    return -2;
  }
  for (int i = 0; i < src->used; ++i) {
    if (WDBidListCopy(&dst->lists[i], &src->lists[i]) != 0) return -2;
    dst->tags[i] = src->tags[i];
  }
  dst->used = src->used;
  return 0;
}

int listPrint(const WDBidListList* lists, FILE* stream) {
  wdb::FileOut out(stream);
  return print_lists(lists, out);
}
int cflistPrint(const WDBidListList* lists, int cf) {
  wdb::CfOut out(cf);
  return print_lists(lists, out);
}
int listRead(WDBidListList* lists, FILE* stream) {
  wdb::FileIn in(stream);
  return read_lists(lists, in);
}
int cflistRead(WDBidListList* lists, int cf) {
  wdb::CfIn in(cf);
  return read_lists(lists, in);
}
