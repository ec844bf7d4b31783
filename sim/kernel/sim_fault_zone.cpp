// The zone of the faulty machines (see sim_fault_zone.h).
#include "sim/kernel/sim_fault_zone.h"

#include <algorithm>
#include <vector>

#include "sim/kernel/sim_fault_goods.h"

namespace {

// Made anew at a collection once as many elements have joined it as
// holders since it was made as it was made with, and at least this many:
// the effects of the faults still simulated spread and converge again,
// and a zone made when they have converged holds only where they are
// then; a zone that has not doubled is kept, so that making it costs
// little next to the deltas between.
constexpr int64_t kGrownHolders = 16;

constexpr uint8_t kNetNow = SIM_ZONE_COUNT_NOW | SIM_ZONE_DRIVER_NOW | SIM_ZONE_FANOUTS_NOW;

// The model in place: its revision, arrays and counts. A zone or the
// model's facts hold for the model they were found in.
struct model_in_place {
  uint64_t revision = 0;
  const sim_el* els = nullptr;
  const sim_net* nets = nullptr;
  int element_count = -1;
  int net_count = -1;
  bool operator==(const model_in_place&) const = default;
};

model_in_place present_model() {
  return {sim_model_revision(), el_array, net_array, element_count, net_count};
}

// What the making of the zone reads from the model alone, found once per
// model (its revision and arrays): the elements with a pin that is not
// sensitive, which join every zone, and the nets with fanouts. A zone
// made anew after drops then looks at no pin of an element that holds no
// machine. At most one entry per element.
struct model_facts {
  bool known = false;
  model_in_place found_in;
  std::vector<int> insensitive;  // in element order
  int64_t nets_with_fanouts = 0;  // the placeholder net 0 aside
};

// What the zone was made for, and what joined it for the current delta.
struct zone_store {
  bool made = false;
  model_in_place made_in;
  int64_t outside = 0;  // nets with fanouts that do not count (the placeholder net 0 aside)
  int64_t origins = 0;  // the elements' fault origins when it was made
  int64_t dropped = 0;  // the faults dropped from simulation by then (sim_fault_zone_faults_dropped)
  int64_t holders = 0;  // the elements that joined it as holders since it was made
  int64_t made_holders = 0;  // the holders it was made with
  std::vector<int> nets_now;
  std::vector<sim_el*> els_now;
  bool used = true;
  model_facts model;
};

zone_store zone;

// Sets SIM_ZONE_PROMOTE from the net's other bits: a driver in the zone
// while not every fanout is.
void set_promote(sim_net& net) {
  const uint8_t z = net.fault_zone;
  const bool driver = (z & (SIM_ZONE_DRIVER | SIM_ZONE_DRIVER_NOW)) != 0;
  const bool fanouts = (z & (SIM_ZONE_FANOUTS | SIM_ZONE_FANOUTS_NOW)) != 0;
  net.fault_zone = static_cast<uint8_t>((z & ~SIM_ZONE_PROMOTE) | (driver && !fanouts ? SIM_ZONE_PROMOTE : 0));
}

// The bits of net n (of the arrays `nets`) take `bits` (with Now, for this
// delta only).
template <bool Now>
[[gnu::always_inline]] inline void add_net_bits(sim_net* nets, int n, uint8_t bits) {
  sim_net& net = nets[n];
  if (Now && !(net.fault_zone & kNetNow)) zone.nets_now.push_back(n);
  if ((bits & ~net.fault_zone & SIM_ZONE_COUNT) && n > 0 && net.fanouts > 0) --zone.outside;
  net.fault_zone |= bits;
  set_promote(net);
}

// Element el joins the zone (for this delta only with Now): each of its
// nets counts, and those it drives have a driver in the zone. The model's
// arrays and the element's pins are held in locals: a byte store may
// change any memory as far as the compiler knows, and each net's bits are
// such stores.
template <bool Now>
void join(sim_el& el) {
  if (el.fault_zone & (Now ? SIM_ZONE_IN | SIM_ZONE_IN_NOW : SIM_ZONE_IN)) return;
  if (Now) {
    el.fault_zone |= SIM_ZONE_IN_NOW;
    zone.els_now.push_back(&el);
  } else {
    el.fault_zone |= SIM_ZONE_IN;
  }
  const sim_el_pin* const pins = el.pins;
  if (pins == nullptr) return;
  sim_net* const nets = net_array;
  const int last_net = net_count;
  const int count = el.outputs + el.inputs;
  for (int i = 0; i < count; ++i) {
    const sim_el_pin& p = pins[i];
    if (p.pin < 1 || p.net < 0 || p.net > last_net) continue;
    uint8_t bits = Now ? SIM_ZONE_COUNT_NOW : SIM_ZONE_COUNT;
    if (p.direction == SIM_DIR_OUTPUT) bits |= Now ? SIM_ZONE_DRIVER_NOW : SIM_ZONE_DRIVER;
    add_net_bits<Now>(nets, p.net, bits);
  }
}

// Every fanout element of net n joins the zone.
template <bool Now>
void join_fanouts(int n) {
  sim_net* const nets = net_array;
  sim_el* const els = el_array;
  const int last_el = element_count;
  const sim_net& net = nets[n];
  const sim_net_conn* const conn = net.conn;
  const int fanouts = conn != nullptr ? net.fanouts : 0;
  for (int i = 0; i < fanouts; ++i) {
    const int e = conn[i].el;
    if (e >= 1 && e <= last_el) join<Now>(els[e]);
  }
  add_net_bits<Now>(nets, n, Now ? SIM_ZONE_FANOUTS_NOW : SIM_ZONE_FANOUTS);
}

// Element el holds a machine: it and its output nets' fanouts join the
// zone for good.
void mark_holder(sim_el& el) {
  el.fault_zone |= SIM_ZONE_HOLDER;
  ++zone.holders;
  join<false>(el);
  for (int i = 0; el.pins != nullptr && i < el.outputs; ++i) {
    const sim_el_pin& p = el.pins[i];
    if (p.pin >= 1 && p.net >= 0 && p.net <= net_count) join_fanouts<false>(p.net);
  }
}

bool has_insensitive_pin(const sim_el& el) {
  for (int i = 0; el.pins != nullptr && i < el.outputs + el.inputs; ++i)
    if (!el.pins[i].sensitive) return true;
  return false;
}

// Brings zone.model up to date with the model in place.
void learn_model(const model_in_place& present) {
  model_facts& m = zone.model;
  if (m.known && m.found_in == present) return;
  m.insensitive.clear();
  for (int e = 1; e <= element_count; ++e)
    if (has_insensitive_pin(el_array[e])) m.insensitive.push_back(e);
  m.nets_with_fanouts = 0;
  for (int n = 1; n <= net_count; ++n)
    if (net_array[n].fanouts > 0) ++m.nets_with_fanouts;
  m.known = true;
  m.found_in = present;
}

// The zone's bits are the union of what each holder and each element with a
// pin that is not sensitive brings, so the holders join first and those
// elements after them.
void make() {
  const model_in_place present = present_model();
  learn_model(present);
  for (int n = 0; n <= net_count; ++n) net_array[n].fault_zone = 0;
  zone.outside = zone.model.nets_with_fanouts;
  zone.holders = 0;
  el_array[0].fault_zone = 0;
  int64_t origins = 0;
  for (int e = 1; e <= element_count; ++e) {
    el_array[e].fault_zone = 0;
    origins += el_array[e].fault_count;
  }
  zone.origins = origins;
  zone.nets_now.clear();
  zone.els_now.clear();
  sim_each_machine_holder(mark_holder);
  for (const int e : zone.model.insensitive) join<false>(el_array[e]);
  zone.made = true;
  zone.made_holders = zone.holders;
  zone.holders = 0;
  zone.made_in = present;
}

}  // namespace

void sim_fault_zone_forget() {
  zone.made = false;
  zone.dropped = 0;
}

void sim_fault_zone_faults_dropped(int64_t dropped) {
  // Made anew once a sixteenth more of the faults still simulated when it
  // was made has left the simulation: often enough to follow the drops,
  // seldom enough that making it costs little next to the deltas between.
  if (!zone.made) {
    zone.dropped = dropped;
    return;
  }
  const int64_t simulated = zone.origins - zone.dropped;
  if (dropped - zone.dropped < (simulated > 16 ? simulated / 16 : 1) &&
      zone.holders < std::max(kGrownHolders, zone.made_holders))
    return;
  zone.made = false;
  zone.dropped = dropped;
}

bool sim_fault_zone_ready() {
  if (!zone.made || !(zone.made_in == present_model())) {
    if (el_array == nullptr || net_array == nullptr) return false;
    make();
  }
  return zone.outside > 0;
}

uint8_t sim_fault_zone_promote(int n) {
  join_fanouts<true>(n);
  return net_array[n].fault_zone;
}

void sim_fault_zone_mark_holder(sim_el* el) {
  if (zone.made) mark_holder(*el);  // else made with every holder at its next use
}

void sim_fault_zone_end_delta() {
  if (zone.nets_now.empty() && zone.els_now.empty()) return;
  for (const int n : zone.nets_now) {
    if (n > net_count) continue;
    sim_net& net = net_array[n];
    net.fault_zone &= static_cast<uint8_t>(~kNetNow);
    set_promote(net);
  }
  for (sim_el* el : zone.els_now) el->fault_zone &= static_cast<uint8_t>(~SIM_ZONE_IN_NOW);
  zone.nets_now.clear();
  zone.els_now.clear();
}

void sim_fault_zone_use(bool on) { zone.used = on; }
bool sim_fault_zone_used() { return zone.used; }
