// The run settings and option values of the test generator, with their start
// values (see atg_settings.h). They sit on the lowest floor: every floor
// reads them, the options and the start-up set them.
#include "atg/atg_settings.h"

int max_backup = 5000;
int MAX_BACK_FRAMES = 10;
int cpu_limit = 50;
uint8_t almost_full_scan_mode = 1;
uint8_t min_changes = 1;
int conflict_check_mode = 1;
uint8_t try_hard_to_deactivate = 0;
int podem_flag = 0;
int scan_flag = 0;
int automatic_retry = 0;
int compact_test_flag = 0;
int comb_loops_flag = 0;
int dont_close_latch = 0;
int spit_vectors = 0;
int user_clocks = 0;
int inhibit_D_random = 0;
int maximize_goals = 0;
int print_percent_flag = 0;
int quick_xor = 0;
int fault_list_count_up = 0;
int random_fault_list = 0;
int use_comb_tap_nums = 0;
int bypass_tap_call = 0;
int init_vectors = 0;
int weski = 0;
int validate_scan_chains_flag = 0;
int scan_leave_unassigned = 0;
int scan_out_seed_vectors = 0;
int atg_opt_st = 0, atg_opt_sp = 0, atg_opt_sf = 0;
int atg_opt_scan_file_given = 0, atg_opt_scan_file_set = 0;
char* atg_opt_scan_file = nullptr;
int32_t* zeros_count_array = nullptr;
int32_t* ones_count_array = nullptr;
uint8_t* join_flag_array = nullptr;
