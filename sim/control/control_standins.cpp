// Stand-ins of the simulator control (see control_standins.h).
#include "sim/control/control_standins.h"

#include <cstdarg>

#include "lib/xpt/sim_core_links.h"

FILE* sim_stdout = stdout;

int max_delta = 2000;
int unstable_show_events = 1;
int unstable_cancel_good_events = 1;
int unstable_drop_fault_events = 1;
int load_init_state_value = 8;
int load_init_state_rand_option = 0;
int load_init_state_rand_seed = 0;
char* ins_file_name = nullptr;
int sim_reading_ins_file = 0;
int oscillation_flag = 0;
int osc_threshold = 0;
int max_oscillations = 0;
int oscillation_set_to_x_flag = 0;
int weak_cmos_x_bhvr_flag = 0;
int interactive_mode = 0;
int output_all_changes = 0;
int output_change = 0;
int toggle_count_option = 0;
sim_nv_option sim_toggle_strobe_option;
sim_nv_option sim_no_toggle_strobe_option;

void sim_print_log(const char* format, ...) {
  FILE* out = sim_stdout != nullptr ? sim_stdout : stdout;
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
  std::fflush(out);
}

void sim_source_cmd(const char* file_name) {
  FILE* f = file_name != nullptr ? std::fopen(file_name, "r") : nullptr;
  if (f == nullptr) {
    sim_xpt_err(2, 20721, "Cannot open command include file '%s'.", file_name != nullptr ? file_name : "");
    return;
  }
  std::fclose(f);
}

int sim_nv_option_is_active(sim_nv_option* list, int) { return list != nullptr && list->enabled ? 1 : 0; }

const char* fault_file_name = "null";
int resim_probables = 0;
int resim_atg_gave_up = 0;
int resim_hyperactives = 0;
int resim_atg_wont = 0;
void sim_print_spt_file(double) {}

void sim_print_alog(const char* format, ...) {
  FILE* out = sim_stdout != nullptr ? sim_stdout : stdout;
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
  std::fflush(out);
}
