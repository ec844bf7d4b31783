// Announcing and validating the test generator's target fault.
#include "sim/kernel/sim_atg_target.h"

#include <cstdio>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"

// An announcement stores the target's id and the current vector count, and a later validation uses
// both to judge the fault's status. With the suspend option the announcement also suspends the
// other undetected faults and collects their effects. Only the latest target is remembered, so it
// has to be validated before the next one is announced.
int8_t trial_lsimg = 0;
int8_t trial_dbug = 0;
int save_use_partial_scan_flag = 0;
int sim_atg_rtest_use_suspend_flag = 0;
int atg_target_validation_flag = 0;

namespace {
int target_start_vector = 0;
}

void sim_atg_rtest_new_target_fault_ID(fault_id f) {
  target_start_vector = vector_count;
  sim_atg_rtest_detect_only_fault_ID = f;
  fault_origin* t = sim_find_foa(f);
  if (t == nullptr) return;
  if (!((t->status == UNDETECTED || t->status == SUSPENDED) && sim_atg_rtest_use_suspend_flag)) return;
  bool found = false;
  for (int el = 1; el <= element_count; ++el) {
    sim_el& e = el_array[el];
    const bool memory = e.type >= 1 && e.type < KYP_PRIM_TABLE_SIZE && kyp_prim[e.type].valid && kyp_prim[e.type].memory;
    for (int k = 0; k < e.fault_count; ++k) {
      fault_origin& o = e.faults[k];
      if (o.id == f) {
        found = true;
        continue;
      }
      // Faults with another status keep it, so one suspended by an earlier announcement stays
      // suspended.
      if (o.status != UNDETECTED) continue;
      o.status = SUSPENDED;
      if (memory) sim_converge_fault_ram_mem(el, o.id);
    }
  }
  // The loop writes statuses without changing suspended_faults, and the collection compares a sum
  // containing that count with its previous one, so the count is raised just for this call.
  ++suspended_faults;
  vozo_garbage_collection();
  --suspended_faults;
  if (found && t->status == SUSPENDED) sim_activate_fault_origin(f);
}

void sim_atg_rtest_validate_detection() {
  // An unchanged count means that no vector ran since the announcement, so there is nothing to
  // judge.
  if (trial_lsimg || vector_count == target_start_vector) return;
  const fault_id f = sim_atg_rtest_detect_only_fault_ID;
  fault_origin* o = sim_find_foa(f);
  if (o == nullptr) return;
  if (o->status == DETECTED || o->status == PROBABLE || o->status == HYPERACTIVE || o->status == OSCILLATES) return;
  // The message names the last vector counted: a count of 12 prints 11.
  sim_xpt_err(2, 22801, "Atg/vozo target detection failed for %s at vector %d.", sim_make_foa_name(f), vector_count - 1);
  if (dct_file == nullptr) return;
  if (!sim_dct_compact) std::fprintf(dct_file, "%27s ", sim_make_foa_name(f));
  std::fprintf(dct_file, "v:%-6d          ", vector_count - 1);
  if (sim_dct_compact || debug >= 2) {
    std::fprintf(dct_file, " e:%d %d %d n:%d", fault_id_element(f), o->pin, o->stuck_at, o->net);
    if (debug >= 2 && o->fe_count != 0) std::fprintf(dct_file, " fe:%d", o->fe_count);
  }
  std::fputs(" ATG/VOZO VALIDATION FAILED\n", dct_file);
}
