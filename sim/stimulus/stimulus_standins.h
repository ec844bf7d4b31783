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

// ---- Stand-ins of the scan-chain checks and the scan stimulus list ----

// Checks the actual scan chains against the scan elements of the scan file;
// 1 when they do not match. Stand-in: 0 (no chains, nothing to mismatch).
int validate_actual_scan_chains(int print_flag, int flag);
// Searches the circuit for the actual scan chains; non-zero when none were
// found. Stand-in: 1.
int locate_actual_scan_chains();
// Resets (or creates) the scan stimulus list of the scan description.
// Stand-in: nothing.
void sim_allocate_ps_stimulus_list();

// Scan-out compares against expected values since the program started
// (the statistics report's SCAN PARAMETERS). Stand-ins: 0.
extern uint64_t sim_num_scan_compare_match;
extern uint64_t sim_num_scan_compare_mismatch;
