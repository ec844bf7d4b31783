// The full-scan run's filter of simulated faults (see atg_scan_filter.h).
#include "atg/atg_scan_filter.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "atg/atg_gate.h"
#include "atg/atg_links.h"
#include "atg/atg_parallel_model.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_sinit.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

namespace {

// Pin positions of a D flip-flop's fan-in in the gate model.
constexpr int kD = 0, kCK = 1, kSET = 2, kCLR = 3;

// A fault on a simple gate as the frames judge it: its gate, the gate whose
// value must differ from the stuck one (the gate itself for an output
// fault, else the one driving the pin), and the input (-1: the output).
struct gate_fault {
  int32_t element;
  int32_t source;
  int32_t input;
  int32_t stuck_at;
};

struct scan_filter {
  bool decided = false;
  bool active = false;
  atg_parallel_model model;
  std::vector<gate_fault> faults;          // the faults on simple gates
  std::vector<fault_origin*> origins;
  std::vector<char> dormant;               // per fault
  std::vector<uint8_t> saved;              // a dormant fault's status
  std::vector<std::size_t> sleeping;       // the dormant faults
  std::vector<std::size_t> pool;           // the faults still simulated, dormant or not
  std::vector<int> position;               // per gate: its place among the cut flip-flops, or -1
  const pin_cond* loading = nullptr;       // the scan-in being applied
  std::vector<char> supply;                // the input vector's supply positions
  std::string frame;                       // primary inputs, then the flip-flops' values
  std::string after;                       // the values once the application has settled
  // Per fault: the application (its number in `round`) whose frames reach
  // a pin; a new application needs no pass to clear them.
  std::vector<uint32_t> reached;
  uint32_t round = 0;
  bool checking = false;                   // the application's frames are to be compared
  // The gates the first frame changed: none, and the dormant faults (each
  // found unreached in the model's frame before) are unreached again.
  long first_changes = -1;
};
scan_filter filter;

// The fault simulation's good value of a net: 0, 1, or 2 for any other.
int kernel_bit(int net) {
  if (net < 1 || net > net_count) return 2;
  const int v = net_array[net].value;
  return v == LS_A0 ? 0 : v == LS_A1 ? 1 : 2;
}

void decide() {
  filter.decided = true;
  if (!scan_flag || ff_count <= 0 || !fault_sim_flag || detection_threshold != 1) return;
  if (pscan_struct.scan_element_count != ff_count || timeplate_forces_clock || implicit_clock_flag ||
      tri_state_POs != nullptr)
    return;
  if (!filter.model.build(true)) return;
  const std::vector<int>& cells = filter.model.cut_gates();
  if (static_cast<int>(cells.size()) != ff_count) return;
  filter.position.assign(static_cast<std::size_t>(no_gate), -1);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const atg_gate* r = gate_buf[cells[k]];
    // Every pin driven: the model gives each its frame's value.
    if (r->no_fanin != 4 || r->in_nets == nullptr) return;
    for (int i = 0; i < 4; ++i)
      if (r->fanin[i] == 0) return;
    filter.position[static_cast<std::size_t>(cells[k])] = static_cast<int>(k);
  }
  for (int e = 1; e <= element_count && e <= no_comp; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      fault_origin& o = el_array[e].faults[k];
      const atg_parallel_fault f{e, o.pin, o.stuck_at, o.net};
      if (!filter.model.fits(f)) continue;  // a flip-flop pin: always simulated
      filter.faults.push_back({e, o.pin == 1 ? e : gate_buf[e]->fanin[o.pin - 2], o.pin - 2, o.stuck_at});
      filter.origins.push_back(&o);
    }
  filter.dormant.assign(filter.faults.size(), 0);
  for (std::size_t i = 0; i < filter.faults.size(); ++i) filter.pool.push_back(i);
  filter.saved.assign(filter.faults.size(), 0);
  filter.reached.assign(filter.faults.size(), 0);
  filter.active = !filter.faults.empty();
}

// Rebuilds dormant fault i from the good machine (when it is still
// simulated), with its own status.
void wake(std::size_t i) {
  fault_origin& o = *filter.origins[i];
  filter.dormant[i] = 0;
  // Outside an application the status is the generator's, which may have
  // given the fault its verdict since.
  const int status = o.status == SUSPENDED ? filter.saved[i] : o.status;
  if (sim_fault_is_simulated(status)) {
    o.status = SUSPENDED;
    sim_activate_fault_origin(o.id);
  }
  o.status = status;
}

void wake_all() {
  for (std::size_t i : filter.sleeping) wake(i);
  filter.sleeping.clear();
}

// Whether the present frame carries the effect of fault i to a primary
// output or a flip-flop pin. A fault on a pin of gate g changes the faulty
// machine only where it flips g's output: its effect reaches what a flip
// of g reaches.
[[gnu::always_inline]] inline bool reaches(const gate_fault& f) {
  // An output fault flips its gate where the good value is not the stuck
  // one; an input fault changes nothing where its pin's good value is the
  // stuck one, and elsewhere flips the gate where the gate follows that
  // input.
  if (filter.model.bit(f.source) == f.stuck_at) return false;
  if (f.input >= 0 && !filter.model.input_sensitized(f.element, f.input)) return false;
  return filter.model.flip_observed(f.element);
}

// The per-fault tables as plain pointers, for the passes over every
// dormant or pooled fault. Those passes store statuses and flags a byte at
// a time, and a byte store may change any memory as far as the compiler
// knows: through the vectors it would read each table's data pointer (and
// the round) again after every store.
struct fault_rows {
  const gate_fault* faults;
  fault_origin* const* origins;
  char* dormant;
  uint8_t* saved;
  uint32_t* reached;
  uint32_t round;
  bool was_reached(std::size_t i) const { return reached[i] == round; }
};
fault_rows rows() {
  return {filter.faults.data(), filter.origins.data(), filter.dormant.data(), filter.saved.data(),
          filter.reached.data(), filter.round};
}

// Marks in `reached` the candidates the present frame reaches.
void mark_reached(const std::vector<std::size_t>& candidates) {
  const fault_rows t = rows();
  for (std::size_t i : candidates)
    if (!t.was_reached(i) && reaches(t.faults[i])) t.reached[i] = t.round;
}

// A new application's round of `reached`: no fault is marked in it.
void next_round() {
  if (++filter.round == 0) {
    std::fill(filter.reached.begin(), filter.reached.end(), 0);
    filter.round = 1;
  }
}

// Between applications the generator may have given a dormant fault its
// verdict: that status is the one kept (true), and a fault no longer
// simulated is dormant no more (false).
[[gnu::always_inline]] inline bool still_simulated(const fault_rows& t, std::size_t i) {
  const int s = t.origins[i]->status;
  if (!sim_fault_is_simulated(s)) {
    t.dormant[i] = 0;
    return false;
  }
  t.saved[i] = static_cast<uint8_t>(s);
  return true;
}

// The application's frames: the new inputs with the present (or loaded)
// state and, where a clock rises, the state it captures. False when a
// value is not binary or a set or clear pin is active.
bool frames(std::vector<std::string>& out) {
  const int cells = ff_count;
  std::string& f = filter.frame;
  f.assign(static_cast<std::size_t>(nbr_PI + cells), 'X');
  const bool scan_in = filter.loading != nullptr;
  atg_links.atg_mark_supply_positions(filter.supply, nbr_PI, false);
  for (int i = 0; i < nbr_PI; ++i) {
    int v = 2;
    if (scan_in || filter.supply[static_cast<std::size_t>(i)] || incoming_vector_array == nullptr) {
      v = kernel_bit(gate_buf[no_comp + 1 + i]->out_nets[0]);
    } else {
      const char c = incoming_vector_array[i];
      v = c == '0' ? 0 : c == '1' ? 1 : 2;
    }
    if (v == 2) return false;
    f[static_cast<std::size_t>(i)] = static_cast<char>('0' + v);
  }
  const std::vector<int>& gates = filter.model.cut_gates();
  if (scan_in) {
    for (const pin_cond* p = filter.loading; p != nullptr; p = p->next) {
      if (p->object < 1 || p->object >= no_gate) return false;
      const int k = filter.position[static_cast<std::size_t>(p->object)];
      if (k < 0 || (p->value != 0 && p->value != 1)) return false;
      f[static_cast<std::size_t>(nbr_PI + k)] = static_cast<char>('0' + p->value);
    }
  } else {
    for (int k = 0; k < cells; ++k) {
      const int v = kernel_bit(gate_buf[gates[static_cast<std::size_t>(k)]]->out_nets[0]);
      if (v == 2) return false;
      f[static_cast<std::size_t>(nbr_PI + k)] = static_cast<char>('0' + v);
    }
  }
  for (char c : f)
    if (c != '0' && c != '1') return false;
  out.assign(1, f);
  filter.first_changes = filter.model.change_vector(f);
  if (filter.first_changes < 0) return false;
  std::string next = f;
  bool captured = false;
  for (int k = 0; k < cells; ++k) {
    const atg_gate* r = gate_buf[gates[static_cast<std::size_t>(k)]];
    if (filter.model.gate_value(r->fanin[kSET]) != 1 || filter.model.gate_value(r->fanin[kCLR]) != 1) return false;
    const int before = kernel_bit(r->in_nets[kCK]);
    const int now = filter.model.gate_value(r->fanin[kCK]);
    if (before == 2 || now == 2) return false;
    if (before == 0 && now == 1) {
      const int d = filter.model.gate_value(r->fanin[kD]);
      if (d == 2) return false;
      next[static_cast<std::size_t>(nbr_PI + k)] = static_cast<char>('0' + d);
      captured = true;
    }
  }
  if (captured && next != f) out.push_back(next);
  filter.after = next;
  return true;
}

// The comparison after an application: the fault simulation's inputs and
// flip-flops hold the values of the model's last frame.
bool settled_as_assumed() {
  const std::string& f = filter.after;
  for (int i = 0; i < nbr_PI; ++i)
    if (kernel_bit(gate_buf[no_comp + 1 + i]->out_nets[0]) != f[static_cast<std::size_t>(i)] - '0') return false;
  const std::vector<int>& gates = filter.model.cut_gates();
  for (std::size_t k = 0; k < gates.size(); ++k)
    if (kernel_bit(gate_buf[gates[k]]->out_nets[0]) != f[static_cast<std::size_t>(nbr_PI) + k] - '0') return false;
  return true;
}

std::vector<std::string> frame_list;
std::vector<std::size_t> still;

}  // namespace

void atg_scan_filter_scan_in(const pin_cond* list) { filter.loading = list; }

namespace {

void keep_simulated_sleepers() {
  const fault_rows t = rows();
  std::size_t* const sleeping = filter.sleeping.data();
  const std::size_t n = filter.sleeping.size();
  std::size_t kept = 0;
  for (std::size_t k = 0; k < n; ++k)
    if (const std::size_t i = sleeping[k]; still_simulated(t, i)) sleeping[kept++] = i;
  filter.sleeping.resize(kept);
}

// The dormant faults, suspended while the application is simulated.
void suspend_sleeping() {
  fault_origin* const* const origins = filter.origins.data();
  for (std::size_t i : filter.sleeping) origins[i]->status = SUSPENDED;
}

// The dormant faults from here on are those in `still` (suspend_sleeping).
void suspend_still() {
  filter.sleeping.swap(still);
  suspend_sleeping();
}

// The candidates' outcome once their frames are marked: a reached dormant
// fault is rebuilt; an unreached one is dormant for this application. A
// fault unreached with effects in the fault simulation is made dormant only
// with enough others (`with_effects` of the candidates) to make the sweep
// of every fault's effects (the garbage collection) worth it; until then it
// stays simulated.
void settle_candidates(const std::vector<std::size_t>& candidates, std::size_t with_effects) {
  const bool sweep = with_effects >= std::max<std::size_t>(64, candidates.size() / 32);
  // `still` sized for every candidate and written through a pointer: no
  // capacity test per fault kept.
  still.resize(candidates.size());
  std::size_t* const kept_faults = still.data();
  std::size_t kept = 0;
  const fault_rows t = rows();
  for (std::size_t i : candidates) {
    if (t.was_reached(i)) {
      if (t.dormant[i]) wake(i);
      continue;
    }
    if (!t.dormant[i]) {
      if (t.origins[i]->fe_count != 0 && !sweep) continue;
      t.dormant[i] = 1;
      t.saved[i] = static_cast<uint8_t>(t.origins[i]->status);
    }
    kept_faults[kept++] = i;
  }
  still.resize(kept);
  suspend_still();
  if (sweep && with_effects > 0) {
    // The faults just made dormant with effects lose them before the
    // load's events are simulated.
    sim_reset_garbage_memory();
    vozo_garbage_collection();
  }
}

// A vector (no scan-in) whose frames need one pass at most: the dormant
// faults are checked, rebuilt where that frame reaches them, in one pass.
void vector_one_frame(bool marked) {
  if (!marked) {
    // No frame to judge by: nothing is rebuilt, so each fault still
    // simulated is suspended as it is checked, in one pass in place.
    const fault_rows t = rows();
    std::size_t* const sleeping = filter.sleeping.data();
    const std::size_t n = filter.sleeping.size();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (const std::size_t i = sleeping[k]; still_simulated(t, i)) {
        t.origins[i]->status = SUSPENDED;
        sleeping[kept++] = i;
      }
    filter.sleeping.resize(kept);
    return;
  }
  // The faults left dormant are kept in place, in their order; they are
  // suspended once every reached one is rebuilt, as settle_candidates does.
  const fault_rows t = rows();
  std::size_t* const sleeping = filter.sleeping.data();
  const std::size_t n = filter.sleeping.size();
  std::size_t kept = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = sleeping[k];
    if (!still_simulated(t, i)) continue;
    if (reaches(t.faults[i])) wake(i);
    else sleeping[kept++] = i;
  }
  filter.sleeping.resize(kept);
  suspend_sleeping();
}

// A scan-in whose one frame is marked: every fault still simulated is a
// candidate (the load leaves no effect in a cell).
void scan_in_one_frame() {
  std::size_t n = 0, with_effects = 0;
  const fault_rows t = rows();
  std::size_t* const pool = filter.pool.data();
  const std::size_t size = filter.pool.size();
  for (std::size_t k = 0; k < size; ++k) {
    const std::size_t i = pool[k];
    if (t.dormant[i] ? !still_simulated(t, i) : !sim_fault_is_simulated(t.origins[i]->status)) continue;
    pool[n++] = i;
    if (reaches(t.faults[i])) t.reached[i] = t.round;
    else if (!t.dormant[i] && t.origins[i]->fe_count != 0) ++with_effects;
  }
  filter.pool.resize(n);
  settle_candidates(filter.pool, with_effects);
}

}  // namespace

void atg_scan_filter_before() {
  if (!filter.decided) decide();
  filter.checking = false;
  if (!filter.active || trial_lsimg) return;
  const bool scan_in = filter.loading != nullptr;
  if (!frames(frame_list)) {
    // Nothing to judge by: every fault simulated for this application (a
    // fault that reaches a pin then stays so until the next scan-in).
    keep_simulated_sleepers();
    wake_all();
    filter.loading = nullptr;
    return;
  }
  filter.checking = true;
  next_round();
  // At a vector an unchanged first frame reaches none of the dormant
  // faults (each found unreached in the model's frame before).
  const bool skip_first = !scan_in && filter.first_changes == 0;
  if (frame_list.size() == 1 || skip_first) {
    if (frame_list.size() > 1) filter.model.change_vector(frame_list[1]);  // binary as the first
    if (scan_in) scan_in_one_frame();
    else vector_one_frame(frame_list.size() > 1 || !skip_first);
    filter.loading = nullptr;
    return;
  }
  // Two frames to mark: the candidates at a scan-in every fault still
  // simulated, else the dormant ones.
  keep_simulated_sleepers();
  if (scan_in) {
    const fault_rows t = rows();
    std::size_t* const pool = filter.pool.data();
    const std::size_t size = filter.pool.size();
    std::size_t n = 0;
    for (std::size_t k = 0; k < size; ++k)
      if (const std::size_t i = pool[k]; t.dormant[i] || sim_fault_is_simulated(t.origins[i]->status)) pool[n++] = i;
    filter.pool.resize(n);
  }
  const std::vector<std::size_t>& candidates = scan_in ? filter.pool : filter.sleeping;
  for (std::size_t k = 0; k < frame_list.size(); ++k) {
    if (k > 0) filter.model.change_vector(frame_list[k]);  // binary as the first
    mark_reached(candidates);
  }
  std::size_t with_effects = 0;
  if (scan_in) {
    const fault_rows t = rows();
    for (std::size_t i : candidates)
      with_effects += !t.was_reached(i) && !t.dormant[i] && t.origins[i]->fe_count != 0 ? 1 : 0;
  }
  settle_candidates(candidates, with_effects);
  filter.loading = nullptr;
}

void atg_scan_filter_after() {
  if (!filter.active || trial_lsimg) return;
  const fault_rows t = rows();
  for (std::size_t i : filter.sleeping)
    if (t.origins[i]->status == SUSPENDED) t.origins[i]->status = t.saved[i];
  if (filter.checking && !settled_as_assumed()) {
    std::printf("\nThe fault simulation's values after vector %d differ from the gate model's: every fault is "
                "simulated from here on.\n", vector_count - 1);
    atg_scan_filter_wake_all();
  }
  filter.checking = false;
}

void atg_scan_filter_wake_all(bool rebuild) {
  if (!filter.active) return;
  if (rebuild) {
    wake_all();
  } else {
    for (std::size_t i : filter.sleeping) {
      if (filter.origins[i]->status == SUSPENDED) filter.origins[i]->status = filter.saved[i];
      filter.dormant[i] = 0;
    }
    filter.sleeping.clear();
  }
  filter.active = false;
}
