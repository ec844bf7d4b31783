// Stand-ins of the simulator control's later pieces (see control_pending.h).
#include "sim/control/control_pending.h"

#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_env.h"
#include "sim/stimulus/sim_interrupt.h"

int sim_init_env_setup = 0;
int tap_flag = 0;
int kyp_duve_flag = 0;
int kyp_tap_flag = 0;
int interactive_lsim_mode = 0;
int interactive_debug_atg_mode = 0;
const char* sim_prompt = "(lsim) ";
const char* atg_logic_prompt = "(atg).[logic] ";
const char* atg_fscan_prompt = "(atg).[fscan] ";
const char* atg_debug_prompt = "(atg).[debug] ";
FILE* spt_file = nullptr;
sim_pscan_rec pscan_struct;
sim_tm_control_rec tm_control_struct;
sim_serialize_rec sim_serialize;

void sim_init_circuit() { sim_install_signal_traps(); }

void sim_cmd(char*) {}

void call_atg_terminate(int status) { exit_simulation(status); }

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

void sim_pr_names_to_file(FILE*, sim_vec*, int, int) {}
void sim_print_spt_header() {}
void sim_print_spt_file(double) {}
void sim_print_tvc_file() {}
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
void dft_collect_data() {}
int atg_interrupt_option(int, char*) {
  std::printf("Unrecognized response!\n");
  return 0;
}
void sim_print_banner() {
  std::printf("%s %s %s\n", kyp_env.product.c_str(), kyp_env.prog_id.c_str(),
              kyp_env.release != nullptr ? kyp_env.release : "");
}
