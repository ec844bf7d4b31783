// Time plates of the handle interface.
#include "tester/pif/pi_timeplate.h"

#include <algorithm>
#include <cstdlib>

#include "tester/pif/pi_pattern.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/equation.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/timeplate.h"

namespace {

// The process-wide checkpoint.
struct CheckPoint {
  // Owned here: it is released with WDBtimePlateFree before a new copy takes its place.
  WDBtimePlate* copy = nullptr;
  // With index, names the plate the copy was taken from; -1 in both means no plate can be named.
  int slot = -1;
  int index = -1;
};
// One copy serves all databases, so a checkpoint taken in one database replaces that of another.
CheckPoint g_check;

int slot(PIFdbHandle db) { return WDBtoWDBid(db); }

// The plate of an id without a class check; null with status 5.
WDBtimePlate* plate_of(PIFdbHandle db, PIFobjId id) {
  // The conversion strips the class bits of a signal or group id, so such an id with low bits 7
  // would find plate 7. Entry points that must refuse other classes test the class first.
  WDBtimePlate* p = id == -1 ? nullptr : WDBtimePlateInqByID(slot(db), PIFidtoWDBid(db, id));
  if (!p) pifStatus(db, 5);
  return p;
}

// Class 3 (else 6), then the plate (else 5).
WDBtimePlate* checked(PIFdbHandle db, PIFobjId id) {
  // An id of -1 has class -1, so it ends here with status 6 and does not reach the lookup's 5.
  if (PIFobjInqClass(db, id) != PIF_TIMEPLATE) {
    pifStatus(db, 6);
    return nullptr;
  }
  return plate_of(db, id);
}

// A time plate and a channel given: false after status 6 (no time plate)
// or 10 (no channel).
bool plate_and_channel(PIFdbHandle db, PIFobjId plate, const PIFchannel* ch) {
  if (PIFobjInqClass(db, plate) != PIF_TIMEPLATE) {
    pifStatus(db, 6);
    return false;
  }
  if (!ch) {
    pifStatus(db, 10);
    return false;
  }
  // Only the class bits have been tested so far; the caller still has to look the plate up and
  // handle null.
  return true;
}

// The level test comes first because a plate without levels has no levels[0] to read.
int track_count(const WDBtimePlate* p) { return p->levelCount > 0 ? p->levels[0].trackCount : 0; }
// The track list and the signal lists can differ in length: 2 tracks and 3 signal lists make 3
// channels. A position below this count must still be tested against each list before indexing it.
int channel_count(const WDBtimePlate* p) { return std::max(track_count(p), static_cast<int>(p->signalLists.used)); }

// Row times follow the plate's new period; cached row keys hold old times.
void period_changed(PIFdbHandle db, WDBtimePlate* p) {
  // Gets the plate and not a time, so callers store the new period before they come here.
  WDBpatternUpdatePeriods(slot(db), p);
  invalidateCache(db);
  WDBsetModified(slot(db));
}

// For edits of the channels: the map is recomputed from the plate as it stands, so this is called
// after the last edit.
void changed(PIFdbHandle db, WDBtimePlate* p) {
  WDBtimePlateComputeMap(slot(db), p);
  WDBsetModified(slot(db));
}

// Builds the channel in place: first the track, then signals, direction and edges, and last strobe
// and property list. It tests neither ch nor the range of pos; the public insert does that
// beforehand.
int insert_channel(PIFdbHandle db, WDBtimePlate* p, const PIFchannel* ch, int pos) {
  // With two signal lists, appending gives the new channel position 2.
  if (pos == -1) pos = p->signalLists.used;
  // Has to precede the edge inserts below, which write to track pos of slot 0.
  if (WDBtimePlateInsertSlotTrack(p, pos) != 1) {
    pifStatus(db, 21);
    return 0;
  }
  WDBidListList& lists = p->signalLists;
  // A channel holds store ids, not interface ids, so they go into the plate without conversion.
  for (int i = 0; i < ch->signals.len; ++i)
    if (WDBlistInsert(&lists, pos, ch->signals.ids[i]) != 0) {
      pifStatus(db, 21);
      return 0;
    }
  // The direction lives in the tag beside the signal list, where PIFtimePlateInqChannel reads it
  // back.
  lists.tags[pos] = static_cast<char>(ch->direction);
  const WDBtrack* from = ch->track;
  for (int e = 0; e < from->edgeCount; ++e) {
    // A track may have fewer states than edges; with 3 edges and 2 states, edge 2 gets '?'.
    int state = e < from->stateCount ? from->states[e] : '?';
    if (WDBtimeStateInsert(p, 0, pos, e, from->edges[e], state) != 0) {
      pifStatus(db, 21);
      return 0;
    }
    // The whole array may be absent, or just the entry of an unbound edge.
    const char* var = from->edgeVariables ? from->edgeVariables[e] : nullptr;
    // The variable is attached to edge e, so the edge has to be inserted first.
    if (var && WDBtimeVarInsert(slot(db), p, 0, pos, e, var) != 0) {
      pifStatus(db, 21);
      return 0;
    }
  }
  WDBtrack& t = p->levels[0].tracks[pos];
  t.strobe = from->strobe;
  t.propertyList = ch->propertyList;
  // Runs once at the end, so the map sees the finished track.
  changed(db, p);
  return 1;
}

}  // namespace

PIFobjId PIFtimePlateCreate(PIFdbHandle db, const char* name, TIME period) {
  if (!WDBtimeStorable(period)) return -1;
  WDBtimePlate* p = WDBtimePlateNew();
  if (!p) return -1;
  p->name = name ? PBcopyStr(name) : nullptr;
  p->period = period;
  int id = WDBtimePlateInsert(slot(db), p);
  // Until the insert succeeds the plate belongs to this function; afterwards the store holds it.
  if (id < 0) {
    WDBtimePlateFree(p);
    return -1;
  }
  WDBsetModified(slot(db));
  // Store id 7 becomes (3 << 24) | 7, which is 50331655.
  return WDBidtoPIFid(db, id, PIF_TIMEPLATE);
}

TIME PIFtimePlateInqPeriod(PIFdbHandle db, PIFobjId plate) {
  const WDBtimePlate* p = checked(db, plate);
  return p ? p->period : maxTIME;
}

int PIFtimePlateSetPeriod(PIFdbHandle db, PIFobjId plate, TIME period) {
  WDBtimePlate* p = checked(db, plate);
  if (!p) return 0;
  // Tested before the assignment, so a refused period leaves the old one in force.
  if (!WDBtimeStorable(period)) {
    pifStatus(db, 21);
    return 0;
  }
  p->period = period;
  period_changed(db, p);
  return 1;
}

char* PIFtimePlateInqPeriodVar(PIFdbHandle db, PIFobjId plate) {
  const WDBtimePlate* p = checked(db, plate);
  // Null has several meanings: a bad plate id sets 6 or 5, a failed copy sets 2, and an unbound
  // period sets nothing here.
  if (!p || !p->periodVariable) return nullptr;
  char* copy = PBcopyStr(p->periodVariable);
  if (!copy) pifStatus(db, 2);
  return copy;
}

int PIFtimePlateSetPeriodVar(PIFdbHandle db, PIFobjId plate, const char* name) {
  WDBtimePlate* p = checked(db, plate);
  if (!p) return 0;
  SpecValue v{};
  int status = 0;
  // The fetched value is not used; the call only proves that the variable has one. The tests stop
  // at the first failure, so a null or undefined name never reaches the plate.
  if (!name || WDBgetSpecValue(slot(db), name, &v, &status) != 0 ||
      WDBtimePeriodVarInsert(slot(db), p, name) != 0) {
    pifStatus(db, 21);
    return 0;
  }
  period_changed(db, p);
  return 1;
}

int PIFtimePlateInqMultiplier(PIFdbHandle db, PIFobjId plate) {
  const WDBtimePlate* p = checked(db, plate);
  return p ? p->multiplier : -1;
}

int PIFtimePlateSetMultiplier(PIFdbHandle db, PIFobjId plate, int multiplier) {
  WDBtimePlate* p = checked(db, plate);
  if (!p) return 0;
  p->multiplier = static_cast<short>(multiplier);
  WDBsetModified(slot(db));
  return 1;
}

int PIFtimePlateInsertChannel(PIFdbHandle db, PIFobjId plate, PIFchannel* ch, int position) {
  if (!plate_and_channel(db, plate, ch)) return 0;
  // A new or cleared channel has direction -1, so the caller must set one before inserting.
  if (ch->direction == -1) {
    pifStatus(db, 16);
    return 0;
  }
  WDBtimePlate* p = plate_of(db, plate);
  if (!p) return 0;
  // A position past the channels would leave holes in both lists.
  if (position < -1 || position > channel_count(p)) {
    pifStatus(db, 14);
    return 0;
  }
  return insert_channel(db, p, ch, position);
}

int PIFtimePlateDeleteChannel(PIFdbHandle db, PIFobjId plate, int position) {
  if (PIFobjInqClass(db, plate) != PIF_TIMEPLATE) {
    pifStatus(db, 6);
    return 0;
  }
  // -1 means "append" for an insert and names no existing channel, so it fails without a status.
  if (position == -1) return 0;
  WDBtimePlate* p = plate_of(db, plate);
  if (!p) return 0;
  // Nothing is removed, so the database is not marked modified.
  if (position < 0 || position >= track_count(p)) return 1;
  WDBtimePlateDeleteSlotTrack(p, position);
  changed(db, p);
  return 1;
}

int PIFtimePlateReplaceChannel(PIFdbHandle db, PIFobjId plate, PIFchannel* ch, int position) {
  if (!plate_and_channel(db, plate, ch)) return 0;
  // A position equal to the channel count deletes nothing and the insert then appends; -1 fails in
  // the delete.
  if (!PIFtimePlateDeleteChannel(db, plate, position)) return 0;
  return PIFtimePlateInsertChannel(db, plate, ch, position);
}

// Joins the signal list and the track at one position into a channel the caller owns. The class of
// the id is not tested.
PIFchannel* PIFtimePlateInqChannel(PIFdbHandle db, PIFobjId plate, int position) {
  WDBtimePlate* p = plate_of(db, plate);
  if (!p) return nullptr;
  if (position < 0 || position >= channel_count(p)) {
    pifStatus(db, 5);
    return nullptr;
  }
  PIFchannel* ch = ChannelNew();
  if (!ch) {
    pifStatus(db, 2);
    return nullptr;
  }
  bool ok = true;
  // A position past the signal lists yields a channel without signals and with direction still
  // unset.
  if (position < p->signalLists.used) {
    ok = WDBidListCopy(&ch->signals, &p->signalLists.lists[position]) == 0;
    ch->direction = p->signalLists.tags[position];
  }
  // Likewise, a position past the tracks yields a channel without events.
  if (ok && position < track_count(p)) {
    const WDBtrack& t = p->levels[0].tracks[position];
    for (int e = 0; e < t.edgeCount && ok; ++e) {
      const char* var = t.edgeVariables ? t.edgeVariables[e] : nullptr;
      int state = e < t.stateCount ? t.states[e] : '?';
      ok = WDBtrackInsertVar(ch->track, e, t.edges[e], state, var) == 0;
    }
    ch->track->strobe = t.strobe;
    ch->propertyList = t.propertyList;
  }
  if (!ok) {
    // A half-filled copy is freed here, so callers get a complete channel or null.
    ChannelDelete(ch);
    pifStatus(db, 2);
    return nullptr;
  }
  return ch;
}

int PIFtimePlateInqChannelCount(PIFdbHandle db, PIFobjId plate) {
  const WDBtimePlate* p = plate_of(db, plate);
  return p ? channel_count(p) : 0;
}

int PIFtimePlateInqFinalTransition(PIFdbHandle db, PIFobjId plate, PIFobjId signal, int direction, TIME* time,
                                   unsigned char* previous, unsigned char* last) {
  if (!time || !previous || !last) {
    pifStatus(db, 10);
    return 0;
  }
  WDBtimePlate* p = plate_of(db, plate);
  if (!p) return 0;
  // Converted once, because the channels' signal lists hold store ids.
  int sid = PIFidtoWDBid(db, signal);
  // The first channel that matches decides: if it has no events the answer is status 21, and later
  // channels are not tried.
  for (int c = 0; c < channel_count(p); ++c) {
    PIFchannel* ch = PIFtimePlateInqChannel(db, plate, c);
    if (!ch) return 0;
    bool match = ch->direction == direction && WDBidListContains(&ch->signals, sid);
    if (!match) {
      ChannelDelete(ch);
      continue;
    }
    const WDBtrack* t = ch->track;
    int n = t->edgeCount;
    int ok = 0;
    // With events D, U, N the result is last N and previous U, at the time of N; without events
    // the three outputs stay untouched.
    if (n == 0) {
      pifStatus(db, 21);
    } else {
      *time = t->edges[n - 1];
      *last = n - 1 < t->stateCount ? t->states[n - 1] : '?';
      *previous = n > 1 ? t->states[n - 2] : 255;
      ok = 1;
    }
    ChannelDelete(ch);
    return ok;
  }
  pifStatus(db, 5);
  return 0;
}

int PIFtimePlateCheckPoint(PIFdbHandle db, PIFobjId plate) {
  // Cleared first, so that after any failed attempt PIFtimePlateRestoreAvailable returns -1.
  g_check.slot = g_check.index = -1;
  int index = PIFidtoWDBid(db, plate);
  WDBtimePlate* p = plate == -1 ? nullptr : WDBtimePlateInqByID(slot(db), index);
  if (!p) return 0;
  // The older copy is given up only once the plate to be copied has been found.
  if (g_check.copy) WDBtimePlateFree(g_check.copy);
  g_check.copy = WDBtimePlateNew();
  if (!g_check.copy) return 0;
  if (WDBtimePlateMemCopy(g_check.copy, p) != 0) {
    WDBtimePlateFree(g_check.copy);
    g_check.copy = nullptr;
    return 0;
  }
  // Recorded last, so slot and index name a plate only when its copy is complete.
  g_check.slot = slot(db);
  g_check.index = index;
  return 1;
}

int PIFtimePlateRestore(PIFdbHandle db, PIFobjId plate) {
  if (!g_check.copy || plate == -1) return 0;
  WDBtimePlate* p = WDBtimePlateInqByID(slot(db), PIFidtoWDBid(db, plate));
  if (!p) return 0;
  // The plate keeps its id and its name: a checkpoint of another plate
  // brings that plate's timing, and its name would be a second plate of
  // one name, leaving this one unreachable by name.
  int id = p->id;
  // Duplicated before the copy below overwrites the plate, name included.
  char* name = p->name ? PBcopyStr(p->name) : nullptr;
  if (p->name && !name) return 0;
  if (WDBtimePlateMemCopy(p, g_check.copy) != 0) {
    std::free(name);
    return 0;
  }
  p->id = id;
  // This is the name that came with the checkpoint, not the plate's own.
  std::free(p->name);
  p->name = name;
  // The copy replaced both channels and period, so the map and the row times must both follow.
  changed(db, p);
  period_changed(db, p);
  return 1;
}

PIFobjId PIFtimePlateRestoreAvailable(PIFdbHandle db) {
  if (!g_check.copy || g_check.slot != slot(db) || g_check.index < 0) return -1;
  return WDBidtoPIFid(db, g_check.index, PIF_TIMEPLATE);
}
