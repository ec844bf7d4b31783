// The records of concurrent fault simulation that the circuit model points
// to: a fault origin (the permanent record of one fault, created by the
// fault-list loader), a fault effect (one fault machine differing from the
// good machine at one element) and its per-pin records, and the fault_id
// that names a fault. The fault-effect pool and the operations on these
// records belong to the kernel.
#pragma once

#include <cstdint>

struct event_link;

// Bits 0..27: element number; bits 28..37: index + 1 of the fault origin in
// that element's origin array; 0 means no fault.
using fault_id = uint64_t;

inline int fault_id_element(fault_id f) { return static_cast<int>(f & 0x0FFFFFFFu); }
inline int fault_id_origin_index(fault_id f) { return static_cast<int>((f >> 28) & 1023u) - 1; }
inline fault_id make_fault_id(int element, int origin_index) {
  return (static_cast<fault_id>(origin_index + 1) << 28) | static_cast<fault_id>(element & 0x0FFFFFFF);
}

// One fault site; the origins of an element are consecutive in one array.
struct fault_origin {
  uint8_t faulty_state;       // internal state of a storage element in the faulty machine
  uint8_t step_mark;          // per-update mark of the fanout update
  uint8_t stuck_at;           // 0 or 1
  uint8_t status;             // sim_fault_status
  uint8_t weight;             // from the fault list, at most 255
  uint8_t faulty_output;      // faulty value of the element's output net
  uint8_t new_faulty_output;  // value scheduled by the pending fault event
  uint8_t detect_mark;        // 1 after a hard detection, 2 after a possible one
  uint8_t detect_faulty;      // faulty value seen at the last counted detection
  uint8_t detect_good;        // good value seen then
  int16_t pin;                // faulted pin (1 = the output)
  uint16_t hard_detections;
  uint16_t possible_detections;
  int32_t vector;             // vector of the last counted detection or status change
  int32_t detect_net;         // net of the last counted detection (bits 30, 31: marks)
  int32_t net;                // net of the fault site
  int32_t fe_count;           // fault effects in existence plus further pin records
  uint32_t activity;          // faulty evaluations of this fault
  uint8_t limit_drop;         // a limit was passed in this vector: 1 hypertrophic, 2 hyperactive (else 0)
  uint8_t collect_mark;       // 1 while the garbage collection lists it among the faults it looks at (kernel/sim_dead_ends.h)
  fault_id id;
  char* text;                 // the fault-list record's optional text, or null
  event_link* pending;        // pending fault event, or null
};

// The per-pin part of a fault effect.
struct fault_effect_pin {
  fault_effect_pin* next;
  uint8_t step_mark;
  uint8_t faulty_output;      // the element's output in the faulty machine
  uint8_t new_output;         // output scheduled by the pending fault event
  uint8_t state;              // internal state in the faulty machine
  int16_t pin;                // input pin whose faulty value this record holds
  uint8_t faulty_value;
  uint8_t placement;          // 0 first half of a pool slot, 1 second half
};

// One fault machine's divergent state at an element.
struct fault_effect {
  fault_effect* next;         // next fault effect on the same element
  fault_id id;
  event_link* pending;        // pending fault event, null, or dummy_fault_ptr
  fault_effect_pin first;     // the first pin record, held inline
};

// The marker of a fault effect whose evaluation is still to come in the
// current update; points at dummy_fault_event once a circuit is loaded.
extern event_link* dummy_fault_ptr;
