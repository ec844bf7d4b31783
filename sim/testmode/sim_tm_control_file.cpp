// The circuit-updates file of the virtual test-mode logic, `<outmodel>.tme`:
// every added port and every added gate, as comments and gate lines in the
// circuit's language (VHDL when it was compiled with VHDL-style names).
#include <cstdio>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_util.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_tm_control.h"
#include "sim/testmode/sim_tm_control_internal.h"

namespace {

// The Verilog form of a name; an escaped identifier of any length.
std::string escaped(const char* name) {
  const std::string e = xpt_make_escaped_name(name, 0, 0, 1);
  // The helper's marker text stands for a name it could not convert, so the escaped form is built
  // here: backslash, name, space. Verilog ends an escaped identifier only at white space; without
  // the trailing space the following comma or semicolon would become part of the name.
  if (e == "(name_too_long)") return std::string("\\") + name + " ";
  return e;
}

// Element numbers start at 1, so the range is tested before the array is touched. Both print
// functions write nothing when this returns null.
const sim_el* printable(int el) {
  if (el < 1 || el > element_count) return nullptr;
  const sim_el* e = &el_array[el];
  return e->pins != nullptr && e->outputs + e->inputs > 0 ? e : nullptr;
}

// Gives "?" for a type outside the primitive table or one without a name in the chosen language,
// so the callers never pass null to a %s.
const char* type_name(int type, bool vhdl) {
  if (type < 0 || type >= KYP_PRIM_TABLE_SIZE) return "?";
  const char* n = vhdl ? kyp_prim[type].vhdl_name : kyp_prim[type].verilog_name;
  return n != nullptr ? n : "?";
}

// Writes the pins in array order, outputs before inputs, and closes the gate line its caller
// began. A two-input gate gives "out, in1, in2);".
void print_pins(std::FILE* stream, const sim_el& e, bool vhdl) {
  for (int p = 0; p < e.outputs + e.inputs; ++p) {
    const char* net = sim_get_net_name(e.pins[p].net);
    // The temporary string from escaped() lives until the fprintf call has ended, so its c_str()
    // stays valid here.
    std::fprintf(stream, "%s%s", p ? ", " : "", vhdl ? net : escaped(net).c_str());
  }
  std::fputs(");\n", stream);
}

}  // namespace

void sim_print_el_vhdl(std::FILE* stream, int el) {
  const sim_el* e = printable(el);
  if (e == nullptr) return;
  std::fprintf(stream, "  %s : %-9s  port map(", sim_get_el_name(el), type_name(e->type, true));
  print_pins(stream, *e, true);
}

void sim_print_el_ver(std::FILE* stream, int el) {
  const sim_el* e = printable(el);
  if (e == nullptr) return;
  std::fprintf(stream, "  %-6s  %s  (", type_name(e->type, false), escaped(sim_get_el_name(el)).c_str());
  print_pins(stream, *e, false);
}

void tm_write_updates_file() {
  if (tap_flag) return;
  const std::string name = std::string(out_modelname ? out_modelname : modelname ? modelname : "") + ".tme";
  xpt_outfile out;
  if (!out.open(name)) {
    sim_xpt_err(2, 22134, "Cannot open output file '%s'.", name.c_str());
    return;
  }
  sim_xpt_err(0, 22135,
              "Writing virtual TM 0/1 and TPO circuit updates to file %s.\nThis file can be used to locate virtual net "
              "and element names for signal tracing, etc.",
              name.c_str());
  std::FILE* f = out.fp();
  const bool vhdl = kyp_env.vhdl_names != 0;
  const char* c = vhdl ? "--" : "//";
  std::fprintf(f, "%s\n%s\n%s Ports added to the circuit for TM 0/1 and TPO:\n%s\n", c, c, c, c);
  // Ports count from 1 with the circuit's own first: with 5 inputs and 3 outputs in the circuit
  // file, the added ones start at 9. The loop bound uses the current totals, so these must already
  // include the added ports.
  const int first_port = ckt_file_in_pin_count + ckt_file_out_pin_count + 1;
  for (int port = first_port; port <= in_pin_count + out_pin_count; ++port) {
    const sim_port& p = port_array[port];
    const char* net = sim_get_net_name(p.net);
    const bool input = p.kind == SIM_PORT_INPUT;
    if (vhdl) std::fprintf(f, input ? "-- %s : IN  std_logic;\n" : "-- %s : OUT std_logic;\n", net);
    else std::fprintf(f, input ? "// input   %s;\n" : "// output  %s;\n", escaped(net).c_str());
  }
  std::fprintf(f, "%s\n%s\n%s Gates added to the circuit for TM 0/1 and TPO:\n%s\n", c, c, c, c);
  // Added elements likewise follow those of the circuit file; if none were added, the loop body
  // never runs and only the heading is written.
  for (int el = ckt_file_element_count + 1; el <= element_count; ++el) {
    if (vhdl) sim_print_el_vhdl(f, el);
    else sim_print_el_ver(f, el);
  }
  if (!out.commit()) sim_xpt_err(2, 22134, "Cannot open output file '%s'.", name.c_str());
}
