// Circuit initialisation and the single-gate justifications of the
// sequential search (see atg_init.h).
#include "atg/atg_init.h"

#include <cstdio>
#include <vector>

#include "atg/atg_commands.h"
#include "atg/atg_conflicts.h"
#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "atg/atg_vozo.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

// Brings flip-flops whose output is still X (2) to a known value by applying vectors.
// classify_flip_flops sorts them into nine lists by what drives their set and reset pins, and must
// run before circuit_RESET, which walks those lists from cheap input pulses to justified set,
// reset and data values followed by a clock. The justifications imply a value on target, collect
// the inputs it needs in PI_link, resolve them with consistency and apply the result. They share
// target, PI_link, FAIL, inversion_count and the gate buffer, so they cannot be nested, and each
// one ends in the same clean-up.
num_descr* ff_control0 = nullptr;
num_descr* ff_control1 = nullptr;
num_descr* ff_control2 = nullptr;
num_descr* ff_control3 = nullptr;
num_descr* ff_control4 = nullptr;
num_descr* ff_control5 = nullptr;
num_descr* ff_control6 = nullptr;
num_descr* ff_control7 = nullptr;
num_descr* ff_control8 = nullptr;
// Row is the kind of the set driver, column that of the reset driver, as kind_of numbers them. Set
// on a supply and reset on an input gives [0][2] = 3; set on an input and reset on logic gives
// [2][1] = 7.
const int SR_control[3][3] = {{0, 1, 3}, {2, 5, 6}, {4, 7, 8}};
// When 0, process_set_reset gives up as soon as its justification reaches a state element; when 1,
// it tries to go on through it.
int try_harder = 0;

namespace {

// Indexed by class number, so the order must match the values in SR_control.
num_descr** const kLists[9] = {&ff_control0, &ff_control1, &ff_control2, &ff_control3, &ff_control4,
                               &ff_control5, &ff_control6, &ff_control7, &ff_control8};

// Fan-in indexes of DLATCH and DFF1 gates.
constexpr int kData = 0, kClock = 1, kSet = 2, kReset = 3;

atg_gate* G(int g) { return gate_buf[g]; }

// A pin the gate does not have reads as gate 0, which kind_of counts as logic.
int fanin(int g, int index) {
  const atg_gate* r = G(g);
  return index < r->no_fanin ? r->fanin[index] : 0;
}

flip_flop_rec* ff_rec(int g) {
  if (g < 1 || g > no_comp || flip_flop_array == nullptr) return nullptr;
  const int index = G(g)->ff_index;
  // The record must point back to the gate; a stale or foreign ff_index gives null instead of
  // another flip-flop's record.
  if (index < 0 || index >= ff_count || flip_flop_array[index].gate != g) return nullptr;
  return &flip_flop_array[index];
}


// 0 supply, 1 logic (also gate 0), 2 primary input.
int kind_of(int g) {
  // The pseudo gates after the inputs are supply nets by construction.
  if (is_supply_gate_num(g) || g > no_comp + nbr_PI) return 0;
  return g <= no_comp ? 1 : 2;
}

bool is_input_gate(int g) { return g > no_comp && g <= no_comp + nbr_PI && !is_supply_gate_num(g); }
// Vector positions count from 0, so gate no_comp + 1 is position 0. The input numbers kept in
// flip-flop records and pin lists count from 1.
int position_of(int g) { return g - no_comp - 1; }

void push_head(num_descr*& list, int g) {
  num_descr* c = alloc_num_descr(g);
  c->next = list;
  list = c;
}

// Keeps the class 0 list in falling order of distance, a new cell going behind its equals: 3 added
// to 5, 3, 1 lands after the old 3. The clocking pass therefore starts with the largest distance.
void insert_ff0(num_descr* cell) {
  const flip_flop_rec* f = ff_rec(cell->number);
  const int d = f != nullptr ? f->distance : 0;
  num_descr** at = &ff_control0;
  while (*at != nullptr) {
    const flip_flop_rec* o = ff_rec((*at)->number);
    if ((o != nullptr ? o->distance : 0) < d) break;
    at = &(*at)->next;
  }
  cell->next = *at;
  *at = cell;
}

void link_SR_pin(int input_gate) {
  const int number = input_gate - no_comp;
  for (const pin_cond* p = SR_PI_pin_nbr; p != nullptr; p = p->next)
    if (p->object == number) return;
  // Stores the inactive level, the opposite of what record_input keeps as active: with
  // inversion_count 1 the pin is active at 1 and rests at 0. An input already listed keeps its
  // first level.
  pin_cond* p = ps_create_pin_cond(number, 1 - inversion_count, 0, 2, 0);
  p->next = SR_PI_pin_nbr;
  SR_PI_pin_nbr = p;
}

// Records a primary-input source of the set (selector 2) or reset (3) pin.
void record_input(flip_flop_rec& f, int selector, int input_gate, int active) {
  if (selector == kSet) {
    // Numbered from 1, which leaves 0 free for "no input"; pulse_input ignores 0.
    f.set_input = input_gate - no_comp;
    f.set_value = static_cast<int8_t>(active);
  } else {
    f.reset_input = input_gate - no_comp;
    f.reset_value = static_cast<int8_t>(active);
  }
  link_SR_pin(input_gate);
}

void add_to_class(int g, int cls) {
  if (cls == 0) insert_ff0(alloc_num_descr(g));
  else push_head(*kLists[cls], g);
}

// Returns the justification frontier's records to their pool.
void release_jfront() {
  while (jfront != nullptr) {
    frontier_rec* next = jfront->next;
    jfront->next = frontier_pool;
    frontier_pool = jfront;
    jfront = next;
  }
  jrear = nullptr;
}

void give_back(num_descr* list) {
  if (list != nullptr) spool_num_list(list);
}

// The clean-up of every justification.
void justification_cleanup(double_link* copy, num_descr* removed) {
  // Both input lists go back to their pool, and PI_link is cleared so that the next justification
  // cannot walk returned cells.
  spool_PI_list(PI_link);
  PI_link = nullptr;
  if (copy != nullptr) spool_PI_list(copy);
  release_jfront();
  zap_jfront();
  give_back(removed);
}

bool holds_state_element(const double_link* l) {
  // A gate up to no_comp is logic and not an input, so a vector alone cannot set it.
  for (; l != nullptr; l = l->next)
    if (l->gate >= 1 && l->gate <= no_comp) return true;
  return false;
}

void set_all_values(double_link* l, int v) {
  for (; l != nullptr; l = l->next) l->value = static_cast<int16_t>(v);
}

void values_from_gates(double_link* l) {
  for (; l != nullptr; l = l->next) l->value = G(l->gate)->values[0];
}

void try_set_reset(num_descr* list, int index) {
  for (const num_descr* n = list; n != nullptr; n = n->next) {
    // Tested afresh for each flip-flop, since a vector applied for an earlier one may have
    // initialised this one too.
    if (sim_get_el_out_active_state(n->number) != 2) continue;
    target = fanin(n->number, index);
    // Set and reset act at 0 on the gate: the line is driven to 0 and then released to 1.
    process_set_reset(0, 1);
  }
}

// Class 5 has logic on both pins, so its set is tried first and its reset last, for those still X.
// Classes 1 and 2 have only one usable pin each.
void justified_pulses() {
  try_set_reset(ff_control5, kSet);
  try_set_reset(ff_control1, kReset);
  try_set_reset(ff_control2, kSet);
  try_set_reset(ff_control5, kReset);
}

// Pulses input number `number` (1-based): active value, vector, inactive
// value, vector.
void pulse_input(int number, int active) {
  const int pos = number - 1;
  // Covers flip-flops with no recorded input, for which no vector is spent.
  if (number == 0 || pos >= nbr_PI + 4) return;
  set_input_char(pos, active);
  atg_apply_vector();
  // The pulse ends at the inactive level, so the pin does not hold the flip-flop during later
  // vectors.
  set_input_char(pos, 1 - active);
  atg_apply_vector();
}

}  // namespace

// ---- shared services ----

void set_input_char(int pos, int value) {
  if (pos < 0 || pos >= nbr_PI + 4) return;
  atg_put_vec_char(pos, static_cast<char>('0' + value));
  // Clocks joined to this input must follow it, or the vector would hold differing values for
  // them.
  if (join_flag_array != nullptr && pos < in_pin_count + 4 && join_flag_array[pos])
    natg_assign_join_clocks(no_comp + 1 + pos, value, nullptr, 0);
}

// Copies gate and value into new cells that the caller must spool. process_set_reset needs this
// because its second justification overwrites the values in PI_link.
double_link* replicate_PI_list(double_link* list) {
  double_link* head = nullptr;
  double_link* tail = nullptr;
  for (const double_link* l = list; l != nullptr; l = l->next) {
    double_link* c = alloc_double_link();
    c->gate = l->gate;
    c->value = l->value;
    c->next = nullptr;
    c->previous = tail;
    if (tail != nullptr) tail->next = c;
    else head = c;
    tail = c;
  }
  return head;
}

// ---- classification ----

void classify_flip_flops() {
  // The classes and lists are built once per run; a later call (the
  // full-scan loop asks again) finds them made.
  static bool classified = false;
  // A call made while there are no flip-flops does not set the mark, so a later call can still
  // build the lists.
  if (ff_count == 0 || classified) return;
  classified = true;
  for (int g = 1; g <= no_comp; ++g) {
    const int type = G(g)->type;
    if (type != DLATCH && type != DFF1) continue;
    flip_flop_rec* f = ff_rec(g);
    if (f == nullptr) continue;
    const int set = fanin(g, kSet), reset = fanin(g, kReset);
    int cls = SR_control[kind_of(set)][kind_of(reset)];
    // Cleared for each flip-flop because the walk back to a source leaves its inversions here, and
    // link_SR_pin derives the resting level from it even for a direct connection.
    inversion_count = 0;
    switch (cls) {
      // One pin is on a supply and the other on logic, which is followed to its source. For class
      // 1, a reset fed by an input through one inverter becomes class 3, active at 1; a supply
      // source gives class 0, and a logic source keeps the class.
      case 1: case 2: {
        const int index = cls == 1 ? kReset : kSet;
        const int src = find_set_reset_source(fanin(g, index));
        const int k = kind_of(src);
        if (k == 0) {
          cls = 0;
        } else if (k == 2) {
          cls = cls == 1 ? 3 : 4;
          record_input(*f, index, src, inversion_count);
        }
        break;
      }
      case 3: case 6:
        // Connected directly to an input, so active at 0 with no inversion to add.
        record_input(*f, kReset, reset, 0);
        break;
      case 4: case 7:
        record_input(*f, kSet, set, 0);
        break;
      case 8:
        record_input(*f, kSet, set, 0);
        inversion_count = 0;
        record_input(*f, kReset, reset, 0);
        break;
      case 5: {
        const int s = find_set_reset_source(set);
        const int sk = kind_of(s);
        if (sk == 2) record_input(*f, kSet, s, inversion_count);
        // Set and reset have separate paths; without this the inversions of the set path would
        // falsify the polarity of the reset input.
        inversion_count = 0;
        const int r = find_set_reset_source(reset);
        const int rk = kind_of(r);
        if (rk == 2) record_input(*f, kReset, r, inversion_count);
        // Looked up again with the kinds of the sources: set from an input (2) and reset from a
        // supply (0) turns class 5 into [2][0] = 4.
        cls = SR_control[sk][rk];
        break;
      }
      default:
        break;
    }
    f->ff_class = static_cast<int16_t>(cls);
    add_to_class(g, cls);
  }
}

// ---- the uninitialised list ----

int uninit_check() {
  int n = 0;
  for (int i = 0; i < ff_count && flip_flop_array != nullptr; ++i) {
    const int g = flip_flop_array[i].gate;
    const int type = g >= 1 && g <= no_comp ? G(g)->type : 0;
    if (type == RAM || type == MPRAM || type == MEMCELL) continue;
    if (sim_get_el_out_active_state(g) == 2) ++n;
  }
  return n;
}

void print_uninitialized_ff_list() {
  int n = 0;
  for (int i = 0; i < ff_count && flip_flop_array != nullptr; ++i) {
    const int g = flip_flop_array[i].gate;
    const int type = g >= 1 && g <= no_comp ? G(g)->type : 0;
    if (type == RAM || type == MPRAM || type == MEMCELL) continue;
    if (sim_get_el_out_active_state(g) != 2) continue;
    if (++n == 1) std::fputs("\n\t\tUNINITIALIZED FLIP-FLOP LIST\n\n", stdout);
    // Only the first ten are named; the rest appear as a number, so 14 give ten lines and
    // "additional 4".
    if (n <= 10) std::printf(" %2d. %s (Element number %d)\n", n, sim_get_el_name(g), g);
  }
  if (n == 0) std::fputs("\n\t\tALL FLIP-FLOPS INITIALIZED\n\n", stdout);
  else if (n > 10) std::printf("     There were an additional %d uninitialized flip-flops.\n\n", n - 10);
  else std::fputs("\n", stdout);
}

// ---- the strategies ----

void second_try(num_descr* list, int selector) {
  for (const num_descr* n = list; n != nullptr; n = n->next) {
    if (sim_get_el_out_active_state(n->number) != 2) continue;
    const flip_flop_rec* f = ff_rec(n->number);
    if (f == nullptr) continue;
    if (selector == 2) pulse_input(f->set_input, f->set_value);
    else pulse_input(f->reset_input, f->reset_value);
  }
}

void initialize_with_clock(num_descr* list) {
  for (const num_descr* n = list; n != nullptr; n = n->next) {
    const int g = n->number;
    if (sim_get_el_out_active_state(g) != 2) continue;
    const int ck = fanin(g, kClock);
    if (kind_of(ck) == 1) {
      inversion_count = 0;
      // The clock comes from logic with no input or supply behind it, so there is no pin to
      // toggle.
      if (kind_of(find_set_reset_source(ck)) == 1) continue;
    }
    inversion_count = 0;
    int src;
    // Clocking in an X would initialise nothing, so the data line must first be brought to 0 or 1;
    // either value will do.
    if (sim_get_el_pin_active_state(g, 2) == 2) {
      src = find_set_reset_source(ck);
      target = fanin(g, kData);
      try_harder = 1;
      // process_data_line may change inversion_count, which belongs to the clock path found just
      // above and decides the clock levels below, so it is kept across the call.
      const int parity = inversion_count;
      const bool ok = process_data_line(0) != 0 || process_data_line(1) != 0;
      inversion_count = parity;
      // A justified value need not have reached the pin, so the simulated data pin is looked at
      // again before a clock is spent.
      if (!ok || sim_get_el_pin_active_state(g, 2) == 2) continue;
    } else {
      src = find_set_reset_source(ck);
    }
    const clock_input_rec* clk = implicit_clock_flag ? get_clk_ptr(src) : nullptr;
    if (clk != nullptr) {
      const int pos = position_of(src);
      // With implicit clocks one vector holding the clock's first character replaces the two
      // levels written below.
      if (pos >= 0) atg_put_vec_char(pos, clk->first);
      atg_apply_vector();
      continue;
    }
    const int pos = position_of(src);
    if (src <= no_comp || pos < 0 || pos >= nbr_PI + 4) continue;
    // The clock needs its resting level before the edge. That vector is saved if the input already
    // has the level and at least two vectors exist. With inversion_count 1 the input goes 1, then
    // 0, which is 0, then 1 at the gate.
    if (atg_get_vec_char(pos) != '0' + inversion_count || vector_count < 2) {
      set_input_char(pos, inversion_count);
      atg_apply_vector();
    }
    set_input_char(pos, 1 - inversion_count);
    atg_apply_vector();
  }
}

void circuit_RESET() {
  if (ff_count < 1 || uninit_check() == 0) return;
  // All known set and reset inputs go to rest first, so that none overrides the pulse given to
  // another. No vector is applied here; the values travel with the next one.
  for (const pin_cond* p = SR_PI_pin_nbr; p != nullptr; p = p->next)
    if (p->object >= 1) set_input_char(p->object - 1, p->value);
  for (int i = 0; i < ff_count && flip_flop_array != nullptr; ++i) {
    const flip_flop_rec& f = flip_flop_array[i];
    if (sim_get_el_out_active_state(f.gate) != 2) continue;
    switch (f.ff_class) {
      // Class 8 has both pins on inputs and is reset here; its set input gets a turn later through
      // second_try.
      case 3: case 6: case 8: pulse_input(f.reset_input, f.reset_value); break;
      case 4: case 7: pulse_input(f.set_input, f.set_value); break;
      default: break;
    }
  }
  try_harder = 1;
  justified_pulses();
  if (uninit_check() == 0) return;
  get_toggle_tests_for_pscan_chain();
  if (uninit_check() == 0) return;
  num_descr** const passes[4] = {&ff_control0, &ff_control1, &ff_control2, &ff_control5};
  for (num_descr** list : passes) {
    const int before = vector_count;
    initialize_with_clock(*list);
    // The first pass may have given known outputs to flip-flops that feed others, so those skipped
    // for an X data line get another chance.
    if (vector_count != before) initialize_with_clock(*list);
    if (uninit_check() == 0) return;
    // The pulses are repeated only if the pass applied vectors; otherwise the state is unchanged
    // and they would achieve no more than before.
    if (vector_count != before) {
      second_try(ff_control8, 2);
      second_try(ff_control7, 2);
      second_try(ff_control6, 3);
      second_try(ff_control4, 2);
      second_try(ff_control3, 3);
      justified_pulses();
    }
  }
  if (uninit_check() > 0) get_toggle_tests_for_pscan_chain();
}

// ---- single-gate justifications ----

void process_set_reset(int value, int flag) {
  if (target < 0 || target >= no_gate) return;
  zap_gate_buf();
  imply_value(target, value);
  generate_consis_s();
  create_PI_list();
  release_jfront();
  num_descr* removed = nullptr;
  double_link* copy = nullptr;
  FAIL = 0;
  if (holds_state_element(PI_link)) {
    if (!try_harder) return justification_cleanup(copy, removed);
    removed = propagate_DFF_values();
    // The value rests on state elements alone, with no input left to assign.
    if (PI_link == nullptr) return justification_cleanup(copy, removed);
  }
  set_all_values(PI_link, 0);
  consistency();
  if (FAIL) return justification_cleanup(copy, removed);
  copy = replicate_PI_list(PI_link);
  // The values must be saved before the gate buffer is cleared for the opposite value; the copy
  // becomes the first vector.
  values_from_gates(copy);
  zap_gate_buf();
  imply_value(target, 1 - value);
  // The flip-flops taken out of the input list have to feed their values into the cleared buffer
  // again.
  for (const num_descr* n = removed; n != nullptr; n = n->next) propagate_value(n->number);
  if (FAIL) return justification_cleanup(copy, removed);
  set_all_values(PI_link, 0);
  consistency();
  if (FAIL) return justification_cleanup(copy, removed);
  if (make_vector_from_PI_list(copy)) atg_apply_vector();
  if (flag) {
    values_from_gates(PI_link);
    if (make_vector_from_PI_list(PI_link)) atg_apply_vector();
  }
  justification_cleanup(copy, removed);
}

// Returns 1 when value could be justified on target. This does not promise that a vector was
// applied, which is why initialize_with_clock checks the pin afterwards.
int process_data_line(int value) {
  if (target < 0 || target >= no_gate) return 0;
  zap_gate_buf();
  imply_value(target, value);
  generate_consis_s();
  create_PI_list();
  num_descr* removed = nullptr;
  FAIL = 0;
  if (holds_state_element(PI_link)) {
    removed = propagate_DFF_values();
    for (const num_descr* n = removed; n != nullptr; n = n->next)
      if (sim_get_el_out_active_state(n->number) != 2) propagate_value(n->number);
    if (PI_link == nullptr || FAIL) {
      justification_cleanup(nullptr, removed);
      return 0;
    }
  }
  set_all_values(PI_link, 0);
  // The data line itself is the goal: an assignment that only avoids clashes
  // but leaves the line X would be applied without initialising anything.
  consistency(target);
  if (FAIL || G(target)->values[1] != value) {
    justification_cleanup(nullptr, removed);
    return 0;
  }
  values_from_gates(PI_link);
  if (make_vector_from_PI_list(PI_link)) atg_apply_vector();
  justification_cleanup(nullptr, removed);
  return 1;
}

// Drives the clock pin of g to value: directly if an input feeds it, otherwise by justifying the
// clock line. The caller's target is saved and restored around this.
void gate_gen(int g, int value) {
  try_harder = 1;
  zap_gate_buf();
  const int saved = target;
  target = fanin(g, kClock);
  num_descr* removed = nullptr;
  const int pos = position_of(target);
  if (is_input_gate(target) && pos < nbr_PI + 4) {
    insert_into_PI_list(target, 0);
    PI_link->value = static_cast<int16_t>(value);
    set_input_char(pos, value);
    atg_apply_vector();
  } else if (target > 0) {
    imply_value(target, value);
    generate_consis_s();
    create_PI_list();
    if (!scan_flag) sort_DIRAD_PIs();
    inputs_assignable = 1;
    for (double_link* l = PI_link; l != nullptr; l = l->next) {
      const int p = position_of(l->gate);
      if (is_input_gate(l->gate) && p < nbr_PI + 4) {
        const int v = G(l->gate)->values[0];
        const char c = atg_get_vec_char(p);
        // An implied 0 or 1 wins, then the input's present character, then X. An input with no
        // implied value and '1' in the vector thus starts from 1, which keeps the vector close to
        // the last one.
        l->value = static_cast<int16_t>(v == 0 || v == 1 ? v : c == '0' || c == '1' ? c - '0' : 2);
      } else {
        inputs_assignable = 0;
        l->value = static_cast<int16_t>(fetch_value(l->gate));
      }
    }
    if (!inputs_assignable) removed = propagate_DFF_values();
    // Tested after propagate_DFF_values; unless the flag is 1 here, no vector is applied and the
    // clock stays as it was.
    if (inputs_assignable == 1 && PI_link != nullptr) {
      FAIL = 0;
      consistency();
      if (!FAIL) {
        for (double_link* l = PI_link; l != nullptr; l = l->next) {
          const int v = G(l->gate)->values[0];
          // A vector needs a definite level, so an input left at X is written as 0.
          l->value = static_cast<int16_t>(v == 1 ? 1 : 0);
          const int p = position_of(l->gate);
          if (is_input_gate(l->gate) && p < nbr_PI + 4) set_input_char(p, l->value);
        }
        atg_apply_vector();
      }
    }
  }
  target = saved;
  justification_cleanup(nullptr, removed);
}

// Gives the clock pin a 0 to 1 edge. From 1 or X it is first brought to 0, and if that fails there
// can be no edge, so the 1 is not attempted; a pin already at 0 needs just the second step.
void clock_gen(int g) {
  const int ck = sim_get_el_pin_active_state(g, 3);
  if (ck == 1 || ck == 2) {
    gate_gen(g, 0);
    if (sim_get_el_pin_active_state(g, 3) != 0) return;
  }
  gate_gen(g, 1);
}
