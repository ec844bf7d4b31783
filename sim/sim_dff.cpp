// The DFF1 state byte (see sim_dff.h).
#include "sim/sim_dff.h"

uint8_t sim_get_dff1_init_state(int pin, int value) {
  int level = (value == 0 || value == 1) ? value : 2;
  int data = pin == 2 ? level : 2;
  int clock = pin == 3 ? level : 2;
  return static_cast<uint8_t>((data << 6) | (clock << 4));
}
