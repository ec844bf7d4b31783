// Value formatting and the simulation print file (see sim_print_file.h).
#include "sim/control/sim_print_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_jedec.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/testmode/sim_iddq.h"

namespace {

// Per state: the radix letter (the level letter, Z for FX).
constexpr char kRadixChr[] = "01X01X01Z010101XXXXXXXX";

// One buffer serves all calls, so a returned pointer must be printed or copied before the next
// value is formatted.
std::string format_buffer;  // get_format_value's result
// Holds net letters until a bus or the end of the line forces them out; it is emptied at the start
// of each table line.
std::string line_buffer;    // the table writer's pending characters

// The number is the distance from the start of net_array, so the pointer must point into that
// array. Entry 0 acts as the placeholder.
int net_number(const sim_net* n) { return static_cast<int>(n - net_array); }

// The state of a net for a value kind (not 2).
int kind_state(const sim_net* n, int kind) {
  // Kinds 4 and 3 read the same timeplate function; its last argument picks the expected state (1)
  // or the applied or strobed one (0). Kind 2 would land in the default branch and give a strobe
  // state instead of memory data, so callers handle it first.
  switch (kind) {
    case 0: return n->value;
    case 1: return n->prev_value;
    case 4: return sim_get_net_timepl_strobe_state(net_number(n), 1);
    default: return sim_get_net_timepl_strobe_state(net_number(n), 0);
  }
}

// Converting a negative double to an unsigned integer is undefined in C++, so anything not above
// zero becomes address 0. Fractions are dropped: 12.7 gives 12.
uint32_t ram_address(double address) { return address > 0 ? static_cast<uint32_t>(address) : 0; }

// The value at an address of the memory that drives the net (5 when its
// driver is no memory).
int driving_ram_data(int net, double address) {
  // Callers test for the 5 before they index a letter table with the result.
  const int el = sim_get_net_driver_el_num(net);
  return el > 0 ? sim_get_ram_addr_data(el, ram_address(address)) : 5;
}

// One radix letter of a member (0, 1, X or Z).
char member_letter(const sim_bus_member* m, int kind, double address) {
  // A placeholder member counts as a zero bit, so hex, octal and decimal values stay readable.
  // Binary buses show a blank in that place instead.
  if (m->net == nullptr) return '0';
  if (kind == 2) {
    const int code = driving_ram_data(net_number(m->net), address);
    return code == 5 ? 'X' : logic_level_chr[code];
  }
  // The string has one letter for each of the 23 states, in state order; state 8, floating X, is
  // the one that gives Z.
  return kRadixChr[kind_state(m->net, kind)];
}

// One state letter of a binary member.
char binary_letter(const sim_bus_member* m, int kind, double address) {
  if (m->net == nullptr) return ' ';
  if (kind == 2) {
    const int code = driving_ram_data(net_number(m->net), address);
    return code == 5 ? ' ' : logic_state_chr[code];
  }
  return logic_state_chr[kind_state(m->net, kind)];
}

// One tester character of a bidir or jedec member.
char tester_char(const sim_bus_member* m, int kind, double address, bool jedec) {
  // A placeholder prints a blank, but N in a jedec bus when the expected states are written.
  if (m->net == nullptr) return kind == 4 && jedec ? 'N' : ' ';
  if (kind == 2) {
    const int code = driving_ram_data(net_number(m->net), address);
    return code == 5 ? ' ' : logic_state_chr[code];
  }
  // d is the state on the member's own net and i the state on its input side; the tester character
  // depends on the pair.
  const int d = kind_state(m->net, kind);
  int i = 0;
  // A companion other than the net itself means a bidirectional pin with a separate input net. For
  // kind 4, d is the expected state while i is the applied one, hence the different call.
  if (m->companion != nullptr && m->companion != m->net) {
    i = kind == 4 ? sim_get_net_timepl_strobe_state(net_number(m->companion), 0) : kind_state(m->companion, kind);
    // When the input side drives a hard 0 or 1 the pin is being forced, so that state is used for
    // both sides and the expected output is ignored.
    if (kind == 4 && (i == LS_A0 || i == LS_A1)) return xpt_get_jedec_vec_state_ch(xpt_get_jedec_combined_state(i, i));
  } else if (m->net->port_kind == SIM_PORT_INPUT) {
    // On a plain input the applied value and the net's value are the same thing.
    i = d;
  } else {
    // An output has no input net, so its input side is made up: FX when the value is an active or
    // floating 0 or 1, or FX itself, and AX otherwise. A net at A1 gives the pair FX, A1; one at
    // P0 gives AX, P0.
    i = (d == LS_A0 || d == LS_A1 || d == LS_F0 || d == LS_F1 || d == LS_FX) ? LS_FX : LS_AX;
  }
  return xpt_get_jedec_vec_state_ch(xpt_get_jedec_combined_state(i, d));
}

// Decimal digits of 2^n - 1 (exact for any n).
int decimal_width(int n) {
  // Doubling and adding one n times runs through 0, 1, 3, 7, 15, so n = 4 needs two digits. Even n
  // = 0 gives a width of 1.
  std::vector<int> digits{0};  // least significant first
  for (int b = 0; b < n; ++b) {
    int carry = 1;  // value = 2 * value + 1
    for (int& d : digits) {
      const int v = d * 2 + carry;
      d = v % 10;
      carry = v / 10;
    }
    // The largest step is 9 * 2 + 1 = 19, so the carry is at most 1 and one new digit is enough.
    if (carry) digits.push_back(carry);
  }
  return static_cast<int>(digits.size());
}

// The decimal text of a bit string (first bit most significant), exact for
// any width, padded with zeros to the width.
std::string decimal_text(const std::string& bits, int width) {
  // Works digit by digit, so no integer type limits the width. The bits 1010 pass through 1, 2, 5
  // and 10, leaving the digits 0 and 1, least significant first.
  std::vector<int> digits{0};
  for (char bit : bits) {
    // Anything but '1' counts as 0 here, so the caller must rule out X and Z beforehand.
    int carry = bit == '1' ? 1 : 0;
    for (int& d : digits) {
      const int v = d * 2 + carry;
      d = v % 10;
      carry = v / 10;
    }
    if (carry) digits.push_back(carry);
  }
  std::string text;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) text.push_back(static_cast<char>('0' + *it));
  // Padding keeps the column width constant: 0011 on a four-bit bus prints as 03.
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

// Hex (4) or octal (3) digits, groups counted from the last member.
std::string radix_text(const std::string& letters, int group) {
  const int n = static_cast<int>(letters.size());
  std::string text;
  int start = 0;
  // The first group takes the odd bits, so the later groups end on the last member. With 101101 in
  // hex, the groups are 10 and 1101, which print as 2D. An empty string skips the loop and gives
  // empty text.
  int first = n % group;
  if (first == 0) first = group;
  for (int len = first; start < n; start += len, len = group) {
    int value = 0, zs = 0;
    bool x = false;
    for (int k = start; k < start + len; ++k) {
      const char c = letters[static_cast<size_t>(k)];
      if (c == 'X') x = true;
      else if (c == 'Z') ++zs;
      value = value * 2 + (c == '1' ? 1 : 0);
    }
    // X wins over everything, and Z mixed with known bits is also X; a digit is Z when its whole
    // group is. So ZZZZ gives Z, while ZZ01 gives X.
    if (x || (zs > 0 && zs < len)) text.push_back('X');
    else if (zs == len) text.push_back('Z');
    else text.push_back("0123456789ABCDEF"[value]);
  }
  return text;
}

// The field width of a bus.
int bus_width(const sim_bus* bus) {
  // The width must equal the length of the text get_format_value makes for the same bus, or header
  // and values drift apart. Partial groups round up: 5 members take 2 hex digits, 7 members take 3
  // octal digits.
  const int n = bus->members;
  switch (bus->format) {
    case SIM_BUS_HEX: return (n + 3) / 4;
    case SIM_BUS_OCTAL: return (n + 2) / 3;
    case SIM_BUS_DECIMAL: return decimal_width(n);
    default: return n;
  }
}

// The name shown in a header column for a net entry.
const char* column_name(const sim_vec_entry* e, int line_type) {
  // An empty name makes the header leave the column blank, as for the "$" placeholder.
  if (e->net == nullptr) return "";
  const int net = net_number(e->net);
  if (net == 0) return "";
  if (line_type == 2) {
    const sim_net& n = net_array[net];
    // In a memory dump the column is named after the element that drives the net. That driver's
    // connection is stored right after the fanouts, at index fanouts.
    if (n.drivers > 0 && n.conn != nullptr) return sim_get_el_name(n.conn[n.fanouts].el);
    return "";
  }
  return sim_get_net_name(net);
}

// The tag of a print-file line, or null.
const char* line_tag(int line_type, int time_flag) {
  // The first condition that holds decides the tag, so an unstable vector is shown as such even
  // when it is also a scan-in vector.
  if (unstable_flag) return "    -- Unstable";
  if (pscan_struct.last_scan_in_vector != 0 && vector_count == pscan_struct.last_scan_in_vector)
    return "    -- Scan In";
  if (same_stimulus_flag) return "    -- Same stimulus";
  if (trial_lsimg) return "    -- Trial Lsim";
  if (sim_is_serial_scan_in_vector()) return "    -- Rsc";
  // The strobe tag belongs to lines written per vector; with every change printed, it would repeat
  // on each line of that vector.
  if (line_type == 3 && vector_count != 0 &&
      (vector_count == iddq_struct.last_detect_vector || vector_count == iddq_struct.requested_vector))
    return "    -- Strobe iddq";
  (void)time_flag;  // t = 0 with the time column: the vector number tag, written by the caller
  return nullptr;
}

}  // namespace

const char* get_format_value(sim_bus* bus, int kind, double address) {
  format_buffer.clear();
  switch (bus->format) {
    case SIM_BUS_HEX:
    case SIM_BUS_OCTAL:
    case SIM_BUS_DECIMAL: {
      std::string letters;
      // The first member is the most significant digit or bit.
      for (const sim_bus_member* m = bus->first; m != nullptr; m = m->next)
        letters.push_back(member_letter(m, kind, address));
      if (bus->format == SIM_BUS_DECIMAL) {
        const int width = decimal_width(static_cast<int>(letters.size()));
        // A single unknown bit makes a decimal number meaningless, so the whole field turns to X:
        // 1X01 prints as XX, at the width of a four-bit bus.
        if (letters.find_first_not_of("01") != std::string::npos) format_buffer.assign(static_cast<size_t>(width), 'X');
        else format_buffer = decimal_text(letters, width);
      } else {
        format_buffer = radix_text(letters, bus->format == SIM_BUS_HEX ? 4 : 3);
      }
      break;
    }
    case SIM_BUS_BINARY:
      for (const sim_bus_member* m = bus->first; m != nullptr; m = m->next)
        format_buffer.push_back(binary_letter(m, kind, address));
      break;
    default:
      // Bidir and jedec buses both come here, one tester character per member; the last argument
      // matters for placeholders.
      for (const sim_bus_member* m = bus->first; m != nullptr; m = m->next)
        format_buffer.push_back(tester_char(m, kind, address, bus->format == SIM_BUS_JEDEC));
      break;
  }
  return format_buffer.c_str();
}

void sim_pr_names_to_file(FILE* stream, sim_vec* vec, int t, int p) {
  if (stream == nullptr) return;
  // Only the print file types carry the model name.
  if (t == 0 || t == 3) std::fprintf(stream, "-- %s\n", out_modelname != nullptr ? out_modelname : "");
  if (vec == nullptr || vec->first == nullptr) {
    std::fputs("\n", stream);
  } else {
    // Row r holds the character at position r of each name. The loop stops after the first row in
    // which no name had a character left. With nets CLK and D the rows are "CD", "L.", "K." and
    // "..", the last one closing the header.
    for (size_t r = 0;; ++r) {
      bool any = false;
      // The prefix of type 4 is three characters wide, like that of its value lines; the other one
      // is 18 wide, like a line that starts with the vector number.
      if (t == 4) std::fprintf(stream, "%2s ", "--");
      else std::fprintf(stream, "%2s %14s ", "--", " ");
      for (const sim_vec_entry* e = vec->first; e != nullptr; e = e->next) {
        if (e->kind == SIM_VEC_BUS) {
          const int w = bus_width(e->bus);
          // The name stands in the middle of the bus field, with the spare column on the right: a
          // width of 4 gives one blank, the character, then two blanks.
          const int before = (w - 1) / 2, after = w - 1 - before;
          if (before > 0) std::fprintf(stream, "%*s", before, "");
          const char* name = e->bus->name != nullptr ? e->bus->name : "";
          if (std::strlen(name) > r) std::fputc(name[r], stream), any = true;
          else std::fputc('.', stream);
          if (after > 0) std::fprintf(stream, "%*s", after, "");
        } else {
          const char* name = column_name(e, t);
          const size_t len = std::strlen(name);
          if (len > r) std::fputc(name[r], stream), any = true;
          else std::fputc(len > 0 ? '.' : ' ', stream);
        }
      }
      std::fputs("\n", stream);
      if (!any) break;
    }
  }
  if (t == 2) std::fprintf(stream, "%2s %14s ", "--", "Address #");
  else if (t == 4) std::fprintf(stream, "%2s ", "--");
  else if (t == 0) std::fprintf(stream, "%2s %14s ", "--", p ? "Time" : "Vector #");
  else if (p) std::fprintf(stream, "%2s %4s %9s ", "--", "Vec#", "time");
  else std::fprintf(stream, "%2s %14s ", "--", "Vector #");
  for (const sim_vec_entry* e = vec != nullptr ? vec->first : nullptr; e != nullptr; e = e->next) {
    if (e->kind == SIM_VEC_BUS) {
      // The footer draws one underscore for each character of the bus value, so the field can be
      // seen above the data.
      for (int w = bus_width(e->bus); w > 0; --w) std::fputc('_', stream);
    } else {
      std::fputc(e->net != nullptr && net_number(e->net) != 0 ? '.' : ' ', stream);
    }
  }
  std::fputs("\n", stream);
  std::fflush(stream);
}

// t is the line type and doubles as the value kind handed to the formatting functions. x is the
// time, or the address when t is 2.
void sim_pr_node_table_to_file(FILE* stream, sim_vec* vec, int t, int p, double x) {
  if (stream == nullptr) return;
  if (t == 2) std::fprintf(stream, "%9.0f ", x);
  else if (t == 4) std::fprintf(stream, "%2s ", " ");
  else if (t == 0) {
    if (p) std::fprintf(stream, "%9.0f ", x);
    else std::fprintf(stream, "%17d ", vector_count);
  } else if (p) {
    std::fprintf(stream, "%7d %9.0f ", vector_count, x);
  } else {
    std::fprintf(stream, "%17d ", vector_count);
  }
  line_buffer.clear();
  for (const sim_vec_entry* e = vec != nullptr ? vec->first : nullptr; e != nullptr; e = e->next) {
    if (e->kind == SIM_VEC_BUS) {
      // Pending net letters go out ahead of the bus text, which keeps the columns in vector order.
      // The bus text is printed at once because the next bus overwrites its buffer.
      std::fprintf(stream, "%s%s", line_buffer.c_str(), get_format_value(e->bus, t, x));
      line_buffer.clear();
      continue;
    }
    if (e->net == nullptr || net_number(e->net) == 0) {
      line_buffer.push_back(' ');
    } else if (t == 2) {
      // A net that no memory drives has no contents to show and leaves a blank column.
      const int code = driving_ram_data(net_number(e->net), x);
      line_buffer.push_back(code == 5 ? ' ' : logic_state_chr[code]);
    } else {
      line_buffer.push_back(logic_state_chr[kind_state(e->net, t)]);
    }
  }
  std::fputs(line_buffer.c_str(), stream);
  // Tags are for the print file; on a type 4 line the extra text would end up in the tester data.
  if (t == 0 || t == 3) {
    if (const char* tag = line_tag(t, p)) std::fputs(tag, stream);
    else if (t == 0 && p) std::fprintf(stream, "    -- v:%d", vector_count);
  }
  std::fputs("\n", stream);
  std::fflush(stream);
}

void sim_print_spt_header() {
  // The header and the lines must pick the type by the same test, or the prefixes and columns
  // would no longer match.
  sim_pr_names_to_file(spt_file, print_vec, output_all_changes ? 0 : 3, print_time);
}

void sim_print_spt_file(double time) {
  // A trial simulation leaves no lines in the print file, except in interactive simulation under
  // test generation.
  if (trial_lsimg && !(atpg_flag && interactive_lsim_mode)) return;
  sim_pr_node_table_to_file(spt_file, print_vec, output_all_changes ? 0 : 3, print_time, time);
}

void plot_edge_pins(sim_vec* vec) {
  // Ports are numbered from 1 and inputs and outputs share one array, so both counts together give
  // the last port.
  const int ports = ckt_file_in_pin_count + ckt_file_out_pin_count;
  for (int port = 1; port <= ports; ++port) {
    const sim_port& p = port_array[port];
    if (p.kind != 1) continue;
    // The range test comes first because net_array is read with this number. Inputs tied to a
    // supply never change and would waste a column.
    if (p.net >= 1 && p.net <= net_count && (net_array[p.net].flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0)
      continue;
    sim_add_net_to_vec(vec, p.net);
  }
  // Net 0 adds the blank column that separates inputs from outputs.
  sim_add_net_to_vec(vec, 0);
  for (int port = 1; port <= ports; ++port)
    if (port_array[port].kind == 2) sim_add_net_to_vec(vec, port_array[port].net);
  // The flag outlives the call, so the scan cell columns are appended once per program run and a
  // second fill of the default vector does not repeat them.
  static bool scan_added = false;
  if ((pscan_struct.partial_scan || pscan_struct.full_scan) && vec == print_vec && default_print_vec && !scan_added) {
    scan_added = true;
    sim_add_net_to_vec(vec, 0);
    for (const num_descr* c = sim_scan_cell_list(); c != nullptr; c = c->next)
      sim_add_net_to_vec(vec, sim_get_el_out_net_num(c->number));
  }
}
