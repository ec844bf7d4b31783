// Invariant checks of what the fault-list loader builds (see
// sim_fault_load_checks.h).
#include "sim/model/sim_fault_load_checks.h"

#include <cstdint>
#include <vector>

#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"

// Proves that the elements' slices divide the loaded origins among them without gap or overlap.
// Each origin is marked when an element claims it, which catches a second claim, and the counts
// must add up to fault_total, which catches an unclaimed one. It has to run straight after the
// load, because fault effects or pending events would break what it asserts.
void sim_check_fault_origins() {
  KYP_INVARIANT(fault_total >= 0, "the fault count is not negative");
  std::vector<uint8_t> owned(static_cast<size_t>(fault_total), 0);
  int64_t total = 0;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    KYP_INVARIANT(el.effects == nullptr, "a freshly loaded fault list has no fault effects");
    if (el.fault_count == 0) continue;
    KYP_INVARIANT(el.fault_count > 0 && el.fault_count <= 1023, "an element holds at most 1023 fault origins");
    // Must come before the loop below, which uses an origin's offset in the array as an index into
    // owned.
    KYP_INVARIANT(el.faults >= fault_origin_array && el.faults + el.fault_count <= fault_origin_array + fault_total,
                  "an element's fault origins lie in the loaded list");
    const int pins = el.outputs + el.inputs;
    for (int k = 0; k < el.fault_count; ++k) {
      const fault_origin& o = el.faults[k];
      uint8_t& mark = owned[static_cast<size_t>(&o - fault_origin_array)];
      KYP_INVARIANT(mark == 0, "each fault origin belongs to one element");
      mark = 1;
      KYP_INVARIANT(o.id == make_fault_id(e, k), "a fault origin's id names its element and its place there");
      KYP_INVARIANT(o.pin >= 1 && o.pin <= pins, "a fault origin's pin is a pin of its element");
      // Pins count from 1 and the pins array from 0, so pin 3 is pins[2].
      KYP_INVARIANT(o.net == el.pins[o.pin - 1].net, "a fault origin's net is the net on its pin");
      KYP_INVARIANT(o.stuck_at <= 1, "a fault is stuck at 0 or 1");
      KYP_INVARIANT(o.pending == nullptr && o.fe_count == 0, "a freshly loaded fault has no event and no effects");
    }
    total += el.fault_count;
  }
  KYP_INVARIANT(total == fault_total, "the elements' fault origins are all the loaded ones");
}
