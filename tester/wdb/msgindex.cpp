// The message index (ordered map of object keys to per-kind lists of
// message offsets, row chains per subroutine) and object-key derivation.
#include "tester/wdb/msgindex.h"

#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "tester/wdb/pattern.h"

namespace {

// Type 0 keys all compare equal, types 1 to 3 ignore b, and types 4 and 5 compare a, then b. So
// {3, 7, -1} and {3, 7, 9} name one entry, while {5, 7, -1} sorts just before rows 0 and up of
// subroutine 7, which the row chains rely on.
struct KeyLess {
  bool operator()(const WDBmsgKey& x, const WDBmsgKey& y) const {
    if (x.type != y.type) return x.type < y.type;
    if (x.type == 0) return false;
    if (x.a != y.a) return x.a < y.a;
    if (x.type >= 1 && x.type <= 3) return false;
    return x.b < y.b;
  }
};

// The lists are indexed by place in kListOrder, not by kind. nextRowEntry points into the map,
// whose nodes keep their address while others are inserted.
struct Entry {
  WDBmsgKey key;
  std::vector<long> lists[4];  // kinds 3, 2, 0, 1
  Entry* nextRowEntry = nullptr;
};

constexpr int kListOrder[4] = {3, 2, 0, 1};
int list_of_kind(int kind) {
  switch (kind) {
    case 3: return 0;
    case 2: return 1;
    case 0: return 2;
    case 1: return 3;
    default: return -1;
  }
}

}  // namespace

struct WDBmsgIndex {
  int database;
  std::map<WDBmsgKey, Entry, KeyLess> keys;
  int kindFilter = -1;
  // The message cursor and the row cursor are separate fields, so a caller can read the messages
  // of one row between two steps of the row walk.
  Entry* current = nullptr;
  int list = 0;  // index into kListOrder
  size_t position = 0;
  Entry* rowCursor = nullptr;
  int rowKindFilter = -1;
};

namespace {

Entry& entry(WDBmsgIndex* x, WDBmsgKey k) {
  auto [it, isNew] = x->keys.try_emplace(k);
  if (isNew) it->second.key = k;
  return it->second;
}

// Adds the keys of one message; firstOnly stops after the first key.
void index_message(WDBmsgIndex* x, const WDBmessage* m, long offset, bool firstOnly) {
  // A kind outside 0 to 3 gives list -1: its keys still get entries, but the offset is stored
  // under none of them.
  int list = list_of_kind(m->kind);
  bool added = false;
  auto add = [&](WDBmsgKey k) {
    // With firstOnly the order of the passes below picks the key: pattern row, time-plate channel,
    // signal, timing generator, pin format.
    if (firstOnly && added) return;
    Entry& e = entry(x, k);
    if (list >= 0) e.lists[list].push_back(offset);
    added = true;
  };
  // Pattern rows: subroutine (kind 2) and row number (kind 8) pairs.
  int sub = -2, row = -1;
  // A pair is stored as soon as both halves are known, in either order, and both are then reset.
  // Subroutine 4, row 10, row 12 gives {5, 4, 10} here and {5, -2, 12} after the loop, since row
  // 12 has no subroutine left.
  for (int i = 0; i < m->paramCount; ++i) {
    const WDBmsgParam& p = m->params[i];
    if (p.kind == 2) sub = p.value;
    if (p.kind == 8) row = p.value;
    if ((p.kind == 2 || p.kind == 8) && sub != -2 && row != -1) {
      add(WDBmsgKey{5, sub, row});
      sub = -2, row = -1;
    }
  }
  if (sub != -2 || row != -1) add(WDBmsgKey{5, sub, row});
  // Time-plate channels: plate (kind 1) and channel (kind 7).
  int plate = -2, channel = -1;
  for (int i = 0; i < m->paramCount; ++i) {
    const WDBmsgParam& p = m->params[i];
    if (p.kind == 1) plate = p.value;
    if (p.kind == 7) channel = p.value;
    if ((p.kind == 1 || p.kind == 7) && plate != -2 && channel != -1) {
      add(WDBmsgKey{4, plate, channel});
      plate = -2, channel = -1;
    }
  }
  if (plate != -2) add(WDBmsgKey{4, plate, channel});
  for (int i = 0; i < m->paramCount; ++i)
    if (m->params[i].kind == 0) add(WDBmsgKey{3, m->params[i].value, -1});
  for (int i = 0; i < m->paramCount; ++i)
    if (m->params[i].kind == 5) add(WDBmsgKey{2, m->params[i].value, -1});
  for (int i = 0; i < m->paramCount; ++i)
    if (m->params[i].kind == 4) add(WDBmsgKey{1, m->params[i].value, -1});
  if (!added) add(WDBmsgKey{0, -1, -1});
}

}  // namespace

WDBmsgIndex* WDBmsgIndexCreate(int db, char firstKeyOnly) {
  if (db < 0 || db >= WDB_MAX_OPEN || !(openDBs[db].openParts & WDB_MESSAGES)) return nullptr;
  auto* x = new (std::nothrow) WDBmsgIndex{};
  if (!x) return nullptr;
  x->database = db;
  // WDBmsgIndexFirstRow starts from the (5, s, -1) entry, so the main pattern and the known
  // subroutines get one even when no message names them without a row.
  entry(x, WDBmsgKey{5, -1, -1});
  if (openDBs[db].openParts & WDB_PATTERNS)
    for (int s = WDBsubrInqFirst(db); s >= 0; s = WDBsubrInqNext(db)) entry(x, WDBmsgKey{5, s, -1});
  if (wdbMessageRewind(db) < 0) {
    delete x;
    return nullptr;
  }
  long start = 0;
  while (WDBmessage* m = wdbMessageReadNext(db, &start)) index_message(x, m, start, firstKeyOnly != 0);
  // The read loop ends on null both at the end of the messages and on an error; this flag tells
  // them apart, so a partly filled index is not handed out.
  if (wdbMessageError) {
    delete x;
    return nullptr;
  }
  // Row chains: each subroutine's (5, s, -1) entry through its rows.
  Entry* prev = nullptr;
  // This must follow the last insertion, because it links neighbours in key order. Keys {5, 4,
  // -1}, {5, 4, 2} and {5, 4, 9} become the chain -1, 2, 9; a change of subroutine ends it.
  for (auto& [k, e] : x->keys) {
    if (k.type != 5) continue;
    if (prev && prev->key.a == k.a) prev->nextRowEntry = &e;
    prev = &e;
  }
  return x;
}

void WDBmsgIndexDelete(WDBmsgIndex* index) { delete index; }

WDBmessage* WDBmsgIndexFirst(WDBmsgIndex* x, const WDBmsgKey* key, int kind) {
  if (!x || !key) return nullptr;
  auto it = x->keys.find(*key);
  if (it == x->keys.end()) {
    x->current = nullptr;
    return nullptr;
  }
  x->current = &it->second;
  x->kindFilter = kind;
  x->position = 0;
  // Kind 3 is list 0, so a request for all kinds starts at the first list and WDBmsgIndexNext
  // moves on from there.
  int l = list_of_kind(kind == -1 ? 3 : kind);
  if (l < 0) {
    x->current = nullptr;
    return nullptr;
  }
  x->list = l;
  return WDBmsgIndexNext(x);
}

// With a kind filter the walk stays in one list; without one it passes through all four, skipping
// empty ones. At the end the cursor stays behind the last offset, so further calls return null
// again.
WDBmessage* WDBmsgIndexNext(WDBmsgIndex* x) {
  if (!x || !x->current) return nullptr;
  for (;;) {
    const std::vector<long>& l = x->current->lists[x->list];
    if (x->position < l.size()) return wdbMessageReadAt(x->database, l[x->position++]);
    if (x->kindFilter != -1 || x->list == 3) return nullptr;
    ++x->list;
    x->position = 0;
  }
}

int WDBmsgIndexFirstRow(WDBmsgIndex* x, int s, int kind) {
  if (!x) return -1;
  auto it = x->keys.find(WDBmsgKey{5, s, -1});
  if (it == x->keys.end()) return -1;
  // The cursor starts on the subroutine's own entry and the step goes to the one after it, so
  // messages about the subroutine as a whole yield no row.
  x->rowCursor = &it->second;
  x->rowKindFilter = kind;
  return WDBmsgIndexNextRow(x);
}

int WDBmsgIndexNextRow(WDBmsgIndex* x) {
  if (!x || !x->rowCursor) return -1;
  for (Entry* e = x->rowCursor->nextRowEntry; e; e = e->nextRowEntry) {
    bool has = false;
    for (int l = 0; l < 4 && !has; ++l)
      has = !e->lists[l].empty() && (x->rowKindFilter == -1 || kListOrder[l] == x->rowKindFilter);
    if (has) {
      x->rowCursor = e;
      return e->key.b;
    }
  }
  x->rowCursor = nullptr;
  return -1;
}

// ---- object keys ----

namespace {

// A subroutine word can hold -1 as a real value, so an unset one needs a mark of its own until the
// list is finished.
constexpr int32_t kUnsetSub = -31;

WDBobjKey* g_freeNodes = nullptr;
WDBobjKeyRecord* g_freeRecord = nullptr;

WDBobjKey* node_new(int kind) {
  WDBobjKey* n = g_freeNodes;
  if (n) {
    g_freeNodes = n->next;
  } else {
    n = static_cast<WDBobjKey*>(std::malloc(sizeof(WDBobjKey)));
    if (!n) return nullptr;
  }
  *n = WDBobjKey{kind, -1, -1, -1, nullptr, nullptr};
  if (kind == 6) n->a = kUnsetSub;
  return n;
}

WDBobjKeyRecord* record_new() {
  WDBobjKeyRecord* r = g_freeRecord;
  if (r) {
    g_freeRecord = nullptr;
  } else {
    r = static_cast<WDBobjKeyRecord*>(std::malloc(sizeof(WDBobjKeyRecord)));
    if (!r) return nullptr;
  }
  for (int32_t& w : r->w) w = -1;
  return r;
}

// One released record is kept for the next record_new and further ones go back to the heap. Null
// is accepted, as most node kinds carry no record.
void record_free(WDBobjKeyRecord* r) {
  if (!r) return;
  if (!g_freeRecord) {
    g_freeRecord = r;
  } else {
    std::free(r);
  }
}

// The next link is reused for the pool, so a caller walking a list must read it before this call.
void node_free(WDBobjKey* n) {
  record_free(n->record);
  n->record = nullptr;
  n->next = g_freeNodes;
  g_freeNodes = n;
}

// Removes the node after prev.
void remove_after(WDBobjKey* prev) {
  WDBobjKey* gone = prev->next;
  prev->next = gone->next;
  node_free(gone);
}

bool unset(const WDBobjKey* n, int word) {
  int32_t v = word == 0 ? n->a : word == 1 ? n->b : n->c;
  return v == (n->kind == 6 && word == 0 ? kUnsetSub : -1);
}
void set_word(WDBobjKey* n, int word, int32_t v) { (word == 0 ? n->a : word == 1 ? n->b : n->c) = v; }

// The list starts with one empty node, so tail is not null; the first stored parameter converts
// that node instead of appending.
struct Builder {
  WDBobjKey* head = nullptr;
  WDBobjKey* tail = nullptr;
  bool failed = false;

  WDBobjKey* append(int kind) {
    WDBobjKey* n = node_new(kind);
    if (!n) {
      failed = true;
      return nullptr;
    }
    tail->next = n;
    tail = n;
    return n;
  }
  // The current node as a node of kind: an empty node converts in place.
  WDBobjKey* as_kind(int kind) {
    if (tail->kind == 0) {
      *tail = WDBobjKey{kind, -1, -1, -1, nullptr, nullptr};
      if (kind == 6) tail->a = kUnsetSub;
      return tail;
    }
    if (tail->kind == kind) return tail;
    return append(kind);
  }
  // A word already set starts a new node. Signal 12, direction 1, signal 13 gives {4, 12, 1} and
  // {4, 13, -1}. A stored -1 still looks unset, so the next value overwrites it.
  void store(int kind, int word, int32_t v) {
    WDBobjKey* n = as_kind(kind);
    if (!n) return;
    if (!unset(n, word) && !(n = append(kind))) return;
    set_word(n, word, v);
  }
  // These kinds do not merge: two timing generators in a row give two nodes.
  void single(int kind, int32_t a, int32_t b) {
    WDBobjKey* n = tail->kind == 0 ? as_kind(kind) : append(kind);
    if (!n) return;
    n->a = a;
    n->b = b;
  }
};

// Kind 8 at node n: signal, plate and one or more times.
bool combine8(WDBobjKey* n) {
  int times = 0, signals = 0, plates = 0;
  TIME t[2]{{-1, -1}, {-1, -1}};
  int32_t plate = -1, signal = -1, direction = -1;
  WDBobjKey* stop = nullptr;
  for (WDBobjKey* p = n; p; p = p->next) {
    // A second signal or plate ends the group and is left for the next combination; other kinds
    // met before that make the whole attempt fail.
    if ((p->kind == 4 && signals == 1) || (p->kind == 5 && plates == 1)) {
      stop = p;
      break;
    }
    if (p->kind == 1) {
      if (times < 2) t[times] = TIME{p->a, p->b};
      ++times;
    } else if (p->kind == 4) {
      ++signals, signal = p->a, direction = p->b;
    } else if (p->kind == 5) {
      ++plates, plate = p->a;
    } else {
      return false;
    }
  }
  if (times < 1 || signals < 1 || plates < 1) return false;
  // The record is made before any node is removed, so a failure leaves the list as it was for the
  // next combination to try.
  WDBobjKeyRecord* r = record_new();
  if (!r) return false;
  if (times == 1 || times == 3) t[1] = t[0];
  r->w[0] = plate, r->w[1] = signal, r->w[2] = direction;
  r->w[3] = t[0].hi, r->w[4] = t[0].lo, r->w[5] = t[1].hi, r->w[6] = t[1].lo;
  for (int k = 7; k < 14; ++k) r->w[k] = 0;
  while (n->next != stop) remove_after(n);
  record_free(n->record);
  n->kind = 8;
  n->record = r;
  return true;
}

// Kind 9 at node n: a signal with two pattern locations and two times.
bool combine9(WDBobjKey* n) {
  int times = 0, signals = 0, locations = 0, plates = 0;
  TIME t[2]{{-1, -1}, {-1, -1}};
  int32_t loc[2][3]{{kUnsetSub, -1, -1}, {kUnsetSub, -1, -1}};
  int32_t plate[2]{-1, -1}, signal = -1, direction = -1;
  WDBobjKey* stop = nullptr;
  for (WDBobjKey* p = n; p; p = p->next) {
    // Stopping before a third location or plate also keeps the indexes into loc and plate below 2.
    // Further times do not stop the scan; the first two are kept. Plates are optional and stay -1.
    if ((p->kind == 4 && signals == 1) || (p->kind == 6 && locations == 2) || (p->kind == 5 && plates == 2)) {
      stop = p;
      break;
    }
    switch (p->kind) {
      case 1:
        if (times < 2) t[times] = TIME{p->a, p->b};
        ++times;
        break;
      case 4: ++signals, signal = p->a, direction = p->b; break;
      case 5: plate[plates++] = p->a; break;
      case 6:
        loc[locations][0] = p->a, loc[locations][1] = p->b, loc[locations][2] = p->c;
        ++locations;
        break;
      default: return false;
    }
  }
  if (times < 2 || locations < 2 || signals < 1) return false;
  WDBobjKeyRecord* r = record_new();
  if (!r) return false;
  // A location without a subroutine takes that of the other: {4, 10} and {unset, 20} both end in
  // subroutine 4. Afterwards the two are both set or both unset.
  if (loc[0][0] != loc[1][0]) {
    if (loc[0][0] == kUnsetSub) loc[0][0] = loc[1][0];
    else if (loc[1][0] == kUnsetSub) loc[1][0] = loc[0][0];
  } else {
    loc[1][0] = loc[0][0];
  }
  r->w[0] = signal, r->w[1] = direction;
  r->w[2] = loc[0][0], r->w[3] = loc[0][1], r->w[4] = loc[0][2], r->w[5] = plate[0];
  r->w[6] = t[0].hi, r->w[7] = t[0].lo;
  r->w[8] = loc[1][0], r->w[9] = loc[1][1], r->w[10] = loc[1][2], r->w[11] = plate[1];
  r->w[12] = t[1].hi, r->w[13] = t[1].lo;
  while (n->next != stop) remove_after(n);
  record_free(n->record);
  n->kind = 9;
  n->record = r;
  return true;
}

// Looks at two neighbouring nodes, a signal and a plate in either order; the record holds plate,
// signal and direction in that order whichever came first.
bool combine7(WDBobjKey* n) {
  WDBobjKey* m = n->next;
  if (!m) return false;
  WDBobjKey *sig, *tp;
  if (n->kind == 4 && m->kind == 5) sig = n, tp = m;
  else if (n->kind == 5 && m->kind == 4) sig = m, tp = n;
  else return false;
  WDBobjKeyRecord* r = record_new();
  if (!r) return false;
  r->w[0] = tp->a, r->w[1] = sig->a, r->w[2] = sig->b;
  for (int k = 3; k < 14; ++k) r->w[k] = 0;
  remove_after(n);
  n->kind = 7;
  n->record = r;
  return true;
}

}  // namespace

int WDBmsgObjKeyDerive(const WDBmessage* m, char highestOnly, int highest, WDBobjKey** out) {
  if (!out) return -2;
  *out = nullptr;
  if (!m) return -2;
  Builder b;
  b.head = b.tail = node_new(0);
  if (!b.head) return -2;
  for (int i = 0; i < m->paramCount && !b.failed; ++i) {
    const WDBmsgParam& p = m->params[i];
    switch (p.kind) {
      case 0: if (highest >= 4) b.store(4, 0, p.value); break;
      case 12: if (highest >= 4) b.store(4, 1, p.value); break;
      case 1: if (highest >= 5) b.store(5, 0, p.value); break;
      case 7: if (highest >= 5) b.store(5, 1, p.value); break;
      case 2: if (highest >= 6) b.store(6, 0, p.value); break;
      case 8: if (highest >= 6) b.store(6, 1, p.value); break;
      case 3: if (highest >= 6) b.store(6, 2, p.value); break;
      case 4: if (highest >= 2) b.single(2, p.value, -1); break;
      case 5: if (highest >= 3) b.single(3, p.value, -1); break;
      case 11: if (highest >= 1) b.single(1, p.value, p.value2); break;
      default: break;
    }
  }
  if (b.failed) {
    WDBobjKeyListFree(&b.head);
    return -2;
  }
  if (highest >= 7) {
    for (WDBobjKey* n = b.head; n; n = n->next) {
      bool nine = highest >= 9, eight = highest >= 8;
      switch (n->kind) {
        case 1:
          if (!(nine && combine9(n)) && eight) combine8(n);
          break;
        case 4:
        case 5:
          // The greater kinds are tried first, since a success absorbs the nodes a smaller one
          // would need. The walk then goes on at the node that ended the group.
          if (!(nine && combine9(n)) && !(eight && combine8(n))) combine7(n);
          break;
        case 6:
          if (nine) combine9(n);
          break;
        default: break;
      }
    }
  }
  if (highestOnly) {
    WDBobjKey* best = b.head;
    // The strict comparison keeps the earliest node among those of the greatest kind.
    for (WDBobjKey* n = b.head; n; n = n->next)
      if (n->kind > best->kind) best = n;
    WDBobjKey* n = b.head;
    while (n) {
      WDBobjKey* next = n->next;
      if (n != best) node_free(n);
      n = next;
    }
    best->next = nullptr;
    b.head = best;
  }
  for (WDBobjKey* n = b.head; n; n = n->next) {
    if (n->kind == 6 && n->a == kUnsetSub) n->a = -1;
    // Testing word 2 is enough, because combine9 leaves both subroutine words unset or neither.
    if (n->kind == 9 && n->record && n->record->w[2] == kUnsetSub) {
      n->record->w[2] = -1;
      n->record->w[8] = n->record->w[2];
    }
  }
  *out = b.head;
  return 0;
}

void WDBobjKeyListFree(WDBobjKey** list) {
  if (!list) return;
  WDBobjKey* n = *list;
  while (n) {
    WDBobjKey* next = n->next;
    node_free(n);
    n = next;
  }
  *list = nullptr;
}
