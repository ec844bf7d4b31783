// The circuit printers' reader: loads one compiled, flattened circuit (the
// model's .ckt file and its .nnm names) into process-wide tables that the
// printers vlogdump and vhdump walk, links every element pin into its net's
// driver or load list, builds the port descriptors and the list of nets to
// declare, and makes names printable.
//
// Numbering: elements 1..nbr_comps and nets 1..nbr_nets as in the files;
// net 0 is accepted as the circuit loader accepts it and is named "$".
// Element records stay inside `components` as read (host-order words):
// word 0 size in bytes, 1 type, 2 pin count, then (direction, net) per pin,
// then the parameter words.
//
// Unlike the tables' first design, every count, size and number of both
// files is checked before anything is linked or printed: a .ckt that does
// not hold together ends the program with status 50, a .nnm with missing
// lines, numbers outside the counts or over-long names with status 1.
//
// Typical use (both printers):
//     prt_open_model(prog, model);        // .ckt and .nnm, exit 1 when missing
//     xpt_set_xpt_env_ckt(model, f, f);   // naming style
//     input(prt.ckt); read_nnm();
//     cons_vhdl(rename);                   // ports and signals
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/xpt/xptio.h"

// Exit statuses of the printers.
inline constexpr int PRT_EXIT_OK = 0;
inline constexpr int PRT_EXIT_USAGE = 1;    // arguments, missing files, bad names file, output
inline constexpr int PRT_EXIT_CIRCUIT = 50; // wrong version, missing ports, corrupt .ckt

// Most parameter words an element may carry: the printing tables hold 14.
inline constexpr int PRT_MAX_PARAMS = 14;
// Longest name of the names file.
inline constexpr size_t PRT_MAX_NAME = 2047;
// Longest file name sysfile builds.
inline constexpr size_t PRT_MAX_FILENAME = 511;

struct comp_rec;

// One pin in a net's driver or load list.
struct pin_link {
  int32_t* pin;      // the pin's (direction, net) pair inside the element record
  comp_rec* comp;    // the owning element
};

// One element.
struct comp_rec {
  int16_t unready = 0;   // number of input pins
  int16_t flag1 = 0;     // debug printers only
  int16_t flag2 = 0;
  int16_t loops = 0;
  int16_t inputs = 0;    // same as unready
  int32_t number = 0;    // its index
  int32_t* rec = nullptr;  // its record inside prt.components
  std::string name;        // from the .nnm file (escaped or cleaned)
  bool named = false;

  int32_t size() const { return rec[0]; }
  int32_t type() const { return rec[1]; }
  int32_t pins() const { return rec[2]; }
  int32_t* pin(int k) const { return rec + 3 + 2 * k; }  // k from 0
  int32_t nparams() const { return (rec[0] - 12 - 8 * rec[2]) / 4; }
  int32_t* params() const { return rec + 3 + 2 * rec[2]; }
};

// One net. The lists keep push order: the list's front (the pin pushed
// last) is back().
struct net_rec {
  int32_t drivers = 0;
  int16_t kind = 0;        // 0 wire .. 9 supply1 (.nnm fourth field)
  int16_t port_net = 0;    // set by cons_signals
  int32_t loads = 0;
  int32_t number = 0;
  std::vector<pin_link> driver_list;
  std::vector<pin_link> load_list;
  std::string name;
  bool named = false;
  std::vector<int32_t> delays;  // from a folded wired gate (vlogdump -r)
};

// One port of the circuit, indexed by port number.
struct port_desc {
  int32_t mode = 0;   // 1 output, 2 input, 3 inout
  int32_t net = 0;
  const std::string* name = nullptr;  // the net's name string (shared) or short_name
  std::string short_name;             // "NET_%d" with do_short_names
};

// One net to declare.
struct signal_rec {
  std::string name;
  int32_t kind = 0;
  int32_t net = 0;
};

// One model named by a primitive-library file.
struct plib_model {
  int32_t number = 0;
  std::string name;
};

// The process-wide tables and flags of the printers.
struct prt_circuit {
  kyp_ckt_header header{};
  std::vector<kyp_ckt_port> ports;
  std::vector<int32_t> components;   // the element section as read
  std::vector<comp_rec> comps;       // 1-based, 2 x count + 1 entries
  std::vector<net_rec> nets;         // net count + 1000 + element count + 1
  std::vector<port_desc> gport_ls;   // 1-based
  std::vector<signal_rec> signal_ls; // the nets to declare, in order
  std::vector<plib_model> modelnames;
  int32_t nbr_comps = 0;
  int32_t nbr_nets = 0;
  int32_t MAX_NET_COUNT = 0;
  int32_t port_count = 0;
  int32_t ports_size = 0;
  int32_t version = 0;
  int16_t technology = 0;
  int32_t vhdl_ckt_file_flag = 0;
  std::string modelname;
  std::string prog;                  // the program name for messages
  int ckt = -1;
  FILE* nnm_file = nullptr;
  FILE* vhdl_file = stdout;
  int32_t len_str = 0;
  int32_t dump_len_str = 100;
  int32_t do_short_names = 0;
  int32_t do_debug_names = 0;
  int32_t do_original_names = 0;
  int32_t do_signals = 1;
  int32_t do_upper_case = 0;
  int32_t print_pin_mode = 0;
};

extern prt_circuit prt;

// name + "." + ext. A result longer than 511 characters ends the program
// with status 1 ("%s: file name too long: %s\n").
std::string sysfile(const std::string& name, const char* ext);

// The init steps of both printers: stores the model name and program name,
// opens <model>.ckt read-only and <model>.nnm for reading, output to
// standard output. A missing file: "%s: %s does not exist\n", status 1.
void init(const char* prog, const char* model);

// Loads the circuit from the open .ckt descriptor: header (version 4, else
// status 50), ports, the element section, the element and net tables with
// every pin linked. A corrupt file ends with status 50 before any linking.
void input(int fd);

// Loads the names of nets and elements from the .nnm file (call after
// input): Verilog-escaped when kyp_env.vhdl_names is 0, cleaned by cln_nm
// when it is 1 unless do_original_names. Bad lines end with status 1.
void read_nnm();

// The reason a circuit's port records do not hold together (a port number
// outside 1..ports or named twice, a net outside 0..nets), or "" when they
// do. Shared by the printers and fodelay.
std::string prt_port_problem(const std::vector<kyp_ckt_port>& ports, int32_t nets);

// The reason the element section `words` (host-order words) does not hold
// `elements` records over nets 0..nets, or "" when it does: each record's
// size, its pins inside it, each pin's net in range and its direction an
// output (1), an input (2) or bidirectional (3), the fault-free mark aside.
std::string prt_element_problem(const std::vector<int32_t>& words, int32_t elements, int32_t nets);

// Ends the program with status 50 after
// "dumpXXX:CKT file did not expand correctly (<text>)\n" on standard output.
[[noreturn]] void prt_ckt_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Refuses (status 50, naming the element) an element with more parameter
// words than the printing tables hold. Call after read_nnm.
void prt_check_param_counts();

// The port descriptors (gport_ls), indexed by port number.
void cons_ports();
// The nets to declare (signal_ls); with `rename`, names ending in UNUSED
// end in "open" instead.
void cons_signals(int rename);
// cons_ports, then cons_signals.
void cons_vhdl(int rename);

// The name to print for a net: its name, or "NET_%d" with do_short_names.
std::string get_sig_name(int32_t net);
// "output  ", "input   ", "inout   " or "ERROR" for a port number.
const char* get_port_mode(int32_t port);
// "TTL", "ECL", "CMOS" or "UNKNOWN".
const char* get_tech(int code);
// Replaces every character that is not a letter or digit by '_' in place.
std::string& cln_nm(std::string& name);
// A copy; the second upper-cased.
std::string save_string(const std::string& s);
std::string upper_string(const std::string& s);
// Upper-cases every element and net name when do_upper_case is set.
void upper_cs();

// The primitive-library reader: BLIB in the working folder, $BLIB + "BLIB",
// $HOME/bin/BLIB and <model>.plb into modelnames.
void init_prim();
// Appends the models of one primitive-library stream and closes it.
void read_plib(FILE* stream);

// Type classes used by both printers.
bool prt_is_wired_gate(int32_t type);    // 33, 34, 35, 37, 40, 41
bool prt_has_params(int32_t type);       // 1..127 and 4097..6144
// The parameter-layout groups: gates, latches and memories (with the
// user-defined primitives 4097..6144); bufif/notif; the MOS switches; the
// wired nets and DEL.
bool prt_gate_group(int32_t type);
bool prt_bufif_group(int32_t type);
bool prt_switch_group(int32_t type);
bool prt_wired_group(int32_t type);

// Debug printers (standard output).
void pr_net_pins(int32_t net);
void pr_comp_rec(int32_t comp);
void odebug(int32_t comp);
void pr_zuncnt();
void prnpts();
void prpts();
void pr_comps();
void pr_nets();
void pr_fd();
void pr_bk();
void pr_net_nam(int32_t from, int32_t to);
void pr_loops();
