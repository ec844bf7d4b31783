// vlogdump: prints a compiled, flattened circuit (<model>.ckt and
// <model>.nnm) as one structural Verilog module on standard output, with
// optional definitions of the circuit's user-defined primitives.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xudpaccess.h"
#include "tools/dump/prt_circuit.h"
#include "tools/dump/prt_output.h"
#include "tools/dump/prt_printer.h"
#include "tools/dump/vlog_params.h"

namespace {

constexpr const char* kKindWords[10] = {"wire    ",       "wor     ",        "wand    ",
                                        "trireg (small)", "trireg (medium)", "trireg (large)",
                                        "tri0    ",       "tri1    ",        "supply0 ",
                                        "supply1 "};

// Symbols of the primitive-library value codes (code 24 is "(??)").
constexpr const char* kUdpSymbols[25] = {"NVLD", " ",    "0",    "1",    "x",    "HZ",   "b",
                                         "?",    "-",    "r",    "f",    "p",    "n",    "*",
                                         "(0x)", "(0?)", "(1x)", "(1?)", "(x0)", "(x1)", "(x?)",
                                         "(?0)", "(?1)", "(?x)", "(?" "?)"};

const char* udp_symbol(int code) { return code >= 0 && code < 25 ? kUdpSymbols[code] : "NVLD"; }

bool do_wired = false;
bool do_udp = false;

void usage(const char* prog) {
  std::fprintf(stderr, "Usage : %s [-h] [-d] [-r] [-s] [-u]  <model>\n", prog);
  std::fprintf(stderr, "        -h   -- print the help message.\n");
  std::fprintf(stderr, "        -d   -- add net and element numbers to the names.\n");
  std::fprintf(stderr, "        -r   -- remove wired gates from the output.\n");
  std::fprintf(stderr, "        -s   -- print internally generated short names. \n");
  std::fprintf(stderr, "        -u   -- print user defined primitives (UDPs).\n");
}

// For -u, before anything is printed: a primitive library that is there
// but could not be read (its loader said why) is a damaged circuit, not one
// without primitives.
void require_udp_library() {
  if (kyp_env.udp_lib || prt.vhdl_ckt_file_flag || kyp_env.ckt_name.empty()) return;
  const std::string prm = kyp_env.ckt_name + ".prm";
  if (::access(prm.c_str(), F_OK) == 0) prt_ckt_fail("primitive library %s not read", prm.c_str());
}

void dump_udp() {
  const kyp_udp_lib* lib = kyp_env.udp_lib;
  if (!lib) return;
  for (int32_t u = 0; u < lib->count; ++u) {
    const kyp_udp& p = *lib->udps[u];
    out("\nprimitive %s(%s", p.name, p.out_name);
    for (int32_t i = 0; i < p.inputs; ++i) out(", %s", p.in_names[i]);
    out(");\n");
    out("  output  %s;", p.out_name);
    if (p.kind == KYP_UDP_SEQUENTIAL) out(" reg %s;", p.out_name);
    out("\n");
    if (p.inputs > 0) {
      out("  input %s ", p.in_names[0]);
      for (int32_t i = 1; i < p.inputs; ++i) out(", %s", p.in_names[i]);
      out(";\n");
    }
    if (p.init_value != 1) out("  initial %s = 1'b%s;\n", p.out_name, udp_symbol(p.init_value));
    out("\n");
    out("   table \n");
    out("//");
    for (int32_t i = 0; i < p.inputs; ++i) out("%5s", p.in_names[i]);
    out(" : %5s", p.out_name);
    if (p.kind == KYP_UDP_SEQUENTIAL) out(" : %5s+", p.out_name);
    out("\n\n");
    for (int32_t r = 0; r < p.rows; ++r) {
      const unsigned char* row = p.table + static_cast<size_t>(r) * static_cast<size_t>(p.width);
      for (int32_t c = 0; c < p.width; ++c) out(c < p.inputs ? "%5s" : " : %5s", udp_symbol(row[c]));
      out(" ;\n");
    }
    out("   endtable\n");
    out("endprimitive\n\n");
  }
}

void dump_ent() {
  out("module %s", prt_base_name(prt.modelname).c_str());
  out("(");
  prt.len_str = static_cast<int32_t>(prt.modelname.size()) + 8;
  if (prt.port_count == 0) out(");\n\n");
  for (int32_t k = 1; k <= prt.port_count; ++k) {
    const std::string& name = *prt.gport_ls[static_cast<size_t>(k)].name;
    if (k == prt.port_count) {
      out("%s);\n\n", name.c_str());
      break;
    }
    out("%s, ", name.c_str());
    prt.len_str += static_cast<int32_t>(name.size()) + 2;
    if (prt.len_str >= 100) {
      out("\n");
      prt.len_str = 0;
    }
    if (prt.len_str == 0) {
      out("        ");
      prt.len_str = 8;
    }
  }
  prt.len_str = 0;
  for (int32_t k = 1; k <= prt.port_count; ++k) {
    const port_desc& d = prt.gport_ls[static_cast<size_t>(k)];
    out("%8s", get_port_mode(k));
    out("    %s", d.name->c_str());
    if (prt.do_debug_names) out("(n:%d)", d.net);
    out(k == prt.port_count ? ";\n\n" : ";\n");
  }
  for (int32_t k = 1; k <= prt.port_count; ++k) {
    const port_desc& d = prt.gport_ls[static_cast<size_t>(k)];
    const net_rec& n = prt.nets[static_cast<size_t>(d.net)];
    if (n.kind != 0)
      prt.signal_ls.insert(prt.signal_ls.begin(), signal_rec{get_sig_name(d.net), n.kind, d.net});
  }
}

void dump_signals() {
  for (const signal_rec& s : prt.signal_ls) {
    if (s.name == "UNUSED") continue;
    out("%s    ", kKindWords[s.kind]);
    const std::vector<int32_t>& d = prt.nets[static_cast<size_t>(s.net)].delays;
    if (d.size() == 3) {
      out("#(%2d, %2d, %2d) ", d[0], d[1], d[2]);
    } else if (d.size() == 9) {
      out("#(%2d:%2d:%2d, %2d:%2d:%2d, %2d:%2d:%2d) ", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7],
          d[8]);
    }
    out("%s;\n", s.name.c_str());
  }
  out("\n\n");
}

// Folds every wired gate into its net: the drivers of its input nets drive
// the wired net directly, and its delays move to the net.
void rem_wire_gates() {
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    comp_rec& c = prt.comps[static_cast<size_t>(i)];
    if (!prt_is_wired_gate(c.type()) || c.pins() < 1) continue;
    const int32_t wired = c.pin(0)[1];
    // Every input net needs a driver whose first pin is on it.
    int32_t undriven = -1;
    for (int32_t k = 1; k < c.pins() && undriven < 0; ++k) {
      const net_rec& m = prt.nets[static_cast<size_t>(c.pin(k)[1])];
      if (m.driver_list.empty() || m.driver_list.back().comp->pins() < 1 ||
          m.driver_list.back().comp->pin(0)[1] != c.pin(k)[1])
        undriven = c.pin(k)[1];
    }
    if (undriven >= 0) {
      std::fprintf(stderr, "%s: wired gate %s left in place: its input net %s has no driver\n",
                   prt.prog.c_str(), c.name.c_str(), prt.nets[static_cast<size_t>(undriven)].name.c_str());
      continue;
    }
    for (int32_t k = 1; k < c.pins(); ++k) {
      net_rec& m = prt.nets[static_cast<size_t>(c.pin(k)[1])];
      if (m.drivers > 0) --m.drivers;
      if (m.loads > 0) --m.loads;
      m.driver_list.back().comp->pin(0)[1] = wired;
    }
    prt.nets[static_cast<size_t>(wired)].delays.assign(c.params(), c.params() + c.nparams());
    c.flag1 = 1;  // folded: not printed
  }
}

void print_strengths(const vlog_plan& p) {
  switch (p.strength) {
    case vlog_plan::STRENGTH_PAIR:
      out("  (%s, ", vlog_strength0(p.s0));
      out("%s) ", vlog_strength1(p.s1));
      prt_bump(16);
      break;
    case vlog_plan::STRENGTH_PULL1:
      out("(%s) ", vlog_strength1(p.s1));
      prt_bump(16);
      break;
    case vlog_plan::STRENGTH_PULL0:
      out("(%s) ", vlog_strength0(p.s0));
      prt_bump(16);
      break;
    default:
      break;
  }
}

void print_delays(const vlog_plan& p) {
  const std::vector<int32_t>& v = p.values;
  switch (p.delay) {
    case vlog_plan::DELAY_NONE:
      return;
    case vlog_plan::DELAY_TWO:
      out("     #(");
      prt_bump(14);
      out("%2d, %2d)", v[0], v[1]);
      prt_bump(12);
      return;
    case vlog_plan::DELAY_THREE:
      out("     #(");
      prt_bump(14);
      out("%2d, %2d, %2d)", v[0], v[1], v[2]);
      prt_bump(p.three_estimate);
      return;
    case vlog_plan::DELAY_TWO_MTM:
      out("     #(");
      prt_bump(14);
      out("%2d:%2d:%2d,", v[0], v[1], v[2]);
      prt_bump(18);
      out("%2d:%2d:%2d)", v[3], v[4], v[5]);
      prt_bump(18);
      return;
    case vlog_plan::DELAY_THREE_MTM:
      out("     #(");
      prt_bump(14);
      out("%2d:%2d:%2d, ", v[0], v[1], v[2]);
      prt_bump(18);
      out("%2d:%2d:%2d, ", v[3], v[4], v[5]);
      prt_bump(18);
      out("%2d:%2d:%2d)", v[6], v[7], v[8]);
      prt_bump(18);
      return;
    case vlog_plan::DELAY_LIST:
      out("     #(");
      prt_bump(14);
      for (size_t k = 0; k < v.size(); ++k) {
        out(k + 1 < v.size() ? "%2d, " : "%2d)", v[k]);
        prt_bump(6);
      }
      return;
  }
}

// The first pin of the variable part of a primitive's pin list, printed as
// one concatenation: a wired net's drivers (after its output), a memory's
// address pins (after its named pins); 0 for the other primitives.
int32_t variable_pins_from(int32_t type) {
  switch (type) {
    case WIRED_AND: case WIRED_OR: case WIRED_BUS: case WIRED_REG:
    case WIRED_F0: case WIRED_F1: case WIRED_TRI0: case WIRED_TRI1: return 1;
    case RAM: return 3;
    case CRAM: return 5;
    case MPRAM: return 6;
    case CMPRAM: return 7;
    default: return 0;
  }
}

void dump_arc(bool wired) {
  prt.len_str = 0;
  if (prt.do_signals) dump_signals();
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    comp_rec& c = prt.comps[static_cast<size_t>(i)];
    if (prt.len_str >= prt.dump_len_str) {
      out("\n");
      prt.len_str = 0;
    }
    const int32_t type = c.type();
    if (wired && prt_is_wired_gate(type) && c.flag1 == 1) continue;
    switch (type) {
      case TSB: out("bufif1 "); break;
      case TSI: out("bufif0 "); break;
      case DEL: out("KYP_DEL "); break;
      case BUFF: out("buf "); break;
      case INVF: out("not "); break;
      default: out("%s ", xpt_comp_type_name(type)); break;
    }
    const size_t name_len = std::strlen(xpt_comp_type_name(type));
    if (name_len == 3) out(" ");
    if (name_len == 2) out("  ");
    if (prt_has_params(type)) {
      const vlog_plan p = vlog_plan_of(c, prt.vhdl_ckt_file_flag != 0);
      print_strengths(p);
      print_delays(p);
    }
    if (prt.do_short_names) {
      const std::string label = "COMP_" + std::to_string(i);
      out("     %s (", label.c_str());
      prt_bump(static_cast<int>(label.size()));
    } else {
      out("     ");
      const int len = prt_print_label(c.name, i);
      out("  (");
      prt_bump(len);
    }
    prt_bump(11);
    prt_bump(13);
    if ((type == TSB || type == TSI) && c.pins() >= 3) std::swap(c.pin(1)[1], c.pin(2)[1]);
    if ((type == TSB || type == TSI) && c.pins() >= 3) std::swap(c.pin(1)[0], c.pin(2)[0]);
    // A wired net's drivers and a memory's address pins go in the model's
    // last port as one vector: the installed models (kyplib.ver for vlcc,
    // kyp_models.v for other simulators) take any number of them so.
    prt_print_pins(c, 8, get_sig_name, variable_pins_from(type));
  }
  out("\n\nendmodule\n");
}

void dump_vlog(bool wired, bool udp) {
  if (udp) dump_udp();
  dump_ent();
  dump_arc(wired);
}

}  // namespace

int main(int argc, char** argv) {
  xpt_init_xpt_env("VLOGDUMP", "Display Compiled Circuit", KYP_RELEASE_STRING,
                   "VLOGDUMP - prints Verilog source for a compiled and flattened circuit.");
  const char* model = prt_printer_args(argc, argv, usage, [](char letter) {
    switch (letter) {
      case 'd': prt.do_debug_names = 1; return true;
      case 'r': do_wired = true; return true;
      case 's': prt.do_short_names = 1; return true;
      case 'u': do_udp = true; return true;
      case 'j': prt.print_pin_mode = 1; return true;
      case 'z': prt.do_signals = 0; return true;
      default: return false;
    }
  });
  if (model == nullptr) return PRT_EXIT_USAGE;
  prt_load_circuit(argv[0], model, 0);
  vlog_check_params();
  if (do_udp) require_udp_library();
  prt_start_output("VLOGDUMP", "//");
  if (prt.vhdl_ckt_file_flag)
    out("`timescale 100ps / 100ps \n\n");
  else
    out("`timescale 1ps / 1ps \n\n");
  if (do_wired) rem_wire_gates();
  cons_vhdl(0);
  dump_vlog(do_wired, do_udp);
  prt_close_output();
  return PRT_EXIT_OK;
}
