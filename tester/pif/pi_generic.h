// Generic object operations of the handle interface: delete an object of
// any class, and set or read its direction, variety and radix. Each
// dispatches on the class carried by the id. Deletion keeps the implicit
// groups, the scan rows and the subroutines consistent.
#pragma once

#include "tester/pif/pif.h"

// Deletes the object (buses, muxes, mux buses and scan registers with their
// members); 1/0 (5 for -1 or a missing object, 6 for a class above 17, 3
// for a predefined group, 30 for a subroutine that still has rows, 21).
int PIFobjDelete(PIFdbHandle db, PIFobjId id);
// Unlinks a run from one scan row (whose list must hold it, else 5) and
// frees the run; the row is written back. 1/0.
int PIFpatternRowDeleteScanRun(PIFdbHandle db, PIFobjId run, PIFobjId row);
// Direction 0 input, 1 output, 2 bidirectional of signals, buses, muxes,
// mux buses (moving them between "ALLINPUT"/"ALLOUTPUT"/"ALLBIDIR", 16 for
// another direction) and pins; 1/0, the direction or -1.
int PIFobjSetDirection(PIFdbHandle db, PIFobjId id, int direction);
int PIFobjInqDirection(PIFdbHandle db, PIFobjId id);
// Variety 0-4 (else 29) of the same classes; 1/0, the variety or -1.
int PIFobjSetVariety(PIFdbHandle db, PIFobjId id, int variety);
int PIFobjInqVariety(PIFdbHandle db, PIFobjId id);
// Radix 0-4 (else 12, tested first) of signals, buses, groups, muxes, mux
// buses, scan registers and scan groups; 1/0, the radix or -1.
int PIFobjSetRadix(PIFdbHandle db, PIFobjId id, int radix);
int PIFobjInqRadix(PIFdbHandle db, PIFobjId id);
