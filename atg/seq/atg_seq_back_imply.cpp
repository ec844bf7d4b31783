// Backward implication, the fault-site rules of an input fault and the
// sensitisation checks of the sequential search (see atg_seq_imply.h).
#include <cstddef>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_options.h"
#include "sim/sim_logic.h"
#include "sim/sim_query.h"

namespace {

constexpr int X = ATG_VX;
constexpr int Z = ATG_VZ;

atg_gate* G(int g) { return gate_buf[g]; }
int stuck() { return stuck_val & 0xff; }
int act(int v) { return v >= 0 && v < LOGIC_STATE_COUNT ? ACTIVE[static_cast<std::size_t>(v)] : X; }
// The mask is m + 1, so machine 0 tests bit value 1 and machine 1 tests bit value 2. This works
// for these two machine numbers alone.
bool frontier_bit(int g, int m) { return (G(g)->jmarks & (m + 1)) != 0; }
// The range test relies on the enumerators from WIRED_REG to WIRED_TRI1 being contiguous and all
// being buses. A type inserted between them would be treated as a bus here.
bool is_bus(int t) { return t == WIRED_BUS || (t >= WIRED_REG && t <= WIRED_TRI1); }

// Requires input `pin` of g to hold v in machine m: set when X, conflict
// (doubtful by `doubt_gate`) when another known value.
void require_input(int g, int pin, int m, int v, int doubt_gate) {
  const int d = G(g)->fanin[pin];
  const int w = seq_value(d, m);
  if (w == v) return;
  if (w == X) {
    seq_set_backward(d, m, v, g);
    return;
  }
  seq_conflict(doubt_gate);
}

// Counts of the inputs of g in machine m by their active value; the
// faulted input of an input fault counts as the stuck value when `site`.
struct counts {
  int zeros = 0, ones = 0, xs = 0;
};
counts count_inputs(int g, int m, bool site) {
  counts c;
  const atg_gate* r = G(g);
  for (int i = 0; i < r->no_fanin; ++i) {
    // The fault sits on the input pin, not on its driver, so the driver's own value is ignored at
    // the site. With inputs 1 and 1 and pin 1 stuck at 0, the count is one zero and one one.
    const int v = act(site && i == fan_no ? stuck() : seq_value(r->fanin[i], m));
    if (v == 0) ++c.zeros;
    else if (v == 1) ++c.ones;
    else ++c.xs;
  }
  return c;
}

// Sets every X input of g (except the faulted one when `site`) to v.
void set_x_inputs(int g, int m, int v, bool site) {
  const atg_gate* r = G(g);
  for (int i = 0; i < r->no_fanin && !FAIL; ++i) {
    if (site && i == fan_no) continue;
    // An input at Z may also read as X through act, but it already has a state, so it is left
    // alone.
    if (act(seq_value(r->fanin[i], m)) == X && seq_value(r->fanin[i], m) != Z)
      seq_set_backward(r->fanin[i], m, v, g);
  }
}
// The one X input of g (except the faulted one when `site`) gets v.
void set_one_x_input(int g, int m, int v, bool site) {
  const atg_gate* r = G(g);
  for (int i = 0; i < r->no_fanin; ++i) {
    if (site && i == fan_no) continue;
    if (seq_value(r->fanin[i], m) == X) {
      seq_set_backward(r->fanin[i], m, v, g);
      return;
    }
  }
}

// The AND family with o read as an AND output, or the OR family (mirror).
// `c` is the controlling input value (0 AND, 1 OR).
void back_family(int g, int m, int o, int c, bool site) {
  // Example for an AND (c = 0). With o = 0 and inputs 1, 1, X, the last input is forced to 0; with
  // 1, X, X the choice is open and the gate goes to add_to_inc. With o = 1, one 0 input fails at
  // once, otherwise all X inputs get 1. An X output matches neither branch and asks nothing of the
  // inputs.
  const counts n = count_inputs(g, m, site);
  const int controlling = c == 0 ? n.zeros : n.ones;
  if (o == c) {
    // The output needs one controlling input.
    if (controlling > 0) return;
    if (n.xs == 1) {
      set_one_x_input(g, m, c, site);
      if (!FAIL && frontier_bit(g, m)) add_to_dec(g, m);
    } else if (n.xs > 1) {
      add_to_inc(g, m);
    } else {
      // All inputs are known and none is controlling, for example an AND with 1, 1 that must give
      // 0, so no assignment is left to try.
      FAIL = 1;
    }
  } else if (o == 1 - c) {
    if (controlling > 0) {
      FAIL = 1;
      return;
    }
    set_x_inputs(g, m, 1 - c, site);
  }
}

void back_buf(int g, int m) {
  const int t = G(g)->type;
  int o = seq_value(g, m);
  // o is the raw state here, not reduced by act, so it can be other than 0 or 1. The inversion
  // therefore goes through the table instead of 1 - o.
  if (t == INV || t == INVF) o = INVSTRG_TABLE[static_cast<std::size_t>(o)];
  const int d = G(g)->fanin[0];
  const int w = seq_value(d, m);
  if (w == o) return;
  if (w == X) {
    seq_set_backward(d, m, o, g);
    return;
  }
  // A pull yields to its driver: no conflict, but a tri-state or switch
  // driver still keeps the fault from being called untestable.
  if (t == PULLUP || t == PULLDOWN) {
    if (seq_doubtful_type(G(d)->type)) DOUBTFUL = 1;
    return;
  }
  seq_conflict(d);
}

void back_xor(int g, int m) {
  const atg_gate* r = G(g);
  int o = act(seq_value(g, m));
  if (o == X) return;
  // From here on XNOR is handled as XOR with the opposite output, so the parity rules below serve
  // both types.
  if (r->type == XNOR_GATE) o = 1 - o;
  const int a = act(seq_value(r->fanin[0], m)), b = act(seq_value(r->fanin[1], m));
  if (a == X && b == X) {
    // With both inputs open, either value of one can be completed by the other, so nothing is
    // forced yet.
    add_to_inc(g, m);
  } else if (a == X || b == X) {
    const int pin = a == X ? 0 : 1;
    // The open input is the output XOR the known input. An XOR output of 1 with a known 1 gives 0;
    // an XNOR output of 1 was turned into 0 above, so a known 1 gives 1.
    seq_set_backward(r->fanin[pin], m, o ^ (a == X ? b : a), g);
    if (!FAIL && frontier_bit(g, m)) add_to_dec(g, m);
  } else if ((a ^ b) != o) {
    FAIL = 1;
  }
}

// The data value an X data input of a tri-state gate carrying the fault
// effect gets from its first fan-out (the bus's pull), or X.
int data_by_fanout(int g) {
  const atg_gate* r = G(g);
  if (r->no_fanout == 0) return X;
  const int f = r->fanout[0];
  // Where the tester can see Z at the output or its first fan-out, the driven value need not
  // differ from a pull, so no data value is preferred.
  if ((r->po_mark == ATG_PO_MARK || G(f)->po_mark == ATG_PO_MARK) && tester_detects_z) return X;
  const int ft = G(f)->type;
  const bool inv = seq_tri_inverts(r->type);
  // The gate output should oppose the pull, so that switching the gate off changes the bus. A pull
  // to 0 asks for an output of 1, which means data 1, or data 0 through an inverting gate.
  if (ft == WIRED_F0 || ft == WIRED_TRI0) return inv ? 0 : 1;
  if (ft == WIRED_F1 || ft == WIRED_TRI1) return inv ? 1 : 0;
  return X;
}

void back_tri(int g, int m) {
  const atg_gate* r = G(g);
  const int t = r->type;
  const int ep = seq_enable_pin(t), dp = seq_data_pin(t), lvl = seq_enable_level(t);
  const bool cmos = t == CMOS || t == RCMOS;
  const int o = seq_value(g, m);
  if (o == Z) {
    require_input(g, ep, m, 1 - lvl, g);
    if (!FAIL && cmos && r->no_fanin > 2) require_input(g, 2, m, 1, g);
    return;
  }
  if (o != 0 && o != 1) return;
  const int good = r->values[0], faulty = seq_value(g, 1);
  const bool effect = (good == 0 || good == 1) && (faulty == 0 || faulty == 1) && good != faulty;
  const int dgood = seq_tri_inverts(t) ? 1 - good : good;
  const int dgate = r->fanin[dp];
  // The effect needs good 1 and faulty 0 on the data input (drive_d) or the reverse (drive_dbar).
  // For an inverting gate with good output 0, dgood is 1 and drive_d decides. If that polarity is
  // impossible, the effect has to come through the enable instead.
  const bool data_cannot = effect && (dgood == 1 ? G(dgate)->drive_d : G(dgate)->drive_dbar) >= ATG_IMPOSSIBLE;
  if (!data_cannot) {
    require_input(g, ep, m, lvl, g);
    if (!FAIL) require_input(g, dp, m, seq_tri_inverts(t) ? 1 - o : o, g);
    return;
  }
  const int egate = r->fanin[ep];
  // The data input was ruled out above, so an enable outside the fault's reach leaves no path for
  // the effect.
  if (!seq_in_reach(egate) || (cmos && r->no_fanin > 2 && !seq_in_reach(r->fanin[2]))) {
    seq_conflict(g);
    return;
  }
  if (m == 0 && seq_value(dgate, 0) == X) {
    const int v = data_by_fanout(g);
    if (v != X) seq_set_backward(dgate, 0, v, g);
    if (FAIL) return;
  }
  // The polarity with the lower drive mark is chosen, a tie going to drive_d. The two machines
  // then get opposite enable values, so the gate is on in one and off in the other.
  const bool d_first = G(egate)->drive_d <= G(egate)->drive_dbar;
  const int good_en = d_first ? 1 : 0;
  require_input(g, ep, m, m == 0 ? good_en : 1 - good_en, g);
}

void back_bus(int g, int m) {
  const atg_gate* r = G(g);
  const int b = seq_value(g, m);
  if (b == X) return;
  // Tells whether a driver surely drives the bus even if its value is still X. A pull always
  // counts, a tri-state gate counts once its enable is at the active level, and other types count
  // unless they can take Z.
  auto driving = [m](int d) {
    const int v = seq_value(d, m);
    if (v == 0 || v == 1) return true;
    const int t = G(d)->type;
    if (t == PULLUP || t == PULLDOWN) return true;
    if (seq_tri_type(t)) return seq_value(G(d)->fanin[seq_enable_pin(t)], m) == seq_enable_level(t);
    return !seq_driver_takes_z(t);
  };
  bool any_driving = false;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int d = r->fanin[i];
    if (!driving(d)) continue;
    any_driving = true;
    // A bus required to be Z cannot have any driver that surely drives, so one is enough to fail.
    if (b == Z) {
      seq_conflict(g);
      FAIL = DOUBTFUL = 1;
      return;
    }
  }
  if (any_driving || b == Z) {
    for (int i = 0; i < r->no_fanin && !FAIL; ++i) {
      const int d = r->fanin[i];
      const int v = seq_value(d, m);
      if (v == X) {
        // A driving driver (an enabled tri-state or switch among them) must
        // give the bus value; the open ones take Z by the driver rule.
        const bool z = b == Z || (!driving(d) && seq_driver_takes_z(G(d)->type));
        seq_set_backward(d, m, z ? Z : b, g);
      } else if (v != Z && v != b) {
        // A known driver may be at Z or agree with the bus; any other value is contention.
        FAIL = DOUBTFUL = 1;
      }
    }
    return;
  }
  // No driver is known to drive, yet the bus needs a value. A single X driver must supply it,
  // several leave a choice, and none is a failure. `last` is used only when xs is 1, so it is then
  // a valid index.
  int xs = 0, last = -1;
  for (int i = 0; i < r->no_fanin; ++i)
    if (seq_value(r->fanin[i], m) == X) ++xs, last = i;
  if (xs == 1) seq_set_backward(r->fanin[last], m, b, g);
  else if (xs == 0) FAIL = DOUBTFUL = 1;
  else add_to_inc(g, m);
}

// Bus at the input-fault site (faulty machine): the other X drivers are
// resolved by the ordinary driver rule with the faulted input fixed at the
// stuck value; a stuck value at 0/1 drives the bus.
void faulty_bus(int g) {
  const atg_gate* r = G(g);
  const int b = seq_value(g, 1);
  if (b == X) return;
  const int s = stuck();
  const bool s_drives = s == 0 || s == 1;
  // The stuck value is always on the bus in the faulty machine, so a required Z fails here as well
  // as the opposite value.
  if (s_drives && b != s) {
    FAIL = DOUBTFUL = 1;
    return;
  }
  bool any_driving = s_drives;
  for (int i = 0; i < r->no_fanin; ++i) {
    if (i == fan_no) continue;
    const int v = seq_value(r->fanin[i], 1);
    if (v == 0 || v == 1) {
      any_driving = true;
      if (v != b || b == Z) {
        FAIL = DOUBTFUL = 1;
        return;
      }
    }
  }
  int xs = 0, last = -1;
  for (int i = 0; i < r->no_fanin; ++i)
    if (i != fan_no && seq_value(r->fanin[i], 1) == X) ++xs, last = i;
  if (any_driving || b == Z) {
    for (int i = 0; i < r->no_fanin && !FAIL; ++i) {
      if (i == fan_no) continue;
      const int d = r->fanin[i];
      if (seq_value(d, 1) == X) seq_set_backward(d, 1, seq_driver_takes_z(G(d)->type) || b == Z ? Z : b, g);
    }
  } else if (xs == 1) {
    seq_set_backward(r->fanin[last], 1, b, g);
  } else if (xs == 0) {
    FAIL = DOUBTFUL = 1;
  } else {
    add_to_inc(g, 1);
  }
}

void faulty_tri(int g) {
  const int t = G(g)->type;
  // Only a fault on the data pin is handled; for one on another pin no input is constrained here.
  if (fan_no != seq_data_pin(t)) return;
  const int o = seq_value(g, 1);
  const int lvl = seq_enable_level(t);
  if (o == Z) {
    require_input(g, seq_enable_pin(t), 1, 1 - lvl, g);
    return;
  }
  if (o != 0 && o != 1) return;
  const int s = stuck();
  // With the data pin fixed, a driven output can only be the stuck value, inverted if the gate
  // inverts. A non-inverting gate stuck at 0 cannot give 1, whatever the enable does.
  if (o != (seq_tri_inverts(t) ? INVSTRG_TABLE[static_cast<std::size_t>(s)] : s)) {
    seq_conflict(g);
    return;
  }
  // The data side needs no requirement, since its driver does not influence the faulty machine at
  // this pin.
  require_input(g, seq_enable_pin(t), 1, lvl, g);
}

}  // namespace

void back_imply_and(int g, int m) {
  int o = act(seq_value(g, m));
  // A NAND output of 1 becomes an AND output of 0, which needs one 0 input. X is kept out of the
  // subtraction because it has no complement.
  if (o != X && G(g)->type == NAND_GATE) o = 1 - o;
  back_family(g, m, o, 0, false);
}

void back_imply_or(int g, int m) {
  int o = act(seq_value(g, m));
  if (o != X && G(g)->type == NOR_GATE) o = 1 - o;
  back_family(g, m, o, 1, false);
}

void back_imply(int g, int m) {
  const atg_gate* r = G(g);
  // Outside the fault's reach both machines agree, so justifying machine 0 is enough. A known
  // faulty value that differs from the good one is not skipped and is still processed.
  if (m == 1 && !seq_in_reach(g) && (r->values[1] == X || r->values[1] == r->values[0])) return;
  const int t = r->type;
  switch (t) {
    case AND_GATE: case NAND_GATE: case WIRED_AND:
      back_imply_and(g, m);
      break;
    case OR_GATE: case NOR_GATE: case WIRED_OR:
      back_imply_or(g, m);
      break;
    case BUF: case INV: case DEL: case BUFF: case INVF: case PULLUP: case PULLDOWN:
      back_buf(g, m);
      break;
    case XOR_GATE: case XNOR_GATE:
      back_xor(g, m);
      break;
    case ATG_X_GATE:
      FAIL = 1;
      break;
    default:
      if (seq_tri_type(t)) back_tri(g, m);
      else if (is_bus(t)) back_bus(g, m);
      break;
  }
}

void imply_faulty_gate() {
  const int g = faulty_gate;
  const atg_gate* r = G(g);
  const int t = r->type;
  const int s = stuck();
  int o = act(seq_value(g, 1));
  switch (t) {
    case AND_GATE: case NAND_GATE: case WIRED_AND:
    case OR_GATE: case NOR_GATE: case WIRED_OR: {
      const bool or_family = t == OR_GATE || t == NOR_GATE || t == WIRED_OR;
      if (o != X && (t == NAND_GATE || t == NOR_GATE)) o = 1 - o;
      // back_family calls add_to_dec itself only when it sets a single open input. Comparing
      // no_setco across the call also catches the branch that sets all X inputs.
      const int before = no_setco;
      back_family(g, 1, o, or_family ? 1 : 0, true);
      if (!FAIL && no_setco != before && frontier_bit(g, 1)) add_to_dec(g, 1);
      break;
    }
    case BUF: case DEL: case BUFF:
      if (o != X && o != act(s)) FAIL = 1;
      break;
    case INV: case INVF:
      if (o != X && act(s) != X && o != 1 - act(s)) FAIL = 1;
      break;
    case XOR_GATE: case XNOR_GATE: {
      if (o == X || act(s) == X) break;
      // The site contributes the stuck value, so the other input must supply the rest of the
      // parity. An XOR with output 1 stuck at 1 needs 0 there; an XNOR needs 1.
      const int want = (t == XNOR_GATE ? 1 - o : o) ^ act(s);
      const int other = fan_no == 0 ? 1 : 0;
      const int w = act(seq_value(r->fanin[other], 1));
      if (w == X) seq_set_backward(r->fanin[other], 1, want, g);
      else if (w != want) FAIL = 1;
      break;
    }
    default:
      if (seq_tri_type(t)) faulty_tri(g);
      else if (is_bus(t)) faulty_bus(g);
      break;
  }
}

int sens_xor_test(int g) {
  if (!quick_xor) return 0;
  const atg_gate* r = G(g);
  const int c = r->values[0], b = seq_value(g, 1);
  if (c == X || b == X || b == c) return 0;
  // Besides differing output values, both inputs must have a known state in the simulator itself,
  // not just in the search values. A missing output net counts as unknown.
  for (int i = 0; i < 2 && i < r->no_fanin; ++i) {
    const atg_gate* in = G(r->fanin[i]);
    if (in->no_outputs < 1 || in->out_nets == nullptr) return 0;
    if (act(sim_get_net_active_state(in->out_nets[0])) == X) return 0;
  }
  return 1;
}

void imply_xor(int g, int m) {
  const atg_gate* r = G(g);
  if (g == faulty_gate) {
    // At the fault site only the good machine is justified here.
    if (m == 1) return;
    if (gate_input_test == 0) {
      back_imply(g, 0);
    } else {
      const int pin = r->fanin[fan_no];
      // To excite an input fault the good value on the pin must oppose the stuck value, for
      // example 1 for stuck at 0.
      const int v = 1 - act(stuck());
      if (G(pin)->values[0] == X) seq_set_backward(pin, 0, v, g);
      else if (G(pin)->values[0] != v) FAIL = 1;
    }
    return;
  }
  // With both inputs in reach either may carry the effect, so the ordinary XOR rule is used. With
  // exactly one in reach, that input must differ between the machines, and the code below
  // completes its pair of values.
  const bool a_in = seq_in_reach(r->fanin[0]), b_in = seq_in_reach(r->fanin[1]);
  if (a_in && b_in) {
    back_imply(g, m);
    return;
  }
  if (!a_in && !b_in) return;
  const int x = a_in ? r->fanin[0] : r->fanin[1];
  atg_gate* xr = G(x);
  const int good = xr->values[0], faulty = xr->values[1];
  auto can = [xr](int good_value) {
    return (good_value == 1 ? xr->drive_d : xr->drive_dbar) < ATG_IMPOSSIBLE;
  };
  bool set = false;
  if (good == 0 || good == 1) {
    if (!can(good)) {
      FAIL = 1;
      return;
    }
    if (faulty == X) {
      seq_set_backward(x, 1, 1 - good, g);
      set = true;
    } else if (faulty == good) {
      FAIL = 1;
      return;
    }
  } else if (good == X && (faulty == 0 || faulty == 1)) {
    if (!can(1 - faulty)) {
      FAIL = 1;
      return;
    }
    seq_set_backward(x, 0, 1 - faulty, g);
    set = true;
  } else if (good == X && faulty == X) {
    // The polarity with the lower mark is taken, a tie giving good 0 and faulty 1. Checking that
    // one is enough: if the lower mark is impossible, so is the other.
    const int v = xr->drive_d < xr->drive_dbar ? 1 : 0;
    if (!can(v)) {
      FAIL = 1;
      return;
    }
    seq_set_backward(x, 0, v, g);
    if (!FAIL) seq_set_backward(x, 1, 1 - v, g);
    set = true;
  }
  if (set && !FAIL) seq_cdec(g, 1 - m);
}

namespace {

// The difference check of one gate; `z_cases` adds the Z rules.
void sensit(int g, bool z_cases) {
  atg_gate* r = G(g);
  const int c = r->values[0], b = seq_value(g, 1);
  if (c == X || b == X) return;
  if (c == b) {
    // relation 2 records equal known values in both machines and 1 a difference; an X in either
    // leaves the field unchanged.
    r->relation = 2;
    return;
  }
  // Without the Z rules, a difference involving a state other than 0 and 1 is accepted with no
  // check of the drive marks.
  if (!z_cases && !((c == 0 && b == 1) || (c == 1 && b == 0))) {
    r->relation = 1;
    return;
  }
  bool can = true;
  if (b == 0 && (c == 1 || c == Z)) can = r->drive_d < ATG_IMPOSSIBLE;
  else if (b == 1 && (c == 0 || c == Z)) can = r->drive_dbar < ATG_IMPOSSIBLE;
  else if (b == Z) can = seq_in_reach(g);
  if (!can) {
    seq_conflict(g);
    return;
  }
  r->relation = 1;
}

}  // namespace

void check_back_sensit(int g) { sensit(g, true); }
void check_sens_vals(int g) { sensit(g, false); }

void check_back_equiv(int g) {
  atg_gate* r = G(g);
  bool source = false, undecided = false;
  for (int i = 0; i < r->no_fanin; ++i) {
    const int d = r->fanin[i];
    atg_gate* dr = G(d);
    const int c = dr->values[0], b = seq_value(d, 1);
    if (c == X || b == X) {
      // An undecided input may still turn out to carry the difference, so it holds back the
      // conflict at the end.
      undecided = true;
      continue;
    }
    if (c == b) {
      dr->relation = 2;
    } else if (!seq_in_reach(d)) {
      seq_conflict(d);
      return;
    } else {
      dr->relation = 1;
      source = true;
    }
  }
  // A gate marked as differing needs a differing input. If all inputs are known and equal, the
  // difference has no origin, except at the faulty gate, which creates it itself.
  if (r->relation == 1 && !source && !undecided && g != faulty_gate) seq_conflict(g);
}

void check_forw_equiv(int g) {
  atg_gate* r = G(g);
  const int c = r->values[0], b = seq_value(g, 1);
  if (c == X) return;
  if (c == b) {
    r->relation = 2;
  } else if (b != X) {
    // A known difference is possible only within the fault's reach; elsewhere it contradicts the
    // values already set.
    if (seq_in_reach(g)) r->relation = 1;
    else seq_conflict(g);
  }
}
