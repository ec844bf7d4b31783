// Stand-ins of the simulator control's later pieces (see control_pending.h).
#include "sim/control/control_pending.h"

#include <cstdio>
#include <cstdlib>

#include "sim/stimulus/stimulus_standins.h"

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

void sim_init_circuit() {}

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
