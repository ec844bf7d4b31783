// Small utilities of the store: time stamps (as the messages part writes
// them), row <-> cycle numbers of the main pattern, and the matching of
// event-character patterns against a time-plate track.
#pragma once

#include <cstdio>

struct WDBtimePlate;

// Local time: year - 1900, month 0..11, day, hour, minute, second; a year
// of -1 means no stamp.
struct WDBtimeStamp {
  int year, month, day, hour, minute, second;
};

WDBtimeStamp WDBtimeStampMake();
// "%d " per field (static buffer, next call overwrites); null for a null
// stamp or year -1.
const char* WDBtimeStampString(const WDBtimeStamp* stamp);
// Six "%d " numbers from the stream; year -1 when any is missing.
WDBtimeStamp readTimeStamp(FILE* stream);
// 1 when a field of a is greater than b's, fields compared from the year
// down and stopping at the first greater one; else 0.
int WDBtimeStampCompare(const WDBtimeStamp* a, const WDBtimeStamp* b);

// The cycle of main-pattern row `row` and the row of cycle `cycle`; -1
// when there is no such row.
int WDBrowToCycle(int slot, int row);
int WDBcycleToRow(int slot, int cycle);

// Index of the first pattern that matches the event characters of track
// `track` of the plate's first slot ("{..}" repeats a group to the end of
// the track; with wildcard a track "?" is passed over); -1 when none.
int WDBmatchTrack(char** patterns, int count, const WDBtimePlate* plate, int track, int wildcard);
