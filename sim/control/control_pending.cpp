// Stand-ins of the simulator control's later pieces (see control_pending.h).
#include "sim/control/control_pending.h"

#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_cmd_table.h"
#include "sim/control/sim_general_cmds.h"
#include "sim/control/sim_messages.h"
#include "sim/sim_model.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_interrupt.h"


void initialize_printlog() {}
void calc_times(int) {}

void dfsim_main(int, char**) {
  std::fflush(stdout);
  std::fputs("Distributed fault simulation is not available in this build.\n", stderr);
  std::exit(1);
}

void sim_slave_handshake() {
  std::fflush(stdout);
  std::fputs("Distributed fault simulation workers are not available in this build.\n", stderr);
  std::exit(1);
}

FILE* tvc_file = nullptr;
char* tvc_file_name = nullptr;
FILE* dct_file = nullptr;
char* dct_file_name = nullptr;
int print_vec_change_flag = 0;
int stable_conflict_option = 0;
int stable_conflict_report = 0;

void sim_print_stt_file(int) {}
void print_timing_info(FILE*) {}
void print_stat(FILE*) {}
void print_fault_stat(FILE*, int) {}
void print_probable_detects(FILE*) {}
void print_suspended_faults(FILE*) {}
void print_oscillating_faults(FILE*) {}
void print_hyperactive_faults(FILE*) {}
void determine_final_fault_status() {}
void print_new_flt_file() {}
int sim_print_unknowns(int, int) { return 0; }
void send_done_msg(int) {}
void send_status_msg(int) {}
