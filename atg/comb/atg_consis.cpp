// Line justification by consistency drive and its implication: the
// classical D-algorithm justification of required values on internal lines,
// used to re-justify the feedback state of cut combinational loops. Every
// line assigned here carries the `assigned` mark, so resetting the marked
// gates to X undoes a whole justification.
#include <algorithm>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_gate_rules.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_prim.h"

namespace {

using namespace atg_rules;

void conflict() { FAIL = 1; }

// Takes a satisfied gate off the justification bookkeeping, whatever
// required value its frontier record carries.
void con_cdec(int g) {
  for (const frontier_rec* f = jfront; f != nullptr; f = f->next)
    if (f->gate == g) {
      cdec(g, f->value);
      return;
    }
  cdec(g, 0);
}

// Assigning a line: value, justification mark, log, queue (source src).
void con_assign(int x, int v, int src) {
  setv(x, v);
  G(x)->assigned = 1;
  add_to_setco(x, 0);
  aug_modin(x, src);
}

// Justifying a line: assign it and imply backwards from it.
void con_justify(int x, int v, int src) {
  jint = no_setco - 1;
  con_assign(x, v, src);
  Con_back_imply();
}

// The XOR code of a value (Z and X are X).
int xor_code(int v) { return v == 0 ? 0 : v == 1 ? 1 : v == D ? 2 : v == B ? -2 : -1; }

// ---- backward rules ----

void cback_and(int c, int t, int o) {
  if (o != 0 && o != 1) return;
  const atg_gate* r = G(c);
  const int cv = ctrl_value(t);
  const int tv = inverting(t) ? 1 - o : o;
  if (tv == 1 - cv) {
    for (int i = 0; i < r->no_fanin; ++i) {
      const int v = val(in(c, i));
      if (v == D || v == B || v == cv) return conflict();
    }
    for (int i = 0; i < r->no_fanin; ++i)
      if (val(in(c, i)) == X) con_assign(in(c, i), tv, c);
    return;
  }
  int nx = 0, xg = -1;
  bool d = false, b = false;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int v = val(in(c, i));
    if (v == tv) return;
    d |= v == D, b |= v == B;
    if (v == X) ++nx, xg = in(c, i);
  }
  if (d && b) return;
  if (nx == 0) return conflict();
  if (nx > 1) return add_to_inc(c, 0);
  con_assign(xg, tv, c);
}

void cback_buf(int c, int t, int o) {
  if (o != 0 && o != 1) return;
  const int v = t == INV ? 1 - o : o;
  const int x = in(c, 0);
  if (val(x) == 1 - v) conflict();
  else if (val(x) == X) con_assign(x, v, c);
}

void cback_xor(int c, int t, int o) {
  const int p = t == XOR_GATE ? 1 : 0;
  int ov;
  switch (o) {
    case 0: case B: ov = 0; break;
    case 1: case D: ov = 1; break;
    default: return;
  }
  const int k0 = xor_code(val(in(c, 0))), k1 = xor_code(val(in(c, 1)));
  const int oi = p == 0 ? 1 - ov : ov;
  switch (matrix_XOR[k0 + 2][k1 + 2][oi + 1]) {
    case 1: conflict(); break;
    case 2: {
      const int xl = k0 == -1 ? in(c, 0) : in(c, 1);
      const int known = k0 == -1 ? val(in(c, 1)) : val(in(c, 0));
      con_assign(xl, known == o ? 1 - p : p, c);
      break;
    }
    case 4: add_to_inc(c, 0); break;
    default: break;
  }
}

void cback_tsb(int c, int t, int o) {
  const int en = in(c, 0), a = in(c, 1);
  const int on = t == TSB ? 1 : 0, off = 1 - on;
  // A line required Z is justified by switching its driver off (the
  // enabling value would contradict it at once).
  if (val(en) == X) con_assign(en, o == Z ? off : on, c);
  if (val(en) == off) {
    if (o != Z) conflict();
    return;
  }
  if (o == Z) return conflict();
  if (val(a) == X) con_assign(a, o, c);
  else if (val(a) != o) conflict();
}

// The value a wired gate floats to with every driver off; -1 for a bus.
int float_value(int t) { return t == WIRED_F0 ? 0 : t == WIRED_F1 ? 1 : -1; }

void cback_wired(int c, int o) {
  const atg_gate* r = G(c);
  const int t = r->type;
  int n0 = 0, n1 = 0, nx = 0, nz = 0, xd = -1;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int v = val(in(c, i));
    if (v == D || v == B) return conflict();
    if (v == 0) ++n0;
    else if (v == 1) ++n1;
    else if (v == X) ++nx, xd = in(c, i);
    else if (v == Z) ++nz;
  }
  if (n1 > 0) {
    if (o == 0 || n1 >= 2 || n0 > 0) return conflict();
  } else if (n0 > 0) {
    if (o == 1 || n0 >= 2) return conflict();
  } else if (nx == 0) {
    if (float_value(t) != o) conflict();
    return;
  } else if (nx > 1) {
    return add_to_inc(c, 0);
  } else {
    if (float_value(t) == o) return add_to_inc(c, 0);
    // The one X driver must give o.
    const int dt = G(xd)->type;
    const int en = G(xd)->no_fanin > 0 ? in(xd, 0) : 0;
    const int env = dt == TSB ? 1 : dt == TSI ? 0 : o;
    setv(xd, o);
    if (tristate(dt) && G(xd)->no_fanin > 1) {
      const int a = in(xd, 1);
      if (val(a) != X && val(a) != o) {
        setv(xd, X);
        return conflict();
      }
      if (val(a) == X) con_assign(a, o, xd);
    }
    G(xd)->assigned = 1;
    add_to_setco(xd, 0);
    if (en > 0 && val(en) == X) con_assign(en, env, xd);
    aug_modin(xd, c);
    return;
  }
  // One driver decides the value: switch every other X driver off.
  if (nz + 1 == r->no_fanin) return;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int d = in(c, i);
    if (val(d) != X || G(d)->no_fanin == 0) continue;
    const int en = in(d, 0);
    if (val(en) != X) continue;
    const int dt = G(d)->type;
    con_assign(en, dt == TSB ? 0 : dt == TSI ? 1 : Z, d);
    setv(d, Z);
    G(d)->assigned = 1;
    aug_modin(d, c);
  }
}

// ---- forward rules ----

void cfwd_and(int g, int t) {
  const atg_gate* r = G(g);
  const int cv = ctrl_value(t), co = ctrl_output(t), nco = 1 - co;
  bool d = false, b = false, has_cv = false;
  int nx = 0, xg = -1;
  for (int i = r->no_fanin - 1; i >= 0; --i) {
    const int v = val(in(g, i));
    d |= v == D, b |= v == B, has_cv |= v == cv;
    if (v == X) ++nx, xg = in(g, i);
  }
  const int gv = val(g);
  if (has_cv || (d && b)) {
    if (gv == X) con_assign(g, co, -1);
    else if (gv == co) con_cdec(g);
    else conflict();
    return;
  }
  if (nx > 1) return;
  if (nx == 1) {
    if (gv == co) {
      con_cdec(g);
      con_justify(xg, cv, g);
    }
    return;
  }
  if (gv == co) return conflict();
  int out = nco;
  if (d || b) out = inverting(t) ? flip(d ? D : B) : (d ? D : B);
  if (gv == X) con_assign(g, out, -1);
}

void cfwd_buf(int g, int t) {
  int v = val(in(g, 0));
  if (t == INV) v = flip(v);
  if (v == Z) v = X;
  const int gv = val(g);
  if (gv == X) {
    if (v != X) con_assign(g, v, -1);
  } else if (v != X && gv != v) {
    conflict();
  } else if (gv == v && (v == 0 || v == 1)) {
    con_cdec(g);
  }
}

void cfwd_xor(int g, int t) {
  const int p = t == XOR_GATE ? 1 : 0;
  const int k0 = xor_code(val(in(g, 0))), k1 = xor_code(val(in(g, 1)));
  const int gv = val(g);
  int o;
  switch (gv) {
    case 0: case B: o = 0; break;
    case 1: case D: o = 1; break;
    case X: o = -1; break;
    default: return conflict();
  }
  if (p == 0 && o >= 0) o = 1 - o;
  switch (matrix_XOR[k0 + 2][k1 + 2][o + 1]) {
    case 1: case 4: conflict(); break;
    case 2: {
      con_cdec(g);
      const int xl = k0 == -1 ? in(g, 0) : in(g, 1);
      const int known = k0 == -1 ? val(in(g, 1)) : val(in(g, 0));
      const int ov = gv == 0 || gv == B ? 0 : 1;
      con_justify(xl, known == ov ? 1 - p : p, g);
      break;
    }
    case 3: con_cdec(g); break;
    case 5: con_assign(g, val(in(g, 0)) == val(in(g, 1)) ? 1 - p : p, -1); break;
    case 6: con_assign(g, p ? D : B, -1); break;
    case 7: con_assign(g, p ? B : D, -1); break;
    default: break;
  }
}

void cfwd_wired(int g) {
  const atg_gate* r = G(g);
  int w = -1, nx = 0;
  bool differ = false;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int v = val(in(g, i));
    if (v == X) {
      ++nx;
    } else if (v == 0 || v == 1 || v == D || v == B) {
      if (w >= 0 && w != v) differ = true;
      w = v;
    }
  }
  if (differ) return;
  if (nx > 0 && r->no_fanin > 0) return;
  const int res = w >= 0 ? w : Z;
  if (val(g) == X) con_assign(g, res, -1);
}

}  // namespace

void XDCforwardImplyTSB(int g) {
  const int t = G(g)->type;
  const int env = val(in(g, 0)), a = val(in(g, 1));
  const int on = t == TSB ? 1 : 0;
  if (env == D || env == B) return;
  int n = X;
  if (env == 1 - on) n = Z;
  else if (env == on) n = a == Z ? X : a;
  const int gv = val(g);
  if (gv == X) {
    if (n != X) con_assign(g, n, -1);
    return;
  }
  if (n == X) return conflict();
  if (gv == n) {
    if (n == 0 || n == 1) con_cdec(g);
    return;
  }
  if ((gv == B && n == 0) || (gv == D && n == 1)) {
    con_cdec(g);
    return;
  }
  conflict();
}

void Con_back_imply() {
  FAIL = 0;
  if (jint + 1 >= no_setco) return;
  mod_link* n = setco;
  for (int i = 0; i <= jint; ++i) n = n->next;
  for (int i = jint + 1; i < no_setco; ++i) {
    const int c = n->gate;
    const int t = G(c)->type;
    if (t == ATG_PI_GATE) {
      // nothing behind an input or a supply
    } else if (atg_is_state_gate(c)) {
      G(c)->jmarks = 1;
    } else {
      remove_from_modin(c);
      no_prex = 0;
      const int o = val(c);
      if (and_family(t)) cback_and(c, t, o);
      else if (t == BUF || t == INV || t == DEL || t == BUFF) cback_buf(c, t, o);
      else if (t == XOR_GATE || t == XNOR_GATE) cback_xor(c, t, o);
      else if (tristate(t)) cback_tsb(c, t, o);
      else if (wired(t)) cback_wired(c, o);
      if (FAIL) return;
    }
    if (i + 1 < no_setco) n = n->next;
  }
}

void Con_forward_imply() {
  FAIL = 0;
  for (int g = dalg_modin_pop(); g >= 0; g = dalg_modin_pop()) {
    no_prex = 0;
    const int t = G(g)->type;
    if (and_family(t)) cfwd_and(g, t);
    else if (t == BUF || t == INV || t == DEL || t == BUFF) cfwd_buf(g, t);
    else if (t == XOR_GATE || t == XNOR_GATE) cfwd_xor(g, t);
    else if (tristate(t)) XDCforwardImplyTSB(g);
    else if (wired(t)) cfwd_wired(g);
    if (FAIL) return;
  }
}

namespace {

enum class decide_result { assigned, justified, conflict };

// Empties the step's assignment log before a decision.
void new_step_log() { no_setco = 0; }

// Orders prex[0..no_prex) by ascending controllability for v, the later
// candidate first among equal costs (selection sort).
void order_by_contr(int v) {
  for (int i = 0; i < no_prex; ++i) {
    int best = i;
    for (int j = i + 1; j < no_prex; ++j)
      if (atg_gate_cc(prex[j], v) <= atg_gate_cc(prex[best], v)) best = j;
    std::swap(prex[i], prex[best]);
  }
}

decide_result decide_and(int b, int r) {
  const atg_gate* g = G(b);
  const int t = g->type;
  const int cv = ctrl_value(t);
  if (g->no_fanin == 0) return decide_result::conflict;
  no_prex = 0;
  int n_cv = 0;
  for (int i = 0; i < g->no_fanin; ++i) {
    const int v = val(in(b, i));
    if (v == X && no_prex < ATG_MAX_PREX) prex[no_prex++] = in(b, i);
    if (v == cv) ++n_cv;
  }
  // The output needs a controlling input exactly when it is the
  // controlled output value.
  const bool needs_cv = r == ctrl_output(t);
  if (no_prex == 0) return needs_cv && n_cv == 0 ? decide_result::conflict : decide_result::justified;
  if (!needs_cv) {
    // Every input must be non-controlling: the implication assigns them.
    return n_cv > 0 ? decide_result::conflict : decide_result::assigned;
  }
  if (n_cv > 0) return decide_result::justified;
  order_by_contr(cv);
  const int pick = no_prex - tag;
  if (pick < 0 || pick >= no_prex) return decide_result::conflict;
  new_step_log();
  for (int i = 0; i < pick; ++i) con_assign(prex[i], 1 - cv, b);
  con_assign(prex[pick], cv, b);
  return decide_result::assigned;
}

// XOR and XNOR lines are decided by the inputs' good-circuit values (a
// D reads 1, a D-bar 0), so a free input beside a known one is always
// assigned rather than read as a code sum.
decide_result decide_xor(int b, int r) {
  const int t = G(b)->type;
  const int a = in(b, 0), b2 = in(b, 1);
  const int inv = t == XNOR_GATE ? 1 : 0;
  auto good = [](int v) { return v == 0 || v == B ? 0 : v == 1 || v == D ? 1 : -1; };
  const int ga = good(val(a)), gb = good(val(b2));
  if (ga >= 0 && gb >= 0) return ((ga ^ gb) ^ inv) == r ? decide_result::justified : decide_result::conflict;
  if (a == b2) return (t == XOR_GATE ? r == 1 : r == 0) ? decide_result::conflict : decide_result::justified;
  if (val(a) == X && val(b2) == X) {
    // Both free: the first input takes 0 on the first alternative and 1 on
    // the next, the second input the value that gives r (the line is taken
    // off the frontier, so nothing else would decide the second input).
    const int va = tag >= 2 ? 0 : 1;
    con_assign(a, va, b);
    con_assign(b2, (va + r + inv) % 2, b);
  } else if (ga < 0 && val(a) == X) {
    con_assign(a, (gb + r + inv) % 2, b);
  } else if (gb < 0 && val(b2) == X) {
    con_assign(b2, (ga + r + inv) % 2, b);
  } else {
    return decide_result::conflict;  // a Z input
  }
  return decide_result::assigned;
}

decide_result decide_tsb(int b, int r) {
  const int t = G(b)->type;
  const int en = in(b, 0), a = in(b, 1);
  const int on = t == TSB ? 1 : 0, off = 1 - on;
  new_step_log();
  if (val(en) == X) con_assign(en, r == Z ? off : on, b);
  if (val(en) == off) return r == Z ? decide_result::justified : decide_result::conflict;
  if (r == Z) return decide_result::conflict;
  if (val(a) == X) con_assign(a, r, b);
  else if (val(a) != r) return decide_result::conflict;
  return decide_result::assigned;
}

// The data line of a bus driver: input 1 of a tri-state driver, input 0 of
// a buffer.
int driver_data(int d) { return tristate(G(d)->type) ? in(d, 1) : in(d, 0); }

void disable_driver(int d, int b) {
  const int dt = G(d)->type;
  if (dt == TSB || dt == TSI) {
    if (val(in(d, 0)) == X) con_assign(in(d, 0), dt == TSB ? 0 : 1, b);
    if (val(d) == X) con_assign(d, Z, b);
  } else if (val(in(d, 0)) == X) {
    con_assign(in(d, 0), Z, b);
  }
}

decide_result decide_wired(int b, int r) {
  const atg_gate* g = G(b);
  no_prex = 0;
  int k = 0, j = 0, enabled = -1, disabled = 0;
  for (int i = 0; i < g->no_fanin; ++i) {
    const int d = in(b, i);
    const int dt = G(d)->type;
    if (dt == TSB || dt == TSI) {
      const int ev = val(in(d, 0));
      const int on = dt == TSB ? 1 : 0;
      if (ev == X) {
        if (no_prex < ATG_MAX_PREX) prex[no_prex++] = d;
      } else if (ev == on) {
        ++j, enabled = d;
      } else if (ev == 1 - on) {
        ++disabled;
        if (val(d) == X) ++k;
      }
    } else if (dt == DEL || dt == BUFF) {
      const int v = val(d);
      if (v == X) {
        if (no_prex < ATG_MAX_PREX) prex[no_prex++] = d;
      } else if (v == Z) {
        ++disabled;
      } else {
        ++j, enabled = d;
      }
    }
  }
  if (tag <= k) {
    tag = 0;
    return decide_result::conflict;
  }
  if (j > 1) return decide_result::conflict;
  new_step_log();
  if (j == 1) {
    const int ev = val(enabled);
    if (ev != X && ev != Z && ev != r) return decide_result::conflict;
    const int dl = driver_data(enabled);
    if (val(dl) == X) con_assign(dl, r, b);
    else if (val(dl) != r) return decide_result::conflict;
    tag = 0;
    for (int i = 0; i < no_prex; ++i) disable_driver(prex[i], b);
    return decide_result::assigned;
  }
  if (no_prex == 0) return disabled == 0 ? decide_result::justified : decide_result::conflict;
  order_by_contr(r == 0 ? 0 : 1);
  const int pick = k + no_prex - tag;
  if (pick < 0 || pick >= no_prex) return decide_result::conflict;
  const int c = prex[pick];
  const int ct = G(c)->type;
  if (ct == TSB || ct == TSI) con_assign(in(c, 0), ct == TSB ? 1 : 0, b);
  const int dl = driver_data(c);
  if (val(dl) == X) con_assign(dl, r, b);
  else if (val(dl) != r) return decide_result::conflict;
  con_assign(c, r, b);
  for (int i = 0; i < no_prex; ++i)
    if (i != pick) disable_driver(prex[i], b);
  return decide_result::assigned;
}

decide_result decide_line(int b) {
  new_step_log();
  const int t = G(b)->type;
  const int r = val(b);
  if (and_family(t)) return decide_and(b, r);
  if (t == XOR_GATE || t == XNOR_GATE) return decide_xor(b, r);
  if (tristate(t)) return decide_tsb(b, r);
  if (wired(t)) return decide_wired(b, r);
  new_step_log();
  return decide_result::assigned;
}

// Takes the line b's record off jfront and records its removal.
void drop_line(int b) {
  frontier_rec* prev = nullptr;
  frontier_rec* f = jfront;
  while (f != nullptr && f->gate != b) prev = f, f = f->next;
  if (f == nullptr) return;
  if (prev == nullptr) jfront = f->next;
  else prev->next = f->next;
  if (jrear == f) jrear = prev;
  add_to_dec(f->gate, f->value);
  f->next = frontier_pool;
  frontier_pool = f;
}

}  // namespace

void consis_drive() {
  FAIL = 0;
  for (int g = 1; g <= no_comp; ++g) G(g)->assigned = 0;
  const int d0 = num_backup;
  generate_consis_s();
  // The walk leaves its visit marks in jmarks, where the frontier keeps its
  // membership bits: only the frontier's lines keep a mark, and their
  // records carry machine 0 like every record the implication adds.
  for (int g = 0; g < no_gate; ++g) G(g)->jmarks = 0;
  for (frontier_rec* f = jfront; f != nullptr; f = f->next) {
    f->value = 0;
    G(f->gate)->jmarks = 1;
  }
  if (sol_num >= max_num_solutions) return;
  bool recount = true;
  int b = 0;
  while (true) {
    if (recount) {
      if (jfront == nullptr) {
        save_solution();
        FAIL = 0;
        return;
      }
      b = jfront->gate;
      tag = 0;
      for (int i = 0; i < G(b)->no_fanin; ++i)
        if (val(in(b, i)) == X) ++tag;
    }
    recount = true;
    const decide_result res = decide_line(b);
    no_dec = no_inc = 0;
    jint = -1;
    if (res == decide_result::justified) {
      if (!FAIL) {
        drop_line(b);
        update_ConDecInc();
      }
      continue;
    }
    if (res == decide_result::assigned) {
      FAIL = 0;
      Con_back_imply();
      if (!FAIL) Con_forward_imply();
      if (!FAIL) {
        drop_line(b);
        store(b);
        update_ConDecInc();
        continue;
      }
    }
    // Backtrack: over this call's decisions only.
    while (true) {
      ++no_backup;
      check_point = no_backup % 100;
      if (check_point == 0) {
        stat_timer(&time_cpu, handle);
        if (time_cpu > cpu_limit) {
          cpu_bound = 1;
          giveup_cause = GIVEUP_TIME;
          FAIL = 1;
          return;
        }
      }
      if (++backup_count > max_backup) {
        GAVE_UP_B = 1;
        giveup_cause = GIVEUP_BACKTRACK;
        FAIL = 1;
        return;
      }
      mod_link* s = setco;
      for (int i = 0; i < no_setco && s != nullptr; ++i, s = s->next) {
        G(s->gate)->values[0] = ATG_VX;
        G(s->gate)->assigned = 0;
      }
      no_setco = 0;
      empty_dalg_modin();
      FAIL = 0;
      if (--tag > 0) break;  // the same line with its next alternative
      if (num_backup <= d0) {
        FAIL = 1;
        return;
      }
      b = pop_previous();
      update_ConIncDec();
    }
    recount = false;
  }
}
