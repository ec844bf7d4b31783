// Invariant checks of what the loaders build (see sim_load_checks.h).
#include "sim/sim_load_checks.h"

#include <cstdint>
#include <vector>

#include "lib/xpt/sim_symtab.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"

// Checks the element-to-net links and the net-to-element links separately, then proves that they
// match one to one. The first pass covers each element's pins and records where they start in a
// common numbering. The second pass walks the nets' connection slots, follows each one back to its
// pin and marks that pin. The order matters: the second pass indexes pin arrays and marks that
// only the first pass has shown to be present and sized. Ports come last and stand apart from the
// marks.
void sim_check_circuit_model() {
  KYP_INVARIANT(element_count >= 0 && net_count >= 0, "the circuit's counts are not negative");
  KYP_INVARIANT(el_array != nullptr && net_array != nullptr, "a loaded circuit has its element and net arrays");
  // Where each element's pins start in one array of all pins.
  std::vector<int64_t> first(static_cast<size_t>(element_count) + 2, 0);
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    const int pins = el.outputs + el.inputs;
    // With 3 pins on element 1 and 2 on element 2, first[1] = 0, first[2] = 3 and first[3] = 5;
    // the entry past the last element is the total.
    first[static_cast<size_t>(e) + 1] = first[static_cast<size_t>(e)] + pins;
    KYP_INVARIANT(pins == 0 || el.pins != nullptr, "an element with pins has its pin array");
    for (int p = 0; p < pins; ++p) {
      const sim_el_pin& pin = el.pins[p];
      KYP_INVARIANT(pin.pin == p + 1, "an element's pins are numbered from 1 in order");
      KYP_INVARIANT(pin.net >= 1 && pin.net <= net_count, "every pin is connected to a net of the circuit");
      KYP_INVARIANT(pin.direction == (p < el.outputs ? SIM_DIR_OUTPUT : SIM_DIR_INPUT),
                    "an element's output pins come first, its input pins after them");
    }
    const sim_symbol* s = el_supp_array != nullptr ? el_supp_array[e].symbol : nullptr;
    KYP_INVARIANT(s == nullptr || (s->kind == SIM_SYM_ELEMENT && s->value.num == e), "an element's symbol names it");
  }
  std::vector<uint8_t> filled(static_cast<size_t>(first[static_cast<size_t>(element_count) + 1]), 0);
  for (int n = 1; n <= net_count; ++n) {
    const sim_net& net = net_array[n];
    const int slots = net.fanouts + net.drivers;
    KYP_INVARIANT(net.fanouts >= 0 && (slots == 0 || net.conn != nullptr), "a net with connections has its slots");
    for (int i = 0; i < slots; ++i) {
      const sim_net_conn& c = net.conn[i];
      // Tested before c.el is used as an index; the pin test below does the same for the pin
      // array.
      KYP_INVARIANT(c.el >= 1 && c.el <= element_count, "every connection slot of a net names an element");
      const sim_el& el = el_array[c.el];
      KYP_INVARIANT(c.pin >= 1 && c.pin <= el.outputs + el.inputs, "a connection names a pin of its element");
      const sim_el_pin& pin = el.pins[c.pin - 1];
      KYP_INVARIANT(pin.net == n, "a net's connection names a pin connected to that net");
      KYP_INVARIANT(pin.direction == (i < net.fanouts ? SIM_DIR_INPUT : SIM_DIR_OUTPUT),
                    "a net's fanout slots hold input pins, its driver slots output pins");
      uint8_t& mark = filled[static_cast<size_t>(first[static_cast<size_t>(c.el)] + c.pin - 1)];
      KYP_INVARIANT(mark == 0, "a pin fills one connection slot only");
      mark = 1;
    }
    KYP_INVARIANT(net.symbol == nullptr || (net.symbol->kind == SIM_SYM_NET && net.symbol->value.num == n),
                  "a net's symbol names it");
  }
  // A second filling has already been refused above, so a mark of 1 everywhere means exactly one
  // slot per pin.
  for (const uint8_t mark : filled) KYP_INVARIANT(mark == 1, "every pin fills a connection slot of its net");
  if (port_array != nullptr)
    for (int i = 1; i <= in_pin_count + out_pin_count; ++i)
      KYP_INVARIANT(port_array[i].net >= 0 && port_array[i].net <= net_count, "a port names a net of the circuit or none");
}
