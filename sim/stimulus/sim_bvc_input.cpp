// Event vector (BVC) input.
#include "sim/stimulus/sim_bvc_input.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_detect.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/model/sim_sdf_parse.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"
#include "sim/testmode/sim_vector_bits.h"

namespace {

// Turns a text stream of timed events into stimulus and strobes for the simulator. Reading the
// header fills one process-wide reader state with symbols, time scale and repeat blocks, and the
// blocks then become breakpoints. After that, each vector call takes events up to the next period
// boundary, keeps the first later one waiting and sets an input breakpoint there. Driven values
// enter the event queue directly, while expected values and scan data travel as breakpoints and
// return here when due. Header steps report failure through sim_stop_flag, so they run in order
// with that flag tested in between.
constexpr size_t kMaxName = 2047;
// Negative so that they cannot collide with real net numbers, which start at 1; code that needs a
// real net tests for net > 0 or net < 1.
constexpr int kScanIn = -1, kScanOut = -2;

// Stimulus is assigned to app_net, while states are read and faults strobed on net. The two differ
// when sim_get_bid_input_net_num gives a separate input net for a bidirectional.
struct BvcSymbol {
  int net = 0;
  int app_net = 0;
  int bit = 0;
  // Above 1 on the first id of a vector group, where it counts the members, or on a scan symbol,
  // where it is the number of scan cells. The other members of a group keep 1.
  int width = 1;
};

struct BvcReader {
  // Must stay ordered by id: grouping walks neighbours in the map to find runs of consecutive ids.
  std::map<int, BvcSymbol> symbols;
  // Ids are positive, so 0 means that no symbol was stored.
  int highest = 0;
  // These count the scan lines of the symbol list, although only the first line of each direction
  // is stored as a symbol.
  int scan_in_count = 0, scan_out_count = 0;
  double scale = 100;
  // Owned here until breakpoints are made from the blocks; a failed header read deletes them.
  sim_bvc_repeat* repeats = nullptr;
  sim_bvc_event ahead;
  bool waiting = false;
  // Absolute time of the last accepted event. Event lines hold increments, so the next event is
  // due at base plus its own time.
  double base = 0;
};
BvcReader rd;

const char* src() { return vector_file_name != nullptr ? vector_file_name : ""; }
int line_no() { return vector_file_line_num; }

// The file is refused before its first vector: nothing is simulated, and a
// batch run ends with a failure status.
void stop6() {
  // The header functions return nothing; their callers test for this stop reason before going on.
  sim_stop_flag = SIM_STOP_NO_VECTORS;
  sim_fail_vector_source();
}

// This refers to the shared line buffer, so a reference or a pointer into it is good only until
// the next fetch().
const std::string& line() { return vector_buffer.text; }
bool fetch() { return sim_get_vec_file_line() == 1; }

// Scales a file time, then rounds it to whole precision steps by adding half a step and cutting
// off the remainder. With scale 100, ps_precision 100 and half_ps_precision 50, 1.26 becomes 126 +
// 50 = 176, loses 76 and gives 1 unit. With zero precision the scaled value is returned undivided.
double to_units(double t) {
  const double prec = std::fabs(static_cast<double>(ps_precision));
  const double v = t * rd.scale + std::fabs(static_cast<double>(half_ps_precision));
  return prec > 0 ? (v - std::fmod(v, prec)) / prec : v;
}

// A time field: a decimal number, not above 9e15 once converted.
bool parse_time(const std::string& word, double* units) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double t = std::strtod(word.c_str(), &end);
  // The whole word must be a number. The isfinite test is needed because strtod also accepts "inf"
  // and "nan".
  if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(t)) return false;
  const double u = to_units(t);
  // There is no lower bound: negative increments pass, and the callers check that the resulting
  // time does not lie too early.
  if (!std::isfinite(u) || u > SIM_MAX_TIME) return false;
  *units = u;
  return true;
}

// A decimal int at *p (blanks skipped); false without digits or on overflow.
bool parse_int(const char*& p, int* out) {
  while (*p == ' ') ++p;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  // On failure p has moved past blanks at most. strtol stops at the first non-digit, so the text
  // after the number need not be separated by a blank.
  if (end == p || errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
  *out = static_cast<int>(v);
  p = end;
  return true;
}

// The next blank-separated word at *p, at most `limit` characters (longer
// words: false).
bool parse_word(const char*& p, std::string* out, size_t limit) {
  while (*p == ' ') ++p;
  const char* s = p;
  while (*p != '\0' && *p != ' ') ++p;
  // On a word that is too long, p already stands behind it and *out is unchanged.
  if (p == s || static_cast<size_t>(p - s) > limit) return false;
  out->assign(s, static_cast<size_t>(p - s));
  return true;
}

const BvcSymbol* symbol(int id) {
  auto it = rd.symbols.find(id);
  return it == rd.symbols.end() ? nullptr : &it->second;
}

bool is_scan(const BvcSymbol* s) { return s != nullptr && (s->net == kScanIn || s->net == kScanOut); }

// ---- header ----

void read_timescale(const std::string& l) {
  // The caller has matched the 10 characters of " Timescale", so this offset is within the string
  // or at its terminator.
  const char* p = l.c_str() + 10;
  if (*p != '\0') ++p;  // the character after the word
  while (*p == ' ') ++p;
  const char* num = p;
  char* end = nullptr;
  const double value = std::strtod(num, &end);
  // A blank must separate number and unit: "10 ns" is accepted, "10ns" is not.
  if (end == num || (*end != ' ' && *end != '\0')) {
    sim_xpt_err(3, 22902, "Bvc file invalid timescale at line %d.", line_no());
    stop6();
    return;
  }
  p = end;
  while (*p == ' ') ++p;
  std::string unit;
  if (!parse_word(p, &unit, kMaxName)) {
    sim_xpt_err(3, 22903, "Bvc file invalid timescale at line %d.", line_no());
    stop6();
    return;
  }
  rd.scale = build_scalefactor(value, unit.c_str());
}

void read_bvc_header() {
  while (fetch()) {
    const std::string& l = line();
    // The section title stays in the line buffer, and the symbol list reader checks it there
    // before fetching more.
    if (l == " *** Symbol List *** ") return;
    if (l.compare(0, 7, " Module") == 0 || l.compare(0, 5, " Date") == 0) continue;
    if (l.compare(0, 10, " Timescale") == 0) {
      read_timescale(l);
      if (sim_stop_flag == SIM_STOP_NO_VECTORS) return;
      continue;
    }
    sim_xpt_err(3, 22904, "Bvc file invalid header field at line %d.", line_no());
    stop6();
    return;
  }
  // The file ended before the symbol list title.
  stop6();
}

void read_bvc_symbol_list() {
  if (line() != " *** Symbol List *** ") {
    stop6();
    return;
  }
  for (;;) {
    if (!fetch()) {
      stop6();
      return;
    }
    const std::string& l = line();
    // The title line is left in the buffer, which is how the repeat list reader learns whether
    // there is a repeat section.
    if (l == " *** Repeat List *** " || l == " *** Event List *** ") return;
    const char* p = l.c_str();
    int id = 0;
    std::string name;
    if (!parse_int(p, &id) || !parse_word(p, &name, kMaxName)) {
      // An id beyond the int range is an invalid id, not a missing field.
      const char* q = l.c_str();
      while (*q == ' ') ++q;
      // The second parse starts at the number again. If it fails although a digit is there, the
      // number was out of range.
      if (*q >= '0' && *q <= '9' && !parse_int(q, &id)) {
        sim_xpt_err(3, 22914, "Bvc file invalid symbol id field at line %d.", line_no());
      } else {
        sim_xpt_err(3, 22913, "Bvc file missing symbol field at line %d.", line_no());
      }
      stop6();
      return;
    }
    if (id <= 0) {
      sim_xpt_err(3, 22914, "Bvc file invalid symbol id field at line %d.", line_no());
      stop6();
      return;
    }
    int net;
    // Only the prefix is compared, so names with a suffix count too. Three such lines with ids 5,
    // 6 and 7 store id 5 alone and leave scan_in_count at 3, which must later equal the number of
    // scan cells.
    if (name.compare(0, 11, "KYP_SCAN_IN") == 0) {
      if (rd.scan_in_count++ > 0) continue;
      net = kScanIn;
    } else if (name.compare(0, 12, "KYP_SCAN_OUT") == 0) {
      if (rd.scan_out_count++ > 0) continue;
      net = kScanOut;
    } else {
      sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_NET);
      net = s != nullptr ? static_cast<int>(s->value.num) : 0;
      // A failed lookup gives 0 and is refused here too, so a stored net above 0 is a valid index
      // into net_array.
      if (net < 1 || net > net_count) {
        sim_xpt_err(3, 22915, "Bvc file invalid net name '%s' at line %d.\nThe circuit file does not match the BVC file.",
                    name.c_str(), line_no());
        stop6();
        return;
      }
    }
    auto it = rd.symbols.find(id);
    if (it != rd.symbols.end()) {
      // The same id may be listed again for the same net and is then ignored; two nets under one
      // id would make events ambiguous.
      if (it->second.net != net) {
        sim_xpt_err(3, 22906, "Bvc file multiple symbols for id %d.", id);
        stop6();
        return;
      }
      continue;
    }
    BvcSymbol s;
    s.net = net;
    s.app_net = net > 0 ? sim_get_bid_input_net_num(net) : net;
    // 0 means there is no separate input net, so the net itself is driven.
    if (s.app_net == 0) s.app_net = net;
    rd.symbols[id] = s;
    if (id > rd.highest) rd.highest = id;
  }
}

// Gives every stored scan symbol its width and joins runs of consecutive ids that name bits of one
// vector. If ids 4, 5 and 6 are bits 3, 2 and 1 of a bus, id 4 gets width 3 and ids 5 and 6 keep
// width 1. An event on id 4 can then set the whole bus, and one on id 5 a single bit.
void group_bvc_symbols() {
  const int cells = pscan_struct.scan_element_count > 0 ? pscan_struct.scan_element_count
                                                        : sim_count_num_descr_list_length(sim_scan_cell_list());
  bool reported_no_scan = false;
  for (auto it = rd.symbols.begin(); it != rd.symbols.end();) {
    BvcSymbol& s = it->second;
    if (s.net == kScanIn || s.net == kScanOut) {
      const bool in = s.net == kScanIn;
      if (cells > 0) {
        // The count of scan lines must match the cells exactly, because a scan event carries one
        // value per cell.
        if ((in ? rd.scan_in_count : rd.scan_out_count) != cells)
          sim_xpt_err(3, in ? 22907 : 22909,
                      in ? "Scan in data found in %s does not match the number of scan cells defined\nin the scan "
                           "options file."
                         : "Scan out data found in %s does not match the number of scan cells defined\nin the scan "
                           "options file.",
                      src());
        if ((in ? rd.scan_in_count : rd.scan_out_count) != cells) stop6();
        s.width = cells;
      } else {
        if (in || !reported_no_scan)
          sim_xpt_err(3, in ? 22908 : 22910,
                      "Scan data found in %s will be ignored because the scan\ncommand-line option was not selected, "
                      "or the scan options file contained errors.",
                      src());
        reported_no_scan = true;
        stop6();
      }
      ++it;
      continue;
    }
    int bit = 0;
    if (!sim_net_is_valid_vector_bit(s.net, &bit)) {
      s.width = 1;
      ++it;
      continue;
    }
    s.bit = bit;
    int width = 1;
    int prev_net = s.net;
    auto next = std::next(it);
    // A gap in the ids ends the group, since members are later addressed as id, id + 1 and so on.
    // The net > 0 test keeps scan symbols out of the name comparison.
    while (next != rd.symbols.end() && next->first == std::prev(next)->first + 1 && next->second.net > 0 &&
           sim_net_vector_name_match(prev_net, next->second.net)) {
      int b = 0;
      sim_net_is_valid_vector_bit(next->second.net, &b);
      next->second.bit = b;
      next->second.width = 1;
      prev_net = next->second.net;
      ++width;
      ++next;
    }
    s.width = width;
    // Continues behind the group, so its members are not taken as the start of smaller groups.
    it = next;
  }
}

// Reports circuit pins that the file does not mention. Supply nets are skipped, and a missing pin
// does not stop the read.
void check_bvc_pin_symbols() {
  auto known = [](int n) {
    // Either number counts, so a bidirectional pin is known by its input net as well as by its
    // own.
    for (const auto& [id, s] : rd.symbols)
      if (s.net == n || s.app_net == n) return true;
    return false;
  };
  for (const sim_vec_entry* e = allinput_vec != nullptr ? allinput_vec->first : nullptr; e != nullptr; e = e->next) {
    if (e->net == nullptr || (e->net->flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1))) continue;
    const int n = static_cast<int>(e->net - net_array);
    int in = n;
    // For the output side of a split bidirectional, the input net is the one that stimulus would
    // drive, so that one is looked up.
    if ((e->net->flags & SIM_NET_SPLIT_BIDIR) && e->net->port_kind == SIM_PORT_OUTPUT) in = sim_get_bid_input_net_num(n);
    if (!known(in)) sim_xpt_err(2, 22911, "BVC file does not contain a symbol for input pin %s.", sim_get_net_name(n));
  }
  for (const sim_vec_entry* e = alloutput_vec != nullptr ? alloutput_vec->first : nullptr; e != nullptr; e = e->next) {
    if (e->net == nullptr || (e->net->flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1))) continue;
    const int n = static_cast<int>(e->net - net_array);
    if (!known(n)) sim_xpt_err(2, 22912, "BVC file does not contain a symbol for output pin %s.", sim_get_net_name(n));
  }
}

void build_bvc_symbol_table() {
  read_bvc_symbol_list();
  if (sim_stop_flag == SIM_STOP_NO_VECTORS) return;
  if (rd.highest == 0) {
    sim_xpt_err(3, 22905, "Bvc file invalid number of symbols at line %d.", line_no());
    stop6();
    return;
  }
  // Grouping has to wait until the list is complete, because it looks ahead at the following ids.
  group_bvc_symbols();
  if (sim_stop_flag == SIM_STOP_NO_VECTORS) return;
  check_bvc_pin_symbols();
}

// ---- events ----

// The members of the group at id: ids id .. id + width - 1.
const BvcSymbol* member(int id) { return symbol(id); }

// Returns the id of the member that holds a bit number, or 0 when no member does; 0 is free for
// this because ids start at 1.
int find_bit(int id, int width, int bit) {
  for (int k = 0; k < width; ++k) {
    const BvcSymbol* s = member(id + k);
    if (s != nullptr && s->bit == bit) return id + k;
  }
  return 0;
}

bool parse_bvc_values(const char* p, int count, int kind, sim_bvc_event* e) {
  while (*p == ' ') ++p;
  if (std::strchr(p, '\'') != nullptr) {
    // Anything up to the quote is skipped without being compared with count, so in "4'b01XZ" the 4
    // has no effect.
    p = std::strchr(p, '\'') + 1;
    if (*p != 'b' && *p != 'B') {
      sim_xpt_err(3, 22925, "Bvc file invalid format '%c' at line %d.", *p != '\0' ? *p : ' ', line_no());
      return false;
    }
    ++p;
  }
  e->values.assign(static_cast<size_t>(count), LS_AX);
  // A short value string meets its terminator here, which falls to the default case and is
  // refused; the loop therefore never runs past the end of the line.
  for (int i = 0; i < count; ++i, ++p) {
    int v;
    switch (*p) {
      case '0': v = LS_A0; break;
      case '1': v = LS_A1; break;
      case 'X': case 'x': v = LS_AX; break;
      case 'Z': case 'z': v = LS_FX; break;
      // Stored as 5 for expected values: the net is strobed without a compare. In driven values it
      // is an error.
      case '*': v = kind == BVC_A || kind == BVC_B ? 5 : -1; break;
      default: v = -1; break;
    }
    if (v < 0) {
      sim_xpt_err(3, 22926, "Bvc file invalid or missing state '%c' at line %d.", *p != '\0' ? *p : ' ', line_no());
      return false;
    }
    e->values[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
  }
  if (*p != '\0' && *p != ' ') {
    sim_xpt_err(3, 22927, "Bvc file extra states at line %d.", line_no());
    return false;
  }
  return true;
}

// Reads the event line just fetched into *e: 1, or 0 on an error (reported).
int parse_bvc_event(sim_bvc_event* e) {
  e->line = line_no();
  const char* p = line().c_str();
  while (*p == ' ') ++p;
  const char letter = *p;
  if (letter != '\0') ++p;
  int id = 0;
  std::string tword;
  // The id may follow the letter with or without blanks, as in "E5 10" or "E 5 10".
  if (letter == '\0' || !parse_int(p, &id) || !parse_word(p, &tword, kMaxName)) {
    sim_xpt_err(3, 22918, "Bvc file missing event field at line %d.", line_no());
    return 0;
  }
  double t = 0;
  if (!parse_time(tword, &t)) {
    sim_xpt_err(3, 22918, "Bvc file missing event field or time too large at line %d.", line_no());
    return 0;
  }
  e->id = id;
  e->time = t;
  if (letter == 'N') {
    e->kind = BVC_N;
    // An N event only moves time on. Its id must still be present on the line but is not checked
    // against the symbols.
    e->id = 0;
    return 1;
  }
  switch (letter) {
    case 'E': e->kind = BVC_E; break;
    case 'F': e->kind = BVC_F; break;
    case 'A': e->kind = BVC_A; break;
    case 'B': e->kind = BVC_B; break;
    default:
      sim_xpt_err(3, 22919, "Bvc file invalid event type field at line %d.", line_no());
      return 0;
  }
  const BvcSymbol* s = id >= 1 && id <= rd.highest ? symbol(id) : nullptr;
  if (s == nullptr) {
    sim_xpt_err(3, 22920, "Bvc file invalid event symbol id field at line %d.", line_no());
    return 0;
  }
  int count;
  if (e->kind == BVC_E || e->kind == BVC_A) {
    // Kinds E and A address a bit range, which scan symbols do not have.
    if (is_scan(s)) {
      sim_xpt_err(3, 22921, "Bvc file partial scan_in/scan_out not allowed at line %d.", line_no());
      return 0;
    }
    if (!parse_int(p, &e->msi) || !parse_int(p, &e->lsi)) {
      sim_xpt_err(3, 22922, "Bvc file missing event msi/lsi field at line %d.", line_no());
      return 0;
    }
    // Both ends must be bits of this group; otherwise the range could reach ids that belong to
    // other symbols.
    if (find_bit(id, s->width, e->msi) == 0 || find_bit(id, s->width, e->lsi) == 0) {
      sim_xpt_err(3, 22923, "Bvc file invalid event msi/lsi field at line %d.", line_no());
      return 0;
    }
    // Holds for either bit direction: msi 7 and lsi 4 take 4 values, and so do msi 4 and lsi 7.
    count = std::abs(e->msi - e->lsi) + 1;
  } else {
    count = s->width;
  }
  // Scan-out data is expected data whatever the event letter, so "*" is accepted there.
  const int kind = s->net == kScanOut ? BVC_B : e->kind;
  if (!parse_bvc_values(p, count, kind, e)) {
    // A second message, after the one that parse_bvc_values gave for the exact cause.
    sim_xpt_err(3, 22924, "Bvc file missing event values at line %d.", e->line);
    return 0;
  }
  e->count = count;
  return 1;
}

// Reads the next event line into *e: 1, or 0 at the end of the file or on
// an error (reported). An error fails the vector source: the input ends
// there, and a batch run ends with a failure status.
int read_bvc_event(sim_bvc_event* e) {
  *e = sim_bvc_event();
  // The end of the file is not a failure here: the vector source is marked as failed only when a
  // line was fetched and could not be parsed.
  if (!fetch()) return 0;
  if (parse_bvc_event(e)) return 1;
  sim_fail_vector_source();
  return 0;
}

// Refuses a repeat block whose iterations the run could never simulate:
// one that starts before time 0, an event that lies before its iteration's
// start (the time wheel holds no past), more than one iteration whose
// events add up to no time (every iteration at one instant), or a last
// iteration beyond the end of simulated time or more periods ahead than
// the run simulates for one input. `line` is the repeat line's.
bool repeat_fits(const sim_bvc_repeat* r, int line, double latest) {
  if (r->count < 1) return true;  // runs no iteration
  double period = 0;
  for (const sim_bvc_event& e : r->events) period += e.time;
  if (r->count > 1 && period == 0) {
    sim_xpt_err(3, 22916, "Bvc file %s repeat at line %d repeats %d times at one time: its events add up to no time.",
                src(), line, r->count);
    return false;
  }
  // The last iteration starts count - 1 periods after the first, and its furthest event lies
  // `latest` beyond that. With increments 10 and -4, the period is 6 and latest is 10, so 3
  // iterations from time 100 reach 100 + 12 + 10 = 122.
  const double last = r->time + static_cast<double>(r->count - 1) * period + latest;
  if (sim_input_time_too_far(last)) {
    sim_xpt_err(3, 22916,
                "Bvc file %s repeat at line %d runs to time %.0f.\nIt lies beyond the end of simulated time or more "
                "than %.0f timeplate periods ahead.",
                src(), line, last, SIM_MAX_IDLE_PERIODS);
    return false;
  }
  return true;
}

void read_bvc_repeat_list() {
  // Without a repeat section the buffer already holds the event list title, and nothing more is
  // read.
  if (line() != " *** Repeat List *** ") return;
  if (!fetch()) return;
  while (line() != " *** Event List *** ") {
    const int repeat_line = line_no();
    const char* p = line().c_str();
    std::string tword;
    int count = 0, n = 0;
    if (!parse_word(p, &tword, kMaxName) || !parse_int(p, &count) || !parse_int(p, &n)) {
      sim_xpt_err(3, 22916, "Bvc file missing repeat field at line %d.", line_no());
      stop6();
      return;
    }
    double start = 0;
    if (!parse_time(tword, &start) || n < 0) {
      sim_xpt_err(3, 22916, "Bvc file incorrect repeat statement or time too large at line %d.", line_no());
      stop6();
      return;
    }
    if (start < 0) {
      sim_xpt_err(3, 22916, "Bvc file %s negative repeat time %s at line %d.", src(), tword.c_str(), line_no());
      stop6();
      return;
    }
    auto* r = new sim_bvc_repeat;
    r->time = start;
    r->count = count;
    r->next = rd.repeats;
    // Linked before its events are read, so that the cleanup after a failed header read also finds
    // a half-filled block. Blocks end up in reverse file order.
    rd.repeats = r;
    // The events are read one by one: nothing is allocated from n itself.
    double offset = 0, latest = 0;
    for (int k = 0; k < n; ++k) {
      sim_bvc_event e;
      if (!read_bvc_event(&e)) {
        sim_xpt_err(3, 22917, "Bvc file missing repeat event at line %d.", line_no());
        stop6();
        return;
      }
      // Increments may be negative as long as the running sum stays at or after the start of the
      // iteration.
      offset += e.time;
      if (offset < 0) {
        sim_xpt_err(3, 22917, "Bvc file %s repeat event at line %d lies before the start of its repeat.", src(),
                    e.line);
        stop6();
        return;
      }
      latest = std::max(latest, offset);
      // Marks the event as a part of the block's vector: scheduling then keeps its values, and
      // sim_free_bvc_event leaves it alone.
      e.repeat = 1;
      r->events.push_back(std::move(e));
    }
    if (!repeat_fits(r, repeat_line, latest)) {
      stop6();
      return;
    }
    if (!fetch()) return;
  }
}

// Schedules the values of members from..to (ids, inclusive) in id order.
void schedule_values(const sim_bvc_event* e, int from, int to, double delay) {
  size_t k = 0;
  for (int id = from; id <= to; ++id, ++k) {
    const BvcSymbol* s = symbol(id);
    // A skipped member still uses up its value, because k moves with id; the remaining values stay
    // on their own bits.
    if (s == nullptr || s->app_net < 1 || s->app_net > net_count || k >= e->values.size()) continue;
    assign_multi_event_net(&net_array[s->app_net], e->values[k], delay, 1);
  }
}

// Schedules one iteration from the current time and moves the breakpoint to the start of the next.
// With increments 10 and 20 at time 100, the events go to 110 and 130, and the next iteration
// starts at 130. A count below 1 finishes the block without scheduling anything.
void run_repeat(sim_breakpnt* bp, sim_bvc_repeat* r) {
  if (r->done >= r->count) {
    bp->done = 1;
    return;
  }
  double offset = 0;
  for (sim_bvc_event& e : r->events) {
    offset += e.time;
    // The same event objects serve every iteration, so breakpoints made from them point into
    // r->events; that vector must not grow or shrink once the block runs.
    sim_schedule_bvc_event(&e, wheel_timestep + offset);
  }
  if (++r->done >= r->count) {
    bp->done = 1;
  } else {
    bp->increment = offset;
    bp->time = wheel_timestep + offset;
    if (bp->time > SIM_MAX_TIME) {
      bp->time = 1;
      bp->done = 1;
    }
  }
  // Counts as fresh stimulus: the end of a vector cycle stops the run when this number has fallen
  // too far behind vector_count.
  last_stim_vector_count = vector_count;
}

}  // namespace

void sim_schedule_bvc_event(sim_bvc_event* e, double t) {
  if (e == nullptr || e->kind == BVC_N || e->id < 1 || e->id > rd.highest) return;
  const BvcSymbol* s = symbol(e->id);
  if (s == nullptr) return;
  if (is_scan(s) || e->kind == BVC_A || e->kind == BVC_B) {
    // A repeat event is passed as it is. Others are moved to the heap, because the caller's object
    // is the look-ahead buffer that the next read overwrites.
    sim_bvc_event* owned = e;
    if (!e->repeat) {
      owned = new sim_bvc_event(std::move(*e));
      e->values.clear();
    }
    sim_add_bvc_breakpnt(owned, nullptr, t);
    return;
  }
  // The event queue takes delays from the current time, whereas the breakpoints above take
  // absolute times.
  const double delay = t - wheel_timestep;
  if (e->kind == BVC_F) {
    schedule_values(e, e->id, e->id + s->width - 1, delay);
  } else if (e->kind == BVC_E) {
    // Bit numbers are turned into ids here. If ids 4 to 7 hold bits 3 to 0, msi 2 and lsi 1 select
    // ids 5 and 6.
    const int m = find_bit(e->id, s->width, e->msi), l = find_bit(e->id, s->width, e->lsi);
    if (m != 0 && l != 0 && m <= l) schedule_values(e, m, l, delay);
  }
  if (!e->repeat) e->values.clear();
}

void sim_execute_bvc_event(sim_bvc_event* e) {
  if (e == nullptr || e->kind == BVC_N || e->id < 1 || e->id > rd.highest) return;
  const BvcSymbol* s = symbol(e->id);
  if (s == nullptr) return;
  if (s->net == kScanIn) {
    sim_allocate_ps_stimulus_list();
    size_t k = 0;
    for (pin_cond* p = pscan_struct.scan_in_list; p != nullptr; p = p->next, ++k) {
      const int v = k < e->values.size() ? static_cast<int>(e->values[k]) : static_cast<int>(LS_AX);
      // Scan cells are loaded with 0 or 1 only; other states, and cells without a value, become X.
      p->value = v == LS_A0 || v == LS_A1 ? v : LS_AX;
    }
    sim_assign_pscan_vector(pscan_struct.scan_in_list);
    return;
  }
  if (s->net == kScanOut) {
    sim_allocate_ps_stimulus_list();
    size_t k = 0;
    for (pin_cond* p = pscan_struct.scan_in_list; p != nullptr; p = p->next, ++k) {
      const int v = k < e->values.size() ? static_cast<int>(e->values[k]) : static_cast<int>(LS_AX);
      // Expected data uses the same list as scan-in but goes into pin rather than value. The 5 of
      // "*" is kept here.
      p->pin = static_cast<int16_t>(v == LS_A0 || v == LS_A1 || v == 5 ? v : LS_AX);
    }
    validate_expected_scan_out(pscan_struct.scan_in_list, sim_scan_observation_list());
    ++pscan_struct.run_count;
    if (fault_sim_flag) print_detected_faults_np(sim_scan_observation_list());
    return;
  }
  if (e->kind != BVC_A && e->kind != BVC_B) return;
  int from = e->id, to = e->id + s->width - 1;
  if (e->kind == BVC_A) {
    from = find_bit(e->id, s->width, e->msi);
    to = find_bit(e->id, s->width, e->lsi);
    if (from == 0 || to == 0 || from > to) return;
  }
  // Makes the next completed vector read run vozo_garbage_collection().
  collect_vozo_garbage_flag = 1;
  size_t k = 0;
  for (int id = from; id <= to; ++id, ++k) {
    const BvcSymbol* m = symbol(id);
    if (m == nullptr || k >= e->values.size() || m->net < 1) continue;
    const int v = e->values[k];
    // An expected X asks for nothing: no compare and no fault strobe.
    if (v == LS_AX) continue;
    const int state = sim_get_net_state(m->net);
    // "*" skips the compare and goes straight to the fault strobe.
    if (sim_strobe_compare_option && v != 5) {
      const int actual = state == LS_F0 || state == LS_FX ? static_cast<int>(LS_FX) : static_cast<int>(ACTIVE[state]);
      if (actual == v) {
        ++sim_num_strobe_compare_match;
      } else {
        if (sim_strobe_compare_report == 2 && sim_compare_mismatch_message_due())
          sim_xpt_err(2, 22901, "VTI vector %d time %6.0f actual state %c and expected state %c mismatch at net %s. Not strobed.",
                      vector_count, wheel_timestep, logic_state_chr[actual], logic_state_chr[v],
                      sim_get_net_name(m->net));
        // The cycle end reports how far this total grew during the vector. A mismatching net is
        // not used for fault detection.
        ++sim_num_strobe_compare_mismatch;
        continue;
      }
    }
    // When app_net differs from net, as for a bidirectional with a separate input net, faults are
    // strobed only while the net is in one of these three states.
    if (fault_sim_flag && (m->app_net == m->net || state == LS_F0 || state == LS_F1 || state == LS_FX))
      sim_fault_detect_strobe(m->net);
  }
}

void sim_execute_bvc_repeat(sim_breakpnt* bp) {
  if (bp == nullptr || bp->bvc_repeat == nullptr) return;
  run_repeat(bp, bp->bvc_repeat);
}

void sim_free_bvc_event(sim_bvc_event* e) {
  // Events of a repeat block are elements of its vector and go when the block is deleted; deleting
  // one by itself would corrupt the heap.
  if (e == nullptr || e->repeat) return;
  delete e;
}

void sim_free_bvc_repeat(sim_bvc_repeat* r) { delete r; }

void sim_read_bvc_header(int remove_strobes) {
  if (!bvc_file_flag) return;
  // The reader's state lives for the process: a later file adds to the
  // symbols and continues from the time base.
  read_bvc_header();
  if (sim_stop_flag != SIM_STOP_NO_VECTORS) build_bvc_symbol_table();
  if (sim_stop_flag != SIM_STOP_NO_VECTORS) read_bvc_repeat_list();
  if (sim_stop_flag != SIM_STOP_NO_VECTORS) {
    for (sim_bvc_repeat* r = rd.repeats; r != nullptr; r = r->next) {
      sim_breakpnt* bp = sim_add_bvc_breakpnt(nullptr, r, r->time);
      // A block that starts now runs its first iteration at once. run_repeat then moves or
      // finishes the breakpoint, so that iteration is not run twice.
      if (r->time == wheel_timestep) run_repeat(bp, r);
    }
    rd.repeats = nullptr;  // the breakpoints own the blocks now
    sim_update_next_breakpnt();
  } else {
    // No breakpoint has taken the blocks on this path, so they are freed here.
    while (rd.repeats != nullptr) {
      sim_bvc_repeat* next = rd.repeats->next;
      delete rd.repeats;
      rd.repeats = next;
    }
  }
  if (remove_strobes) {
    while (sim_breakpnt* bp = sim_locate_breakpnt(0, SIM_BREAK_STROBE)) sim_delete_breakpnt(bp);
  }
}

void sim_read_bvc_vector() {
  if (!bvc_file_flag) return;
  if (sim_serialize.on) {
    sim_xpt_err(2, 22900, "BVC vectors and scan reformatting are not allowed\ntogether. Scan reformatting is disabled.");
    sim_serialize.on = 0;
  }
  const double period = sim_timepl_ptr != nullptr && sim_timepl_ptr->period > 0 ? sim_timepl_ptr->period : 1;
  // The next multiple of the period strictly after now: with period 100, time 250 gives 300 and
  // time 300 gives 400.
  const double next = wheel_timestep - std::fmod(wheel_timestep, period) + period;
  if (next > SIM_MAX_TIME) {
    sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    return;
  }
  // The old input breakpoint goes first; a new one is added only if the loop stops at an event
  // beyond this period. At the end of the file none is left, and no further vector is requested.
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_INPUT));
  // A waiting event (an N event too: its increment counts for the events
  // after it).
  bool have = rd.waiting;
  for (;;) {
    if (!have) {
      if (!read_bvc_event(&rd.ahead)) {
        rd.waiting = false;
        no_more_stimulus_flag = 1;
        sim_update_next_breakpnt();
        return;
      }
    }
    have = false;
    const double t = rd.base + rd.ahead.time;
    // Beyond the end of simulated time, or more vector periods ahead than
    // can be simulated: the event file is refused there.
    if (sim_input_time_too_far(t)) {
      sim_xpt_err(3, 22918, "Bvc file missing event field or time too large at line %d.", rd.ahead.line);
      rd.waiting = false;
      sim_refuse_vector_time();
      return;
    }
    // An event exactly on the boundary belongs to the next period. base is unchanged, so the next
    // call computes the same time for it.
    if (t >= next) {
      rd.waiting = true;
      break;
    }
    if (t < wheel_timestep) {
      // A negative increment would schedule into the past: the event is
      // dropped, and the run goes on but does not end as a success.
      sim_xpt_err(3, 22918, "Bvc file missing event field or time too large at line %d.", rd.ahead.line);
      sim_fail_vector_source();
      // base is not moved, so the following increment counts from the last accepted event.
      continue;
    }
    rd.waiting = false;
    sim_schedule_bvc_event(&rd.ahead, t);
    // N events reach this line too, which is how their increment delays what follows although
    // nothing is scheduled for them.
    rd.base = t;
  }
  sim_add_user_breakpnt(0, 0, next, 0, SIM_BREAK_INPUT);
  last_stim_vector_count = vector_count;
  if (collect_vozo_garbage_flag) vozo_garbage_collection();
}
