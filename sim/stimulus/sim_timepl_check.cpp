// Checks of a complete timeplate: pins, edge times, track classification and
// default tracks for unspecified pins (see sim_timepl_define.h).
#include <cstdio>
#include <functional>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/sim_command_output.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_timepl_define.h"

namespace {

// Validates a parsed timeplate and completes it in place. sim_check_timepl goes through the
// channels, tests the pin kinds, then passes each track first to sim_check_timepl_track_times,
// which fills in end times and may drop a last edge, and then to sim_classify_timepl_track, which
// sets the track type from the shape tests built on walk. If nothing failed, a final pass over the
// ALLVEC pins adds default tracks. Messages sent with 3 as first argument go with a rejected
// timeplate, while those with 2 or 0 leave it acceptable.
const char* dir_word(int d) { return d == TIMEPL_INPUT ? "input" : d == TIMEPL_OUTPUT ? "output" : "bidir"; }
// Relies on the drive state codes being contiguous from ZS_D to ZS_P.
bool is_drive(int s) { return s >= ZS_D && s <= ZS_P; }
// ZS_X is not counted, so an output track holding nothing but X gets the missing-compare warning
// in sim_classify_timepl_track.
bool is_compare(int s) { return s == ZS_L || s == ZS_H || s == ZS_T || s == ZS_Q || s == ZS_R; }
bool is_pin_pair(int net) {
  const sim_net& n = net_array[net];
  return n.port_kind == SIM_PORT_OUTPUT && (n.flags & SIM_NET_SPLIT_BIDIR);
}

// Prints the offending track in front of a message.
void show(const timepl_chan* c, const timepl_track* t) {
  std::fprintf(sim_stdout, "\n");
  sim_display_timepl_track(sim_stdout, c, t, 0);
}

// Walks the drive edges: group(state, first) gives 0 (ignored), 1 or 2;
// mark(state, &end) updates the end mark. Returns the transitions.
int walk(const timepl_edge* e, const std::function<int(int, bool)>& group, const std::function<void(int, int*)>& mark,
         int* end) {
  // The last group survives ignored states, so for return_to with home D the states D N U give
  // groups 1, 0, 2 and one transition. An ignored drive edge still uses up `first`.
  int last = 0, transitions = 0;
  bool first = true;
  for (; e != nullptr; e = e->next) {
    if (!is_drive(e->zolt_state)) continue;
    const int g = group(e->zolt_state, first);
    mark(e->zolt_state, end);
    first = false;
    if (g == 0) continue;
    if (last != 0 && g != last) ++transitions;
    last = g;
  }
  return transitions;
}

// Unlike walk, this counts edges of every state, not just the drive ones.
int edge_count(const timepl_edge* e) {
  int n = 0;
  for (; e != nullptr; e = e->next) ++n;
  return n;
}

// Tests for a track that leaves its home level once and comes back: exactly two group changes,
// with the end mark set. For home D, the states D U D give groups 1, 2, 1 and end at home, so the
// result is 1.
int return_to(const timepl_edge* e, int home, bool home_first_p) {
  // rz: home D, others U S C; r1: home U, others D S C.
  const int away = home == ZS_D ? ZS_U : ZS_D;
  int end = 0;
  const int t = walk(
      e,
      [&](int s, bool first) {
        // A leading P stands in for the home level, so P S D passes as return to D. A later P is
        // ignored.
        if (s == home || (first && home_first_p && s == ZS_P)) return 1;
        if (s == away || s == ZS_S || s == ZS_C) return 2;
        return 0;
      },
      [&](int s, int* m) {
        // N and Z clear the mark although they belong to no group, so D U D N has its two
        // transitions but fails on the end mark. P leaves the mark as it was.
        if (s == home) *m = 1;
        else if (s == away || s == ZS_S || s == ZS_C || s == ZS_N || s == ZS_Z) *m = 0;
      },
      &end);
  if (t == 2 && end) return 1;
  // With two edges there can be at most one transition, so the short forms are matched directly: U
  // D or S D for home D, and S U or D U for home U.
  if (edge_count(e) == 2) {
    const int a = e->zolt_state, b = e->next->zolt_state;
    if (home == ZS_D) return (a == ZS_U || a == ZS_S) && b == ZS_D;
    return (a == ZS_S || a == ZS_D) && b == ZS_U;
  }
  return 0;
}

// Looks for S C S or C S C: two changes between S and C, with neither N nor Z after the last of
// them. With first_p_is_c a leading P counts as C, which lets P S C through as well.
int surround(const timepl_edge* e, bool first_p_is_c) {
  int last_scnz = 0;
  int end = 0;
  const int t = walk(
      e,
      [&](int s, bool first) {
        if (s == ZS_S) return 1;
        if (s == ZS_C || (first && first_p_is_c && s == ZS_P)) return 2;
        return 0;
      },
      [&](int s, int*) {
        // The result is kept in the captured variable, not the end mark, because both S and C are
        // valid endings. D, U and P do not disturb it.
        if (s == ZS_S || s == ZS_C || s == ZS_N || s == ZS_Z) last_scnz = s;
      },
      &end);
  return t == 2 && (last_scnz == ZS_S || last_scnz == ZS_C);
}

// Counts changes between the low-side group (D, C) and the high-side group (U, S). N, Z and P are
// skipped, so D U D U gives 3.
int clk_transitions(const timepl_edge* e) {
  int end = 0;
  return walk(
      e,
      [](int s, bool) {
        if (s == ZS_D || s == ZS_C) return 1;
        if (s == ZS_U || s == ZS_S) return 2;
        return 0;
      },
      [](int, int*) {}, &end);
}

// The argument is the timeplate period, so the single S window covers time 0 to period - 1.
timepl_track* template_input(double e) {
  auto* t = new timepl_track{TIMEPL_INPUT, TRACK_IN_SAMPLE, 0, nullptr};
  timepl_add_edge(t, 0, e - 1, ZS_S, 0);
  return t;
}
// For a period of 100 this gives X from 0 to 98 and a Q edge at 99. The edge falls after time 0
// only if the period is at least 2, which the definition reader enforces.
timepl_track* template_output(double e) {
  auto* t = new timepl_track{TIMEPL_OUTPUT, TRACK_OUT_STROBE, 0, nullptr};
  timepl_add_edge(t, 0, e - 2, ZS_X, 0);
  timepl_add_edge(t, e - 1, e - 1, ZS_Q, 1);
  return t;
}
void free_template(timepl_track* t) {
  for (timepl_edge* e = t->edges; e != nullptr;) {
    timepl_edge* n = e->next;
    delete e;
    e = n;
  }
  delete t;
}
bool has_state(const timepl_track* t, std::initializer_list<int> states) {
  if (t == nullptr) return false;
  for (const timepl_edge* e = t->edges; e != nullptr; e = e->next)
    for (int s : states)
      if (e->zolt_state == s) return true;
  return false;
}

}  // namespace

int timepl_track_is_rz(const timepl_edge* e) { return e != nullptr && return_to(e, ZS_D, true); }
int timepl_track_is_r1(const timepl_edge* e) { return e != nullptr && return_to(e, ZS_U, true); }
int timepl_track_is_sbc(const timepl_edge* e) { return e != nullptr && surround(e, false); }
int timepl_track_is_rc(const timepl_edge* e) { return e != nullptr && surround(e, true); }
int timepl_track_is_clk(const timepl_edge* e) {
  if (e == nullptr) return 0;
  const int t = clk_transitions(e);
  if (t == 1 || t == 2) return 1;
  // U S has no transition in clk_transitions, since both states are in group 2, so this two-edge
  // form needs its own test. D S has already passed above with one transition.
  if (edge_count(e) == 2)
    return (e->zolt_state == ZS_D || e->zolt_state == ZS_U) && e->next->zolt_state == ZS_S;
  return 0;
}

// Returns 0 for times that reject the timeplate. Tests go on after an error so that one run
// reports as much as possible. An empty track draws a warning and returns 1 before the edge list
// is touched.
int sim_check_timepl_track_times(timepl* t, timepl_chan* c, timepl_track* track) {
  if (c == nullptr || track == nullptr) return 1;
  const char* net = sim_get_net_name(c->net);
  if (track->edges == nullptr) {
    show(c, track);
    sim_xpt_err(2, 22514, "Timeplate %s contains an empty track for net %s.", t->name, net);
    return 1;
  }
  int ok = 1;
  if (track->edges->start_time != 0) {
    show(c, track);
    sim_xpt_err(3, 22515, "Timeplate %s track does not start at time 0 for net %s.", t->name, net);
    ok = 0;
  }
  for (timepl_edge* e = track->edges; e->next != nullptr; e = e->next) {
    if (e->next->start_time <= e->start_time) {
      show(c, track);
      sim_xpt_err(3, 22516, "Timeplate %s track times are not increasing for net %s.", t->name, net);
      ok = 0;
    }
    // A window lasts until just before the next edge, and a strobe edge ends where it starts.
    // Starts at 0, 40 and 60 with period 100 give the windows 0-39, 40-59 and 60-99, the last one
    // being set at the end of this function.
    e->end_time = e->is_edge ? e->start_time : e->next->start_time - 1;
  }
  timepl_edge* prev = nullptr;
  timepl_edge* last = track->edges;
  while (last->next != nullptr) prev = last, last = last->next;
  // With period 100, the final D of 0:D 40:U 60:D 100:D repeats the first state, so it is unlinked
  // and 60:D becomes the last edge. The prev test keeps a track from losing its sole edge.
  if (last->start_time == t->period && prev != nullptr &&
      (last->zolt_state == ZS_P || last->zolt_state == ZS_X || last->zolt_state == track->edges->zolt_state)) {
    show(c, track);
    sim_xpt_err(2, 22585,
                "Timeplate %s last track time %s is equal to the timeplate period for net %s.\nThe last track time is "
                "removed because it matches the first event state for this track,\nor the last state is P or X.",
                t->name, sim_make_zolt_time_str(last->start_time), net);
    prev->next = nullptr;
    delete last;
    --track->edge_count;
    last = prev;
  } else if (last->start_time == t->period) {
    show(c, track);
    sim_xpt_err(3, 22586, "Timeplate %s last track time %s is equal to the timeplate period for net %s.", t->name,
                sim_make_zolt_time_str(last->start_time), net);
    ok = 0;
  } else if (last->start_time > t->period) {
    show(c, track);
    sim_xpt_err(3, 22517, "Timeplate %s track times %s are beyond the timeplate period for net %s.", t->name,
                sim_make_zolt_time_str(last->start_time), net);
    ok = 0;
  }
  last->end_time = last->is_edge ? last->start_time : t->period - 1;
  return ok;
}

// Returns 0 if an input track compares or an output track forces. Otherwise it sets the track type
// and, for constant tracks, the channel's forced state. Shape tests apply to input tracks alone;
// output tracks become strobes, and bidir tracks are either forced or sampled.
int sim_classify_timepl_track(timepl* t, timepl_chan* c, timepl_track* track) {
  if (c == nullptr || track == nullptr) return 1;
  const char* net = sim_get_net_name(c->net);
  int drives = 0, compares = 0, unknown = 0;
  bool sc = false;
  int constant = LOGIC_STATE_NONE;
  for (const timepl_edge* e = track->edges; e != nullptr; e = e->next) {
    const int s = e->zolt_state;
    if (is_drive(s)) ++drives;
    if (is_compare(s)) ++compares;
    if (s >= ZS_UNK0 && s <= ZS_UNKX) ++unknown;
    if (s == ZS_S || s == ZS_C) sc = true;
    // The last of D, U, N and Z wins, so U followed by Z leaves LS_FX. P does not set a constant,
    // so a track of P alone ends up as TRACK_IN_SAMPLE.
    if (s == ZS_D) constant = LS_A0;
    else if (s == ZS_U) constant = LS_A1;
    else if (s == ZS_N) constant = LS_AX;
    else if (s == ZS_Z) constant = LS_FX;
  }
  // One S or C makes the track depend on the vector, whatever constant states it also holds.
  const bool is_constant = !sc && constant != LOGIC_STATE_NONE;
  if (unknown > 0) {
    show(c, track);
    sim_xpt_err(2, 22518, "Timeplate %s contains a track with %d unknown direction\nzolt states for net %s.", t->name,
                unknown, net);
  }
  const char* dw = dir_word(track->direction);
  if (track->direction == TIMEPL_INPUT) {
    if (compares > 0) {
      show(c, track);
      sim_xpt_err(3, 22519, "Timeplate %s contains an %s track with compare zolt states\nfor net %s.", t->name, dw, net);
      return 0;
    }
    if (drives == 0) {
      show(c, track);
      sim_xpt_err(2, 22521, "Timeplate %s contains an %s track without any force zolt states\nfor net %s.", t->name, dw,
                  net);
    }
  } else if (track->direction == TIMEPL_OUTPUT) {
    if (drives > 0) {
      show(c, track);
      sim_xpt_err(3, 22520, "Timeplate %s contains an %s track with force zolt states\nfor net %s.", t->name, dw, net);
      return 0;
    }
    if (compares == 0) {
      show(c, track);
      sim_xpt_err(2, 22522, "Timeplate %s contains a %s track without any compare zolt state\nfor net %s.", t->name, dw,
                  net);
    }
  } else if (drives == 0 || compares == 0) {
    show(c, track);
    sim_xpt_err(2, 22523, "Timeplate %s contains a %s track without force and compare zolt states\nfor net %s.", t->name,
                dw, net);
  }
  if (track->direction == TIMEPL_OUTPUT) {
    track->track_type = TRACK_OUT_STROBE;
    return 1;
  }
  if (track->direction == TIMEPL_BIDIR) {
    track->track_type = is_constant ? TRACK_IN_FORCED : TRACK_IN_SAMPLE;
    if (is_constant) c->forced_state = static_cast<uint8_t>(constant);
    return 1;
  }
  struct Row {
    int (*test)(const timepl_edge*);
    int type, forced, forced_state;
  };
  // The first match wins, so the order matters. D U D also has one or two clock transitions, so
  // the clock test must stay last, and S C S satisfies both surround tests, so sbc must precede
  // rc. For a constant track the forced state is the pulse level, not the final one: D U D yields
  // LS_A1.
  static const Row rows[] = {
      {timepl_track_is_rz, 4, 10, LS_A1},  {timepl_track_is_r1, 5, 11, LS_A0},  {timepl_track_is_sbc, 7, 12, LS_A1},
      {timepl_track_is_rc, 6, 12, LS_A1},  {timepl_track_is_clk, 8, 12, LS_A1},
  };
  for (const Row& r : rows)
    if (r.test(track->edges)) {
      track->track_type = is_constant ? r.forced : r.type;
      if (is_constant) c->forced_state = static_cast<uint8_t>(r.forced_state);
      return 1;
    }
  // Tracks with one or two transitions were taken by the clock row, so this catches repeated
  // pulses such as D U D U.
  if (clk_transitions(track->edges) > 2) {
    track->track_type = is_constant ? 13 : 9;
    if (is_constant) c->forced_state = LS_A1;
    return 1;
  }
  track->track_type = is_constant ? TRACK_IN_FORCED : TRACK_IN_SAMPLE;
  if (is_constant) c->forced_state = static_cast<uint8_t>(constant);
  return 1;
}

// Returns 1 if the timeplate can be installed. On 0 the caller still owns it and must free it. It
// changes the tracks as it goes, so it belongs after parsing and before installation.
int sim_check_timepl(timepl* t) {
  int ok = 1;
  for (timepl_chan* c = t->chans; c != nullptr; c = c->next) {
    const char* name = sim_get_net_name(c->net);
    // Input is applied to the companion net, which is the separate input net of a split pin and
    // the net itself otherwise. A driven companion is an error, since the track would compete with
    // its driver; an undriven one gets a warning.
    if (c->in_track != nullptr && net_array[c->companion].port_kind != SIM_PORT_INPUT) {
      show(c, c->in_track);
      if (net_array[c->companion].drivers != 0) {
        sim_xpt_err(3, 22509, "Timeplate %s contains an %s track for driven non-primary input net %s.", t->name, "input",
                    name);
        ok = 0;
      } else {
        sim_xpt_err(2, 22592, "Timeplate %s contains an %s track for non-primary input net %s.", t->name, "input", name);
      }
    }
    if (c->out_track != nullptr) {
      if (net_array[c->net].port_kind != SIM_PORT_OUTPUT) {
        show(c, c->out_track);
        sim_xpt_err(2, 22510,
                    "Timeplate %s contains an %s track for non-primary output net %s.\nThis is allowed only to "
                    "experiment with additional strobe points.",
                    t->name, "output", name);
      }
      // L, H and T are not counted here, so several of them in one track give no warning.
      int q = 0;
      for (const timepl_edge* e = c->out_track->edges; e != nullptr; e = e->next)
        if (e->zolt_state == ZS_Q || e->zolt_state == ZS_R) ++q;
      if (q > 1) {
        show(c, c->out_track);
        sim_xpt_err(2, 22587,
                    "Timeplate %s contains an %s track with multiple strobes for output net %s.\nMultiple strobes are "
                    "supported, but only the last strobe value is put in the vector or spt print output.",
                    t->name, "output", name);
      }
    }
    if (c->in_track != nullptr && c->out_track != nullptr && !is_pin_pair(c->net)) {
      show(c, c->in_track);
      show(c, c->out_track);
      sim_xpt_err(3, 22511, "Timeplate %s contains two tracks for non-bidirectional pin net %s.", t->name, name);
      ok = 0;
    } else if (c->bidir_track != nullptr && !is_pin_pair(c->net)) {
      show(c, c->bidir_track);
      sim_xpt_err(3, 22512, "Timeplate %s contains a %s track for non-bidirectional pin net %s.", t->name, "bidir", name);
      ok = 0;
    }
    for (timepl_track* tr : {c->in_track, c->out_track, c->bidir_track}) {
      if (tr == nullptr) continue;
      // Times come first because they may delete the last edge, and the two-edge shape tests
      // depend on the edge count.
      if (!sim_check_timepl_track_times(t, c, tr)) ok = 0;
      if (!sim_classify_timepl_track(t, c, tr)) ok = 0;
    }
  }
  if (!ok) return 0;
  sim_symbol* all = sim_lookup_specific_type("ALLVEC", SIM_SYM_VECTOR);
  // Without an ALLVEC symbol the loop below does not run, so no defaults are added and the
  // timeplate is still accepted.
  const sim_vec* vec = all != nullptr ? static_cast<const sim_vec*>(all->value.ptr) : nullptr;
  // The default tracks bypass the checks above, so the templates already carry their end times and
  // track types, which timepl_add_track copies.
  timepl_track* in_tmpl = template_input(t->period);
  timepl_track* out_tmpl = template_output(t->period);
  int added = 0;
  for (const sim_vec_entry* e = vec != nullptr ? vec->first : nullptr; e != nullptr; e = e->next) {
    if (e->kind != SIM_VEC_NET || e->net == nullptr) continue;
    const int net = static_cast<int>(e->net - net_array);
    // timepl_add_track would accept a supply net without adding anything, and the pin would then
    // be counted in the message.
    if (e->net->flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) continue;
    timepl_chan* c = nullptr;
    // Matching the companion too lets the input net of a split pin find the channel kept under its
    // output net.
    for (timepl_chan* k = t->chans; k != nullptr; k = k->next)
      if (k->net == net || k->companion == net) c = k;
    if (c == nullptr) {
      ++added;
      if (e->net->port_kind == SIM_PORT_INPUT) {
        timepl_add_track(t, net, in_tmpl);
      } else if (is_pin_pair(net)) {
        timepl_add_track(t, net, in_tmpl);
        timepl_add_track(t, net, out_tmpl);
      } else {
        timepl_add_track(t, net, out_tmpl);
      }
    } else if (is_pin_pair(net) && c->bidir_track == nullptr) {
      // A half-specified pair gets its other track only if the given one contains one of the
      // listed states; an output track with L and H alone stays as it is. These additions are not
      // part of the count in the message.
      if (c->in_track == nullptr && has_state(c->out_track, {ZS_X, ZS_Q, ZS_R})) timepl_add_track(t, net, in_tmpl);
      if (c->out_track == nullptr && has_state(c->in_track, {ZS_Z, ZS_S, ZS_C})) timepl_add_track(t, net, out_tmpl);
    }
  }
  // The tracks hold copies of the edges, so the templates still belong to this function.
  free_template(in_tmpl);
  free_template(out_tmpl);
  if (added > 0) sim_xpt_err(0, 22513, "Tracks were added to timeplate %s for %d unspecified pins.", t->name, added);
  return 1;
}
