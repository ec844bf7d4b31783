// Scan-in application and the test generator's vector hand-over.
#include "sim/stimulus/sim_scan_in.h"

#include <cstring>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"

// Checks the scan cells' outputs against the expected scan-out states, then loads the next scan-in
// values, either by forcing outputs in parallel or by handing the list to the serial shift.
// sim_apply_scan_in_line drives this for one SCAN_IN line, and it compares first because loading
// replaces the states being compared. Both ways of loading work on pscan_struct.scan_in_list. The
// parallel way sets disturbed cells to X before it forces the listed values, and in fault
// simulation it updates the faulty machines alongside. The two functions at the end serve the test
// generator's vectors instead.
uint64_t sim_num_scan_compare_match = 0;
uint64_t sim_num_scan_compare_mismatch = 0;


namespace {

constexpr uint8_t kNoCompare = 5;
constexpr int kNone = LOGIC_STATE_NONE;

bool valid_el(int el) { return el >= 1 && el <= element_count; }

int el_type(int el) { return el_array[el].type; }

bool is_storage(int type) { return type >= 0 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].storage && !kyp_prim[type].memory; }
bool is_memory(int type) { return type >= 0 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].memory; }
bool is_udp(int type) { return type >= KYP_UDP_FIRST && type <= KYP_UDP_LAST; }

// Forces `value` onto the element's output net now: pending events
// cancelled, an event scheduled at delay 0 even when the net already has
// the value (so that the fanout is evaluated). True when a good event
// was created.
bool force_output(int el, int value) {
  const int n = sim_get_el_out_net_num(el);
  if (n < 1 || n > net_count) return false;
  sim_net* net = &net_array[n];
  // Pending events go first, so that an older one cannot overwrite the forced value later.
  delete_all_events(n);
  const uint64_t before = events_created;
  assign_net(net, value, 0);
  // An unchanged count means assign_net scheduled nothing. The event is then built by hand, and
  // the net's pending list and pending_value must be updated along with the time queue.
  if (events_created == before) {
    event_link* e = alloc_event_link(n, value);
    e->next_pending = net->pending;
    net->pending = e;
    net->pending_value = static_cast<uint8_t>(value);
    insert_event_in_tq(e, 0);
  }
  return true;
}

// Compares one entry; with `observed`, marks the cell there on a mismatch
// or an X expectation.
void compare_cell(const pin_cond* p, num_descr* observed, bool mark) {
  if (!valid_el(p->object)) return;
  const int expected = p->pin;
  auto do_mark = [&] {
    if (!mark) return;
    if (num_descr* d = sim_get_num_descr_entry(p->object, observed)) d->skip = 1;
  };
  // An X expectation changes neither counter; the cell is only marked.
  if (expected == LS_AX) {
    do_mark();
    return;
  }
  // The none state left by a list reset ends here, so a cell without an expectation is neither
  // counted nor reported.
  if (expected != LS_A0 && expected != LS_A1) return;
  const int actual = sim_get_el_out_state(p->object);
  if (actual == expected) {
    ++sim_num_scan_compare_match;
    return;
  }
  // An actual state outside the name table is printed as X, which keeps the index in range.
  sim_xpt_err(2, 21849,
              "Expected scan out state %s does not match actual state at element\n%s at vector %d. Current state is %s.",
              logic_state_str[expected], sim_get_el_name(p->object), vector_count,
              logic_state_str[actual >= 0 && actual < LOGIC_STATE_COUNT ? actual : LS_AX]);
  ++sim_num_scan_compare_mismatch;
  do_mark();
}

}  // namespace

void sim_allocate_ps_stimulus_list() {
  if (pscan_struct.scan_in_list != nullptr) {
    for (pin_cond* p = pscan_struct.scan_in_list; p != nullptr; p = p->next) {
      // The existing list is reused. Resetting the expected state keeps the values of an earlier
      // SCAN_IN line from being compared again.
      p->flags &= 0x0F;
      p->pin = kNone;
    }
    return;
  }
  pin_cond** tail = &pscan_struct.scan_in_list;
  for (const num_descr* c = sim_scan_cell_list(); c != nullptr; c = c->next) {
    *tail = ps_create_pin_cond(c->number, 0, 0, LS_AX, kNone);
    tail = &(*tail)->next;
  }
}

void validate_expected_scan_out(pin_cond* list, num_descr* observed) {
  if (!sim_strobe_compare_option) return;
  for (const pin_cond* p = list; p != nullptr; p = p->next) compare_cell(p, observed, true);
}

void sim_set_x_cell_faults(int el) {
  if (!valid_el(el)) return;
  sim_el& e = el_array[el];
  const bool builtin_storage = e.type == DFF1 || e.type == DLATCH || e.type == NAND_LATCH || e.type == NOR_LATCH;
  for (int k = 0; k < e.fault_count; ++k) {
    fault_origin& o = e.faults[k];
    // Faults skipped here keep their new_faulty_output, which the effect loop below reads; the
    // origins must therefore be handled before the effects.
    if (!sim_fault_is_simulated(o.status) || o.pin == 1) continue;
    if (builtin_storage && o.stuck_at == 0 && (o.pin == 4 || o.pin == 5)) continue;
    sim_cancel_fault_event(o.pending);
    o.new_faulty_output = LS_AX;
  }
  for (fault_effect* x = e.effects; x != nullptr; x = x->next) {
    sim_cancel_fault_event(x->pending);
    // An effect whose fault originates at this element takes the origin's value, which is X or
    // what a skipped fault kept. Effects of faults from elsewhere become X.
    const fault_origin* o = fault_id_element(x->id) == el ? sim_find_foa(x->id) : nullptr;
    AssignNewOutVal(x, o != nullptr ? static_cast<int>(o->new_faulty_output) : static_cast<int>(LS_AX));
  }
}

void sim_assign_set_to_x_vector() {
  // The set-pin, clear-pin and unconditional lists of the scan file's rules.
  num_descr* const lists[3] = {pscan_struct.unsafe_set, pscan_struct.unsafe_clr, pscan_struct.unsafe_el_clk};
  for (int which = 0; which < 3; ++which) {
    for (const num_descr* c = lists[which]; c != nullptr; c = c->next) {
      const int el = c->number;
      if (!valid_el(el)) continue;
      const int type = el_type(el);
      if (!is_storage(type) && !is_memory(type) && !is_udp(type)) continue;
      if (is_storage(type)) {
        const int out = sim_get_el_out_active_state(el);
        // A storage cell in the first list keeps its value when its output is 1 and pin 5 is at 1;
        // with output 0 it is forced to X. The second list does the same for output 0 and pin 4.
        // The third list has no such exemption.
        if (which == 0 && out == LS_A1 && sim_get_el_pin_active_state(el, 5) == LS_A1) continue;
        if (which == 1 && out == LS_A0 && sim_get_el_pin_active_state(el, 4) == LS_A1) continue;
      }
      force_output(el, LS_AX);
      if (is_memory(type)) sim_clear_set_to_x_ram_faults(el);
      if (fault_sim_flag && !trial_lsimg) sim_set_x_cell_faults(el);
    }
  }
}

void sim_assign_pscan_vector(pin_cond* list) {
  if (list == nullptr) return;
  if (atpg_flag) sim_setup_timepl_for_vector(1);
  // Taken before the cells are set to X, so that those events also count as a changed stimulus
  // below.
  const uint64_t before = events_created;
  // Must precede the loop: a cell in both lists then ends with its scan-in value, because
  // force_output cancels the pending X.
  sim_assign_set_to_x_vector();
  pscan_struct.last_scan_in_vector = vector_count;
  ++pscan_struct.pscan_vector_count;
  for (pin_cond* p = list; p != nullptr; p = p->next) {
    if (!valid_el(p->object)) continue;
    p->state = static_cast<uint8_t>(sim_get_el_out_state(p->object));
    if (!sim_el_can_scan_in(p->object)) continue;
    int value = p->value;
    // A scan-in value other than 0 or 1 keeps the cell's present output state, which is still
    // forced so that an event exists.
    if (value != LS_A0 && value != LS_A1) value = sim_get_el_out_active_state(p->object);
    force_output(p->object, value);
    if (fault_sim_flag && !trial_lsimg) sim_clear_pscan_ff_faults(p->object, value);
  }
  same_stimulus_flag = events_created == before && !bvc_file_flag && !vcd_file_flag ? 1 : 0;
}

int sim_apply_scan_in_line() {
  pin_cond* list = pscan_struct.scan_in_list;
  // Vector 1 has no earlier scan state to compare.
  if (sim_scan_out_check_flag() && vector_count > 1) {
    if (sim_serialize.on) {
      if (sim_strobe_compare_option && list != nullptr)
        for (const pin_cond* p = list; p != nullptr; p = p->next) compare_cell(p, nullptr, false);
    } else {
      // Only the parallel path marks the observation list, and it does so before that list goes to
      // print_detected_faults_np.
      if (sim_strobe_compare_option && list != nullptr)
        for (const pin_cond* p = list; p != nullptr; p = p->next) compare_cell(p, sim_scan_observation_list(), true);
      ++pscan_struct.run_count;
      if (fault_sim_flag) print_detected_faults_np(sim_scan_observation_list());
    }
  }
  if (sim_serialize.on) return sim_get_first_serial_vec(list);
  sim_assign_pscan_vector(list);
  return 0;
}

void copy_to_old_vec() {
  if (vector_array == nullptr || old_vector_array == nullptr) return;
  // Entries count from 1, so index 0 is not copied; a negative pin count copies nothing.
  std::memcpy(old_vector_array + 1, vector_array + 1, static_cast<size_t>(in_pin_count > 0 ? in_pin_count : 0));
}

void vector_assign() {
  // The timeplate is set up first, then loaded with the vector, then applied.
  sim_setup_timepl_for_vector(1);
  sim_load_atg_vector_into_timepl();
  sim_assign_timepl();
}
