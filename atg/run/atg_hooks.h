// The test generator's table of the simulation core's program hooks
// (sim/kernel/sim_program_hooks.h): its end of run, its interrupt-menu
// choices, its pin-freeze lookup and its number-cell pool. atg_main
// installs it before the core's start-up; a probe that runs the core as
// the generator does installs it too.
#pragma once

#include "sim/kernel/sim_program_hooks.h"

// call_atg_terminate (atg_terminate.h), the interrupt choices 'q'/'x' (end
// of run with status 0) and 't' (time report), the global pin freeze of a
// net, alloc_num_descr and spool_num_list (atg_pools.h); the other two
// neutral.
extern const core_program_hooks atg_program_hooks;
