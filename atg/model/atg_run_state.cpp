// The run's shared state (see atg_run_state.h), with its start values.
#include "atg/atg_run_state.h"

// Holds the single definition of each shared run variable with its value before any stage has run.
// Nearly all begin at zero or null; the exceptions are termination_code, which begins as 'D', and
// the origin index, which begins at -1, below the first valid index.
int clocking_failures = 0;
char termination_code = 'D';
int faulty_gate = 0;
int faulty_net = 0;
int stuck_val = 0;
int gate_input_test = 0;
int fan_no = 0;
int begin_cpu_time = 0;
int DOUBTFUL = 0;
uint8_t* backup_vec = nullptr;
int clock_fail_flag = 0;
int which_ram_used = 0;
int which_ram = 0;
int deferred_scan_used = 0;
int cur_flt_el_num = 0;
int cur_flt_origin_num = -1;
int back_frames = 0;
int try_present_state = 0;
num_descr* VCC_gate_num_list = nullptr;
num_descr* GND_gate_num_list = nullptr;
num_descr* VCC_vec_index_list = nullptr;
num_descr* GND_vec_index_list = nullptr;
num_descr* VCC_net_num_list = nullptr;
num_descr* GND_net_num_list = nullptr;
pin_cond* SR_PI_pin_nbr = nullptr;
int reading_vector_file = 0;
FILE* diag_file = nullptr;
