// Channels: the handle interface's stand-alone description of one track of
// a time plate (its signals, direction, timed events with their spec
// variables, strobe value and property list). Channels live in the caller's
// memory; the time-plate operations read tracks into channels and write
// channels back. Every operation but New/Clear/Delete takes the database
// (for the status slot and store look-ups) and records status 10 for a null
// channel. Positions count from 0.
#pragma once

#include "tester/pif/pif.h"
#include "tester/util/qrb_time.h"
#include "tester/wdb/idlist.h"
#include "tester/wdb/timeplate.h"

struct PIFchannel {
  WDBidList signals;  // store ids of signals, buses and groups, in order
  int direction;      // -1 after creation; 0 input, 1 output, 2 bidirectional
  WDBtrack* track;    // edges ascending, one event character per edge
  int propertyList;   // store id, -1 when none
};

// A new empty channel (direction -1, strobe 1, no property list); null when
// memory runs out. Free it with ChannelDelete.
PIFchannel* ChannelNew();
// Empties the channel back to its new state; 1, or 0 for null.
int ChannelClear(PIFchannel* ch);
// Frees the channel, its list and its track; 1, or 0 for null.
int ChannelDelete(PIFchannel* ch);

// Inserts a signal, bus or group at pos (appends for pos < 0 or past the
// end); 1/0 (5 for -1, 6 for another class, 21 memory).
int ChannelAddSig(PIFdbHandle db, PIFchannel* ch, PIFobjId id, int pos);
// Removes every occurrence of id; 1/0 (5 for -1).
int ChannelDeleteSig(PIFdbHandle db, PIFchannel* ch, PIFobjId id);
// Removes the entry at pos; 1/0 (14 out of range).
int ChannelDeleteSigByPos(PIFdbHandle db, PIFchannel* ch, int pos);
// First position of id; -1 with status 5 when absent or -1.
int ChannelInqPosBySig(PIFdbHandle db, PIFchannel* ch, PIFobjId id);
// Length of the signal list; -1.
int ChannelInqSigCount(PIFdbHandle db, PIFchannel* ch);
// Interface id of the entry at pos, its class from the store record's type;
// -1 (14 out of range, 5 no record, no status for a record of another type).
PIFobjId ChannelInqSigByPos(PIFdbHandle db, PIFchannel* ch, int pos);

// Direction: any integer is stored; the inquiry records status 0.
int ChannelSetDirection(PIFdbHandle db, PIFchannel* ch, int direction);
int ChannelInqDirection(PIFdbHandle db, PIFchannel* ch);

// Adds an edge keeping times strictly ascending; at an existing time only
// the event character changes. 1/0 (26 for a byte that is no state-event
// character, 21 memory).
int ChannelAddEvent(PIFdbHandle db, PIFchannel* ch, TIME time, int event);
// Removes the edge at exactly time (1 also when none) / at pos (14).
int ChannelDeleteEvent(PIFdbHandle db, PIFchannel* ch, TIME time);
int ChannelDeleteEventByPos(PIFdbHandle db, PIFchannel* ch, int pos);
// Position of the edge at exactly time; -1 with status 5.
int ChannelInqPosByEvent(PIFdbHandle db, PIFchannel* ch, TIME time);
int ChannelInqEventCount(PIFdbHandle db, PIFchannel* ch);
// Time and event character of edge pos; 1/0 (10 null output, 14 range).
int ChannelInqEventByPos(PIFdbHandle db, PIFchannel* ch, int pos, TIME* time, char* event);
// *name gets a new copy of the spec variable bound to edge pos (null when
// none); 1/0 (14).
int ChannelInqEventVarByPos(PIFdbHandle db, PIFchannel* ch, int pos, char** name);
// Binds a spec variable of the database's sheet to edge pos and sets the
// edge time to its value (no reordering); 1/0 (14; 21 for a null name, an
// unknown or undefined variable, a failing store update).
int ChannelSetEventVarByPos(PIFdbHandle db, PIFchannel* ch, int pos, const char* name);

// Strobe value of the track (2 for a null channel) and its setter.
int ChannelInqStrobe(PIFdbHandle db, PIFchannel* ch);
int ChannelSetStrobe(PIFdbHandle db, PIFchannel* ch, int value);
// Property list (class 11): set 1/0 (6 for another class, checked first);
// inquiry -1 when none.
int ChannelSetPropertyList(PIFdbHandle db, PIFchannel* ch, PIFobjId list);
PIFobjId ChannelInqPropertyList(PIFdbHandle db, PIFchannel* ch);
