// Stand-ins of the run control (see stimulus_standins.h).
#include "sim/stimulus/stimulus_standins.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "lib/xpt/sim_core_links.h"
#include "sim/control/control_standins.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

int sim_stop_flag = 0;
double next_breakpnt_timestep = SIM_MAX_TIME;
int sim_interrupt_trapped_flag = 0;
int vector_count = 0;
int break_on_to_unknown = 0;

namespace {

sim_vector_table table;
size_t next_line = 0;
bool first_run = true;

// The state a vector character stands for.
int state_of(char ch) {
  if (ch == 'x') return LS_AX;
  if (ch == 'z') return LS_FX;
  for (int i = 0; i < LOGIC_STATE_COUNT; ++i)
    if (logic_state_chr[i] == ch) return i;
  return LS_AX;
}

inline int slot_index(double t) { return static_cast<int>(static_cast<int64_t>(t) % SIM_TIME_WHEEL_SIZE); }

// Moves time to t (nothing pending in the wheel), taking the first overflow
// time instead when it is earlier, and brings due overflow nodes in.
void jump_to(double t) {
  if (macro_tq_hd != nullptr && macro_tq_hd->time < t) t = macro_tq_hd->time;
  wheel_timestep = t;
  timestep = wheel_timestep * static_cast<uint32_t>(ps_precision);
  if (macro_tq_hd != nullptr && macro_tq_hd->time < std::floor(wheel_timestep) + SIM_TIME_WHEEL_SIZE) update_tq();
}

void free_list(event_link* list) {
  while (list != nullptr) {
    event_link* next = list->next;
    list->next = event_link_pool;
    event_link_pool = list;
    list = next;
  }
}

}  // namespace

void sim_install_vector_table(sim_vector_table t) {
  table = std::move(t);
  next_line = 0;
  first_run = true;
  vector_count = 0;
}

void sim_set_each_run_env() {
  if (first_run) {
    next_breakpnt_timestep = wheel_timestep;
    first_run = false;
  }
  if (next_breakpnt_timestep > SIM_MAX_TIME) sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
}

void sim_execute_breakpnt() {
  if (oscillation_flag)
    for (int n = 1; n <= element_count; ++n) el_array[n].osc_count = 0;
  if (vector_count > 0 && table.strobe) table.strobe(vector_count);
  if (next_line >= table.lines.size()) {
    sim_stop_flag = table.lines.empty() ? SIM_STOP_NO_VECTORS : SIM_STOP_NO_MORE_VECTORS;
    next_breakpnt_timestep = SIM_MAX_TIME;
    return;
  }
  const std::string& line = table.lines[next_line++];
  ++vector_count;
  for (size_t i = 0; i < table.nets.size() && i < line.size(); ++i) {
    const int net = table.nets[i];
    if (net > 0 && net <= net_count) assign_net(&net_array[net], state_of(line[i]), 0);
  }
  next_breakpnt_timestep = wheel_timestep + table.period;
}

void print_stop_message() {
  static const char* const text[] = {
      nullptr, "Run time breakpoint reached.", "No more input vectors.", "Time breakpoint reached.",
      "User interrupt.", "Vector breakpoint reached.", "No vectors.", "Delta limit exceeded.",
      "Not stable by the end of the clock cycle.", "Non-X to X net event.", "Time overflow.", nullptr,
      "Invalid vector time."};
  if (sim_stop_flag <= 0 || sim_stop_flag > 12 || text[sim_stop_flag] == nullptr) return;
  sim_print_log("%s\n", text[sim_stop_flag]);
}

void test_break_on_to_unknown(event_link* event) {
  const sim_net& net = net_array[event->net];
  if (!break_on_to_unknown || (net.flags & SIM_NET_FROZEN) || net.drivers == 0) return;
  if (ACTIVE[net.value] == LS_AX || ACTIVE[event->value] != LS_AX || event->value == LS_FX) return;
  if (break_on_to_unknown == 3 && event->value != LS_C) return;
  if (break_on_to_unknown == 1 && !sim_el_has_state(sim_get_net_driver_el_num(event->net))) return;
  std::printf("Net %s is changing from %s to %s during vector %d at time %6.0f delta %d.\n",
              sim_get_net_name(event->net), logic_state_str[net.value], logic_state_str[event->value], vector_count,
              wheel_timestep, delta_count);
  sim_stop_flag = SIM_STOP_TO_X;
  interactive_mode = 1;
}

void sim_put_net_timepl_in_vec_state(int net, int value, int flag) {
  timepl_chan* ch = sim_get_net_timepl_chan_ptr(net);
  if (ch == nullptr) return;
  if (flag && ch->in_vec_state == LOGIC_STATE_NONE) net_array[net].timepl_state = static_cast<uint8_t>(value);
  ch->in_vec_state = static_cast<uint8_t>(value);
  ch->driven = static_cast<uint8_t>(value);
}

void sim_interrupt_handler() {
  sim_interrupt_trapped_flag = 0;
  sim_stop_flag = SIM_STOP_INTERRUPT;
}

void run_sim() {
  sim_interrupt_trapped_flag = 0;
  sim_set_each_run_env();
  if (sim_stop_flag) return;
  int idx = slot_index(wheel_timestep);
  event_link* g = time_wheel[idx].good;
  time_wheel[idx].good = nullptr;
  if (g != nullptr) ++delta_count;
  bool evaluate_now = false;
  while (!sim_stop_flag) {
    if (g == nullptr && !evaluate_now) {
      if (evaluation_list != nullptr) {
        evaluate_now = true;
      } else if (time_wheel[idx].good != nullptr) {
        ++delta_count;
        if (max_delta != 0 && delta_count > max_delta) {
          set_to_x(1);
          if (time_wheel[idx].good != nullptr) {
            sim_stop_flag = SIM_STOP_DELTA_LIMIT;
            return;
          }
        }
        g = time_wheel[idx].good;
        time_wheel[idx].good = nullptr;
        if (g == nullptr) continue;
      } else {
        // Time advance: nothing left at the current time.
        if (wheel_timestep >= next_breakpnt_timestep) {
          while (time_wheel[idx].good == nullptr) {
            sim_execute_breakpnt();
            if (sim_stop_flag) return;
            if (wheel_timestep < next_breakpnt_timestep) break;
          }
          if (time_wheel[idx].good != nullptr) {
            delta_count = 0;
            continue;
          }
        }
        delta_count = 0;
        if (!sim_events_pending()) {
          jump_to(next_breakpnt_timestep);
          idx = slot_index(wheel_timestep);
          continue;
        }
        if (time_wheel[idx].good != nullptr || time_wheel[idx].fault != nullptr) continue;
        do {
          wheel_timestep += 1.0;
          if (++idx == SIM_TIME_WHEEL_SIZE) {
            idx = 0;
            if (macro_tq_hd != nullptr && macro_tq_hd->time < std::floor(wheel_timestep) + SIM_TIME_WHEEL_SIZE)
              update_tq();
          }
        } while (wheel_timestep < next_breakpnt_timestep && time_wheel[idx].good == nullptr &&
                 time_wheel[idx].fault == nullptr);
        if (wheel_timestep > next_breakpnt_timestep) {
          // A fractional breakpoint lies inside the last step: stop on it.
          wheel_timestep = next_breakpnt_timestep;
          idx = slot_index(wheel_timestep);
        }
        timestep = wheel_timestep * static_cast<uint32_t>(ps_precision);
        continue;
      }
    }
    if (g != nullptr) {
      cycle_stable_time = wheel_timestep;
      for (event_link* e = g; e != nullptr; e = e->next) {
        update_pins(e);
        ++events_deleted;
        if (sim_interrupt_trapped_flag) sim_interrupt_handler();
      }
      free_list(g);
      g = nullptr;
    }
    sim_el* list = evaluation_list;
    evaluation_list = nullptr;
    while (list != nullptr) {
      sim_el* next = list->next_eval;
      evaluate(list);
      list->on_list = 0;
      list->next_eval = nullptr;
      list = next;
      if (sim_interrupt_trapped_flag) sim_interrupt_handler();
    }
    evaluate_now = false;
  }
}

int sim_timepl_chan_has_strobe_track(const timepl_chan*) { return 0; }
