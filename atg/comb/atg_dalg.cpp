// The D-algorithm search.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_dirad_learn.h"
#include "atg/atg_drivab.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_tap.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/sim_query.h"

int FAIL = 0;
int GAVE_UP_F = 0;
int GAVE_UP_B = 0;
int cpu_bound = 0;
int sol_num = 0;
int max_num_solutions = 1;
int no_backup = 0;
int backup_count = 0;
int forward_count = 0;
int max_forward = 12;
int forward_peak = 0;
int giveup_cause = GIVEUP_NONE;
int check_point = 0;
int time_cpu = 0;
int handle = 0;
int po_test = 0;
int target = -1;
int no_tgts = 0;
int jint = 0;
int no_pdcf = 0;
uint8_t nousetap = 0;
int default_val = 0;
wire_link* reached_wire_list = nullptr;
int fault = 0;

namespace {

constexpr int X = ATG_VX, D = ATG_VD, B = ATG_VDBAR;

atg_gate* G(int g) { return gate_buf[g]; }
int val(int g) { return gate_buf[g]->values[0]; }
void setv(int g, int v) { gate_buf[g]->values[0] = static_cast<int8_t>(v); }
int in(int g, int i) { return gate_buf[g]->fanin[i]; }
bool xor_type(int g) { return G(g)->type == XOR_GATE || G(g)->type == XNOR_GATE; }

int timer_start = 0;

void reset_setco_to_x() {
  mod_link* n = setco;
  for (int i = 0; i < no_setco; ++i, n = n->next) setv(n->gate, X);
}

void empty_targets() {
  spool_mod_link_list(tgt_list);
  tgt_list = nullptr;
  target = -1;
  no_tgts = 0;
}

void capture(int e) {
  po_test = 1;
  target = e;
  add_target(e);
}

void drive_latch(int e) {
  if (check_DFF1_conflict(e)) {
    FAIL = 1;
    return;
  }
  const int s = val(in(e, 2)), r = val(in(e, 3));
  if (s == B && (r == 1 || r == D)) {
    setv(e, 1), capture(e);
  } else if (s == D && r == 1) {
    setv(e, 1), capture(e);
  } else if (s == D && r == B) {
    setv(e, 0), capture(e);
  } else if (s == 1 && atg_is_effect(r)) {
    setv(e, 0), capture(e);
  } else if (s == 1 && r == 1) {
    const int ck = val(in(e, 1));
    if (ck == 0 || ck == 1 || ck == X) {
      const int dv = val(in(e, 0));
      if (atg_is_effect(dv)) {
        if (val(e) == X) {
          capture(e);
        } else {
          FAIL = 1;
        }
        G(e)->ff_drive_mark = 2;
        return;
      }
      if (dv == 0 || dv == 1) {
        std::fputs(dv == 0 ? " ERROR driving case  0 \n" : "ERROR driving case  1 \n", stdout);
        setv(e, dv);
        G(e)->ff_drive_mark = 2;
      } else if (dv == X) {
        std::fputs("ERROR driving case  X \n", stdout);
      }
    }
  }
  if (val(e) != X) G(e)->ff_drive_mark = 2;
}

// The X-path check: a D-frontier gate from which no path of lines that
// can still carry the effect (X or an effect, not 0 or 1) reaches an
// output is left out of the frontier, since driving it can never observe
// the effect it carries. A path ends as reached at a primary output
// driver that can still carry the effect and, whatever their values, at
// state elements and at elements other than the simple logic gates, so
// the check only leaves out gates whose effect is blocked for certain.
bool xpath_enabled = true;
std::vector<uint32_t> xpath_seen;  // stamp of the gate search that reached the gate
// Stamp of the check that found no path from the gate, or that stamp with
// kXpathFound where a search of the check found one through it. The
// lines' values do not change within a check, so each holds for the whole
// check.
std::vector<uint32_t> xpath_dead;
constexpr uint32_t kXpathFound = 1U << 31;
uint32_t xpath_search = 0, xpath_check = 0;
// A search's gates to walk on (their places in xpath_reached) and the
// gates it reached, each with the place of the gate it was reached from
// (-1 for the start).
std::vector<int> xpath_stack;
std::vector<std::pair<int, int>> xpath_reached;

// The simple logic gates' types (no state element among them).
constexpr bool simple_type(int t) {
  switch (t) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case XOR_GATE: case XNOR_GATE:
    case BUF: case DEL: case BUFF: case INV:
      return true;
    default: return false;
  }
}
// simple_type of every type below 256, for the check's walk, which asks it
// of every reader it passes.
constexpr std::array<bool, 256> kSimpleType = [] {
  std::array<bool, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = simple_type(b);
  return t;
}();
// Whether the gate's record is of a simple logic gate.
bool simple_record(const atg_gate* r) {
  const int t = r->type;
  return t >= 0 && t <= 255 ? kSimpleType[static_cast<size_t>(t)] : simple_type(t);
}
bool simple_logic(int g) { return simple_record(G(g)); }

// Whether a path of X or effect lines leads from the frontier gate's output
// to an output. A search that finds one marks the gates of that path as
// having one (the path from the start to the gate whose reader ended it,
// taken back through the places xpath_reached keeps), so that a later
// search of the same check that reaches one of them ends there; a search
// that finds none marks the gates it reached as without one. Either answer
// is the one the whole walk would give: a gate with a path gives its
// reachers one, and one without is passed over as before.
bool has_x_path(int start) {
  if (!simple_logic(start) || atg_drives_po(start)) return true;
  const uint32_t found = xpath_check | kXpathFound;
  const size_t si = static_cast<size_t>(start);
  if (xpath_dead[si] == found) return true;
  if (xpath_dead[si] == xpath_check) return false;
  if (++xpath_search == 0) {
    std::fill(xpath_seen.begin(), xpath_seen.end(), 0U);
    xpath_search = 1;
  }
  // The gates from the one at place `at` back to the start have a path.
  const auto mark_found = [found](int at) {
    for (; at >= 0; at = xpath_reached[static_cast<size_t>(at)].second)
      xpath_dead[static_cast<size_t>(xpath_reached[static_cast<size_t>(at)].first)] = found;
  };
  xpath_stack.assign(1, 0);
  xpath_reached.assign(1, {start, -1});
  xpath_seen[si] = xpath_search;
  while (!xpath_stack.empty()) {
    const int at = xpath_stack.back();
    const atg_gate* r = G(xpath_reached[static_cast<size_t>(at)].first);
    xpath_stack.pop_back();
    for (int k = 0; k < r->no_fanout; ++k) {
      const int f = r->fanout[k];
      const size_t fi = static_cast<size_t>(f);
      if (xpath_seen[fi] == xpath_search) continue;
      const uint32_t known = xpath_dead[fi];
      if (known == xpath_check) continue;
      if (known == found) {
        mark_found(at);
        return true;
      }
      // The reader's type, value and output mark from its record, read
      // once.
      const atg_gate* a = G(f);
      if (!simple_record(a)) {
        mark_found(at);
        return true;
      }
      const int v = a->values[0];
      if (v == 0 || v == 1) continue;
      if (a->po_mark == ATG_PO_MARK) {
        mark_found(at);
        return true;
      }
      xpath_seen[fi] = xpath_search;
      xpath_stack.push_back(static_cast<int>(xpath_reached.size()));
      xpath_reached.emplace_back(f, at);
    }
  }
  for (const auto& g : xpath_reached) xpath_dead[static_cast<size_t>(g.first)] = xpath_check;
  return false;
}

// Takes the D-frontier gates without an X-path off the frontier (logged
// on this step's changes, so stepping back restores them).
void drop_blocked_frontier() {
  if (!xpath_enabled || front == nullptr) return;
  if (xpath_seen.size() != static_cast<size_t>(no_gate)) {
    xpath_seen.assign(static_cast<size_t>(no_gate), 0U);
    xpath_dead.assign(static_cast<size_t>(no_gate), 0U);
    xpath_search = xpath_check = 0;
  }
  // The check's stamp, kept below kXpathFound.
  if (++xpath_check == kXpathFound) {
    std::fill(xpath_dead.begin(), xpath_dead.end(), 0U);
    xpath_check = 1;
  }
  for (frontier_rec* f = front; f != nullptr;) {
    const int g = f->gate;
    f = f->next;
    if (!has_x_path(g)) adec(g);
  }
}

}  // namespace

void atg_xpath_set_enabled(bool on) { xpath_enabled = on; }

// The shared coarse clock: a search starts every few microseconds on small
// circuits, and the CPU clock's system call would be read each time.
void init_timer() { timer_start = xpt_cpu_time_coarse(); }

void stat_timer(int* cell, int /*handle*/) { *cell = xpt_cpu_time_coarse() - timer_start; }

void show_timer() {}

void free_timer() {}

void add_target(int g) {
  ++no_tgts;
  mod_link* t = alloc_mod_link();
  t->gate = g;
  const bool state = atg_is_state_gate(g) != 0;
  int key = 0;
  if (!nousetap) {
    if (!atg_drives_po(g)) key = atg_gate_co(g);
    else key = atg_gate_cc(g, val(g) == D ? 1 : 0);
  }
  t->value = key;
  mod_link* prev = nullptr;
  for (mod_link* c = tgt_list; c != nullptr; prev = c, c = c->next) {
    const bool cstate = atg_is_state_gate(c->gate) != 0;
    if (!state && cstate) break;
    if (state == cstate && !nousetap && c->value > key) break;
  }
  t->next = prev == nullptr ? tgt_list : prev->next;
  if (prev == nullptr) tgt_list = t;
  else prev->next = t;
}

int netlist_check(int gate, int row) {
  const atg_gate* r = G(gate);
  const int n = r->no_fanin;
  if (xor_type(gate) && n == 2 && r->fanin[0] == r->fanin[1] &&
      matrix_pdcf[row * (n + 1)] != matrix_pdcf[row * (n + 1) + 1]) {
    FAIL = 1;
    return 1;
  }
  if (!atg_drives_po(gate) && r->no_fanout == 0) {
    std::printf("*** WARNING  floating node at element %s\n", sim_get_el_name(gate));
    FAIL = 1;
    return 1;
  }
  return 0;
}

int select_pdcf(int gate, int n, int row) {
  reset_setco_to_x();
  const int* m = matrix_pdcf + row * (n + 1);
  setv(gate, m[n]);
  no_setco = 0;
  add_to_setco(gate, 0);
  for (int i = 0; i < n; ++i) {
    const int g = in(gate, i), e = m[i];
    if (e == X || e == -1) continue;
    if (val(g) == X) {
      setv(g, e == D ? 1 : e == B ? 0 : e);
      add_to_setco(g, 0);
    } else if (val(g) != e) {
      return 1;
    }
  }
  return 0;
}

void construct_init_d_frontier(int gate) {
  jint = 0;
  const atg_gate* r = G(gate);
  int last = -1;
  for (int k = 0; k < r->no_fanout; ++k) {
    const int f = r->fanout[k];
    if (f == last || val(f) != X) continue;
    last = f;
    if (in_front(f)) continue;
    frontier_rec* rec = alloc_frontier();
    rec->gate = f;
    if (front == nullptr) {
      front = rear = rec;
    } else if (nousetap) {
      rear->next = rec;
      rear = rec;
    } else {
      insert_by_observ(rec);
    }
    add_to_inc(f, 0);
  }
  no_dec = 0;
  mod_link* n = setco;
  for (int i = 0; i < no_setco; ++i, n = n->next)
    if (!atg_is_state_gate(n->gate)) aug_modin(n->gate, gate);
}

void D_drive(int e) {
  no_prex = 0;
  const atg_gate* r = G(e);
  const int t = r->type;
  bool has_d = false;
  for (int i = 0; i < r->no_fanin; ++i) has_d |= val(in(e, i)) == D;
  auto side = [&](int v) {
    for (int i = 0; i < r->no_fanin; ++i) {
      if (val(in(e, i)) != X) continue;
      setv(in(e, i), v);
      prex[no_prex++] = in(e, i);
    }
  };
  switch (t) {
    case AND_GATE: case NAND_GATE: case WIRED_AND:
      side(1);
      setv(e, (has_d != (t == NAND_GATE)) ? D : B);
      return;
    case OR_GATE: case NOR_GATE: case WIRED_OR:
      side(0);
      setv(e, (has_d != (t == NOR_GATE)) ? D : B);
      return;
    case XOR_GATE: case XNOR_GATE: {
      int last_side = 1, known = X;
      for (int i = 0; i < r->no_fanin; ++i) {
        const int x = in(e, i);
        if (val(x) == X) {
          const int v = nousetap ? tag : assign_by_contr(x, tag == 0 ? 0 : 1);
          setv(x, v);
          prex[no_prex++] = x;
          last_side = v;
        } else {
          known = val(x);
        }
      }
      // The effect on the known input, combined with the side value.
      int v = known;
      if (!atg_is_effect(v)) {
        for (int i = 0; i < r->no_fanin; ++i)
          if (atg_is_effect(val(in(e, i)))) v = val(in(e, i));
      }
      int parity = 0;  // side inputs at 1 complement the effect
      for (int i = 0; i < r->no_fanin; ++i)
        if (!atg_is_effect(val(in(e, i))) && val(in(e, i)) == 1) parity ^= 1;
      (void)last_side;
      if (parity) v = v == D ? B : D;
      if (t == XNOR_GATE) v = v == D ? B : D;
      setv(e, v);
      return;
    }
    case BUF: case DEL: case BUFF: setv(e, val(in(e, 0))); return;
    case INV: setv(e, val(in(e, 0)) == D ? B : D); return;
    case TSB: case TSI: {
      const int en = in(e, 0), a = in(e, 1);
      const int on = t == TSB ? 1 : 0;
      const int ev = val(en);
      if (ev == X) {
        setv(en, on);
        prex[no_prex++] = en;
        setv(e, val(a));
      } else if (ev == 0 || ev == 1 || ev == ATG_VZ) {
        if (ev != on) FAIL = 1;
        else setv(e, val(a));
      } else if (atg_is_effect(ev)) {
        if (r->no_fanout == 0 && !atg_drives_po(e)) {
          FAIL = 1;
          return;
        }
        const int av = r->no_fanout > 0 && G(r->fanout[0])->type == WIRED_F0 ? 1 : 0;
        if (val(a) == X) {
          setv(a, av);
          prex[no_prex++] = a;
        }
        // The output follows the data value in the enabled circuit: good
        // circuit on (enable D for TSB) shows the data as the good value.
        const bool good_on = (t == TSB) == (ev == D);
        const int dv = val(a);
        setv(e, good_on ? (dv == 1 ? D : B) : (dv == 1 ? B : D));
      }
      return;
    }
    case ATG_CUT_GATE: {
      const int v = val(in(e, 0));
      if ((v == D && val(e) == 0) || (v == B && val(e) == 1)) FAIL = 1;
      return;
    }
    case WIRED_BUS: case WIRED_F0: case WIRED_F1:
      std::fputs("\n D_Drive: Encountered Wire_gate !!!\n", stdout);
      return;
    case ATG_X_GATE: FAIL = 1; return;
    case MEMCELL: setv(e, 1); capture(e); return;
    case RAM: case MPRAM: capture(e); G(e)->ff_drive_mark = 2; return;
    case DLATCH: case DFF1: drive_latch(e); return;
    default: std::fputs("\n D_Drive: Illegal gate type !!!\n", stdout); return;
  }
}

void dalg(int gate, int stuck_value) {
  atg_learn_prepare();
  justify_new_search();
  no_backup = 0;
  sol_num = 0;
  cpu_bound = 0;
  forward_peak = 0;
  giveup_cause = GIVEUP_NONE;
  init_timer();
  if (no_pdcf < 1) {
    // No cube: a gate the generator cannot handle, not a proof.
    FAIL = 1;
    GAVE_UP_F = 1;
    giveup_cause = GIVEUP_OTHER;
    return;
  }
  const int n = G(gate)->no_fanin;
  enum class S { step, observed, conflict, choose, drive, backtrack, next_row, end };
  auto finish = [](bool give_up_f, bool give_up_b) {
    if (sol_num > 0) {
      FAIL = 0;
      return;
    }
    FAIL = 1;
    if (give_up_f) GAVE_UP_F = 1, giveup_cause = GIVEUP_FORWARD;
    if (give_up_b) GAVE_UP_B = 1, giveup_cause = GIVEUP_BACKTRACK;
  };
  // One more failed step of the row; true past the forward limit.
  auto failed_step = [] {
    if (++forward_count > forward_peak) forward_peak = forward_count;
    return forward_count > max_forward;
  };
  std::vector<uint8_t> visited;
  std::vector<int> visited_walk;  // the gates the last choice's walk marked in `visited`
  for (int row = 0; row < no_pdcf; ++row) {
    FAIL = 0;
    po_test = 0;
    forward_count = 0;
    backup_count = 0;
    if (netlist_check(gate, row)) continue;
    if (select_pdcf(gate, n, row)) {
      reset_setco_to_x();
      no_setco = 0;
      continue;
    }
    // The change lists and targets start empty with each row.
    no_inc = no_dec = 0;
    if (tgt_list != nullptr) empty_targets();
    construct_init_d_frontier(gate);
    int cur = gate, e = gate;
    S s = S::step;
    while (s != S::next_row && s != S::end) {
      switch (s) {
        case S::step: {
          if (atg_drives_po(cur)) {
            capture(cur);
          } else if (atg_is_state_gate(cur)) {
            if (G(cur)->ff_drive_mark == 2) capture(cur);
            else G(cur)->ff_drive_mark = 255;
          }
          D_back_imply();
          if (FAIL) {
            empty_dalg_modin();
            backup_count = 0;
            if (failed_step()) {
              finish(true, false);
              s = S::end;
              break;
            }
            s = S::conflict;
            break;
          }
          D_forward_imply(gate);
          // The learned implications' values, implied in turn, until none
          // is new or they conflict.
          for (int seen = 0; !FAIL;) {
            const int before = no_setco;
            if (atg_learned_imply(gate, &seen)) {
              FAIL = 1;
              break;
            }
            if (no_setco == before) break;
            jint = before - 1;
            D_back_imply();
            if (!FAIL) D_forward_imply(gate);
          }
          s = FAIL ? S::conflict : po_test ? S::observed : S::choose;
          break;
        }
        case S::observed: {
          bool wire_fail = false;
          while (reached_wire_list != nullptr) {
            wire_link* w = reached_wire_list;
            reached_wire_list = w->next;
            const int wg = w->element;
            w->next = wire_link_pool;
            wire_link_pool = w;
            if (wire_fail) continue;
            wire_gate_backup(wg, gate, stuck_value);
            wire_fail = FAIL != 0;
          }
          if (wire_fail) {
            // The resolution did not try the other rows: not a proof.
            finish(true, false);
            giveup_cause = GIVEUP_OTHER;
            s = S::end;
            break;
          }
          store(cur);
          no_inc = no_dec = no_setco = 0;
          while (tgt_list != nullptr) {
            mod_link* t = tgt_list;
            target = t->gate;
            // A justification that gives up leaves the cube as it was (its
            // trial values never reach values[0]) and sets GAVE_UP_B: the
            // target counts as not justified, the search goes on with the
            // next target and the other frontier choices, and should it
            // find no test, the flag keeps the fault aborted, not proven.
            justify();
            while (jfront != nullptr) {
              frontier_rec* f = jfront->next;
              jfront->next = frontier_pool;
              frontier_pool = jfront;
              jfront = f;
            }
            jrear = nullptr;
            empty_dalg_modin();
            tgt_list = t->next;
            t->next = nullptr;
            spool_mod_link_list(t);
            if (sol_num >= max_num_solutions) {
              FAIL = 0;
              s = S::end;
              break;
            }
            if (justify_budget_spent()) {
              empty_targets();
              finish(false, true);
              s = S::end;
              break;
            }
          }
          if (s == S::end) break;
          pop_previous();
          no_tgts = 0;
          if (failed_step()) {
            empty_targets();
            finish(true, false);
            s = S::end;
            break;
          }
          po_test = 0;
          s = FAIL ? S::backtrack : S::choose;
          break;
        }
        case S::conflict:
          empty_dalg_modin();
          if (tgt_list != nullptr) empty_targets();
          backup_count = 0;
          if (failed_step()) {
            finish(true, false);
            s = S::end;
            break;
          }
          s = S::backtrack;
          break;
        case S::choose: {
          drop_blocked_frontier();
          if (front == nullptr) {
            s = S::backtrack;
            break;
          }
          e = front->gate;
          // Only the previous choice's walk is cleared, not the whole
          // table.
          if (visited.size() != static_cast<size_t>(no_gate)) {
            visited.assign(static_cast<size_t>(no_gate), 0);
          } else {
            for (const int g : visited_walk) visited[static_cast<size_t>(g)] = 0;
          }
          visited_walk.assign(1, e);
          visited[static_cast<size_t>(e)] = 1;
          for (bool moved = true; moved;) {
            moved = false;
            for (int i = 0; i < G(e)->no_fanin; ++i) {
              const int f = in(e, i);
              if (in_front(f) && !visited[static_cast<size_t>(f)]) {
                e = f;
                visited[static_cast<size_t>(f)] = 1;
                visited_walk.push_back(f);
                moved = true;
                break;
              }
            }
          }
          tag = 0;
          if (xor_type(e)) {
            store(e);
            no_dec = no_inc = no_setco = 0;
          } else {
            tag = 1;
            if (front_size() > 1) {
              store(e);
              no_dec = no_inc = no_setco = 0;
            }
          }
          s = S::drive;
          break;
        }
        case S::drive: {
          bool effect = false;
          for (int i = 0; i < G(e)->no_fanin && !effect; ++i) effect = atg_is_effect(val(in(e, i)));
          if (!effect) {
            if (front != nullptr) adec(e);
            s = S::choose;
            break;
          }
          D_drive(e);
          if (!atg_is_state_gate(e)) {
            jint = no_setco;
            add_to_setco(e, 0);
            aug_modin(e, e);
            int last = e;
            for (int i = 0; i < no_prex; ++i) {
              if (prex[i] == last) continue;
              last = prex[i];
              add_to_setco(prex[i], 0);
              aug_modin(prex[i], e);
            }
          }
          if (front != nullptr) adec(e);
          if (FAIL) {
            s = S::conflict;
            break;
          }
          cur = e;
          s = S::step;
          break;
        }
        case S::backtrack: {
          ++no_backup;
          check_point = no_backup % 100;
          if (check_point == 0) {
            stat_timer(&time_cpu, handle);
            if (time_cpu > cpu_limit) {
              cpu_bound = 1;
              giveup_cause = GIVEUP_TIME;
              finish(false, false);
              s = S::end;
              break;
            }
          } else if (no_backup > max_backup) {
            finish(false, true);
            s = S::end;
            break;
          }
          if (ptr_backup == nullptr) {
            reset_setco_to_x();
            no_setco = 0;
            s = S::next_row;
            break;
          }
          FAIL = 0;
          po_test = 0;
          backup_count = 0;
          reset_setco_to_x();
          update_FroIncDec();
          const int g = std::abs(pop_previous());
          if (xor_type(g) && tag == 0) {
            tag = 1;
            if (front_size() > 1) {
              store(g);
              no_dec = no_inc = no_setco = 0;
            }
            e = g;
            s = S::drive;
            break;
          }
          if (front != nullptr) adec(g);
          s = (FAIL || front == nullptr) ? S::backtrack : S::choose;
          break;
        }
        default: break;
      }
    }
    if (s == S::end) return;
    // Between rows the decision stack and frontier start empty again.
    while (front != nullptr) {
      frontier_rec* f = front->next;
      front->next = frontier_pool;
      frontier_pool = front;
      front = f;
    }
    rear = nullptr;
    empty_dalg_modin();
  }
  FAIL = sol_num == 0 ? 1 : 0;
}
