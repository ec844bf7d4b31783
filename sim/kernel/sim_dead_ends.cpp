// Convergence, dead ends and garbage collection (see sim_dead_ends.h).
#include "sim/kernel/sim_dead_ends.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_fault_zone.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_timepl_data.h"
#include "sim/sim_vec.h"

pscan_descr pscan_struct{};
tm_control_descr tm_control_struct{};

int dead_net_count = 0;
int undriven_net_count = 0, dead_el_inp_count = 0, dead_undriven_count = 0, dead_input_count = 0,
    dead_logic_count = 0, dead_dff_count = 0, dead_dlatch_count = 0, dead_ram_count = 0;

namespace {

int64_t last_dropped_sum = 0;

// Per fault origin (in element order), the origin's fe_count when the last
// collection removed its effects while it was dropped, or kNotSwept.
constexpr int32_t kNotSwept = -1;
std::vector<int32_t> swept_fe;
const fault_origin* swept_base = nullptr;

// Per element, a bit for each of its first kDroppedBits origins that is no
// longer simulated, taken in the collection's pass over the origins, so
// that the walk of a list learns whether an effect's fault is simulated
// without reading the fault's element record and origin (statuses do not
// change while effects are removed).
constexpr int kDroppedBits = 16;
std::vector<uint16_t> dropped_bits;

// The origins a collection looks at (sim_collection_note): every origin
// with an effect or pin record, or with a sweep mark that can still tell
// (a sweep's count other than 0: a count of 0 and kNotSwept select the
// same faults). An entry whose origin has gone (a new fault list) is
// dropped when met; so is a second entry of one origin.
struct listed_origin {
  fault_id f;
  fault_origin* o;
};
std::vector<listed_origin> listed;
// Per element, the index (in element order) of its first origin, made
// for the model and fault list in place (the model's elements and their
// number, first_origin_total the number of origins; -1: to be made), so
// that a collection does not pass over every element for them.
std::vector<int32_t> first_origin;
int first_origin_total = -1;
const sim_el* first_origin_els = nullptr;
int first_origin_elements = 0;

// The number of origins, first_origin made anew when the fault list was
// replaced (sim_forget_swept_faults) or the model changed since.
int count_origins() {
  if (first_origin_total >= 0 && first_origin_els == el_array && first_origin_elements == element_count)
    return first_origin_total;
  int origins = 0;
  first_origin.resize(static_cast<size_t>(element_count) + 1);
  for (int e = 1; e <= element_count; ++e) {
    first_origin[static_cast<size_t>(e)] = origins;
    origins += el_array[e].fault_count;
  }
  first_origin_total = origins;
  first_origin_els = el_array;
  first_origin_elements = element_count;
  return origins;
}

void forget_sweeps() {
  swept_fe.clear();
  swept_base = nullptr;
}

bool simulated_now(fault_id f) {
  const int k = fault_id_origin_index(f);
  if (k < kDroppedBits) return ((dropped_bits[static_cast<size_t>(fault_id_element(f))] >> k) & 1u) == 0;
  return sim_fault_is_simulated(sim_get_foa(f)->status);
}

bool is_memory_type(int t) { return sim_is_memory_type(t); }

// Work list of check_dead_ends: cells from m_alloc, freed as they are popped.
struct work_cell {
  work_cell* next;
  int32_t net;
};

// converge_fault_effect for an effect with further pin records, or whose
// single record still differs, or at a memory.
[[gnu::noinline]] fault_effect* converge_records(fault_effect* x, fault_effect* prev, sim_el* el) {
  int count = 0;
  fault_effect_pin* before = &x->first;
  for (fault_effect_pin* r = x->first.next; r != nullptr;) {
    fault_effect_pin* next = r->next;
    if (r->faulty_value == el->pins[r->pin - 1].value) {
      before->next = next;
      free_fe_pin(x, r);
      ++count;
    } else {
      before = r;
    }
    r = next;
  }
  fault_effect* result = x;
  const fault_id f = x->id;
  if (x->first.faulty_value == el->pins[x->first.pin - 1].value) {
    ++count;
    if (x->first.next != nullptr) {
      free_fe_pin(x, &x->first);
    } else {
      if (is_memory_type(el->type)) sim_converge_fault_ram_mem(sim_el_number(el), f);
      result = x->next;
      sim_fe_unlink(el, x, prev);
      free_fe(x);
    }
  }
  sim_count_converged(sim_get_foa(f), count);
  return result;
}

}  // namespace

fault_effect* converge_fault_effect(fault_effect* x, fault_effect* prev, sim_el* el) {
  // The common convergence, an effect of one record that holds the good
  // value again at a gate, goes without a frame of its own: the counts
  // first, then the removal, whose successor is the result.
  if (x->first.faulty_value == el->pins[x->first.pin - 1].value && sim_converges_lone(x, el)) [[likely]]
    return sim_converge_lone(x, prev, el, sim_get_foa(x->id));
  return converge_records(x, prev, el);
}

void check_dead_ends() {
  for (int n = 1; n <= net_count; ++n) net_array[n].dead = 1;
  dead_net_count = net_count;
  work_cell* work = nullptr;
  auto reach = [&](int n) {
    if (n < 1 || n > net_count || !net_array[n].dead) return;
    net_array[n].dead = 0;
    --dead_net_count;
    auto* c = static_cast<work_cell*>(m_alloc(sizeof(work_cell)));
    c->net = n;
    c->next = work;
    work = c;
  };
  if (alloutput_vec != nullptr)
    for (const sim_vec_entry* e = alloutput_vec->first; e != nullptr; e = e->next) {
      if (e->net != nullptr) reach(static_cast<int>(e->net - net_array));
    }
  if (sim_timepl_ptr != nullptr)
    for (int n = 1; n <= net_count; ++n) {
      const timepl_chan* ch = sim_get_net_timepl_chan_ptr(n);
      if (ch != nullptr && sim_timepl_chan_has_strobe_track(ch)) reach(n);
    }
  if (pscan_struct.full_scan || pscan_struct.partial_scan)
    for (const num_descr* d = pscan_struct.scan_elements; d != nullptr; d = d->next)
      if (d->number >= 1 && d->number <= element_count) reach(el_array[d->number].pins[0].net);
  while (work != nullptr) {
    work_cell* c = work;
    work = c->next;
    const sim_net& net = net_array[c->net];
    m_free(c, sizeof(work_cell));
    if (!net.drivers) continue;
    const int d = net.conn[net.fanouts].el;
    if (d < 0) sim_xpt_err(4, 99999, "Internal Error. Incorrectly compiled circuit.");
    if (d <= 0) continue;
    const sim_el& el = el_array[d];
    for (int p = el.outputs + el.inputs; p >= 1; --p)
      if (el.pins[p - 1].direction == SIM_DIR_INPUT) reach(el.pins[p - 1].net);
  }
  undriven_net_count = dead_el_inp_count = dead_undriven_count = dead_input_count = 0;
  dead_logic_count = dead_dff_count = dead_dlatch_count = dead_ram_count = 0;
  for (int n = 1; n <= net_count; ++n) {
    const sim_net& net = net_array[n];
    if (net.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) continue;
    const bool input_port = net.port_kind == SIM_PORT_INPUT;
    const int d = net.drivers ? net.conn[net.fanouts].el : 0;
    if (d <= 0) {
      if (!input_port) {
        ++undriven_net_count;
        if (net.fanouts > 0) ++dead_el_inp_count;
        if (net.dead) ++dead_undriven_count;
      } else if (net.dead) {
        ++dead_input_count;
      }
    } else if (net.dead) {
      if (input_port) {
        ++dead_input_count;
      } else {
        ++dead_logic_count;
        const int t = el_array[d].type;
        if (t == DFF1) ++dead_dff_count;
        else if (t == DLATCH) ++dead_dlatch_count;
        else if (is_memory_type(t) || t == MEMCELL) ++dead_ram_count;
      }
    }
  }
}

namespace {

// Removes effect x (of a fault no longer simulated) from el; prev is its
// predecessor on the list, or null when unknown. With `bulk` x is only
// taken off the list (prev must be known: null for the head), and the
// caller brings the index up to date afterwards (sim_fe_index_unlinked).
void remove_effect(int e, sim_el* el, fault_effect* x, fault_effect* prev, bool bulk = false) {
  fault_origin* o = sim_get_foa(x->id);
  if (is_memory_type(el->type)) sim_converge_fault_ram_mem(e, x->id);
  sim_cancel_fault_event(o->pending);
  if (!bulk) sim_fe_unlink(el, x, prev);
  else if (prev == nullptr) el->effects = x->next;
  else prev->next = x->next;
  sim_cancel_fault_event(x->pending);
  if (x->first.next != nullptr) free_fe_secondary_pins(x);
  ++FE_pool_activity_count;
  x->first.next = nullptr;
  x->pending = nullptr;
  free_fe(x);
  if (o->fe_count > 0) --o->fe_count;
  if (active_FE_count != 0) --active_FE_count;
}

// Removes the effects of every fault that is no longer simulated from the
// lists of up to kLanes elements, walked side by side: each step takes the
// next effect of every list not yet at its end, so that the loads of their
// links overlap instead of waiting for one link at a time. The walks only
// read; the removals follow, element by element and in list order, so the
// same effects go in the same order as in walks of one list at a time.
// Each element's fault bits become those of the effects it keeps.
class side_by_side {
 public:
  bool full() const { return n_ == kLanes; }

  // Adds an element with a non-empty list.
  void add(int e, sim_el* el) {
    lane& l = lanes_[static_cast<size_t>(n_++)];
    l.e = e;
    l.el = el;
    l.at = el->effects;
    l.prev = nullptr;
    l.kept = 0;
    // A long list's effects are fetched all at once through its table.
    sim_fe_index_prefetch_list(el, sim_fe_index_count(el));
  }

  // Walks the lists added since the last flush and removes what they hold
  // of the faults no longer simulated.
  void flush() {
    std::array<int, kLanes> walking{};
    for (int j = 0; j < n_; ++j) walking[static_cast<size_t>(j)] = j;
    for (int active = n_; active > 0;)
      for (int j = 0; j < active;) {
        const auto k = static_cast<size_t>(walking[static_cast<size_t>(j)]);
        lane& l = lanes_[k];
        fault_effect* x = l.at;
        if (simulated_now(x->id)) {
          l.kept |= sim_fe_fault_bit(x->id);
          l.prev = x;
        } else {
          gone_[k].push_back({x, l.prev});
        }
        l.at = x->next;
        if (l.at == nullptr) walking[static_cast<size_t>(j)] = walking[static_cast<size_t>(--active)];
        else ++j;
      }
    for (size_t k = 0; k < static_cast<size_t>(n_); ++k) {
      const lane& l = lanes_[k];
      // The effects of a list without a table are taken off it alone, and
      // counted off the index at the end; so are many removals from a
      // tabled list, whose table is then made anew once (an unlink keeping
      // a table in step costs several times a rebuild's step per effect).
      const auto removed = static_cast<int>(gone_[k].size());
      if (removed == 0) {
        sim_fe_index_set_fault_bits(l.el, l.kept);
        continue;
      }
      const bool bulk = !is_memory_type(l.el->type) &&
                        (!sim_fe_index_has_table(l.el) || removed * kBulkRatio >= sim_fe_index_count(l.el));
      for (const removal& r : gone_[k]) remove_effect(l.e, l.el, r.x, r.prev, bulk);
      if (bulk) sim_fe_index_unlinked(l.el, removed);
      gone_[k].clear();
      sim_fe_index_set_fault_bits(l.el, l.kept);
    }
    n_ = 0;
  }

 private:
  static constexpr int kLanes = 16;
  // A tabled list losing at least one effect in kBulkRatio is rebuilt.
  static constexpr int kBulkRatio = 8;
  struct lane {
    int e = 0;
    sim_el* el = nullptr;
    fault_effect* at = nullptr;    // the next effect to look at
    fault_effect* prev = nullptr;  // the last effect kept before it
    uint64_t kept = 0;
  };
  // An effect to remove and the last effect kept before it (null: none).
  struct removal {
    fault_effect* x;
    fault_effect* prev;
  };
  std::array<lane, kLanes> lanes_{};
  std::array<std::vector<removal>, kLanes> gone_{};
  int n_ = 0;
};

// Removes the effects at el of the given faults (all no longer simulated),
// each found through the element's table: a long list holding a few of
// them is not walked. The element's fault bits stay a superset.
void collect_faults(int e, sim_el* el, const std::vector<fault_id>& faults) {
  // Only faults among the element's bits can be on its list; the table
  // slots where they are looked for are fetched kAhead such faults ahead,
  // so that the probes do not wait for each in turn.
  constexpr int kAhead = 16;
  const uint64_t bits = sim_fe_index_fault_bits(el);
  auto on_list = [bits](fault_id f) { return (bits & sim_fe_fault_bit(f)) != 0; };
  const size_t n = faults.size();
  size_t ahead = 0;  // the next fault whose slot is to be fetched
  auto fetch_next = [&] {
    while (ahead < n && !on_list(faults[ahead])) ++ahead;
    if (ahead < n) sim_fe_index_prefetch_slot(el, faults[ahead++]);
  };
  for (int k = 0; k < kAhead; ++k) fetch_next();
  for (size_t j = 0; j < n; ++j) {
    if (!on_list(faults[j])) continue;
    fetch_next();
    if (fault_effect* x = sim_fe_index_find(el, faults[j], nullptr)) remove_effect(e, el, x, nullptr);
  }
}

}  // namespace

void vozo_garbage_collection() {
  if (trial_lsimg) return;
  collect_vozo_garbage_flag = 0;
  const int64_t sum = static_cast<int64_t>(total_faults_detdrop) + probable_detected + hyperactive_faults +
                      suspended_faults + oscillating_faults;
  sim_fault_zone_faults_dropped(sum);
  if (sum == last_dropped_sum) return;
  last_dropped_sum = sum;
  // No slot of the pool in use: no list holds an effect, so there is
  // nothing to remove. The sweeps are forgotten (every dropped fault is
  // looked for again by the next collection) rather than taken in a pass
  // over every origin at each strobe of a run without effects.
  if (activeFaultEffects() == 0) {
    forget_sweeps();
    return;
  }
  // The dropped faults that may still have effects: those not swept since
  // they were dropped, and swept ones whose effect count has moved since
  // (every new effect or pin record counts up, so a fault that gained an
  // effect after its sweep shows). The rest have none, and an element
  // whose table holds none of the former is skipped. Only listed origins
  // can be such faults or hold a sweep mark that tells, so only they are
  // looked at.
  const int origins = count_origins();
  if (swept_base != fault_origin_array || swept_fe.size() != static_cast<size_t>(origins)) {
    swept_fe.assign(static_cast<size_t>(origins), kNotSwept);
    swept_base = fault_origin_array;
  }
  // Kept between collections, so that a collection allocates nothing.
  static std::vector<std::pair<int, fault_id>> dropped_in_order;
  static std::vector<fault_id> dropped;
  dropped_in_order.clear();
  dropped.clear();
  dropped_bits.resize(static_cast<size_t>(element_count) + 1);
  dropped_bits[0] = 0;
  int32_t* const swept = swept_fe.data();
  uint16_t* const bits_of = dropped_bits.data();
  const sim_el* const els = el_array;
  // The live entries, once each (marked 2 while they are looked at); their
  // elements' bits start empty: the walks read only the bits of faults
  // with effects, all of them listed.
  size_t live = 0;
  for (const listed_origin& l : listed) {
    const int e = fault_id_element(l.f), k = fault_id_origin_index(l.f);
    if (e < 1 || e > element_count || k < 0 || k >= els[e].fault_count || els[e].faults + k != l.o ||
        l.o->collect_mark != 1)
      continue;
    l.o->collect_mark = 2;
    listed[live++] = l;
    bits_of[e] = 0;
  }
  listed.resize(live);
  size_t kept = 0;
  for (const listed_origin& l : listed) {
    fault_origin& o = *l.o;
    const int e = fault_id_element(l.f), k = fault_id_origin_index(l.f);
    const int i = first_origin[static_cast<size_t>(e)] + k;
    if (sim_fault_is_simulated(o.status)) {
      swept[i] = kNotSwept;
    } else {
      if (k < kDroppedBits) bits_of[e] = static_cast<uint16_t>(bits_of[e] | (1u << k));
      // A fault with no effect and no pin record has nothing to collect.
      if (o.fe_count != 0 && swept[i] != o.fe_count) dropped_in_order.emplace_back(i, o.id);
    }
    if (o.fe_count == 0 && (swept[i] == 0 || swept[i] == kNotSwept)) {
      o.collect_mark = 0;
      swept[i] = kNotSwept;
    } else {
      o.collect_mark = 1;
      listed[kept++] = l;
    }
  }
  listed.resize(kept);
  // In the order of the origins, as a pass over all of them finds them.
  std::sort(dropped_in_order.begin(), dropped_in_order.end());
  for (const auto& [i, f] : dropped_in_order) dropped.push_back(f);
  if (dropped.empty()) return;
  uint64_t bits = 0;
  for (fault_id f : dropped) bits |= sim_fe_fault_bit(f);
  // Elements are collected in their order: the walks side by side are
  // flushed before any element collected otherwise. Kept, with its lists
  // of removals (at most one list's effects each), between collections.
  static side_by_side walks;
  // Most elements hold no effect: the pass over them to the next that does
  // is a loop of its own, with the arrays in registers.
  sim_el* const all = el_array;
  const int elements = element_count;
  for (int e = 1;; ++e) {
    while (e <= elements && all[e].effects == nullptr) ++e;
    if (e > elements) break;
    sim_el* el = &all[e];
    if ((sim_fe_index_fault_bits(el) & bits) == 0) continue;
    // A table lookup per fault when that is cheaper than a walk.
    if (sim_fe_index_has_table(el) && dropped.size() < static_cast<size_t>(sim_fe_index_count(el))) {
      walks.flush();
      collect_faults(e, el, dropped);
    } else if (is_memory_type(el->type)) {
      // A memory's removals also clear the faults' memory words: walked alone.
      walks.flush();
      walks.add(e, el);
      walks.flush();
    } else {
      walks.add(e, el);
      if (walks.full()) walks.flush();
    }
  }
  walks.flush();
  for (const auto& [i, f] : dropped_in_order) swept_fe[static_cast<size_t>(i)] = sim_get_foa(f)->fe_count;
}

void sim_collection_note(fault_id f, fault_origin* o) {
  o->collect_mark = 1;
  listed.push_back({f, o});
}

void sim_forget_swept_faults() {
  forget_sweeps();
  first_origin_total = -1;
}

void sim_reset_garbage_memory() { last_dropped_sum = 0; }
