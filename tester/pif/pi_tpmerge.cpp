// Time-plate merge and compare.
#include "tester/pif/pi_tpmerge.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tester/pif/pi_copy.h"
#include "tester/pif/pi_generic.h"
#include "tester/pif/pi_timeplate.h"

namespace {

// Merges one time plate into another and compares two plates, using channel copies and
// whole-object copies. A merge builds its result in a scratch plate: dst is copied in, channels
// from src are appended, and only a complete result is copied back. A compare takes the signals of
// the first plate and looks each one up in the second by direction, so swapping the plates can
// change the answer. Each channel obtained from a plate is a separate copy that has to be freed by
// whoever holds it.
bool holds(PIFdbHandle db, const PIFchannel* ch, PIFobjId signal) {
  return WDBidListContains(&ch->signals, PIFidtoWDBid(db, signal)) == 1;
}

// Frees channel copies on every path.
struct Channels {
  // These pointers are owned, so a copy of the struct would free them twice; pass the vector by
  // reference instead.
  std::vector<PIFchannel*> list;
  ~Channels() {
    for (PIFchannel* c : list) ChannelDelete(c);
  }
};

// Copies src's channels into the scratch plate for the signals that no
// channel of `before` with the same direction holds; false on a failure.
bool merge_into(PIFdbHandle db, PIFobjId src, PIFobjId scratch, const std::vector<PIFchannel*>& before) {
  int n = PIFtimePlateInqChannelCount(db, src);
  if (n < 0) return false;
  // One channel is reused for each round, which works because inserting it into a plate copies its
  // contents.
  PIFchannel* work = ChannelNew();
  if (!work) return pifStatus(db, 21), false;
  bool ok = true;
  for (int c = 0; c < n && ok; ++c) {
    PIFchannel* from = PIFtimePlateInqChannel(db, src, c);
    if (!from) {
      ok = false;
      break;
    }
    // Drops the signals, events and direction left from the previous round.
    ChannelClear(work);
    int dir = ChannelInqDirection(db, from);
    int sigs = ChannelInqSigCount(db, from);
    for (int i = 0; i < sigs && ok; ++i) {
      PIFobjId sig = ChannelInqSigByPos(db, from, i);
      bool taken = false;
      // Only the channels from before the merge count, so one added in an earlier round does not
      // block a later one.
      for (PIFchannel* d : before)
        if (ChannelInqDirection(db, d) == dir && holds(db, d, sig)) taken = true;
      // Ends the signal list at the first one held: of A, B, C with B held, only A is taken over.
      if (taken) break;
      ok = ChannelAddSig(db, work, sig, -1) == 1;
    }
    // No signal was taken over when the very first one is already held, and then no channel is
    // added. Merging a plate with itself therefore adds nothing.
    if (ok && ChannelInqSigCount(db, work) > 0) {
      // Clearing left the direction at -1, which the insert would refuse with status 16.
      ok = ChannelSetDirection(db, work, dir) == 1;
      int events = ChannelInqEventCount(db, from);
      for (int e = 0; e < events && ok; ++e) {
        TIME t{};
        char ev = 0;
        ok = ChannelInqEventByPos(db, from, e, &t, &ev) == 1 && ChannelAddEvent(db, work, t, ev) == 1;
      }
      // Appending keeps dst's channels in front and the added ones in src's order.
      ok = ok && PIFtimePlateInsertChannel(db, scratch, work, -1) == 1;
    }
    ChannelDelete(from);
  }
  ChannelDelete(work);
  return ok;
}

// Deletes the scratch plate keeping the status of the step that failed.
int drop_scratch(PIFdbHandle db, PIFobjId scratch) {
  // Read before the delete, which may record a status of its own.
  int kept = PIFerrorStatus(db, nullptr);
  PIFobjDelete(db, scratch);
  pifStatus(db, kept);
  return 0;
}

}  // namespace

int PIFtimePlateMerge(PIFdbHandle db, PIFobjId src, PIFobjId dst) {
  if (PIFobjInqClass(db, src) != PIF_TIMEPLATE || PIFobjInqClass(db, dst) != PIF_TIMEPLATE)
    return pifStatus(db, 6), 0;
  // The zero period is only a placeholder; the copy of dst on the next step replaces it.
  PIFobjId scratch = PIFtimePlateCreate(db, "tempAbC", TIME{0, 0});
  if (scratch == -1) return 0;
  if (!PIFobjCopy(db, scratch, dst)) return drop_scratch(db, scratch);
  bool ok;
  {
    // The inner block ends the life of these copies before the scratch plate is copied back and
    // deleted.
    Channels before;
    int n = PIFtimePlateInqChannelCount(db, scratch);
    ok = n >= 0;
    for (int c = 0; c < n && ok; ++c) {
      PIFchannel* ch = PIFtimePlateInqChannel(db, scratch, c);
      if (!ch) ok = false;
      else before.list.push_back(ch);
    }
    ok = ok && merge_into(db, src, scratch, before.list);
  }
  // The only write to dst, reached when each earlier step has succeeded.
  if (!ok || !PIFobjCopy(db, dst, scratch)) return drop_scratch(db, scratch);
  PIFobjDelete(db, scratch);
  return 1;
}

PIFchannel* pifFindChannelOfSignal(PIFdbHandle db, PIFobjId plate, PIFobjId signal, int direction) {
  if (plate == -1 || signal == -1) return nullptr;
  if (PIFobjInqClass(db, plate) != PIF_TIMEPLATE) return pifStatus(db, 6), nullptr;
  int cls = PIFobjInqClass(db, signal);
  // A range test is enough because signal, bus and group are the classes 0, 1 and 2.
  if (cls < PIF_SIGNAL || cls > PIF_GROUP) return nullptr;
  int n = PIFtimePlateInqChannelCount(db, plate);
  for (int c = 0; c < n; ++c) {
    PIFchannel* ch = PIFtimePlateInqChannel(db, plate, c);
    if (!ch) continue;
    // The matching copy passes to the caller; the others are freed at once.
    if (ChannelInqDirection(db, ch) == direction && holds(db, ch, signal)) return ch;
    ChannelDelete(ch);
  }
  return nullptr;
}

int pifCompareChannelEvents(PIFdbHandle db, PIFchannel* c1, PIFchannel* c2) {
  int n = ChannelInqEventCount(db, c1);
  if (n < 0 || n != ChannelInqEventCount(db, c2)) return 0;
  for (int i = 0; i < n; ++i) {
    TIME t1{}, t2{};
    char e1 = 0, e2 = 0;
    if (!ChannelInqEventByPos(db, c1, i, &t1, &e1) || !ChannelInqEventByPos(db, c2, i, &t2, &e2)) return 0;
    if (e1 != e2 || t1.hi != t2.hi || t1.lo != t2.lo) return 0;
    // Start as null so that an event without a variable, or a failed query, compares as unbound.
    char *v1 = nullptr, *v2 = nullptr;
    ChannelInqEventVarByPos(db, c1, i, &v1);
    ChannelInqEventVarByPos(db, c2, i, &v2);
    // A binding counts as part of the event: 100 ns bound to a variable differs from a plain 100
    // ns.
    bool same = (!v1 && !v2) || (v1 && v2 && std::strcmp(v1, v2) == 0);
    std::free(v1);
    std::free(v2);
    if (!same) return 0;
  }
  return 2;
}

int PIFtimePlateCompare(PIFdbHandle db, PIFobjId a, PIFobjId b) {
  if (PIFobjInqClass(db, a) != PIF_TIMEPLATE || PIFobjInqClass(db, b) != PIF_TIMEPLATE) return pifStatus(db, 6), -1;
  TIME pa = PIFtimePlateInqPeriod(db, a), pb = PIFtimePlateInqPeriod(db, b);
  if (pa.hi != pb.hi || pa.lo != pb.lo) return 0;
  char* va = PIFtimePlateInqPeriodVar(db, a);
  char* vb = PIFtimePlateInqPeriodVar(db, b);
  bool same = (!va && !vb) || (va && vb && std::strcmp(va, vb) == 0);
  std::free(va);
  std::free(vb);
  if (!same) return 0;
  // Can only drop to 1 in the loop; a real difference returns 0 at once, so a missing signal never
  // hides it.
  int result = 2;
  int n = PIFtimePlateInqChannelCount(db, a);
  for (int c = 0; c < n; ++c) {
    PIFchannel* ch = PIFtimePlateInqChannel(db, a, c);
    if (!ch) continue;
    int dir = ChannelInqDirection(db, ch);
    int sigs = ChannelInqSigCount(db, ch);
    for (int i = 0; i < sigs; ++i) {
      // Signals found only in b are not noticed. If b has one signal more, comparing a with b can
      // give 2 and b with a gives 1.
      PIFchannel* other = pifFindChannelOfSignal(db, b, ChannelInqSigByPos(db, ch, i), dir);
      if (!other) {
        result = 1;
        continue;
      }
      int cmp = pifCompareChannelEvents(db, ch, other);
      ChannelDelete(other);
      if (cmp != 2) {
        // The early return skips the delete at the end of the loop, so the copy is freed here.
        ChannelDelete(ch);
        return 0;
      }
    }
    ChannelDelete(ch);
  }
  return result;
}
