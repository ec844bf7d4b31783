// Fault ranking, the heaviest-fault reports, suspension and repartition.
#include "sim/kernel/sim_fault_limits.h"

#include <cstdio>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"

// Ranks the simulated faults by one of two weights, their fault effects or their activity, and
// prints or suspends the heaviest. The ranking lives in the shared array sim_foa_base_sort_ptr, so
// a new sort replaces the one before. The report and the repartition both sort first and then drop
// faults one at a time through sim_suspend_fault, which settles the final status and asks for
// garbage collection. The repartition can also do without the array and walk the elements in
// order.
uint64_t repartition_count = 0;
uint64_t repartition_num_fep = 0;
long repartition_suspended_faults = 0;

namespace {

// The comparator is handed nothing but two array slots, so the choice of weight reaches it through
// this variable, which must be set before sorting.
bool by_effects = false;

// An id without an origin and a fault without a positive effect count both weigh 0, which the
// report takes as the end of the list.
uint64_t weight(fault_id f) {
  const fault_origin* o = sim_find_foa(f);
  if (o == nullptr) return 0;
  return by_effects ? static_cast<uint64_t>(o->fe_count > 0 ? o->fe_count : 0) : o->activity;
}

// Compares instead of subtracting, because a difference of 64-bit weights need not fit an int.
// Weights 7 and 3 give -1, which puts the 7 first.
int descending(const void* a, const void* b) {
  const uint64_t x = weight(static_cast<fault_id>(*static_cast<const int64_t*>(a)));
  const uint64_t y = weight(static_cast<fault_id>(*static_cast<const int64_t*>(b)));
  return x > y ? -1 : x < y ? 1 : 0;
}

template <class F>
void each_origin(F f) {
  for (int el = 1; el <= element_count; ++el)
    for (int k = 0; k < el_array[el].fault_count; ++k) f(el_array[el].faults[k]);
}

void debug_fields(const fault_origin& o) {
  if (debug >= 2) sim_print_log(" e:%-6d %3d %d n:%d", fault_id_element(o.id), o.pin, o.stuck_at, o.net);
}

}  // namespace

int sim_count_active_foa(int with_counts, int selective) {
  if (!fault_sim_flag || el_array == nullptr) return 0;
  int n = 0;
  each_origin([&](const fault_origin& o) {
    if (!sim_fault_is_simulated(o.status)) return;
    if (selective && !(with_counts ? o.fe_count > 0 : o.activity != 0)) return;
    ++n;
  });
  return n;
}

void sim_sort_hyper_faults(int* count, int by_fault_effects) {
  *count = 0;
  // The count sizes the array by the same test the fill below applies. It is 0 when el_array is
  // null, so the walk below is not reached then.
  const int n = sim_count_active_foa(by_fault_effects, 1);
  if (n == 0) return;
  sim_alloc_foa_base_sort_array(n);
  // The count stays 0 here and the array null, which sends the repartition to its walk in element
  // order.
  if (sim_foa_base_sort_ptr == nullptr) return;
  int i = 0;
  each_origin([&](const fault_origin& o) {
    if (i >= n || !sim_fault_is_simulated(o.status)) return;
    if (by_fault_effects ? o.fe_count > 0 : o.activity != 0) sim_foa_base_sort_ptr[i++] = static_cast<int64_t>(o.id);
  });
  by_effects = by_fault_effects != 0;
  xpt_qsort(sim_foa_base_sort_ptr, i, sizeof(int64_t), descending);
  *count = i;
}

int sim_suspend_fault(fault_id f) {
  fault_origin* o = sim_find_foa(f);
  if (o == nullptr || !sim_fault_is_simulated(o->status)) return -1;
  // Hard detection goes before probable detection, and both before suspension, so a drop raises
  // exactly one counter. With probable_threshold 3 and detect_mark 0, three possible detections
  // give PROBABLE; a threshold of 0 switches that test off.
  if (o->detect_mark == 1) {
    ++total_faults_detdrop;
    o->status = DETECTED;
  } else if (o->detect_mark == 2 || (probable_threshold != 0 && o->possible_detections >= probable_threshold)) {
    ++probable_detected;
    o->status = PROBABLE;
  } else {
    ++suspended_faults;
    o->status = SUSPENDED;
    o->vector = vector_count;
  }
  sim_drop_fault_ID(f);
  collect_vozo_garbage_flag = 1;
  return o->status;
}

void dump_sorted_hyper(int n, int by_fault_effects, int suspend) {
  if (!fault_sim_flag) return;
  if (n == -1) n = 10;
  if (n < 1) return;
  int count = 0;
  sim_sort_hyper_faults(&count, by_fault_effects);
  by_effects = by_fault_effects != 0;
  if (count == 0 || weight(static_cast<fault_id>(sim_foa_base_sort_ptr[0])) == 0) return;
  sim_print_log("\n%s", suspend ? "Suspending h" : "H");
  sim_print_log(by_fault_effects ? "ypertrophic faults at vector %d  time %6.0f\n\n"
                                 : "yperactive  faults at vector %d  time %6.0f\n\n",
                vector_count, wheel_timestep);
  // The limit n counts places in the list, so a fault passed over below still uses one up.
  for (int i = 0; i < count && i < n && !sim_interrupt_trapped_flag; ++i) {
    const fault_id f = static_cast<fault_id>(sim_foa_base_sort_ptr[i]);
    fault_origin* o = sim_find_foa(f);
    if (o == nullptr || weight(f) == 0) break;
    if (suspend) {
      if (!sim_fault_is_simulated(o->status)) continue;
      sim_suspend_fault(f);
    }
    sim_print_log("%27s", sim_make_foa_name(f));
    debug_fields(*o);
    if (by_fault_effects)
      sim_print_log(" fe:%d\n", o->fe_count);
    else
      sim_print_log(" ga:%lu fa:%d\n", static_cast<unsigned long>(evaluation_count), static_cast<int>(o->activity));
  }
}

void sim_process_fep_repartition(int percent, int automatic) {
  if (!fault_sim_flag || percent <= 0 || el_array == nullptr || fault_total == 0) return;
  int count = 0;
  sim_sort_hyper_faults(&count, 1);
  if (count == 0 && sim_foa_base_sort_ptr != nullptr) return;
  // Widening percent first keeps the product in 64 bits. 5 percent of 4000 effects gives 200; 1
  // percent of 50 rounds down to 0 and becomes 10.
  uint64_t target = static_cast<uint64_t>(percent) * active_FE_count / 100;
  if (static_cast<int>(target) <= 0) target = 10;
  sim_print_log("\n%s", automatic ? "Automatic repartition suspending h" : "Suspending h");
  sim_print_log("ypertrophic faults at vector %d  time %6.0f\n\n", vector_count, wheel_timestep);
  ++repartition_count;
  uint64_t released = 0;
  auto take = [&](fault_origin& o) {  // false: stop the walk
    if (!sim_fault_is_simulated(o.status)) return true;
    if (o.fe_count <= 0) return false;
    // Copied before the suspension, so the totals and the printed line use the count the fault was
    // chosen by.
    const int fe = o.fe_count;
    repartition_num_fep += static_cast<uint64_t>(fe);
    // A fault that ends as DETECTED or PROBABLE adds to the released effects but not to this
    // counter.
    if (sim_suspend_fault(o.id) == SUSPENDED) ++repartition_suspended_faults;
    sim_print_log("%27s", sim_make_foa_name(o.id));
    debug_fields(o);
    sim_print_log(" fe:%d\n", fe);
    released += static_cast<uint64_t>(fe);
    // With a target of 200 and effects of 90, 70 and 60, the sums 90 and 160 go on and 220 stops
    // the walk.
    return released < target;
  };
  if (sim_foa_base_sort_ptr != nullptr) {
    for (int i = 0; i < count; ++i) {
      fault_origin* o = sim_find_foa(static_cast<fault_id>(sim_foa_base_sort_ptr[i]));
      if (o != nullptr && !take(*o)) break;
    }
    return;
  }
  for (int el = 1; el <= element_count; ++el)
    for (int k = 0; k < el_array[el].fault_count; ++k) {
      fault_origin& o = el_array[el].faults[k];
      // Origins without effects are filtered out here, since take would read the first one as the
      // end of a sorted list and stop.
      if (o.fe_count > 0 && !take(o)) return;
    }
}

void sim_install_fault_links() {
  sim_links.process_fep_repartition = sim_process_fep_repartition;
  sim_links.count_active_foa = sim_count_active_foa;
}
