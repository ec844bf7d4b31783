// Timeplates: one tester cycle per vector. A timeplate holds one channel per
// pin; a channel holds up to three tracks (input, output, bidir) of edges
// with tester states at times relative to the cycle start. The current
// timeplate turns every vector into scheduled value changes on the inputs
// and strobes (and compares) the outputs at its compare edges.
#pragma once

#include <cstdint>
#include <cstdio>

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

// The current and the pending timeplate (the pending one becomes current at
// the next new vector).
extern timepl* sim_timepl_ptr;
extern timepl* sim_next_timepl_ptr;
// Comparing expected output states: on/off (default on), report 0 off,
// 1 summary, 2 all (default); counters since the program started.
extern int sim_strobe_compare_option;
extern int sim_strobe_compare_report;
extern uint64_t sim_num_strobe_compare_match;
extern uint64_t sim_num_strobe_compare_mismatch;
extern uint64_t sim_num_vecbase_compare_mismatch;
extern uint64_t sim_compare_mismatch_report_limit;

// Joined inputs (command join_signals): the partner of a stimulated input
// gets its value (inverted when the record is inverted) at every vector.
struct net_short {
  net_short* next;
  int32_t net_a;
  int32_t net_b;
  int32_t inverted;
};
extern net_short* sim_join_clocks_list;
// Join steps for the current vector column; more than 2000 is fatal (22507).
extern int sim_join_clocks_steps;

// The time text of a time in time units (static buffer, overwritten by the
// next call): the time in ps converted to the largest unit that keeps it
// whole ("4000ns", "12.5ns", "100ps").
const char* sim_make_zolt_time_str(double time);

// Builds and installs "KYP_DEFAULT_TIMEPLATE" (one channel per pin, the
// default input and output tracks, period 400 ns in whole time units and at
// least 2) and makes it current when none is; call once after the circuit
// is read. Nothing when it exists.
void sim_build_default_timepl();
// The timeplate of that name, or null.
timepl* sim_find_timepl(const char* name);
// Makes a timeplate current (channel pointers, drive and expected values
// carried over, the cycle and input breakpoints moved when the period
// changes); reset: clear the cycle state and schedule the first strobe.
void sim_use_new_global_timepl(timepl* t, int reset);
// Prepares the current timeplate for a cycle (new_vector 1: the pending
// timeplate takes over, expected values cleared) and schedules its first
// strobe.
void sim_setup_timepl_for_vector(int new_vector);
// Loads the values of in_vec into the channels (drive and expected values).
void sim_load_vector_into_timepl();
// Loads the test generator's vector (vector_array: one logic state per
// primary input in in_port_list order) into the input channels.
void sim_load_atg_vector_into_timepl();
// Schedules the drive edges of every stimulated channel for this cycle.
void sim_assign_timepl();
// Strobes the channels due now (perform 1) and schedules the next strobe.
void sim_strobe_timepl(int perform);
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
// Commands "use_timeplate" and "compare_outputs" (argument text may be null).
void use_timeplate_cmd(char* args);
void compare_outputs_cmd(char* args);
// Frees a timeplate that is not installed (channels, tracks, edges, name).
void sim_free_timepl(timepl* t);
// Appends an edge to a track.
void timepl_add_edge(timepl_track* track, double start, double end, int state, int is_edge);
