// DLATCH, MEMCELL, NAND_LATCH and NOR_LATCH (see sim_latch.h).
#include "sim/kernel/sim_latch.h"

#include "sim/kernel/sim_dff.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

namespace {

constexpr int X = 2;

int dlatch_levels(int D, int EN, int SET, int CLR, int Qnow) {
  // The value the latch holds by EN alone (X where D and Qnow disagree
  // under an unknown enable).
  const int held = EN == 1 ? D : EN == 0 ? Qnow : (D == Qnow ? D : X);
  switch (SETRESET_TABLE[SET][CLR]) {
    case 1: return held;
    case 2: return 0;
    case 3: return 1;
    case 4: return vl_bhvr_flag ? 1 : X;
    case 5: return (vl_bhvr_flag && SET == 0) ? 1 : X;
    case 7: return held == 0 ? 0 : X;
    case 8: return held == 1 ? 1 : X;
    default: return X;
  }
}

int memcell_value(int D, int Qnow) {
  if (ACTIVE[D] == Qnow) return Qnow;
  switch (D) {
    case LS_A0: case LS_A1: case LS_P0: case LS_P1: return ACTIVE[D];
    case LS_F0: case LS_F1: case LS_FX: return Qnow;
    default: return X;
  }
}

// One entry of a set/reset latch table: the output (HOLD: the present
// output when the state is 0, else X; HOLD0/HOLD1: that level when the
// present output has it, else X) and the new state.
enum latch_out : uint8_t { OUT0 = 0, OUT1 = 1, OUTX = 2, HOLD = 3, HOLD0 = 4, HOLD1 = 5 };
struct latch_entry {
  uint8_t out, state;
};
using latch_table = latch_entry[3][3];  // [SET level][CLR level]

constexpr latch_table NAND_LATCH_TABLE = {
    {{OUT1, 1}, {OUT1, 0}, {OUT1, 1}},
    {{OUT0, 0}, {HOLD, 0}, {HOLD0, 0}},
    {{OUTX, 1}, {HOLD1, 0}, {OUTX, 1}},
};
constexpr latch_table NOR_LATCH_TABLE = {
    {{HOLD, 0}, {OUT0, 0}, {HOLD0, 0}},
    {{OUT1, 0}, {OUT0, 1}, {OUTX, 1}},
    {{HOLD1, 0}, {OUT0, 1}, {OUTX, 1}},
};

// `S` is the state byte, or -1 for the stateless faulty twin.
int latch_out_of(const latch_entry& e, int Qnow, int S) {
  switch (e.out) {
    case HOLD: return S > 0 ? X : Qnow;
    case HOLD0: return Qnow == 0 ? 0 : X;
    case HOLD1: return Qnow == 1 ? 1 : X;
    default: return e.out;
  }
}

int latch(const latch_table& t, const sim_el_pin* pins, sim_el* el) {
  const latch_entry& e = t[ACTIVE[pins[1].value]][ACTIVE[pins[2].value]];
  const int q = latch_out_of(e, ACTIVE[pins[0].value], el->state);
  el->state = e.state;
  return q;
}

int fault_latch(const latch_table& t) {
  const uint8_t* v = fault_val_array.data();
  return latch_out_of(t[ACTIVE[v[1]]][ACTIVE[v[2]]], ACTIVE[v[0]], -1);
}

}  // namespace

int dlatch(const sim_el_pin* pins) {
  return dlatch_levels(ACTIVE[pins[1].value], ACTIVE[pins[2].value], ACTIVE[pins[3].value], ACTIVE[pins[4].value],
                       ACTIVE[net_array[pins[0].net].pending_value]);
}

int fault_dlatch() {
  const uint8_t* v = fault_val_array.data();
  return dlatch_levels(ACTIVE[v[1]], ACTIVE[v[2]], ACTIVE[v[3]], ACTIVE[v[4]], ACTIVE[v[0]]);
}

int memcell(const sim_el_pin* pins) {
  return memcell_value(pins[1].value, ACTIVE[net_array[pins[0].net].pending_value]);
}

int fault_memcell() { return memcell_value(fault_val_array[1], ACTIVE[fault_val_array[0]]); }

int nand_latch(const sim_el_pin* pins, sim_el* el) { return latch(NAND_LATCH_TABLE, pins, el); }
int nor_latch(const sim_el_pin* pins, sim_el* el) { return latch(NOR_LATCH_TABLE, pins, el); }
int fault_nand_latch() { return fault_latch(NAND_LATCH_TABLE); }
int fault_nor_latch() { return fault_latch(NOR_LATCH_TABLE); }
