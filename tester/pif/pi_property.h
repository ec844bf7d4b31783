// Property lists and ranges of the handle interface. A property list
// (class 11) holds typed value texts; an object refers to at most one list.
// A range gives a bus or scan register one member "NAME[i]" per index.
#pragma once

#include "tester/pif/pif.h"

// A new empty list; -1.
PIFobjId PIFpropertyListCreate(PIFdbHandle db);
// Adds a property / removes every property of that type and text; 1/0 (6
// for another class, 10 for a null text).
int PIFpropertyListAdd(PIFdbHandle db, PIFobjId list, const char* value, int type);
int PIFpropertyListDelete(PIFdbHandle db, PIFobjId list, const char* value, int type);
// Count, and type / value text (owned by the store, valid until the next
// property call) at a position in iteration order; 0 / null past the end.
int PIFpropertyListInqCount(PIFdbHandle db, PIFobjId list);
int PIFpropertyListInqType(PIFdbHandle db, PIFobjId list, int position);
const char* PIFpropertyListInqValue(PIFdbHandle db, PIFobjId list, int position);
// The object's list: -1 with status 0 when none, 5 missing object, 6 for
// classes 10, 11, 14, 17 and above.
PIFobjId PIFobjInqPropertyList(PIFdbHandle db, PIFobjId object);
// Makes list (class 11) the object's list; a pin's or a row's old list is
// deleted, other objects' old lists stay in the store. 1/0.
int PIFobjSetPropertyList(PIFdbHandle db, PIFobjId object, PIFobjId list);
// The bounds of a bus or scan register, creating and deleting the members
// "NAME[i]" to match; 1/0 (6, 5, 21). A bus without a range gets all of
// its members.
int PIFobjSetRange(PIFdbHandle db, PIFobjId object, int a, int b);
// The bounds in the order they were set (buses, mux buses, registers);
// 1/0 (6, 10, 5).
int PIFobjInqRange(PIFdbHandle db, PIFobjId object, int* a, int* b);
