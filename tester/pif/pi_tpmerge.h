// Time-plate merge and compare, built on channel copies, channel insertion,
// object copy and deletion: merging gives a time plate the channels of
// another for the signals it lacks; comparing tells whether two plates time
// every signal of the first alike.
#pragma once

#include "tester/pif/pi_channel.h"
#include "tester/pif/pif.h"

// Adds to dst, for each channel of src in order, a channel with src's
// direction, events and event characters holding src's signals up to the
// first one that a channel of dst (as it was) with that direction already
// holds. Works on a scratch plate "tempAbC" and copies it back, so a
// failure leaves dst as it was; 1/0 (6 for ids of another class; the
// failing step's status otherwise; 0 while a plate "tempAbC" exists).
int PIFtimePlateMerge(PIFdbHandle db, PIFobjId src, PIFobjId dst);
// 2 when b times every signal of a like a (same periods, period variables
// and events), 1 when they agree where both time a signal but b lacks some
// of a's, 0 when they differ, -1 with status 6 unless both are time plates.
int PIFtimePlateCompare(PIFdbHandle db, PIFobjId a, PIFobjId b);
// A copy (caller frees with ChannelDelete) of the first channel of the
// plate with the direction that lists the signal; null when none, for -1
// ids, or for a signal that is no signal, bus or group (6 for a plate id of
// another class).
PIFchannel* pifFindChannelOfSignal(PIFdbHandle db, PIFobjId plate, PIFobjId signal, int direction);
// 2 when both channels have the same events (character, time, variable
// name) in the same order, else 0.
int pifCompareChannelEvents(PIFdbHandle db, PIFchannel* c1, PIFchannel* c2);
