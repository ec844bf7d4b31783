// vhdump: prints a compiled, flattened circuit (<model>.ckt and
// <model>.nnm) as a VHDL entity with std_logic ports and an architecture
// STRUCTURE that instantiates one component per element, on standard
// output.

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "tools/dump/prt_circuit.h"
#include "tools/dump/prt_output.h"
#include "tools/dump/prt_printer.h"
#include "tools/dump/vhdl_names.h"

namespace {

std::string prog_ptr;           // the entity name
// A circuit compiled from Verilog holds its delays in picoseconds; the VHDL
// compiler reads generics in its time unit of 100 ps.
constexpr int32_t timesc = 100;

// The printed names of one run: each net's and each element's VHDL name,
// and for an output port that the circuit also reads, the internal signal
// that stands for it inside the architecture (VHDL-93 forbids reading an
// out port; the port is assigned from the signal at the end).
struct printed_names {
  std::string entity;
  std::vector<std::string> net;    // by net number
  std::vector<std::string> label;  // by element number
  std::vector<std::pair<std::string, std::string>> port_copies;  // (port, signal)
};
printed_names names;

void usage(const char* prog) {
  std::fprintf(stderr, "Usage : %s [-h] [-d] [-s] [-v]  model\n", prog);
  std::fprintf(stderr, "        -h   -- print the help message.\n");
  std::fprintf(stderr, "        -d   -- add net and element numbers to the names.\n");
  std::fprintf(stderr, "        -s   -- print internally generated short names. \n");
  std::fprintf(stderr,
               "        -v   -- do not change the net and element names\n"
               "                into valid VHDL names. Print the original names.\n");
}

const char* port_word(int32_t mode) {
  switch (mode) {
    case 1: return "out std_logic";
    case 2: return "in std_logic";
    case 3: return "inout std_logic";
    default: return "ERROR";
  }
}

// The VHDL strength generic of a strength code: 0 strong, 1 pull, 2 highz;
// -1 for a code outside 0..7.
int32_t map_strength(int32_t code) {
  if (code == 6 || code == 7) return 0;
  if (code == 0 || code == 1) return 2;
  if (code >= 2 && code <= 5) return 1;
  return -1;
}

// A delay of a Verilog-origin circuit (picoseconds) in the compiler's unit:
// cut to whole units as the compiler cuts "N ps", a non-zero delay shorter
// than one unit becoming one unit.
int32_t scale_delay(int32_t ps) {
  const int32_t units = ps / timesc;
  if (units == 0 && ps != 0) return ps > 0 ? 1 : -1;
  return units;
}

// A supply net prints as its constant: the flattener's supply names and
// the nets of kind supply0 (8) and supply1 (9) that are no port.
const char* supply_literal(int32_t net) {
  const net_rec& n = prt.nets[static_cast<size_t>(net)];
  if (n.port_net) return nullptr;
  if (n.kind == 8 || n.name.find("KYP_SUPPLY0") != std::string::npos) return "'0'";
  if (n.kind == 9 || n.name.find("KYP_SUPPLY1") != std::string::npos) return "'1'";
  return nullptr;
}

// A net's printed name is "open" for the nets the reader renamed so.
bool is_open_name(const std::string& s) { return strcasecmp(s.c_str(), "open") == 0; }

// The component name an element of `type` is printed under: the
// primitive's VHDL name, but DEL_GATE for the delay element, since "DEL" is
// also a character literal of STD.STANDARD (a component of that name is
// not visible where the package is) and vhcc reads DEL_GATE as DEL.
const char* component_name(int32_t type) {
  return type == DEL ? "DEL_GATE" : xpt_comp_type_name(type);
}

// Gives every port, net and element its printed name. Unless -v or -s,
// names become basic identifiers, unique in the design (case ignored):
// the clean-up may map two names onto one text, and a suffix keeps them
// apart.
void assign_names() {
  names.net.assign(static_cast<size_t>(prt.nbr_nets) + 1, std::string());
  names.label.assign(static_cast<size_t>(prt.nbr_comps) + 1, std::string());
  const bool keep = prt.do_original_names || prt.do_short_names;
  vhdl_name_table table;
  names.entity = keep ? prog_ptr : table.claim(prog_ptr);
  table.reserve("std_logic");
  table.reserve("STRUCTURE");
  for (int32_t i = 1; i <= prt.nbr_comps; ++i)
    table.reserve(component_name(prt.comps[static_cast<size_t>(i)].type()));
  auto net_name = [&](int32_t net) {
    const std::string raw = get_sig_name(net);
    return keep || is_open_name(raw) ? raw : table.claim(raw);
  };
  for (int32_t k = 1; k <= prt.port_count; ++k) {
    const int32_t net = prt.gport_ls[static_cast<size_t>(k)].net;
    if (names.net[static_cast<size_t>(net)].empty()) names.net[static_cast<size_t>(net)] = net_name(net);
  }
  for (const signal_rec& s : prt.signal_ls)
    if (names.net[static_cast<size_t>(s.net)].empty()) names.net[static_cast<size_t>(s.net)] = net_name(s.net);
  for (int32_t net = 0; net <= prt.nbr_nets; ++net)
    if (names.net[static_cast<size_t>(net)].empty()) names.net[static_cast<size_t>(net)] = net_name(net);
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    const std::string& raw = prt.comps[static_cast<size_t>(i)].name;
    names.label[static_cast<size_t>(i)] = keep ? raw : table.claim(raw);
  }
  // Output ports that elements read: an internal signal carries the value.
  names.port_copies.clear();
  if (keep) return;
  for (int32_t k = 1; k <= prt.port_count; ++k) {
    const port_desc& d = prt.gport_ls[static_cast<size_t>(k)];
    if (d.mode != 1 || prt.nets[static_cast<size_t>(d.net)].loads == 0) continue;
    std::string& name = names.net[static_cast<size_t>(d.net)];
    const std::string inner = table.claim(name + "_int");
    names.port_copies.emplace_back(name, inner);
    name = inner;
  }
}

// The generic values of one element; `bad` receives a strength code
// outside 0..7 that the conversion needed (else stays -1).
std::vector<int32_t> generic_values(const comp_rec& c, int32_t& bad) {
  const int32_t t = c.type();
  const int32_t n = std::min(c.nparams(), PRT_MAX_PARAMS);
  int32_t w[PRT_MAX_PARAMS + 1] = {};
  for (int32_t k = 0; k < n; ++k) w[k + 1] = c.params()[k];
  if (prt.vhdl_ckt_file_flag) return std::vector<int32_t>(w + 1, w + 1 + n);
  auto S = [&](int32_t code) {
    const int32_t s = map_strength(code);
    if (s < 0 && bad < 0) bad = code;
    return s;
  };
  auto D = [](int32_t v) { return scale_delay(v); };
  const int32_t wn = w[n];
  const int32_t wn1 = n >= 1 ? w[n - 1] : 0;
  if (prt_gate_group(t)) {
    if (n == 2) return {D(w[1]), D(w[2])};
    if (n == 4) return {D(w[1]), D(w[2]), 0, 0, 0, S(w[3]), S(w[4])};
    if (n == 6) return {D(w[2]), D(w[5])};
    if (n == 8) return {D(w[2]), D(w[5]), 0, 0, 0, S(w[7]), S(w[8])};
    return std::vector<int32_t>(w + 1, w + 1 + n);
  }
  if (prt_bufif_group(t)) {
    auto S0 = [&]() { return static_cast<int64_t>(wn1) + wn == 12 ? 0 : S(wn1); };
    if (n == 3) return {D(w[1]), D(w[2]), 0, 0, 0, D(w[3]), 0, 0};
    if (n == 5) return {D(w[1]), D(w[2]), 0, 0, 0, D(w[3]), S0(), S(w[5])};
    if (n == 9) return {D(w[2]), D(w[5]), 0, 0, 0, D(w[9]), 0, 0};
    if (n == 11) return {D(w[2]), D(w[5]), 0, 0, 0, D(w[9]), S0(), S(w[11])};
    return {D(w[1]), D(w[2]), 0, 0, 0, D(w[6]), 0, S(wn)};
  }
  if (prt_switch_group(t)) {
    if (n == 3 || n == 5) return {D(w[1]), D(w[2]), 0, 0, 0, D(w[3])};
    if (n == 9 || n == 11) return {D(w[2]), D(w[5]), 0, 0, 0, D(w[9])};
    return {D(w[1]), D(w[2]), 0, 0, 0, D(w[6])};
  }
  if (prt_wired_group(t)) {
    if (n == 3) return {D(w[1]), D(w[2]), 0, 0, 0, D(w[3])};
    if (n == 9) return {D(w[2]), D(w[5]), 0, 0, 0, D(w[9])};
    return {D(w[1]), D(w[2]), 0, 0, 0, D(w[6])};
  }
  if (t == PULLUP || t == PULLDOWN) return {};
  return std::vector<int32_t>(w + 1, w + 1 + n);
}

// Refuses, before anything is printed, parameter words the tables cannot
// convert.
void check_params() {
  prt_check_param_counts();
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    const comp_rec& c = prt.comps[static_cast<size_t>(i)];
    if (!prt_has_params(c.type())) continue;
    int32_t bad = -1;
    generic_values(c, bad);
    if (bad >= 0) prt_ckt_fail("element %d %s: strength code %d outside 0..7", i, c.name.c_str(), bad);
  }
}

void dump_entity() {
  out("entity  %s is ", names.entity.c_str());
  if (prt.port_count > 0) {
    out("        port (\n");
    for (int32_t k = 1; k <= prt.port_count; ++k) {
      const port_desc& d = prt.gport_ls[static_cast<size_t>(k)];
      const std::string* name = &names.net[static_cast<size_t>(d.net)];
      for (const auto& copy : names.port_copies)
        if (copy.second == *name) name = &copy.first;
      out("            %s", name->c_str());
      if (prt.do_debug_names) out("(n:%d)", d.net);
      out(" : %s", port_word(d.mode));
      if (k < prt.port_count) out(";\n");
    }
    out("\n            ) ;\nend %s ;\n\n", names.entity.c_str());
  } else {
    out("\nend %s ;\n\n", names.entity.c_str());
  }
}

void dump_signals() {
  std::vector<std::string> keep;
  for (const signal_rec& s : prt.signal_ls) {
    const std::string& name = names.net[static_cast<size_t>(s.net)];
    if (!is_open_name(name) && !supply_literal(s.net)) keep.push_back(name);
  }
  for (const auto& copy : names.port_copies) keep.push_back(copy.second);
  if (keep.empty()) return;
  out("signal    ");
  for (size_t k = 0; k < keep.size(); ++k) {
    const std::string& name = keep[k];
    out("%s ", name.c_str());
    prt.len_str += static_cast<int32_t>(name.size());
    if (k + 1 < keep.size()) {
      out(",");
      if (prt.len_str > 99) {
        out("\n        ");
        prt.len_str = 8;
      }
    }
  }
  out(": std_logic;\n\n\n");
  prt.len_str = 0;
}

void dump_element(int32_t i) {
  const comp_rec& c = prt.comps[static_cast<size_t>(i)];
  const int32_t type = c.type();
  if (prt.len_str >= prt.dump_len_str) {
    out("\n");
    prt.len_str = 0;
  }
  if (prt.do_short_names) {
    out("COMP_%d", i);
    prt_bump(10);
  } else {
    prt_bump(prt_print_label(names.label[static_cast<size_t>(i)], i));
  }
  out(" : %s ", component_name(type));
  if (prt_has_params(type)) {
    int32_t bad = -1;
    const std::vector<int32_t> v = generic_values(c, bad);
    if (!v.empty()) {
      out(" generic map (");
      prt_bump(14);
      for (size_t k = 0; k < v.size(); ++k) {
        out(k + 1 < v.size() ? "%d, " : "%d", v[k]);
        prt_bump(5);
      }
      out(")");
    }
  }
  prt_bump(0);
  out(" port map (");
  prt_bump(11);
  prt_print_pins(c, 4, [](int32_t net) {
    const char* supply = supply_literal(net);
    return supply ? std::string(supply) : names.net[static_cast<size_t>(net)];
  });
  prt.len_str = 0;
}

void dump_arc() {
  prt.len_str = 0;
  out("architecture STRUCTURE of %s is\n\n", names.entity.c_str());
  if (prt.do_signals) dump_signals();
  out("begin\n\n");
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    dump_element(i);
  }
  for (const auto& copy : names.port_copies) out("%s <= %s;\n", copy.first.c_str(), copy.second.c_str());
  out("\n\nend STRUCTURE;\n");
}

void dump_vhdl() {
  dump_entity();
  dump_arc();
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("VHDUMP", "Display Compiled Circuit", KYP_RELEASE_STRING,
                   "VHDUMP - prints VHDL source for a compiled and flattened circuit.");
  const char* model = prt_printer_args(argc, argv, usage, [](char letter) {
    switch (letter) {
      case 'd': prt.do_debug_names = 1; return true;
      case 's': prt.do_short_names = 1; return true;
      case 'v': prt.do_original_names = 1; return true;
      case 'l': prt.dump_len_str = 5000; return true;
      case 'z': prt.do_signals = 0; return true;
      default: return false;
    }
  });
  if (model == nullptr) return PRT_EXIT_USAGE;
  prt_load_circuit(argv[0], model, 1);
  prog_ptr = prt_base_name(prt.modelname);
  check_params();
  prt_start_output("VHDUMP", "--");
  cons_vhdl(1);
  assign_names();
  dump_vhdl();
  prt_close_output();
  return PRT_EXIT_OK;
}
