// The justification search of the sequential search (see atg_seq_justify.h).
#include <utility>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_frame_memo.h"
#include "atg/atg_gate.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_seq_justify.h"
#include "atg/atg_settings.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

int no_stores = 0;
const int drv_xor[16] = {3, 0, 3, 0, 0, 3, 0, 3, 1, 2, 2, 1, 2, 1, 1, 2};

namespace {

constexpr int X = ATG_VX;
constexpr int Z = ATG_VZ;

atg_gate* G(int g) { return gate_buf[g]; }
bool and_class(int t) { return t == AND_GATE || t == NAND_GATE || t == OR_GATE || t == NOR_GATE || t == WIRED_AND || t == WIRED_OR; }
bool wired_class(int t) { return t == WIRED_BUS || (t >= WIRED_REG && t <= WIRED_TRI1); }
bool plain_driver(int t) { return (t >= KYP_UDP_FIRST && t <= KYP_UDP_LAST) || !seq_driver_takes_z(t); }

enum class step_result { settled, decision, failed };

// Gives candidate c the value v in machine m as a decision of gate `origin`.
bool assign(int c, int m, int v, int origin) {
  G(c)->values[m] = static_cast<int8_t>(v);
  G(c)->set_depth[m] = num_backup;
  add_to_setco(c, m);
  seq_add_to_modin(c, origin, 1, m);
  if (m == 1 && !seq_in_reach(c)) force_eqv_machine(c, 1, v);
  return FAIL == 0;
}

// Drivability decides the order when the step's gate carries the fault
// effect (other than the fault site), or at the site of an input fault
// whose two machines differ.
bool drivability_decides(int g) {
  if (g != faulty_gate) return G(g)->relation == 1;
  return gate_input_test != 0 && G(g)->values[0] != seq_value(g, 1);
}

// 1 for D (good 1 / faulty 0) wanted at g's output, 0 for D-bar.
bool wants_d(int g) {
  const int good = G(g)->values[0], faulty = G(g)->values[1];
  bool d;
  if (good == 1) d = true;
  else if (good == 0) d = faulty == 0 || (faulty == X && !seq_in_reach(g));
  else d = faulty == 0;
  const int t = G(g)->type;
  if (t == NAND_GATE || t == NOR_GATE) d = !d;
  return d;
}

int ctrl_cost(int c, int m, int v) {
  const atg_gate* r = G(c);
  if (m == 0) return v == 0 ? r->cc0 : r->cc1;
  return v == 0 ? r->fcost0 : r->fcost1;
}

// Sorts prex[0..no_prex) by ascending cost; ties keep the earlier
// candidate, or with `later_wins` the later one.
void sort_candidates(int g, int m, int v, bool later_wins) {
  const bool by_drive = drivability_decides(g);
  const bool d = by_drive && wants_d(g);
  auto cost = [&](int c) {
    if (by_drive) return d ? G(c)->drive_d : G(c)->drive_dbar;
    if (seq_value(c, 1 - m) == v) return 0;
    return ctrl_cost(c, m, v);
  };
  for (int i = 0; i < no_prex; ++i) {
    int best = i, best_cost = 999999999;
    for (int j = i; j < no_prex; ++j) {
      const int k = cost(prex[j]);
      if (k < best_cost || (later_wins && k == best_cost)) best = j, best_cost = k;
    }
    const int t = prex[i];
    prex[i] = prex[best];
    prex[best] = t;
  }
}

step_result and_step(int g, int m) {
  const int v = G(g)->ctrl_class == 2 || G(g)->ctrl_class == 8 || G(g)->type == OR_GATE ||
                        G(g)->type == NOR_GATE || G(g)->type == WIRED_OR
                    ? 1
                    : 0;
  if (tag == 0) sort_candidates(g, m, v, false);
  return assign(prex[tag], m, v, g) ? step_result::decision : step_result::failed;
}

// Sets x (one input of g) to carry the fault effect for the quick XOR rule.
bool quick_xor_input(int g, int m, int x) {
  atg_gate* r = G(x);
  auto can = [r](int good) { return (good == 1 ? r->drive_d : r->drive_dbar) < ATG_IMPOSSIBLE; };
  auto set = [&](int machine, int v) {
    r->values[machine] = static_cast<int8_t>(v);
    add_to_setco(x, machine);
    seq_add_to_modin(x, g, 1, machine);
  };
  const int good = r->values[0], faulty = r->values[1];
  bool ok = true, changed = false;
  if (good == 0 || good == 1) {
    if (faulty == X && can(good)) set(1, 1 - good), changed = true;
    else if (faulty == good || !can(good)) ok = false;
  } else if (faulty == 0 || faulty == 1) {
    if (can(1 - faulty)) set(0, 1 - faulty), changed = true;
    else ok = false;
  } else {
    const int v = r->drive_d < r->drive_dbar ? 1 : 0;
    if (can(v)) set(0, v), set(1, 1 - v), changed = true;
    else ok = false;
  }
  if (!ok) {
    FAIL = 1;
    if (seq_doubtful_type(r->type)) DOUBTFUL = 1;
    return false;
  }
  if (changed) seq_cdec(g, 1 - m);
  return true;
}

step_result xor_step(int g, int m) {
  atg_gate* r = G(g);
  const int a = r->fanin[0], b = r->fanin[1];
  int parity = seq_value(g, m);
  if (parity != 0 && parity != 1) return step_result::settled;
  if (r->type == XNOR_GATE) parity = 1 - parity;
  if (quick_xor && sens_xor_test(g)) {
    if (g == faulty_gate && (m == 1 || gate_input_test != 0)) {
      if (!seq_in_reach(a) || !seq_in_reach(b)) {
        tag = no_prex;
        if (m == 0 && gate_input_test != 0) {
          const int pin = r->fanin[fan_no];
          G(pin)->values[0] = static_cast<int8_t>(1 - (stuck_val & 0xff));
          add_to_setco(pin, 0);
          seq_add_to_modin(pin, g, 1, 0);
        }
        return step_result::decision;
      }
    } else if (seq_in_reach(a) != seq_in_reach(b)) {
      tag = no_prex;
      return quick_xor_input(g, m, seq_in_reach(a) ? a : b) ? step_result::decision : step_result::failed;
    }
  }
  if (tag == 0) {
    int first;
    if (drivability_decides(g)) {
      const int costs[4] = {G(a)->drive_d, G(a)->drive_dbar, G(b)->drive_d, G(b)->drive_dbar};
      int k = 0;
      for (int i = 1; i < 4; ++i)
        if (costs[i] < costs[k]) k = i;
      first = drv_xor[parity * 8 + m * 4 + k];
    } else if (parity == 1) {
      const int c1 = ctrl_cost(a, m, 1) + ctrl_cost(b, m, 0), c2 = ctrl_cost(a, m, 0) + ctrl_cost(b, m, 1);
      first = c2 < c1 ? 2 : 1;
    } else {
      const int c0 = ctrl_cost(a, m, 0) + ctrl_cost(b, m, 0), c3 = ctrl_cost(a, m, 1) + ctrl_cost(b, m, 1);
      first = c0 < c3 ? 0 : 3;
    }
    prex[0] = first;
    prex[1] = first ^ 3;
    no_prex = 2;
  }
  // An input already known (both inputs read one gate) must agree with
  // the alternative.
  const int code = prex[tag];
  for (const auto& [input, bit] : {std::pair{a, code & 1}, std::pair{b, (code >> 1) & 1}}) {
    const int v = seq_value(input, m);
    if (v == X) {
      if (!assign(input, m, bit, g)) return step_result::failed;
    } else if (v != bit) {
      FAIL = 1;
      return step_result::failed;
    }
  }
  return step_result::decision;
}

// Gives a wired driver the value v in machine m (logged, queued backward
// with itself as origin unless `origin` says otherwise).
bool drive(int d, int m, int v, int origin) {
  G(d)->values[m] = static_cast<int8_t>(v);
  add_to_setco(d, m);
  seq_add_to_modin(d, origin, 1, m);
  if (m == 1 && !seq_in_reach(d)) force_eqv_machine(d, 1, v);
  return FAIL == 0;
}

step_result wired_step(int g, int m) {
  const atg_gate* r = G(g);
  const int c = seq_value(g, m);
  const bool fresh = tag == 0;
  int supplying = 0;
  int candidates[ATG_MAX_PREX];
  int n = 0;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int d = r->fanin[i];
    const int v = seq_value(d, m);
    const int t = G(d)->type;
    if (v != X) {
      if (v == Z) continue;
      if (v == c) {
        ++supplying;
        continue;
      }
      FAIL = DOUBTFUL = 1;
      return step_result::failed;
    }
    if (seq_tri_type(t)) {
      if (seq_value(G(d)->fanin[seq_enable_pin(t)], m) == seq_enable_level(t)) {
        if (!drive(d, m, c, g)) return step_result::failed;
        ++supplying;
      } else {
        candidates[n++] = d;
      }
    } else if (plain_driver(t)) {
      if (!drive(d, m, c, g)) return step_result::failed;
      ++supplying;
    } else {
      candidates[n++] = d;
    }
  }
  if (fresh) {
    no_prex = n;
    for (int i = 0; i < n; ++i) prex[i] = candidates[i];
  }
  if (supplying > 0) {
    tag = no_prex;
  } else {
    if (fresh) sort_candidates(g, m, c, true);
    if (tag < no_prex && !drive(prex[tag], m, c, prex[tag])) return step_result::failed;
  }
  for (int i = 0; i < no_prex; ++i) {
    const int d = prex[i];
    if (seq_value(d, m) != X) continue;
    const int t = G(d)->type;
    const int v = (seq_tri_type(t) || t <= 0) ? Z : plain_driver(t) ? c : Z;
    if (!drive(d, m, v, d)) return step_result::failed;
  }
  return step_result::decision;
}

// One step of the search on (g, m) with the candidates in prex.
step_result run_step(int g, int m) {
  no_setco = 0;
  no_inc = no_dec = 0;
  if (no_prex == 0 && tag == 0) return step_result::settled;
  if (no_prex == 1 && tag == 0) {
    // The gate itself goes to backward implication; its required value is
    // not logged, so that undoing this step cannot lose it.
    seq_add_to_modin(g, g, 1, m);
    imply_check();
    no_prex = 0;
    return FAIL ? step_result::failed : step_result::settled;
  }
  const int t = G(g)->type;
  step_result r;
  if (and_class(t)) r = and_step(g, m);
  else if (t == XOR_GATE || t == XNOR_GATE) r = xor_step(g, m);
  else if (wired_class(t)) r = wired_step(g, m);
  else r = step_result::decision;
  if (r == step_result::failed) return r;
  no_inc = no_dec = 0;
  imply_check();
  return FAIL ? step_result::failed : step_result::decision;
}

// The gate and machine of the next frontier entry (a gate carrying the
// fault effect first) and its candidates.
void choose_entry(int* g, int* m) {
  frontier_rec* prev = nullptr;
  for (frontier_rec* f = jfront; f != nullptr; prev = f, f = f->next) {
    if (G(f->gate)->relation != 1) continue;
    if (prev != nullptr) {
      prev->next = f->next;
      if (jrear == f) jrear = prev;
      f->next = jfront;
      jfront = f;
    }
    break;
  }
  *g = jfront->gate;
  *m = jfront->value;
  tag = 0;
  no_prex = 0;
  const atg_gate* r = G(*g);
  for (int i = 0; i < r->no_fanin; ++i) {
    if (*g == faulty_gate && *m == 1 && gate_input_test != 0 && i == fan_no) continue;
    if (seq_value(r->fanin[i], *m) == X) prex[no_prex++] = r->fanin[i];
  }
}

// Undoes the current step's log.
void undo_log() {
  mod_link* n = setco;
  for (int i = 0; i < no_setco; ++i, n = n->next) {
    atg_gate* r = G(n->gate);
    if (n->second == 0 || n->second == 2) r->values[0] = X;
    if (n->second == 1 || n->second == 2) r->values[1] = X;
    r->relation = seq_in_reach(n->gate) ? 0 : 2;
  }
  no_setco = 0;
}

// Backs up into the nearest earlier frame that made a decision of its own;
// false (FAIL 1) when there is none.
bool back_up_frame(int* baseline) {
  for (;;) {
    clear_ms_lists();
    reset_frame();
    if (frame_backup == nullptr) {
      FAIL = 1;
      return false;
    }
    *baseline = restore_previous_frame(1);
    if (*baseline < no_stores) break;
    if (back_frames < 1) {
      FAIL = 1;
      return false;
    }
  }
  FAIL = DOUBTFUL = 0;
  if (gate_input_test == 0 && faulty_gate > 0 && faulty_gate < no_gate) {
    G(faulty_gate)->values[1] = static_cast<int8_t>(stuck_val & 0xff);
    seq_add_to_modin(faulty_gate, -1, 0, 1);
  }
  // Every caller pops a decision next, unless there is none.
  if (num_backup >= 1 && !quick_xor) imply_restored_frame();
  else imply_check();
  return true;
}

// Pops the latest decision into (g, m) and takes its frontier changes back.
void pop_decision(int* g, int* m) {
  *g = pop_previous();
  *m = cur_machine;
  update_ConIncDec();
}

// The state check of a justified frame: true when the frame is new (and
// saved), false when it repeats an earlier frame's state.
bool frame_is_new(int baseline) {
  store_state_temp();
  if (compare_states()) return false;
  store_state();
  store_frame_status(baseline);
  return true;
}

}  // namespace

void advance_jfront(int g, int m) {
  if (jfront == nullptr) return;
  frontier_rec* prev = nullptr;
  for (frontier_rec* f = jfront; f != nullptr; prev = f, f = f->next) {
    if (f->gate != g) continue;
    if (prev == nullptr) jfront = f->next;
    else prev->next = f->next;
    if (jrear == f) jrear = prev;
    f->next = frontier_pool;
    frontier_pool = f;
    break;
  }
  if (jfront == nullptr) jrear = nullptr;
  add_to_dec(g, m);
}

int64_t seq_backtracks = 0;

namespace {

// Under full scan the limit is also a number of backtracks, this many for
// each hundredth of a second of the limit: far fewer than a machine makes
// in that time (this one makes about 180,000 a second under load), so the
// bound, not the clock, ends a long search and the run gives the same
// tests on a faster or slower machine. The cut circuit's search still
// judges the target afterwards.
constexpr int64_t kScanBacktracksPerHundredth = 200;

bool past_work_bound() {
  return scan_flag && seq_backtracks > kScanBacktracksPerHundredth * int64_t{cpu_limit};
}

}  // namespace

// The time limit is read on every backtracking step: through the clock that
// takes the CPU time again only once a millisecond has gone.
bool seq_time_limit_reached() {
  if (xpt_cpu_time_coarse() - begin_cpu_time <= cpu_limit && !past_work_bound()) return false;
  FAIL = 1;
  cpu_bound = 1;
  termination_code = 'T';
  return true;
}

int backup_in_consis(int* baseline, int* g, int* m, int frames) {
  for (;;) {
    if (sim_interrupt_trapped_flag) sim_interrupt_handler();
    if (seq_time_limit_reached()) return 0;
    ++backup_count;
    ++seq_backtracks;
    undo_log();
    empty_modin();
    ++tag;
    if (tag < no_prex) {
      FAIL = DOUBTFUL = 0;
      return 1;
    }
    if (no_stores > *baseline && num_backup > 0) {
      pop_decision(g, m);
      FAIL = DOUBTFUL = 0;
      --no_stores;
      continue;
    }
    if (back_frames < 1 || num_backup < 1 || !frames) {
      FAIL = 1;
      return 0;
    }
    if (!back_up_frame(baseline)) return 0;
    if (num_backup < 1) {
      FAIL = 1;
      return 0;
    }
    pop_decision(g, m);
    no_stores = num_backup;
    FAIL = DOUBTFUL = 0;
  }
}

int consis_drivec(int check_state) {
  no_stores = num_backup;
  int baseline = num_backup;
  if (jfront == nullptr && !forced_consis) return FAIL;
  int g = 0, m = 0;
  bool pick = true;
  if (forced_consis) {
    forced_consis = 0;
    if (!back_up_frame(&baseline)) return FAIL;
    if (num_backup < 1) {
      FAIL = 1;
      return FAIL;
    }
    pop_decision(&g, &m);
    no_stores = num_backup;
    FAIL = 1;
    if (!backup_in_consis(&baseline, &g, &m, 1)) return FAIL;
    pick = false;
  }
  for (;;) {
    if (pick) {
      if (jfront == nullptr) {
        // A frontier emptied by a backed-up frame's implication.
        if (!check_state || frame_is_new(baseline)) return FAIL;
        if (!backup_in_consis(&baseline, &g, &m, check_state)) return FAIL;
      } else {
        choose_entry(&g, &m);
      }
    }
    pick = true;
    const step_result r = run_step(g, m);
    if (r == step_result::failed) {
      if (!backup_in_consis(&baseline, &g, &m, check_state)) return FAIL;
      pick = false;
      continue;
    }
    // Every step that changed something is pushed, settled ones with no
    // alternative left: backtracking past it then undoes its values and
    // its frontier changes instead of leaving them behind.
    advance_jfront(g, m);
    ++no_stores;
    cur_machine = m;
    if (r == step_result::settled) tag = no_prex;
    store(g);
    update_ConDecInc();
    if (jfront != nullptr) continue;
    if (!check_state) return FAIL;
    if (frame_is_new(baseline)) return FAIL;
    pop_decision(&g, &m);
    --no_stores;
    if (!backup_in_consis(&baseline, &g, &m, check_state)) return FAIL;
    pick = false;
  }
}

void justify_frame() {
  update_ConDecInc();
  if (jfront != nullptr) {
    consis_drivec(1);
  } else {
    store_state_temp();
    store_state();
    store_frame_status(num_backup);
  }
}

void justify_and_pop() {
  update_ConDecInc();
  const int depth = num_backup;
  if (jfront != nullptr) consis_drivec(0);
  while (num_backup > depth) {
    pop_previous();
    no_inc = no_dec = no_setco = 0;
  }
  no_stores = num_backup;
}
