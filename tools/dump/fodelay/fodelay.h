// fodelay: adds fanout load delays to a compiled circuit that the flattener
// produced from VHDL. For every gate output it sums the input loads of the
// elements the output net feeds, plus the LOAD attributes of the net
// attribute file <model>.na, and adds load x load factor to the gate's rise
// and fall delays; then it rewrites <model>.ckt with the load factors and
// loads set to 0, so that a second run adds nothing.
//
// The circuit is read read-only and written to a temporary file in the same
// folder that replaces it only when every byte was written: a failure
// leaves the old circuit as it was.
//
// The names live in namespace fodelay: they are fodelay's own variants of
// the printers' reader and message functions.
// Steps, in the order main calls them: init_error, input, read_nnm (which
// ends with update_comp_rec), del_cal (read_net_attributes, calc_delay,
// generic words back into the records), output, final_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/xpt/xptio.h"

namespace fodelay {

// Exit statuses.
inline constexpr int FO_EXIT_BAD_NAME = 1;       // illegal model name, bad names file, write failure
inline constexpr int FO_EXIT_NO_MODEL = 99;      // no model name
inline constexpr int FO_EXIT_VERSION = 50;       // wrong version or a circuit the file cannot hold
inline constexpr int FO_EXIT_ATTRIBUTE = 54;     // malformed attribute line
inline constexpr int FO_EXIT_UNSUPPORTED = 55;   // behaviour or undefined element type
// Element records the base library cannot read end with 44 (xptio.h);
// files that cannot be opened with 189 (message 701).

// Generic word indices of a gate.
inline constexpr int FO_TPLH = 0, FO_TPHL = 1, FO_TPLHF = 2, FO_TPHLF = 3, FO_LOAD = 4, FO_TPZL = 6, FO_TPZH = 8;

// One element.
struct fo_comp {
  int32_t number = 0;
  int32_t type = 0;
  int32_t pins = 0;
  int32_t non_outputs = 0;
  size_t pin_at = 0;              // first pin in fo_tables::pins
  std::vector<int32_t> generics;  // the parameter words
  std::string name;
  int32_t generic(int k) const { return k < static_cast<int>(generics.size()) ? generics[static_cast<size_t>(k)] : 0; }
};

// One pin link of a net: element number and pin index.
struct fo_link {
  int32_t comp;
  int32_t pin;
};

// One net.
struct fo_net {
  int32_t number = 0;
  std::string name;
  int64_t attr_load = 0;
  int64_t load = -1;  // -1 until computed
  std::vector<fo_link> drivers;
  std::vector<fo_link> fanouts;
};

// The process-wide tables.
struct fo_tables {
  std::string model;
  kyp_ckt_header header{};
  std::vector<kyp_ckt_port> ports;
  int32_t port_count = 0;
  int32_t ports_size = 0;
  int32_t nbr_comps = 0;
  int32_t nbr_nets = 0;        // the header's 32-bit count
  int32_t MAX_NET_COUNT = 0;   // nbr_nets + 1000
  std::vector<fo_comp> comps;  // 1-based
  std::vector<kyp_ckt_pin> pins;
  std::vector<fo_net> nets;    // 0 .. MAX_NET_COUNT - 1
  bool udp_loaded = false;
};

extern fo_tables fo;

// fodelay's message function: counts the message for final_error and, from
// code 700, prints "fatal error %3d: " and the text with the fatal banner on
// standard error and ends the program with the code's low eight bits. The
// routine name is not printed.
int fo_error(int code, const char* routine, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The text of a message code; "(null)" for an unknown code.
const char* geterr(int code);
// Keeps the program name and prints the banner on standard error.
void init_error(const char* prog);

void input();
void read_nnm();
void update_comp_rec();
void read_net_attributes();
void calc_delay();
int64_t calc_wired_delay(int32_t comp);
void del_cal();
void output();

}  // namespace fodelay
