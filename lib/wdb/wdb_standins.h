// Stand-ins for calls of the store into parts not built yet: the
// spec-variable bindings of time plates and scan rows to parallel rows.
// Each has its final name and signature and neutral behaviour; the part
// that builds one deletes it here.
#pragma once

#include "lib/wdb/timeplate.h"

struct WDBpatternRow;

// Releases the binding of edge `edge` of the track (frees its name).
void WDBedgeVarDelete(WDBtrack* track, int edge);
// Releases the plate's period binding (frees its name).
void WDBtimePeriodVarDelete(WDBtimePlate* plate);
// Writes the states of scan cycle c of a scan row into target; 1 (nothing
// written: no scan runs are stored yet).
int WDBrowStateToWaveform(int db, WDBpatternRow* row, int c, WDBpatternRow* target);
