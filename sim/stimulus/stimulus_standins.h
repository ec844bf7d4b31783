// Stand-ins for what later issues of the stimulus subsystem own, used by the
// run control and the kernel: the event-vector (BVC) input and the serial
// scan-in. They carry their final names and signatures and neutral
// behaviour; the owners replace them. The header also gathers the
// subsystem's real vector input and timeplate headers for its users.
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

// ---- event-vector (BVC) input ----

struct sim_bvc_event {
  sim_bvc_event* next;
};
struct sim_bvc_repeat {
  double time;  // start time of the block
};
// Applies a due event group. Stand-in: nothing.
void sim_execute_bvc_event(sim_bvc_event* event);
// Runs a due repeat block (and moves its breakpoint). Stand-in: marks the
// breakpoint done.
void sim_execute_bvc_repeat(sim_breakpnt* bp);
// The event-vector and value-change readers: the header (sim_stop_flag 6
// when it holds no vectors) and the next vector. Stand-ins: the header
// yields no vectors (stop reason 6); the vector readers do nothing.
void sim_read_bvc_header();
void sim_read_bvc_vector();
// Release an event group and a repeat block.
void sim_free_bvc_event(sim_bvc_event* event);
void sim_free_bvc_repeat(sim_bvc_repeat* repeat);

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
