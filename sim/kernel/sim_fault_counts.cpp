// Fault counts, drops and limits (see sim_fault_counts.h).
#include "sim/kernel/sim_fault_counts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fault_zone.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"

int fault_total = 0;
uint64_t FO_count = 0;
int sig_faults = 0;
int total_faults_detected = 0;
int total_faults_detdrop = 0;
int probable_detected = 0;
int base_total_faults_detected = 0;
int base_probable_detected = 0;
int undetectable_faults = 0;
int oscillating_faults = 0;
int hyperactive_faults = 0;
int suspended_faults = 0;
uint64_t active_FE_count = 0;
uint64_t FE_pool_activity_count = 0;
int64_t fault_events_canceled = 0;
uint64_t fault_evaluation_count = 0;
fault_origin* fault_origin_array = nullptr;
int collect_vozo_garbage_flag = 0;

// hyperactive_limit, hypertrophic_limit, sim_accelerate_vozo_mode and the
// detection thresholds are kernel settings (sim_kernel_settings.cpp), the
// strength/Z detection switches shared settings (sim/sim_control_settings.cpp);
// the option parser sets them.
uint32_t hyper_FE_count_limit = 2147483647u;
uint32_t hyper_eval_count_limit = 2147483647u;
int keepsim_probables = 0;
int keepsim_undetectables = 0;
int sort_lists_limit = 60;
int sort_lists_flag = 0;

namespace {

uint64_t last_evaluation_count = 0;
constexpr uint32_t kNoEvalLimit = 4294967040u;

bool is_memory_el(int el) {
  const int t = el_array[el].type;
  return t >= 1 && t < KYP_PRIM_TABLE_SIZE && kyp_prim[t].valid && kyp_prim[t].memory;
}

enum class verdict { oscillation, zero_delay_oscillation, hyperactive, hypertrophic };

void drop_report(fault_id f, const fault_origin* o, verdict v) {
  sim_print_log("%27s ", sim_make_foa_name(f));
  sim_print_log("v:%-6d", vector_count);
  const char* text = v == verdict::oscillation ? "Dropped by oscillation"
                     : v == verdict::zero_delay_oscillation ? "Dropped by zero-delay oscillation"
                     : v == verdict::hyperactive ? "Dropped by hyperactivity"
                                                 : "Dropped by hypertrophic limit";
  sim_print_log(" %s", text);
  if (debug >= 2) sim_print_log(" e:%-6d %3d %d n:%d", fault_id_element(f), o->pin, o->stuck_at, o->net);
  if (v == verdict::hyperactive) {
    sim_print_log(" ga:%d", static_cast<int>(evaluation_count));
    sim_print_log(" fa:%d\n", static_cast<int>(o->activity));
  } else {
    sim_print_log(" fe:%d\n", o->fe_count);
  }
}

// The marking rule of the fault simulator's drops (the probable branch is
// always taken); applies the verdict when neither detection branch does.
void drop(fault_id f, verdict v) {
  const int el = fault_id_element(f);
  const int k = fault_id_origin_index(f);
  if (el < 1 || el > element_count || k < 0 || k >= el_array[el].fault_count) return;
  fault_origin* o = sim_get_foa(f);
  if (!sim_fault_is_simulated(o->status)) return;
  if ((v == verdict::oscillation || v == verdict::zero_delay_oscillation) && o->fe_count == 0) return;
  collect_vozo_garbage_flag = 1;
  if (o->detect_mark == 1) {
    ++total_faults_detdrop;
    o->status = DETECTED;
  } else if (o->detect_mark == 2 || (probable_threshold != 0 && o->possible_detections >= probable_threshold)) {
    ++probable_detected;
    o->status = PROBABLE;
  } else if (v == verdict::oscillation || v == verdict::zero_delay_oscillation) {
    ++oscillating_faults;
    o->status = OSCILLATES;
    o->vector = vector_count;
    drop_report(f, o, v);
  } else {
    ++hyperactive_faults;
    o->status = HYPERACTIVE;
    o->vector = vector_count;
    drop_report(f, o, v);
  }
  if (is_memory_el(fault_id_element(f))) sim_converge_fault_ram_mem(fault_id_element(f), f);
}

// The faults that passed a limit in the current vector, waiting for its
// strobes (in the order they passed it).
std::vector<fault_id> limit_drops;

}  // namespace

// The origin of F, or null when F names no loaded origin (constant time).
static fault_origin* checked_foa(fault_id f) {
  const int el = fault_id_element(f);
  const int k = fault_id_origin_index(f);
  if (el < 1 || el > element_count || k < 0 || k >= el_array[el].fault_count) return nullptr;
  return &el_array[el].faults[k];
}

// Notes that F passed a limit: the fault stays in simulation until the
// vector's strobes have looked at it, so that a difference the limit's own
// vector brings to an output is still detected.
static void defer_limit_drop(fault_id f, verdict v) {
  fault_origin* o = checked_foa(f);
  if (o == nullptr || o->limit_drop != 0 || !sim_fault_is_simulated(o->status)) return;
  o->limit_drop = v == verdict::hypertrophic ? 1 : 2;
  limit_drops.push_back(f);
}

void sim_apply_limit_drops() {
  if (limit_drops.empty()) return;
  for (const fault_id f : limit_drops) {
    fault_origin* o = checked_foa(f);
    if (o == nullptr || o->limit_drop == 0) continue;
    const verdict v = o->limit_drop == 1 ? verdict::hypertrophic : verdict::hyperactive;
    o->limit_drop = 0;
    drop(f, v);
  }
  limit_drops.clear();
}

// Out of line (see sim_count_effect): the common count keeps few registers.
[[gnu::noinline]] void sim_count_effect_rarely(fault_id f) {
  fault_origin* o = sim_get_foa(f);
  if (o->collect_mark == 0) sim_collection_note(f, o);
  if (static_cast<uint32_t>(o->fe_count) > hyper_FE_count_limit) defer_limit_drop(f, verdict::hypertrophic);
}

void increment_fault_effect_count(fault_id f) {
  if (fault_origin* o = checked_foa(f)) sim_count_effect(o, f);
}

void decrement_fault_effect_count(fault_id f, int n) {
  fault_origin* o = checked_foa(f);
  if (o == nullptr) return;
  ++FE_pool_activity_count;
  o->fe_count = o->fe_count > n ? o->fe_count - n : 0;
  active_FE_count -= static_cast<uint64_t>(n);
}

void drop_oscillating_fault(fault_id f, int zero_delay) {
  drop(f, zero_delay ? verdict::zero_delay_oscillation : verdict::oscillation);
}

bool drop_hyperactive_fault(fault_id f) {
  fault_origin* o = checked_foa(f);
  if (o == nullptr) return false;
  // Twice past the limit before the vector ends (a faulty machine that
  // keeps changing at one time, which no good evaluation follows): dropped
  // at once.
  if (o->limit_drop != 0 && o->activity / 2 > hyper_eval_count_limit) {
    drop(f, verdict::hyperactive);
    return true;
  }
  defer_limit_drop(f, verdict::hyperactive);
  return false;
}

namespace {

// Text appended to a buffer up to a bound, the rest cut off as snprintf
// cuts it: the fault names are made for every detection line.
struct bounded_text {
  char* buffer;
  std::size_t bound;  // the most characters the buffer takes
  std::size_t size = 0;
  void put(std::string_view s) {
    const std::size_t k = std::min(s.size(), bound - size);
    std::memcpy(buffer + size, s.data(), k);
    size += k;
  }
  void pad(std::size_t count) {
    const std::size_t k = std::min(count, bound - size);
    std::memset(buffer + size, ' ', k);
    size += k;
  }
};

// A name printf would print for %s: a null pointer prints as "(null)".
std::string_view printed(const char* s) { return s != nullptr ? std::string_view(s) : std::string_view("(null)"); }

}  // namespace

const char* sim_make_foa_name(fault_id f) {
  static char name[4300];
  const int el = fault_id_element(f);
  const int k = fault_id_origin_index(f);
  int pin = 0, value = 2, type = 0;
  if (el >= 1 && el <= element_count && k >= 0 && k < el_array[el].fault_count) {
    const fault_origin& o = el_array[el].faults[k];
    type = el_array[el].type;
    pin = o.pin;
    value = o.stuck_at;
    if (pin > el_array[el].outputs + el_array[el].inputs) pin = 0;
  }
  // Pin 0 (no such origin, or a pin beyond the element's) takes the
  // missing-pin word, as in the element-and-pin names.
  const char* pin_name = xpt_name_of_pin(type, pin);
  // "<element>.<pin, at least 3 wide>", itself cut at 4,199 characters,
  // then " SA<value>", the whole cut at 4,299.
  bounded_text text{name, 4199};
  text.put(printed(sim_get_el_name(el)));
  text.put(".");
  const std::string_view pin_text = pin_name != nullptr ? std::string_view(pin_name) : std::string_view();
  text.put(pin_text);
  if (pin_text.size() < 3) text.pad(3 - pin_text.size());
  text.bound = sizeof name - 1;
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.put(" SA");
  text.put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  name[text.size] = '\0';
  return name;
}

void sim_compute_hyper_limits() {
  if (!fault_sim_flag) return;
  int p = hypertrophic_limit;
  if (p < 0) p = net_count <= 1000 ? 0 : net_count <= 2000 ? 150 : 50;
  if (p == 0) {
    hyper_FE_count_limit = 2147483647u;
    hypertrophic_limit = 0;
    return;
  }
  double limit = static_cast<double>(static_cast<int64_t>((static_cast<double>(net_count - dead_net_count) * p + 50) / 100));
  if (limit < 1) limit = 1;
  if (limit >= 2147483647.0) limit = 2147483647.0;
  hyper_FE_count_limit = static_cast<uint32_t>(limit);
  hypertrophic_limit = p;
}

uint32_t sim_compute_hyper_eval_count_limit(uint64_t count) {
  if (count == 0) {
    if (evaluation_count < last_evaluation_count) {
      evaluation_count = 0;
      for (int e = 1; e <= element_count; ++e)
        for (int k = 0; k < el_array[e].fault_count; ++k) el_array[e].faults[k].activity = 0;
    }
    last_evaluation_count = evaluation_count;
    count = evaluation_count;
  }
  if (hyperactive_limit > 0 && count > 10000) {
    const double x = static_cast<double>(count) * hyperactive_limit / 100.0;
    if (x > kNoEvalLimit) return kNoEvalLimit;
    const auto t = static_cast<uint32_t>(x);
    return t == 0 ? 1 : t;
  }
  return kNoEvalLimit;
}

void sim_set_vozo_accelerate_mode() {
  const logic_int_table& t = sim_accelerate_vozo_mode == 2   ? FAULT_TABLE_SUPX
                             : sim_accelerate_vozo_mode == 1 ? FAULT_TABLE_FAST
                                                             : FAULT_TABLE_ACC;
  std::memcpy(&FAULT_TABLE, &t, sizeof FAULT_TABLE);
}

void sim_reset_fault_counts() {
  fault_total = sig_faults = total_faults_detected = total_faults_detdrop = probable_detected = 0;
  base_total_faults_detected = base_probable_detected = undetectable_faults = 0;
  oscillating_faults = hyperactive_faults = suspended_faults = 0;
  FO_count = 0;
  active_FE_count = FE_pool_activity_count = fault_evaluation_count = 0;
  fault_events_canceled = 0;
  collect_vozo_garbage_flag = 0;
  last_evaluation_count = 0;
  limit_drops.clear();
}
