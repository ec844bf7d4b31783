// Scan operations of a full- or partial-scan run (see atg_pscan.h).
#include "atg/atg_pscan.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "atg/atg_conflicts.h"
#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_init.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_random_fill.h"
#include "atg/atg_random_phase.h"
#include "atg/atg_scan_filter.h"
#include "atg/atg_scan_report.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_scan_in.h"

// Becomes 1 when the alternating pattern has been scanned in and changed at least one element;
// until then get_toggle_tests_for_pscan_chain tries again on each call.
int toggle_test_done = 0;
// Takes the result of ps_test_set_clear_pins_partial_scan, so a test that could not start (result
// 0) is tried again on the next call.
int set_clear_test_done = 0;

namespace {

// Pins of a scan element: Q, D, CK (EN), SET, CLR.
constexpr int kPinD = 2, kPinCK = 3, kPinSET = 4, kPinCLR = 5;

// Values are 0, 1 or 2 for unknown. The rules below test set and clear with "!= 1", so an unknown
// pin counts as active, not as idle.
int pin_value(int g, int pin) { return sim_get_el_pin_active_state(g, pin); }
int out_value(int g) { return sim_get_el_out_active_state(g); }
// Numbers outside the components, such as primary inputs, give 0 instead of reading past gate_buf.
int gate_type(int g) { return g >= 1 && g <= no_comp ? gate_buf[g]->type : 0; }

// The gate driving fan-in `index` (0 data, 1 clock, 2 set, 3 reset).
int driver(int g, int index) {
  // 0 means "no driver": the number is not a component, or the element has no such fan-in. Callers
  // must test for it before they use the result as a gate.
  if (g < 1 || g > no_comp) return 0;
  const atg_gate* r = gate_buf[g];
  return index < r->no_fanin ? r->fanin[index] : 0;
}

int list_length(const pin_cond* s) {
  int n = 0;
  for (; s != nullptr; s = s->next) ++n;
  return n;
}

// The entry comes from the pin_cond pool and belongs to the list it is linked into; it goes back
// through spool_pin_cond_list.
pin_cond* new_entry(int g, int value) { return ps_create_pin_cond(g, value, 0, LS_AX, 0); }

// The gate count, which bounds a stimulus list's element numbers: the
// scan-in of each application indexes two lists, sized at once by it.
std::size_t model_gates() { return static_cast<std::size_t>(no_gate > 0 ? no_gate : 0); }

// The state-element number of gate g (its place in flip_flop_array), or -1
// when g is not a state element.
int state_index(int g) {
  // The record's own gate number is compared as well, because ff_index alone does not prove that
  // the slot belongs to g.
  if (g < 1 || g > no_comp || flip_flop_array == nullptr) return -1;
  const int k = gate_buf[g]->ff_index;
  return k >= 0 && k < ff_count && flip_flop_array[k].gate == g ? k : -1;
}

// A stimulus list's first entry of each scan element. Each scan-in looks
// its entries up by element: a table by state-element number holds a
// chain's elements in a few hundred slots, where one by gate number would
// be filled and cleared over the whole model. A chain with an element that
// is not a state element takes the table by gate number.
class chain_entries {
 public:
  // Picks one of two tables. The first scan element without a state-element number makes the
  // constructor build the table by gate number, which also ends the loop; otherwise first_ is
  // filled from the list. The list's entries are referred to, not owned, so they must outlive this
  // object.
  explicit chain_entries(pin_cond* list) {
    for (const num_descr* n = pscan_struct.scan_elements; n != nullptr && by_gate_ == nullptr; n = n->next)
      if (state_index(n->number) < 0) by_gate_ = std::make_unique<sim_pin_cond_index>(list, model_gates());
    if (by_gate_ != nullptr) return;
    first_.assign(static_cast<std::size_t>(ff_count), nullptr);
    for (pin_cond* p = list; p != nullptr; p = p->next) add(p);
  }
  // The first entry for scan element g (null when the list has none).
  pin_cond* find(int g) const {
    // Precondition: g is a scan element. Without the gate table each scan element has a
    // state-element number, but any other gate could give -1, which as an index would lie far
    // outside the vector.
    if (by_gate_ != nullptr) return by_gate_->find(g);
    return first_[static_cast<std::size_t>(state_index(g))];
  }
  // Counts p after the entries already held.
  void add(pin_cond* p) {
    // Exactly one of the two tables is in use, so an entry goes to that one.
    if (by_gate_ != nullptr) {
      by_gate_->add(p);
      return;
    }
    // An entry for a gate that is no state element is dropped, and a second entry for the same
    // element does not replace the first: with values 0 and then 1 for one element, find() returns
    // the entry with 0.
    const int k = state_index(p->object);
    if (k >= 0 && first_[static_cast<std::size_t>(k)] == nullptr) first_[static_cast<std::size_t>(k)] = p;
  }

 private:
  std::vector<pin_cond*> first_;  // by state-element number
  std::unique_ptr<sim_pin_cond_index> by_gate_;
};

// The stimulus list of the scan operations.
pin_cond*& stimulus() { return pscan_struct.scan_in_list; }

// Returns the entries to the pool and clears the pointer, so calling it again on the empty list
// does no harm and no stale entry is reached through scan_in_list.
void release_stimulus() {
  spool_pin_cond_list(stimulus());
  stimulus() = nullptr;
}

// A stimulus holding value v (0, 1, or -1 alternating from 0) for every
// scan element in scan-list order.
pin_cond* chain_stimulus(int v) {
  // With v = -1 the low bit of the position is used: a chain of four elements gets 0, 1, 0, 1. The
  // caller owns the returned list, which is null for an empty chain.
  pin_cond* head = nullptr;
  pin_cond** tail = &head;
  int k = 0;
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next, ++k) {
    *tail = new_entry(n->number, v < 0 ? (k & 1) : v);
    tail = &(*tail)->next;
  }
  return head;
}

// Writes the idle level to the primary inputs that drive the set and reset of g. Nothing is
// simulated until a vector is applied. Pins driven through logic have no input recorded here and
// need justify_pin_driver.
void write_inactive_sr(int g) {
  if (g < 1 || g > no_comp || flip_flop_array == nullptr) return;
  const int index = gate_buf[g]->ff_index;
  if (index < 0 || index >= ff_count || flip_flop_array[index].gate != g) return;
  const flip_flop_rec& f = flip_flop_array[index];
  // set_input is a position plus one, with 0 for none. With set_input 7 and set_value 0, position
  // 6 gets '1', the opposite of the active level.
  if (f.set_input != 0 && f.set_input - 1 < nbr_PI + 4) set_input_char(f.set_input - 1, 1 - f.set_value);
  if (f.reset_input != 0 && f.reset_input - 1 < nbr_PI + 4) set_input_char(f.reset_input - 1, 1 - f.reset_value);
}

// Drives the pin driver of element g to value through process_set_reset;
// a supply driver is left alone.
void justify_pin_driver(int g, int index, int value) {
  // The gate to justify is passed through the global `target`, which process_set_reset reads, so
  // it is overwritten by each call. A missing driver or a supply cannot be changed and is skipped.
  const int d = driver(g, index);
  if (d == 0 || is_supply_gate_num(d)) return;
  target = d;
  process_set_reset(value, 0);
}

}  // namespace

// Tests the settings made by -sf (scan_flag) and -sp (save_use_partial_scan_flag).
int ps_scan_on() { return scan_flag || save_use_partial_scan_flag ? 1 : 0; }

// An element can take a scanned value when set and clear are both known to be idle at 1 and, for a
// latch, the enable is known to be 0; otherwise one of these pins could override the value. This
// looks at pin levels only, while ps_scan_in_allowed also weighs the element's rules.
int is_ff_receptive_to_pscan(int g) {
  if (pin_value(g, kPinSET) != 1 || pin_value(g, kPinCLR) != 1) return 0;
  if (gate_type(g) == DLATCH && pin_value(g, kPinCK) != 0) return 0;
  return 1;
}

// Decides whether g may be scanned with its pins as they stand, and puts into *r the value that
// the active pins force on it, or 2 when they leave the choice free. w is the wanted value and c
// says whether it counts as a wish; `count` enables the statistics. Example: clear active, output
// unknown, clr_rule 2, w = 1: *r becomes 0 and the result is 1, so the caller must scan 0 instead
// of 1. With another clr_rule the result is 0.
int ps_scan_in_allowed(int g, int w, int c, int* r, int count) {
  *r = 2;
  const bool latch = gate_type(g) == DLATCH;
  const int en = latch ? pin_value(g, kPinCK) : 0;
  const int set = pin_value(g, kPinSET);
  const int clr = pin_value(g, kPinCLR);
  int e = out_value(g);
  ps_ff_rule_rec none{};
  ps_ff_rule_rec* rec = ps_ff_rules(g);
  // An element without a rule record uses a local zeroed one, so the tests need no null checks and
  // its counts vanish on return. Its set and clear rules are not 2, so an active pin blocks it.
  if (rec == nullptr) rec = &none;
  bool blocked = false;
  if (latch && en != 0) {
    // An open latch follows its data pin, so an unknown output is replaced by the value at D.
    if (e == 2) e = pin_value(g, kPinD);
    if (c && w != e && count) ++rec->gate_count;
    *r = e;
  }
  if (clr != 1) {
    // An active clear decides an unknown output as 0. That value stays in e, so the set test below
    // sees a known output and does not turn it into 1.
    if (e == 2) e = 0;
    if (rec->clr_rule == 2) {
      if (c && count && w != e) ++rec->clr_count;
    } else {
      // A blocked element is counted whatever value was wanted; under rule 2 only a wish that
      // contradicts the held value counts.
      blocked = true;
      if (count) ++rec->clr_count;
    }
    *r = e;
  }
  if (set != 1) {
    if (e == 2) e = 1;
    if (rec->set_rule != 2) {
      blocked = true;
      if (count) ++rec->set_count;
    } else if (c && count && w != e) {
      ++rec->set_count;
    }
    *r = e;
  }
  // Without a wanted value, an element that drives state is kept at its present output.
  if (!c && rec->drives_state) *r = e;
  return blocked ? 0 : 1;
}

// Completes the list to one entry per scan element. Either it succeeds with 1, or it returns 0 and
// leaves *list as it was: new entries are collected apart and joined on only at the end. The
// caller owns the whole list either way.
int append_other_pscan_FFs(pin_cond** list) {
  // The list's and the added entries by element number: one pass over the
  // scan list instead of a walk of the list for each element.
  chain_entries present(*list);
  // The length is a cheap first test, but duplicates could make a list long enough while an
  // element is missing, so each element is looked up before the work is skipped.
  if (list_length(*list) >= pscan_struct.scan_element_count && pscan_struct.scan_element_count > 0) {
    bool all = true;
    for (const num_descr* n = pscan_struct.scan_elements; n != nullptr && all; n = n->next)
      all = present.find(n->number) != nullptr;
    if (all) return 1;
  }
  pin_cond* added = nullptr;  // pushed at the head: reverse scan-list order
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
    const int g = n->number;
    if (present.find(g) != nullptr) continue;
    int r = 2;
    if (!ps_scan_in_allowed(g, 2, 0, &r, 1)) {
      // The entries made so far are not yet linked to the list, so they must be returned to the
      // pool here.
      spool_pin_cond_list(added);
      return 0;
    }
    // A value forced by the pins comes first, then the present output if unassigned elements are
    // to be left alone, and last a random bit when that output is unknown or not wanted.
    int v = r;
    if (v != 0 && v != 1) {
      v = scan_leave_unassigned ? out_value(g) : 2;
      if (v != 0 && v != 1) v = rand_one_bit_value();
    }
    pin_cond* p = new_entry(g, v);
    p->next = added;
    added = p;
    // Recording the new entry keeps an element that occurs twice in the scan list from getting two
    // entries.
    present.add(p);
  }
  pin_cond** tail = list;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = added;
  return 1;
}

// Brings the list into scan-list order by building a new one, so pointers to the old entries are
// invalid after a reorder. A list already in order is kept.
void order_pscan_stimuli_by_chain(pin_cond** list) {
  if (list_length(*list) != pscan_struct.scan_element_count) append_other_pscan_FFs(list);
  bool ordered = true;
  const pin_cond* p = *list;
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next, p = p->next) {
    if (p == nullptr || p->object != n->number) {
      ordered = false;
      break;
    }
  }
  // The walk can match all scan elements and still leave surplus entries; p must be at the end as
  // well, or the list is rebuilt without them.
  if (ordered && p == nullptr) return;
  const chain_entries entries(*list);
  pin_cond* head = nullptr;
  pin_cond** tail = &head;
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
    const pin_cond* e = entries.find(n->number);
    // An element may still lack an entry if append_other_pscan_FFs refused; it is left out of the
    // new list.
    if (e == nullptr) continue;
    *tail = new_entry(e->object, e->value);
    tail = &(*tail)->next;
  }
  spool_pin_cond_list(*list);
  *list = head;
}

// Performs one scan-in: adjusts the wanted values to what the pins force, completes and orders the
// list, checks bidirectional conflicts, then hands the list to the simulator. The result is 1 when
// the scan-in went through and a listed element's wanted value differed from its output. A result
// of 0 covers a refusal as well as a scan-in without such a difference. Entries of the caller's
// list may be changed, added or replaced; the caller still owns it.
int vozo_DO_change_these_FFs_to_given_vals(pin_cond** list, int check) {
  if (list == nullptr || *list == nullptr) return 0;
  const int start = xpt_cpu_time();
  int changed = 0;
  for (pin_cond* p = *list; p != nullptr; p = p->next) {
    const int w = p->value;
    int r = 2;
    if (!ps_scan_in_allowed(p->object, w, check, &r, 1)) return 0;
    // The pins would override the wanted value, so the entry is altered to match what the element
    // will really hold.
    if ((r == 0 || r == 1) && r != w) p->value = r;
    if (w != out_value(p->object)) changed = 1;
  }
  if (!append_other_pscan_FFs(list)) return 0;
  order_pscan_stimuli_by_chain(list);
  // The state is 2 before the conflict check: a repairing vector applied by
  // the check reaches vector_vozo, whose pending scan-in must then see no
  // pending work (else scan-in and check would call each other).
  pscan_struct.scan_in_state = 2;
  // The count tells afterwards whether the conflict check applied a vector of its own.
  const int before = vector_count;
  if (check_bidirectional_conflicts3(list)) return 0;
  // Such a vector may have moved set, clear or enable pins, so the elements accepted above are
  // tested again before the state is replaced.
  if (timeplate_forces_clock && vector_count != before) {
    for (const pin_cond* p = *list; p != nullptr; p = p->next) {
      int r = 2;
      if (!ps_scan_in_allowed(p->object, 2, 0, &r, 1)) return 0;
    }
  }
  ++pscan_struct.run_count;
  print_detected_faults_np(pscan_struct.scan_el_copy);
  sim_assign_pscan_vector(*list);
  atg_scan_filter_scan_in(*list);
  atg_fault_controller();
  vozo_time += xpt_cpu_time() - start;
  return changed;
}

// Requests a scan operation when the chain holds a visible fault effect. It does not scan by
// itself: it sets scan_in_state to 1, and process_waiting_scan_in_outs does the work later. With
// deactivate 0 each element must pass the scan rules as the pins stand; otherwise active pins are
// first driven idle. Returns 1 if the request was made.
int flush_faults_in_pscanFFs(int /*scan*/, int deactivate) {
  if (!ps_scan_on() || vector_count <= 0 || pscan_struct.scan_elements == nullptr) return 0;
  bool all_receptive = true;
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
    const int g = n->number;
    if (deactivate == 0) {
      int r = 2;
      if (!ps_scan_in_allowed(g, 2, 0, &r, 1)) return 0;
    }
    if (!is_ff_receptive_to_pscan(g)) all_receptive = false;
  }
  // Only whether some element holds a visible fault effect matters: the
  // search stops at the first.
  bool visible = false;
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr && !visible; n = n->next)
    visible = any_faults_trapped_inFF(n->number);
  // With no fault effect to observe, neither the deactivating vectors nor the scan are spent.
  if (!visible) return 0;
  if (!all_receptive && deactivate && !ps_deactivate_ffs(pscan_struct.scan_elements)) return 0;
  // Set after ps_deactivate_ffs, because that function applies no vectors while the state is 1.
  pscan_struct.scan_in_state = 1;
  if (!timeplate_forces_clock) print_detected_faults_np(pscan_struct.scan_el_copy);
  return 1;
}

// Carries out a pending scan by scanning the chain's present values back in, so the good state is
// kept while the fault effects are observed. State 2 means nothing is pending.
int process_waiting_scan_in_outs() {
  if (pscan_struct.scan_in_state == 2) return 0;
  release_stimulus();
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
    int v = out_value(n->number);
    // An unknown output cannot be scanned, so a random bit stands in for it.
    if (v != 0 && v != 1) v = rand_one_bit_value();
    pin_cond* p = new_entry(n->number, v);
    p->next = stimulus();
    stimulus() = p;
  }
  // Entries were pushed at the head and so stand in reverse; the call puts them into scan-list
  // order.
  vozo_DO_change_these_FFs_to_given_vals(&stimulus(), 0);
  return 1;
}

// Builds the scan-in list from the values that the search gave to the state elements, together
// with the deferred scan list, which is consumed here. Nothing is applied yet.
void insert_values() {
  release_stimulus();
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
    const int g = n->number;
    if (g < 1 || g > no_comp) continue;
    // Reduces a search value to the good circuit's bit: D is 1 in the good circuit, and D-bar is
    // 0.
    auto known = [](int v) { return v == ATG_V1 || v == ATG_VD ? 1 : v == ATG_V0 || v == ATG_VDBAR ? 0 : 2; };
    int v = known(gate_buf[g]->values[0]);
    // The second value is consulted only when the first is unknown: values X and D-bar give 0.
    if (v == 2) v = known(gate_buf[g]->values[1]);
    // The first deferred entry for the element fills an open value. If the search already chose
    // the other bit, that bit stays and the deferral is marked as incorrect.
    for (const pin_cond* d = deferred_scan_list; d != nullptr; d = d->next) {
      if (d->object != g) continue;
      if (v == 2) v = d->value;
      else if (v != d->value) deferred_scan_incorrect = 1;
      break;
    }
    // Elements without a value get no entry; append_other_pscan_FFs supplies one when the list is
    // scanned in.
    if (v == 2) continue;
    pin_cond* p = new_entry(g, v);
    p->next = stimulus();
    stimulus() = p;
  }
  if (scan_was_deferred) deferred_scan_used = 1;
  clear_deferred_scan_list();
}

// Handing the value back lets a caller drop the list and return a result in one statement.
int discard_partial_scan_stimuli(int value) {
  release_stimulus();
  return value;
}

// Selector 0 treats the scan elements, any other value those of the current stimulus list. Only
// input characters are written; the caller must still apply a vector to make the pins idle.
void deactivate_SR(int selector) {
  if (selector == 0) {
    for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) write_inactive_sr(n->number);
  } else {
    for (const pin_cond* p = stimulus(); p != nullptr; p = p->next) write_inactive_sr(p->object);
  }
}

namespace {

// ps_deactivate_ffs over the gates of a scan list or a stimulus list.
int deactivate_gates(const std::vector<int>& list) {
  // Brings the listed elements into a state that permits scanning and returns 1 if it succeeded.
  // The cheap step comes first: one vector for pins driven directly from inputs, then a
  // justification for each pin still active.
  if (!ps_scan_on()) return 0;
  bool all = true;
  for (size_t i = 0; i < list.size() && all; ++i) all = is_ff_receptive_to_pscan(list[i]) != 0;
  // Idle pins are not enough before the first vector: with vector_count 0 the code goes on and
  // applies one.
  if (all && vector_count > 0) return 1;
  // With a scan already requested no vector is applied here, and the rule check below decides on
  // the pins as they stand.
  if (pscan_struct.scan_in_state != 1) {
    deactivate_SR(0);
    atg_apply_vector();
    spool_PI_list(PI_link);
    PI_link = nullptr;
    for (const int g : list) {
      // The pins are read anew for each element, since justifying one driver may already have
      // released the pins of later elements that share it.
      const int set = pin_value(g, kPinSET), clr = pin_value(g, kPinCLR);
      const int en = gate_type(g) == DLATCH ? pin_value(g, kPinCK) : 0;
      if (set != 1) justify_pin_driver(g, 2, 1);
      if (clr != 1) justify_pin_driver(g, 3, 1);
      if (en != 0) justify_pin_driver(g, 1, 0);
    }
  }
  // The outcome rests on the scan rules, not on the pins all being idle: an element with rule 2
  // passes even if its set or clear could not be released.
  for (const int g : list) {
    int r = 2;
    if (!ps_scan_in_allowed(g, 2, 0, &r, 1)) return 0;
  }
  return 1;
}

}  // namespace

// Both forms copy the gate numbers before any vector is applied, so the work does not depend on
// the caller's list staying unchanged.
int ps_deactivate_ffs(num_descr* list) {
  std::vector<int> gates;
  for (const num_descr* n = list; n != nullptr; n = n->next) gates.push_back(n->number);
  return deactivate_gates(gates);
}

// The stimulus-list form; the entries' values play no part.
int ps_deactivate_ffs(pin_cond* list) {
  std::vector<int> gates;
  for (const pin_cond* p = list; p != nullptr; p = p->next) gates.push_back(p->object);
  return deactivate_gates(gates);
}

// Tests the set and clear pins through the chain: it loads the value opposite to a pin's effect,
// activates the pins, and requests a scan to observe the outputs. Returns 0 when scan is off or
// the chain cannot be made ready.
int ps_test_set_clear_pins_partial_scan() {
  if (!ps_scan_on() || !ps_deactivate_ffs(pscan_struct.scan_elements)) return 0;
  auto ff_class = [](int g) {
    const int index = gate_buf[g]->ff_index;
    return index >= 0 && index < ff_count && flip_flop_array != nullptr ? flip_flop_array[index].ff_class : 0;
  };
  bool set_driven = false, clr_driven = false;
  for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
    if (n->number < 1 || n->number > no_comp) continue;
    const int k = ff_class(n->number);
    // Classes 1 and 3 count for clear only, 2 and 4 for set only, and 0 for neither; the remaining
    // classes raise both flags.
    if (k != 0 && k != 1 && k != 3) set_driven = true;
    if (k != 0 && k != 2 && k != 4) clr_driven = true;
  }
  // Scans value v into the chain, then drives pin index (2 set, 3 clear)
  // of every element active with one vector each.
  auto drive_all = [](int v, int index) {
    release_stimulus();
    stimulus() = chain_stimulus(v);
    vozo_DO_change_these_FFs_to_given_vals(&stimulus(), 1);
    release_stimulus();
    for (const num_descr* n = pscan_struct.scan_elements; n != nullptr; n = n->next) {
      const int g = n->number;
      const int d = driver(g, index);
      target = d;
      // An element is passed over when either pin is already active, for instance because an
      // earlier driver in the loop is shared. This also avoids set and clear being driven active
      // together.
      if (pin_value(g, kPinSET) != 0 && pin_value(g, kPinCLR) != 0 && d != 0 && !is_supply_gate_num(d))
        process_set_reset(0, 0);
    }
  };
  // Zeros are loaded before the sets, and ones before the clears below, so that a working pin
  // visibly flips the output.
  if (set_driven) drive_all(0, 2);
  flush_faults_in_pscanFFs(1, 1);
  if (!clr_driven) {
    flush_faults_in_pscanFFs(1, 1);
    return 1;
  }
  drive_all(1, 3);
  flush_faults_in_pscanFFs(1, 1);
  return 1;
}

// Scans alternating values through the chain once, then runs the set and clear test once. The two
// flags are separate, so a repeated call does only the part still open.
int get_toggle_tests_for_pscan_chain() {
  if (!ps_scan_on()) return 0;
  if (!toggle_test_done) {
    if (!ps_deactivate_ffs(pscan_struct.scan_elements)) return 0;
    release_stimulus();
    stimulus() = chain_stimulus(-1);
    // A result of 1 means that an element really changed; on 0 the test stays open for another
    // call.
    if (vozo_DO_change_these_FFs_to_given_vals(&stimulus(), 1) == 1) {
      toggle_test_done = 1;
      vector_was_created = 1;
    }
    release_stimulus();
    flush_faults_in_pscanFFs(1, 1);
  }
  if (!set_clear_test_done) set_clear_test_done = ps_test_set_clear_pins_partial_scan();
  return 1;
}

// Gives each listed element one capture of its data: a rising edge for DFF1, an enable pulse for
// DLATCH. Elements whose clock already moved in this step are skipped. The three passes run in
// order: flip-flops are clocked, latches are opened, and then the latches are closed so that they
// hold their values.
void ps_enable_or_clock_scanFF(pin_cond* list) {
  const double now = wheel_timestep;
  // Puts each clock time just before the present step, so that a later time in a record tells the
  // passes below that the element was clocked meanwhile.
  for (int i = 0; i < ff_count && flip_flop_array != nullptr; ++i) flip_flop_array[i].clock_time = now - 1.0;
  if (implicit_clock_flag) {
    for (const clock_input_rec* c = clock_input_list; c != nullptr; c = c->next) {
      // Inputs are numbered after the components: with no_comp 100, gate 103 is input position 2.
      const int pos = c->gate - no_comp - 1;
      if (pos >= 0) atg_put_vec_char(pos, c->first);
    }
    atg_apply_vector();
  }
  auto ck_net = [](int g) { return sim_get_valid_net_ptr(sim_get_el_pin_net_num(g, kPinCK)); };
  for (const pin_cond* p = list; p != nullptr; p = p->next) {
    const int g = p->object;
    if (gate_type(g) != DFF1) continue;
    const sim_net* ck = ck_net(g);
    // The clock net changed in this step or later and is high, so the edge has already happened.
    // With implicit clocks the change alone is enough.
    if (ck != nullptr && ck->change_time > now - 1.0 && (pin_value(g, kPinCK) == 1 || implicit_clock_flag)) continue;
    const int index = gate_buf[g]->ff_index;
    // Clocking one element can also clock others on the same net; these need no second edge.
    if (flip_flop_array != nullptr && index >= 0 && index < ff_count && flip_flop_array[index].clock_time > now - 1.0) continue;
    clock_gen(g);
  }
  for (const pin_cond* p = list; p != nullptr; p = p->next) {
    const int g = p->object;
    if (gate_type(g) != DLATCH) continue;
    const int en = pin_value(g, kPinCK);
    if (en == 1) continue;
    // A latch that is closed now but was open just before has had its pulse; reopening it would
    // capture a second time.
    if (en == 0) {
      const sim_net* n = ck_net(g);
      if (n != nullptr && n->change_time > now - 1.0 && logic_level_chr[n->prev_value < LOGIC_STATE_COUNT ? n->prev_value : 2] == '1')
        continue;
    }
    gate_gen(g, 1);
  }
  for (const pin_cond* p = list; p != nullptr; p = p->next) {
    const int g = p->object;
    if (gate_type(g) != DLATCH) continue;
    if (pin_value(g, kPinCK) != 0) gate_gen(g, 0);
    // If gate_gen did not close the latch, its enable driver is justified to 0 directly as a
    // second attempt.
    if (pin_value(g, kPinCK) != 0) {
      target = driver(g, 1);
      process_set_reset(0, 0);
    }
  }
}

void random_scan_budgets(int n, int* budget1, int* budget2) {
  // budget1 is n/25 but at least 10 and at most n; budget2 is n/7, or twice budget1 where n/7 is
  // smaller. For n = 1000 this gives 40 and 142, for n = 50 it gives 10 and 20, and for n = 6 it
  // gives 6 and 12.
  int b1 = n / 25 > 10 ? n / 25 : 10;
  if (n < b1) b1 = n;
  *budget1 = b1;
  *budget2 = n / 7 >= b1 ? n / 7 : 2 * b1;
}

// Writes random bits to the input characters in `save` and to the entries' values, and returns how
// many bits were drawn. With three inputs, one of them a supply, and two entries, that is 2 + 2 =
// 4. `save` must hold at least nbr_PI characters.
int random_scan_fill(char* save, pin_cond* entries) {
  int drawn = 0;
  pin_cond* entry = entries;
  std::vector<char> supply;
  atg_mark_supply_positions(supply, nbr_PI, false);
  for (int pos = 0; pos < nbr_PI + ff_count; ++pos) {
    if (pos < nbr_PI) {
      // Supply positions keep their character and draw no bit.
      if (supply[static_cast<size_t>(pos)]) continue;
      save[pos] = static_cast<char>('0' + random_generator_bit());
      ++drawn;
      continue;
    }
    // One bit per scan element: the list holds one entry per scan element,
    // so state elements beyond it draw nothing.
    if (entry == nullptr) break;
    entry->value = random_generator_bit();
    ++drawn;
    entry = entry->next;
  }
  return drawn;
}

// Each round scans in a random state, applies random inputs and clocks the scan elements, until
// enough faults are detected or a budget runs out. The stimulus list is allocated once and
// refilled in each round.
void random_scan() {
  if (total_faults_detected >= sig_faults) return;
  sim_allocate_ps_stimulus_list();
  if (ff_count == 0) return;
  std::fputs("\nGenerating random vectors...\n\n", stdout);
  // Two characters beyond the inputs are saved and restored along with them.
  const int saved_length = nbr_PI + 2;
  char* save = new char[static_cast<size_t>(saved_length)];
  create_random_generator();
  int budget1 = 0, budget2 = 0;
  random_scan_budgets(no_comp, &budget1, &budget2);
  const int c0 = vector_count;
  int iterations = 0;
  int detected_before = total_faults_detected;
  for (;;) {
    // This may apply vectors and alter the input characters, so it comes before they are saved.
    ps_deactivate_ffs(pscan_struct.scan_elements);
    for (int i = 0; i < saved_length; ++i) save[i] = atg_get_vec_char(i);
    random_scan_fill(save, stimulus());
    // The scan-in may apply vectors of its own, so the random inputs wait in `save` and are
    // written after it.
    vozo_DO_change_these_FFs_to_given_vals(&stimulus(), 0);
    for (int i = 0; i < saved_length; ++i) {
      // Known input values go through set_input_char, which also updates joined inputs; everything
      // else is copied as it is.
      if (i < nbr_PI && (save[i] == '0' || save[i] == '1')) set_input_char(i, save[i] - '0');
      else atg_put_vec_char(i, save[i]);
    }
    if (implicit_clock_flag) {
      for (const clock_input_rec* c = clock_input_list; c != nullptr; c = c->next) {
        const int pos = c->gate - no_comp - 1;
        // Puts the clock inputs at their second value; ps_enable_or_clock_scanFF then writes the
        // first one and applies a vector, which makes the edge.
        if (pos >= 0) atg_put_vec_char(pos, c->second);
      }
    }
    // The random bits may have activated set or reset inputs, which would override the scanned
    // state, so these are put back to idle before clocking.
    deactivate_SR(0);
    if (stimulus() != nullptr) ps_enable_or_clock_scanFF(stimulus());
    ++iterations;
    const int v = vector_count - c0;
    bool stop = false, on_budget = false;
    if (total_faults_detected > detected_before) {
      detected_before = total_faults_detected;
      if (print_percent_flag) print_fault_coverage();
      if (total_faults_detected >= sig_faults) stop = true;
    } else if (v > budget1) {
      stop = on_budget = true;
    }
    // Vectors and rounds are added, so rounds that create no vector still use up the budget and
    // the loop ends.
    if (!stop && v + iterations > budget2) stop = on_budget = true;
    if (stop) {
      // The count is recorded only when a budget ended the loop, not when the detection goal was
      // reached.
      if (on_budget) random_vec_count = vector_count;
      break;
    }
  }
  delete[] save;
  std::fputs("\n...finished with random vectors.\n\n", stdout);
  print_fault_coverage();
}
