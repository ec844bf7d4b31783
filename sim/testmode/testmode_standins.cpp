// Stand-ins of the test-mode subsystem (see testmode_standins.h).
#include "sim/testmode/testmode_standins.h"

#include "sim/control/sim_messages.h"

int64_t total_net_toggled = 0;
int64_t total_toggle_count_zero = 0;
int64_t total_toggle_count_one = 0;
