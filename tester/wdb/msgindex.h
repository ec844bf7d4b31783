// Message index and object keys: the messages of wdb.m grouped by the
// object they concern (pin format, timing generator, signal, time-plate
// channel, pattern row), with a per-subroutine chain of the rows that have
// messages; and the derivation of a list of object keys from a message's
// parameters (for tools that locate what a message is about).
#pragma once

#include <cstdint>

#include "tester/wdb/message.h"

// Key types: 0 no object, 1 pin format (a), 2 timing generator (a), 3
// signal (a), 4 time-plate channel (a plate or -2, b channel or -1), 5
// pattern row (a subroutine, -1 main, -2 not given; b row or -1 for the
// subroutine itself).
struct WDBmsgKey {
  int32_t type;
  int32_t a;
  int32_t b;
};

struct WDBmsgIndex;  // opaque; made by WDBmsgIndexCreate

// An index over every message of db's wdb.m (firstKeyOnly: each message
// under its first key only); null when the file is not open or on failure.
WDBmsgIndex* WDBmsgIndexCreate(int db, char firstKeyOnly);
void WDBmsgIndexDelete(WDBmsgIndex* index);
// Messages stored under key (of kind, -1 all: lists of kinds 3, 2, 0, 1 in
// this order); null when none or at the end.
WDBmessage* WDBmsgIndexFirst(WDBmsgIndex* index, const WDBmsgKey* key, int kind);
WDBmessage* WDBmsgIndexNext(WDBmsgIndex* index);
// Row numbers of subroutine s (-1 main) that have messages of kind, in
// increasing order; -1 at the end.
int WDBmsgIndexFirstRow(WDBmsgIndex* index, int s, int kind);
int WDBmsgIndexNextRow(WDBmsgIndex* index);

// Kinds 7 to 9 carry a record of 14 words.
struct WDBobjKeyRecord {
  int32_t w[14];
};

// One node of an object-key list: kind 0 empty, 1 time (a high, b low), 2
// pin format, 3 timing generator, 4 signal (a) and direction (b), 5 time
// plate (a) and channel (b), 6 subroutine (a), row number (b), row id (c),
// 7 signal next to a time plate, 8 signal/plate/times, 9 signal with two
// pattern locations (kinds 7-9 in `record`, see msgindex.cpp).
struct WDBobjKey {
  int32_t kind;
  int32_t a, b, c;
  WDBobjKeyRecord* record;
  WDBobjKey* next;
};

// Derives the object keys of message (parameter kinds up to the highest
// key kind 1..9; combinations from 7 up); highestOnly keeps the node of
// the greatest kind. 0 and the list in *out, -2 when no node could be made.
int WDBmsgObjKeyDerive(const WDBmessage* message, char highestOnly, int highest, WDBobjKey** out);
// Returns every node and record of the list to the pools; *list = null.
void WDBobjKeyListFree(WDBobjKey** list);
