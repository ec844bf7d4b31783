// RepairModule: one generated module that replaces a flip-flop in the
// stitched netlist. It wraps the scan cell of the flip-flop's map rule (no
// repair, or target repairs of clock, set and clear) or the flip-flop cell
// itself (source repairs and latch-enable repairs), and adds the gates that
// keep its clock, set, clear or enable controllable in test mode. Named
// "<cell>_r<repair word><polarity mask>" (upper-case hexadecimal).
#pragma once

#include <string>
#include <vector>

#include "ridovedor/mapfile.h"

namespace rv {

class RepairModule {
 public:
  RepairModule(const StrRef& n, int repair_word, int polarity_mask, const Mapfile::Rule* r, Mapfile* m)
      : name(n), repair(repair_word), polarity(polarity_mask), rule(r), mapfile(m) {}
  // Appends the module text (or the comment that replaces it) to out.
  void print(std::string& out);

  StrRef name;
  int repair;
  int polarity;
  const Mapfile::Rule* rule;
  Mapfile* mapfile;
  int next_inst = 1;
  int ports = 0;

 private:
  std::string repaired_signal(const Mapfile::PortSpec& port, bool& request);
  std::string gate_on_role(const char* role, const Mapfile::PinRef& ref, const Mapfile::PortSpec& port, bool target,
                           bool& request);
  std::string clock_mux(const Mapfile::PortSpec& port);
  std::string print_inv(bool output, const std::string& signal);
  std::string name_at(int pos, int& flags) const;
  std::string body_;
};

}  // namespace rv
