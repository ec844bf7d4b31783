// The gate tables (see vc_gates.h).
#include "vlcc/vc_gates.h"

#include <cstring>

#include "lib/xpt/dict.h"

namespace vc {

namespace {

// Verilog gate keywords, in table order.
constexpr vc_gate_descr kGates[VC_GATETAB_SIZE] = {
    {"vc_and", 16, 2, 2, 0, 1, -1, 0, 0},
    {"vc_nand", 17, 2, 2, 0, 1, -1, 0, 0},
    {"vc_or", 18, 2, 2, 0, 1, -1, 0, 0},
    {"vc_nor", 19, 2, 2, 0, 1, -1, 0, 0},
    {"vc_xor", 24, 2, 2, 0, 1, -1, 0, 0},
    {"vc_xnor", 25, 2, 2, 0, 1, -1, 0, 0},
    {"vc_buf", 22, 2, 2, 0, 1, 1, 0, 0},
    {"vc_bufif0", 42, 3, 2, 0, 1, 2, 0, 0},
    {"vc_bufif1", 43, 3, 2, 0, 1, 2, 0, 0},
    {"vc_not", 23, 2, 2, 0, 1, 1, 0, 0},
    {"vc_notif0", 44, 3, 2, 0, 1, 2, 0, 0},
    {"vc_notif1", 45, 3, 2, 0, 1, 2, 0, 0},
    {"vc_pulldown", 104, 0, 1, 0, 1, 0, 0, 0},
    {"vc_pullup", 103, 0, 1, 0, 1, 0, 0, 0},
    {"vc_nmos", 90, 3, 0, 0, 1, 2, 0, 0},
    {"vc_pmos", 91, 3, 0, 0, 1, 2, 0, 0},
    {"vc_rnmos", 92, 3, 0, 0, 1, 2, 0, 0},
    {"vc_rpmos", 93, 3, 0, 0, 1, 2, 0, 0},
    {"vc_cmos", 98, 3, 0, 0, 1, 3, 0, 0},
    {"vc_rcmos", 99, 3, 0, 0, 1, 3, 0, 0},
    {"vc_tran", 70, 0, 0, 0, 0, 0, 2, 0},
    {"vc_rtran", 71, 3, 0, 0, 0, 0, 2, 0},
    {"vc_tranif0", 91, 3, 0, 0, 0, 1, 2, 0},
    {"vc_rtranif0", 93, 3, 0, 0, 0, 1, 2, 0},
    {"vc_tranif1", 90, 3, 0, 0, 0, 1, 2, 0},
    {"vc_rtranif1", 92, 3, 0, 0, 0, 1, 2, 0},
};

// The suite's own primitives, in table order.
constexpr vc_gate_descr kKypGates[VC_KYPGATETAB_SIZE] = {
    {"wired_bus", 35, 3, 0, 0, 1, -1, 0, 0},
    {"wired_or", 34, 3, 0, 0, 1, -1, 0, 0},
    {"wired_and", 33, 3, 0, 0, 1, -1, 0, 0},
    {"wired_reg", 37, 3, 0, 0, 1, -1, 0, 0},
    {"wired_tri0", 40, 3, 0, 0, 1, -1, 0, 0},
    {"wired_tri1", 41, 3, 0, 0, 1, -1, 0, 0},
    {"wired_f0", 38, 3, 0, 0, 1, -1, 0, 0},
    {"wired_f1", 39, 3, 0, 0, 1, -1, 0, 0},
    {"ram", 65, 2, 2, 0, 1, -1, 0, 0},
    {"mpram", 66, 2, 2, 0, 1, -1, 0, 0},
    {"cram", 67, 2, 2, 0, 1, -1, 0, 0},
    {"cmpram", 68, 2, 2, 0, 1, -1, 0, 0},
    {"dlatch", 48, 2, 2, 0, 1, 4, 0, 0},
    {"dff1", 49, 2, 2, 0, 1, 4, 0, 0},
    {"del", 36, 3, 0, 0, 1, 1, 0, 0},
    {"tsi", 32, 3, 2, 0, 1, 2, 0, 0},
    {"tsb", 31, 3, 2, 0, 1, 2, 0, 0},
    {"memcell", 50, 2, 2, 0, 1, 1, 0, 0},
    {"nand_latch", 46, 2, 2, 0, 1, 2, 0, 0},
    {"nor_latch", 47, 2, 2, 0, 1, 2, 0, 0},
};

// Both dictionaries stay null until the first lookup by name and are then kept, since nothing here
// frees or resets them.
dict* gatetab = nullptr;
dict* kypgatetab = nullptr;

dict* build(const vc_gate_descr* table, int n) {
  dict* d = makedict();
  // The dictionary holds pointers into the constant table, not copies, so an entry found by name
  // is the same object that the index getters return. The cast is there only because values are
  // stored as plain void pointers; the find functions put the const back, and an entry must never
  // be written or freed.
  for (int i = 0; i < n; ++i) dict_insert(table[i].name, d, const_cast<vc_gate_descr*>(&table[i]));
  return d;
}

}  // namespace

void init_gatetab() {
  // The null test makes repeated calls harmless: the table is built once.
  if (!gatetab) gatetab = build(kGates, VC_GATETAB_SIZE);
}

void init_kypgatetab() {
  if (!kypgatetab) kypgatetab = build(kKypGates, VC_KYPGATETAB_SIZE);
}

// Builds the table on demand, so callers need no prior init call. Keys carry the prefix: "vc_and"
// is found, "and" is not.
const vc_gate_descr* find_gate(const char* name) {
  init_gatetab();
  return static_cast<const vc_gate_descr*>(dict_get(name, gatetab));
}

const vc_gate_descr* find_kypgate(const char* name) {
  init_kypgatetab();
  return static_cast<const vc_gate_descr*>(dict_get(name, kypgatetab));
}

// Reads the array directly and needs no dictionary. An index is a position in table order: 0 gives
// vc_and, while -1 or VC_GATETAB_SIZE gives null.
const vc_gate_descr* get_gate(int n) {
  return n >= 0 && n < VC_GATETAB_SIZE ? &kGates[n] : nullptr;
}

const vc_gate_descr* get_kypgate(int n) {
  return n >= 0 && n < VC_KYPGATETAB_SIZE ? &kKypGates[n] : nullptr;
}

int bIsItBidirGate(const char* name) {
  if (!name) return 0;
  // Prefix tests cover the whole family: "vc_tranif" matches vc_tranif0 and vc_tranif1, and
  // "vc_rtran" matches vc_rtran, vc_rtranif0 and vc_rtranif1. Plain vc_tran gives 0, because it
  // ends where the first prefix still expects "if". register_pins relies on the result to keep
  // pins 0 and 1 out of the driver and load lists.
  return std::strncmp(name, "vc_tranif", 9) == 0 || std::strncmp(name, "vc_rtran", 8) == 0 ? 1 : 0;
}

}  // namespace vc
