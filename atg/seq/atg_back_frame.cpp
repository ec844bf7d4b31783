// Back-frame justification of flip-flops, latches and memory cells, and the
// set-up of a back frame (see atg_back_frame.h).
#include "atg/atg_back_frame.h"

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_fault.h"
#include "atg/atg_seq_imply.h"
#include "atg/atg_settings.h"
#include "atg/atg_vecseq.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_prim.h"

namespace {

constexpr int X = ATG_VX;
constexpr int PIN_D = 0, PIN_CK = 1, PIN_SET = 2, PIN_CLR = 3;

atg_gate* G(int g) { return gate_buf[g]; }
// A gate counts as able to carry D (good 1, faulty 0) when its drive cost is below ATG_IMPOSSIBLE;
// can_dbar asks the same for good 0, faulty 1.
bool can_d(int g) { return G(g)->drive_d < ATG_IMPOSSIBLE; }
bool can_dbar(int g) { return G(g)->drive_dbar < ATG_IMPOSSIBLE; }
// The polarity asked by the good value on a non-inverting path.
bool can_carry(int g, int good) { return good == 1 ? can_d(g) : can_dbar(g); }

// What the routines of one element read.
struct element_view {
  int el;
  // Good value, faulty value and present state, each 0, 1 or X.
  int g, f, ps;
  // When set, a value that the present state already holds is still justified instead of being
  // accepted as it is.
  bool goals;
  bool faulty;      // the element is the faulty gate
  bool out_fault;   // ... with the fault on its output
  int pin;          // ... with the fault on this input (-1 none)
  bool scan;        // a scan element
  int stuck;
};

element_view view(int el) {
  element_view v{};
  v.el = el;
  v.g = G(el)->values[0];
  v.f = seq_value(el, 1);
  v.ps = natg_get_el_out_active_state(el);
  // Anything but 0 or 1 becomes X, so a known required value never matches an unknown present
  // state.
  if (v.ps != 0 && v.ps != 1) v.ps = X;
  v.goals = maximize_goals != 0;
  v.faulty = el == faulty_gate;
  v.out_fault = v.faulty && gate_input_test == 0;
  v.pin = v.faulty && gate_input_test != 0 ? fan_no : -1;
  v.scan = (G(el)->scan_mark & 1) != 0;
  v.stuck = stuck_val & 0xff;
  return v;
}

int pin_gate(int el, int pin) { return G(el)->fanin[pin]; }
void req(int el, int pin, int machine, int value) { add_to_prev_frame(pin_gate(el, pin), machine, value); }
// A clock or enable requirement: left out under -forced_clocks.
void clock_req(int el, int pin, int machine, int value) {
  // The returned flags do not change when the request is dropped; set_another_back_frame drives
  // the clock nets itself in that mode.
  if (!user_clocks) req(el, pin, machine, value);
}
void defer(int el, int value) {
  add_to_deferred_scan_list(el, value, back_frames);
  deferred_scan_used = 1;
  // Keeps the first nonzero frame number at which a value was deferred; later deferrals leave it
  // alone.
  if (scan_was_deferred == 0) scan_was_deferred = back_frames;
}
bool deferred_scan(const element_view& v) { return v.scan && almost_full_scan_mode; }
// An unknown present state gives 0, the same as a present state of 1.
int not_ps(int ps) { return ps == 0 ? 1 : 0; }

// Flip-flop (latch = false) and latch (latch = true); returns the flags.
int storage_justify(int el, bool latch) {
  // The result is a bit mask for the current frame: 1 and 2 ask for the clock action in the good
  // and the faulty machine, 4 and 8 hold the clock at 0 in the faulty and the good machine.
  const element_view v = view(el);
  // The clock or enable value that keeps the element loading in the
  // previous frame: a flip-flop's clock at 0 before its edge, a latch open.
  const int load = latch ? 1 : 0;
  // Only the faulty machine has to load. Set and clear are active low, so 1 keeps them out of the
  // way.
  auto as_case4 = [&] {
    clock_req(el, PIN_CK, 1, load);
    req(el, PIN_D, 1, v.f);
    req(el, PIN_SET, 0, 1);
    req(el, PIN_CLR, 0, 1);
    return 2;
  };
  // Only the good machine has to load. For g = 1 on a flip-flop the previous frame needs CK = 0
  // and D = 1, and flag 1 then raises CK in the current frame.
  auto as_case11 = [&] {
    clock_req(el, PIN_CK, 0, load);
    req(el, PIN_D, 0, v.g);
    req(el, PIN_SET, 0, 1);
    req(el, PIN_CLR, 0, 1);
    return 1;
  };
  if (v.g == X) {
    if (v.f == X) return 0;
    if (v.f == v.ps && !v.goals) {
      if (v.scan) defer(el, v.ps);
      return 0;
    }
    if (!v.faulty) {
      if (deferred_scan(v)) {
        defer(el, v.f);
        return 0;
      }
      return as_case4();
    }
    // The stuck output supplies the faulty value, so the inputs have nothing to justify.
    if (v.out_fault) return 0;
    if (deferred_scan(v)) {
      defer(el, v.f);
      return 0;
    }
    // Past this test the fault is set or clear stuck at 1, which is inactive, so the faulty
    // machine can still load from D.
    if (v.pin == PIN_D || v.pin == PIN_CK || v.stuck == 0) return 0;
    return as_case4();
  }
  if (v.g == v.ps && !v.goals && (v.f == X || v.f == v.ps)) {
    if (v.scan) defer(el, v.ps);
    return 0;
  }
  if (v.f == X || v.f == v.g) {
    if (deferred_scan(v)) {
      defer(el, v.g);
      return 0;
    }
    return as_case11();
  }
  // A fault effect must be stored.
  if (v.out_fault) {
    if (v.g == v.ps && !v.goals) return 0;
    if (deferred_scan(v)) {
      defer(el, v.g);
      return 0;
    }
    return as_case11();
  }
  const int d = pin_gate(el, PIN_D), ck = pin_gate(el, PIN_CK);
  const int set = pin_gate(el, PIN_SET), clr = pin_gate(el, PIN_CLR);
  // From here g and f are known and differ. The sources are tried in the order data, clock, set,
  // clear, and the first feasible one is taken. Here both machines load, g = 1 and f = 0 asking
  // for D = 1 and D = 0; a fault on the data pin leaves out the faulty requirement.
  if (can_carry(d, v.g) && (!v.faulty || v.pin == PIN_D)) {
    clock_req(el, PIN_CK, 0, load);
    req(el, PIN_D, 0, v.g);
    clock_req(el, PIN_CK, 1, load);
    if (!v.faulty) req(el, PIN_D, 1, v.f);
    req(el, PIN_SET, 0, 1);
    req(el, PIN_CLR, 0, 1);
    return 3;
  }
  if (seq_in_reach(ck) && (!v.faulty || v.pin == PIN_CK)) {
    // The difference comes from one machine loading while the other holds, so D must be the
    // opposite of the present state: ps = 0 asks for D = 1.
    req(el, PIN_D, 0, not_ps(v.ps));
    req(el, PIN_SET, 0, 1);
    req(el, PIN_CLR, 0, 1);
    if (latch) {
      if (v.faulty) {
        // Both enable values are listed when both polarities can reach the
        // enable; the later one wins when the list is imposed.
        if (can_d(ck)) clock_req(el, PIN_CK, 0, 1);
        if (can_dbar(ck)) clock_req(el, PIN_CK, 0, 0);
        return can_d(ck) ? 1 : 0;
      }
      if (!can_d(ck)) {
        clock_req(el, PIN_CK, 0, 0);
        clock_req(el, PIN_CK, 1, 1);
        return 2;
      }
      clock_req(el, PIN_CK, 0, 1);
      clock_req(el, PIN_CK, 1, 0);
      return 1;
    }
    if (v.faulty) {
      clock_req(el, PIN_CK, 0, 0);
      return 1;
    }
    // First choice: both clocks are told apart in the current frame. Flags 10 (2 + 8) raise the
    // faulty clock and hold the good one at 0; flags 5 (1 + 4) do the reverse. clock_decision_used
    // records that the other choice remains.
    if (!clock_decision) {
      clock_decision_used = 1;
      if (!can_d(ck)) {
        clock_req(el, PIN_CK, 1, 0);
        return 10;
      }
      clock_req(el, PIN_CK, 0, 0);
      return 5;
    }
    // Second choice: the clocks already differ in the previous frame. With good 0 and faulty 1
    // there, raising the good clock now gives an edge in the good machine only.
    if (!can_d(ck)) {
      clock_req(el, PIN_CK, 0, 0);
      clock_req(el, PIN_CK, 1, 1);
      return 1;
    }
    clock_req(el, PIN_CK, 0, 1);
    clock_req(el, PIN_CK, 1, 0);
    return 2;
  }
  if (v.g == 1 ? can_dbar(set) : can_d(set)) {
    int flags = 0;
    // The machine that is not set must hold 0, so a 0 is loaded first unless the present state
    // already is one.
    if (v.ps != 0 || v.goals) {
      clock_req(el, PIN_CK, 0, load);
      req(el, PIN_D, 0, 0);
      flags = 1;
    }
    // The values are crossed because set is active low: g = 1, f = 0 needs SET at 0 in the good
    // machine and 1 in the faulty one.
    req(el, PIN_SET, 0, v.f);
    if (!v.faulty) req(el, PIN_SET, 1, v.g);
    req(el, PIN_CLR, 0, 1);
    return flags;
  }
  if (v.g == 1 ? can_d(clr) : can_dbar(clr)) {
    int flags = 0;
    // Mirror image of the set case: the machine that is not cleared must hold 1.
    if (v.ps != 1 || v.goals) {
      clock_req(el, PIN_CK, 0, load);
      req(el, PIN_D, 0, 1);
      flags = 1;
    }
    req(el, PIN_CLR, 0, v.g);
    if (!v.faulty) req(el, PIN_CLR, 1, v.f);
    req(el, PIN_SET, 0, 1);
    return flags;
  }
  return 0;
}

void set_flags(int el, int flags) {
  const int k = G(el)->ff_index;
  if (flip_flop_array != nullptr && k >= 0 && k < ff_count) flip_flop_array[k].clk_req_flags = flags;
}

// Gives the gate the value in the machine, logged and queued backward with
// the element as origin.
void impose(int gate, int machine, int value, int origin) {
  G(gate)->values[machine] = static_cast<int8_t>(value);
  add_to_setco(gate, machine);
  seq_add_to_modin(gate, origin, 1, machine);
}

}  // namespace

void dff_justify(int el) { set_flags(el, storage_justify(el, false)); }

void dlatch_justify(int el) {
  const int flags = storage_justify(el, true);
  // The previous-frame requirements stay queued; only the current frame's enable actions are
  // dropped.
  set_flags(el, dont_close_latch ? 0 : flags);
}

void memcell_justify(int el) {
  const element_view v = view(el);
  if (v.g == X) {
    // With no clock, set or clear to ask for, a memory cell is justified through its data pin
    // alone and gets no flags.
    if (v.f == X || (v.f == v.ps && !v.goals) || v.faulty) return;
    req(el, PIN_D, 1, v.f);
    return;
  }
  if (v.g == v.ps && !v.goals && (v.f == X || v.f == v.ps)) return;
  if (v.f == X || v.f == v.g) {
    req(el, PIN_D, 0, v.g);
    return;
  }
  if (v.out_fault) {
    if (!(v.g == v.ps && !v.goals)) req(el, PIN_D, 0, v.g);
    return;
  }
  if (can_carry(pin_gate(el, PIN_D), v.g) && (!v.faulty || v.pin == PIN_D)) {
    req(el, PIN_D, 0, v.g);
    if (!v.faulty) req(el, PIN_D, 1, v.f);
  }
}

void mpram_justify(int el) {
  if (which_ram) mpram_justify_B(el);
  else mpram_justify_A(el);
}

void set_another_back_frame() {
  // This loop must run before reset_frame, since the routines read the values of the frame just
  // justified.
  for (int k = 0; k < ff_count; ++k) {
    const int el = flip_flop_array[k].gate;
    switch (G(el)->type) {
      case MEMCELL: memcell_justify(el); break;
      case DFF1: dff_justify(el); break;
      case DLATCH: dlatch_justify(el); break;
      case RAM: ram_justify(el); break;
      case MPRAM: mpram_justify(el); break;
      default: break;
    }
  }
  // Forced clocks are 0 in the previous frame and get 1 after the reset below, which makes a
  // rising edge.
  if (user_clocks)
    for (const num_descr* n = clock_net_list; n != nullptr; n = n->next)
      if (n->number >= 0 && n->number <= no_net && net_gate_map[n->number] != 0)
        add_to_prev_frame(net_gate_map[n->number], 0, 0);

  // The count is carried across the reset, and the rear pointer is found again by walking the
  // list: kept = 3 takes two steps from prev_frame.
  const int kept = no_nodes_prev_frame;
  clear_ms_lists();
  reset_frame();
  if (gate_input_test == 0 && faulty_gate > 0 && faulty_gate < no_gate) {
    G(faulty_gate)->values[1] = static_cast<int8_t>(stuck_val & 0xff);
    seq_add_to_modin(faulty_gate, -1, 0, 1);
  }
  no_nodes_prev_frame = kept;
  if (kept > 0) {
    rear_prev_frame = prev_frame;
    for (int i = 1; i < kept; ++i) rear_prev_frame = rear_prev_frame->next;
  }

  if (user_clocks)
    for (const num_descr* n = clock_net_list; n != nullptr; n = n->next)
      if (n->number >= 0 && n->number <= no_net && net_gate_map[n->number] != 0)
        G(net_gate_map[n->number])->values[0] = 1;

  for (int k = 0; k < ff_count; ++k) {
    const int el = flip_flop_array[k].gate;
    const int t = G(el)->type;
    // Memory cells have no clock request, and the input count guards the read of fanin[1].
    if (t == MEMCELL || G(el)->no_fanin < 2) continue;
    const int flags = flip_flop_array[k].clk_req_flags;
    const int c = G(el)->fanin[1];
    for (int machine = 0; machine < 2; ++machine) {
      if (!(flags & (machine == 0 ? 1 : 2)) || user_clocks) continue;
      // The previous frame asked for a flip-flop clock of 0, so 1 completes the edge; a latch was
      // open at 1 and is asked to close at 0.
      if (t == DFF1) impose(c, machine, 1, el);
      else if (t == DLATCH) add_to_close_latch_reqs(c, machine, 0);
      add_gated_clock_reqs(c, machine);
    }
    if (flags & 4) impose(c, 1, 0, el);
    if (flags & 8) impose(c, 0, 0, el);
    if (!dont_close_latch) {
      // storage_justify returns no value above 10, so these two bits never come from a flip-flop
      // or latch.
      if (flags & 0x10) add_to_close_latch_reqs(G(el)->fanin[1], 0, 0);
      if ((flags & 0x20) && G(el)->no_fanin > 3) add_to_close_latch_reqs(G(el)->fanin[3], 0, 0);
    }
  }
}
