// Initial values of the settings several floors read (see sim_control_settings.h).
#include "sim/sim_control_settings.h"

// Defines the shared settings with the values that hold until something stores into them; there is
// no logic here.
int atpg_flag = 0;
int natg_flag = 0;
int KYP_VAVAVU = 0;
int kyp_duve_flag = 0;
int kyp_tap_flag = 0;
int tap_flag = 0;
int interactive_lsim_mode = 0;

char* modelname = nullptr;
char* out_modelname = nullptr;
int8_t debug = 0;
int ps_precision = 100;
// Half of ps_precision, kept as a separate variable: code that changes one must store the other
// too, as with 100 and 50 here.
int half_ps_precision = 50;
int sim_mintypmax_delay_option = 2;

int interactive_mode = 0;
int output_all_changes = 0;
int tester_detects_z = 1;
int ignore_strg_detect = 0;

char* vector_file_name = nullptr;
char* toggle_file_name = nullptr;
char* fault_file_name = nullptr;
char* sdf_file_name = nullptr;

char* tvc_file_name = nullptr;
FILE* dct_file = nullptr;
char* dct_file_name = nullptr;

int output_change = 0;

int max_delta = 2000;
int oscillation_flag = 0;
int unstable_show_events = 1;
int unstable_cancel_good_events = 1;
int unstable_drop_fault_events = 1;
int stable_conflict_option = 0;
int stable_conflict_report = 0;

int sim_reading_init_file = 0;
