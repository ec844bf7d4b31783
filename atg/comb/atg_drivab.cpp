// The drivability measure (see atg_drivab.h).
#include "atg/atg_drivab.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pools.h"
#include "atg/atg_settings.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"
#include "lib/xpt/xpt_syscalls.h"

// Prices how cheaply a fault effect can travel from the faulty gate to a point where it is
// observed. comp_drivability resets the costs and seeds the fault site, through input_fault_site
// when the fault sits on an input; prop_drive then runs a work queue in which relax derives each
// reader's costs from the gate just taken. During propagation the two drivabilities only fall, and
// a gate is queued only on a strict decrease, so loops in the circuit settle. The results stay in
// the gate records, which insert_drivab reads to order the targets, so reset, seed and propagation
// must run in that order.
mod_link* tgt_list = nullptr;

namespace {

using cost = int64_t;  // every sum is formed wide, then capped
constexpr cost INF = ATG_IMPOSSIBLE;

// Taking the minimum first makes the narrowing lossless: 30 impossible inputs sum to 2999999970,
// beyond 32 bits, yet are stored as 99999999.
int32_t cap(cost c) { return static_cast<int32_t>(std::min(c, INF)); }

atg_gate* G(int g) { return gate_buf[g]; }

// The gate on input i of gate e (0, the constant record, when e has no
// such input).
const atg_gate* in(const atg_gate* e, int i) {
  // A pin beyond the fan-in count or without a driver reads record 0, so the fixed pin numbers
  // used for state elements and memories never index past the list. comp_drivability starts at
  // gate 1 and does not reset that record.
  return i >= 0 && i < e->no_fanin && e->fanin[i] > 0 ? G(e->fanin[i]) : G(0);
}
// c0 and c1 read the faulty-circuit costs, which relax rewrites as the effect spreads; C0 and C1
// read the controllabilities, which stay fixed here. Exchanging them changes the result once
// propagation has begun.
cost c0(const atg_gate* e, int i) { return in(e, i)->fcost0; }
cost c1(const atg_gate* e, int i) { return in(e, i)->fcost1; }
cost C0(const atg_gate* e, int i) { return in(e, i)->cc0; }
cost C1(const atg_gate* e, int i) { return in(e, i)->cc1; }

// The first input position of e driven by gate g; -1 when none.
int position_of(const atg_gate* e, int g) {
  for (int i = 0; i < e->no_fanin; ++i)
    if (e->fanin[i] == g) return i;
  return -1;
}

// The output takes over its driver's costs unchanged. Wired nets are included, so a net with
// several drivers is priced by the one the effect arrives from.
bool is_buffer_like(int t) {
  switch (t) {
    case BUF: case DEL: case BUFF: case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1:
    case WIRED_TRI0: case WIRED_TRI1: case MEMCELL:
      return true;
    default: return false;
  }
}

bool is_tristate(int t) {
  switch (t) {
    case TSB: case TSI: case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1: case NMOS: case PMOS:
    case RNMOS: case RPMOS: case CMOS: case RCMOS:
      return true;
    default: return false;
  }
}

// Tri-state drivers enabled by 0 on their enable input.
bool low_enable(int t) { return t == TSI || t == BUFIF0 || t == NOTIF0 || t == PMOS || t == RPMOS; }
// TSB and TSI have the enable on input 0 and the data on input 1, the other types the reverse. The
// two functions must stay opposite; a third pin is neither enable nor data.
int enable_input(int t) { return t == TSB || t == TSI ? 0 : 1; }
int data_input(int t) { return t == TSB || t == TSI ? 1 : 0; }

// Sets the four costs of the fault site.
void set4(atg_gate* r, cost f0, cost f1, cost d, cost b) {
  r->fcost0 = cap(f0);
  r->fcost1 = cap(f1);
  r->drive_d = cap(d);
  r->drive_dbar = cap(b);
}

// Costs of the faulty gate for a fault on its input fan_no. Returns false
// when the measure ends at once (MPRAM input 4).
bool input_fault_site(int gate) {
  atg_gate* r = G(gate);
  const int t = r->type;
  const int s = stuck_val;
  // a and b become the cheapest 0 and 1 among the inputs without the fault, S0 and S1 the cost of
  // setting all of them. With a single input, a and b stay impossible and the sums stay 0.
  cost a = INF, b = INF, S0 = 0, S1 = 0;
  for (int i = 0; i < r->no_fanin; ++i) {
    if (i == fan_no) continue;
    a = std::min(a, C0(r, i));
    b = std::min(b, C1(r, i));
    S0 += C0(r, i);
    S1 += C1(r, i);
  }
  const bool sa0 = s == 0;
  switch (t) {
    case AND_GATE: case WIRED_AND:
      // Example: input 0 stuck at 1, the other inputs costing 4 and 7 for 0, and 2 and 3 for 1.
      // The faulty output is 0 for min(4, 7) = 4 and 1 for 2 + 3 = 5; only D-bar can appear, at
      // cost 0.
      sa0 ? set4(r, 0, INF, 0, INF) : set4(r, a, S1, INF, 0);
      return true;
    case NAND_GATE:
      sa0 ? set4(r, INF, 0, INF, 0) : set4(r, S1, a, 0, INF);
      return true;
    case OR_GATE: case WIRED_OR:
      sa0 ? set4(r, S0, b, 0, INF) : set4(r, INF, 0, INF, 0);
      return true;
    case NOR_GATE:
      sa0 ? set4(r, b, S0, INF, 0) : set4(r, 0, INF, 0, INF);
      return true;
    case INV: case INVF:
      sa0 ? set4(r, INF, 0, INF, 0) : set4(r, 0, INF, 0, INF);
      return true;
    case XOR_GATE:
      // With one input stuck at 0 the faulty output equals the other input, so 0 costs a and 1
      // costs b. The good output is then the opposite value, which makes D cost a and D-bar cost
      // b.
      sa0 ? set4(r, a, b, a, b) : set4(r, b, a, b, a);
      return true;
    case XNOR_GATE:
      sa0 ? set4(r, b, a, b, a) : set4(r, a, b, a, b);
      return true;
    case PULLUP: case PULLDOWN: case ATG_CUT_GATE: case ATG_X_GATE:
      // The costs stay as comp_drivability reset them, with both effects impossible, so the
      // propagation that follows improves no reader.
      return true;
    default: break;
  }
  if (is_buffer_like(t)) {
    sa0 ? set4(r, 0, INF, 0, INF) : set4(r, INF, 0, INF, 0);
    return true;
  }
  if (is_tristate(t)) {
    if (fan_no == data_input(t)) {
      // The enabling side costs a for the low-active types, b for the others.
      const cost e = low_enable(t) ? a : b;
      const bool inverting = t == NOTIF0 || t == NOTIF1;
      // A non-inverting driver with data stuck at 0, or an inverting one with data stuck at 1, can
      // drive only 0 in the faulty circuit, so D is the possible effect; the two remaining cases
      // give D-bar.
      if (sa0 != inverting) set4(r, e, INF, 0, INF);
      else set4(r, INF, e, INF, 0);
    } else if (fan_no == enable_input(t)) {
      // Stuck at the enabling value: the driver is always on.
      const bool stuck_on = low_enable(t) ? sa0 : !sa0;
      // An always-enabled driver passes its data, priced by a and b. One that is never enabled can
      // drive neither value, so both faulty costs become impossible, while either effect still
      // starts at 0.
      stuck_on ? set4(r, a, b, 0, 0) : set4(r, INF, INF, 0, 0);
    }
    return true;
  }
  switch (t) {
    case DLATCH: case DFF1:
      // The formulas treat pin 0 as data and pin 1 as the clock, whose pulse costs both of its
      // values. Pin 2 at 0 forces the output to 1 and pin 3 at 0 forces it to 0, so each must be
      // at 1 while the other acts.
      switch (fan_no) {
        case 0:
          if (!sa0) {
            // With data stuck at 1, clocking can no longer bring a 0, so pin 3 alone provides it;
            // a 1 comes from a clock pulse or from pin 2, whichever is cheaper.
            r->fcost0 = cap(c1(r, 2) + c0(r, 3) + 1);
            r->fcost1 = cap(std::min(c0(r, 1) + c1(r, 3) + c1(r, 1), c0(r, 2) + c1(r, 3)) + 1);
          } else {
            r->fcost0 = cap(std::min(c0(r, 1) + c1(r, 2) + c1(r, 1), c1(r, 2) + c0(r, 3)) + 1);
            r->fcost1 = cap(c0(r, 2) + c1(r, 3) + 1);
          }
          r->drive_d = sa0 ? 1 : ATG_IMPOSSIBLE;
          r->drive_dbar = sa0 ? ATG_IMPOSSIBLE : 1;
          break;
        case 1:
          // Without a working clock only the forcing pins are left: pin 3 for 0 and pin 2 for 1.
          r->fcost0 = cap(C0(r, 3));
          r->fcost1 = cap(C0(r, 2));
          r->drive_d = r->drive_dbar = 1;
          break;
        case 2:
          if (!sa0) {
            r->fcost0 = cap(std::min(c0(r, 1) + c1(r, 1) + c0(r, 0), c0(r, 3)) + 1);
            r->fcost1 = cap(c1(r, 3) + c1(r, 0) + c0(r, 1) + c1(r, 1) + 1);
          } else {
            // Pin 2 stuck at 0 holds the faulty output at 1 for nothing, and 0 can never be
            // reached.
            r->fcost0 = ATG_IMPOSSIBLE;
            r->fcost1 = 0;
          }
          r->drive_d = sa0 ? ATG_IMPOSSIBLE : 1;
          r->drive_dbar = sa0 ? 1 : ATG_IMPOSSIBLE;
          break;
        case 3:
          if (!sa0) {
            r->fcost0 = cap(c1(r, 2) + c0(r, 0) + c0(r, 1) + c1(r, 1) + 1);
            r->fcost1 = cap(std::min(c0(r, 1) + c1(r, 0) + c1(r, 1), c0(r, 2)) + 1);
          } else {
            r->fcost0 = 0;
            r->fcost1 = ATG_IMPOSSIBLE;
          }
          r->drive_d = sa0 ? 1 : ATG_IMPOSSIBLE;
          r->drive_dbar = sa0 ? ATG_IMPOSSIBLE : 1;
          break;
        default: break;
      }
      return true;
    case RAM:
      if (fan_no == 0) {
        // Data stuck at 0 means only 0 can be written, at the price of input 1 at 1 plus 5.
        r->fcost0 = sa0 ? cap(c1(r, 1) + 5) : ATG_IMPOSSIBLE;
        r->fcost1 = sa0 ? ATG_IMPOSSIBLE : cap(c1(r, 1) + 5);
        r->drive_d = sa0 ? 1 : ATG_IMPOSSIBLE;
        r->drive_dbar = sa0 ? ATG_IMPOSSIBLE : 1;
      } else if (fan_no == 1) {
        // Input 1 stuck at 0 blocks every write, so neither value can be stored; stuck at 1, only
        // the data value has to be paid for.
        r->fcost0 = sa0 ? ATG_IMPOSSIBLE : cap(c0(r, 0) + 5);
        r->fcost1 = sa0 ? ATG_IMPOSSIBLE : cap(c1(r, 0) + 5);
        r->drive_d = r->drive_dbar = 1;
      } else {
        r->drive_d = r->drive_dbar = 1;
      }
      return true;
    case MPRAM: {
      // A fault on input 0 (2) is weighed with inputs x, y = 2, 3 (0, 1)
      // and z = 1 (3).
      auto port = [&](int x, int y, int z) {
        // The healthy port writes either value through x and y. The faulty port adds a cheaper way
        // to the stuck value alone, needing just its enable z: with costs 6 + 3 on the healthy
        // port and 2 on z, that value costs 2 + 101 = 103.
        if (!sa0) {
          r->fcost0 = cap(c0(r, x) + c1(r, y) + 101);
          r->fcost1 = cap(std::min(c1(r, x) + c1(r, y), c1(r, z)) + 101);
        } else {
          r->fcost0 = cap(std::min(c0(r, x) + c1(r, y), c1(r, z)) + 101);
          r->fcost1 = cap(c1(r, x) + c1(r, y) + 101);
        }
        r->drive_d = sa0 ? 1 : ATG_IMPOSSIBLE;
        r->drive_dbar = sa0 ? ATG_IMPOSSIBLE : 1;
      };
      switch (fan_no) {
        case 0: port(2, 3, 1); break;
        case 1:
          r->fcost0 = cap(c0(r, 2) + c1(r, 3) + 101);
          r->fcost1 = cap(c1(r, 2) + c1(r, 3) + 101);
          r->drive_d = r->drive_dbar = 1;
          break;
        case 2: port(0, 1, 3); break;
        case 3:
          r->fcost0 = cap(c0(r, 0) + c1(r, 1) + 101);
          r->fcost1 = cap(c1(r, 0) + c1(r, 1) + 101);
          r->drive_d = r->drive_dbar = 1;
          break;
        // No target list results from this pin: comp_drivability returns before propagating.
        case 4: return false;
        default: r->drive_d = r->drive_dbar = 1; break;
      }
      return true;
    }
    default:
      sim_xpt_err(3, 801, "Gate type of element %s not recognizable.", sim_get_el_name(gate));
      return true;
  }
}

// The work queue of the propagation, kept across calls (grown by 4096).
std::vector<int32_t> drive_queue;

// e's new faulty costs and the candidates (d', f') for an effect arriving
// from g with drivabilities d, f. Returns false for a type without a rule.
bool relax(int g, atg_gate* e, cost d, cost f, cost& dn, cost& fn) {
  const int t = e->type;
  // Starting from the arriving costs means that a rule which assigns neither value passes the
  // effect on free of charge.
  dn = d;
  fn = f;
  // Every pin driven by g is left out, not just the first, because those pins carry the effect
  // themselves and need no side value.
  auto side_sum = [&](bool ones) {
    cost s = 0;
    for (int i = 0; i < e->no_fanin; ++i)
      if (e->fanin[i] != g) s += ones ? c1(e, i) : c0(e, i);
    return s;
  };
  auto min_of = [&](bool ones) {
    cost m = INF;
    for (int i = 0; i < e->no_fanin; ++i) m = std::min(m, ones ? c1(e, i) : c0(e, i));
    return m;
  };
  auto sum_of = [&](bool ones) {
    cost s = 0;
    for (int i = 0; i < e->no_fanin; ++i) s += ones ? c1(e, i) : c0(e, i);
    return s;
  };
  switch (t) {
    case AND_GATE: case WIRED_AND: {
      e->fcost0 = cap(min_of(false));
      e->fcost1 = cap(sum_of(true));
      const cost s = side_sum(true);
      // Example: d = 3 and side inputs costing 2 and 4 to hold at 1 give dn = 9. An impossible d
      // stays impossible once prop_drive caps the sum.
      dn = d + s, fn = f + s;
      return true;
    }
    case NAND_GATE: {
      e->fcost0 = cap(sum_of(true));
      e->fcost1 = cap(min_of(false));
      const cost s = side_sum(true);
      // The inversion turns an arriving D-bar into D, so the two costs change places.
      dn = f + s, fn = d + s;
      return true;
    }
    case OR_GATE: case WIRED_OR: {
      e->fcost0 = cap(sum_of(false));
      e->fcost1 = cap(min_of(true));
      const cost s = side_sum(false);
      dn = d + s, fn = f + s;
      return true;
    }
    case NOR_GATE: {
      e->fcost0 = cap(min_of(true));
      e->fcost1 = cap(sum_of(false));
      const cost s = side_sum(false);
      dn = f + s, fn = d + s;
      return true;
    }
    case INV: case INVF:
      e->fcost0 = G(g)->fcost1;
      e->fcost1 = G(g)->fcost0;
      dn = f, fn = d;
      return true;
    case XOR_GATE: case XNOR_GATE: {
      e->fcost0 = cap(std::min(c0(e, 0) + c0(e, 1), c1(e, 0) + c1(e, 1)));
      e->fcost1 = cap(std::min(c0(e, 0) + c1(e, 1), c1(e, 0) + c0(e, 1)));
      const int o = e->no_fanin > 0 && e->fanin[0] == g ? 1 : 0;
      // The other input at 0 keeps the effect's polarity and at 1 inverts it, so each output
      // effect has two sources. With d = 2, f impossible, C0 = 5 and C1 = 1, dn is 7 and fn is 3.
      dn = std::min(d + C0(e, o), f + C1(e, o));
      fn = std::min(f + C0(e, o), d + C1(e, o));
      if (t == XNOR_GATE) std::swap(dn, fn);
      return true;
    }
    case PULLUP: case PULLDOWN: case ATG_CUT_GATE: case ATG_X_GATE:
      return true;
    case DLATCH: case DFF1: {
      // A scanned element's output is loaded by the scan-in whatever its
      // inputs carry: its faulty costs stay its controllabilities, which
      // side inputs fed by it then use.
      if ((e->scan_mark & 1) == 0) {
        e->fcost0 = cap(std::min(c1(e, 2) + c0(e, 0) + c0(e, 1) + c1(e, 1), c1(e, 2) + c0(e, 3)) + 1);
        e->fcost1 = cap(std::min(c1(e, 3) + c1(e, 0) + c0(e, 1) + c1(e, 1), c1(e, 3) + c0(e, 2)) + 1);
      }
      // An effect on data needs a clock pulse. On pin 2 the faulty value forces a 1, so the good
      // output must be 0 and the polarity flips; on pin 3 it forces a 0 against a good 1, keeping
      // the polarity.
      switch (position_of(e, g)) {
        case 0: dn = d + C0(e, 1) + C1(e, 1) + 5, fn = f + C0(e, 1) + C1(e, 1) + 5; break;
        case 1: dn = d + 20, fn = f + 20; break;
        case 2: dn = f + e->cc0 + 5, fn = d + e->cc0 + 5; break;
        case 3: dn = d + e->cc1 + 5, fn = f + e->cc1 + 5; break;
        default: break;
      }
      return true;
    }
    case RAM: {
      e->fcost0 = cap(c1(e, 1) + c0(e, 0) + 5);
      e->fcost1 = cap(c1(e, 1) + c1(e, 0) + 5);
      // With input 1 costing 2 for 0 and 3 for 1, an effect on data adds 3 + 5 = 8, and one on any
      // other pin adds 2 + 3 + 101 = 106.
      const cost add = position_of(e, g) == 0 ? C1(e, 1) + 5 : C0(e, 1) + C1(e, 1) + 101;
      dn = d + add, fn = f + add;
      return true;
    }
    case MPRAM: {
      e->fcost0 = cap(std::min(c1(e, 3) + c0(e, 2), c1(e, 1) + c0(e, 0)) + 102);
      e->fcost1 = cap(std::min(c1(e, 3) + c1(e, 2), c1(e, 1) + c1(e, 0)) + 102);
      const int n = e->no_fanin;
      const cost port1 = C0(e, 1) + C1(e, 1) + 301, port3 = C0(e, 3) + C1(e, 3) + 301;
      cost add;
      switch (position_of(e, g)) {
        case 0: add = C1(e, 1) + 101; break;
        case 1: add = port1; break;
        case 2: add = C1(e, 3) + 101; break;
        case 3: add = port3; break;
        default:
          if (fan_no < (n - 5) / 3 + 5) add = port1;
          else if (fan_no < 2 * (n - 5) / 3 + 5) add = port3;
          else add = std::min(port1, port3);
          break;
      }
      dn = d + add, fn = f + add;
      return true;
    }
    default: break;
  }
  if (is_buffer_like(t)) {
    e->fcost0 = G(g)->fcost0;
    e->fcost1 = G(g)->fcost1;
    return true;
  }
  if (is_tristate(t)) {
    const int a = data_input(t), en = enable_input(t);
    const cost on = low_enable(t) ? c0(e, en) : c1(e, en);
    const bool inverting = t == NOTIF0 || t == NOTIF1;
    e->fcost0 = cap(on + (inverting ? c1(e, a) : c0(e, a)));
    e->fcost1 = cap(on + (inverting ? c0(e, a) : c1(e, a)));
    // An effect on the data pin pays for enabling the driver; on another pin it keeps d and f as
    // they arrived.
    if (position_of(e, g) == a) {
      dn = d + on, fn = f + on;
      if (inverting) std::swap(dn, fn);
    }
    return true;
  }
  // The caller reports the type and then uses the arriving costs unchanged, so the effect still
  // travels past such a gate.
  return false;
}

}  // namespace

void insert_drivab(int gate, int cost_value, int value) {
  mod_link* link = nullptr;
  // A link already present for this gate and value is taken out and used again, so the list never
  // holds the pair twice.
  for (mod_link *p = nullptr, *c = tgt_list; c != nullptr; p = c, c = c->next) {
    if (c->gate == gate && c->second == value) {
      (p == nullptr ? tgt_list : p->next) = c->next;
      link = c;
      break;
    }
  }
  if (link == nullptr) {
    link = alloc_mod_link();
    link->gate = gate;
    link->second = value;
    link->value = G(gate)->po_mark == ATG_PO_MARK ? 0 : 1;
  }
  // The order follows the costs in the gate records at this moment, not those passed when the
  // links were inserted. A record changed after insertion therefore shifts where later links go.
  auto present = [](const mod_link* l) { return l->second == ATG_VD ? G(l->gate)->drive_d : G(l->gate)->drive_dbar; };
  // Links of equal cost are passed over, so a new target goes behind the ones already there.
  mod_link* prev = nullptr;
  mod_link* c = tgt_list;
  while (c != nullptr && present(c) <= cost_value) prev = c, c = c->next;
  link->next = c;
  (prev == nullptr ? tgt_list : prev->next) = link;
}

void prop_drive(int g0) {
  if (sim_interrupt_trapped_flag) sim_interrupt_handler();
  if (drive_queue.empty()) drive_queue.resize(4096);
  size_t head = 0, tail = 0;
  drive_queue[tail++] = g0;
  for (int g = 1; g < no_gate; ++g) G(g)->mark = 0;

  while (head < tail) {
    // The limit is read on every 64th queued gate, from the coarse clock:
    // a system call per gate cost more than the propagation itself.
    if ((head & 63) == 0 && xpt_cpu_time_coarse() - begin_cpu_time > cpu_limit) return;  // no targets
    const int g = drive_queue[head++];
    atg_gate* r = G(g);
    // Clearing the mark on removal lets a later improvement queue the gate again. Once the queue
    // is empty, only observation points still carry 1, which the final pass relies on.
    r->mark = 0;
    if (r->po_mark == ATG_PO_MARK) r->mark = 1;
    // The effect is observed here, so its readers are not visited. The mark stays 1, so the gate
    // is not queued again, though its costs can still fall.
    if (r->scan_mark & 2) {
      r->mark = 1;
      continue;
    }
    // Copied before the readers are visited, so a gate that feeds itself does not change the costs
    // it is passing on.
    const cost d = r->drive_d, f = r->drive_dbar;
    for (int k = 0; k < r->no_fanout; ++k) {
      const int ei = r->fanout[k];
      atg_gate* e = G(ei);
      cost dn, fn;
      if (!relax(g, e, d, f, dn, fn)) {
        sim_xpt_err(3, 802, "Gate type of element %s not recognizable.", sim_get_el_name(ei));
        dn = d, fn = f;
      }
      // Capping before the comparison keeps an impossible effect from counting as an improvement:
      // 99999999 is not below 99999999.
      const int32_t dc = cap(dn), fc = cap(fn);
      bool improved = false;
      if (dc < e->drive_d) e->drive_d = dc, improved = true;
      if (fc < e->drive_dbar) e->drive_dbar = fc, improved = true;
      if (improved && e->mark == 0) {
        // Slots behind head are not reused, so the queue needs room for every entry of the run,
        // including gates queued more than once.
        if (tail == drive_queue.size()) drive_queue.resize(drive_queue.size() + 4096);
        drive_queue[tail++] = ei;
        e->mark = 1;
      }
    }
  }
  for (int k = 1; k < no_gate; ++k) {
    atg_gate* r = G(k);
    if (r->mark != 1) continue;
    if (r->drive_d < ATG_IMPOSSIBLE) insert_drivab(k, r->drive_d, ATG_VD);
    if (r->drive_dbar < ATG_IMPOSSIBLE) insert_drivab(k, r->drive_dbar, ATG_VDBAR);
    // From here on this gate's links count as 99999999 in insert_drivab, so a later target costing
    // 40 goes ahead of a scan target that entered at 5.
    if (r->scan_mark & 2) r->drive_d = r->drive_dbar = ATG_IMPOSSIBLE;
  }
}

void comp_drivability() {
  // The previous fault's links go back to the pool before the head is cleared; clearing it first
  // would lose them.
  spool_mod_link_list(tgt_list);
  tgt_list = nullptr;
  for (int g = 1; g < no_gate; ++g) {
    atg_gate* r = G(g);
    r->fcost0 = r->cc0;
    r->fcost1 = r->cc1;
    r->drive_d = r->drive_dbar = ATG_IMPOSSIBLE;
  }
  atg_gate* r = G(faulty_gate);
  // An output stuck at 0 gives the faulty 0 for free and makes 1 impossible. The effect can only
  // be D, the good value being 1, and it is already at the output, hence cost 0.
  if (!gate_input_test) {
    const bool sa0 = stuck_val == 0;
    r->fcost0 = sa0 ? 0 : ATG_IMPOSSIBLE;
    r->fcost1 = sa0 ? ATG_IMPOSSIBLE : 0;
    r->drive_d = sa0 ? 0 : ATG_IMPOSSIBLE;
    r->drive_dbar = sa0 ? ATG_IMPOSSIBLE : 0;
    prop_drive(faulty_gate);
    return;
  }
  if (!input_fault_site(faulty_gate)) return;
  prop_drive(faulty_gate);
  // The driver is set only after the propagation, so its other branches get nothing from this
  // value: the fault sits on this one connection. Stuck at 0 needs a good 1, which is D, and stuck
  // at 1 gives D-bar. An input number out of range leaves every driver untouched.
  const int driver = fan_no >= 0 && fan_no < r->no_fanin ? r->fanin[fan_no] : 0;
  if (driver != 0) {
    if (stuck_val == 0) G(driver)->drive_d = 0;
    else G(driver)->drive_dbar = 0;
  }
}
