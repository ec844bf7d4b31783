// A parallel-pattern single-fault propagation simulator: the grading
// benchmark's peer for combinational gate netlists, not part of the suite.
//
// The netlist is a flat Verilog module of gate primitives (and, nand, or,
// nor, xor, xnor, not, buf; output first), read here without the suite's
// compiler. The faults are stuck-at-0 and stuck-at-1 on every pin of every
// gate (its output and each input). Vectors are taken 64 at a time, one
// bit per vector in a machine word: the fault-free circuit is simulated in
// level order, then each undetected fault is injected at its gate and its
// effect propagated through the gate's fanout cone in level order, only
// through gates whose inputs differ from the fault-free values; a fault is
// dropped as soon as a primary output differs for any vector of the word.
// Two-valued logic: every input is driven with 0 or 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ppsfp {

enum class gate_kind : uint8_t { input, buf, inv, and_gate, nand_gate, or_gate, nor_gate, xor_gate, xnor_gate };

struct gate {
  gate_kind kind = gate_kind::input;
  std::vector<int> ins;      // the driving gates of its inputs, in pin order
  std::vector<int> fanouts;  // the gates its output drives (one entry per pin driven)
  int level = 0;             // inputs 0, a gate one more than its deepest input
  bool output = false;       // drives a primary output
};

struct circuit {
  std::vector<gate> gates;   // inputs and gates, in no particular order
  std::vector<int> inputs;   // the primary inputs in port-list order
  std::vector<int> outputs;  // the gates driving the primary outputs, in port-list order
  std::vector<int> order;    // the gates (not the inputs) in rising level
  int levels = 0;            // the deepest level plus one
};

// Reads a flat gate-level Verilog module; false with `error` set when the
// text is not one (an unknown primitive, an undriven or twice-driven net, a
// loop).
bool read_verilog(const std::string& text, circuit& c, std::string& error);

// A stuck-at fault on pin `pin` of gate `gate` (0 the output, k input k).
struct fault {
  int gate;
  int pin;
  bool value;
};

// Stuck-at-0 and stuck-at-1 on every pin of every gate, gate by gate in the
// order of the netlist.
std::vector<fault> pin_faults(const circuit& c);

// Grades `faults` with the vectors (one character '0' or '1' per primary
// input, in port-list order): the number of faults some vector detects at
// a primary output.
size_t grade(const circuit& c, const std::vector<fault>& faults, const std::vector<std::string>& vectors);

}  // namespace ppsfp
