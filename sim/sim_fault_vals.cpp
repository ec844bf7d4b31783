// The faulty machine's pin values at one element (see sim_fault_vals.h).
#include "sim/sim_fault_vals.h"

#include <cstddef>

#include "sim/sim_logic.h"

std::vector<uint8_t> fault_val_array(8, LS_AX);

void sim_size_fault_val_array(int pins) {
  if (pins > 0 && static_cast<size_t>(pins) > fault_val_array.size()) fault_val_array.resize(pins, LS_AX);
}
