// The good values each gate can take (see atg_seq_reach.h).
#include "atg/atg_seq_reach.h"

#include <cstddef>
#include <vector>

#include "atg/atg_gate.h"
#include "atg/atg_settings.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_atg_target.h"

const uint8_t* seq_reach_table = nullptr;

namespace {

constexpr uint8_t CAN0 = 1, CAN1 = 2, BOTH = 3;
constexpr int PIN_D = 0, PIN_SET = 2, PIN_CLR = 3;

// Per gate: the values it can take, a flip-flop's present value, and
// whether the fixed point computes the gate (otherwise it can take either
// value).
std::vector<uint8_t> table, seeds, computed;

uint8_t input_can(int driver) { return driver > 0 && driver < no_gate ? table[static_cast<size_t>(driver)] : BOTH; }

// The values the gate can take given what its inputs can take.
uint8_t evaluate(int g) {
  const atg_gate* r = gate_buf[g];
  auto in = [&](int i) { return input_can(r->fanin[i]); };
  switch (r->type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: {
      // Some input at the controlling value, or all at the other one.
      const bool or_like = r->type == OR_GATE || r->type == NOR_GATE;
      const uint8_t ctrl = or_like ? CAN1 : CAN0, non = or_like ? CAN0 : CAN1;
      bool any = false, all = true;
      for (int i = 0; i < r->no_fanin; ++i) {
        any = any || (in(i) & ctrl) != 0;
        all = all && (in(i) & non) != 0;
      }
      // The output: the AND/OR value, then the inversion.
      uint8_t out = static_cast<uint8_t>((any ? ctrl : 0) | (all ? non : 0));
      if (r->type == NAND_GATE || r->type == NOR_GATE) out = static_cast<uint8_t>(((out & CAN0) << 1) | ((out & CAN1) >> 1));
      return out;
    }
    case BUF: case BUFF: case DEL:
      return in(0);
    case INV: case INVF: {
      const uint8_t a = in(0);
      return static_cast<uint8_t>(((a & CAN0) << 1) | ((a & CAN1) >> 1));
    }
    case XOR_GATE: case XNOR_GATE: {
      const uint8_t a = in(0), b = in(1);
      const bool same = ((a & b & CAN0) != 0) || ((a & b & CAN1) != 0);
      const bool differ = ((a & CAN0) != 0 && (b & CAN1) != 0) || ((a & CAN1) != 0 && (b & CAN0) != 0);
      const bool xnor = r->type == XNOR_GATE;
      return static_cast<uint8_t>(((xnor ? differ : same) ? CAN0 : 0) | ((xnor ? same : differ) ? CAN1 : 0));
    }
    case DFF1: {
      // The data input's values at a clock edge; an active (low) set or
      // clear forces 1 or 0; the present value stays.
      uint8_t out = static_cast<uint8_t>(seeds[static_cast<size_t>(g)] | in(PIN_D));
      if (in(PIN_SET) & CAN0) out |= CAN1;
      if (in(PIN_CLR) & CAN0) out |= CAN0;
      return out;
    }
    default:
      return BOTH;
  }
}

// True when the fixed point computes the gate: the gate kinds evaluate()
// knows, with one output and the inputs it reads.
bool analysed(int g) {
  const atg_gate* r = gate_buf[g];
  if (g < 1 || g > no_comp || r->no_outputs > 1 || r->no_fanin < 1) return false;
  switch (r->type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case BUF: case BUFF: case DEL: case INV: case INVF:
      return true;
    case XOR_GATE: case XNOR_GATE:
      return r->no_fanin == 2;
    case DFF1:
      return r->no_fanin >= 4;
    default:
      return false;
  }
}

void compute() {
  const auto n = static_cast<size_t>(no_gate);
  table.assign(n, BOTH);
  std::vector<int> work;
  for (int g = 1; g < no_gate; ++g) {
    if (computed[static_cast<size_t>(g)]) {
      table[static_cast<size_t>(g)] = 0;
      work.push_back(g);
    } else if (is_supply1_gate_num(g)) {
      table[static_cast<size_t>(g)] = CAN1;
    } else if (is_supply0_gate_num(g)) {
      table[static_cast<size_t>(g)] = CAN0;
    }
  }
  // Values only grow: a gate is looked at again when an input gained one.
  std::vector<uint8_t> queued(n, 1);
  while (!work.empty()) {
    const int g = work.back();
    work.pop_back();
    queued[static_cast<size_t>(g)] = 0;
    const uint8_t now = static_cast<uint8_t>(table[static_cast<size_t>(g)] | evaluate(g));
    if (now == table[static_cast<size_t>(g)]) continue;
    table[static_cast<size_t>(g)] = now;
    const atg_gate* r = gate_buf[g];
    for (int k = 0; k < r->no_fanout; ++k) {
      const int f = r->fanout[k];
      if (f > 0 && f < no_gate && computed[static_cast<size_t>(f)] && !queued[static_cast<size_t>(f)]) {
        queued[static_cast<size_t>(f)] = 1;
        work.push_back(f);
      }
    }
  }
}

}  // namespace

void seq_reach_prepare() {
  seq_reach_table = nullptr;
  if (podem_flag || scan_flag || save_use_partial_scan_flag || comb_loops_flag || ff_count == 0) return;
  const auto n = static_cast<size_t>(no_gate);
  seeds.assign(n, 0);
  computed.assign(n, 0);
  for (int g = 1; g < no_gate; ++g) {
    if (gate_buf[g]->scan_mark & 1) return;
    computed[static_cast<size_t>(g)] = analysed(g) ? 1 : 0;
    // The present state (gate g is element g): a value a flip-flop holds
    // now stays possible.
    if (computed[static_cast<size_t>(g)] && gate_buf[g]->type == DFF1) {
      const int ps = natg_get_el_out_active_state(g);
      if (ps == 0 || ps == 1) seeds[static_cast<size_t>(g)] = ps == 0 ? CAN0 : CAN1;
    }
  }
  compute();
  seq_reach_table = table.data();
}

void seq_reach_release() { seq_reach_table = nullptr; }
