// Stand-ins of the simulator control (see control_standins.h).
#include "sim/control/control_standins.h"

#include <cstdarg>

#include "lib/xpt/sim_core_links.h"

char* ins_file_name = nullptr;
int sim_reading_ins_file = 0;
int output_change = 0;
int toggle_count_option = 0;
int resim_atg_gave_up = 0;
int resim_atg_wont = 0;

