// Process-wide settings and identity flags that the circuit model reads but
// that other parts of the core own: the simulator control sets the model
// name, debug level, time precision and delay choice from the command line;
// the program entries set their identity flags; the run control keeps the
// current timeplate. They are defined here, with their initial values, until
// their owners take them over.
#pragma once

#include <cstdint>

// The model name (the positional argument or -model) and the root name of
// the output files; null until the command line is parsed.
extern char* modelname;
extern char* out_modelname;

// The debug level (-debug and the debug command); 0 by default.
extern int8_t debug;

// Picoseconds per simulation time unit (default 100) and half of it.
extern int ps_precision;
extern int half_ps_precision;

// The delay choice of Verilog min:typ:max delays: 1 min, 2 typ (default), 3 max.
extern int sim_mintypmax_delay_option;

// Program identity: the test generator sets atpg_flag; the IDDQ fault-model
// generator sets KYP_VAVAVU, which makes the circuit loader report its
// errors as plain text and end with status 0.
extern int atpg_flag;
extern int KYP_VAVAVU;

// A timeplate and one channel of it (records of the run control).
struct timepl;
struct timepl_chan;

// The current timeplate; null before the default timeplate exists.
extern timepl* sim_timepl_ptr;

// The channel of a net in the current timeplate: null when there is no
// current timeplate, the number is not a net or the net has no channel.
timepl_chan* sim_get_net_timepl_chan_ptr(int net);
