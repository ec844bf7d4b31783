// Phases of the compiler that are not built yet. Each operation gives the
// result it has for a design in which nothing more is done. Every phase's
// own module removes its operations from this file when it is built.
#include <cstdio>

#include "vlcc/vc_phases.h"

namespace vc {

std::int32_t iTranifToGate(vc_id*, std::int32_t, std::int32_t) { return 0; }

}  // namespace vc
