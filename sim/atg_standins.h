// Stand-ins for the test generator's settings that the simulation kernel
// reads. The test generator replaces them when it is built.
#pragma once

#include <cstdint>

// 1 while the test generator runs a trial good-machine simulation.
extern int8_t trial_lsimg;
// When set, the unsettled events of a trial simulation are printed.
extern int8_t trial_dbug;
