// The per-program primitive checks and the connection check of a loaded
// circuit (see sim_read_circuit.h).
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_load_msg.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_ram.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_udp.h"

// Tallies a loaded circuit by primitive type and checks its elements, nets and connections.
// check_models walks the elements once, counts the type, then has check_inputs test the input
// count and add to equivalent_element_count; supply nets follow. Errors are collected in one flag,
// so the messages of the whole circuit appear before the run exits with status 18. The counters
// are only added to here, so a second call on the same circuit would double them.
// sim_validate_pin_hookup is separate: it compares pins and net connection lists in both
// directions, and only at debug level 2 or higher.
int sim_gate_type_count[128];
int sim_udp_gate_type_count = 0;
long equivalent_element_count = 0;

namespace {

bool is_udp(int type) { return type >= KYP_UDP_FIRST && type <= KYP_UDP_LAST; }

// Checks the input count of one element and adds its size in equivalent
// gates; false when the element is in error (already reported).
bool check_inputs(int n) {
  const sim_el& e = el_array[n];
  const int in = e.inputs;
  const char* name = sim_get_el_name(n);
  // Reports a bad input count, or adds the gates and succeeds. The gates argument is computed
  // before the test, so a zero-input AND passes -1 here, but a failed test never adds it.
  auto require = [&](bool ok, long gates) {
    if (!ok) {
      sim_xpt_err(3, 21698, "Invalid number of input pins at element %s. Please recompile.", name);
      return false;
    }
    equivalent_element_count += gates;
    return true;
  };
  switch (e.type) {
    // An n-input gate counts as n - 1 two-input gates: 3 inputs add 2, a single input adds 0.
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: return require(in >= 1, in - 1);
    case BUF: return require(in == 1, 2);
    case INV: return require(in == 1, 1);
    // The test generator accepts only two-input XORs; other programs take any count. Two inputs
    // add 2 * 2 + 1 = 5.
    case XOR_GATE: case XNOR_GATE: return require(!atpg_flag || in == 2, 2L * in + 1);
    case TSB: case TSI: case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1: return require(in == 2, 1);
    case WIRED_AND: case WIRED_OR: case WIRED_BUS: case WIRED_REG: case WIRED_F0: case WIRED_F1:
    case WIRED_TRI0: case WIRED_TRI1: return require(in >= 1, 0);
    case DEL: case PULLUP: case PULLDOWN: return require(in == 1, 0);
    case NAND_LATCH: case NOR_LATCH: return require(in == 2, 3);
    case DLATCH: return require(in == 4, 5);
    case DFF1: return require(in == 4, 7);
    case MEMCELL: return require(in == 1, 2);
    case RAM: case MPRAM: case CRAM: case CMPRAM: {
      uint32_t addresses = 0;
      // The address count is read only after the setup call has had the chance to fill it. A
      // result of 1 fails the element without a message from this function. With 16 addresses the
      // RAM adds 1 + 5 * 16 = 81.
      if (sim_setup_ram(n, &addresses) == 1) return false;
      equivalent_element_count += 1 + 5L * addresses;
      return true;
    }
    case NMOS: case PMOS: case RNMOS: case RPMOS: return require(in == 2, 1);
    case BUFF: case INVF: return require(in == 1, 1);
    case CMOS: case RCMOS: return require(in == 3, 1);
    default:
      if (is_udp(e.type)) {
        // The descriptor check prints nothing itself: report the element here.
        return require(sim_setup_udp(n) == 0, 1);
      }
      // check_models has already turned away numbers outside both 1..127 and the UDP range, so
      // what arrives here is a number in range that has no case above.
      if (e.type >= 1 && e.type <= 127)
        sim_xpt_err(3, 21613, "Primitive type (%d) is out of range for element %s. Please recompile.", e.type, name);
      return false;
  }
}

}  // namespace

void check_models() {
  bool error = false, cram = false, udp = false;
  for (int n = 1; n <= element_count; ++n) {
    const sim_el& e = el_array[n];
    // The bounds also protect the index: sim_gate_type_count has 128 entries, and entry 0 is not
    // used for counting.
    if (e.type >= 1 && e.type <= 127) {
      ++sim_gate_type_count[e.type];
    } else if (is_udp(e.type)) {
      ++sim_udp_gate_type_count;
      udp = true;
    } else {
      sim_xpt_err(3, 21616, "Primitive type (%d) is out of range for element %s. Please recompile.", e.type,
                  sim_get_el_name(n));
      error = true;
      // Skips the remaining checks, because a zero or negative type would pass the upper-bound
      // test below and be used as an index into kyp_prim.
      continue;
    }
    if (e.type == CRAM || e.type == CMPRAM) cram = true;
    // A wrong output count does not end the checks of this element, so its input count is still
    // tested and reported in the same run.
    if (e.outputs != 1) {
      sim_xpt_err(3, 21610, "Invalid number of output pins at element %s. Please recompile.", sim_get_el_name(n));
      error = true;
    }
    if (!check_inputs(n)) error = true;
    // The size test keeps types beyond the table, such as high UDP numbers, from indexing
    // kyp_prim. A net type mismatch is only a warning and leaves the error flag alone.
    if (e.type < KYP_PRIM_TABLE_SIZE && kyp_prim[e.type].switch_gate) {
      int out = sim_get_el_out_net_num(n), wired_out = 0;
      // This call must come first in the condition, since it supplies wired_out for the comparison
      // after it.
      if (sim_net_drives_wired_gate(out, &wired_out) &&
          net_supp_array[out].net_type != net_supp_array[wired_out].net_type)
        sim_xpt_err(2, 21614, "Inconsistent output and wired net types at element %s. Please recompile.",
                    sim_get_el_name(n));
    }
  }
  if (atpg_flag) {
    // The counts decide which of the two types is named: a circuit with CRAM but no CMPRAM gets
    // one message. UDPs only cause a warning below.
    for (int type : {CRAM, CMPRAM})
      if (cram && sim_gate_type_count[type] > 0) {
        sim_xpt_err(3, 21617, "ATG is not supported for primitive type %s.", xpt_comp_type_name(type));
        error = true;
      }
    if (udp) sim_xpt_err(2, 21619, "ATG is not supported for UDP primitive types.");
  }
  for (int net = 1; net <= net_count; ++net) {
    const sim_net& n = net_array[net];
    if (n.drivers == 0 || !(n.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1))) continue;
    int driver = sim_get_net_driver_el_num(net);
    // A net that carries both supply flags is reported once, as Supply1.
    if (n.flags & SIM_NET_SUPPLY1)
      sim_xpt_err(3, 21621, "Supply1 net %s cannot be driven by an element (%s).", sim_get_net_name(net),
                  sim_get_el_name(driver));
    else
      sim_xpt_err(3, 21622, "Supply0 net %s cannot be driven by an element (%s).", sim_get_net_name(net),
                  sim_get_el_name(driver));
    error = true;
  }
  if (error) sim_links.exit_simulation(18);
}

// Works in four passes: give each element a range of slots, mark the pins that fanout lists name,
// check every pin against the marks and net drivers, then check every net's connections back to
// the pins.
void sim_validate_pin_hookup() {
  if (debug < 2) return;
  const bool tm_logic = element_count != ckt_file_element_count || net_count != ckt_file_net_count;
  const char* s = tm_logic ? " After virtual TM 0/1 and TPO ckt update." : "";
  // Marks every element pin that the fanout list of its own net names, so
  // that each input pin is checked in constant time however large its
  // net's fanout. Pin p of element n is listed[first_pin[n] + p - 1].
  std::vector<size_t> first_pin(static_cast<size_t>(element_count) + 2, 0);
  for (int n = 1; n <= element_count; ++n) {
    const sim_el& e = el_array[n];
    // Running sum of pin counts. If element 1 has 3 pins and element 2 has 2, they start at slots
    // 0 and 3 and element 3 starts at 5. An element without a pin array gets an empty range.
    first_pin[static_cast<size_t>(n) + 1] = first_pin[static_cast<size_t>(n)] + (e.pins ? static_cast<size_t>(std::max(0, e.outputs + e.inputs)) : 0);
  }
  std::vector<uint8_t> listed(first_pin[static_cast<size_t>(element_count) + 1], 0);
  for (int i = 1; i <= net_count; ++i) {
    const sim_net& net = net_array[i];
    // Covers only the first net.fanouts entries; the last pass goes on through the drivers entries
    // that follow them.
    for (int k = 0; net.conn && k < net.fanouts; ++k) {
      const int el = net.conn[k].el, p = net.conn[k].pin;
      if (el < 1 || el > element_count || p < 1) continue;
      const size_t at = first_pin[static_cast<size_t>(el)] + static_cast<size_t>(p) - 1;
      // The slot bound must be tested before pins is read: it rejects pin numbers beyond the
      // element's count and elements without pins. The pin must also name net i itself, or the
      // mark would vouch for a different net.
      if (at < first_pin[static_cast<size_t>(el) + 1] && el_array[el].pins[p - 1].net == i) listed[at] = 1;
    }
  }
  for (int n = 1; n <= element_count; ++n) {
    const sim_el& e = el_array[n];
    for (int p = 1; p <= e.outputs + e.inputs && e.pins; ++p) {
      const sim_el_pin& pin = e.pins[p - 1];
      const sim_net* net = sim_get_valid_net_ptr(pin.net);
      if (pin.direction == SIM_DIR_OUTPUT) {
        // Output pins do not use the marks; the net must name this very element as its driver.
        if (sim_get_net_driver_el_num(pin.net) != n)
          sim_load_err(4, 21517, "Net %s has an invalid fanout list.\n Invalid ckt file.%s", sim_get_net_name(pin.net), s);
      } else if (pin.direction == SIM_DIR_INPUT) {
        const bool found = net && net->conn && listed[first_pin[static_cast<size_t>(n)] + static_cast<size_t>(p) - 1];
        if (!found)
          sim_load_err(4, 21516, "Net %s has an invalid fanout list.\n Invalid ckt file.%s", sim_get_net_name(pin.net), s);
      } else {
        sim_load_err(4, 21518, "Element %s has an invalid pin direction.\n Pin number %d. Invalid ckt file.%s",
                     sim_get_el_name(n), p, s);
      }
    }
  }
  for (int i = 1; i <= net_count; ++i) {
    const sim_net& net = net_array[i];
    if (net.port_kind == SIM_PORT_INPUT && net.drivers > 0)
      sim_load_err(4, 21519, "Input port %s has an invalid circuit driver.\n Invalid ckt file.%s", sim_get_net_name(i), s);
    for (int k = 0; net.conn && k < net.fanouts + net.drivers; ++k) {
      const sim_net_conn& c = net.conn[k];
      // An entry with element -1 is reported here and skipped, so it is not looked up as a pin
      // below.
      if (c.el == -1) {
        sim_load_err(4, 21520, "Net %s has an invalid fanout list.\nInvalid ckt file.%s", sim_get_net_name(i), s);
        continue;
      }
      // The reverse direction of the pin checks: every connection, fanout or driver, must lead to
      // a pin that names this net.
      if (sim_get_el_pin_net_num(c.el, c.pin) != i)
        sim_load_err(4, 21521, "Net %s has an invalid fanout list.\n Invalid ckt file.%s", sim_get_net_name(i), s);
    }
  }
}
