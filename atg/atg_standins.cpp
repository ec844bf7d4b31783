// Stand-ins for the test generator's later stages (see atg_standins.h).
#include "atg/atg_standins.h"

#include "atg/atg_settings.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/stimulus/sim_interrupt.h"

ffb_link* ffb_list = nullptr;
FILE* diag_file = nullptr;
int ntermT = 0;
int ntermS = 0;
int ntermS_gave_up = 0;
frontier_rec* front = nullptr;
frontier_rec* rear = nullptr;
pin_cond* global_pin_freeze_list = nullptr;
pin_cond* funct_frozen_inps = nullptr;
pin_cond* clock_net_list = nullptr;

void clear_deferred_scan_list() {}

int call_atg_terminate(int status) { exit_simulation(status); }

void initialize_natg_cmd() {}

void scontrol() {}

void dep_look_for_loops() {
  sim_xpt_err(2, 301, "Can't find any combinational loops. Will continue normal processing.");
  comb_loops_flag = 0;
}

void cut_all_loops() {}

void create_feedback_list() {}

int cur_flt_el_num = 0;
int faulty_gate = 0;
int faulty_net = 0;
int stuck_val = 0;
int gate_input_test = 0;
int fan_no = 0;
int begin_cpu_time = 0;
int DOUBTFUL = 0;
mod_link* tgt_list = nullptr;
char* backup_vec = nullptr;
