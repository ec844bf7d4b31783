// The two gate tables: `gatetab` maps the Verilog gate keywords (named with
// the prefix "vc_", as the parser names gate instance types) and
// `kypgatetab` the suite's own primitives (named by the `kypprimitive`
// directive) to their descriptors. Both are built once at start-up and never
// change.
#pragma once

#include <cstdint>

#include "vlcc/vc_dict.h"

namespace vc {

// One gate descriptor.
struct vc_gate_descr {
  const char* name;            // key: "vc_and", ... or "dff1", ...
  std::int32_t type;           // the suite's primitive type code
  std::int8_t delay_kind;      // 0 no delays, 2 rise and fall, 3 rise, fall and turn-off
  std::int8_t strength_kind;   // 0 none, 1 one strength, 2 strength0 and strength1
  std::uint8_t reserved;       // 0
  std::uint8_t unidirectional; // 1: one output terminal
  std::int16_t inputs;         // input terminals (-1 any number; a switch's controls)
  std::int16_t bidirectional;  // bidirectional terminals
  std::int16_t third;          // 0
};

// Number of entries of gatetab; the gate types of the grammar are 0 to 25.
inline constexpr int VC_GATE_COUNT = 26;

// gate keyword with prefix "vc_" -> descriptor; suite primitive name -> descriptor.
extern vc_dict gatetab;
extern vc_dict kypgatetab;

// Build the tables (once, at start-up; a second call builds them anew).
void init_gatetab();
void init_kypgatetab();

// Entry n (0 to 25) of gatetab in table order: and, nand, or, nor, xor,
// xnor, buf, bufif0, bufif1, not, notif0, notif1, pulldown, pullup, nmos,
// pmos, rnmos, rpmos, cmos, rcmos, tran, rtran, tranif0, rtranif0, tranif1,
// rtranif1. Null outside that range.
const vc_gate_descr* get_gate(int n);

}  // namespace vc
