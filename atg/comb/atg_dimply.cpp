// Implication in the D calculus: backward and forward rules per gate class.
#include <cstdio>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_gate.h"
#include "atg/atg_gate_rules.h"
#include "atg/atg_links.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/xpt_prim.h"

namespace {

using namespace atg_rules;

// The good-circuit value of a code (D 1, D-bar 0), -1 for X and Z.
int good(int v) { return v == 0 || v == B ? 0 : v == 1 || v == D ? 1 : -1; }
// Conflict of a known value with the wanted binary value t.
bool clashes(int x, int t) { return (t == 0 && (x == 1 || x == D)) || (t == 1 && (x == 0 || x == B)); }

// Only raises the shared FAIL flag. Control comes back to the rule, which has to return by itself,
// and the implication loops then test FAIL.
void conflict() { FAIL = 1; }

// Appends and queues the lines of prex with source src (a line equal to
// the one appended just before is not appended twice).
void flush_prex(int src) {
  int last = -1;
  for (int i = 0; i < no_prex; ++i) {
    if (prex[i] == last) continue;
    last = prex[i];
    // D_back_imply is still walking setco while this appends to it, so the lines assigned by one
    // gate get their own backward pass in the same loop.
    add_to_setco(prex[i], 0);
    aug_modin(prex[i], src);
  }
  no_prex = 0;
}

void assign(int x, int v) {
  setv(x, v);
  if (no_prex < ATG_MAX_PREX) prex[no_prex++] = x;
}

// Justifying a line: value, log, queue with source src, backward implication.
void justify_line(int x, int v, int src) {
  setv(x, v);
  // D_back_imply starts at entry jint + 1, so jint must be taken before the line is logged. With
  // five entries, jint becomes 4 and the new line is entry 5, the first one processed.
  jint = no_setco - 1;
  add_to_setco(x, 0);
  aug_modin(x, src);
  D_back_imply();
}

// Closes a gate whose output has become known: it leaves the frontier, is logged for backward
// implication and undo lists built on setco, and its readers are queued.
void settle(int g) {
  if (front != nullptr) adec(g);
  add_to_setco(g, 0);
  if (G(g)->no_fanout > 0) aug_modin_all(g);
}

// Backward rules; assigned lines go to prex.
void back_and(int c, int t, int o) {
  // For the non-controlled output, each input must hold the non-controlling value: a NAND at 0
  // sets its X inputs to 1. The inputs are checked before the first assignment, so a conflict
  // found here leaves them unchanged.
  const atg_gate* r = G(c);
  const int cv = ctrl_value(t), ncv = 1 - cv, co = ctrl_output(t), nco = 1 - co;
  if (o == nco) {
    for (int i = 0; i < r->no_fanin; ++i) {
      const int v = val(in(c, i));
      if (v == D || v == B || v == cv) return conflict();
    }
    for (int i = 0; i < r->no_fanin; ++i)
      if (val(in(c, i)) == X) assign(in(c, i), ncv);
  } else if (o == co) {
    int nx = 0, xg = -1;
    bool d = false, b = false;
    for (int i = 0; i < r->no_fanin; ++i) {
      const int v = val(in(c, i));
      if (v == cv) return;
      d |= v == D, b |= v == B;
      if (v == X) ++nx, xg = in(c, i);
    }
    // D and D-bar together already give the controlled output in both circuits, as D AND D-bar is
    // 0 in each, so nothing more is required.
    if (d && b) return;
    if (nx == 0) return conflict();
    // The last open input has to supply the controlling value: an AND at 0 with inputs 1, X sets
    // the X to 0. With two or more X inputs the choice is left to the search.
    if (nx == 1) assign(xg, cv);
  }
}

void back_buf(int c, int t, int o) {
  const int tv = t == INV ? flip(o) : o;
  const int x = in(c, 0);
  const int v = val(x);
  if (v == X) {
    if (tv == 0 || tv == 1) assign(x, tv);
    return;
  }
  // A mismatch on line cur_flt_el_num is tolerated, so the buffer rule does not reject the faulted
  // line itself.
  if (clashes(v, tv) && x != cur_flt_el_num) conflict();
}

void back_xor(int c, int t, int o) {
  // p is the output for unequal binary inputs, 1 for XOR and 0 for XNOR, which lets one set of
  // tests serve both types.
  const int p = t == XOR_GATE ? 1 : 0;
  const int a = val(in(c, 0)), b = val(in(c, 1));
  const bool effect_in = atg_is_effect(a) || atg_is_effect(b);
  if (effect_in && !atg_is_effect(o)) return conflict();
  if (o != 0 && o != 1) return;  // an output fault effect: the drive made it
  if (a == X && b == X) return;
  if (a == X || b == X) {
    const int other = a == X ? b : a;
    if (atg_is_effect(other) || (other != 0 && other != 1)) return;
    // For an XOR at 1 with the other input at 0, the two differ and the open input gets p = 1;
    // with the other input at 1 it gets 1 - p = 0.
    assign(a == X ? in(c, 0) : in(c, 1), other == o ? 1 - p : p);
    return;
  }
  if (o == 1 - p && a == b) return;
  if (o == p && ((a == 0 && b == 1) || (a == 1 && b == 0))) return;
  conflict();
}

// A Z output needs the driver off; a binary output needs it on with the data equal to the output.
// A TSI at 1 thus asks for enable 0 and data 1. A fault effect on the output implies nothing
// backward.
void back_tsb(int c, int t, int o) {
  const int en = in(c, 0), a = in(c, 1);
  const int on = t == TSB ? 1 : 0, off = 1 - on;
  if (o == Z) {
    if (val(en) == X) assign(en, off);
    else if (val(en) != off) conflict();
    return;
  }
  if (atg_is_effect(o) || o == X) return;
  if (val(en) == X) assign(en, on);
  else if (val(en) != on) return conflict();
  if (val(a) == X) assign(a, o);
  else if (val(a) != o) conflict();
}

void back_wired(int c, int o) {
  const atg_gate* r = G(c);
  int first_tri = -1;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int d = in(c, i);
    const int dt = G(d)->type;
    bool counted = true;
    // A tri-state driver counts only once its enable is known to be on; an X enable does not yet
    // tie the driver to the wired value.
    if (dt == TSB) counted = val(in(d, 0)) == 1;
    else if (dt == TSI) counted = val(in(d, 0)) == 0;
    if (!counted) continue;
    const int v = val(d);
    if (v == X && (o == 0 || o == 1)) assign(d, o);
    else if (clashes(v, o)) return conflict();
    // The first enabled tri-state driver ends the scan, and the second loop then treats the
    // remaining inputs as drivers to be turned off.
    if (dt == TSB || dt == TSI) {
      first_tri = d;
      break;
    }
  }
  if (first_tri < 0) return;
  // Every other driver is switched off.
  for (int i = 0; i < r->no_fanin; ++i) {
    const int d = in(c, i);
    if (d == first_tri) continue;
    const int dt = G(d)->type;
    const int en = in(d, 0);
    const int off = dt == TSB ? 0 : dt == TSI ? 1 : Z;
    if (val(d) == Z) continue;
    if (val(d) != X) {
      // A driver that already has a value may stay beside the chosen one if it agrees with the
      // wired output.
      if (val(d) != o) return conflict();
      continue;
    }
    if (val(en) != X && val(en) != off) {
      if (dt == TSB || dt == TSI) return conflict();
      continue;
    }
    if (val(en) == X) assign(en, off);
    setv(d, Z);
    aug_modin(d, c);
  }
}

void tsb_like(int g, int en, int a_line, int on) {
  // on: the enable value that turns the driver on (1 TSB, 0 TSI).
  const int env = val(en), a = val(a_line), gv = val(g);
  const int eff_on = on == 1 ? D : B;  // enable on in the good circuit only
  // A driver that is off cannot account for a driven output, so just X and Z are accepted.
  if (env == 1 - on) {
    if (gv != X && gv != Z) conflict();
    return;
  }
  if (env == on) {
    if (gv == X || gv == Z) {
      if (a == X) return;
      setv(g, a);
      if (atg_is_effect(a)) check_reach_po_update(g);
      else settle(g);
    } else if (gv != a) {
      conflict();
    }
    return;
  }
  if (env == X) {
    // The data effect waits at the driver until the enable is decided, so the gate joins the
    // frontier.
    if (atg_is_effect(a)) add_to_front(g);
    return;
  }
  if (env == eff_on) {
    // Good circuit on, faulty circuit off.
    if (a == 0 || a == B) {
      setv(g, B);
      check_reach_po_update(g);
    } else if (a == 1 || a == D) {
      conflict();
    } else if (a == X && G(g)->no_fanout > 1 && (gv == X || gv == Z)) {
      // The data line is open, so its value is picked to differ from the other driver of the wired
      // gate. That matters only when the output has several readers; otherwise nothing is chosen
      // here.
      const int v = TSB_lookahead(g);
      no_prex = 0;
      prex[no_prex++] = a_line;
      assign_all_gates_in_prex(v, g);
      setv(g, v == 0 ? B : D);
      // The data line has already been logged, so the offset is 2 and not the 1 used in
      // justify_line. With six entries, jint is 4 and processing starts at entry 5, the data line.
      jint = no_setco - 2;
      D_back_imply();
      if (!FAIL) check_reach_po_update(g);
    }
    return;
  }
  if (atg_is_effect(env)) {
    // Good circuit off, faulty circuit on.
    if (a == 0 || a == D) {
      setv(g, D);
      check_reach_po_update(g);
    } else if (a == 1 || a == B) {
      conflict();
    } else if (a == X && G(g)->no_fanout > 1 && (gv == X || gv == Z)) {
      const int v = TSB_lookahead(g);
      no_prex = 0;
      prex[no_prex++] = a_line;
      assign_all_gates_in_prex(v, g);
      setv(g, v == 1 ? B : D);
      jint = no_setco - 2;
      D_back_imply();
      if (!FAIL) check_reach_po_update(g);
    }
  }
}

// Records that the fault effect has arrived at storage gate g: the test counts as found, and g
// becomes the target from which generate_consis_s can start.
void capture(int g) {
  po_test = 1;
  target = g;
  add_target(g);
  G(g)->ff_drive_mark = 2;
}

// A RAM/MPRAM pin needing its write enable pin `we` at 1 before capture.
void capture_with_enable(int g, int we) {
  // With the enable at 0 the effect cannot be written, so the gate is dropped from the frontier
  // and no target is recorded. An X enable is first set to 1 and justified, and a failure there
  // leaves FAIL set for D_forward_imply.
  if (val(we) == 0) {
    if (front != nullptr) adec(g);
    return;
  }
  if (val(we) == X) {
    setv(we, 1);
    jint = no_setco - 1;
    add_to_setco(we, 0);
    D_back_imply();
    if (FAIL) return;
  }
  capture(g);
}

}  // namespace

// Indexed by the two input codes plus 2 (D-bar -2, X -1, 0, 1, D 2) and by the XOR-sense output
// plus 1 (X -1, 0, 1). The entry selects the action in DforwardImplyXor; 3, 4 and 8 mean nothing
// to do. Inputs 0 and 1 give {5, 1, 3}: set an X output, reject a 0, accept a 1.
const int matrix_XOR[5][5][3] = {
    {{5, 3, 1}, {9, 1, 1}, {7, 3, 1}, {6, 1, 3}, {5, 1, 3}},
    {{9, 1, 1}, {8, 4, 4}, {8, 2, 2}, {8, 2, 2}, {9, 1, 1}},
    {{7, 3, 1}, {8, 2, 2}, {5, 3, 1}, {5, 1, 3}, {6, 1, 3}},
    {{6, 1, 3}, {8, 2, 2}, {5, 1, 3}, {5, 3, 1}, {7, 3, 1}},
    {{5, 1, 3}, {9, 1, 1}, {6, 1, 3}, {7, 3, 1}, {5, 3, 1}},
};

// An effect on an output-driving gate or a state gate ends the propagation by setting po_test and
// target. The gate is settled in either case, so its readers are still queued.
void check_reach_po_update(int g) {
  const int v = val(g);
  if (atg_is_effect(v) && (atg_drives_po(g) || atg_is_state_gate(g))) {
    po_test = 1;
    target = g;
    add_target(g);
  }
  settle(g);
}

void check_in_frontier_update(int g) { add_to_front(g); }

void assign_all_gates_in_prex(int v, int src) {
  int last = -1;
  for (int i = 0; i < no_prex; ++i) {
    setv(prex[i], v);
    if (prex[i] == last) continue;
    last = prex[i];
    add_to_setco(prex[i], 0);
    aug_modin(prex[i], src);
  }
}

void D_back_imply() {
  FAIL = 0;
  if (jint + 1 >= no_setco) return;
  mod_link* n = setco;
  for (int i = 0; i <= jint; ++i) n = n->next;
  // no_setco is read afresh on each pass because flush_prex extends the list; the loop ends when
  // backward implication adds no more lines. The caller's jint decides where it starts, and an
  // empty range returns with FAIL at 0.
  for (int i = jint + 1; i < no_setco; ++i) {
    const int c = n->gate;
    if (front != nullptr) adec(c);
    const int t = G(c)->type;
    if (t == ATG_PI_GATE) {
      // nothing to imply behind an input
    } else if (atg_is_state_gate(c)) {
      // Backward implication stops at a state gate: it is marked as needing its value and its
      // readers are queued, but its inputs are left alone.
      G(c)->jmarks = 1;
      aug_modin(c, c);
    } else {
      // The backward rule compares the gate's output with its inputs here, so a pending forward
      // visit is withdrawn.
      remove_from_modin(c);
      no_prex = 0;
      const int o = val(c);
      if (and_family(t)) back_and(c, t, o);
      else if (t == BUF || t == INV || t == DEL || t == BUFF) back_buf(c, t, o);
      else if (t == XOR_GATE || t == XNOR_GATE) back_xor(c, t, o);
      else if (t == TSB || t == TSI) back_tsb(c, t, o);
      else if (wired(t)) back_wired(c, o);
      else if (t == ATG_X_GATE) conflict();
      else if (t != ATG_CUT_GATE && t != ATG_CONST_GATE) std::fputs("\nDBACK: Illegal function code !!!\n", stdout);
      if (FAIL) {
        no_prex = 0;
        return;
      }
      flush_prex(c);
    }
    if (i + 1 < no_setco) n = n->next;
  }
  FAIL = 0;
}

// Runs until the queue is empty or a rule fails. Rules queue further readers as they set lines, so
// the loop follows their consequences too. After a failure the remaining gates stay queued until
// empty_dalg_modin clears them.
void D_forward_imply(int faulty) {
  for (int g = dalg_modin_pop(); g >= 0; g = dalg_modin_pop()) {
    const atg_gate* r = G(g);
    // The faulty gate's output must not be recomputed from its inputs. A gate without readers that
    // drives no primary output has nowhere to send a value.
    if (g == faulty || (r->no_fanout == 0 && !atg_drives_po(g))) continue;
    // The rules append X inputs to prex and use no_prex as their count, so a leftover entry would
    // be taken for an input of this gate.
    no_prex = 0;
    const int t = r->type;
    if (and_family(t)) {
      DforwardImplyAndNandOrNor(g);
    } else if (t == XOR_GATE || t == XNOR_GATE) {
      DforwardImplyXor(g);
    } else if (t == BUF || t == INV || t == DEL || t == BUFF) {
      DforwardImplyInvBuf(g);
    } else if (t == TSB) {
      DforwardImplyTSB(g);
    } else if (t == TSI) {
      DforwardImplyTSI(g);
    } else if (wired(t)) {
      DforwardImplyWired_gate(g);
    } else if (t == ATG_CUT_GATE) {
      const int v = val(in(g, 0));
      if ((v == D && val(g) == 0) || (v == B && val(g) == 1)) conflict();
    } else if (t == DLATCH || t == DFF1) {
      if (check_DFF1_conflict(g)) {
        conflict();
      } else {
        propagate_DFF1(g);
        // Once the effect is captured, the gate's own output returns to its good value, D to 1 and
        // D-bar to 0.
        if (!FAIL && val(g) == D) setv(g, 1), G(g)->ff_drive_mark = 2;
        else if (!FAIL && val(g) == B) setv(g, 0), G(g)->ff_drive_mark = 2;
      }
    } else if (t == MEMCELL) {
      DforwardImplyMEMCELL_gate(g);
    } else if (t == RAM) {
      DforwardImplyRAM_gate(g);
    } else if (t == MPRAM) {
      DforwardImplyMPRAM_gate(g);
    } else if (t != ATG_X_GATE) {
      std::fputs("\nDFORWARD: Illegal function code !!!\n", stdout);
    }
    if (FAIL) return;
  }
  FAIL = 0;
}

// Folds the inputs through the D_AND or D_OR table, starting from the non-controlling value, then
// maps the result to a line value, inverted for NAND and NOR. Inputs with a code outside the five
// cases, such as Z, are skipped.
int D_eval(int g) {
  const atg_gate* r = G(g);
  const int t = r->type;
  if (t == ATG_X_GATE) return X;
  if (!and_family(t)) {
    std::fputs("\nD_EVAL: Illegal function code !!!\n", stdout);
    return 0;
  }
  const bool and_kind = ctrl_value(t) == 0;
  int acc = and_kind ? 1 : 0;
  for (int i = r->no_fanin - 1; i >= 0; --i) {
    const int v = val(in(g, i));
    int idx;
    switch (v) {
      case 0: idx = 0; break;
      case 1: idx = 1; break;
      case X: idx = 2; break;
      case D: idx = 3; break;
      case B: idx = 4; break;
      default: continue;
    }
    acc = and_kind ? D_AND[acc][idx] : D_OR[acc][idx];
  }
  return inverting(t) ? DN_TRANSLATE[acc] : D_TRANSLATE[acc];
}

void DforwardImplyAndNandOrNor(int g) {
  const atg_gate* r = G(g);
  const int t = r->type;
  const int cv = ctrl_value(t), co = ctrl_output(t), nco = 1 - co;
  bool d = false, b = false, has_cv = false;
  for (int i = r->no_fanin - 1; i >= 0; --i) {
    const int v = val(in(g, i));
    d |= v == D, b |= v == B, has_cv |= v == cv;
    if (v == X && no_prex < ATG_MAX_PREX) prex[no_prex++] = in(g, i);
  }
  const int gv = val(g);
  // D beside D-bar acts like a controlling input, because each circuit has one of the two at the
  // controlling value. A NAND with both gives 1, with no effect left.
  if (has_cv || (d && b)) {
    if (gv == X) {
      setv(g, co);
      settle(g);
    } else if (gv != co && clashes(gv, co)) {
      conflict();
    }
    return;
  }
  const int nx = no_prex;
  if (d || b) {
    if (nx == 1) {
      // The output is required to be controlled while an effect and one X are at the inputs, so
      // the X must block the effect: an AND at 0 with D, X sets the X to 0.
      if (gv == X) add_to_front(g);
      else if (gv == co) justify_line(prex[0], cv, g);
    } else if (nx == 0) {
      if (gv == X) {
        // With no X left and one polarity of effect, the other inputs are non-controlling, so the
        // effect passes and is inverted for NAND and NOR.
        const int e = d ? D : B;
        setv(g, inverting(t) ? flip(e) : e);
        check_reach_po_update(g);
      } else if (gv != D_eval(g)) {
        conflict();
      } else {
        check_reach_po_update(g);
      }
    } else if (gv == X) {
      add_to_front(g);
    }
    return;
  }
  if (nx == 1) {
    // Without an effect, one X input cannot set the output, but a required controlled output
    // forces that input to the controlling value.
    if (gv == co) justify_line(prex[0], cv, g);
  } else if (nx == 0) {
    if (gv == X) {
      setv(g, nco);
      add_to_setco(g, 0);
      if (r->no_fanout > 0) aug_modin_all(g);
    } else if (gv != D_eval(g)) {
      conflict();
    } else {
      check_reach_po_update(g);
    }
  }
}

void DforwardImplyXor(int g) {
  const atg_gate* r = G(g);
  const int p = r->type == XOR_GATE ? 1 : 0;
  int code[2];
  for (int i = 0; i < 2; ++i) {
    const int x = in(g, i);
    switch (val(x)) {
      case 0: code[i] = 0; break;
      case 1: code[i] = 1; break;
      case D: code[i] = 2; break;
      case B: code[i] = -2; break;
      // A floating input is treated as unknown, and the line's stored value itself changes to X.
      case Z: setv(x, X); [[fallthrough]];
      default:
        code[i] = -1;
        if (no_prex < ATG_MAX_PREX) prex[no_prex++] = x;
    }
  }
  int o;
  switch (val(g)) {
    case 0: case B: o = 0; break;
    case 1: case D: o = 1; break;
    case X: o = -1; break;
    default:
      std::fputs(" Dudarov: dforward: error - output of XOR (D_forward)\n", stdout);
      atg_links.call_atg_terminate(1);
      return;
  }
  // Turns an XNOR output into the XOR sense so that both types share matrix_XOR; an X output,
  // coded -1, stays as it is.
  if (p == 0 && o >= 0) o = 1 - o;
  switch (matrix_XOR[code[0] + 2][code[1] + 2][o + 1]) {
    case 1: conflict(); break;
    case 2: {
      const int xl = code[0] == -1 ? in(g, 0) : in(g, 1);
      const int other = code[0] == -1 ? val(in(g, 1)) : val(in(g, 0));
      // Compares with the real output, not with the inverted o, since p already accounts for the
      // gate type. An XNOR at 0 with the other input at 1 gives p = 0.
      justify_line(xl, other == good(val(g)) ? 1 - p : p, g);
      break;
    }
    case 5:
      setv(g, val(in(g, 0)) == val(in(g, 1)) ? 1 - p : p);
      settle(g);
      break;
    case 6:
      setv(g, p ? D : B);
      check_reach_po_update(g);
      break;
    case 7:
      setv(g, p ? B : D);
      check_reach_po_update(g);
      break;
    case 9: add_to_front(g); break;
    default: break;
  }
}

// Copies or inverts the input onto an X output; a known output is only checked. A BUF at 0 accepts
// an input of D-bar, whose good value is 0, but conflicts with D.
void DforwardImplyInvBuf(int g) {
  const atg_gate* r = G(g);
  int v = val(in(g, 0));
  if (r->type == INV) {
    if (v == X) std::fputs("DforwardInvBuf: error in D_forward_imply (INV)\n", stdout);
    else v = flip(v);
  }
  const int gv = val(g);
  if (gv == X) {
    if (v == X || v == Z) return;
    setv(g, v);
    if (atg_is_effect(v)) check_reach_po_update(g);
    else settle(g);
    return;
  }
  // A known output that the input contradicts (also in the good circuit
  // under a fault effect).
  if (clashes(gv, good(v)) || (atg_is_effect(v) && gv != v && (gv == 0 || gv == 1) && gv != good(v))) conflict();
}

void DforwardImplyTSB(int g) { tsb_like(g, in(g, 0), in(g, 1), 1); }
void DforwardImplyTSI(int g) { tsb_like(g, in(g, 0), in(g, 1), 0); }

// Chooses data for a driver whose enable carries a fault effect, looking through the first wired
// gate it feeds. dv belongs to a driver enabled by D, or to a DEL, BUFF or INVF with a known
// input, and dbv to one enabled by D-bar.
int TSB_lookahead(int g) {
  const atg_gate* r = G(g);
  if (r->no_fanout == 0) return 0;
  int w = -1;
  for (int k = 0; k < r->no_fanout && w < 0; ++k)
    if (wired(G(r->fanout[k])->type)) w = r->fanout[k];
  if (w < 0) return 0;
  // This fallback differs from the value a floating wire takes: WIRED_F0 floats to 0, so 1 is
  // tried.
  const int dflt = G(w)->type == WIRED_F0 ? 1 : 0;
  int dv = -1, dbv = -1;
  for (int i = G(w)->no_fanin - 1; i >= 0; --i) {
    const int d = in(w, i);
    const int dt = G(d)->type;
    if (dt == TSB || dt == TSI) {
      if (val(in(d, 0)) == D) dv = val(in(d, 1));
      else if (val(in(d, 0)) == B) dbv = val(in(d, 1));
    } else if ((dt == DEL || dt == BUFF || dt == INVF) && (val(in(d, 0)) == 0 || val(in(d, 0)) == 1)) {
      dv = val(in(d, 0));
    }
  }
  if (dv < 0 || dbv < 0) return dflt;
  // The opposite of the known data is returned so that the two drivers put different values on the
  // wire; dv is consulted before dbv.
  if (dv == 0) return 1;
  if (dv == 1) return 0;
  if (dbv == 0) return 1;
  if (dbv == 1) return 0;
  return dflt;
}

// Merges the drivers by their good values, so 0 against D is a conflict while 0 with D-bar is not.
// The output takes the first driven value in input order, and X or Z drivers do not hold it back:
// Z, X, 1 gives 1.
void DforwardImplyWired_gate(int g) {
  const atg_gate* r = G(g);
  bool low = false, high = false;
  int nx = 0, w = -1;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int v = val(in(g, i));
    low |= v == 0 || v == B;
    high |= v == 1 || v == D;
    if (v == X) ++nx;
    if (w < 0 && (v == 0 || v == 1 || v == D || v == B)) w = v;
  }
  if (low && high) return conflict();
  if (nx > 0 && nx == r->no_fanin) return;  // nothing to imply yet
  // No driver is active and none is open, so the wire floats to the default of its type.
  if (w < 0 && nx == 0) w = r->type == WIRED_F0 ? 0 : r->type == WIRED_F1 ? 1 : Z;
  if (w >= 0) {
    const int gv = val(g);
    if (gv == X) {
      setv(g, w);
      if (atg_is_effect(w)) check_reach_po_update(g);
      else settle(g);
    } else if (gv != w) {
      return conflict();
    }
  }
  // Enters the gate in reached_wire_list at most once, however often implication comes back to it.
  for (wire_link* l = reached_wire_list; l != nullptr; l = l->next)
    if (l->element == g) return;
  wire_link* l = alloc_wire_link();
  l->element = g;
  l->next = reached_wire_list;
  reached_wire_list = l;
}

// Pins 2 and 3 act at 0 and must not act together. Equal effects count too: D-bar on both is 0 and
// 0 in the good circuit, D on both is 0 and 0 in the faulty one.
int check_DFF1_conflict(int g) {
  const int s = val(in(g, 2)), r = val(in(g, 3));
  if (s == 0 && (r == 0 || r == B)) return 1;
  if (s == B && r == B) return 1;
  if (s == D && r == D) return 1;
  return 0;
}

// Set and reset at 0 override data and clock, so they are handled first and end the rule. After
// that the data pin is tried before the clock pin, and an effect on pin 2 or 3 is considered last.
void propagate_DFF1(int g) {
  const int s = val(in(g, 2)), r = val(in(g, 3));
  if (s == 0) {
    setv(g, 1);
    if (front != nullptr) adec(g);
    return;
  }
  if (r == 0) {
    setv(g, 0);
    if (front != nullptr) adec(g);
    return;
  }
  if (prop_DFF_datapin_fault(g, in(g, 0))) return;
  if (FAIL) return;
  if (prop_DFF_ckpin_fault(g, in(g, 1))) return;
  if (FAIL) return;
  if (atg_is_effect(s) || atg_is_effect(r)) {
    po_test = 1;
    target = g;
    add_target(g);
  }
}

namespace {
int prop_pin(int g, int d, bool clock) {
  if (!atg_is_effect(val(d))) return 0;
  bool set_any = false;
  const int start = no_setco;
  // Pins 2 and 3 must be inactive for the effect to be stored, so open ones are set to 1; pins
  // that already have a value are left as they are.
  for (int p = 2; p <= 3; ++p) {
    const int line = in(g, p);
    if (val(line) != X) continue;
    setv(line, 1);
    add_to_setco(line, 0);
    set_any = true;
  }
  if (!clock || set_any) {
    // start was taken before the pins were logged, so the backward pass covers exactly the entries
    // added here. If none were added it returns at once with FAIL at 0.
    jint = start - 1;
    D_back_imply();
    if (FAIL) {
      // A failed justification rules out this pin only. Clearing FAIL lets propagate_DFF1 go on to
      // the next pin without ending the forward pass.
      FAIL = 0;
      return 0;
    }
  }
  capture(g);
  return 1;
}
}  // namespace

int prop_DFF_datapin_fault(int g, int d) { return prop_pin(g, d, false); }
int prop_DFF_ckpin_fault(int g, int d) { return prop_pin(g, d, true); }
int prop_DFF_setpin_fault(int g, int d) {
  if (!atg_is_effect(val(d))) return 0;
  capture(g);
  return 1;
}
int prop_DFF_resetpin_fault(int g, int d) { return prop_DFF_setpin_fault(g, d); }

void DforwardImplyMEMCELL_gate(int g) {
  if (atg_is_effect(val(in(g, 0)))) capture(g);
}

// Pin 1 is the write enable. An effect on it is captured directly, while an effect on another pin
// first needs the enable at 1. Only the first such pin is tried.
void DforwardImplyRAM_gate(int g) {
  const atg_gate* r = G(g);
  if (r->no_fanin > 1 && atg_is_effect(val(in(g, 1)))) return capture(g);
  for (int i = 0; i < r->no_fanin; ++i) {
    if (i == 1 || !atg_is_effect(val(in(g, i)))) continue;
    return capture_with_enable(g, in(g, 1));
  }
}

// Works on the first input with an effect. Pins 1, 3 and 4 capture directly, and pins 0 and 2
// depend on the enable that follows them.
void DforwardImplyMPRAM_gate(int g) {
  const atg_gate* r = G(g);
  int k = -1;
  for (int i = 0; i < r->no_fanin && k < 0; ++i)
    if (atg_is_effect(val(in(g, i)))) k = i;
  if (k < 0) return;
  if (k == 1 || k == 3 || k == 4) return capture(g);
  if (k == 0 || k == 2) return capture_with_enable(g, in(g, k + 1));
  // From pin 5 on, the enable is found by groups: pins 5 and 6 give q = 0 and use pin 1, pins 7 to
  // 9 give q = 1 and use pin 3, pins 10 to 12 use pin 4. A result beyond the last input does
  // nothing.
  const int q = (k - 4) / 3;
  const int pin = q == 0 ? 1 : q + 2;
  if (pin < r->no_fanin) capture_with_enable(g, in(g, pin));
}
