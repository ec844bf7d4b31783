// The timeplate definition language (command "timeplate"), the printed
// form of a timeplate, the tester-state legend and the registration of the
// timeplate commands; the checks and track classification that a complete
// definition passes before it is installed.
#pragma once

#include <cstdio>

struct timepl;
struct timepl_chan;
struct timepl_track;

// Command "timeplate": with an argument, reads one definition whose first
// line is the argument text and whose further lines come from sim_stdin;
// without one, lists the timeplates.
void timeplate_cmd(char* args);
// Command "info zolt_states": the legend of the tester states.
void info_zolt_states_cmd(char* args);
// Registers compare_outputs, use_timeplate, timeplate and info zolt_states.
void initialize_timepl();
// Prints a timeplate definition (mapped: quoted mapped net names).
void sim_display_timepl(FILE* stream, const timepl* t, int mapped);
// Prints one track as one definition line.
void sim_display_timepl_track(FILE* stream, const timepl_chan* c, const timepl_track* track, int mapped);
// Adds a copy of a template track to the channel of a net (creating the
// channel); 0 for net 0 or a second track of the same direction.
int timepl_add_track(timepl* t, int net, const timepl_track* tmpl);
// Checks every channel, completes end times, classifies the tracks and
// gives default tracks to unspecified pins; 1 when no error was found.
int sim_check_timepl(timepl* t);
int sim_check_timepl_track_times(timepl* t, timepl_chan* c, timepl_track* track);
int sim_classify_timepl_track(timepl* t, timepl_chan* c, timepl_track* track);
// Pattern tests on the drive edges of a track (first edge given).
struct timepl_edge;
int timepl_track_is_rz(const timepl_edge* e);
int timepl_track_is_r1(const timepl_edge* e);
int timepl_track_is_sbc(const timepl_edge* e);
int timepl_track_is_rc(const timepl_edge* e);
int timepl_track_is_clk(const timepl_edge* e);
