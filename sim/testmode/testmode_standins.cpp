// Stand-ins of the test-mode subsystem (see testmode_standins.h).
#include "sim/testmode/testmode_standins.h"

#include "sim/control/sim_messages.h"


int64_t total_net_toggled = 0;
int64_t total_toggle_count_zero = 0;
int64_t total_toggle_count_one = 0;

sim_togs_rec togs_struct;

void sim_setup_togs_faults() {
  togs_struct.active = 1;
  togs_struct.setup_done = 1;
}
void sim_clear_togs_strobe_options() {}
void sim_strobe_togs_faults() {}
void sim_print_toggle_select_files() {}
void sim_print_tog_file() {}
void sim_print_togs_stat(FILE*, int) {}
void sim_print_ttt_file(int) {}

void initialize_iddq_cmd() {}




void toggle_count_cmd(char*) {}
const char* const toggle_count_help = "Set/show the toggle counting options.";
int toggle_count_report_option = 0;
