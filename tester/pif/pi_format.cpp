// Pattern row formats over the store's formatters.
#include "tester/pif/pi_format.h"

#include <cstdlib>
#include <cstring>

#include "tester/pif/pi_member.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/fmt.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// Reads and writes a list of signals as one value in a single pattern row. Put and get share one
// path: prepare checks the arguments, fetches a copy of the row and expands the signal list into
// columns, then the store's formatter works on them. Put also writes the row back, and finish
// releases what prepare took, whether or not it succeeded. A format cache can take over the
// expanded lists, so that later calls may pass no signals. The radix and width calls touch neither
// a row nor a cache. Failures leave a status code and give false, 0 or null.
int slot_of(PIFdbHandle db) { return WDBtoWDBid(db); }

// Deep enough for any real nesting; stops a damaged member list that
// contains its own owner from recursing without end.
constexpr int kMaxDepth = 64;

// Signals are inserted at any depth, while containers stop expanding at the limit: a bus at depth
// 63 still hands over its signals at depth 64, but a bus nested in it there adds nothing. A
// negative member count simply skips the loop.
void add_scalars(PIFdbHandle db, PIFobjId object, WDBidList* out, int depth) {
  int cls = PIFobjInqClass(db, object);
  if (cls == PIF_SIGNAL) {
    WDBidInsert(out, PIFidtoWDBid(db, object));
    return;
  }
  if ((cls != PIF_BUS && cls != PIF_GROUP) || depth >= kMaxDepth) return;
  int n = PIFmemberInqCount(db, object, 0);
  for (int i = 0; i < n; ++i) add_scalars(db, PIFmemberInqByPos(db, object, i, 0), out, depth + 1);
}

// The symbol group's record: null for -1; false with status 6/5 when bad.
bool symbol_record(PIFdbHandle db, PIFobjId group, const WDBsignalRec** out) {
  *out = nullptr;
  if (group == -1) return true;
  // The comma expression records the status and then yields false, a form used throughout for
  // failing in one statement.
  if (PIFobjInqClass(db, group) != PIF_GROUP) return pifStatus(db, 6), false;
  *out = WDBsignalInqByID(slot_of(db), PIFidtoWDBid(db, group));
  if (!*out) return pifStatus(db, 5), false;
  return true;
}

// Steps shared by put and get: checks, the row, the columns. On success the
// caller owns *rowOut (release with WDBpatternFree).
struct Prepared {
  // Null until the store has given a row, which lets finish run after a failure at any step.
  WDBpatternRow* row = nullptr;
  WDBidList scalars = NULL_LIST;
  WDBidList columns = NULL_LIST;
  // Points either at this struct's own columns or at those of the cache, so a Prepared must not be
  // copied and its cache must outlive it. It is never freed through this pointer.
  const WDBidList* cols = nullptr;  // the columns to use
  int side = 0;
  const WDBsignalRec* symbols = nullptr;
};

// Callers must run finish even when this returns false, because a later check can fail after the
// row has been read or the lists filled. The row id has only its class checked; the row itself is
// found by key and method.
bool prepare(PIFdbHandle db, const PIFobjId* signals, int count, PIFobjId row, WDBkey* key, int method, PIFobjId sub,
             int radix, PIFobjId symbolGroup, int side, PIFfmtCache* cache, Prepared* p) {
  if ((row != -1 && PIFobjInqClass(db, row) != PIF_ROW) || (sub != -1 && PIFobjInqClass(db, sub) != PIF_SUBROUTINE) ||
      (symbolGroup != -1 && PIFobjInqClass(db, symbolGroup) != PIF_GROUP))
    return pifStatus(db, 6), false;
  if (!signals && !cache) return pifStatus(db, 10), false;
  // The row can only be addressed by a key here.
  if (!key) return pifStatus(db, 10), false;
  // Count and side are tested only with a signal list, since without one the side comes from the
  // cache and the count is not used.
  if (radix < 0 || radix > 4 || (signals && (count < 0 || side < 0 || side > 1))) return pifStatus(db, 14), false;
  int slot = slot_of(db);
  int storeSub = sub == -1 ? -1 : PIFidtoWDBid(db, sub);
  p->row = WDBpatternInqRow(slot, storeSub, key, method);
  if (!p->row) return pifStatus(db, 5), false;
  pifRowKeyCacheInsert(db, WDBidtoPIFid(db, p->row->rowId(), PIF_ROW), key, sub);
  // Only vector and scan rows hold states; the data area of the other rows
  // holds a loop name or nothing.
  int type = p->row->type();
  if (type != WDB_ROW_VECTOR && type != WDB_ROW_SCAN && type != WDB_ROW_VECTOR2) return pifStatus(db, 17), false;
  if (signals) {
    for (int i = 0; i < count; ++i) pifAddScalarSignals(db, signals[i], &p->scalars);
    // Mapping comes before the cache is touched, so a list that cannot be mapped leaves the
    // cache's earlier contents usable.
    if (WDBfmtMapGrp(slot, &p->scalars, side, &p->columns) != 0) return pifStatus(db, 21), false;
    p->side = side;
    if (cache) {
      WDBidListFree(&cache->scalars);
      WDBidListFree(&cache->columns);
      cache->scalars = p->scalars;
      cache->columns = p->columns;
      cache->side = side;
      // The cache now owns both lists. Without this reset finish would free them and leave the
      // cache with dangling ids.
      p->scalars = NULL_LIST;
      p->columns = NULL_LIST;
      p->cols = &cache->columns;
    } else {
      p->cols = &p->columns;
    }
  } else {
    p->cols = &cache->columns;
    p->side = cache->side;
  }
  // Resolved last: a bad symbol group fails the call, but the cache has already been refilled by
  // then.
  return symbol_record(db, symbolGroup, &p->symbols);
}

void finish(PIFdbHandle db, Prepared* p) {
  if (p->row) WDBpatternFree(slot_of(db), p->row);
  WDBidListFree(&p->scalars);
  WDBidListFree(&p->columns);
}

char* copy_text(PIFdbHandle db, const char* text) {
  if (!text) return pifStatus(db, 21), nullptr;
  return PBcopyStr(text);
}

}  // namespace

void pifAddScalarSignals(PIFdbHandle db, PIFobjId object, WDBidList* out) { add_scalars(db, object, out, 0); }

// Until a call with signals fills it, the cache stands for no columns at all and side 0.
PIFfmtCache* PIFnewFmtCache(PIFdbHandle) { return new PIFfmtCache{NULL_LIST, NULL_LIST, 0}; }

int PIFdeleteFmtCache(PIFdbHandle db, PIFfmtCache* cache) {
  if (!cache) return 1;
  invalidateCache(db);
  WDBidListFree(&cache->scalars);
  WDBidListFree(&cache->columns);
  delete cache;
  return 1;
}

int PIFpatternRowFmtPut(PIFdbHandle db, const PIFobjId* signals, int count, PIFobjId row, WDBkey* key, int method,
                        PIFobjId sub, const char* value, int radix, PIFobjId symbolGroup, int side,
                        const char* stateChars, PIFfmtCache* cache) {
  Prepared p;
  bool ok = prepare(db, signals, count, row, key, method, sub, radix, symbolGroup, side, cache, &p);
  // Tested after prepare, so a null value still refills the cache but never reaches the formatter.
  if (ok && !value) ok = (pifStatus(db, 10), false);
  int slot = slot_of(db);
  if (ok && WDBfmtPut(slot, p.cols, p.row, value, radix, p.symbols, p.side, stateChars) != 0)
    ok = (pifStatus(db, 21), false);
  if (ok) {
    if (WDBpatternWrite(slot, sub == -1 ? -1 : PIFidtoWDBid(db, sub), key, method, p.row) != 0)
      ok = (pifStatus(db, 21), false);
    // Runs whether or not the write succeeded, so no cached row state from before the attempt is
    // used afterwards.
    invalidateCache(db);
  }
  finish(db, &p);
  return ok ? 1 : 0;
}

char* PIFpatternRowFmtGet(PIFdbHandle db, const PIFobjId* signals, int count, PIFobjId row, WDBkey* key, int method,
                          PIFobjId sub, int radix, PIFobjId symbolGroup, int side, const char* stateChars, int invert,
                          PIFfmtCache* cache) {
  Prepared p;
  char* out = nullptr;
  if (prepare(db, signals, count, row, key, method, sub, radix, symbolGroup, side, cache, &p))
    out = copy_text(db, WDBfmtGet(slot_of(db), p.cols, p.row, radix, p.symbols, p.side, stateChars, invert ? 1 : 0));
  finish(db, &p);
  return out;
}

char* PIFpatternRowFmtRadix(PIFdbHandle db, const unsigned char* states, int count, int radix, PIFobjId symbolGroup,
                            int side, const char* stateChars) {
  const WDBsignalRec* rec = nullptr;
  if (!symbol_record(db, symbolGroup, &rec)) return nullptr;
  // Null states are accepted for a count of 0; a negative count falls through to the range test
  // and gives 14 instead.
  if (!states && count > 0) return pifStatus(db, 10), nullptr;
  if (count < 0 || radix < 0 || radix > 4 || side < 0 || side > 1) return pifStatus(db, 14), nullptr;
  return copy_text(db, WDBfmtRadix(slot_of(db), states, count, radix, rec, side, stateChars));
}

int PIFpatternRowFmtWidth(PIFdbHandle db, int count, int radix, PIFobjId symbolGroup, int side) {
  const WDBsignalRec* rec = nullptr;
  if (!symbol_record(db, symbolGroup, &rec)) return 0;
  if (count < 0 || radix < 0 || radix > 4 || side < 0 || side > 1) return pifStatus(db, 14), 0;
  return WDBfmtWidth(slot_of(db), count, radix, rec, side);
}
