// The test generator's markings, suspension and activation, the partial
// scan load, visibility counts, fault insertion and the undetect list.
#include "sim/kernel/sim_fault_marking.h"

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fanout_update.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_fault_goods.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/sim_udp.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"

// Changes the state of single faults outside the simulator's own drops and counts where faults can
// be seen. The test generator's verdicts all pass through one rule, apply, which lets a detection
// already made override the verdict. Suspension changes the status and converges memory contents;
// activation rebuilds the faulty machine from the good one and starts it with an event or a solve.
// The visibility counts compare good output values with the faulty values held in two places, the
// effects listed at an element and its own fault origins. Entries that take a fault id resolve it
// through sim_find_foa.
sim_undetect_entry* sim_undetect_list = nullptr;

namespace {

// The type is range checked before it indexes kyp_prim, so a type outside the table counts as no
// memory.
bool is_memory_el(int el) {
  const int t = el_array[el].type;
  return t >= 1 && t < KYP_PRIM_TABLE_SIZE && kyp_prim[t].valid && kyp_prim[t].memory;
}

// Uses the element number in f unchecked, so callers must have resolved f with sim_find_foa first.
void converge_memory(fault_id f) {
  const int el = fault_id_element(f);
  if (is_memory_el(el)) sim_converge_fault_ram_mem(el, f);
}

// The verdicts of the test generator's markings.
enum class mark { undetectable, atg_detected, give_up, resim };

// The marking rule: DETECTED when hard detected, PROBABLE by the probable
// branch (unless skipped), else the function's own verdict.
void apply(fault_id f, mark m, int status = 0, int reason = 0, int detail = 0, int limit = 0) {
  fault_origin* o = sim_find_foa(f);
  if (o == nullptr) return;
  // A resim verdict applies to a fault that is exactly UNDETECTED; the other verdicts accept any
  // status that still counts as simulated.
  if (m == mark::resim ? o->status != UNDETECTED : !sim_fault_is_simulated(o->status)) return;
  if (m == mark::give_up && status != ATG_GAVE_UP && status != ATG_WONT) return;
  const bool probable = o->detect_mark == 2 || (probable_threshold != 0 && o->possible_detections >= probable_threshold);
  // Order matters: a hard detection wins whatever the verdict, then a probable one. A fault with
  // detect_mark 1 that is marked undetectable therefore ends as DETECTED, and sig_faults is not
  // lowered.
  if (o->detect_mark == 1) {
    ++total_faults_detdrop;
    o->status = DETECTED;
  } else if (probable && m != mark::atg_detected) {
    // With keepsim_probables the fault stays in simulation with its status unchanged, and the
    // verdict is discarded.
    if (keepsim_probables) return;
    ++probable_detected;
    o->status = PROBABLE;
  } else {
    switch (m) {
      case mark::undetectable:
        // The fault is kept rather than dropped here, so neither counter moves and its memory
        // state is not converged.
        if (keepsim_undetectables) {
          o->detect_mark = 0;
          o->status = ATG_WONT;
          return;
        }
        ++undetectable_faults;
        --sig_faults;
        o->status = UNDETECTABLE;
        o->vector = vector_count;
        break;
      case mark::give_up:
        // Giving up does not drop the fault from its memory: this path returns before the
        // convergence below.
        o->status = static_cast<uint8_t>(status);
        if (status == ATG_WONT) o->detect_mark = 9;
        if (!natg_flag) sim_add_undetect_entry(f, reason, detail, limit);
        return;
      case mark::atg_detected:
      case mark::resim:
        return;
    }
  }
  // Reached only with a new status of DETECTED, PROBABLE or UNDETECTABLE, when the fault's private
  // memory contents are no longer needed.
  converge_memory(f);
}

// Visibility of faulty value v against good value g.
bool visible(int g, int v, int include_x) {
  // The table decides whether the two values differ visibly. Without include_x, a faulty value
  // that is active X is refused as well, except LS_FX.
  if (FAULT_TABLE_SUPX[g][v] != 1) return false;
  if (!include_x && ACTIVE[v] == LS_AX && v != LS_FX) return false;
  return true;
}

// The good output value of an element, or -1 when nothing is visible there.
int good_output(const sim_el& e) {
  // The net number is checked before it indexes net_array. A good value of X hides every fault at
  // this output, again except for LS_FX.
  if (e.pins == nullptr || e.pins[0].net < 1 || e.pins[0].net > net_count) return -1;
  const int g = net_array[e.pins[0].net].value;
  if (ACTIVE[g] == LS_AX && g != LS_FX) return -1;
  return g;
}

fault_origin* origin_of_effect(const fault_effect* x) { return sim_find_foa(x->id); }

// The net number comes from pointer subtraction, so n must point into net_array. A net without a
// driver element counts 0.
int net_driver_visible(const sim_net* n, int include_x) {
  if (n == nullptr) return 0;
  const int el = sim_get_net_driver_el_num(static_cast<int>(n - net_array));
  return el > 0 ? sim_get_el_num_visible_faults(el, 0, nullptr, include_x) : 0;
}

}  // namespace

fault_origin* sim_find_foa(fault_id f) {
  // Elements count from 1 and origins from 0: with a fault_count of 3, indexes 0 to 2 are
  // accepted.
  const int el = fault_id_element(f);
  const int k = fault_id_origin_index(f);
  if (el < 1 || el > element_count || el_array == nullptr || k < 0 || k >= el_array[el].fault_count) return nullptr;
  return &el_array[el].faults[k];
}

void sim_mark_undetectable_fault(fault_id f) { apply(f, mark::undetectable); }
void sim_mark_atg_detected_fault(fault_id f) { apply(f, mark::atg_detected); }
void sim_mark_atg_give_up_fault(fault_id f, int status, int reason, int detail, int limit) {
  apply(f, mark::give_up, status, reason, detail, limit);
}
void sim_mark_atg_resim_fault(fault_id f) { apply(f, mark::resim); }

// Changes neither status nor counters; sim_suspend_fault has set both by the time it calls this.
void sim_drop_fault_ID(fault_id f) {
  if (sim_find_foa(f) != nullptr) converge_memory(f);
}

int sim_suspend_all_faults(fault_id f) {
  int found = 0;
  for (int el = 1; el <= element_count; ++el) {
    sim_el& e = el_array[el];
    for (int k = 0; k < e.fault_count; ++k) {
      fault_origin& o = e.faults[k];
      // F keeps its status through the loop. With f = 0 no fault is spared and the result is 0.
      if (o.id == f && f != 0) {
        found = 1;
        continue;
      }
      if (o.status != UNDETECTED) continue;
      o.status = SUSPENDED;
      if (is_memory_el(el)) sim_converge_fault_ram_mem(el, o.id);
    }
  }
  // The counter is raised only while the collection runs and then put back, so this bulk
  // suspension leaves the total as it was.
  ++suspended_faults;
  vozo_garbage_collection();
  --suspended_faults;
  fault_origin* t = sim_find_foa(f);
  // F was skipped above, so it is SUSPENDED here only if it was so on entry; in any other status
  // it is left alone.
  if (found && t != nullptr && t->status == SUSPENDED) sim_activate_fault_origin(f);
  return found;
}

void sim_unsuspend_all_faults() {
  for (int el = 1; el <= element_count; ++el)
    for (int k = 0; k < el_array[el].fault_count; ++k)
      if (el_array[el].faults[k].status == SUSPENDED) sim_activate_fault_origin(el_array[el].faults[k].id);
}

void sim_activate_fault_origin(fault_id f) {
  fault_origin* o = sim_find_foa(f);
  if (o == nullptr || o->status != SUSPENDED) return;
  o->status = UNDETECTED;
  o->vector = 0;
  const int eln = fault_id_element(f);
  sim_quiet_origins_forget(eln);
  sim_el& e = el_array[eln];
  // An event is already waiting for this fault or its element, so the status changes but the
  // faulty machine is not rebuilt and nothing more is scheduled.
  if (o->pending != nullptr || e.pending_fault_events != 0) return;
  o->faulty_state = e.state;
  o->step_mark = 0;
  if (e.type == DFF1) {
    // The stuck value is written into the state byte. With state 0x95 and stuck_at 1, pin 2
    // replaces the top two bits and gives 0x55; pin 3 keeps only the top two bits, sets the next
    // pair and gives 0x90.
    uint8_t s = e.state;
    if (o->pin == 2) {
      s = static_cast<uint8_t>((s & 0x3F) | ((o->stuck_at & 3) << 6));
    } else if (o->pin == 3) {
      s = static_cast<uint8_t>((s & 0xC0) | ((o->stuck_at & 3) << 4));
    }
    o->faulty_state = s;
  } else if (e.type >= KYP_UDP_FIRST) {
    sim_initialize_udp_foa(eln, o);
  }
  const int out = e.pins[0].net;
  // Pin 1 is the output, so no solving is needed: one event carries the stuck value to the net.
  // When the good value already equals it there is no difference to spread and no event is made.
  if (o->pin == 1) {
    if (o->stuck_at != net_array[out].value) o->pending = schedule_fault(o->stuck_at, out, &e, 1, o);
    return;
  }
  // For a fault on another pin the faulty output starts equal to the good one, and the element's
  // output and state are saved before solve_net works out whether the fault makes a difference.
  e.pending_fault_events = 1;
  o->faulty_output = o->new_faulty_output = net_array[out].value;
  e.pending_output = net_array[out].pending_value;
  e.saved_state = e.state;
  solve_net(eln);
}

void sim_clear_pscan_ff_faults(int el, int value) {
  if (trial_lsimg || el < 1 || el > element_count) return;
  sim_el& e = el_array[el];
  if (e.type != DLATCH && e.type != DFF1) return;
  for (int k = 0; k < e.fault_count; ++k) {
    fault_origin& o = e.faults[k];
    // The load reaches every faulty machine of the cell except those whose
    // fault holds the output: a stuck output, a set or clear stuck active,
    // a latch enable stuck open (the latch goes on passing its data). A data
    // or clock fault does not touch the load path: its machine holds the
    // loaded value until the next capture.
    if (!sim_fault_is_simulated(o.status) || o.pin == 1 || ((o.pin == 4 || o.pin == 5) && o.stuck_at == 0) ||
        (e.type == DLATCH && o.pin == 3 && o.stuck_at == 1))
      continue;
    // A waiting event would later overwrite the loaded value with an output computed before the
    // load. It is marked cancelled and unhooked from the origin, not freed here.
    if (o.pending != nullptr) {
      o.pending->cancelled = 1;
      o.pending = nullptr;
      ++fault_events_canceled;
    }
    o.new_faulty_output = static_cast<uint8_t>(value);
  }
  // Runs after the origins, because the element's own effects copy new_faulty_output from them. An
  // origin skipped above still has its old value there, so its effect keeps the held output.
  for (fault_effect* x = e.effects; x != nullptr; x = x->next) {
    if (fault_id_element(x->id) == el) {
      if (fault_origin* o = origin_of_effect(x)) AssignNewOutVal(x, o->new_faulty_output);
    } else if (x->first.pin == 4 || x->first.pin == 5) {
      if (ACTIVE[x->first.faulty_value] == LS_A1) AssignNewOutVal(x, value);
    } else {
      AssignNewOutVal(x, value);
    }
  }
}

int sim_get_el_num_visible_faults(int el, int first_only, fault_id* out, int include_x) {
  if (el < 1 || el > element_count || el_array == nullptr) return 0;
  const sim_el& e = el_array[el];
  const int g = e.pins != nullptr && e.pins[0].net >= 1 && e.pins[0].net <= net_count ? net_array[e.pins[0].net].value : -1;
  if (g < 0 || (ACTIVE[g] == LS_AX && g != LS_FX)) return 0;
  int count = 0;
  auto hit = [&](fault_id f) {
    // The id is handed out only in first_only mode; a full count leaves *out alone.
    if (first_only && out != nullptr) *out = f;
    ++count;
  };
  for (const fault_effect* x = e.effects; x != nullptr; x = x->next) {
    // Effects of the element's own faults are passed over because the origin loop below counts
    // those faults; counting both would count them twice.
    if (fault_id_element(x->id) == el) continue;
    const fault_origin* o = origin_of_effect(x);
    if (o == nullptr || !sim_fault_is_simulated(o->status) || !visible(g, x->first.faulty_output, include_x)) continue;
    hit(x->id);
    if (first_only) return 1;
  }
  for (int k = 0; k < e.fault_count; ++k) {
    const fault_origin& o = e.faults[k];
    if (!sim_fault_is_simulated(o.status) || !visible(g, o.faulty_output, include_x)) continue;
    hit(o.id);
    if (first_only) return 1;
  }
  return count;
}

// Adds up the counts of the member nets' drivers, so a fault visible at two members counts twice.
int sim_get_bus_num_visible_faults(sim_bus* bus, int include_x) {
  int n = 0;
  if (bus == nullptr) return 0;
  for (const sim_bus_member* m = bus->first; m != nullptr; m = m->next) n += net_driver_visible(m->net, include_x);
  return n;
}

int sim_get_vec_num_visible_faults(sim_vec* vec, int include_x) {
  int n = 0;
  if (vec == nullptr) return 0;
  for (const sim_vec_entry* e = vec->first; e != nullptr; e = e->next)
    n += e->kind == SIM_VEC_BUS ? sim_get_bus_num_visible_faults(e->bus, include_x) : net_driver_visible(e->net, include_x);
  return n;
}

int sim_get_num_visible_origins(int* visible_effects) {
  // Cleared first, so the early returns below also leave a defined 0.
  if (visible_effects != nullptr) *visible_effects = 0;
  if (el_array == nullptr || element_count < 1 || fault_total == 0) return 0;
  // Bit 30 of detect_net serves as a temporary mark for origins already seen, which avoids a
  // separate set. Both top bits are cleared before and after, and the lower 30 bits are preserved.
  constexpr int32_t kMark = 1 << 30;
  constexpr int32_t kMarks = static_cast<int32_t>(0xC0000000u);
  for (int el = 1; el <= element_count; ++el)
    for (int k = 0; k < el_array[el].fault_count; ++k) el_array[el].faults[k].detect_net &= ~kMarks;
  int effects = 0;
  for (int el = 1; el <= element_count; ++el) {
    sim_el& e = el_array[el];
    const int g = good_output(e);
    if (g < 0) continue;
    for (const fault_effect* x = e.effects; x != nullptr; x = x->next) {
      if (fault_id_element(x->id) == el) continue;
      fault_origin* o = origin_of_effect(x);
      if (o == nullptr || !sim_fault_is_simulated(o->status) || !visible(g, x->first.faulty_output, 0)) continue;
      ++effects;
      // The marked origin usually belongs to another element, so distinct faults can be counted
      // only after all elements are done. A fault visible at three outputs adds 3 to effects and 1
      // to distinct.
      o->detect_net |= kMark;
    }
    for (int k = 0; k < e.fault_count; ++k) {
      fault_origin& o = e.faults[k];
      if (!sim_fault_is_simulated(o.status) || !visible(g, o.faulty_output, 0)) continue;
      ++effects;
      o.detect_net |= kMark;
    }
  }
  if (visible_effects != nullptr) *visible_effects = effects;
  int distinct = 0;
  for (int el = 1; el <= element_count; ++el)
    for (int k = 0; k < el_array[el].fault_count; ++k) {
      fault_origin& o = el_array[el].faults[k];
      if (o.detect_net & kMark) ++distinct;
      o.detect_net &= ~kMarks;
    }
  return distinct;
}

int sim_detected_by_scan_out(fault_id f, num_descr* list) {
  for (const num_descr* p = list; p != nullptr; p = p->next)
    if (sim_fault_visible_at_el_output(p->number, f)) return 1;
  return 0;
}

void sim_insert_all_faults(fault_id f) {
  fault_origin* o = sim_find_foa(f);
  if (o == nullptr) return;
  const int eln = fault_id_element(f);
  sim_el& e = el_array[eln];
  sim_net& out = net_array[e.pins[0].net];
  // Pin numbers start at 1 and the array at 0, so pin 3 is pins[2]. A stuck output freezes the net
  // itself; a stuck input freezes only that pin, since the net may feed other elements that must
  // not see the fault.
  if (o->pin == 1) {
    e.pins[0].value = o->stuck_at;
    out.value = out.pending_value = o->stuck_at;
    out.flags |= SIM_NET_FROZEN;
  } else if (o->pin >= 2 && o->pin <= e.outputs + e.inputs) {
    sim_el_pin& p = e.pins[o->pin - 1];
    p.flags |= SIM_PIN_FROZEN;
    p.value = o->stuck_at;
    e.pins[0].value = o->faulty_output;
    out.value = out.pending_value = o->faulty_output;
  }
  e.state = o->faulty_state;
  for (int el = 1; el <= element_count; ++el) {
    sim_el& x_el = el_array[el];
    for (const fault_effect* x = x_el.effects; x != nullptr; x = x->next) {
      if (x->id != f) continue;
      // Only pins with a record differ from the good machine; the others keep their good values.
      for (const fault_effect_pin* p = &x->first; p != nullptr; p = p->next)
        if (p->pin >= 1 && p->pin <= x_el.outputs + x_el.inputs) x_el.pins[p->pin - 1].value = p->faulty_value;
      x_el.pins[0].value = x->first.faulty_output;
      sim_net& n = net_array[x_el.pins[0].net];
      // Current and pending value are set together, so the net is not left with a pending value
      // from the good machine.
      n.value = n.pending_value = x->first.faulty_output;
      x_el.state = x->first.state;
      if (is_memory_el(el)) sim_copy_fault_ram_states_to_good(el, f);
      break;
    }
  }
}

fault_id* sim_sort_foa_ptrs(int n, void (*fill)(int, fault_id*), int (*compare)(const void*, const void*)) {
  if (n < 0) n = 0;
  // The extra slot lies outside the sort and stays at the end. For n = 0 or less the result is a
  // one-slot array.
  auto* array = static_cast<fault_id*>(m_alloc(sizeof(fault_id) * (static_cast<size_t>(n) + 1)));
  if (fill != nullptr) fill(n, array);
  if (compare != nullptr && n > 1) xpt_qsort(array, n, sizeof(fault_id), compare);
  return array;
}

void sim_add_undetect_entry(fault_id f, int reason, int detail, int limit) {
  auto* r = static_cast<sim_undetect_entry*>(m_alloc(sizeof(sim_undetect_entry)));
  r->fault = f;
  // The values are narrowed to the record's small fields: reason and detail keep 8 bits, so 300
  // would be stored as 44.
  r->reason = static_cast<uint8_t>(reason);
  r->detail = static_cast<uint8_t>(detail);
  r->limit = static_cast<int16_t>(limit);
  // Pushed at the head without looking for an earlier record of the same fault, so the search
  // below meets the latest one first.
  r->next = sim_undetect_list;
  sim_undetect_list = r;
}

sim_undetect_entry* sim_get_undetect_entry(fault_id f) {
  for (sim_undetect_entry* r = sim_undetect_list; r != nullptr; r = r->next)
    if (r->fault == f) return r;
  return nullptr;
}
