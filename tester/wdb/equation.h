// Spec-variable bindings of times: the database's spec sheet wdb.sdb (part
// bit 0x200), the conversion of a spec value into a TIME, binding plate
// periods, plate-track edges and lone-track edges to spec variables,
// re-evaluating every bound time after the sheet changed, and the report
// codes passed to the time-equation callback (see wdb.h).
//
// Report codes: plate period 0 negative, 1 undefined or not seconds, 2 below
// 1 ps, 3 above 10^6 s; plate edge 4 negative, 5 out of order, 6 undefined
// or not seconds, 7 below 1 ps, 8 above 10^6 s; TG edge 9-12 and TG
// repetition period 13-16 as 4, 6, 7, 8; lone track edge 17 below 1 ps, 18
// above 10^6 s, 19 negative, 20 out of order, 21 undefined or not seconds.
#pragma once

#include "tester/spec/spec_value.h"
#include "tester/wdb/timeplate.h"

// ---- the spec sheet part (0 or -2) ----
// Opens dir/wdb.sdb "rw" and evaluates it incrementally, or creates it
// empty when missing; sets bit 0x200.
int WDBequationOpen(int db);
// Writes back (database opened for update) or frees the sheet.
int WDBequationClose(int db);
// As WDBequationClose, passing the exit kind to ss_exit.
int WDBequationCloseType(int db, int kind);
// Saves the sheet as dir/wdb.sdb; -2 when the spec status is not 0.
int WDBequationSave(int db, const char* dir);
// Copies source/wdb.sdb into the existing target directory (a missing
// source copies nothing).
int WDBequationCopy(const char* target, const char* source);
// Closes, copies, then opens the database's own wdb.sdb again.
int WDBequationCopyReload(int db, const char* target, const char* source);
int WDBequationReload(int db);
// Frees the sheet without writing it and deletes the database's wdb.sdb.
int WDBequationDestroy(int db);
int WDBequationDeleteFile(const char* dir);
int WDBequationExists(const char* dir);
SpecInstance* WDBinqEquation(int db);
// Replaces the instance pointer (the old one is not closed) when the part is
// open; 0, else -2.
int WDBsetEquation(int db, SpecInstance* in);
void WDBsetTimeEquationCallBack(int db, WDBtimeEqCallback fn);
extern const WDBpartOps wdbEquationOps;

// ---- values ----
// The current value of a spec variable: 0 when defined, else -2 with unit
// 9 and number 0; *status gets the failing spec call's status (or 0).
int WDBgetSpecValue(int db, const char* name, SpecValue* out, int* status);
// Seconds into a TIME (rounded to the picosecond); *error 0, 1 below 1 ps,
// 2 above 10^6 s, 3 negative, 4 not in seconds; on error the time is 0.
TIME WDBspecValueToTIME(int unused, const SpecValue* value, int* error);

// ---- bindings (0, or -2 on memory failure or a bad edge) ----
int WDBtimePeriodVarInsert(int db, WDBtimePlate* plate, const char* name);
void WDBtimePeriodVarDelete(WDBtimePlate* plate);
int WDBtimeVarInsert(int db, WDBtimePlate* plate, int slot, int track, int edge, const char* name);
void WDBtimeVarDelete(int db, WDBtimePlate* plate, int slot, int track, int edge);
void WDBtrackVarDelete(int db, WDBtimePlate* plate, int slot, int track);
void WDBedgeVarDelete(WDBtrack* track, int edge);
// As WDBtimeVarInsert for a track that belongs to no plate.
int WDBtrackVarSet(int db, WDBtrack* track, int edge, const char* name);

// ---- TG bindings (tester part) ----
// Binds (name) or unbinds (null) the repetition period of TG tg in TG
// timing set `set` (created when missing), evaluating it at once; 0 or -2.
int WDBtgRepPeriodVarInsert(int db, int set, int tg, const char* name);
void WDBtgRepPeriodVarDelete(int db, int set, int tg);
// Binds edge `edge` to name and evaluates it, or with a null name stores
// `time`; -2 for an edge at or beyond the TG's edge count.
int WDBtgEdgeVarInsert(int db, int set, int tg, int edge, const char* name, TIME time);
int WDBtgEdgeVarDelete(int db, int set, int tg, int edge);

// ---- re-evaluation ----
// Re-evaluates every binding and updates the durations of the patterns;
// -2 only when a pattern update fails.
int WDBtimeVariableUpdate(int db);
int WDBtimeVarUpdateNoPattern(int db);
// Frees every binding; bound times keep their last values.
int WDBdetachVariables(int db);
