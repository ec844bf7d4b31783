// Forward implication of the sequential search in two machines (see
// atg_seq_imply.h).
#include "atg/atg_seq_imply.h"

#include <cstddef>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_reach.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_logic.h"

namespace {

constexpr int X = ATG_VX;
constexpr int Z = ATG_VZ;

atg_gate* G(int g) { return gate_buf[g]; }
int stuck() { return stuck_val & 0xff; }
// A fault on an input pin changes only what this gate reads in the faulty machine. The driving
// gate keeps its own value, so the rules must substitute the stuck value pin by pin.
bool input_fault_site(int g, int m) { return m == 1 && g == faulty_gate && gate_input_test != 0; }

// Gives the output of g the value in machine m, logs it and queues its
// fan-outs forward.
void set_forward(int g, int m, int v) {
  // Outside the fault's reach both machines hold one value: a value the
  // other machine already contradicts is a conflict.
  const int other = G(g)->values[1 - m];
  // The test comes before the write, so on a conflict the output keeps its old value and nothing
  // is logged or queued.
  if (!seq_in_reach(g) && other != X && other != v) {
    seq_conflict(g);
    return;
  }
  G(g)->values[m] = static_cast<int8_t>(v);
  add_to_setco(g, m);
  seq_queue_readers_forward(g, m);
}

// The output rule shared by every forward rule: X output takes v, an equal
// output settles the gate (cdec), another value is a conflict.
template <bool Faulty>
void expect_output(int g, int v, bool doubtful) {
  // `doubtful` covers only the mismatch found here. When the output is X, set_forward may still
  // find a conflict with the other machine, and that one is classed by the gate's type.
  constexpr int m = Faulty ? 1 : 0;
  const int o = seq_value(g, m);
  if (o == X) {
    set_forward(g, m, v);
  } else if (o == v) {
    seq_cdec(g, m);
  } else {
    FAIL = 1;
    if (doubtful) DOUBTFUL = 1;
  }
}
// expect_output in machine m (0 good, 1 faulty).
void expect_output(int g, int m, int v, bool doubtful) {
  if (m == 0) expect_output<false>(g, v, doubtful);
  else expect_output<true>(g, v, doubtful);
}

// An AND, NAND, OR, NOR or wired gate whose controlling input value is C
// and whose output on a controlling input is F (forw_imply's switch tells
// them from the type), in the good (Faulty false) or faulty machine.
template <int C, int F, bool Faulty>
[[gnu::noinline]] void forw_and_or(int g) {
  constexpr int m = Faulty ? 1 : 0;
  const atg_gate* r = G(g);
  // A controlling input decides the output whatever the others hold, so the
  // walk stops at the first one (about two entries in three have one): the
  // X count and the last X input only matter without a controlling input.
  // The inputs are read as seq_input_value does, each input's record once.
  bool controlled = false;
  int xs = 0, last_x = -1;
  // -1 matches no pin index, so the good machine and all gates but the fault site read every input
  // from its driver.
  const int faulted = Faulty && input_fault_site(g, m) ? fan_no : -1;
  const int32_t* in = r->fanin;
  atg_gate* const* buf = gate_buf;
  for (int i = r->no_fanin - 1; i >= 0; --i) {
    int v;
    if (Faulty && i == faulted) {
      v = stuck();
    } else {
      const atg_gate* d = buf[in[i]];
      v = d->values[m];
      // Same reading as seq_value: outside the fault's reach an X faulty value stands for the good
      // one. Without it a good 0 on an AND input would count as an open input in the faulty
      // machine.
      if (Faulty && v == X && d->drive_d >= ATG_IMPOSSIBLE && d->drive_dbar >= ATG_IMPOSSIBLE) v = d->values[0];
    }
    if (v == C) {
      controlled = true;
      break;
    }
    xs += v == X;
    last_x = v == X ? i : last_x;
  }
  if (controlled) {
    expect_output<Faulty>(g, F, false);
    return;
  }
  // With two or more open inputs and none controlling, neither the output nor a particular input
  // is determined yet.
  if (xs > 1) return;
  const int o = seq_value(g, m);
  // One open input and a known output fix that input. For a NAND (C 0, F 1) with output 1, v is 1
  // - 1 = 0, the controlling value; with output 0 the input must be 1. For an AND the input simply
  // equals the output.
  if (xs == 1) {
    if (o != 0 && o != 1) return;
    const bool inverting = C != F;  // NAND and NOR
    const int v = inverting ? 1 - o : o;
    seq_cdec(g, m);
    seq_set_backward(r->fanin[last_x], m, v, g);
    return;
  }
  // Every input is non-controlling here, so the output must be 1 - F, for instance 0 for a NAND. A
  // known output equal to F would need a controlling input that no longer exists.
  if (o == X) set_forward(g, m, 1 - F);
  else if (o == F) FAIL = 1;
}

template <int C, int F>
void forw_and_or(int g, int m) {
  if (m == 0) forw_and_or<C, F, false>(g);
  else forw_and_or<C, F, true>(g);
}

template <bool Faulty>
[[gnu::noinline]] void forw_buf(int g) {
  constexpr int m = Faulty ? 1 : 0;
  const int t = G(g)->type;
  int v = seq_input_value(g, 0, m);
  // X must leave before the inversion and the comparison, or an undecided input would be taken as
  // a conflict with a known output.
  if (v == X) return;
  if (t == INV || t == INVF) v = INVSTRG_TABLE[static_cast<std::size_t>(v)];
  const int o = seq_value(g, m);
  if (o == X) set_forward(g, m, v);
  else if (o != v) FAIL = 1;
}
void forw_buf(int g, int m) {
  if (m == 0) forw_buf<false>(g);
  else forw_buf<true>(g);
}

[[gnu::noinline]] void forw_xor(int g, int m) {
  const atg_gate* r = G(g);
  // Under quick_xor a gate whose two machines already hold different known outputs is not implied
  // forward in either machine.
  if (quick_xor) {
    const int good = r->values[0], faulty = seq_value(g, 1);
    if (good != X && faulty != X && good != faulty) return;
  }
  const bool xnor = r->type == XNOR_GATE;
  const int a = ACTIVE[static_cast<std::size_t>(seq_input_value(g, 0, m))];
  const int b = ACTIVE[static_cast<std::size_t>(seq_input_value(g, 1, m))];
  int o = ACTIVE[static_cast<std::size_t>(seq_value(g, m))];
  // Inverting the XNOR output lets the rest solve a ^ b = o for both types. With XNOR output 1 and
  // known input 1, o becomes 0 and the open input gets 0 ^ 1 = 1.
  if (o != X && xnor) o = 1 - o;
  if (a != X && b != X) {
    expect_output(g, m, xnor ? 1 - (a ^ b) : (a ^ b), false);
    return;
  }
  if (o == X) return;
  // A known output with both inputs open can be met in two ways, so the gate is recorded as an
  // open choice instead of being implied.
  if (a == X && b == X) {
    add_to_inc(g, m);
    return;
  }
  const int pin = a == X ? 0 : 1;
  const int other = a == X ? b : a;
  seq_cdec(g, m);
  seq_set_backward(r->fanin[pin], m, o ^ other, g);
}

[[gnu::noinline]] void forw_bus(int g, int m) {
  const atg_gate* r = G(g);
  int resolved = -1;  // none yet; 5: conflicting drivers
  int xs = 0, last_x = -1;
  for (int i = r->no_fanin - 1; i >= 0; --i) {
    const int v = seq_input_value(g, i, m);
    if (v == 0 || v == 1) {
      // Z drivers leave `resolved` untouched. Once it is 5 it stays 5, since no later 0 or 1
      // equals it.
      if (resolved == -1) resolved = v;
      else if (resolved != v) resolved = 5;
    } else if (v == X) {
      ++xs, last_x = i;
    }
  }
  if (resolved == 5) {
    FAIL = DOUBTFUL = 1;
    return;
  }
  if (xs == 0) {
    // With no open driver the bus value is final: the value the active drivers agree on, or Z when
    // none drives 0 or 1.
    expect_output(g, m, resolved == -1 ? Z : resolved, true);
    return;
  }
  const int o = seq_value(g, m);
  // One known driver already fixes the bus, even with others open. The open drivers must then not
  // fight it, so each is set to Z if its type can release the bus, else to the bus value.
  if (resolved != -1) {
    expect_output(g, m, resolved, true);
    if (FAIL) return;
    for (int i = 0; i < r->no_fanin && !FAIL; ++i) {
      // The faulty machine reads the stuck value on this pin, so the bus says nothing about what
      // its driver holds.
      if (input_fault_site(g, m) && i == fan_no) continue;
      const int d = r->fanin[i];
      if (seq_value(d, m) != X) continue;
      seq_set_backward(d, m, seq_driver_takes_z(G(d)->type) ? Z : resolved, g);
    }
    return;
  }
  // No driver gives 0 or 1 and a single one is open, so only that driver can account for the known
  // bus value, Z included.
  if (xs == 1 && o != X) {
    if (input_fault_site(g, m) && last_x == fan_no) return;
    seq_set_backward(r->fanin[last_x], m, o, g);
    if (!FAIL) seq_cdec(g, m);
  }
}

[[gnu::noinline]] void forw_pull(int g, int m) {
  const int v = seq_input_value(g, 0, m);
  if (v == X) return;
  if (seq_value(g, m) == X) set_forward(g, m, v);
}

}  // namespace

bool seq_tri_type(int t) {
  // The two range tests rely on BUFIF0 to NOTIF1 and NMOS to RPMOS being consecutive type codes. A
  // type code inserted between them would be treated as a tri-state driver.
  return t == TSB || t == TSI || (t >= BUFIF0 && t <= NOTIF1) || (t >= NMOS && t <= RPMOS) || t == CMOS ||
         t == RCMOS;
}
bool seq_doubtful_type(int t) { return seq_tri_type(t); }

int seq_enable_pin(int t) { return t == TSB || t == TSI ? 0 : 1; }
int seq_data_pin(int t) { return t == TSB || t == TSI ? 1 : 0; }
int seq_enable_level(int t) {
  return t == TSI || t == BUFIF0 || t == NOTIF0 || t == PMOS || t == RPMOS ? 0 : 1;
}
bool seq_tri_inverts(int t) { return t == NOTIF0 || t == NOTIF1; }

bool seq_driver_takes_z(int t) {
  if (t >= KYP_UDP_FIRST && t <= KYP_UDP_LAST) return false;
  // This bound must precede the kyp_prim lookup, which is indexed by the type. Types outside the
  // table count as able to take Z.
  if (t < 1 || t >= KYP_PRIM_TABLE_SIZE) return true;
  const kyp_prim_rec& p = kyp_prim[t];
  return !p.valid || p.wired || p.switch_gate || t == DEL;
}

void seq_conflict(int g) {
  FAIL = 1;
  if (seq_doubtful_type(G(g)->type)) DOUBTFUL = 1;
}

// The old value is overwritten without a comparison, so the caller must already have found the
// gate open in this machine.
void seq_set_backward(int g, int m, int v, int source) {
  G(g)->values[m] = static_cast<int8_t>(v);
  add_to_setco(g, m);
  seq_add_to_modin(g, source, 1, m);
  // Only the faulty machine needs the copy: outside the reach an X faulty value already reads as
  // the good one.
  if (m == 1 && !seq_in_reach(g)) force_eqv_machine(g, 1, v);
}

void force_eqv_machine(int g, int m, int v) {
  const int o = 1 - m;
  const int w = seq_value(g, o);
  if (w == v) return;
  if (w == X) {
    G(g)->values[o] = static_cast<int8_t>(v);
    add_to_setco(g, o);
    // The copied value is a new requirement on the other machine, so it is queued backward, to be
    // justified by the gate's inputs there.
    seq_add_to_modin(g, -1, 1, o);
    return;
  }
  seq_conflict(g);
}

void CforwardImplyTRI(int g, int m) {
  const int t = G(g)->type;
  const int en_gate = G(g)->fanin[seq_enable_pin(t)];
  // While the enable can carry the fault effect, nothing is concluded about the output in either
  // machine, whatever the enable holds now.
  if (seq_in_reach(en_gate)) return;
  const int en = seq_input_value(g, seq_enable_pin(t), m);
  int expected;
  if (en == seq_enable_level(t)) {
    const int d = seq_input_value(g, seq_data_pin(t), m);
    if (d == X) return;
    expected = seq_tri_inverts(t) ? INVSTRG_TABLE[static_cast<std::size_t>(d)] : d;
    // Only 0, 1 and Z are passed on; any other result is treated as unknown and implies nothing.
    if (expected != 0 && expected != 1 && expected != Z) expected = X;
    if (expected == X) return;
  } else if (en == 1 - seq_enable_level(t)) {
    // A disabled driver releases its output whatever the data input holds, so the data is not
    // read.
    expected = Z;
  } else {
    return;
  }
  expect_output(g, m, expected, true);
}

void forw_imply(int g, int m) {
  // With an output fault the faulty value is the stuck value whatever the inputs are, so no input
  // rule may touch it.
  if (m == 1 && g == faulty_gate && gate_input_test == 0) return;
  const int t = G(g)->type;
  switch (t) {
    case AND_GATE: case WIRED_AND:
      forw_and_or<0, 0>(g, m);
      break;
    case NAND_GATE:
      forw_and_or<0, 1>(g, m);
      break;
    case OR_GATE: case WIRED_OR:
      forw_and_or<1, 1>(g, m);
      break;
    case NOR_GATE:
      forw_and_or<1, 0>(g, m);
      break;
    case BUF: case INV: case DEL: case BUFF: case INVF:
      forw_buf(g, m);
      break;
    case XOR_GATE: case XNOR_GATE:
      forw_xor(g, m);
      break;
    case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1: case WIRED_TRI0: case WIRED_TRI1:
      forw_bus(g, m);
      break;
    case PULLUP: case PULLDOWN:
      forw_pull(g, m);
      break;
    default:
      if (seq_tri_type(t)) CforwardImplyTRI(g, m);
      break;
  }
}

// Each pass takes one entry, checks the reach table, then handles the special cases (sensitised
// XOR, fault site, primary input, state element) before the general forward or backward rules. The
// rules queue further entries, so the loop runs until nothing new follows. A `continue` after FAIL
// is set ends the loop through its condition.
void imply_check() {
  while (modin != nullptr && !FAIL) {
    mod_link* e = modin;
    const int g = e->gate, dir = e->second, m = e->value;
    // The tail pointers are cleared before the record returns to the pool, otherwise the next
    // append would link behind a recycled record.
    if (e == brear) brear = nullptr;
    if (e == frear) frear = nullptr;
    modin = e->next;
    e->next = mod_link_pool;  // back to the pool, as spool_mod_link_list would
    mod_link_pool = e;
    atg_gate* r = G(g);
    const uint8_t bit = dir == 1 ? (m == 0 ? MODIN_BWD_GOOD : MODIN_BWD_FAULTY)
                                 : (m == 0 ? MODIN_FWD_GOOD : MODIN_FWD_FAULTY);
    // The mark is dropped before the rules run, so that it agrees with the queue when they queue
    // this same gate again.
    r->modin_mark = static_cast<int8_t>(r->modin_mark & ~bit);
    modin_marks_cleared();
    const int t = r->type;
    // A good value the circuit can never reach from the present state.
    if (dir == 1 && m == 0 && seq_reach_rules_out(g, r->values[0])) {
      FAIL = 1;
      continue;
    }

    if (dir == 1 && (t == XOR_GATE || t == XNOR_GATE) && sens_xor_test(g)) {
      check_back_sensit(g);
      if (!FAIL) imply_xor(g, m);
      if (!FAIL) check_back_equiv(g);
      continue;
    }
    // For an input fault only the backward entry is special; a forward one goes on to forw_imply,
    // which reads the stuck value on the faulted pin. For an output fault the faulty value must be
    // the stuck value, and the gate's inputs are not constrained by it.
    if (g == faulty_gate && m == 1) {
      if (gate_input_test != 0) {
        if (dir == 1) {
          imply_faulty_gate();
          continue;
        }
      } else {
        const int f = seq_value(g, 1);
        if (f == X) {
          r->values[1] = static_cast<int8_t>(stuck());
          seq_add_to_modin(g, -1, 0, 1);
        } else if (f != stuck()) {
          seq_conflict(g);
        }
        continue;
      }
    }
    // A gate that drives nothing and is not marked as an output affects no other gate, so its
    // entry is dropped.
    if (r->no_fanout == 0 && r->po_mark != ATG_PO_MARK) continue;
    if (t == ATG_PI_GATE) {
      const int f = seq_value(g, 1);
      if (r->values[0] == X) {
        // A primary input has no gate behind it to justify, so a value known only in the faulty
        // machine is taken over by the good one and implied forward from there.
        if (f != X) {
          r->values[0] = static_cast<int8_t>(f);
          seq_add_to_modin(g, -1, 0, 0);
          add_to_setco(g, 0);
        }
        r->relation = 2;
      } else if (f != X && f != r->values[0]) {
        FAIL = 1;
      } else {
        r->relation = 2;
      }
      continue;
    }
    if (t == DLATCH || t == DFF1 || t == MEMCELL || t == RAM || t == MPRAM) {
      // Forward entries end here; a backward one is only checked for its effect, and the required
      // value stays on the element for the frame mechanism.
      if (dir == 1) check_sens_vals(g);
      continue;
    }
    if (dir == 0) {
      forw_imply(g, m);
    } else {
      // A faulty-machine requirement outside the fault's reach holds in the
      // good machine too.
      if (m == 1 && !seq_in_reach(g) && r->values[1] != X && r->values[0] == X) {
        force_eqv_machine(g, 1, r->values[1]);
        if (FAIL) continue;
      }
      // The order matters: the effect check comes before any input is set, and check_back_equiv
      // needs the inputs as back_imply left them. Each step is skipped once FAIL is set.
      check_back_sensit(g);
      if (!FAIL) back_imply(g, m);
      if (!FAIL) check_back_equiv(g);
    }
  }
}
