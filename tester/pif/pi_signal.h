// Signal operations of the handle interface: creating a scalar signal, the
// input and output strobe texts of signals, buses and groups, and the
// initial value of signals and buses.
#pragma once

#include "tester/pif/pif.h"

// A new scalar signal (class 0 id) in "ALL" and its direction group; -1
// when the store refuses it (a name in use: status 7).
PIFobjId PIFsignalCreate(PIFdbHandle db, const char* name, int direction);
// A new copy of the strobe text (caller frees); null with status 0 when
// there is none, 5 for an id not in use, 6 for classes other than 0-2.
char* PIFsignalInqIStrobe(PIFdbHandle db, PIFobjId id);
char* PIFsignalInqOStrobe(PIFdbHandle db, PIFobjId id);
// Replaces the strobe text by a copy (null removes it); 1 or 0.
int PIFsignalSetIStrobe(PIFdbHandle db, PIFobjId id, const char* text);
int PIFsignalSetOStrobe(PIFdbHandle db, PIFobjId id, const char* text);
// The initial value (low byte) of a signal or bus; 1/0, value/-1.
int PIFsignalSetInitialP(PIFdbHandle db, PIFobjId id, int value);
int PIFsignalInqInitialP(PIFdbHandle db, PIFobjId id);
