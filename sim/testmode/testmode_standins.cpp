// Stand-ins of the test-mode subsystem (see testmode_standins.h).
#include "sim/testmode/testmode_standins.h"

#include "sim/control/sim_messages.h"


int64_t total_net_toggled = 0;
int64_t total_toggle_count_zero = 0;
int64_t total_toggle_count_one = 0;

FILE* wgl_file = nullptr;
char* wgl_file_name = nullptr;
FILE* qvtl_file = nullptr;
char* qvtl_file_name = nullptr;

void sim_print_wgl_header() {}
void sim_print_qvtl_header() {}
void sim_print_wgl_file() {}
void sim_print_qvtl_file() {}
void sim_print_wgl_end() {}
void sim_print_qvtl_end() {}

void sim_tm_control_build() {}




int32_t wgl_file_vector_count = 0;
int32_t qvtl_file_vector_count = 0;

