// Per-net fault counts that the scan-advice and modulescan reports print,
// read safely for any net number (0 outside the tables).
#pragma once

#include <cstddef>

#include "duve/duve_advice.h"
#include "duve/duve_advisor.h"

// Fault effects still credited to the net's working copy (before_option).
inline int advice_remaining_of(int net) {
  return net > 0 && net < static_cast<int>(temp_net_data.size()) ? temp_net_data[static_cast<size_t>(net)].remaining
                                                                  : 0;
}

// Faults observed at the net by the last simulation.
inline int advice_observed_of(int net) {
  return net > 0 && net < static_cast<int>(net_data.size())
             ? static_cast<int>(net_data[static_cast<size_t>(net)].observed.size())
             : 0;
}
