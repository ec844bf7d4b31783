// The records the scan file reader builds and hangs on `pscan_struct` and
// `tm_control_struct` (sim/kernel/sim_scan_descr.h): test-mode entries and
// groups, and the design-rule overrides. (The scan chains and their cells
// are the chain binding's records, sim/kernel/sim_scan_chain.h.)
//
// Every record and every text in it comes from the core's allocator
// (m_alloc, zero-filled) and goes back with m_free. Lists are singly linked
// through `next`, in file order unless a list says otherwise.
#pragma once

#include <cstdint>

// One "TM 0" or "TM 1" line.
struct tm_entry {
  tm_entry* next;
  int32_t value;          // the test-mode value, 0 or 1
  int32_t net;            // the test-mode input net
  int32_t run_int;        // run-time fields of the virtual test-mode logic
  uint32_t run_word;
  uint64_t run_wide[3];
  char* rest;             // the rest of the line in upper case, or null
  int16_t single;         // 1 SINGLE, 0 GROUP
  char* pin_name;         // SINGLE pin name (null for GROUP)
  uint32_t run_word2;
  char* group_name;       // GROUP name (null for SINGLE)
  uint32_t group_number;  // filled by the virtual test-mode logic
  int32_t code;           // GROUP code value (0 for SINGLE)
};

// One pin of a test-mode group.
struct tm_group_pin {
  tm_group_pin* next;
  char* name;
  int32_t run_int;
  uint32_t run_words[6];
};

// One "TM GROUP" definition.
struct tm_group {
  tm_group* next;
  char* name;
  uint32_t number;
  int32_t pin_count;
  uint32_t flag;
  int32_t run_ints[2];
  tm_group_pin* pins;
  void* arrays[5];        // filled by the virtual test-mode logic
};

// Rule bits of a design-rule override.
inline constexpr int16_t SCAN_RULE_EL = 1;
inline constexpr int16_t SCAN_RULE_CLK = 16;
inline constexpr int16_t SCAN_RULE_SET = 32;
inline constexpr int16_t SCAN_RULE_CLR = 64;
// Override levels.
inline constexpr uint8_t SCAN_LEVEL_SUPPRESS = 1;
inline constexpr uint8_t SCAN_LEVEL_SAFE = 2;
inline constexpr uint8_t SCAN_LEVEL_UNSAFE = 3;

// One SAFE, SUPPRESS or UNSAFE line.
struct scan_override {
  scan_override* next;
  int32_t source;  // source element; 0 for none or any
  int32_t target;  // target element; 0 for none or any
  int16_t rule;    // SCAN_RULE_*
  uint8_t any;     // "*" as source (rule EL) or as target (other rules)
  uint8_t level;   // SCAN_LEVEL_*
};
