// Stand-ins for parts not built yet; see wdb_standins.h.
#include "lib/wdb/wdb_standins.h"

#include <cstdlib>

void WDBedgeVarDelete(WDBtrack* track, int edge) {
  if (!track || !track->edgeVariables || edge < 0 || edge >= track->capacity) return;
  std::free(track->edgeVariables[edge]);
  track->edgeVariables[edge] = nullptr;
}

void WDBtimePeriodVarDelete(WDBtimePlate* plate) {
  if (!plate) return;
  std::free(plate->periodVariable);
  plate->periodVariable = nullptr;
}

