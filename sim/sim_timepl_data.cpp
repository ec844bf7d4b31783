// The current timeplate and its per-net queries (see sim_timepl_data.h).
#include "sim/sim_timepl_data.h"

#include <cmath>
#include <cstdio>

#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

// Answers, net by net, which value the tester drives, forces or strobes in the current timeplate.
// The queries reach a net's channel through its record in net_array, and only while a timeplate is
// set. A binary vector file, a value change dump or a frozen net bypasses the timeplate: the
// strobe and forced-state queries then return the net's own value.
timepl* sim_timepl_ptr = nullptr;
int bvc_file_flag = 0;
int vcd_file_flag = 0;

namespace {

bool valid_net(int n) { return n > 0 && n <= net_count && net_array != nullptr; }
bool is_pair(const timepl_chan* c) { return c->companion != c->net; }

void set_in_vec_state(timepl_chan* c, int v) {
  c->in_vec_state = static_cast<uint8_t>(v);
  c->driven = static_cast<uint8_t>(v);
}

}  // namespace

const char* sim_make_zolt_time_str(double time) {
  static char text[64];
  // p is the time in ps. The formats with literal zeros print p divided by 100 or 10: with
  // ps_precision 100, time 125 gives p = 12500, no whole ns, so 125 is printed and followed by
  // "00ps".
  const double p = time * ps_precision;
  const bool whole_ns = std::fmod(p, 1000.0) == 0;
  // Also catches infinities, which are shown as 0.
  if (std::fabs(p) >= 1e300 || std::isnan(p)) std::snprintf(text, sizeof text, "%6.0fps", 0.0);
  else if (ps_precision % 100 == 0)
    std::snprintf(text, sizeof text, whole_ns ? "%6.0fns" : "%6.0f00ps", whole_ns ? p / 1000 : p / 100);
  else if (ps_precision % 10 == 0)
    std::snprintf(text, sizeof text, whole_ns ? "%6.0fns" : "%6.0f0ps", whole_ns ? p / 1000 : p / 10);
  else
    std::snprintf(text, sizeof text, "%6.0fps", p);
  return text;
}

timepl_chan* sim_get_net_timepl_chan_ptr(int net) {
  // The channel pointer in the net record counts only while a timeplate is current; net 0 is
  // rejected too.
  if (sim_timepl_ptr == nullptr || !valid_net(net)) return nullptr;
  return net_array[net].chan;
}

void sim_put_net_timepl_in_vec_state(int net, int value, int flag) {
  timepl_chan* c = sim_get_net_timepl_chan_ptr(net);
  if (c == nullptr) return;
  // A channel with just an output track drives nothing and keeps its values.
  const bool drives = is_pair(c) ? (c->bidir_track != nullptr || c->in_track != nullptr) : c->in_track != nullptr;
  if (!drives) return;
  set_in_vec_state(c, value);
  // A constant forced value outranks the vector, so timepl_state is left alone then. Otherwise
  // both nets of a split pin get the same state.
  if (flag && c->forced_state == LOGIC_STATE_NONE) {
    net_array[c->net].timepl_state = static_cast<uint8_t>(value);
    if (is_pair(c)) net_array[c->companion].timepl_state = static_cast<uint8_t>(value);
  }
}

int sim_get_net_timepl_strobe_state(int net, int unstable_as_x) {
  if (!valid_net(net)) return LS_AX;
  const sim_net& n = net_array[net];
  const timepl_chan* c = sim_get_net_timepl_chan_ptr(net);
  if (c == nullptr || bvc_file_flag || vcd_file_flag || (n.flags & SIM_NET_FROZEN)) return n.value;
  // The marks describe the strobe at the pin net; a query through the companion ignores them.
  if (unstable_as_x && c->net == net && (c->unstable_mark || c->mismatch_mark)) return LS_AX;
  return n.timepl_state == LOGIC_STATE_NONE ? n.value : n.timepl_state;
}

int sim_get_net_forced_state(int net) {
  if (!valid_net(net)) return LOGIC_STATE_NONE;
  const sim_net& n = net_array[net];
  // Tested before the channel lookup, so a net without a channel also returns its value here.
  if (bvc_file_flag || vcd_file_flag || (n.flags & SIM_NET_FROZEN)) return n.value;
  const timepl_chan* c = sim_get_net_timepl_chan_ptr(net);
  if (c == nullptr) return LOGIC_STATE_NONE;
  // For a split pin the bidirectional track governs, then the input track, then the output track.
  const timepl_track* t = is_pair(c) && c->bidir_track ? c->bidir_track : c->in_track ? c->in_track : c->out_track;
  if (t == nullptr || t->track_type != TRACK_IN_FORCED) return LOGIC_STATE_NONE;
  return c->forced_state;
}

int sim_get_net_timepl_type(int net, int* type) {
  const timepl_chan* c = sim_get_net_timepl_chan_ptr(net);
  if (c == nullptr) return 0;
  const timepl_track* t = is_pair(c) && c->bidir_track ? c->bidir_track : c->in_track ? c->in_track : c->out_track;
  // A channel without tracks stores type 0 but still returns 1; without a channel *type stays
  // untouched.
  if (type != nullptr) *type = t != nullptr ? t->track_type : 0;
  return 1;
}
int sim_timepl_chan_has_strobe_track(const timepl_chan* chan) {
  return chan != nullptr && (chan->out_track != nullptr || chan->bidir_track != nullptr) ? 1 : 0;
}
