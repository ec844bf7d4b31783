// Handle interface to the tester waveform database: conventions shared by
// every PIF operation. A database is named by a handle (the address of its
// record in the store's table openDBs), every object by a 32-bit id whose
// top bits carry its class. Operations return 1/0 (changes, yes/no), the
// value or -1 (ids, counts, positions), or a new copy / null (texts); a
// failure records a status code in the database's slot (PIFerrorStatus).
#pragma once

#include <cstdint>

#include "tester/wdb/wdb.h"

using PIFdbHandle = WDBdatabase*;
using PIFobjId = int32_t;

enum PIFobjClass {
  PIF_SIGNAL = 0, PIF_BUS = 1, PIF_GROUP = 2, PIF_TIMEPLATE = 3, PIF_ROW = 4, PIF_SCANCELL = 5,
  PIF_SCANREGISTER = 6, PIF_SCANGROUP = 7, PIF_SCANSTATE = 8, PIF_SCANCHAIN = 9, PIF_SCANRUN = 10,
  PIF_PROPLIST = 11, PIF_MUX = 12, PIF_MUXBUS = 13, PIF_SUBROUTINE = 14, PIF_ATEPIN = 15, PIF_DUTPIN = 16,
  PIF_CYCLE = 17
};

// Interface ids of the predefined objects.
inline constexpr PIFobjId PIF_ALL = (2 << 24) | 100000;
inline constexpr PIFobjId PIF_ALLINPUT = (2 << 24) | 100001;
inline constexpr PIFobjId PIF_ALLOUTPUT = (2 << 24) | 100002;
inline constexpr PIFobjId PIF_ALLBIDIR = (2 << 24) | 100003;
inline constexpr PIFobjId PIF_ALLMUX = (2 << 24) | 100004;
inline constexpr PIFobjId PIF_ALLSCAN = (7 << 24) | 200000;

// Class of an id (-1 for -1; 4 when bit 31 is set; else bits 24-30);
// the database is not consulted.
int PIFobjInqClass(PIFdbHandle db, PIFobjId id);
// Store id to interface id for a class (-1 for -1).
PIFobjId WDBidtoPIFid(PIFdbHandle db, int32_t storeId, int cls);
// Interface id to store id: rows lose bit 31, classes 5-10 stay, others
// keep their low 24 bits.
int32_t PIFidtoWDBid(PIFdbHandle db, PIFobjId id);
// Store slot of a handle (-1 for null) and back (null for -1).
int WDBtoWDBid(PIFdbHandle db);
PIFdbHandle WDBidtoWDB(int slot);
// The slot's last status code and, when text is given, its text; 1 for a
// slot that is not open; 21 "INTERNAL ERROR: Error table out of date" for a
// code missing from the table.
int PIFerrorStatus(PIFdbHandle db, const char** text);
// Sets the store's fsync switch; 1.
int PIFsetFsync(int flag);
// Records a status code for the database; returns the handle's slot.
int pifStatus(PIFdbHandle db, int code);
