// Initial values of the kernel's settings (see sim_kernel_settings.h).
#include "sim/kernel/sim_kernel_settings.h"

// Gives the kernel's settings their start values as plain globals with constant initialisers, so
// each value is in place before any option or command handler can run.
int load_init_state_value = 8;
int load_init_state_rand_option = 0;
int load_init_state_rand_seed = 0;
int sim_accelerate_vozo_mode = 1;
int hypertrophic_limit = -1;
int hyperactive_limit = 500;
int detection_threshold = 1;
int probable_threshold = 5;
// With no initialiser these flags still start at 0 (not given), because objects of static storage
// duration are zero-initialised.
int sim_cmd_accelerate_selected, sim_cmd_hypertrophic_selected, sim_cmd_hyperactive_selected;
int sim_cmd_hard_selected, sim_cmd_probable_selected;
int sim_cmd_no_detect_highz_selected, sim_cmd_no_detect_strength_selected;

int sim_dct_compact = 0;

int osc_threshold = 0;
int max_oscillations = 0;
int oscillation_set_to_x_flag = 0;
int weak_cmos_x_bhvr_flag = 0;

char* init_so_file_name = nullptr;
char* log_file_name = nullptr;
char* config_file_name = nullptr;
char* ord_file_name = nullptr;
char* echo_file_name = nullptr;
int echo_command_echo_file = 0;

char* ins_file_name = nullptr;
int sim_reading_ins_file = 0;
