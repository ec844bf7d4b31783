// Stand-ins for calls of the store into parts not built yet: the
// spec-variable bindings of time plates.
// Each has its final name and signature and neutral behaviour; the part
// that builds one deletes it here.
#pragma once

#include "lib/wdb/timeplate.h"

struct WDBpatternRow;

// Releases the binding of edge `edge` of the track (frees its name).
void WDBedgeVarDelete(WDBtrack* track, int edge);
// Releases the plate's period binding (frees its name).
void WDBtimePeriodVarDelete(WDBtimePlate* plate);
