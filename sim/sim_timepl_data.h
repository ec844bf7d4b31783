// The timeplate records and the current timeplate's per-net queries, which
// the model's vector checks, the kernel and the pattern writers read. The
// run control builds, installs and steps the timeplates
// (stimulus/sim_timepl.h).
#pragma once

#include <cstdint>

// Tester states of an edge (letters D U N Z S C P L H X T Q R 0 1 F ?).
enum timepl_state_code : uint8_t {
  ZS_D = 1, ZS_U = 2, ZS_N = 3, ZS_Z = 4, ZS_S = 5, ZS_C = 6, ZS_P = 7,
  ZS_L = 8, ZS_H = 9, ZS_X = 10, ZS_T = 11, ZS_Q = 12, ZS_R = 13,
  ZS_UNK0 = 14, ZS_UNK1 = 15, ZS_UNKZ = 16, ZS_UNKX = 17,
};
// Track directions and types.
inline constexpr int TIMEPL_INPUT = 1, TIMEPL_OUTPUT = 2, TIMEPL_BIDIR = 3;
inline constexpr int TRACK_OUT_STROBE = 1, TRACK_IN_SAMPLE = 2, TRACK_IN_FORCED = 3;

struct timepl_edge {
  timepl_edge* next;
  double start_time;  // time units from the cycle start
  double end_time;    // last unit the state covers (an 'edge strobe: its start)
  uint8_t zolt_state;
  uint8_t is_edge;    // 1: 'edge strobe, 0: window
};

struct timepl_track {
  int32_t direction;
  int32_t track_type;
  int32_t edge_count;
  timepl_edge* edges;
};

struct timepl_chan {
  timepl_chan* next;
  int32_t net;           // the pin net
  int32_t companion;     // the input-side net of a split bidirectional pin, else net
  uint8_t forced_state;  // constant drive value; 23 none
  uint8_t in_vec_state;  // the value the current vector gives the pin
  uint8_t expected_state;// the expected output value; 23 none
  uint8_t unstable_mark;
  uint8_t mismatch_mark;
  uint8_t driven;        // copy of in_vec_state read by the kernel's bidirectional rule
  timepl_track* in_track;
  timepl_track* out_track;
  timepl_track* bidir_track;
};

struct timepl {
  char* name;
  double period;       // cycle length in time units
  int32_t chan_count;
  double next_strobe;  // next compare strobe from the cycle start; period + 1 none
  timepl_chan* chans;
};

// The current timeplate (null before the default one exists); the run
// control keeps it with the pending one (stimulus/sim_timepl.h).
extern timepl* sim_timepl_ptr;

// Joined inputs (command join_signals): the partner of a stimulated input
// gets its value (inverted when the record is inverted) at every vector.
struct net_short {
  net_short* next;
  int32_t net_a;
  int32_t net_b;
  int32_t inverted;
};

// The stimulus comes from a binary vector file (bvc_file_flag) or a value
// change dump (vcd_file_flag) instead of the timeplate: set by the vector
// source selection, read by the strobe queries and the fault detection.
extern int bvc_file_flag;
extern int vcd_file_flag;

// The time text of a time in time units (static buffer, overwritten by the
// next call): the time in ps converted to the largest unit that keeps it
// whole ("4000ns", "12.5ns", "100ps").
const char* sim_make_zolt_time_str(double time);
// Records a value as the drive value of a net's channel (and, with flag and
// no forced state, as its timeplate state); nothing without a channel.
void sim_put_net_timepl_in_vec_state(int net, int value, int flag);
// The value applied or strobed at a net in this cycle (its own value when
// none); with unstable_as_x, X for a strobe that was not taken.
int sim_get_net_timepl_strobe_state(int net, int unstable_as_x);
// 1 when the channel's second or third track is set (the channel is
// strobed: an observation point of the dead-end marking).
int sim_timepl_chan_has_strobe_track(const timepl_chan* chan);
// The constant drive value of a pin held by an in_forced track, else 23.
int sim_get_net_forced_state(int net);
// The channel of a net in the current timeplate, or null.
timepl_chan* sim_get_net_timepl_chan_ptr(int net);
// Stores the type of the net's governing track; 0 when the net has no channel.
int sim_get_net_timepl_type(int net, int* type);
