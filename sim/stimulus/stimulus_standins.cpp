// Stand-ins of the stimulus subsystem's later issues (see stimulus_standins.h).
#include "sim/stimulus/stimulus_standins.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_vec.h"
#include "sim/sim_model.h"

int no_more_stimulus_flag = 0;
int last_stim_vector_count = 0;
int same_stimulus_flag = 0;
int vcd_file_flag = 0;
int sim_strobe_compare_option = 0;
int sim_strobe_compare_report = 0;
int sim_num_strobe_compare_mismatch = 0;
int sim_reading_vector_cmd_block = 0;
int bvc_file_flag = 0;
int sim_num_ram_write_messages = 0;
int scan_vector_count = 0;

namespace {

sim_vector_table table;
size_t next_line = 0;
char table_timepl_name[] = "KYP_DEFAULT_TIMEPLATE";
timepl table_timepl{table_timepl_name, 4000, 0, 4001, nullptr};

// The state a vector character stands for.
int state_of(char ch) {
  if (ch == 'x') return LS_AX;
  if (ch == 'z') return LS_FX;
  for (int i = 0; i < LOGIC_STATE_COUNT; ++i)
    if (logic_state_chr[i] == ch) return i;
  return LS_AX;
}

}  // namespace

void sim_install_vector_table(sim_vector_table t) {
  table = std::move(t);
  next_line = 0;
  while (sim_breakpnt_list != nullptr) sim_delete_breakpnt(sim_breakpnt_list);
  sim_stop_flag = SIM_STOP_NONE;
  sim_run_started = 0;
  vector_count = 1;
  cycle_start_time = wheel_timestep;
  no_more_stimulus_flag = 0;
  last_stim_vector_count = 0;
  table_timepl.period = table.period;
  sim_timepl_ptr = &table_timepl;
  sim_setup_timepl_for_vector(1);
  if (table.lines.empty()) sim_stop_flag = SIM_STOP_NO_VECTORS;
  sim_get_next_vector();
}

void sim_get_next_vector() {
  same_stimulus_flag = 0;
  last_stim_vector_count = vector_count;
  if (!no_more_stimulus_flag && next_line < table.lines.size()) {
    const std::string& line = table.lines[next_line++];
    for (size_t i = 0; i < table.nets.size() && i < line.size(); ++i) {
      const int net = table.nets[i];
      if (net > 0 && net <= net_count) assign_net(&net_array[net], state_of(line[i]), 0);
    }
  }
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_INPUT));
  if (next_line >= table.lines.size()) {
    no_more_stimulus_flag = 1;
    return;
  }
  const double period = sim_timepl_ptr != nullptr ? sim_timepl_ptr->period : table.period;
  const double t = wheel_timestep - std::fmod(wheel_timestep, period) + period;
  if (t > SIM_MAX_TIME) {
    sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    return;
  }
  sim_add_user_breakpnt(0, 0, t, 0, SIM_BREAK_INPUT);
}

void sim_setup_timepl_for_vector(int) {
  if (sim_timepl_ptr == nullptr) return;
  sim_timepl_ptr->next_strobe = sim_timepl_ptr->period + 1;
  sim_strobe_timepl(0);
}

void sim_strobe_timepl(int perform) {
  if (sim_timepl_ptr == nullptr) return;
  if (perform && table.strobe) table.strobe(vector_count);
  // The stand-in's one strobe lies at the end of the period.
  const double r = wheel_timestep - cycle_start_time;
  sim_timepl_ptr->next_strobe = perform || r >= sim_timepl_ptr->period ? sim_timepl_ptr->period + 1
                                                                       : sim_timepl_ptr->period;
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_STROBE));
  if (sim_timepl_ptr->next_strobe <= sim_timepl_ptr->period) {
    const double t = cycle_start_time + sim_timepl_ptr->next_strobe;
    if (t > SIM_MAX_TIME) {
      sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
      return;
    }
    sim_add_user_breakpnt(0, 0, t, 0, SIM_BREAK_STROBE);
  }
}

const char* sim_make_zolt_time_str(double time) {
  static char text[64];
  std::snprintf(text, sizeof text, "%.0f", time);
  return text;
}

void sim_put_net_timepl_in_vec_state(int net, int value, int flag) {
  timepl_chan* ch = sim_get_net_timepl_chan_ptr(net);
  if (ch == nullptr) return;
  if (flag && ch->in_vec_state == LOGIC_STATE_NONE) net_array[net].timepl_state = static_cast<uint8_t>(value);
  ch->in_vec_state = static_cast<uint8_t>(value);
  ch->driven = static_cast<uint8_t>(value);
}

int sim_get_value(const char* word) {
  if (word == nullptr || *word == '\0') return -1;
  switch (word[0]) {
    case '0': return 0;
    case '1': return 1;
    case 'X': case 'x': return 2;
    case 'Z': case 'z': return 8;
    default: break;
  }
  for (int s = 0; s <= 20; ++s)
    if (xpt_strcaseeq(word, logic_state_str[s])) return s;
  if (xpt_strcaseeq(word, "SA0")) return 0;
  if (xpt_strcaseeq(word, "SA1")) return 1;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  for (int s = 0; s <= 20; ++s)
    if (logic_state_chr[s] == c) return s;
  return -1;
}

void sim_execute_bvc_event(sim_bvc_event*) {}
void sim_execute_bvc_repeat(sim_breakpnt* bp) { bp->done = 1; }
void sim_free_bvc_event(sim_bvc_event*) {}
void sim_free_bvc_repeat(sim_bvc_repeat*) {}
void sim_validate_serial_scan_in() {}
int sim_is_serial_scan_in_vector() { return 0; }

std::function<void()> sim_standin_vec_source;

void sim_new_vec_file(const char*) {
  if (sim_standin_vec_source) sim_standin_vec_source();
  else sim_stop_flag = SIM_STOP_NO_VECTORS;
}
void initialize_timepl() {}
void sim_build_default_timepl() {}
void initialize_serialize_cmd() {}
void sim_setup_serialize(int) {}
int sim_get_net_timepl_strobe_state(int net, int) {
  if (net <= 0 || net > net_count) return LS_AX;
  return net_array[net].value;
}

void sim_display_timepl(FILE* stream, timepl* tp, int) {
  std::fprintf(stream, "timeplate %s\n", tp != nullptr && tp->name != nullptr ? tp->name : "");
}

sim_vec* sim_load_ram_memory(sim_vec* vec, FILE* stream, const char*) {
  char line[4096];
  while (stream != nullptr && std::fgets(line, sizeof line, stream) != nullptr) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if ((p[0] == 'e' || p[0] == 'E') && (p[1] == 'n' || p[1] == 'N') && (p[2] == 'd' || p[2] == 'D') &&
        (p[3] == '\0' || p[3] == '\n' || p[3] == '\r' || p[3] == ' ' || p[3] == '\t'))
      break;
  }
  return vec;
}
