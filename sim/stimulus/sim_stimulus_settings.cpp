// Initial values of the run control's and stimulus's settings (see
// sim_stimulus_settings.h).
#include "sim/stimulus/sim_stimulus_settings.h"

int vector_limit = 0;
int vector_limit_selected = 0;
int sim_cmd_reformat_scan_in_selected;

FILE* spt_file = nullptr;
int print_vec_change_flag = 0;
FILE* tvc_file = nullptr;

int unstable_show_default = 1;
int unstable_cancel_default = 1;
int unstable_drop_default = 1;

FILE* sim_stdin = stdin;
int continue_cmd_executed = 0;
