// The current timeplate: default timeplate, cycle preparation, loading
// vectors into channels, scheduling drive edges, strobing and comparing.
#include "sim/stimulus/sim_timepl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl_define.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"
#include "sim/stimulus/sim_vector_table.h"

// Turns each vector into activity on the pins for one tester cycle. Vector columns are loaded into
// the channels of the current timeplate as drive and expected values; the input and bidir tracks
// then become scheduled net events, and the output and bidir tracks become strobes that compare
// and, in fault simulation, detect. A cycle is prepared before its vector is loaded, because
// preparing it for a new vector clears the expected values. Strobing chains itself: each pass
// finds the next edge time and sets one breakpoint for it. The nets' chan pointers, the current
// timeplate pointer and next_strobe are the state these steps share.
timepl* sim_next_timepl_ptr = nullptr;
int sim_strobe_compare_option = 1;
int sim_strobe_compare_report = 2;
uint64_t sim_num_strobe_compare_match = 0;
uint64_t sim_num_strobe_compare_mismatch = 0;
uint64_t sim_compare_mismatch_report_limit = 5000;
net_short* sim_join_clocks_list = nullptr;
int sim_join_clocks_steps = 0;

namespace {

constexpr char kDefaultName[] = "KYP_DEFAULT_TIMEPLATE";
// Indexed by tester state when a mismatch is printed, so the letters must stay in the order of the
// ZS_ values.
constexpr char kZoltLetters[] = " DUNZSCPLHXTQR01F?";

bool floating(int v) { return v == LS_F0 || v == LS_F1 || v == LS_FX; }
bool is_compare(int s) { return s == ZS_L || s == ZS_H || s == ZS_T || s == ZS_Q || s == ZS_R; }
bool valid_net(int n) { return n > 0 && n <= net_count && net_array != nullptr; }
// A channel is a pair when drive and observation use different nets: events go to the companion,
// strobes read the net.
bool is_pair(const timepl_chan* c) { return c->companion != c->net; }

// Both fields are written here so that the drive value and its copy in driven stay equal.
void set_in_vec_state(timepl_chan* c, int v) {
  c->in_vec_state = static_cast<uint8_t>(v);
  c->driven = static_cast<uint8_t>(v);
}

timepl_track* new_track(int direction, int type) {
  auto* t = new timepl_track{};
  t->direction = direction;
  t->track_type = type;
  return t;
}

void free_track(timepl_track* t) {
  if (t == nullptr) return;
  for (timepl_edge* e = t->edges; e != nullptr;) {
    timepl_edge* next = e->next;
    delete e;
    e = next;
  }
  delete t;
}

// The default tracks for a period E.
timepl_track* default_input_track(double e) {
  // With a period of 4000 the single S edge applies the vector value at time 0.
  timepl_track* t = new_track(TIMEPL_INPUT, TRACK_IN_SAMPLE);
  timepl_add_edge(t, 0, e - 1, ZS_S, 0);
  return t;
}
timepl_track* default_output_track(double e) {
  // With a period of 4000 the X edge runs from 0 to 3998 and the Q edge strobes at 3999. Q is
  // marked as an edge, so the window stability test does not apply to it.
  timepl_track* t = new_track(TIMEPL_OUTPUT, TRACK_OUT_STROBE);
  timepl_add_edge(t, 0, e - 2, ZS_X, 0);
  timepl_add_edge(t, e - 1, e - 1, ZS_Q, 1);
  return t;
}

// The input-side net of a split bidirectional pin ("<name>___I"), else the net.
int companion_of(int net) {
  const sim_net& n = net_array[net];
  if (n.port_kind != SIM_PORT_OUTPUT || !(n.flags & SIM_NET_SPLIT_BIDIR)) return net;
  const std::string name = std::string(sim_get_net_name(net)) + "___I";
  const int c = sim_lookup_net_num(name.c_str());
  // Without such an input-side net the pin is its own companion, and is_pair then treats it as an
  // ordinary pin.
  return c > 0 ? c : net;
}

bool is_supply(const sim_net& n) { return (n.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

timepl_chan* channel_of(const timepl* t, int net) {
  for (timepl_chan* c = t->chans; c != nullptr; c = c->next)
    if (c->net == net || c->companion == net) return c;
  return nullptr;
}

// Sets the strobe breakpoint for the current next_strobe.
void schedule_strobe(timepl* t) {
  // The previous strobe breakpoint goes first, so that repeated scheduling replaces it instead of
  // adding another.
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_STROBE));
  // A next_strobe of period + 1 is the mark for no further edge in this cycle, and then no
  // breakpoint is set.
  if (t->next_strobe <= t->period) {
    const double at = cycle_start_time + t->next_strobe;
    if (at > SIM_MAX_TIME) {
      sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
      return;
    }
    sim_add_user_breakpnt(0, 0, at, 0, SIM_BREAK_STROBE);
  }
}

// Compares the strobed value with the edge's expectation: 1 on a mismatch
// or a don't-care (no fault detection), 0 otherwise.
int compare_strobe(timepl_chan* c, int state, int report) {
  // The state compared is the one strobe_channel has just stored, which may be a forced state, not
  // necessarily the net's own value.
  const int a = net_array[c->net].timepl_state;
  const bool print = report && sim_strobe_compare_report == 2;
  int e = LS_AX;
  int number = 0;
  switch (state) {
    case ZS_L:
      // The floating test is separate because a floating 0 must not satisfy L, whatever ACTIVE
      // maps it to.
      if (ACTIVE[a] != LS_A0 || floating(a)) number = 22588;
      e = LS_A0;
      break;
    case ZS_H:
      if (ACTIVE[a] != LS_A1 || floating(a)) number = 22589;
      e = LS_A1;
      break;
    case ZS_T:
      if (!floating(a)) number = 22590;
      e = LS_FX;
      break;
    case ZS_Q:
    case ZS_R:
      // Without an expected value nothing is compared or counted, and the 0 still lets fault
      // detection go ahead.
      if (c->expected_state == LOGIC_STATE_NONE) return 0;
      e = state == ZS_Q ? c->expected_state : INVSTRG_TABLE[c->expected_state];
      // An unknown expectation is a don't-care: neither counter moves, but the 1 keeps the caller
      // from detecting faults here. LS_FX is excepted because it is a real expectation, that the
      // pin floats.
      if (ACTIVE[e] == LS_AX && e != LS_FX) return 1;
      if (Z_DETECT_TABLE[e][a] || Z_DETECT_TABLE[a][e]) number = 22591;
      break;
    default:
      return 0;
  }
  if (number == 0) {
    ++sim_num_strobe_compare_match;
    return 0;
  }
  // The message check must come before the count goes up; it prints its closing notice when the
  // count equals the limit exactly. Suppressed messages still count as mismatches.
  if (print && sim_compare_mismatch_message_due()) {
    if (number == 22591)
      sim_xpt_err(2, 22591, "Vector %d time %6.0f actual state %s and expected state %s mismatch at net %s. Not strobed.",
                  vector_count, wheel_timestep, logic_state_str[a], logic_state_str[e], sim_get_net_name(c->net));
    else
      sim_xpt_err(2, number,
                  "Timeplate %s vector %d time %6.0f actual state %s and zolt state %c mismatch at net %s. Not strobed.",
                  sim_timepl_ptr->name, vector_count, wheel_timestep, logic_state_str[a], kZoltLetters[state],
                  sim_get_net_name(c->net));
  }
  ++sim_num_strobe_compare_mismatch;
  c->mismatch_mark = 1;
  return 1;
}

// A trial simulation of the test generator strobes silently, unless the
// generator is in its logic-simulation mode or debugs its trials: the
// trial's strobes are its own probing, not the user's compare.
bool strobe_reports() { return !trial_lsimg || interactive_lsim_mode || trial_dbug; }

// Stores the strobed state, then drops out at the first obstacle: a driven pin, an unstable net, a
// mismatch or a don't-care. Only a strobe that passes them all reaches fault detection.
void strobe_channel(timepl_chan* c, const timepl_track* track, const timepl_edge* edge, bool detect) {
  const bool report = strobe_reports();
  sim_net& n = net_array[c->net];
  n.timepl_state = c->forced_state != LOGIC_STATE_NONE ? c->forced_state : n.value;
  // On a split pin with an output track the strobe counts only while the input side is released; a
  // forced state decides this before the vector's drive value does. Bidir tracks are not subject
  // to this test.
  if (is_pair(c) && track->direction == TIMEPL_OUTPUT) {
    const int ref = c->forced_state != LOGIC_STATE_NONE ? c->forced_state : c->in_vec_state;
    if (!floating(ref)) return;
  }
  const int ex = c->expected_state;
  // Stability matters unless the expectation is a don't-care. LOGIC_STATE_NONE is tested first, so
  // it is not used as an index into ACTIVE.
  if (ex == LOGIC_STATE_NONE || ACTIVE[ex] != LS_AX || ex == LS_FX) {
    if (!edge->is_edge) {
      // The strobe runs at the end of the window, so its start is found by going back the window's
      // length. For a window from 100 to 300 strobed at 300, a change at 150 is unstable, and so
      // is one at exactly 100.
      const double window_start = wheel_timestep - (edge->end_time - edge->start_time);
      if (n.change_time >= window_start) {
        c->unstable_mark = 1;
        if (report)
          sim_xpt_err(2, 22504, "Timeplate %s vector %d time %6.0f strobe is unstable by %s at net %s. Not strobed.",
                      sim_timepl_ptr->name, vector_count, wheel_timestep,
                      sim_make_zolt_time_str(n.change_time - window_start), sim_get_net_name(c->net));
        return;
      }
    }
    // A single pending event that leaves the value as it is can be tolerated; a different value or
    // a second pending event makes the strobe unstable.
    if (n.pending != nullptr && (n.pending_value != n.value || n.pending->next_pending != nullptr)) {
      c->unstable_mark = 1;
      if (report)
        sim_xpt_err(2, 22506, "Timeplate %s vector %d time %6.0f strobe is unstable (pending event) at net %s. Not strobed.",
                    sim_timepl_ptr->name, vector_count, wheel_timestep, sim_get_net_name(c->net));
      return;
    }
  }
  if (sim_strobe_compare_option && compare_strobe(c, edge->zolt_state, report ? 1 : 0)) return;
  if (fault_sim_flag && detect) sim_fault_detect_strobe(c->net);
}

constexpr int kJoinStepLimit = 2000;

// Copies a value along the joins from net n (depth first), except back
// through the record it came from.
void propagate_joins(int n, int v, const net_short* from) {
  for (const net_short* r = sim_join_clocks_list; r != nullptr; r = r->next) {
    // Only the record just followed is skipped, so a ring of joins, or two records joining the
    // same two nets, would recurse without end. The step counter, shared by the whole recursion,
    // stops that.
    if (r == from || (r->net_a != n && r->net_b != n)) continue;
    if (++sim_join_clocks_steps > kJoinStepLimit) {
      sim_xpt_err(4, 22507, "Recursive join_clocks at vector %d.", vector_count);
      return;
    }
    const int partner = r->net_a == n ? r->net_b : r->net_a;
    // Inversion applies per join, so a value that passes two inverted records is inverted twice.
    const int pv = r->inverted ? INVSTRG_TABLE[v] : v;
    sim_put_net_timepl_in_vec_state(partner, pv, 1);
    propagate_joins(partner, pv, r);
  }
}

// The input application of v to a channel: U releases the pin; joined
// inputs follow.
void apply_input(timepl_chan* c, int v, int net) {
  if (v == LS_U) {
    v = LS_FX;
    // A released split pin without an expectation gets the unknown one, which makes its compare a
    // don't-care instead of no compare at all.
    if (is_pair(c) && c->expected_state == LOGIC_STATE_NONE) c->expected_state = LS_AX;
  }
  set_in_vec_state(c, v);
  // The step limit holds per applied value, so the count restarts here and not inside the
  // recursion.
  sim_join_clocks_steps = 0;
  if (sim_join_clocks_list != nullptr) propagate_joins(net, v, nullptr);
}

int net_no(const sim_net* np) { return static_cast<int>(np - net_array); }

// Loads one column outside a tester bus: outputs take it as an expectation, while inputs and
// undriven nets take it as drive.
void load_net_column(sim_net* np, int v) {
  if (np == nullptr) return;
  timepl_chan* c = np->chan;
  // An empty column removes an output's expectation but leaves an input's drive value as it was,
  // so inputs hold their state from vector to vector.
  if (v == LOGIC_STATE_NONE) {
    if (np->port_kind == SIM_PORT_OUTPUT && c != nullptr) c->expected_state = LOGIC_STATE_NONE;
    return;
  }
  if (c == nullptr || sim_timepl_ptr == nullptr) return;
  if (np->port_kind == SIM_PORT_OUTPUT) {
    c->expected_state = static_cast<uint8_t>(v == LS_U ? LOGIC_STATE_NONE : v);
  } else if (np->port_kind == SIM_PORT_INPUT || np->drivers == 0) {
    apply_input(c, v, net_no(np));
  }
}

// A column of a bidir or jedec bus.
void load_tester_column(sim_net* np, int v, bool bidir_bus) {
  if (np == nullptr) return;
  timepl_chan* c = np->chan;
  if (c == nullptr || v == LOGIC_STATE_NONE) {
    load_net_column(np, v);
    return;
  }
  const bool pin = np->port_kind == SIM_PORT_OUTPUT && (np->flags & SIM_NET_SPLIT_BIDIR);
  if (np->port_kind == SIM_PORT_INPUT) {
    // On an input the P states are applied as plain drive values: LS_P1 drives LS_A1. LS_AX is
    // passed over, so the pin keeps its earlier value.
    if (v == LS_P0) apply_input(c, LS_A0, net_no(np));
    else if (v == LS_P1) apply_input(c, LS_A1, net_no(np));
    else if (v == LS_PX || v == LS_U) apply_input(c, LS_FX, net_no(np));
    else if (v != LS_AX) apply_input(c, v, net_no(np));
  } else if (pin) {
    // On a split pin the A states drive and the P states expect. LS_A1 sets the drive and leaves
    // the expectation alone; LS_P1 releases the drive to LS_FX and expects LS_A1.
    if (v == LS_A0 || v == LS_A1) {
      set_in_vec_state(c, v);
    } else if (v == LS_AX) {
      c->expected_state = LS_AX;
      // An unknown also releases the pin on a bidir bus; on a jedec bus the earlier drive stays.
      if (bidir_bus) set_in_vec_state(c, LS_FX);
    } else {
      set_in_vec_state(c, LS_FX);
      if (v == LS_P0) c->expected_state = LS_A0;
      else if (v == LS_P1) c->expected_state = LS_A1;
      else if (v == LS_PX) c->expected_state = LS_AX;
    }
  } else if (np->port_kind == SIM_PORT_OUTPUT) {
    if (v == LS_P0 || v == LS_A0) c->expected_state = LS_A0;
    else if (v == LS_P1 || v == LS_A1) c->expected_state = LS_A1;
    else if (v == LS_AX || v == LS_PX) c->expected_state = LS_AX;
    else if (v == LS_FX) c->expected_state = LS_FX;
  } else {
    if (v == LS_P0) apply_input(c, LS_A0, net_no(np));
    else if (v == LS_P1) apply_input(c, LS_A1, net_no(np));
    else if (v == LS_PX || v == LS_U) apply_input(c, LS_FX, net_no(np));
    else if (v != LS_AX) apply_input(c, v, net_no(np));
  }
}

// Schedules one channel's drive edges on its companion net, which for an unsplit pin is the net
// itself. The vector must be loaded by then, since S and C edges read in_vec_state.
void assign_channel(timepl_chan* c, const timepl_track* track) {
  sim_net* s = &net_array[c->companion];
  if (s->drivers != 0) return;
  for (const timepl_edge* e = track->edges; e != nullptr; e = e->next) {
    int v;
    switch (e->zolt_state) {
      // A P edge schedules nothing, so the net holds the value of the edge before it.
      case ZS_P: continue;
      case ZS_D: v = LS_A0; break;
      case ZS_U: v = LS_A1; break;
      case ZS_N: v = LS_AX; break;
      case ZS_Z: v = LS_FX; break;
      case ZS_S: v = c->in_vec_state; break;
      case ZS_C: v = INVSTRG_TABLE[c->in_vec_state]; break;
      default:
        // In an input track other states are no drive edges and are skipped; in a bidir track they
        // release the pin, so that a strobe sees the circuit's output.
        if (track->direction != TIMEPL_BIDIR) continue;
        v = LS_FX;
        break;
    }
    if (v >= LOGIC_STATE_COUNT) continue;
    // While the vector or a forced state releases a split pin, its input track may not drive
    // either: a D or U edge then schedules LS_FX instead of a 0 or 1.
    if (track->direction == TIMEPL_INPUT && is_pair(c)) {
      const int ref = c->forced_state != LOGIC_STATE_NONE ? c->forced_state : c->in_vec_state;
      if (ref < LOGIC_STATE_COUNT && floating(ref) && !floating(v)) v = LS_FX;
    }
    assign_multi_event_net(s, v, e->start_time, 0);
    // Only a forced state or a vector-dependent edge (S or C) is recorded as the cycle's state;
    // fixed edges such as D or U leave the record alone. The last recorded edge in the track wins.
    int ts = LOGIC_STATE_NONE;
    if (c->forced_state != LOGIC_STATE_NONE) ts = c->forced_state;
    else if ((e->zolt_state == ZS_S || e->zolt_state == ZS_C) && c->in_vec_state != LOGIC_STATE_NONE) ts = v;
    if (ts != LOGIC_STATE_NONE) {
      s->timepl_state = static_cast<uint8_t>(ts);
      if (is_pair(c)) net_array[c->net].timepl_state = static_cast<uint8_t>(ts);
    }
  }
}

}  // namespace

int sim_compare_mismatch_message_due() {
  if (sim_num_strobe_compare_mismatch < sim_compare_mismatch_report_limit) return 1;
  if (sim_num_strobe_compare_mismatch == sim_compare_mismatch_report_limit)
    sim_xpt_err(2, 22588, "Too many mismatches.  Future mismatches will not be reported.");
  return 0;
}

timepl_edge** timepl_append_edge(timepl_track* track, timepl_edge** tail, double start, double end, int state,
                                 int is_edge) {
  // The initialiser is positional, so the members of timepl_edge must keep this order: link,
  // start, end, state, edge mark.
  auto* e = new timepl_edge{nullptr, start, end, static_cast<uint8_t>(state), static_cast<uint8_t>(is_edge)};
  *tail = e;
  ++track->edge_count;
  return &e->next;
}

void timepl_add_edge(timepl_track* track, double start, double end, int state, int is_edge) {
  timepl_edge** p = &track->edges;
  while (*p != nullptr) p = &(*p)->next;
  timepl_append_edge(track, p, start, end, state, is_edge);
}

// The nets' chan pointers and the current and pending timeplate pointers are not reset here, so
// none of them may still refer to this timeplate.
void sim_free_timepl(timepl* t) {
  if (t == nullptr) return;
  for (timepl_chan* c = t->chans; c != nullptr;) {
    timepl_chan* next = c->next;
    free_track(c->in_track);
    free_track(c->out_track);
    free_track(c->bidir_track);
    delete c;
    c = next;
  }
  delete[] t->name;
  delete t;
}

timepl* sim_find_timepl(const char* name) {
  if (name == nullptr) return nullptr;
  sim_symbol* s = sim_lookup_specific_type(name, SIM_SYM_TIMEPLATE);
  return s != nullptr ? static_cast<timepl*>(s->value.ptr) : nullptr;
}

void sim_build_default_timepl() {
  if (sim_find_timepl(kDefaultName) != nullptr) return;
  auto* t = new timepl{};
  t->name = new char[sizeof kDefaultName];
  // The size includes the terminating null, so the copy is a complete string.
  std::memcpy(t->name, kDefaultName, sizeof kDefaultName);
  // 400 ns in whole time units; at least 2 units so that the output
  // track's X window and its strobe both fit (a coarse -time_precision
  // would otherwise give 1 or 0).
  const int precision = ps_precision > 0 ? ps_precision : 100;
  // Works in picoseconds with half a unit added for rounding: a precision of 100 gives 400050 /
  // 100 = 4000 units, while 1000000 gives 900000 / 1000000 = 0, which is raised to 2.
  long long units = (static_cast<long long>(precision) / 2 + 400000) / precision;
  if (units < 2) units = 2;
  t->period = static_cast<double>(units);
  t->next_strobe = t->period + 1;
  sim_symbol* all = sim_lookup_specific_type("ALLVEC", SIM_SYM_VECTOR);
  const sim_vec* vec = all != nullptr ? static_cast<const sim_vec*>(all->value.ptr) : nullptr;
  timepl_chan** tail = &t->chans;
  // The nets and companions of the channels made so far: a net already
  // among them gets no channel of its own.
  std::unordered_set<int> covered;
  for (const sim_vec_entry* e = vec != nullptr ? vec->first : nullptr; e != nullptr; e = e->next) {
    if (e->kind != SIM_VEC_NET || e->net == nullptr) continue;
    const int net = static_cast<int>(e->net - net_array);
    // When a split pin has already made its channel, a later ALLVEC entry for its "___I" net is
    // skipped here, since that channel covers both.
    if (!valid_net(net) || is_supply(net_array[net]) || covered.count(net) != 0) continue;
    auto* c = new timepl_chan{};
    c->net = net;
    c->companion = companion_of(net);
    covered.insert(c->net);
    covered.insert(c->companion);
    c->forced_state = LOGIC_STATE_NONE;
    c->expected_state = LOGIC_STATE_NONE;
    set_in_vec_state(c, net_array[net].value);
    const sim_net& n = net_array[net];
    if (n.port_kind == SIM_PORT_INPUT) {
      c->in_track = default_input_track(t->period);
    } else if (is_pair(c)) {
      // A split pin gets both tracks; whether it drives or is strobed is then decided per vector
      // by its drive value.
      c->in_track = default_input_track(t->period);
      c->out_track = default_output_track(t->period);
    } else {
      c->out_track = default_output_track(t->period);
    }
    *tail = c;
    tail = &c->next;
    ++t->chan_count;
  }
  sim_install(t->name, SIM_SYM_TIMEPLATE, sim_symbol_value(t));
  // The checks classify the tracks and complete their edge times as for a
  // defined timeplate; the default one is used whatever they find.
  sim_check_timepl(t);
  // A timeplate that is already current stays so; the default is then merely installed under its
  // name.
  if (sim_timepl_ptr == nullptr) sim_use_new_global_timepl(t, 1);
}

void sim_use_new_global_timepl(timepl* t, int reset) {
  if (t == nullptr || t == sim_timepl_ptr) return;
  timepl* old = sim_timepl_ptr;
  if (old != nullptr)
    for (timepl_chan* c = old->chans; c != nullptr; c = c->next) {
      // The old pointers are cleared before the new ones are set; the other way round, a net
      // present in both timeplates would lose its channel.
      if (valid_net(c->net)) net_array[c->net].chan = nullptr;
      if (valid_net(c->companion)) net_array[c->companion].chan = nullptr;
    }
  bool dead_strobe_met = false;
  for (timepl_chan* c = t->chans; c != nullptr; c = c->next) {
    // Drive values are looked up by the companion and expected values by the net, the sides on
    // which each is used. A channel with no counterpart keeps its own drive value but starts
    // without an expectation.
    const timepl_chan* oc = old != nullptr ? channel_of(old, c->companion) : nullptr;
    if ((c->in_track || c->bidir_track) && oc != nullptr) set_in_vec_state(c, oc->in_vec_state);
    c->expected_state = LOGIC_STATE_NONE;
    const timepl_chan* oo = old != nullptr ? channel_of(old, c->net) : nullptr;
    if ((c->out_track || c->bidir_track) && oo != nullptr) c->expected_state = oo->expected_state;
    if (valid_net(c->net)) net_array[c->net].chan = c;
    if (valid_net(c->companion)) net_array[c->companion].chan = c;
    // A strobed net that no observation point reached so far: the dead
    // marks are recomputed below; faults may not have reached it yet.
    if ((c->out_track || c->bidir_track) && valid_net(c->net) && net_array[c->net].dead) {
      dead_strobe_met = true;
      if (fault_sim_flag && wheel_timestep != 0)
        sim_xpt_err(2, 22503,
                    "Timeplate %s strobe net %s is newly reachable at time %6.0f.\nFaults may not have been propaged to "
                    "this net.  Please put this net in a timeplate at time 0.",
                    t->name != nullptr ? t->name : "", sim_get_net_name(c->net), wheel_timestep);
    }
  }
  // The pointer must be set before the strobe call below, which works on the current timeplate.
  sim_timepl_ptr = t;
  if (dead_strobe_met) check_dead_ends();
  if (reset) {
    t->next_strobe = t->period + 1;
    for (timepl_chan* c = t->chans; c != nullptr; c = c->next) {
      c->unstable_mark = c->mismatch_mark = 0;
      if (valid_net(c->net)) net_array[c->net].timepl_state = LOGIC_STATE_NONE;
      if (valid_net(c->companion)) net_array[c->companion].timepl_state = LOGIC_STATE_NONE;
    }
    sim_strobe_timepl(0);
  }
  if (old != nullptr && old->period != t->period) {
    // The next multiple of the new period strictly after now: at time 1000 with period 300 this is
    // 1000 - 100 + 300 = 1200, and at time 900 it is 1200 too.
    const double b = wheel_timestep - std::fmod(wheel_timestep, t->period) + t->period;
    if (b > SIM_MAX_TIME) {
      sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
      return;
    }
    if (sim_breakpnt* bp = sim_locate_breakpnt(0, SIM_BREAK_CYCLE)) {
      sim_delete_breakpnt(bp);
      sim_add_user_breakpnt(0, t->period, b, 0, SIM_BREAK_CYCLE);
    }
    if (sim_breakpnt* bp = sim_locate_breakpnt(0, SIM_BREAK_INPUT)) {
      sim_delete_breakpnt(bp);
      sim_add_user_breakpnt(0, 0, b, 0, SIM_BREAK_INPUT);
    }
  }
}

void sim_setup_timepl_for_vector(int new_vector) {
  if (new_vector && sim_next_timepl_ptr != nullptr) {
    // The switch comes first so that the clearing below acts on the new timeplate; no reset is
    // asked for because the rest of this method does that work.
    sim_use_new_global_timepl(sim_next_timepl_ptr, 0);
    sim_next_timepl_ptr = nullptr;
  }
  timepl* t = sim_timepl_ptr;
  if (t == nullptr) return;
  t->next_strobe = t->period + 1;
  for (timepl_chan* c = t->chans; c != nullptr; c = c->next) {
    // Expected values survive a repeated cycle of the same vector. Drive values are kept in either
    // case.
    if (new_vector) c->expected_state = LOGIC_STATE_NONE;
    c->unstable_mark = c->mismatch_mark = 0;
    if (valid_net(c->net)) net_array[c->net].timepl_state = LOGIC_STATE_NONE;
    if (valid_net(c->companion)) net_array[c->companion].timepl_state = LOGIC_STATE_NONE;
  }
  // Performs no strobe; it only finds the first edge of the cycle and sets its breakpoint.
  sim_strobe_timepl(0);
}

void sim_load_vector_into_timepl() {
  if (in_vec == nullptr || in_vec->values == nullptr) return;
  int col = 0;
  for (const sim_vec_entry* e = in_vec->first; e != nullptr && col < in_vec->width; e = e->next) {
    if (e->kind == SIM_VEC_NET) {
      // The column advances even when the entry has no net, which keeps later entries aligned with
      // their values. A bus with four members likewise takes four columns.
      load_net_column(e->net, in_vec->values[col++]);
      continue;
    }
    const bool tester = e->bus->format == SIM_BUS_BIDIR || e->bus->format == SIM_BUS_JEDEC;
    for (const sim_bus_member* m = e->bus->first; m != nullptr && col < in_vec->width; m = m->next) {
      const int v = in_vec->values[col++];
      if (tester) load_tester_column(m->net, v, e->bus->format == SIM_BUS_BIDIR);
      else load_net_column(m->net, v);
    }
  }
}

void sim_load_atg_vector_into_timepl() {
  if (vector_array == nullptr || in_port_list == nullptr) return;
  // Both arrays are used from index 1 up to and including in_pin_count.
  for (int i = 1; i <= in_pin_count; ++i) {
    const int net = in_port_list[i].net;
    if (!valid_net(net) || is_supply(net_array[net])) continue;
    timepl_chan* c = sim_get_net_timepl_chan_ptr(net);
    if (c == nullptr) continue;
    const int v = static_cast<uint8_t>(vector_array[i]);
    if (v == LS_A0 || v == LS_A1 || v == LS_FX) set_in_vec_state(c, v);
    else if (v != LOGIC_STATE_NONE && net_array[net].port_kind == SIM_PORT_INPUT &&
             (net_array[net].flags & SIM_NET_SPLIT_BIDIR))
      set_in_vec_state(c, LS_FX);
  }
}

void sim_assign_timepl() {
  timepl* t = sim_timepl_ptr;
  if (t == nullptr) return;
  for (timepl_chan* c = t->chans; c != nullptr; c = c->next) {
    // Events left on the stimulated nets are removed before the new cycle is scheduled; for a
    // split pin they sit on the companion.
    if (!is_pair(c) && c->in_track != nullptr) delete_all_events(c->net);
    else if (is_pair(c) && (c->bidir_track != nullptr || c->in_track != nullptr)) delete_all_events(c->companion);
  }
  // If this count has not moved after all channels are done, the cycle brought no new events and
  // same_stimulus_flag is set. The flag is never cleared here.
  const auto before = events_created;
  for (timepl_chan* c = t->chans; c != nullptr; c = c->next) {
    const timepl_track* track = is_pair(c) && c->bidir_track != nullptr ? c->bidir_track : c->in_track;
    if (track != nullptr && valid_net(c->companion)) assign_channel(c, track);
  }
  if (events_created == before) same_stimulus_flag = 1;
}

// With the default period of 4000, the call at time 0 sets next_strobe to 3998, the end of the X
// edge. The pass at 3998 strobes nothing and moves on to 3999, where Q is strobed. No edge is left
// then, next_strobe stays at 4001 and no breakpoint follows.
void sim_strobe_timepl(int perform) {
  if (sim_vector_table_active) {
    sim_vector_table_strobe(perform);
    return;
  }
  timepl* t = sim_timepl_ptr;
  if (t == nullptr) return;
  const bool detect = perform && !sim_nv_option_is_active(&sim_nv_option_no_detect_strobe, 1);
  t->next_strobe = t->period + 1;
  const double r = wheel_timestep - cycle_start_time;
  for (timepl_chan* c = t->chans; c != nullptr; c = c->next) {
    // A split pin's bidir track replaces its output track, just as it replaces the input track
    // when driving.
    const timepl_track* track = is_pair(c) && c->bidir_track != nullptr ? c->bidir_track : c->out_track;
    if (track == nullptr) continue;
    for (const timepl_edge* e = track->edges; e != nullptr; e = e->next) {
      // The comparison is exact, so an edge is strobed only when the pass runs at precisely its
      // end time.
      if (e->end_time == r && is_compare(e->zolt_state)) {
        if (!perform) {
          // At the start of a cycle an edge due at time 0 is not strobed yet; the 0 makes
          // schedule_strobe set a breakpoint for that same time.
          t->next_strobe = 0;
          break;
        }
        strobe_channel(c, track, e, detect);
        // The scan goes on after a strobe to find the track's next later edge.
        continue;
      }
      if (e->end_time > r) {
        if (e->end_time < t->next_strobe) t->next_strobe = e->end_time;
        // Stopping at the first later edge relies on the track's edges being in order of end time.
        break;
      }
    }
  }
  schedule_strobe(t);
  if (perform && fault_sim_flag) {
    if (dct_file != nullptr) std::fflush(dct_file);
    vozo_garbage_collection();
  }
}


void use_timeplate_cmd(char* args) {
  const char* p = args != nullptr ? args : "";
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') {
    const char* q = p;
    sim_symbol* s = parse_exp(&q, SIM_SYM_TIMEPLATE);
    timepl* t = s != nullptr && s->kind == SIM_SYM_TIMEPLATE ? static_cast<timepl*>(s->value.ptr) : nullptr;
    if (t == nullptr) {
      sim_xpt_err(3, 22508, "Invalid timeplate name '%s'", p);
    } else if (t == sim_timepl_ptr) {
      // Naming the current timeplate cancels a pending change.
      sim_next_timepl_ptr = nullptr;
    } else if (sim_run_started) {
      // During a run the change waits for the next new vector, so the cycle in progress keeps its
      // timeplate; before the run it takes effect at once, with a reset.
      sim_next_timepl_ptr = t;
    } else {
      sim_use_new_global_timepl(t, 1);
    }
  }
  if (sim_timepl_ptr == nullptr) {
    std::fprintf(sim_stdout, "Current timeplate is undefined.");
    return;
  }
  std::fprintf(sim_stdout, "Current timeplate is timeplate  %s", sim_timepl_ptr->name);
  std::fprintf(sim_stdout, "  period %s\n", sim_make_zolt_time_str(sim_timepl_ptr->period));
  if (sim_next_timepl_ptr != nullptr) {
    std::fprintf(sim_stdout, "Next timeplate is    timeplate  %s", sim_next_timepl_ptr->name);
    std::fprintf(sim_stdout, "  period %s\n", sim_make_zolt_time_str(sim_next_timepl_ptr->period));
  }
}

void compare_outputs_cmd(char* args) {
  const char* p = args != nullptr ? args : "";
  std::string tok;
  if (get_token(&p, tok, 0)) {
    sim_strobe_compare_option = sim_on_word(tok);
    std::string rep;
    if (get_token(&p, rep, 0)) {
      if (xpt_strcaseeq(rep.c_str(), "off")) sim_strobe_compare_report = 0;
      else if (xpt_strcaseeq(rep.c_str(), "on") || xpt_strcaseeq(rep.c_str(), "summary")) sim_strobe_compare_report = 1;
      else if (xpt_strcaseeq(rep.c_str(), "all")) sim_strobe_compare_report = 2;
      else sim_xpt_err(2, 22593, "Invalid compare_outputs command option '%s'. Ignored.", rep.c_str());
    }
  }
  // Done on every call, even without arguments: the vecbase count is brought level with the strobe
  // mismatches so far.
  sim_num_vecbase_compare_mismatch = sim_num_strobe_compare_mismatch;
  static const char* const kReport[] = {"off", "summary", "all"};
  std::fprintf(sim_stdout, "Compare expected output states flag is %s.\n", sim_strobe_compare_option ? "on" : "off");
  // The report option indexes the table directly, so it must stay within 0 to 2. An invalid word
  // leaves the earlier value in force.
  std::fprintf(sim_stdout, "Compare expected states report option is %s.\n", kReport[sim_strobe_compare_report]);
}
