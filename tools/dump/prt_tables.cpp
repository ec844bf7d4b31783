// Port descriptors, the list of nets to declare and the name helpers.
#include <cctype>
#include <strings.h>

#include "tools/dump/prt_circuit.h"

// Prepares the port and signal lists for a netlist from the global prt, which the functions here
// read and change in place. cons_vhdl runs cons_ports and then cons_signals, which marks the nets
// that belong to ports and lists the others that need a declaration. A long port name is a pointer
// into prt.nets, while signal_ls receives the text get_sig_name gives at that moment. A later
// change to a net name therefore reaches the ports but not the signals already listed.
std::string get_sig_name(int32_t net) {
  if (prt.do_short_names) return "NET_" + std::to_string(net);
  return prt.nets[static_cast<size_t>(net)].name;
}

const char* get_port_mode(int32_t port) {
  // Slot 0 of gport_ls belongs to no port, so 0 is refused like a number past the end.
  if (port < 1 || static_cast<size_t>(port) >= prt.gport_ls.size()) return "ERROR";
  switch (prt.gport_ls[static_cast<size_t>(port)].mode) {
    case 1: return "output  ";
    case 2: return "input   ";
    case 3: return "inout   ";
    default: return "ERROR";
  }
}

const char* get_tech(int code) {
  switch (code) {
    case 1: return "TTL";
    case 2: return "ECL";
    case 3: return "CMOS";
    default: return "UNKNOWN";
  }
}

std::string& cln_nm(std::string& name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::string save_string(const std::string& s) { return s; }

std::string upper_string(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

void upper_cs() {
  if (!prt.do_upper_case) return;
  // Entry 0 of comps is skipped, whereas the nets are converted from net 0 on.
  for (size_t i = 1; i < prt.comps.size(); ++i) prt.comps[i].name = upper_string(prt.comps[i].name);
  for (net_rec& n : prt.nets) n.name = upper_string(n.name);
}

void cons_ports() {
  const int32_t outputs = prt.header.outputs;
  const int32_t inputs = prt.header.inputs;
  // One extra slot lets a port number index the list directly. The full size is set before the
  // loop because d.name may point at short_name inside an element, and a reallocation would leave
  // that pointer dangling.
  prt.gport_ls.assign(static_cast<size_t>(prt.port_count) + 1, port_desc{});
  for (int32_t k = 1; k <= prt.port_count; ++k) {
    const kyp_ckt_port& rec = prt.ports[static_cast<size_t>(k - 1)];
    port_desc& d = prt.gport_ls[static_cast<size_t>(rec.port)];
    d.net = rec.net;
    if (prt.do_short_names) {
      d.short_name = "NET_" + std::to_string(rec.net);
      d.name = &d.short_name;
    } else {
      d.name = &prt.nets[static_cast<size_t>(rec.net)].name;
    }
    // The mode follows the order of the records, not the port number: with 2 outputs and 3 inputs,
    // records 1 and 2 get mode 1, 3 to 5 get mode 2 and the rest mode 3.
    d.mode = k <= outputs ? 1 : k <= outputs + inputs ? 2 : 3;
  }
}

void cons_signals(int rename) {
  for (const kyp_ckt_port& p : prt.ports) prt.nets[static_cast<size_t>(p.net)].port_net = 1;
  prt.signal_ls.clear();
  auto add = [](int32_t i) {
    const net_rec& n = prt.nets[static_cast<size_t>(i)];
    prt.signal_ls.push_back(signal_rec{get_sig_name(i), n.kind, i});
  };
  // Net 0 (accepted as the circuit loader accepts it) is declared when used.
  const net_rec& zero = prt.nets[0];
  if (!zero.port_net && (zero.drivers > 0 || zero.loads > 0)) add(0);
  for (int32_t i = 1; i <= prt.nbr_nets; ++i) {
    net_rec& n = prt.nets[static_cast<size_t>(i)];
    // The length test keeps the suffix start from going below zero. "n_UNUSED" has 8 characters,
    // so the compare starts at index 2 and the name becomes "n_open".
    if (rename && n.name.size() > 5 &&
        strcasecmp(n.name.c_str() + n.name.size() - 6, "UNUSED") == 0)
      n.name.replace(n.name.size() - 6, 6, "open");
    if (n.port_net) continue;
    if (n.drivers == 0 && n.loads == 0 && n.name.compare(0, 8, "WIRE_NET") == 0) continue;
    add(i);
  }
}

void cons_vhdl(int rename) {
  cons_ports();
  cons_signals(rename);
}
