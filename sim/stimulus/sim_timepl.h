// Timeplates: one tester cycle per vector. A timeplate holds one channel per
// pin; a channel holds up to three tracks (input, output, bidir) of edges
// with tester states at times relative to the cycle start. The current
// timeplate turns every vector into scheduled value changes on the inputs
// and strobes (and compares) the outputs at its compare edges.
#pragma once

#include <cstdint>
#include <cstdio>

#include "sim/sim_timepl_data.h"

// The pending timeplate becomes current at the next new vector.
extern timepl* sim_next_timepl_ptr;
// Comparing expected output states: on/off (default on), report 0 off,
// 1 summary, 2 all (default); counters since the program started.
extern int sim_strobe_compare_option;
extern int sim_strobe_compare_report;
extern uint64_t sim_num_strobe_compare_match;
extern uint64_t sim_num_strobe_compare_mismatch;
extern uint64_t sim_num_vecbase_compare_mismatch;
extern uint64_t sim_compare_mismatch_report_limit;

// Joined inputs (command join_signals, the records net_short of
// sim_timepl_data.h).
extern net_short* sim_join_clocks_list;
// Join steps for the current vector column; more than 2000 is fatal (22507).
extern int sim_join_clocks_steps;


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
// Call before printing a compare mismatch message, before the mismatch is
// counted: 1 while the mismatches counted so far are below
// sim_compare_mismatch_report_limit; at the limit it prints the notice
// 22588 "Too many mismatches..." once and gives 0, above it 0.
int sim_compare_mismatch_message_due();
// Commands "use_timeplate" and "compare_outputs" (argument text may be null).
void use_timeplate_cmd(char* args);
void compare_outputs_cmd(char* args);
// Frees a timeplate that is not installed (channels, tracks, edges, name).
void sim_free_timepl(timepl* t);
// Appends an edge to a track (walks the track to its end).
void timepl_add_edge(timepl_track* track, double start, double end, int state, int is_edge);
// Appends an edge at *tail, the track's last link (&track->edges while it
// is empty), and returns the new last link: for callers that add many edges
// in a row, so that a long track is built in linear time.
timepl_edge** timepl_append_edge(timepl_track* track, timepl_edge** tail, double start, double end, int state,
                                 int is_edge);
