// Structural proofs of undetectable faults and the summary's counts (see
// duve_undetectables.h).
#include "duve/duve_undetectables.h"

#include "duve/duve_preatg.h"
#include "duve/duve_summary.h"
#include "duve/tap.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"

namespace {

// Types whose controllability and observability rules are complete.
bool fully_numbered(int type) {
  switch (type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case BUF: case INV: case XOR_GATE:
    case XNOR_GATE: case DEL: case DLATCH: case DFF1: case PULLUP: case PULLDOWN:
      return true;
    default:
      return false;
  }
}

// Neither the combinational nor the sequential number reaches the value.
bool never(int net, int value) {
  // Slots 0 and 3 hold the numbers for value 0, slots 1 and 4 those for value 1; one finite number
  // of the pair is enough to make the answer false.
  const scoap_rec& s = scoap_data[net];
  return value == 0 ? s.v[0] >= TAP_INF && s.v[3] >= TAP_INF : s.v[1] >= TAP_INF && s.v[4] >= TAP_INF;
}

bool unobservable(int net) {
  const scoap_rec& s = scoap_data[net];
  return s.v[2] >= TAP_INF && s.v[5] >= TAP_INF;
}

bool provably_undetectable(const sim_el& el, const fault_origin& fo) {
  const int pin = fo.pin;
  // Pins count from 1, outputs first: with one output and two inputs, pins 2 and 3 are the inputs,
  // stored at pins[1] and pins[2].
  if (pin < 1 || pin > el.outputs + el.inputs) return false;
  const int site = el.pins[pin - 1].net;
  if (site <= 0 || site > net_count) return false;
  if (never(site, fo.stuck_at != 0 ? 0 : 1)) return true;
  // An input-pin fault is not judged by its net's observability, because that net may be observed
  // through other fanouts while the fault affects this element only.
  if (pin <= el.outputs) return unobservable(site);
  const int out = el.outputs > 0 ? el.pins[0].net : 0;
  if (out <= 0 || out > net_count || unobservable(out)) return true;
  // A side input that can never take the gate's non-controlling value.
  int non_controlling = -1;
  if (el.type == AND_GATE || el.type == NAND_GATE) non_controlling = 1;
  if (el.type == OR_GATE || el.type == NOR_GATE) non_controlling = 0;
  if (non_controlling < 0) return false;
  for (int k = 0; k < el.inputs; ++k) {
    const int p = el.outputs + k + 1;
    // For an and gate with a fault on pin 2, only the other inputs must reach 1; one stuck at 0
    // fixes the output and hides the fault.
    if (p == pin) continue;
    const int n = el.pins[p - 1].net;
    if (n > 0 && n <= net_count && never(n, non_controlling)) return true;
  }
  return false;
}

}  // namespace

int mark_structural_undetectables() {
  if (scoap_data == nullptr || ram_special) return 0;
  // The whole circuit is checked before the first mark, so an unsupported type leaves every status
  // unchanged.
  for (int e = 1; e <= element_count; ++e)
    if (!fully_numbered(el_array[e].type)) return 0;
  int marked = 0;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.faults == nullptr || el.pins == nullptr) continue;
    for (int k = 0; k < el.fault_count; ++k) {
      fault_origin& fo = el.faults[k];
      // Other statuses are kept, and a repeated call would not count the same fault twice.
      if (fo.status != UNDETECTED || !provably_undetectable(el, fo)) continue;
      fo.status = UNDETECTABLE;
      ++marked;
    }
  }
  return marked;
}

void count_undetectables() {
  summary_undetectable_count = summary_advisor_undetectable_count = 0;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.faults == nullptr) continue;
    for (int k = 0; k < el.fault_count; ++k) {
      const fault_origin& fo = el.faults[k];
      if (fo.status != UNDETECTABLE) continue;
      ++summary_undetectable_count;
      // Compares with the status saved by dft_save_read_fault_status, so that must run before the
      // marking; without saved statuses this count stays 0.
      if (dft_marked_undetectable(&fo)) ++summary_advisor_undetectable_count;
    }
  }
}
