// Fault-origin, fault-effect and time-queue dumps; joined net pairs.
#include "sim/kernel/sim_debug_dumps.h"

#include <cmath>
#include <cstdio>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_timepl_data.h"

namespace {

bool interrupted() { return sim_interrupt_trapped_flag != 0; }

// Pin 0 is taken as the output. An element without pins yields net 0, which good_value below
// accepts and shows as LS_AX.
int output_net(const sim_el& e) { return e.pins != nullptr ? e.pins[0].net : 0; }
// Nets count from 1, so 0 or a number above net_count gives LS_AX instead of a read outside
// net_array.
int good_value(int net) { return net >= 1 && net <= net_count ? int{net_array[net].value} : int{LS_AX}; }

void origin_lines(int el) {
  const sim_el& e = el_array[el];
  const int out = output_net(e);
  for (int j = 0; j < e.fault_count; ++j) {
    const fault_origin& o = e.faults[j];
    std::fprintf(sim_stdout, "FO:%s e:%d g:%s f:%s fn:%-2d fe:%d pd:%d det:%d net:%s n:%d\n", sim_make_foa_name(o.id), el,
                 logic_state_str[good_value(out)], logic_state_str[o.faulty_output], j, o.fe_count, o.possible_detections,
                 o.status, sim_get_net_name(o.net), o.net);
  }
}

// An effect stores its first pin record inside itself and chains further ones from it, so each
// effect prints at least one line, and one more per extra record.
void effect_lines(int el) {
  const sim_el& e = el_array[el];
  const int out = output_net(e);
  for (const fault_effect* x = e.effects; x != nullptr; x = x->next) {
    const int fe = fault_id_element(x->id);
    const int fk = fault_id_origin_index(x->id);
    // The origin is reachable here only when the fault sits on this very element. For a fault of
    // element 7 seen at element 12, fe is 7, o stays null and the faulty output comes from the
    // effect's first record.
    const fault_origin* o = fe == el && fk >= 0 && fk < e.fault_count ? &e.faults[fk] : nullptr;
    const int faulty = o != nullptr ? o->faulty_output : x->first.faulty_output;
    for (const fault_effect_pin* p = &x->first; p != nullptr; p = p->next) {
      std::fprintf(sim_stdout, "FE:%s e:%d s:%s g:%s f:%s", sim_make_el_pin_name(el, p->pin), el,
                   logic_state_str[p->faulty_value], logic_state_str[good_value(out)], logic_state_str[faulty]);
      std::fprintf(sim_stdout, " FO[%s e:%d]\n", sim_make_foa_name(x->id), fe);
    }
  }
}

// Calls f for one element, or for 1 to element_count when el is -1. With 50 elements, el = 51
// fails the range test and nothing is called.
template <class F>
void each_element(int el, F f) {
  if (el_array == nullptr) return;
  const int first = el == -1 ? 1 : el, last = el == -1 ? element_count : el;
  if (first < 1 || last > element_count) return;
  for (int k = first; k <= last && !interrupted(); ++k) f(k);
}

// The driver part of an event line.
void driver_part(int net) {
  if (net < 1 || net > net_count) return;
  const sim_net& n = net_array[net];
  if (n.drivers == 0 || n.conn == nullptr) return;
  // The drivers follow the fanouts in conn: with 3 fanouts in entries 0 to 2, entry 3 is the first
  // driver. Further drivers are not shown.
  const sim_net_conn& d = n.conn[n.fanouts];
  if (d.el >= 1) std::fprintf(sim_stdout, "  driver: %s", sim_make_el_pin_name(d.el, d.pin));
}

// The owner is an untyped pointer, so owner_kind must agree with what it points to: 1 means a
// fault_origin, any other value is read as a fault_effect.
const char* owner_name(const event_link* ev) {
  if (ev->owner == nullptr) return "(null)";
  if (ev->owner_kind == 1) return sim_make_foa_name(static_cast<const fault_origin*>(ev->owner)->id);
  return sim_make_foa_name(static_cast<const fault_effect*>(ev->owner)->id);
}

}  // namespace

void dump_fo(int el) {
  if (el == 0) return;
  std::fprintf(sim_stdout, "[%6.0f]: Fault Origins\n", wheel_timestep);
  each_element(el, origin_lines);
}

void dump_fe(int el) {
  if (el == 0) return;
  std::fprintf(sim_stdout, "[%6.0f]: Fault Origins/Effects\n", wheel_timestep);
  each_element(el, [](int k) {
    origin_lines(k);
    effect_lines(k);
  });
}

void tq_dump_slot(event_link* good, event_link* fault) {
  if (good != nullptr) std::fprintf(sim_stdout, "Net events at time %6.0f\n", good->time);
  for (const event_link* ev = good; ev != nullptr; ev = ev->next) {
    // An event that would leave the net at its present value is no change and is skipped, though
    // the heading is already out.
    if (ev->net < 1 || ev->net > net_count || ev->value == net_array[ev->net].value) continue;
    std::fprintf(sim_stdout, "  %20s  %3s to %3s", sim_get_net_name(ev->net), logic_state_str[net_array[ev->net].value],
                 logic_state_str[ev->value]);
    driver_part(ev->net);
    std::fputc('\n', sim_stdout);
  }
  // Fault events appear only from debug level 3 upwards.
  if (debug < 3) return;
  if (fault != nullptr) std::fprintf(sim_stdout, "Fault events at time %6.0f\n", fault->time);
  for (const event_link* ev = fault; ev != nullptr; ev = ev->next) {
    // Cancelled events can still be linked in the list, so they are passed over here.
    if (ev->cancelled) continue;
    std::fprintf(sim_stdout, "  %20s  %3s to %3s", sim_get_net_name(ev->net), "", logic_state_str[ev->value]);
    driver_part(ev->net);
    std::fprintf(sim_stdout, "  FO: %s\n", owner_name(ev));
  }
}

void tq_dump(int all) {
  if (evaluation_list != nullptr) {
    std::fprintf(sim_stdout, "\nElements in the current evaluation list at time %6.0f\n", wheel_timestep);
    // The element number is the distance from el_array, so every listed element must lie in that
    // array.
    for (const sim_el* e = evaluation_list; e != nullptr; e = e->next_eval)
      std::fprintf(sim_stdout, "  %20s\n", sim_get_el_name(static_cast<int>(e - el_array)));
  }
  // Besides a missing wheel this stops a size of 0, for which fmod would give no usable index.
  if (time_wheel == nullptr || SIM_TIME_WHEEL_SIZE <= 0) return;
  // If the wheel had 100 slots, time 250 would fall in slot 50.
  const int current = static_cast<int>(std::fmod(wheel_timestep, SIM_TIME_WHEEL_SIZE));
  tq_dump_slot(time_wheel[current].good, time_wheel[current].fault);
  if (!all) return;
  // Slots after the current one come first, then the wrapped ones before it, which keeps the
  // output in time order: 51 to 99, then 0 to 49 in that example.
  for (int k = current + 1; k < SIM_TIME_WHEEL_SIZE && !interrupted(); ++k) tq_dump_slot(time_wheel[k].good, time_wheel[k].fault);
  for (int k = 0; k < current && !interrupted(); ++k) tq_dump_slot(time_wheel[k].good, time_wheel[k].fault);
  for (upd_link* u = macro_tq_hd; u != nullptr && u->time < 9e15 && !interrupted(); u = u->next)
    tq_dump_slot(u->good_events, u->fault_events);
}

int init_debug(int x) { return x; }

// The order of the pair matters: a search for (3, 5) does not find an entry stored as (5, 3).
net_short* sim_lookup_net_short(int a, int b, net_short* head) {
  for (net_short* r = head; r != nullptr; r = r->next)
    if (r->net_a == a && r->net_b == b) return r;
  return nullptr;
}

// Head and tail must both be null for an empty list, since *head is set only when *tail is null.
void sim_add_net_short(net_short* entry, net_short** head, net_short** tail) {
  if (entry == nullptr) return;
  entry->next = nullptr;
  if (*tail != nullptr) (*tail)->next = entry;
  else *head = entry;
  *tail = entry;
}

// Walking the links rather than the entries lets the head be removed like any other entry. The
// tail is not passed in, so a caller that keeps one must adjust it when the last entry goes.
void sim_delete_net_short(net_short* entry, net_short** head) {
  if (entry == nullptr) return;
  for (net_short** p = head; *p != nullptr; p = &(*p)->next)
    if (*p == entry) {
      *p = entry->next;
      m_free(entry, sizeof(net_short));
      return;
    }
}
