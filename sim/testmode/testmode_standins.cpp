// Stand-ins of the test-mode subsystem (see testmode_standins.h).
#include "sim/testmode/testmode_standins.h"

#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"

FILE* vcd_file = nullptr;
int64_t total_net_toggled = 0;
int64_t total_toggle_count_zero = 0;
int64_t total_toggle_count_one = 0;

namespace {
double last_vcd_time = -1;
}

void sim_print_vcd_event(int net, int value) {
  if (vcd_file == nullptr) return;
  bool ok = true;
  if (wheel_timestep != last_vcd_time) {
    ok = std::fprintf(vcd_file, "#%1.0f\n", wheel_timestep) > 0;
    last_vcd_time = wheel_timestep;
  }
  if (ok && value >= 0 && value < LOGIC_STATE_COUNT) ok = std::fprintf(vcd_file, "%c%d\n", logic_state_chr[value], net) > 0;
  if (!ok) {
    std::fclose(vcd_file);
    vcd_file = nullptr;
  }
}

togs_descr togs_struct{};
const char* toggle_file_name = nullptr;
int cell_level_on = 0;
void sim_setup_togs_faults() { togs_struct.setup_done = 1; }
const char* cl_first_any_port_from_net(int) { return nullptr; }
const char* cl_next_any_port_from_net(int) { return nullptr; }
