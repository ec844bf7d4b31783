// Stand-ins of the simulator control (see control_standins.h).
#include "sim/control/control_standins.h"

#include <cstdarg>

#include "lib/xpt/sim_core_links.h"

int max_delta = 2000;
int unstable_show_events = 1;
int unstable_cancel_good_events = 1;
int unstable_drop_fault_events = 1;
char* ins_file_name = nullptr;
int sim_reading_ins_file = 0;
int oscillation_flag = 0;
int osc_threshold = 0;
int max_oscillations = 0;
int oscillation_set_to_x_flag = 0;
int weak_cmos_x_bhvr_flag = 0;
int output_change = 0;
int toggle_count_option = 0;
