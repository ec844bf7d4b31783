// Stand-ins of the test generator (see atg_standins.h).
#include "sim/atg_standins.h"

#include "lib/xpt/sim_alloc.h"
#include "sim/sim_vec.h"

// Gives the generator's shared globals zero or null starting values and its two hooks empty
// bodies, so callers link and run on with nothing changed.
int8_t trial_lsimg = 0;
int8_t trial_dbug = 0;
int save_use_partial_scan_flag = 0;

num_descr* VCC_gate_num_list = nullptr;
num_descr* GND_gate_num_list = nullptr;
num_descr* VCC_vec_index_list = nullptr;
num_descr* GND_vec_index_list = nullptr;
num_descr* VCC_net_num_list = nullptr;
num_descr* GND_net_num_list = nullptr;
int back_frames = 0;
int try_present_state = 0;
int vozo_time = 0;

void ps_check_out_all_scan_rules() {}
void random_scan() {}
