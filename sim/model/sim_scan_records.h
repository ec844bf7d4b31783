// The records the scan file reader builds and hangs on `pscan_struct` and
// `tm_control_struct` (sim/kernel/sim_scan_descr.h): scan chains and their
// cells, test-mode entries and groups, and the design-rule overrides.
//
// Every record and every text in it comes from the core's allocator
// (m_alloc, zero-filled) and goes back with m_free; pin-condition lists come
// from the pin-condition pool (lib/xpt/sim_pools.h). Lists are singly linked
// through `next`, in file order unless a list says otherwise.
#pragma once

#include <cstdint>

struct pin_cond;

// One cell of a scan chain: read from an SCN_CHAIN_EL line (pending until
// the chain binding moves it into its chain) or added by the chain search.
struct sim_scan_cell {
  sim_scan_cell* next;
  int32_t element;       // the storage element
  int32_t chain;         // number of the chain holding it; 0 until bound
  int32_t from_file;     // 1 when read from the scan file
  char* chain_name;      // own copy of the chain name as written; freed when bound
  uint32_t serial_word;  // run-time field of the serial scan-in
  int32_t polarity;      // 1 when the data path into the cell does not invert, else 0
  int32_t cum_parity;    // run-time fields of the serial scan-in
  int32_t load_value;
  int32_t scan_in_state;
};

// One scan chain (an SCN_CHAIN line).
struct sim_scan_chain {
  sim_scan_chain* next;
  int32_t number;         // 1, 2, ... in list order, set by the chain binding
  char* name;             // own copy
  int32_t kind;           // 1 for every chain
  int32_t type;           // 0 MD (MUX_DATA), 2 MSCD; 1 LSSD and 3 none only while rejected
  pin_cond* controls;     // the scan-mode net with its active value, then the CONTROL nets
  pin_cond* clocks;       // CLOCK nets with their values
  int32_t data_in;        // DATA_IN net, 0 when not given
  int32_t data_in_column; // column in a serial scan vector
  int32_t data_out;       // DATA_OUT net, 0 when not given
  int32_t data_out_value; // 0 or 1
  int32_t cell_count;
  sim_scan_cell* cells;
};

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
