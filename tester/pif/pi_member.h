// Member lists of the handle interface: insert, remove, replace, move, find
// and read the members of groups, buses, muxes, mux buses, scan containers,
// signals (their pins) and pins (their signals and pins of the other kind),
// keeping the implicit groups, the indexed muxes of a mux bus and the scan
// rows consistent. List types by object class: see getIDlist.
#pragma once

#include "tester/pif/pif.h"
#include "tester/wdb/idlist.h"

// The list of type listType of object (signal: 1 tester pins, 2 device
// pins; bus, group, scan register/group/chain: 0 members; mux: 0 signals,
// 1 tester pins, 2 device pins; mux bus: 0 buses, 4 muxes; tester pin: 2
// device pins, 3 signals; device pin: 1 tester pins, 3 signals); null with
// status 32 (list type), 6 (class) or 5 (no record).
WDBidList* getIDlist(PIFdbHandle db, PIFobjId object, int listType);
int PIFmemberInsert(PIFdbHandle db, PIFobjId object, int position, PIFobjId member, int listType);
int PIFmemberInqPos(PIFdbHandle db, PIFobjId object, PIFobjId member, int listType);
int PIFmemberInqCount(PIFdbHandle db, PIFobjId object, int listType);
PIFobjId PIFmemberInqByPos(PIFdbHandle db, PIFobjId object, int position, int listType);
int PIFobjContains(PIFdbHandle db, PIFobjId container, PIFobjId item, int recursive);
int PIFmemberDelete(PIFdbHandle db, PIFobjId object, int position, int listType);
int PIFmemberReplace(PIFdbHandle db, PIFobjId object, int position, PIFobjId member, int listType);
int PIFmemberMove(PIFdbHandle db, PIFobjId object, int from, int to, int listType);
