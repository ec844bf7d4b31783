// Process-wide settings and identity flags that the circuit model reads but
// that other parts of the core own: the program entries set their identity
// flags; the run control keeps the current timeplate. They are defined here,
// with their initial values, until their owners take them over.
#pragma once

#include <cstdint>

// The model name, output model name, debug level, time precision and delay
// choice are the simulator options' (sim/control/sim_options.h).
#include "sim/control/sim_options.h"

// Program identity (atpg_flag, KYP_VAVAVU, ...): the simulator control's
// start-up owns the flags.
#include "sim/control/sim_startup.h"

// A timeplate and one channel of it (records of the run control).
struct timepl;
struct timepl_chan;

// The current timeplate; null before the default timeplate exists
// (defined with the timeplate queries, sim/sim_timepl_data.cpp).
extern timepl* sim_timepl_ptr;

// The channel of a net in the current timeplate: null when there is no
// current timeplate, the number is not a net or the net has no channel.
timepl_chan* sim_get_net_timepl_chan_ptr(int net);
