// Channels of the handle interface.
#include "tester/pif/pi_channel.h"

#include <cstdlib>
#include <new>

#include "tester/util/pb_string.h"
#include "tester/util/sef.h"
#include "tester/wdb/equation.h"
#include "tester/wdb/wdbsignal.h"

namespace {

WDBtrack* new_track() {
  auto* t = static_cast<WDBtrack*>(std::malloc(sizeof(WDBtrack)));
  if (t) WDBtimePlateInitTrack(t);
  return t;
}

// True for a channel; status 10 otherwise.
bool have(PIFdbHandle db, const PIFchannel* ch) {
  if (ch) return true;
  pifStatus(db, 10);
  return false;
}

// Edge pos of the channel exists; status 14 otherwise (compared unsigned,
// so negative positions are out of range too).
bool edge_in_range(PIFdbHandle db, const PIFchannel* ch, int pos) {
  if (static_cast<unsigned>(pos) < static_cast<unsigned>(ch->track->edgeCount)) return true;
  pifStatus(db, 14);
  return false;
}

int cmp_time(TIME a, TIME b) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  return 0;
}

int find_edge(const WDBtrack* t, TIME time) {
  for (int i = 0; i < t->edgeCount; ++i)
    if (t->edges[i] == time) return i;
  return -1;
}

}  // namespace

PIFchannel* ChannelNew() {
  auto* ch = new (std::nothrow) PIFchannel{NULL_LIST, -1, nullptr, -1};
  if (!ch) return nullptr;
  if (!(ch->track = new_track())) {
    delete ch;
    return nullptr;
  }
  return ch;
}

int ChannelClear(PIFchannel* ch) {
  if (!ch) return 0;
  WDBtrack* t = new_track();
  if (!t) return 0;
  WDBidListFree(&ch->signals);
  WDBtrackFree(ch->track);
  ch->track = t;
  ch->direction = -1;
  ch->propertyList = -1;
  return 1;
}

int ChannelDelete(PIFchannel* ch) {
  if (!ch) return 0;
  WDBidListFree(&ch->signals);
  WDBtrackFree(ch->track);
  delete ch;
  return 1;
}

int ChannelAddSig(PIFdbHandle db, PIFchannel* ch, PIFobjId id, int pos) {
  if (!have(db, ch)) return 0;
  if (id == -1) {
    pifStatus(db, 5);
    return 0;
  }
  int cls = PIFobjInqClass(db, id);
  if (cls != PIF_SIGNAL && cls != PIF_BUS && cls != PIF_GROUP) {
    pifStatus(db, 6);
    return 0;
  }
  int sid = PIFidtoWDBid(db, id);
  int rc = (pos < 0 || pos >= ch->signals.len) ? WDBidInsert(&ch->signals, sid)
                                               : WDBidInsertAtSlot(&ch->signals, pos, sid);
  if (rc != 0) {
    pifStatus(db, 21);
    return 0;
  }
  return 1;
}

int ChannelDeleteSig(PIFdbHandle db, PIFchannel* ch, PIFobjId id) {
  if (!have(db, ch)) return 0;
  if (id == -1) {
    pifStatus(db, 5);
    return 0;
  }
  WDBidDeleteByID(&ch->signals, PIFidtoWDBid(db, id));
  return 1;
}

int ChannelDeleteSigByPos(PIFdbHandle db, PIFchannel* ch, int pos) {
  if (!have(db, ch)) return 0;
  if (static_cast<unsigned>(pos) >= static_cast<unsigned>(ch->signals.len)) {
    pifStatus(db, 14);
    return 0;
  }
  WDBidDelete(&ch->signals, pos);
  return 1;
}

int ChannelInqPosBySig(PIFdbHandle db, PIFchannel* ch, PIFobjId id) {
  if (!have(db, ch)) return -1;
  int pos = id == -1 ? -1 : idIndex(&ch->signals, PIFidtoWDBid(db, id));
  if (pos < 0) pifStatus(db, 5);
  return pos;
}

int ChannelInqSigCount(PIFdbHandle db, PIFchannel* ch) { return have(db, ch) ? ch->signals.len : -1; }

PIFobjId ChannelInqSigByPos(PIFdbHandle db, PIFchannel* ch, int pos) {
  if (!have(db, ch)) return -1;
  if (static_cast<unsigned>(pos) >= static_cast<unsigned>(ch->signals.len)) {
    pifStatus(db, 14);
    return -1;
  }
  int sid = ch->signals.ids[pos];
  const WDBsignalRec* r = WDBsignalInqByID(WDBtoWDBid(db), sid);
  if (!r) {
    pifStatus(db, 5);
    return -1;
  }
  if (r->type < 0 || r->type > 2) return -1;
  return WDBidtoPIFid(db, sid, r->type);
}

int ChannelSetDirection(PIFdbHandle db, PIFchannel* ch, int direction) {
  if (!have(db, ch)) return 0;
  ch->direction = direction;
  return 1;
}

int ChannelInqDirection(PIFdbHandle db, PIFchannel* ch) {
  if (!have(db, ch)) return -1;
  pifStatus(db, 0);
  return ch->direction;
}

int ChannelAddEvent(PIFdbHandle db, PIFchannel* ch, TIME time, int event) {
  if (!have(db, ch)) return 0;
  // The time-plate file holds state-event characters only: any other byte
  // would make the database unreadable once saved.
  if (event < 0 || event > 255 || stateBits[static_cast<size_t>(event)] == 0) {
    pifStatus(db, 26);
    return 0;
  }
  WDBtrack* t = ch->track;
  int pos = 0;
  for (; pos < t->edgeCount; ++pos) {
    int c = cmp_time(time, t->edges[pos]);
    if (c == 0) {
      t->states[pos] = static_cast<unsigned char>(event);
      return 1;
    }
    if (c < 0) break;
  }
  if (WDBtrackInsert(t, pos, time, event) != 0) {
    pifStatus(db, 21);
    return 0;
  }
  return 1;
}

int ChannelDeleteEvent(PIFdbHandle db, PIFchannel* ch, TIME time) {
  if (!have(db, ch)) return 0;
  int pos = find_edge(ch->track, time);
  if (pos >= 0) WDBtrackTimeStateDelete(ch->track, pos);
  return 1;
}

int ChannelDeleteEventByPos(PIFdbHandle db, PIFchannel* ch, int pos) {
  if (!have(db, ch) || !edge_in_range(db, ch, pos)) return 0;
  WDBtrackTimeStateDelete(ch->track, pos);
  return 1;
}

int ChannelInqPosByEvent(PIFdbHandle db, PIFchannel* ch, TIME time) {
  if (!have(db, ch)) return -1;
  int pos = find_edge(ch->track, time);
  if (pos < 0) pifStatus(db, 5);
  return pos;
}

int ChannelInqEventCount(PIFdbHandle db, PIFchannel* ch) { return have(db, ch) ? ch->track->edgeCount : -1; }

int ChannelInqEventByPos(PIFdbHandle db, PIFchannel* ch, int pos, TIME* time, char* event) {
  if (!have(db, ch)) return 0;
  if (!time || !event) {
    pifStatus(db, 10);
    return 0;
  }
  if (!edge_in_range(db, ch, pos)) return 0;
  *time = ch->track->edges[pos];
  *event = pos < ch->track->stateCount ? static_cast<char>(ch->track->states[pos]) : '\0';
  return 1;
}

int ChannelInqEventVarByPos(PIFdbHandle db, PIFchannel* ch, int pos, char** name) {
  if (!have(db, ch)) return 0;
  if (!name) {
    pifStatus(db, 10);
    return 0;
  }
  if (!edge_in_range(db, ch, pos)) return 0;
  const char* v = ch->track->edgeVariables ? ch->track->edgeVariables[pos] : nullptr;
  *name = nullptr;
  if (v && !(*name = PBcopyStr(v))) {
    pifStatus(db, 2);
    return 0;
  }
  return 1;
}

int ChannelSetEventVarByPos(PIFdbHandle db, PIFchannel* ch, int pos, const char* name) {
  if (!have(db, ch) || !edge_in_range(db, ch, pos)) return 0;
  int slot = WDBtoWDBid(db);
  SpecValue v{};
  int status = 0;
  if (!name || WDBgetSpecValue(slot, name, &v, &status) != 0 || WDBtrackVarSet(slot, ch->track, pos, name) != 0) {
    pifStatus(db, 21);
    return 0;
  }
  return 1;
}

int ChannelInqStrobe(PIFdbHandle db, PIFchannel* ch) { return have(db, ch) ? ch->track->strobe : 2; }

int ChannelSetStrobe(PIFdbHandle db, PIFchannel* ch, int value) {
  if (!have(db, ch)) return 0;
  WDBtimePlateSetStrobe(ch->track, value);
  return 1;
}

int ChannelSetPropertyList(PIFdbHandle db, PIFchannel* ch, PIFobjId list) {
  if (PIFobjInqClass(db, list) != PIF_PROPLIST) {
    pifStatus(db, 6);
    return 0;
  }
  if (!have(db, ch)) return 0;
  ch->propertyList = PIFidtoWDBid(db, list);
  return 1;
}

PIFobjId ChannelInqPropertyList(PIFdbHandle db, PIFchannel* ch) {
  if (!have(db, ch)) return -1;
  return WDBidtoPIFid(db, ch->propertyList, PIF_PROPLIST);
}
