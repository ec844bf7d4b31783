// vhdump: prints a compiled, flattened circuit (<model>.ckt and
// <model>.nnm) as a VHDL entity with std_logic ports and an architecture
// STRUCTURE that instantiates one component per element, on standard
// output.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_syscalls.h"
#include "tools/dump/prt_circuit.h"
#include "tools/dump/prt_output.h"
#include "tools/dump/vhdl_names.h"

namespace {

std::string prog_ptr;           // the entity name
constexpr int32_t timesc = 1;   // time-scale divisor of converted delays
std::array<int32_t, 32> debug{};  // debug words (nothing sets them)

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

// A name as printed: made a VHDL identifier unless -v.
std::string vname(const std::string& name) {
  return prt.do_original_names ? name : vhdl_identifier(name);
}

// The limit test: a bare newline at the line limit.
void bump(int n) {
  prt.len_str += n;
  if (prt.len_str >= prt.dump_len_str) {
    out("\n");
    prt.len_str = 0;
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
  auto D = [](int32_t v) { return v / timesc; };
  const int32_t wn = w[n];
  const int32_t wn1 = n >= 1 ? w[n - 1] : 0;
  if (prt_gate_group(t)) {
    if (n == 4) return {D(w[1]), D(w[2]), 0, 0, 0, S(w[3]), S(w[4])};
    if (n == 8) return {D(w[2]), D(w[5]), 0, 0, 0, S(w[7]), S(w[8])};
    return std::vector<int32_t>(w + 1, w + 1 + n);
  }
  if (prt_bufif_group(t)) {
    auto S0 = [&]() { return wn1 + wn == 12 ? 0 : S(wn1); };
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
  out("entity  %s is ", vname(prog_ptr).c_str());
  if (prt.port_count > 0) {
    out("        port (\n");
    for (int32_t k = 1; k <= prt.port_count; ++k) {
      const port_desc& d = prt.gport_ls[static_cast<size_t>(k)];
      out("            %s", vname(*d.name).c_str());
      if (prt.do_debug_names) out("(n:%d)", d.net);
      out(" : %s", port_word(d.mode));
      if (k < prt.port_count) out(";\n");
    }
    out("\n            ) ;\nend %s ;\n\n", vname(prog_ptr).c_str());
  } else {
    out("\nend %s ;\n\n", vname(prog_ptr).c_str());
  }
}

bool is_supply_name(const std::string& s) {
  return s.find("KYP_SUPPLY0") != std::string::npos || s.find("KYP_SUPPLY1") != std::string::npos;
}

void dump_signals() {
  std::vector<const signal_rec*> keep;
  for (const signal_rec& s : prt.signal_ls)
    if (strcasecmp(s.name.c_str(), "open") != 0 && !is_supply_name(s.name)) keep.push_back(&s);
  if (keep.empty()) return;
  out("signal    ");
  for (size_t k = 0; k < keep.size(); ++k) {
    const std::string name = vname(keep[k]->name);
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
    bump(10);
  } else {
    const std::string label = vname(c.name);
    out("%s", label.c_str());
    int len = static_cast<int>(label.size());
    if (prt.do_debug_names) {
      out("(e:%d)", i);
      len += static_cast<int>(std::to_string(i).size());
    }
    bump(len);
  }
  out(" : %s ", xpt_comp_type_name(type));
  if (prt_has_params(type)) {
    int32_t bad = -1;
    const std::vector<int32_t> v = generic_values(c, bad);
    if (!v.empty()) {
      out(" generic map (");
      bump(14);
      for (size_t k = 0; k < v.size(); ++k) {
        out(k + 1 < v.size() ? "%d, " : "%d", v[k]);
        bump(5);
      }
      out(")");
    }
  }
  bump(0);
  out(" port map (");
  bump(11);
  const int32_t shown = (type == PULLUP || type == PULLDOWN) ? std::min<int32_t>(1, c.pins()) : c.pins();
  if (shown == 0) out(");\n");
  for (int32_t k = 0; k < shown; ++k) {
    const int32_t net = c.pin(k)[1];
    const std::string raw = get_sig_name(net);
    std::string name;
    if (raw.find("KYP_SUPPLY0") != std::string::npos)
      name = "'0'";
    else if (raw.find("KYP_SUPPLY1") != std::string::npos)
      name = "'1'";
    else
      name = vname(raw);
    outs(name);
    if (prt.do_debug_names) out("(n:%d)", net);
    if (k + 1 == shown) {
      out(");\n");
    } else {
      out(", ");
      prt.len_str += static_cast<int32_t>(name.size()) + 2;
      if (prt.len_str >= prt.dump_len_str) {
        out("\n    ");
        prt.len_str = 4;
      }
    }
  }
  prt.len_str = 0;
}

void dump_arc() {
  prt.len_str = 0;
  out("architecture STRUCTURE of %s is\n\n", vname(prog_ptr).c_str());
  if (prt.do_signals) dump_signals();
  out("begin\n\n");
  for (int32_t i = 1; i <= prt.nbr_comps; ++i) {
    if (debug[5]) std::fprintf(stderr, "nbr_comps = %d\n", i);
    dump_element(i);
  }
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
  debug.fill(0);
  const char* prog = argv[0];
  if (argc < 2) {
    std::fprintf(stderr, "%s: No modelname specified\n", prog);
    return PRT_EXIT_USAGE;
  }
  for (int i = argc - 2; i >= 1; --i) {
    switch (prt_option_letter(prog, argv[i])) {
      case 'h': usage(prog); return PRT_EXIT_USAGE;
      case 'd': prt.do_debug_names = 1; break;
      case 's': prt.do_short_names = 1; break;
      case 'v': prt.do_original_names = 1; break;
      case 'l': prt.dump_len_str = 5000; break;
      case 'z': prt.do_signals = 0; break;
      case 0: usage(prog); return PRT_EXIT_USAGE;
      default:
        std::fprintf(stderr, "%s: %c Illegal Option\n", prog, argv[i][1]);
        usage(prog);
        return PRT_EXIT_USAGE;
    }
  }
  const char* model = argv[argc - 1];
  if (std::strcmp(model, "-h") == 0 || std::strcmp(model, "-help") == 0) {
    usage(prog);
    return PRT_EXIT_USAGE;
  }
  init(prog, model);
  prog_ptr = prt_base_name(prt.modelname);
  xpt_set_xpt_env_ckt(model, 1, 1);
  input(prt.ckt);
  ::close(prt.ckt);
  if (debug[0]) std::fprintf(stderr, "Done Input\n");
  read_nnm();
  if (debug[1]) std::fprintf(stderr, "Done Read_nnm\n");
  if (debug[2]) std::fprintf(stderr, "Done Init_prim\n");
  check_params();
  prt_start_output("VHDUMP", "--");
  cons_vhdl(1);
  if (debug[3]) std::fprintf(stderr, "Done Cons_vhdl\n");
  dump_vhdl();
  if (debug[4]) std::fprintf(stderr, "Done Dump_vhdl\n");
  prt_close_output();
  return PRT_EXIT_OK;
}
