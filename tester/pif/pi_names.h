// Muxes and names of the handle interface: creating muxes and mux buses,
// finding objects by name in the six name spaces (0 signal namespace, 1
// time plates then cycles, 2 scan states, 3 subroutines, 4 tester pins, 5
// device pins), reading and changing names, proposing unused names.
#pragma once

#include "tester/pif/pif.h"

// A mux (class 12) or mux bus (class 13) entered into "ALL", its direction
// group and "ALLMUX"; -1 when the store refuses it.
PIFobjId PIFmuxCreate(PIFdbHandle db, const char* name, int direction, int radix);
PIFobjId PIFmuxBusCreate(PIFdbHandle db, const char* name, int direction, int radix);
// As PIFmuxCreate; with flag 0 the mux stays out of the implicit groups.
PIFobjId _muxCreate(PIFdbHandle db, const char* name, int radix, int direction, int flag);
// The id of the object named name in the name space; -1 with status 11
// (name space), 8 (not in use), 10 (null name) or 21.
PIFobjId PIFobjInqByName(PIFdbHandle db, const char* name, int nameSpace);
// A new copy of the object's name (caller frees), or null.
char* PIFobjName(PIFdbHandle db, PIFobjId id);
// Renames the object (indexed members of buses, mux buses and scan
// registers too); 1 or 0.
int PIFobjRename(PIFdbHandle db, PIFobjId id, const char* name);
// "<base><6 digits>" not in use in the name space, in a buffer the library
// owns until the next call; null when none is free.
const char* PIFgenUniqueName(PIFdbHandle db, int nameSpace, const char* base);
// Class of a signal-namespace record's type (0..8), -1 for another type.
int pifClassOfType(int type);
