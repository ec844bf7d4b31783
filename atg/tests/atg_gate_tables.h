// A test's own circuit in the gate model's tables (gate_buf, the counts and
// the primary-output list), for as long as the object lives; what was
// there before is put back at its end.
#pragma once

#include <vector>

#include "atg/atg_gate.h"

class atg_test_gate_tables {
 public:
  // gates = the records 0 .. no_gate - 1, comps = no_comp, pis = nbr_PI,
  // fans = the primary outputs; all of them outlive this object.
  atg_test_gate_tables(atg_gate** gates_buf, int gates, int comps, int pis, std::vector<atg_out_fan>& fans)
      : buf_(gate_buf), gates_(no_gate), comps_(no_comp), pis_(nbr_PI), pos_(nbr_PO), fans_(out_fans) {
    gate_buf = gates_buf;
    no_gate = gates;
    no_comp = comps;
    nbr_PI = pis;
    nbr_PO = static_cast<int>(fans.size());
    out_fans = fans.data();
  }
  ~atg_test_gate_tables() {
    gate_buf = buf_;
    no_gate = gates_;
    no_comp = comps_;
    nbr_PI = pis_;
    nbr_PO = pos_;
    out_fans = fans_;
  }
  atg_test_gate_tables(const atg_test_gate_tables&) = delete;
  atg_test_gate_tables& operator=(const atg_test_gate_tables&) = delete;

 private:
  atg_gate** buf_;
  int gates_, comps_, pis_, pos_;
  atg_out_fan* fans_;
};
