// The frame the tester pattern writers (WGL, QVTL) share: the pins they
// write (the port vector ALLVEC in port order), the walk over the pins that
// carry a timeplate channel at a vector boundary, the current timeplate's
// name for their texts and messages, and closing or switching off a
// writer's file. Each writer adds its format: header, letters, statements.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

struct timepl_chan;

// The nets of the port vector ALLVEC in port order (supply nets included);
// empty when the vector is not defined.
std::vector<int> sim_pattern_nets();

// True for a supply net: a pattern drives or strobes nothing there.
bool sim_pattern_supply_net(int net);

// The name of the current timeplate ("" when there is none).
const char* sim_pattern_timeplate_name();

// Calls `pin` with the net, its timeplate track type and its channel for
// every port net in port order that is no supply net and has a channel and
// a track type: the pins one vector statement or line holds.
void sim_for_each_pattern_pin(const std::function<void(int net, int type, const timepl_chan* chan)>& pin);

// Closes a writer's file unless it is null or standard output.
void sim_pattern_close(FILE* f);

// Switches a writer off: closes *file (sim_pattern_close), makes it null
// and its name "null". The caller reports why.
void sim_pattern_switch_off(FILE** file, char** name);
