// What the vector-application probes run between the generator's start-up
// (atg_start_up) and their own vectors: the generator's gate model and side
// lists, the supply positions, the input counters, and the initialisation's
// forced input values alone.
#pragma once

#include <cstdint>

#include "atg/atg_dalg.h"
#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_run.h"
#include "atg/atg_scan_report.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/sim_model.h"

// `scan_rules`: the scan rules are checked before the input join flags are
// set, as the generator's run does (a probe of scan behaviour wants them).
inline void atg_probe_prepare_vectors(bool scan_rules) {
  if (xpt_supply1_nets_ptr != nullptr) VCC_net_num = xpt_supply1_nets_ptr->net;
  if (xpt_supply0_nets_ptr != nullptr) GND_net_num = xpt_supply0_nets_ptr->net;
  init_dalg();
  find_bids();
  find_wire_bus_list();
  identify_VCC_GND_clr_vectors();
  atg_alloc_run_records();
  create_tri_state_list();
  make_PO_transition_count_list();
  if (scan_rules) ps_check_out_all_scan_rules();
  update_join_flag_array();
  extract_timepl_info();
  // Only the initialisation's forced input values: its strategies would
  // apply vectors of their own ahead of the probe's.
  const int saved = ff_count;
  ff_count = 0;
  sinit_input();
  ff_count = saved;
  if (ff_count > 0) reorder_ff_list();
}
