// The fault stage of a delta's good events (see sim_fault_goods.h).
#include "sim/kernel/sim_fault_goods.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/xpt/xpt_invariant.h"
#include "sim/kernel/sim_fanout_update.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_fault_zone.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"

namespace {

// Per element: its first origin's address once every origin of it was
// found quiet, else null. Keyed by the address, so that an element whose
// origins are made anew is looked at again. The address with its lowest
// bit set (kDormant) notes an element none of whose origins is simulated
// but which was not found quiet: it fails the quiet comparison, and
// sim_el_origins_dormant takes it as quiet origins are (those are dormant
// too). The address of one of its origins with the next bit set (kLive)
// notes an origin last found simulated, which the tests of dormant and
// quiet origins look at before they walk the origins: it is checked before
// use, and while its fault is simulated the element is neither dormant nor
// quiet, however many of its origins before it have dropped. It fails the
// quiet comparison too.
std::vector<const fault_origin*> quiet;
constexpr uintptr_t kDormant = 1;
constexpr uintptr_t kLive = 2;
static_assert(alignof(fault_origin) > (kDormant | kLive));

bool origin_quiet(const fault_origin& o) {
  return !sim_fault_is_simulated(o.status) && o.pending == nullptr && o.faulty_output == o.new_faulty_output;
}

// Whether note q (quiet[e] of element el) names an origin of el whose
// fault is simulated now.
inline bool live_note(const sim_el& el, const fault_origin* q) {
  const auto v = reinterpret_cast<uintptr_t>(q);
  if ((v & kLive) == 0) return false;
  const uintptr_t offset = (v & ~kLive) - reinterpret_cast<uintptr_t>(el.faults);
  return offset < static_cast<uintptr_t>(el.fault_count) * sizeof(fault_origin) &&
         sim_fault_is_simulated(el.faults[offset / sizeof(fault_origin)].status);
}

// The note of origin o, found simulated.
inline const fault_origin* live(const fault_origin& o) {
  return reinterpret_cast<const fault_origin*>(reinterpret_cast<uintptr_t>(&o) | kLive);
}

// Looks at the origins of element e (one at least): true, and remembered,
// when all are quiet. An origin found simulated is noted (kLive).
[[gnu::noinline]] bool note_quiet(const sim_el& el, size_t e) {
  const bool noted = e < quiet.size();
  if (noted && live_note(el, quiet[e])) return false;
  for (int k = 0; k < el.fault_count; ++k) {
    const fault_origin& o = el.faults[k];
    if (origin_quiet(o)) continue;
    if (noted && sim_fault_is_simulated(o.status)) quiet[e] = live(o);
    return false;
  }
  if (noted) quiet[e] = el.faults;
  return true;
}

// Makes `quiet` cover every element; called before the elements are
// looked at, so that holds_machines reads it unchecked.
inline void cover_elements() {
  const size_t n = static_cast<size_t>(element_count) + 1;
  if (quiet.size() < n) quiet.resize(n, nullptr);
}

// Whether element e holds a faulty machine.
inline bool holds_machines(const sim_el& el, size_t e) {
  if (el.effects != nullptr) return true;
  if (el.fault_count == 0) return false;
  if (quiet[e] == el.faults) return false;
  return !note_quiet(el, e);
}

// holds_machines with `quiet` read through q (its data, which no update
// moves): an element without effects whose origins are remembered quiet,
// or without origins (null, and not yet remembered), is told by one
// comparison; any other takes the whole test.
inline bool holds_machines(const sim_el& el, size_t e, const fault_origin* const* q) {
  // One test for both: no effect, and the origins remembered quiet.
  if ((reinterpret_cast<uintptr_t>(el.effects) | (reinterpret_cast<uintptr_t>(q[e]) ^
                                                  reinterpret_cast<uintptr_t>(el.faults))) == 0)
    return false;
  return holds_machines(el, e);
}

// The driver's faults whose new output waited for this good event take it.
void bring_driver_up_to_date(sim_el& el) {
  for (int k = 0; k < el.fault_count; ++k) {
    fault_origin& o = el.faults[k];
    if (o.pending == nullptr) o.faulty_output = o.new_faulty_output;
  }
  for (fault_effect* x = el.effects; x != nullptr; x = x->next)
    if (x->pending == nullptr) PropogateNewOutVal(x);
}

// The model's arrays and `quiet`'s data stay where they are during the
// stage, but for the interrupt handler's commands: taken once (and again
// after the handler), so that neither an event nor a fanout passed over
// reloads them.
struct stage_arrays {
  sim_el* els;
  const sim_net* nets;
  const fault_origin* const* q;
};
inline stage_arrays current_arrays() { return {el_array, net_array, quiet.data()}; }

// The updates of the fanouts of net n. Where the driver holds a faulty
// machine, it is brought up to date and every fanout is updated (nothing
// is fetched ahead here: walking the index tables to fetch their effects
// cost more than the updates waited). Otherwise only the fanouts holding a machine are
// updated (each tested just before its turn, since an update adds effects
// to its own element only), and the others, with `count_down`, have their
// pending fault input count lowered.
template <void (*update)(int element, int pin, int net), bool count_down>
[[gnu::always_inline]] inline void update_fanouts(const sim_net& net, int n, const stage_arrays& at) {
  sim_el* const els = at.els;
  const sim_net_conn* const conn = net.conn;
  const int fanouts = net.fanouts;
  const fault_origin* const* const q = at.q;
  const int d = net.drivers ? conn[fanouts].el : 0;
  if (d <= 0 || !holds_machines(els[d], static_cast<size_t>(d), q)) {
    // Most fanouts hold no machine: theirs is the path laid out straight
    // (the test of holds_machines with q, split so that its first part
    // alone decides for them).
    for (const sim_net_conn *c = conn, *const end = conn + fanouts; c != end; ++c) {
      const auto e = static_cast<size_t>(c->el);
      sim_el& E = els[e];
      if ((reinterpret_cast<uintptr_t>(E.effects) |
           (reinterpret_cast<uintptr_t>(q[e]) ^ reinterpret_cast<uintptr_t>(E.faults))) != 0) [[unlikely]] {
        if (holds_machines(E, e)) {
          update(c->el, c->pin, n);
          continue;
        }
      }
      if (count_down && E.pending_fault_events > 0) --E.pending_fault_events;
    }
    return;
  }
  bring_driver_up_to_date(el_array[d]);
  sim_fanout_updates_begin();
  for (int i = 0; i < net.fanouts; ++i) update(net.conn[i].el, net.conn[i].pin, n);
}

// A dead net: its fanout elements' pending fault input counts still fall.
void skip_dead(const sim_net& net) {
  for (int i = 0; i < net.fanouts; ++i) {
    sim_el& el = el_array[net.conn[i].el];
    if (el.pending_fault_events > 0) --el.pending_fault_events;
  }
}

// Whether element el holds a faulty machine, reading only (the checks).
bool holds_machines_now(const sim_el& el) {
  if (el.effects != nullptr) return true;
  for (int k = 0; k < el.fault_count; ++k)
    if (!origin_quiet(el.faults[k])) return true;
  return false;
}

// The check of a good event whose fanouts gained no pending fault event:
// neither its net's driver nor a fanout holds a faulty machine when the
// stage reaches it (else the zone missed a reader of the counts).
[[maybe_unused]] bool outside_the_machines(const sim_net& net) {
  const int d = net.drivers && net.conn != nullptr ? net.conn[net.fanouts].el : 0;
  if (d >= 1 && d <= element_count && holds_machines_now(el_array[d])) return false;
  for (int i = 0; net.conn != nullptr && i < net.fanouts; ++i) {
    const int e = net.conn[i].el;
    if (e >= 1 && e <= element_count && holds_machines_now(el_array[e])) return false;
  }
  return true;
}

}  // namespace

namespace {

// sim_fault_goods_fast for one setting of only_counted.
template <bool only_counted>
void goods_fast(event_link* goods) {
  stage_arrays at = current_arrays();
  for (event_link* e = goods; e != nullptr;) {
    event_link* const next = e->next;
    const int n = e->net;
    const sim_net& net = at.nets[n];
    if (only_counted && !sim_good_event_counted(e))
      KYP_INVARIANT(outside_the_machines(net), "a good event outside the zone reaches no faulty machine");
    else if (net.dead) skip_dead(net);
    else update_fanouts<internal_net_fast, true>(net, n, at);
    e->next = event_link_pool;
    event_link_pool = e;
    if (sim_interrupt_trapped_flag) [[unlikely]] {
      sim_run_links.interrupt_handler();
      cover_elements();
      at = current_arrays();
    }
    e = next;
  }
}

}  // namespace

void sim_fault_goods_fast(event_link* goods, bool only_counted) {
  cover_elements();
  if (only_counted) goods_fast<true>(goods);
  else goods_fast<false>(goods);
}

void sim_fault_goods_acc(const event_link* e) {
  cover_elements();
  const sim_net& net = net_array[e->net];
  if (net.dead) skip_dead(net);
  else update_fanouts<internal_net_acc, false>(net, e->net, current_arrays());
}

void sim_fault_goods_solve(const event_link* e) {
  cover_elements();
  const sim_net& net = net_array[e->net];
  if (net.dead) return;
  for (int i = 0; i < net.fanouts; ++i) {
    const int k = net.conn[i].el;
    sim_el& E = el_array[k];
    if (E.pending_fault_events == 0) continue;
    if (holds_machines(E, static_cast<size_t>(k))) solve_net(k);
    else E.pending_fault_events = 0;
  }
}

void sim_quiet_origins_forget() {
  std::vector<const fault_origin*>().swap(quiet);
  sim_fault_zone_forget();
}

void sim_quiet_origins_forget(int el) {
  if (el >= 0 && static_cast<size_t>(el) < quiet.size()) quiet[static_cast<size_t>(el)] = nullptr;
  if (el >= 1 && el <= element_count) sim_fault_zone_mark_holder(&el_array[el]);
}

bool sim_el_origins_dormant(const sim_el& el, int e) {
  if (el.fault_count == 0) return true;
  const auto k = static_cast<size_t>(e);
  const bool noted = k < quiet.size();
  const auto faults = reinterpret_cast<uintptr_t>(el.faults);
  if (noted && (reinterpret_cast<uintptr_t>(quiet[k]) & ~kDormant) == faults) return true;
  if (noted && live_note(el, quiet[k])) return false;
  for (int i = 0; i < el.fault_count; ++i)
    if (sim_fault_is_simulated(el.faults[i].status)) {
      if (noted) quiet[k] = live(el.faults[i]);
      return false;
    }
  if (noted) quiet[k] = reinterpret_cast<const fault_origin*>(faults | kDormant);
  return true;
}

bool sim_el_holds_machines(int e) {
  cover_elements();
  return holds_machines(el_array[e], static_cast<size_t>(e));
}

void sim_each_machine_holder(void (*visit)(sim_el&)) {
  cover_elements();
  sim_el* const els = el_array;
  const int count = element_count;
  for (int e = 1; e <= count; ++e) {
    sim_el& el = els[e];
    if ((el.fault_count > 0 || el.effects != nullptr) && holds_machines(el, static_cast<size_t>(e))) visit(el);
  }
}
