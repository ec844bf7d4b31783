// Scan design-rule checks: whether shifting data through one storage
// element (DLATCH or DFF1) can be disturbed by the rest of the circuit.
// Each finding carries the strongest override the scan file declared for it
// (SUPPRESS, SAFE, UNSAFE; pscan_struct.overrides), and the overrides decide
// whether the finding makes the element unsafe. The check prints nothing;
// the test generator and the testability advisor report the findings.
#pragma once

#include <cstdint>

// Finding kinds.
inline constexpr int16_t SCAN_VIOL_LATCH = 1;       // the element is a latch (EL)
inline constexpr int16_t SCAN_VIOL_DRIVEN = 2;      // a pin is driven badly (ECKTGT, ESETTGT, ECLRTGT)
inline constexpr int16_t SCAN_VIOL_DRIVES = 3;      // drives a storage/memory pin (ESRCCK, ESRCSET, ESRCCLR)
inline constexpr int16_t SCAN_VIOL_TRISTATE = 4;    // drives a tri-state feeding a wired gate (WSRCTSE)

// One finding; m_alloc'd, owned by the caller (free each with m_free).
struct scan_rule_viol {
  int32_t element;   // the storage element examined
  int16_t kind;      // SCAN_VIOL_*
  uint8_t pin_code;  // kinds 2, 3: 1 clock/enable, 2 set, 3 clear; 1 for kind 4; 0 for kind 1
  uint8_t level;     // strongest matching override: 0 none, 1 SUPPRESS, 2 SAFE, 3 UNSAFE; 0 for kind 4
  int32_t other;     // kind 2 the driving state element (0 for a path), kind 3 the driven
                     // element, kind 4 the tri-state element; 0 for kind 1
  scan_rule_viol* next;
};

// Examines element `el` and sets *list to its findings (null for none), in
// this order: the latch finding, the backward walk from the clock, set and
// clear pins, the forward walk to storage and memory pins, the forward walk
// to tri-state elements (newest first within each walk). Returns 1 when the
// element is unsafe for scan, else 0; an element that is neither DLATCH nor
// DFF1 gives no findings and 0. The work arrays grow with the model.
int check_scan_design_rules(int el, scan_rule_viol** list);
