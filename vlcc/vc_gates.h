// The two gate tables of the compiler. `gatetab` maps the Verilog gate
// keywords, as the parser names gate instance types ("vc_and", "vc_bufif1",
// ...), and `kypgatetab` the names of the suite's own primitives ("dff1",
// "wired_bus", "del", ...), to the suite's primitive type code and to what
// an element of that type carries: its delay kind and strength kind (which
// decide its parameter words) and its terminal counts.
//
// The grammar looks gate keywords up in gatetab and `kypprimitive` names in
// kypgatetab; the checks use the terminal counts; the flattener makes
// elements of the descriptors.
#pragma once

#include <cstdint>

namespace vc {

// One entry of a gate table.
struct vc_gate_descr {
  const char* name;             // key
  std::int32_t type;            // suite primitive type code
  std::int8_t delay_kind;       // 0 none, 2 rise and fall, 3 rise, fall and turn-off
  std::int8_t strength_kind;    // 0 none, 1 one strength, 2 strength0 and strength1
  std::uint8_t zero;            // always 0
  std::uint8_t unidirectional;  // 1 except for the bidirectional switches
  std::int16_t inputs;          // input terminals (-1 any number; control terminals of a switch)
  std::int16_t bidirectional;   // bidirectional terminals
  std::int16_t third;           // always 0
};

// Number of entries of gatetab and of kypgatetab.
inline constexpr int VC_GATETAB_SIZE = 26;
inline constexpr int VC_KYPGATETAB_SIZE = 20;

// Fills `gatetab` and `kypgatetab` (once per run, at start-up; later calls
// change nothing).
void init_gatetab();
void init_kypgatetab();

// The gatetab entry of a Verilog gate keyword with the "vc_" prefix
// ("vc_nand"), or null.
const vc_gate_descr* find_gate(const char* name);
// The kypgatetab entry of a suite primitive name ("dff1"), or null.
const vc_gate_descr* find_kypgate(const char* name);
// Entry n (0 .. 25) of gatetab in table order: and, nand, or, nor, xor,
// xnor, buf, bufif0, bufif1, not, notif0, notif1, pulldown, pullup, nmos,
// pmos, rnmos, rpmos, cmos, rcmos, tran, rtran, tranif0, rtranif0, tranif1,
// rtranif1. Null outside the table.
const vc_gate_descr* get_gate(int n);
// Entry n (0 .. 15) of kypgatetab in table order, or null.
const vc_gate_descr* get_kypgate(int n);

// 1 when the descriptor name begins with "vc_tranif" or "vc_rtran" (the
// bidirectional switch gates tranif0/1, rtranif0/1 and rtran), else 0.
int bIsItBidirGate(const char* name);

// Type codes the flattener tests for.
inline constexpr std::int32_t VC_TYPE_TRAN = 70;
inline constexpr std::int32_t VC_TYPE_RTRAN = 71;
inline constexpr std::int32_t VC_TYPE_PULLUP = 103;
inline constexpr std::int32_t VC_TYPE_PULLDOWN = 104;

// 1 for a tri-state driver type (bufif0, bufif1, notif0, notif1: 42 to 45).
inline bool vc_is_tristate_type(std::int32_t t) { return t >= 42 && t <= 45; }
// 1 for a MOS switch type (nmos, pmos, rnmos, rpmos, cmos, rcmos).
inline bool vc_is_switch_type(std::int32_t t) {
  return (t >= 90 && t <= 93) || t == 98 || t == 99;
}

}  // namespace vc
