// Gate-class rules and value access shared by the implication and
// justification procedures (D calculus and consistency): the value codes,
// the gate records' good values and fan-ins, the controlling value of the
// AND/OR families and the D/D-bar flip.
#pragma once

#include "atg/atg_gate.h"
#include "lib/xpt/xpt_prim.h"

namespace atg_rules {

constexpr int X = ATG_VX, Z = ATG_VZ, D = ATG_VD, B = ATG_VDBAR;

inline atg_gate* G(int g) { return gate_buf[g]; }
// The value of gate g (values[0]) and its setting.
inline int val(int g) { return gate_buf[g]->values[0]; }
inline void setv(int g, int v) { gate_buf[g]->values[0] = static_cast<int8_t>(v); }
// The i-th fan-in gate of g.
inline int in(int g, int i) { return gate_buf[g]->fanin[i]; }

inline bool and_family(int t) {
  return t == AND_GATE || t == NAND_GATE || t == OR_GATE || t == NOR_GATE || t == WIRED_AND || t == WIRED_OR;
}
// Controlling input value and the output it forces.
inline int ctrl_value(int t) { return t == AND_GATE || t == NAND_GATE || t == WIRED_AND ? 0 : 1; }
inline int ctrl_output(int t) { return t == AND_GATE || t == WIRED_AND || t == NOR_GATE ? 0 : 1; }
inline bool inverting(int t) { return t == NAND_GATE || t == NOR_GATE; }
inline bool wired(int t) { return t == WIRED_BUS || t == WIRED_F0 || t == WIRED_F1; }
inline bool tristate(int t) { return t == TSB || t == TSI; }
// 0 <-> 1 and D <-> D-bar; X and Z stay.
inline int flip(int v) { return v == D ? B : v == B ? D : v == 0 ? 1 : v == 1 ? 0 : v; }

}  // namespace atg_rules
