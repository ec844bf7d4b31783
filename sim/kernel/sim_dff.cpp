// DFF1: the state byte and the good- and faulty-machine evaluation (see
// sim_dff.h).
#include "sim/kernel/sim_dff.h"

#include <array>
#include <cstddef>

#include "sim/kernel/sim_run_state.h"
#include "sim/sim_fault_vals.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

int32_t vl_bhvr_flag = 0;

namespace {

constexpr int X = 2;

// The output of a DFF1 held at X on CLR (want = 0) or on SET (want = 1):
// `want` when every machine the unknown input allows gives it.
int dff1_half_known(int want, int E, int CK, int D, int Qnow, int L, int F, int Dlast) {
  if (E == 4 && D == want) return want;
  if (Qnow == want && (CK == 0 || (E == 0 && CK == 1))) return want;
  if (E == 2 && L == 1 && F == 0 && D == want && Dlast == want) return want;
  if (D == want && Qnow == want) return want;
  return X;
}

// The evaluation on levels; `state` is read and rewritten. `first_vector`:
// the run is at vector 1; `vl`: the Verilog behaviour.
int dff1_rule(int D, int CK, int SET, int CLR, int Qnow, uint8_t* state, bool first_vector, bool vl) {
  const int st = *state;
  int Dlast = (st >> 6) & 3;
  int CKlast = (st >> 4) & 3;
  int L = (st >> 1) & 7;
  int F = st & 1;
  // At the first vector a fresh state's X levels are no edge and no change.
  if (first_vector && (st & 0x0F) == 0) {
    if (CKlast == X) CKlast = CK;
    if (Dlast == X) Dlast = D;
  }
  int E = CLK_EVENT_TABLE[CKlast][CK];
  if (vl && E == 2) E = 4;

  int Q = X;
  switch (SETRESET_TABLE[SET][CLR]) {
    case 1:
      switch (E) {
        case 4: Q = D; break;
        case 1:
        case 5: Q = D == Qnow ? Qnow : X; break;
        case 6:
        case 7: Q = Qnow; break;
        case 0: Q = (CK == X && D != Qnow) ? X : Qnow; break;
        case 2:
          if (L == 1) Q = (F == 0 && D == Dlast) ? D : X;
          else if (L == 0 || L == 5) Q = (F == 0 && D == Dlast && D == Qnow) ? Qnow : X;
          else Q = Qnow;
          break;
        default: Q = X; break;
      }
      break;
    case 2: Q = 0; break;
    case 3: Q = 1; break;
    case 4: Q = vl ? 1 : X; break;
    case 5: Q = (vl && SET == 0) ? 1 : X; break;
    case 7: Q = dff1_half_known(0, E, CK, D, Qnow, L, F, Dlast); break;
    case 8: Q = dff1_half_known(1, E, CK, D, Qnow, L, F, Dlast); break;
    default: Q = X; break;
  }

  if (CK != CKlast) {
    L = E;
    if (CK != X) F = 0;
  } else if (CK == X && D != Dlast) {
    F = 1;
  }
  if (SET != 1 || CLR != 1) {
    F = 0;
    L = 0;
  }
  *state = static_cast<uint8_t>((D << 6) | (CK << 4) | (L << 1) | F);
  return Q;
}

// The table of sim_plain_dff1_table, from dff1_rule.
std::array<uint8_t, 256 * 27> build_plain_dff1_table() {
  std::array<uint8_t, 256 * 27> t{};
  for (int st = 0; st < 256; ++st)
    for (int in = 0; in < 27; ++in) {
      uint8_t state = static_cast<uint8_t>(st);
      const int q = dff1_rule(in / 9, in / 3 % 3, 1, 1, in % 3, &state, false, false);
      t[static_cast<size_t>(st * 27 + in)] = static_cast<uint8_t>((q << 4) | (state & 0x0F));
    }
  return t;
}

int dff1_levels(int D, int CK, int SET, int CLR, int Qnow, uint8_t* state) {
  return dff1_rule(D, CK, SET, CLR, Qnow, state, vector_count == 1, vl_bhvr_flag != 0);
}

}  // namespace

// Made before main from constant tables only (CLK_EVENT_TABLE,
// SETRESET_TABLE), which are ready before any dynamic initialisation.
const std::array<uint8_t, 256 * 27> sim_plain_dff1_table = build_plain_dff1_table();

int sim_dff1_by_rule(int D, int CK, int SET, int CLR, int Qnow, uint8_t* state) {
  return dff1_levels(D, CK, SET, CLR, Qnow, state);
}

int fault_dff1(uint8_t* state) {
  const uint8_t* v = fault_val_array.data();
  return dff1_levels(ACTIVE[v[1]], ACTIVE[v[2]], ACTIVE[v[3]], ACTIVE[v[4]], ACTIVE[v[0]], state);
}
