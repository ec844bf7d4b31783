// Fanout update in fault simulation (see sim_fanout_update.h).
#include "sim/kernel/sim_fanout_update.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_fault_eval_inline.h"
#include "sim/kernel/sim_fault_goods.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_fe_pool.h"

namespace {

using sim_fault_eval_detail::gate_shape;
using sim_fault_eval_detail::shape_of_gate;

// An update indexes the driver's effects in driver_table when the fanout
// element has at least this many effects (sim_fanout_index_driver_from).
int driver_index_from = kDriverIndexFrom;

// Step marks of one update. An origin's mark is kOriginOpen between
// updates (as the fault list is loaded): an update marks handled only the
// origins it meets through their effects, and the walk over the origins
// that reads the marks sets each one open again as it passes it, so that
// no walk has to open them first.
constexpr uint8_t kOriginOpen = 0;   // an origin not yet handled
constexpr uint8_t kDriverOpen = 1;   // a record of the driver not yet matched
constexpr uint8_t kFanoutOpen = 2;   // a record of the fanout element not yet handled
constexpr uint8_t kHandled = 3;

// The driver's fault effects by fault, for the update of one fanout: a
// small hash table keyed by fault id (open addressing, at most half full),
// filled from the driver's list in the walk that marks it, so that finding
// the driver's effect of a fault costs neither a walk of its list nor a
// read of the fault's origin. A fault on the list twice keeps its last
// effect, as an array indexed by fault would. Each filling takes a new
// stamp, and a slot holding another stamp is empty: the slots an update
// filled need no clearing after it.
struct driver_slot {
  fault_id fault;
  fault_effect* effect;
  uint32_t stamp;  // the filling that entered the slot (0: none yet)
};
std::vector<driver_slot> driver_table(64, driver_slot{0, nullptr, 0});
int driver_shift = 58;      // 64 - log2(driver_table.size())
uint32_t driver_stamp = 0;  // the stamp of the latest filling

inline size_t driver_home(fault_id f, int shift) { return static_cast<size_t>((f * 0x9E3779B97F4A7C15ull) >> shift); }

// Makes driver_table twice as large and enters the current filling's slots
// again.
void grow_driver_table() {
  std::vector<driver_slot> old(driver_table.size() * 2, driver_slot{0, nullptr, 0});
  old.swap(driver_table);
  --driver_shift;
  const size_t mask = driver_table.size() - 1;
  for (const driver_slot& s : old) {
    if (s.stamp != driver_stamp) continue;
    size_t i = driver_home(s.fault, driver_shift);
    while (driver_table[i].stamp == driver_stamp) i = (i + 1) & mask;
    driver_table[i] = s;
  }
}

// Marks D's effects open and enters them in driver_table. The walk also
// marks the fanout element's effects from `scout` on open, as many as D has:
// the two lists' links are then loaded side by side, and step 4's walk of
// the fanout's list finds them on their way.
void index_driver(sim_el* D, fault_effect* scout, uint8_t scout_mark) {
  // A new stamp empties every slot; when the stamps wrap around, the slots
  // are emptied by hand once.
  if (++driver_stamp == 0) {
    for (driver_slot& s : driver_table) s.stamp = 0;
    driver_stamp = 1;
  }
  const uint32_t stamp = driver_stamp;
  // The table's address, size and shift are held in locals: the marks
  // written below are bytes, which the compiler must assume may change the
  // vectors' own pointers, so that it would read them again per effect.
  driver_slot* table = driver_table.data();
  size_t mask = driver_table.size() - 1;
  int shift = driver_shift;
  size_t n = 0;  // the slots filled
  for (fault_effect* y = D->effects; y != nullptr;) {
    fault_effect* const next = y->next;
    if (next != nullptr) __builtin_prefetch(next);
    if (scout != nullptr) {
      scout->first.step_mark = scout_mark;
      scout = scout->next;
    }
    y->first.step_mark = kDriverOpen;
    const fault_id f = y->id;
    size_t i = driver_home(f, shift);
    while (table[i].stamp == stamp && table[i].fault != f) i = (i + 1) & mask;
    if (table[i].stamp != stamp && ++n * 2 > mask + 1) {
      table[i] = driver_slot{f, y, stamp};
      grow_driver_table();
      table = driver_table.data();
      mask = driver_table.size() - 1;
      shift = driver_shift;
      y = next;
      continue;
    }
    table[i] = driver_slot{f, y, stamp};
    y = next;
  }
}

// The driver whose effects driver_table holds, for the updates of the
// fanouts of one good event's net (null: none): its list stays as it is
// while they run, but for an update of the driver itself, so that the
// table is filled once per net instead of once per fanout. Its list's
// head and length when the table was filled are checked as well.
struct indexed_list {
  const sim_el* driver = nullptr;
  const fault_effect* head = nullptr;
  int count = 0;
};
indexed_list indexed_driver;

// Whether driver_table holds D's effects as they are now.
bool driver_indexed(const sim_el* D) {
  return indexed_driver.driver == D && indexed_driver.head == D->effects &&
         indexed_driver.count == sim_fe_index_count(D);
}

// The table index_driver filled, read by step 4 of an update: its address,
// mask, shift and stamp, taken once (see index_driver).
struct driver_view {
  const driver_slot* table = driver_table.data();
  size_t mask = driver_table.size() - 1;
  int shift = driver_shift;
  uint32_t stamp = driver_stamp;

  // D's effect of f entered by index_driver, or null.
  fault_effect* effect_of(fault_id f) const {
    for (size_t i = driver_home(f, shift);; i = (i + 1) & mask) {
      const driver_slot& s = table[i];
      if (s.stamp != stamp) return nullptr;
      if (s.fault == f) return s.effect;
    }
  }
};

// Fetches ahead, along a list of effects that a walk follows, what reading
// each wanted effect's fault status waits for: two dependent misses (the
// fault's element, then its origin). The effects kElementAhead places ahead
// of the walk's have their fault's element fetched, those kOriginAhead
// ahead then their origin. The walk may remove at most the effect it is
// at, so both stay ahead of it on the list.
template <class Wanted>
class status_ahead {
 public:
  status_ahead(const fault_effect* head, Wanted wanted) : wanted_(wanted), near_(head), far_(head) {
    if (head == nullptr) return;  // an empty list (the commonest): both scouts at its end
    for (int k = 0; k < kOriginAhead && near_ != nullptr; ++k) near_ = near_->next;
    for (int k = 0; k < kElementAhead; ++k) step_far();
  }
  // One step of the walk.
  void step() {
    step_far();
    if (near_ != nullptr) {
      if (wanted_(near_)) {
        const sim_el& at = el_array[fault_id_element(near_->id)];
        if (at.faults != nullptr) __builtin_prefetch(at.faults + fault_id_origin_index(near_->id));
      }
      near_ = near_->next;
    }
  }

 private:
  static constexpr int kElementAhead = 8, kOriginAhead = 4;
  void step_far() {
    if (far_ == nullptr) return;
    if (wanted_(far_)) __builtin_prefetch(&el_array[fault_id_element(far_->id)]);
    far_ = far_->next;
  }
  Wanted wanted_;
  const fault_effect* near_;
  const fault_effect* far_;
};

void mark_effects(sim_el* el, uint8_t mark) {
  for (fault_effect* x = el->effects; x != nullptr; x = x->next) x->first.step_mark = mark;
}

// A new fault effect of F (origin fo) at E for value v arriving on pin P:
// from fo, passed as o, when F is at E, else (o null) from E's good
// machine before this delta. Inline in the update's steps, whose registers
// already hold E, P and the values: a call of its own saved and restored
// them for every effect made.
[[gnu::always_inline]] inline fault_effect* create_at(sim_el* E, fault_id F, fault_origin* fo, int P, int v,
                                                     const fault_origin* o) {
  fault_effect* x = sim_get_fe_rec(F, fo, E);
  x->first.pin = static_cast<int16_t>(P);
  x->first.faulty_value = static_cast<uint8_t>(v);
  x->first.step_mark = kHandled;
  if (o != nullptr) {
    x->first.faulty_output = o->faulty_output;
    x->first.new_output = o->new_faulty_output;
    x->first.state = o->faulty_state;
  } else {
    x->first.faulty_output = sim_el_out_net(E).value;
    x->first.new_output = E->pending_output;
    x->first.state = E->saved_state;
  }
  x->pending = dummy_fault_ptr;
  sim_fe_link(E, x);
  return x;
}

// sim_evaluate_fe in fast mode, the evaluation inline: the fast update
// makes most of the evaluations of a fault run.
[[gnu::always_inline]] inline fault_effect* evaluate_inline(const gate_shape& g, sim_el* E, fault_effect* x,
                                                            fault_effect* prev, bool diverged) {
  fault_origin* const fo = sim_get_foa(x->id);
  if (!sim_fault_is_simulated(fo->status)) return x;
  return sim_evaluate_fe_fast_inline(g, E, x, prev, diverged, fo);
}

// evaluate_inline for an effect x just made at the head of E's list, whose
// fault's origin fo the caller has at hand. The status is read again: the
// new effect may have met the memory limit, whose repartition drops faults.
[[gnu::always_inline]] inline void evaluate_new(const gate_shape& g, sim_el* E, fault_effect* x, fault_origin* fo) {
  if (sim_fault_is_simulated(fo->status)) sim_evaluate_fe_fast_inline(g, E, x, nullptr, true, fo);
}

// Steps 2 to 8 of the fast update; `evaluate` at E's last input change of
// the delta in fast mode, else (accurate mode, or an earlier change) the
// values are only placed. The caller has fetched E's effects ahead
// (update_fanouts does, one fanout before).
template <bool evaluate>
void update(sim_el* E, int P, sim_net& N) {
  const int e = sim_el_number(E);
  sim_el* D = nullptr;
  int d_num = 0;
  if (N.drivers && N.conn[N.fanouts].el > 0) {
    d_num = N.conn[N.fanouts].el;
    D = &el_array[d_num];
  }
  // The driver's effects take their open mark here (in the walk that
  // indexes them when the driver is not E itself and E has effects enough
  // to look up; for fewer, step 4 looks each fault up in D's own list or
  // table, which costs less than indexing every effect of D). An index
  // filled for an earlier fanout of the net is taken whatever E's count.
  const bool lookups = D != nullptr && D != E && D->effects != nullptr && E->effects != nullptr;
  const bool reused = lookups && driver_indexed(D);
  const bool indexed = lookups && (reused || sim_fe_index_count(E) >= driver_index_from);
  const bool self = D == E;
  if (self) indexed_driver.driver = nullptr;  // this update changes D's list
  // The origins of D (step 6) and of E (step 9) are marked and walked only
  // where a fault of them is simulated: the steps pass over the others, and
  // nothing makes a fault simulated again during an update. D's are marked
  // (in step 4) only where step 6 walks them, E's (in steps 4 and 5) only
  // where step 9 does, which sets them open again; when E drives its own
  // input, D's origins are E's, and step 6 passes over them.
  const bool d_origins = D != nullptr && !sim_el_origins_dormant(*D, d_num);
  const bool d_marks = d_origins && !self;
  const bool e_marks = evaluate && !sim_el_origins_dormant(*E, e);
  if (D != nullptr) {
    if (indexed && !reused) {
      index_driver(D, E->effects, kFanoutOpen);
      indexed_driver = {D, D->effects, sim_fe_index_count(D)};
    } else {
      mark_effects(D, kDriverOpen);
    }
  }
  // The driver's table as index_driver left it (read only when indexed).
  const driver_view driver;
  // E's effects take their open mark as step 4 reaches them, in the walk
  // it makes anyway (the first of them in index_driver's walk); all at once
  // when E drives its own input (step 4 then marks effects of E ahead of
  // its walk).
  if (self) mark_effects(E, kFanoutOpen);
  const int good = N.value;
  // Without evaluation the effects step 4 leaves unhandled take the new
  // good value at P in its walk (step 7): steps 5 and 6 only add effects of
  // their own, marked handled, at the head of E's list, and read neither
  // those effects nor the good value at P.
  const int pin_value = E->pins[P - 1].value;
  // E's shape, told once for the evaluations of all its effects.
  const gate_shape shape = shape_of_gate(E);

  // Step 4: E's fault effects. `open` counts those it leaves open for
  // step 8, which has nothing to do without them (the effects steps 5 and
  // 6 add are marked handled).
  fault_effect* prev = nullptr;
  int open = 0;
  for (fault_effect* x = E->effects; x != nullptr;) {
    if (x->next != nullptr) __builtin_prefetch(x->next);
    if (!self) x->first.step_mark = kFanoutOpen;
    const fault_id f = x->id;
    const int at = fault_id_element(f);
    // The fault's origin is read only when the fault sits at E or at D.
    fault_origin* o = at == e ? sim_get_foa(f) : nullptr;
    if (o != nullptr && e_marks) o->step_mark = kHandled;
    bool handled = false, diverged = false;
    if (D != nullptr && at == d_num) {
      fault_origin* fo = sim_get_foa(f);
      handled = true;
      x->first.step_mark = kHandled;
      if (d_marks) fo->step_mark = kHandled;
      if (sim_fault_is_simulated(fo->status)) {
        const int v = fo->faulty_output;
        if (AssignPinValue(x, P, v) == 0 && sim_fault_counts_on(good, v)) {
          diverge_mult(f, v, P, x->first.faulty_output, x->first.new_output, x->first.state, x);
          diverged = true;
        }
      }
    } else if (D != nullptr) {
      fault_effect* y = nullptr;
      if (indexed) {
        y = driver.effect_of(f);
      } else if (D->effects != nullptr) {
        y = sim_find_fe(D, f);
      }
      if (y != nullptr) {
        handled = true;
        x->first.step_mark = kHandled;
        y->first.step_mark = kHandled;
        const int v = y->first.faulty_output;
        const int r = AssignPinValue(x, P, v);
        if (!(o != nullptr && o->pin == P) && r == 0 && sim_fault_counts_on(good, v)) {
          diverge_mult(f, v, P, x->first.faulty_output, x->first.new_output, x->first.state, x);
          diverged = true;
        }
      }
    }
    if constexpr (!evaluate) {
      if (!handled) AssignPinValue(x, P, pin_value);
      x = x->next;
      continue;
    }
    fault_effect* next = x;
    if (handled) next = evaluate_inline(shape, E, x, prev, diverged);
    else ++open;
    if (next == x) {
      prev = x;
      x = x->next;
    } else {
      x = next;
    }
  }

  // Step 5: D's effects of faults without an effect at E.
  if (D != nullptr) {
    // The effects whose fault status the walk reads.
    status_ahead ahead(D->effects, [good](const fault_effect* y) {
      return y->first.step_mark == kDriverOpen && sim_fault_counts_on(good, y->first.faulty_output);
    });
    for (fault_effect* y = D->effects; y != nullptr; y = y->next) {
      ahead.step();
      if (y->first.step_mark != kDriverOpen) continue;
      y->first.step_mark = kHandled;
      const fault_id f = y->id;
      const int v = y->first.faulty_output;
      if (!sim_fault_counts_on(good, v)) continue;
      fault_origin* fo = sim_get_foa(f);
      if (!sim_fault_is_simulated(fo->status)) continue;
      const int at = fault_id_element(f);
      if (at == e) {
        if (fo->pin == P || fo->pin == 1 || at == d_num) continue;
        if (e_marks) fo->step_mark = kHandled;
        fault_effect* x = create_at(E, f, fo, P, v, fo);
        if (evaluate) evaluate_new(shape, E, x, fo);
      } else if (at != d_num) {
        fault_effect* x = create_at(E, f, fo, P, v, nullptr);
        if (evaluate) evaluate_new(shape, E, x, fo);
      }
    }
    // Step 6: D's own faults without an effect at E.
    for (int k = 0; d_marks && k < D->fault_count; ++k) {
      fault_origin* d = &D->faults[k];
      if (d->step_mark != kOriginOpen) {
        d->step_mark = kOriginOpen;
        continue;
      }
      if (!sim_fault_is_simulated(d->status)) continue;
      const int v = d->pin == 1 ? d->stuck_at : d->faulty_output;
      if (!sim_fault_counts_on(good, v)) continue;
      fault_effect* x = create_at(E, d->id, d, P, v, nullptr);
      if (evaluate) evaluate_new(shape, E, x, d);
    }
  }

  if constexpr (!evaluate) return;  // step 7 was done in step 4's walk
  // Step 8: evaluate the unhandled effects with the new good value at P;
  // each evaluation reads its fault's status. The walk ends after the last
  // of the `open` effects (an evaluation changes no other effect's mark).
  fault_effect* const walked = open != 0 ? E->effects : nullptr;
  status_ahead ahead(walked, [](const fault_effect* x) { return x->first.step_mark == kFanoutOpen; });
  prev = nullptr;
  for (fault_effect* x = walked; x != nullptr;) {
    ahead.step();
    fault_effect* next = x;
    if (x->first.step_mark == kFanoutOpen) {
      AssignPinValue(x, P, pin_value);
      next = evaluate_inline(shape, E, x, prev, false);
      if (--open == 0) break;
    }
    if (next == x) {
      prev = x;
      x = x->next;
    } else {
      x = next;
    }
  }
  // Step 9: E's own input faults without a fault effect.
  for (int k = 0; e_marks && k < E->fault_count; ++k) {
    fault_origin* o = &E->faults[k];
    if (o->step_mark != kOriginOpen) {
      o->step_mark = kOriginOpen;
      continue;
    }
    if (o->pin != 1 && sim_fault_is_simulated(o->status)) sim_evaluate_foa_fast_inline(shape, E, o);
  }
}

}  // namespace

void sim_fanout_index_driver_from(int from) { driver_index_from = from; }

void sim_fanout_updates_begin() { indexed_driver.driver = nullptr; }

void internal_net_fast(int element, int pin, int net) {
  sim_el* E = &el_array[element];
  if (E->pending_fault_events > 0) --E->pending_fault_events;
  const bool last = E->pending_fault_events == 0;
  if (sim_el_out_net(E).dead) return;
  if (last) update<true>(E, pin, net_array[net]);
  else update<false>(E, pin, net_array[net]);
}

void internal_net_acc(int element, int pin, int net) {
  sim_el* E = &el_array[element];
  if (sim_el_out_net(E).dead) return;
  sim_fe_index_prefetch_list(E, 1 << 14);
  update<false>(E, pin, net_array[net]);
}

void solve_net(int element) {
  sim_el* E = &el_array[element];
  E->pending_fault_events = 0;
  if (sim_el_out_net(E).dead) return;
  sim_fe_index_prefetch_list(E, 1 << 14);
  const int e = sim_el_number(E);
  // Each evaluation reads its fault's status through two dependent misses
  // (the fault's element, then its origin): the faults of the effects
  // ahead, noted before the walk (an evaluation removes at most the effect
  // it evaluates, so the k-th step of the walk meets the k-th of them),
  // have their element fetched kElementAhead steps ahead and their origin
  // kOriginAhead steps ahead.
  constexpr size_t kElementAhead = 8, kOriginAhead = 4;
  static std::vector<fault_id> ahead;
  ahead.clear();
  for (const fault_effect* x = E->effects; x != nullptr; x = x->next) {
    ahead.push_back(x->id);
    // The effect's pin record may lie on the next cache line.
    __builtin_prefetch(&x->first.pin);
  }
  ahead.resize(ahead.size() + kElementAhead, 0);
  for (size_t k = 0; k < kElementAhead; ++k) __builtin_prefetch(&el_array[fault_id_element(ahead[k])]);
  size_t step = 0;
  fault_effect* prev = nullptr;
  for (fault_effect* x = E->effects; x != nullptr; ++step) {
    __builtin_prefetch(&el_array[fault_id_element(ahead[step + kElementAhead])]);
    if (const fault_id f = ahead[step + kOriginAhead]; f != 0) {
      const sim_el& at = el_array[fault_id_element(f)];
      if (at.faults != nullptr) __builtin_prefetch(at.faults + fault_id_origin_index(f));
    }
    if (fault_id_element(x->id) == e) sim_get_foa(x->id)->step_mark = kHandled;
    fault_effect* next = sim_evaluate_fe(E, x, prev, false, sim_fault_out_rule::accurate);
    if (next == x) {
      prev = x;
      x = x->next;
    } else {
      x = next;
    }
  }
  for (int k = 0; k < E->fault_count; ++k) {
    fault_origin* o = &E->faults[k];
    if (o->step_mark != kOriginOpen) {
      o->step_mark = kOriginOpen;
      continue;
    }
    if (o->pin != 1 && sim_fault_is_simulated(o->status)) sim_evaluate_foa(E, o, sim_fault_out_rule::accurate);
  }
}
