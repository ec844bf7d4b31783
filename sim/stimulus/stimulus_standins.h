// The stimulus subsystem's headers gathered for its users (the run control,
// the kernel, the simulator control): no stand-in of the subsystem is left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The run control's own names, for the files that include this header.
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

// The vector input, the timeplates and the test-only vector-table driver.
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"
#include "sim/stimulus/sim_vector_table.h"

// ---- event vectors and value-change dumps ----
#include "sim/stimulus/sim_bvc_input.h"
#include "sim/stimulus/sim_vcd_input.h"

// ---- scan chains, scan-in application, serial scan-in ----
#include "sim/stimulus/sim_scan_chain.h"
#include "sim/stimulus/sim_scan_clock.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_scan_validate.h"
#include "sim/stimulus/sim_serial_scan.h"

// sim_get_net_timepl_strobe_state, sim_display_timepl (sim_timepl*.h) and
// sim_load_ram_memory (sim_memload.h) are the stimulus' own.
#include "sim/stimulus/sim_memload.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_timepl_define.h"
