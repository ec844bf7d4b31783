// srcgen: names and connection texts.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_util.h"
#include "tools/dump/srcgen/srcgen.h"

// Turns the numbers of a loaded pair into the names and connection texts that the Verilog and VHDL
// writers print. smosGetNetName does most of the work: it resolves a pin's net to a port or net
// name, replaces supplies and unused nets, and adds the formal when the pin has a name
// association. The lookups index without range tests and rely on the checks made by smosLoad.
std::string escaped_name(const std::string& name) {
  if (xpt_strcaseeq(name.c_str(), "1'b1") || xpt_strcaseeq(name.c_str(), "KYP_SUPPLY1")) return "1'b1";
  if (xpt_strcaseeq(name.c_str(), "1'b0") || xpt_strcaseeq(name.c_str(), "KYP_SUPPLY0")) return "1'b0";
  return xpt_make_escaped_name(name.c_str(), 1, 1, 1);
}

std::string smosCapitalize(const std::string& name) {
  std::string u = name;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Returns the stored string itself, so a change through the reference changes the pair. The number
// must be within 1..ports.
std::string& smosPortName(smos_pair& h, int32_t number) {
  const sms_port& link = h.sms.ports[static_cast<size_t>(number - 1)];
  return h.sms.ports[static_cast<size_t>(link.position)].name.text;
}

std::string smosGetComponentTypeName(const smos_pair& h, int32_t type) {
  if (type <= 127) return xpt_comp_type_name(type);
  // Codes 128..1024 have no type name here; the writers handle them separately as behavioral
  // models.
  if (type <= 1024) return "";
  if (type > 4096) return xpt_comp_type_name(type);  // a user-defined primitive
  // The code counts models from 1025, so 1027 gives the third one.
  return h.sms.models[static_cast<size_t>(type - 1025)].name.text;
}

// 1 is a tri-state gate, 3 a wired primitive, 4 a type that smos2verilog warns has no Verilog
// primitive, and 0 anything else.
int smosGetGateType(int32_t type) {
  switch (type) {
    case TSB: case TSI: return 1;
    case BUFF: case INVF: case NAND_LATCH: case NOR_LATCH: return 4;
    default: break;
  }
  // The range test comes first because user-defined codes run past the end of kyp_prim.
  if (type >= 0 && type < KYP_PRIM_TABLE_SIZE && kyp_prim[type].valid && kyp_prim[type].wired) return 3;
  return 0;
}

std::string smosGetNetName(smos_pair& h, size_t comp, size_t pin, int language) {
  if (language != SMOS_VHDL && language != SMOS_VERILOG) {
    std::fprintf(stderr, "Fatal internal error, invalid language mode\n");
    std::exit(SG_EXIT_SYSTEM);
  }
  const smo_component& c = h.smo.components[comp];
  const int32_t n = c.pins[pin].net;
  const int32_t ports = h.smo.header.total_ports;
  // Decided for each pin, since there may be fewer associations than pins.
  const bool assoc = pin < c.assocs.size();
  std::string net;
  if (n > ports) {
    // Named nets are numbered after the ports: with 4 ports, net 6 is entry 1.
    const std::string& name = h.sms.nets[static_cast<size_t>(n - ports - 1)].name.text;
    std::string special;
    if (xpt_netname_is_UNUSED(name.c_str())) {
      // Verilog leaves an unconnected pin out of the list.
      if (language == SMOS_VERILOG) return "";
      special = "OPEN";
    } else if (xpt_strcaseeq(name.c_str(), "KYP_SUPPLY1")) {
      special = language == SMOS_VHDL ? "'1'" : "1'b1";
    } else if (xpt_strcaseeq(name.c_str(), "KYP_SUPPLY0")) {
      special = language == SMOS_VHDL ? "'0'" : "1'b0";
    }
    if (!special.empty()) {
      // In a list of name associations a positional text would be invalid:
      // the value is associated with its formal.
      if (!assoc) return special;
      if (language == SMOS_VERILOG) return "." + escaped_name(c.assocs[pin].text) + "(" + special + ")";
      std::string formal = c.assocs[pin].text, base;
      long index = 0;
      if (SMOS_GetVectorName(formal, base, index)) SMOS_ConvertVhdlArrayElem(formal);
      return formal + "=>" + special;
    }
    net = name;
  } else {
    // A port net takes two steps: record n - 1 gives the port number, and that gives the name.
    net = smosPortName(h, h.smo.ports[static_cast<size_t>(n - 1)].first);
  }
  if (language == SMOS_VHDL) {
    if (!assoc) return net;
    // A formal that is a vector element names it in the VHDL form.
    std::string formal = c.assocs[pin].text, base;
    long index = 0;
    if (SMOS_GetVectorName(formal, base, index)) SMOS_ConvertVhdlArrayElem(formal);
    return formal + "=>" + net;
  }
  // A formal A on net n1 gives ".A(n1)", and without an association just "n1".
  return assoc ? "." + escaped_name(c.assocs[pin].text) + "(" + escaped_name(net) + ")" : escaped_name(net);
}
