// srcgen: the structural Verilog netlist ("<design>.ver").
#include <cstdio>

#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_util.h"
#include "tools/dump/srcgen/srcgen.h"

namespace {

// The pins of a component as the instance writes them: order 3, 2, 4, 5 ...
// for tri-state gates (second and third exchanged).
std::vector<size_t> pin_order(const smo_component& c, bool tristate) {
  std::vector<size_t> order;
  for (size_t k = 0; k < c.pins.size(); ++k) order.push_back(k);
  // Indices 0, 1, 2, 3 become 0, 2, 1, 3. With fewer than three pins the order stays as it is.
  if (tristate && order.size() >= 3) std::swap(order[1], order[2]);
  return order;
}

void generics_and_label(sg_output& o, const smos_pair& h, size_t i) {
  const smo_component& c = h.smo.components[i];
  // The parameter list takes exactly two expressions, so it is written when there are at least
  // two.
  if (c.generics.size() > 1) o.print(" #(%s,%s)", c.generics[0].text.c_str(), c.generics[1].text.c_str());
  o.print("  %s ", escaped_name(h.sms.components[i].text).c_str());
}

void connections(sg_output& o, smos_pair& h, size_t i) {
  const smo_component& c = h.smo.components[i];
  if (c.pins.empty()) {
    o.print(" ();\n");
    return;
  }
  // Without associations the pins are positional, and an empty text must still get its comma to
  // hold the place. With associations an unconnected pin is simply left out.
  const bool assoc = !c.assocs.empty();
  std::string first = smosGetNetName(h, i, 0, SMOS_VERILOG);
  o.print(" (%s", first.c_str());
  // Tracks whether a comma is due. If the first named pin is unconnected, the next one follows the
  // parenthesis directly, as in "(.B(n2)".
  bool written = !first.empty();
  // Pull-ups and pull-downs connect their first pin only.
  const size_t last = (c.type == PULLUP || c.type == PULLDOWN) ? 1 : c.pins.size();
  for (size_t k = 1; k < last; ++k) {
    // Breaks the line before the pins with index 13, 25 and so on.
    if (k % 12 == 1 && k > 1) o.print("\n\t");
    const std::string text = smosGetNetName(h, i, k, SMOS_VERILOG);
    if (!assoc) {
      o.print(", %s", text.c_str());
    } else if (!text.empty()) {
      o.print(written ? ", %s" : "%s", text.c_str());
      written = true;
    }
  }
  o.print(");\n");
}

void tristate(sg_output& o, smos_pair& h, size_t i) {
  const smo_component& c = h.smo.components[i];
  // The caller sends only TSB and TSI here, so anything other than TSB is the active-low form.
  o.print("%s", xpt_comp_type_name(c.type == TSB ? BUFIF1 : BUFIF0));
  generics_and_label(o, h, i);
  const std::vector<size_t> order = pin_order(c, true);
  if (order.empty()) {
    o.print("();\n");
    return;
  }
  // The text is fetched through the exchanged order, so an association moves together with its
  // pin.
  const std::string first = smosGetNetName(h, i, order[0], SMOS_VERILOG);
  o.print("(%s", first.c_str());
  const bool assoc = !c.assocs.empty();
  bool written = !first.empty();
  for (size_t k = 1; k < order.size(); ++k) {
    const std::string text = smosGetNetName(h, i, order[k], SMOS_VERILOG);
    if (!assoc) {
      o.print(", %s", text.c_str());
    } else if (!text.empty()) {
      o.print(written ? ", %s" : "%s", text.c_str());
      written = true;
    }
    if ((k + 1) % 12 == 1) o.print("\n\t");
  }
  o.print(");\n");
}

}  // namespace

void smos2verilog(smos_pair& h) {
  sg_output o(h.design + ".ver");
  // Capitals apply to the module name; the file name keeps the design name as given.
  const std::string design = sg_switches.capitalize ? smosCapitalize(h.design) : h.design;
  o.print("\n");
  if (sg_switches.timescale) o.print("`timescale 100ps / 100ps\n");
  o.print("\n");
  o.print("module %s", escaped_name(design).c_str());
  const int32_t ports = h.sms.header.ports;
  if (ports != 0) {
    // The header lists ports by port number through smosPortName, while the declarations below
    // follow record order.
    o.print("(%s", escaped_name(smosPortName(h, 1)).c_str());
    for (int32_t k = 2; k <= ports; ++k) {
      o.print(", %s", escaped_name(smosPortName(h, k)).c_str());
      if (k % 12 == 1) o.print("\n");  // after the 13th, 25th ... name
    }
    o.print(")");
  }
  o.print(";\n\n");
  const int32_t outs = h.smo.header.out_ports, ins = h.smo.header.in_ports;
  for (int32_t k = 0; k < ports; ++k) {
    // The direction comes from the record position: with 2 outputs and 3 inputs, k = 0..1 are
    // outputs, 2..4 inputs and the rest inout.
    const char* word = k < outs ? "output  " : k < outs + ins ? "input  " : "inout  ";
    o.print("%s%s;\n", word, escaped_name(h.sms.ports[static_cast<size_t>(k)].name.text).c_str());
  }
  o.print("\n");
  for (const sms_net& n : h.sms.nets) {
    const char* name = n.name.text.c_str();
    // These nets need no declaration, because smosGetNetName writes constants for the supplies and
    // leaves unused pins empty.
    if (xpt_strcaseeq(name, "KYP_SUPPLY1") || xpt_strcaseeq(name, "KYP_SUPPLY0") || xpt_netname_is_UNUSED(name))
      continue;
    if (xpt_strcaseeq(name, "VCC"))
      o.print("supply1   %s;\n", name);
    else if (xpt_strcaseeq(name, "GND"))
      o.print("supply0   %s;\n", name);
    else
      o.print("wire   %s;\n", escaped_name(n.name.text).c_str());
  }
  o.print("\n");
  for (size_t i = 0; i < h.smo.components.size(); ++i) {
    const int32_t type = h.smo.components[i].type;
    // Behavioral models get a fixed block in place of an instance, so the label and connections
    // below are skipped.
    if (type >= 128 && type <= 1024) {
      o.print("//Behavioral model. \n");
      o.print("always @ () begin\nend\n");
      continue;
    }
    if (type >= 1025 && type <= 4096) {
      o.print("%s", escaped_name(smosGetComponentTypeName(h, type)).c_str());
    } else if (smosGetGateType(type) == 1) {
      tristate(o, h, i);
      // tristate() has already written the label and the pins, in its own order.
      continue;
    } else {
      // The warnings go to stderr and don't stop the run; the instance is written all the same.
      if (smosGetGateType(type) == 4)
        std::fprintf(stderr, "*****warning: %s can not be mapped into a Verilog primitive.\n", xpt_comp_type_name(type));
      if (smosGetGateType(type) == 3)
        std::fprintf(stderr, "*****warning: %s should not be used in library cells.\n", xpt_comp_type_name(type));
      o.print("%s", xpt_comp_type_name(type));
    }
    generics_and_label(o, h, i);
    connections(o, h, i);
  }
  o.print("\n");
  o.print("endmodule\n");
  // Until this succeeds the netlist counts as pending, and a failure removes it.
  o.commit();
}
