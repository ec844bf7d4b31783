// Initial values of the test modes' settings (see sim_testmode_settings.h).
#include "sim/testmode/sim_testmode_settings.h"

int sfsim_good_run = 0;
int sfsim_falt_run = 0;
int sim_cmd_suppress_unused_selected;

int vcd_dumpvars_flag = 0;
